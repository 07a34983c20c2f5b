#include "support/CentralServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace testsupport {

CentralServer::CentralServer(bool demo, const std::vector<std::string>& extraArgs)
    : dataDir_(dir_.path() / "central-data") {
#ifndef TRELVANO_CENTRAL_EXE
  (void)demo;
  (void)extraArgs;
  throw std::runtime_error("trelvano-central is not part of this build");
#else
  std::vector<std::string> args = {TRELVANO_CENTRAL_EXE, "--data-dir", dataDir_.string(), "--port", "0"};
  if (demo) args.push_back("--demo");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  pid_ = pid;

  // Read stdout until the line "listening on https://127.0.0.1:PORT".
  const std::string marker = "listening on https://127.0.0.1:";
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (port_ == 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    auto n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    auto at = text.find(marker);
    auto eol = at == std::string::npos ? std::string::npos : text.find('\n', at);
    if (eol != std::string::npos) port_ = std::stoi(text.substr(at + marker.size(), eol - at - marker.size()));
  }
  close(out[0]);
  if (port_ == 0) {
    Stop();
    throw std::runtime_error("trelvano-central did not start: " + text);
  }
#endif
}

CentralServer::~CentralServer() { Stop(); }

int CentralServer::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd none{-1, 0, 0};
    poll(&none, 0, 10);  // wait for the child without spinning
  }
  if (done == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return -1;
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CentralServer::WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs,
                                        const std::string& user, const std::string& password) const {
  std::ofstream ini(appFolder / "servidor.ini");
  ini << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << port_ << "\nCA=" << caFile().string()
      << "\nTIMEOUT=" << timeoutMs << "\n";
  if (!user.empty()) ini << "USUARIO=" << user << "\nSENHA=" << password << "\n";
}

}  // namespace testsupport
