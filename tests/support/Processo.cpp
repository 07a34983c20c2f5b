#include "support/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace testsupport {
int IniciaProcesso(const std::vector<std::string>& args, const std::string& marca, std::string& resto,
                   int segundos) {
  // Through setpriv (util-linux), which asks the kernel to send the child
  // SIGTERM when the thread that started it ends: a test program that dies
  // without its destructors (a crash, a sanitizer's report, the time limit)
  // leaves no stand-in behind, running and holding the program's output
  // open, which kept CTest waiting for the limit of the whole suite.
  std::vector<std::string> copia = {"setpriv", "--pdeathsig", "TERM", "--"};
  copia.insert(copia.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  int filho = pid;

  std::string text;
  bool pronto = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  while (!pronto) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    auto n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    auto at = text.find(marca);
    auto eol = at == std::string::npos ? std::string::npos : text.find('\n', at);
    if (eol != std::string::npos) {
      resto = text.substr(at + marca.size(), eol - at - marca.size());
      pronto = true;
    }
  }
  close(out[0]);
  if (!pronto) {
    EncerraProcesso(filho);
    throw std::runtime_error(args[0] + " did not start: " + text);
  }
  return filho;
}

int EncerraProcesso(int& pid) {
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    pollfd none{-1, 0, 0};
    poll(&none, 0, 10);  // wait for the child without spinning
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
  }
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
