/*
 * Builds the server from a data folder and serves it over HTTPS on the loopback address. The
 * constructor locks the folder, settles credentials and certificates, finishes or refuses restore
 * leftovers, and checks and opens the database. It then wires the service, queue integrator and
 * rendered documents behind one handler, Impl::Handle, which routes requests by path prefix. Run
 * keeps a maintenance thread and the integrator going only while the HTTPS server runs.
 * CentralMain parses the command line and either runs one administrator command and exits, or
 * serves until SIGINT or SIGTERM.
 */
#include "central/CentralServer.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"
#include "central/CentralTls.h"
#include "central/DemoSeed.h"
#include "central/HttpsServer.h"
#include "central/QueueIntegrator.h"
#include "central/StoreMaintenance.h"
#include "central/TempDocuments.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Base64.h"
#include "platform/IniFile.h"

namespace central {

// Credentials used when neither the command line nor central.ini names a user.
const char* const kDefaultUser = "Q_ZUVOKEXTIRNDPWL_4702";
const char* const kDefaultPassword = "!*6153RumBTqlsXHWGK?";

namespace {

const std::string kRestPrefix = "/datasnap/rest/";
const std::string kTempPrefix = "/Documents/Temp/";

// compare takes at most p.size() characters from position 0. "/a" against "/abc" is false, and an
// empty p matches any text.
bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// What the start did to a file of an older stand-in (once: the next start
// finds it done).
void ReportUpgrade(const SchemaUpgradeReport& r) {
  for (const auto& t : r.rebuiltTables) std::cerr << "trelvano-central: tabela " << t << " atualizada" << std::endl;
  // Reindexing is reported only when it took a second or more; the other lists are printed whole.
  if (r.reindexSeconds >= 1)
    std::cerr << "trelvano-central: índices de texto reordenados em " << Seconds(r.reindexSeconds) << " s" << std::endl;
  for (const auto& [index, s] : r.createdIndexes)
    std::cerr << "trelvano-central: índice " << index << " criado em " << Seconds(s) << " s" << std::endl;
  for (const auto& o : r.replacedObjects) std::cerr << "trelvano-central: " << o << " refeito" << std::endl;
  for (const auto& o : r.droppedObjects) std::cerr << "trelvano-central: " << o << " removido" << std::endl;
  // A fromVersion of 0 prints no version line, nor does a file already at kSchemaVersion.
  if (r.fromVersion > 0 && r.fromVersion < kSchemaVersion)
    std::cerr << "trelvano-central: arquivo atualizado do esquema " << r.fromVersion << " para o " << kSchemaVersion
              << std::endl;
}

}  // namespace

// Members are destroyed in reverse order. The HTTPS server, whose handler reaches into this
// struct, goes first; the folder lock goes last, after the database has closed.
struct CentralServer::Impl {
  CentralOptions options;
  std::unique_ptr<DataDirLock> lock;
  std::unique_ptr<CentralDatabase> db;
  std::unique_ptr<CentralService> service;
  std::unique_ptr<QueueIntegrator> integrator;
  std::unique_ptr<TempDocuments> temp;
  std::unique_ptr<HttpsServer> server;

  std::mutex maintenanceMutex;
  std::condition_variable maintenanceWake;
  bool maintenanceStop = false;

  HttpResponse Handle(HttpRequest& req, const std::atomic<bool>& clientGone);
  void Maintain();
};

HttpResponse CentralServer::Impl::Handle(HttpRequest& req, const std::atomic<bool>& clientGone) {
  // The credentials were checked with the request's head (HttpsServer).
  const std::string& path = req.path;
  if (StartsWith(path, kRestPrefix)) {
    const auto& m = req.method;
    // Any other method gets 405 before the query limit or the service is involved.
    if (m != "GET" && m != "PUT" && m != "POST" && m != "DELETE" && m != "PATCH") {
      auto r = TextResponse(405, "ERRO: método " + m + " não aceito");
      r.headers.emplace_back("Allow", "GET, PUT, POST, DELETE");
      return r;
    }
    // Every statement of the call runs under queryTimeout and is interrupted once clientGone turns
    // true. The limit ends with this scope.
    CentralDatabase::QueryLimit limit(options.queryTimeout, &clientGone);
    // The service sees the path without the prefix: "/datasnap/rest/a/b" gives "a/b".
    auto reply = service->Handle(m, path.substr(kRestPrefix.size()), std::move(req.body));
    HttpResponse r;
    r.status = reply.status;
    r.contentType = std::move(reply.contentType);
    r.body = std::move(reply.body);
    // The rest of a long reply and its detach hook go to HttpsServer together with the first part,
    // so the server can go on with the reply.
    r.stream = std::move(reply.more);
    r.detach = std::move(reply.detach);
    return r;
  }
  if (StartsWith(path, kTempPrefix)) {
    if (req.method != "GET" && req.method != "HEAD") return TextResponse(405, "ERRO: método " + req.method + " não aceito");
    return temp->Serve(path.substr(kTempPrefix.size()));
  }
  return TextResponse(404, "ERRO: caminho desconhecido: " + path);
}

// Removes expired rendered files and checkpoints the write-ahead log, so
// that neither grows without bound while the server runs.
void CentralServer::Impl::Maintain() {
  // The period is a quarter of the documents' lifetime, kept between 50 ms and 5 s. A 60 s
  // lifetime gives 5 s; a 100 ms lifetime gives 50 ms.
  auto every = std::min<std::chrono::milliseconds>(std::chrono::seconds(5),
                                                   std::max<std::chrono::milliseconds>(temp->Lifetime() / 4,
                                                                                       std::chrono::milliseconds(50)));
  std::unique_lock<std::mutex> lock(maintenanceMutex);
  // wait_for with a predicate returns true once maintenanceStop is set, which ends the loop. It
  // returns false on each timeout, which runs one round.
  while (!maintenanceWake.wait_for(lock, every, [this] { return maintenanceStop; })) {
    // The lock is released during the work, so Run can set the stop flag without waiting for a
    // checkpoint to finish.
    lock.unlock();
    try {
      temp->RemoveExpired();
      db->Checkpoint();
    } catch (const std::exception& e) {
      std::cerr << "trelvano-central: manutenção: " << e.what() << std::endl;
    }
    lock.lock();
  }
}

CentralServer::CentralServer(const CentralOptions& options) : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.options = options;
  const auto& dir = options.dataDir;
  std::filesystem::create_directories(dir);
  // One stand-in per folder, before anything in it is made or changed.
  d.lock = std::make_unique<DataDirLock>(dir);
  PrivateFolder(dir, std::filesystem::path("Documents") / "Temp");
  std::filesystem::create_directories(dir / "updates");

  std::string user = options.user, password = options.password;
  // Command-line credentials win. Without them, the ACESSO section of central.ini is used, and
  // failing that the built-in defaults. CentralMain accepts a user and a password together or not
  // at all.
  if (user.empty()) {
    platform::TMemIniFile ini(dir / "central.ini");
    user = ini.ReadString("ACESSO", "USUARIO", kDefaultUser);
    password = ini.ReadString("ACESSO", "SENHA", kDefaultPassword);
  }
  // The value handed to HttpsServer as http.authorization: HTTP Basic, the Base64 of
  // user:password.
  const std::string authorization = "Basic " + platform::EncodeBase64(user + ":" + password);

  auto tls = EnsureServerCertificates(dir / "tls");
  // A restore cut short is taken to its end; a folder whose database is
  // missing beside what a restore or the database leaves is refused, never
  // served as a new empty store.
  const std::string restored = FinishInterruptedRestore(dir);
  if (!restored.empty()) std::cerr << "trelvano-central: " << restored << std::endl;
  RefuseStoreLeftovers(dir);
  // The database holds every company's PFX and certificate password: it is
  // its user's alone, and its log and shared-memory files take its mode
  // when SQLite creates them (those an older stand-in left are narrowed).
  platform::ProtegerArquivoSecreto(dir / "central.db");
  for (const char* anexo : {"central.db-wal", "central.db-shm"})
    if (std::filesystem::exists(dir / anexo)) platform::ProtegerArquivoSecreto(dir / anexo);
  // A damaged file is refused before it is served from (or upgraded).
  CheckAtStart(dir, options.checkLimit);
  // The file is checked and its mode narrowed before CentralDatabase opens and upgrades it.
  d.db = std::make_unique<CentralDatabase>(dir / "central.db");
  // Replaces the default spool budget before any read can start, as SetSpoolBudget requires.
  d.db->SetSpoolBudget(std::make_shared<SpoolBudget>(std::filesystem::path(), options.spoolMaxBytes));
  ReportUpgrade(d.db->Upgrade());
  // Demo data goes in after the upgrade, so it is written into the current schema.
  if (options.demo) SeedDemoData(*d.db);
  d.service = std::make_unique<CentralService>(*d.db, dir);
  // What the program queues is integrated by a thread of the stand-in; a
  // request only wakes it.
  d.integrator = std::make_unique<QueueIntegrator>(*d.db);
  d.service->SetWriteListener([&d](const std::string& table) { d.integrator->TableWritten(table); });
  d.temp = std::make_unique<TempDocuments>(dir / "Documents" / "Temp", options.tempLifetime);
  d.temp->Narrow();

  HttpsServerOptions http;
  http.certFile = tls.serverCert.string();
  http.keyFile = tls.serverKey.string();
  http.workers = options.threads > 0 ? static_cast<unsigned>(options.threads) : 0;
  http.authorization = authorization;
  http.headerTimeout = options.headerTimeout;
  http.bodyTimeout = options.bodyTimeout;
  http.writeTimeout = options.replyTimeout;
  http.limits.maxBody = options.maxBodyBytes;
  d.server = std::make_unique<HttpsServer>(
      http, [&d](HttpRequest& req, const std::atomic<bool>& gone) { return d.Handle(req, gone); });
}

CentralServer::~CentralServer() = default;

// Listens on the loopback address only; CentralMain treats a result of 0 or less as a failure.
int CentralServer::Bind() { return impl_->server->Bind("127.0.0.1", impl_->options.port); }

// The stop flag is cleared first, so Run can be called again after an earlier Run ended.
bool CentralServer::Run() {
  auto& d = *impl_;
  {
    std::lock_guard<std::mutex> lock(d.maintenanceMutex);
    d.maintenanceStop = false;
  }
  // Maintenance and the integrator start before the server and stop only after it returns. The
  // maintenance thread is joined before the integrator is stopped.
  std::thread maintenance([&d] { d.Maintain(); });
  d.integrator->Start();
  bool ok = d.server->Run();
  {
    std::lock_guard<std::mutex> lock(d.maintenanceMutex);
    d.maintenanceStop = true;
  }
  d.maintenanceWake.notify_all();
  maintenance.join();
  d.integrator->Stop();
  return ok;
}

void CentralServer::Stop() { impl_->server->Stop(); }

namespace {

void Usage() {
  std::cerr << "uso: trelvano-central --data-dir PASTA [--port 8893] [--demo] "
               "[--user USUARIO --password SENHA] [--threads N] [--header-timeout SEG] "
               "[--body-timeout SEG] [--reply-timeout SEG] [--query-timeout SEG] [--temp-lifetime SEG] "
               "[--max-body MB] [--spool-max MB] [--check-seconds SEG]\n"
               "     trelvano-central --data-dir PASTA --backup ARQUIVO   (cópia de segurança, com o servidor em uso)\n"
               "     trelvano-central --data-dir PASTA --restore ARQUIVO  (restaura uma cópia, com o servidor parado)\n"
               "     trelvano-central --data-dir PASTA --check            (verificação completa do arquivo)\n";
}

// A positive number of seconds (fractions allowed); false when it is not one.
bool ParseSeconds(const std::string& text, std::chrono::milliseconds& out) {
  // strtod stops at the first character it cannot use. Leftover characters, an empty text, zero, a
  // negative, NaN (which fails v > 0) or more than 1e7 seconds are all refused.
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(v > 0) || v > 1e7) return false;
  // Rounded to milliseconds: "1.5" gives 1500. "0.0004" rounds to 0 and is refused.
  out = std::chrono::milliseconds(static_cast<long long>(v * 1000 + 0.5));
  return out.count() > 0;
}

}  // namespace

int CentralMain(int argc, char** argv) {
  CentralOptions options;
  bool ok = true;
  std::string backup, restore;
  bool check = false;
  for (int i = 1; i < argc && ok; ++i) {
    std::string a = argv[i];
    // An option missing its value prints the usage and ends the process at once with 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    // --port and --threads use atoi, so text that is not a number gives 0. Their ranges are
    // checked after the loop.
    if (a == "--data-dir") options.dataDir = value();
    else if (a == "--port") options.port = std::atoi(value().c_str());
    else if (a == "--demo") options.demo = true;
    else if (a == "--user") options.user = value();
    else if (a == "--password") options.password = value();
    else if (a == "--threads") options.threads = std::atoi(value().c_str());
    else if (a == "--header-timeout") ok = ParseSeconds(value(), options.headerTimeout);
    else if (a == "--body-timeout") ok = ParseSeconds(value(), options.bodyTimeout);
    else if (a == "--reply-timeout") ok = ParseSeconds(value(), options.replyTimeout);
    else if (a == "--query-timeout") ok = ParseSeconds(value(), options.queryTimeout);
    else if (a == "--temp-lifetime") ok = ParseSeconds(value(), options.tempLifetime);
    else if (a == "--check-seconds") ok = ParseSeconds(value(), options.checkLimit);
    else if (a == "--backup") backup = value();
    else if (a == "--restore") restore = value();
    else if (a == "--check") check = true;
    else if (a == "--max-body") {
      int mb = std::atoi(value().c_str());
      ok = mb > 0 && mb <= 4096;
      options.maxBodyBytes = static_cast<std::size_t>(mb) * 1024 * 1024;
    } else if (a == "--spool-max") {
      int mb = std::atoi(value().c_str());
      ok = mb > 0 && mb <= 1048576;
      // Shifting by 20 multiplies by 1,048,576, so 1048576 MB, the largest accepted, is 1 TiB.
      options.spoolMaxBytes = static_cast<std::uint64_t>(mb) << 20;
    } else {
      ok = false;
    }
  }
  // The port must fit 0..65535, and user and password must come together or not at all.
  if (!ok || options.dataDir.empty() || options.port < 0 || options.port > 65535 || options.threads < 0 ||
      options.user.empty() != options.password.empty()) {
    Usage();
    return 2;
  }
  // The administrator's commands run and end without serving.
  if (!backup.empty() + !restore.empty() + check > 1) {
    Usage();
    return 2;
  }
  if (!backup.empty() || !restore.empty() || check) {
    try {
      if (!backup.empty()) {
        std::cout << BackUpDatabase(options.dataDir, backup) << std::endl;
      } else if (!restore.empty()) {
        std::cout << RestoreDatabase(options.dataDir, restore) << std::endl;
      } else {
        // A full check: damage exits with 1 and advice to restore the last backup, and a sound
        // file exits with 0.
        FileCheck c = CheckDatabaseFile(options.dataDir / "central.db", true, std::chrono::milliseconds(0));
        if (c.damaged) {
          std::cout << "o arquivo " << (options.dataDir / "central.db").string() << " está danificado ("
                    << c.problems << " problemas encontrados); restaure a última cópia de segurança" << std::endl;
          return 1;
        }
        std::cout << "o arquivo " << (options.dataDir / "central.db").string() << " está íntegro" << std::endl;
      }
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "trelvano-central: " << e.what() << std::endl;
      return 1;
    }
  }

  // SIGINT and SIGTERM are taken by one thread that stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals are blocked before any thread exists, so every thread inherits the mask. SIGINT
  // and SIGTERM then reach only the stopper's sigwait instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A write to a closed connection then fails with an error instead of killing the process.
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
  // A stop asked for at any time, even before Run, ends Run.
  std::thread stopper([&server, &stopSignals] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server->Stop();
  });
  std::cout << "listening on https://127.0.0.1:" << port << std::endl;
  ok = server->Run();
  // The signal is blocked in every thread, so it lands in the stopper's sigwait, which then calls
  // Stop once more after Run has returned.
  kill(getpid(), SIGTERM);  // wakes the stopper when the server ended by itself
  stopper.join();
  std::cout << "trelvano-central stopped" << std::endl;
  return ok ? 0 : 1;
}

}  // namespace central
