#include "central/CentralServer.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>

#include <cstdlib>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"
#include "central/CentralTls.h"
#include "central/DemoSeed.h"
#include "platform/Base64.h"
#include "platform/IniFile.h"

namespace central {

const char* const kDefaultUser = "Q_ZUVOKEXTIRNDPWL_4702";
const char* const kDefaultPassword = "!*6153RumBTqlsXHWGK?";

namespace {
const std::string kRestPrefix = "/datasnap/rest/";
}

struct CentralServer::Impl {
  CentralOptions options;
  std::unique_ptr<CentralDatabase> db;
  std::unique_ptr<CentralService> service;
  std::unique_ptr<httplib::SSLServer> server;
  std::string expectedAuth;
};

CentralServer::CentralServer(const CentralOptions& options) : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.options = options;
  const auto& dir = options.dataDir;
  std::filesystem::create_directories(dir / "Documents" / "Temp");
  std::filesystem::create_directories(dir / "updates");

  std::string user = options.user, password = options.password;
  if (user.empty()) {
    platform::TMemIniFile ini(dir / "central.ini");
    user = ini.ReadString("ACESSO", "USUARIO", kDefaultUser);
    password = ini.ReadString("ACESSO", "SENHA", kDefaultPassword);
  }
  d.expectedAuth = "Basic " + platform::EncodeBase64(user + ":" + password);

  auto tls = EnsureServerCertificates(dir / "tls");
  d.db = std::make_unique<CentralDatabase>(dir / "central.db");
  if (options.demo) SeedDemoData(*d.db);
  d.service = std::make_unique<CentralService>(*d.db, dir);

  d.server = std::make_unique<httplib::SSLServer>(tls.serverCert.string().c_str(),
                                                  tls.serverKey.string().c_str());
  if (!d.server->is_valid()) throw std::runtime_error("não foi possível carregar o certificado do servidor");
  int threads = options.threads > 0 ? options.threads : 16;
  d.server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  d.server->set_mount_point("/Documents/Temp", (dir / "Documents" / "Temp").string());
  d.server->set_payload_max_length(256u * 1024 * 1024);

  // Credentials are checked before anything else is read.
  d.server->set_pre_routing_handler([&d](const httplib::Request& req, httplib::Response& res) {
    if (req.path.compare(0, kRestPrefix.size(), kRestPrefix) != 0 ||
        req.get_header_value("Authorization") == d.expectedAuth)
      return httplib::Server::HandlerResponse::Unhandled;
    res.status = 401;
    res.set_header("WWW-Authenticate", "Basic realm=\"Trelvano\"");
    res.set_content("ERRO: usuário ou senha de acesso ao servidor inválidos", "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  });
  auto handle = [&d](const httplib::Request& req, httplib::Response& res) {
    auto reply = d.service->Handle(req.method, req.path.substr(kRestPrefix.size()), req.body);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
  };
  const std::string pattern = kRestPrefix + R"([\s\S]*)";
  d.server->Get(pattern, handle);
  d.server->Put(pattern, handle);
  d.server->Post(pattern, handle);
  d.server->Delete(pattern, handle);
  d.server->Patch(pattern, handle);
}

CentralServer::~CentralServer() = default;

int CentralServer::Bind() {
  auto& s = *impl_->server;
  if (impl_->options.port == 0) return s.bind_to_any_port("127.0.0.1");
  return s.bind_to_port("127.0.0.1", impl_->options.port) ? impl_->options.port : -1;
}

bool CentralServer::Run() { return impl_->server->listen_after_bind(); }

void CentralServer::Stop() { impl_->server->stop(); }

namespace {

void Usage() {
  std::cerr << "uso: trelvano-central --data-dir PASTA [--port 8893] [--demo] "
               "[--user USUARIO --password SENHA] [--threads N]\n";
}

}  // namespace

int CentralMain(int argc, char** argv) {
  CentralOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data-dir") options.dataDir = value();
    else if (a == "--port") options.port = std::atoi(value().c_str());
    else if (a == "--demo") options.demo = true;
    else if (a == "--user") options.user = value();
    else if (a == "--password") options.password = value();
    else if (a == "--threads") options.threads = std::atoi(value().c_str());
    else {
      Usage();
      return 2;
    }
  }
  if (options.dataDir.empty() || options.port < 0 || options.port > 65535 ||
      options.user.empty() != options.password.empty()) {
    Usage();
    return 2;
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<CentralServer> server;
  int port = -1;
  try {
    server = std::make_unique<CentralServer>(options);
    port = server->Bind();
  } catch (const std::exception& e) {
    std::cerr << "trelvano-central: " << e.what() << std::endl;
    return 1;
  }
  if (port <= 0) {
    std::cerr << "trelvano-central: não foi possível escutar em 127.0.0.1:" << options.port << std::endl;
    return 1;
  }
  // A stop asked for before the accept loop runs would be lost (the server
  // only stops a running loop), so the stopper repeats it until Run returns.
  std::atomic<bool> ended{false};
  std::thread stopper([&server, &stopSignals, &ended] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    while (!ended.load()) {
      server->Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::cout << "listening on https://127.0.0.1:" << port << std::endl;
  bool ok = server->Run();
  ended = true;
  kill(getpid(), SIGTERM);  // wakes the stopper when the server ended by itself
  stopper.join();
  std::cout << "trelvano-central stopped" << std::endl;
  return ok ? 0 : 1;
}

}  // namespace central
