#include "support/Processo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <stdexcept>

extern char** environ;

namespace testsupport {
namespace {

// Starts `args` with its standard output (and its error too, with
// `comErros`) on a pipe whose reading end goes to `leitura`; the child's
// pid. Through setpriv (util-linux), which asks the kernel to send the
// child SIGTERM when the thread that started it ends: a test program that
// dies without its destructors (a crash, a sanitizer's report, the time
// limit) leaves no stand-in behind, running and holding the program's
// output open, which kept CTest waiting for the limit of the whole suite.
int IniciaComSaida(const std::vector<std::string>& args, bool comErros, int& leitura) {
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
  if (comErros) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  leitura = out[0];
  return pid;
}

enum class TFimDaLeitura { Bastou, Fechada, Tempo };

// Reads the pipe `fd` into `texto` until `basta` finds in it what it waits
// for, every writer closed it (the child ended) or `segundos` passed.
TFimDaLeitura LeAte(int fd, int segundos, std::string& texto, const std::function<bool(const std::string&)>& basta) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return TFimDaLeitura::Tempo;
    char buf[256];
    const auto n = read(fd, buf, sizeof buf);
    if (n <= 0) return TFimDaLeitura::Fechada;
    texto.append(buf, static_cast<size_t>(n));
    if (basta(texto)) return TFimDaLeitura::Bastou;
  }
}

}  // namespace

int IniciaProcesso(const std::vector<std::string>& args, const std::string& marca, std::string& resto,
                   int segundos) {
  int leitura = -1;
  int filho = IniciaComSaida(args, false, leitura);
  std::string text;
  const bool pronto = LeAte(leitura, segundos, text, [&](const std::string& lido) {
                        auto at = lido.find(marca);
                        auto eol = at == std::string::npos ? std::string::npos : lido.find('\n', at);
                        if (eol == std::string::npos) return false;
                        resto = lido.substr(at + marca.size(), eol - at - marca.size());
                        return true;
                      }) == TFimDaLeitura::Bastou;
  close(leitura);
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

int ExecutaProcesso(const std::vector<std::string>& args, std::string& saida, int segundos) {
  int leitura = -1;
  int filho = IniciaComSaida(args, true, leitura);
  saida.clear();
  const bool fim = LeAte(leitura, segundos, saida, [](const std::string&) { return false; }) == TFimDaLeitura::Fechada;
  close(leitura);
  if (!fim) {
    EncerraProcesso(filho);
    return -1;
  }
  int status = 0;
  waitpid(filho, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
