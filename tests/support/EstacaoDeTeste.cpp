/*
 * Starts the workstation program as a child process and talks to it in lines over two pipes:
 * commands go to its standard input, and answers are read from its standard output. The
 * constructor builds the command line and environment, spawns the process and then blocks until
 * the first line is "pronta". Envia writes commands. Linha, LinhaEm and LinhasAte all draw on
 * Proxima, which keeps unread bytes in lido_ and hands out only whole lines, so a partial line
 * stays buffered for the next call. The destructor asks the program to leave with "sai"; Mata
 * kills it at once instead.
 */
#include "support/EstacaoDeTeste.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "support/Caminhos.h"
#include "support/Processo.h"

// The parent's environment, copied by the constructor into the child's environment.
extern char** environ;

namespace testsupport {

std::string TEstacaoDeTeste::Programa() {
  return std::string(TRELVANO_BINARY_DIR) + "/tests/estacao/trelvano-estacao-teste";
}

std::vector<std::string> TEstacaoDeTeste::EmNamespaceDePidsProprio() {
  // The final "--" ends unshare's own options, so the constructor can append Programa() and its
  // arguments right after these words.
  return {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", "--"};
}

std::string TEstacaoDeTeste::RecusaDoNamespaceDePidsProprio() {
  std::string comando;
  for (const auto& a : EmNamespaceDePidsProprio()) comando += a + " ";
  // Runs the wrapper with `true` as its program and sends stderr into the pipe, so the text read
  // is whatever unshare printed when it refused.
  FILE* p = popen((comando + "true 2>&1").c_str(), "r");
  if (!p) throw std::runtime_error("não foi possível executar: " + comando);
  std::string dito;
  char buf[512];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) dito.append(buf, n);
  const int status = pclose(p);
  // Exit status 0 means the machine ran a program this way, which is reported as an empty string.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // A machine without the tool is not one that refuses namespaces.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) throw std::runtime_error("unshare (util-linux) ausente: " + dito);
  // With no output, the raw wait status is reported instead; otherwise trailing newlines are cut,
  // e.g. "unshare: failed\n" becomes "unshare: failed".
  return dito.empty() ? "estado " + std::to_string(status) : dito.substr(0, dito.find_last_not_of('\n') + 1);
}

TEstacaoDeTeste::TEstacaoDeTeste(const std::filesystem::path& pastaAplicacao,
                                 const std::vector<std::string>& argumentos,
                                 const std::vector<std::string>& envoltorio) {
  // Checked before anything is spawned, so a missing build gives this message rather than a spawn
  // failure.
  if (access(Programa().c_str(), X_OK) != 0) throw std::runtime_error("programa da estação ausente: " + Programa());
  // Through setpriv, as the stand-in: the workstation (or the command that
  // runs it) gets SIGTERM when the thread that started it ends, whatever
  // ends the test program.
  std::vector<std::string> args = {"setpriv", "--pdeathsig", "TERM", "--"};
  // Resulting order: setpriv's options, then the wrapper, then the program, then its key=value
  // arguments, e.g. setpriv --pdeathsig TERM -- unshare ... -- <program> a=b.
  args.insert(args.end(), envoltorio.begin(), envoltorio.end());
  args.push_back(Programa());
  args.insert(args.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must outlive the spawn call.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> ambiente;
  // Drops any inherited TRELVANO_HOME (14 is the length of "TRELVANO_HOME="), so the value added
  // next is the only one the workstation sees.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TRELVANO_HOME=", 14) != 0) ambiente.emplace_back(*e);
  ambiente.push_back("TRELVANO_HOME=" + pastaAplicacao.string());
  std::vector<char*> envp;
  for (auto& e : ambiente) envp.push_back(e.data());
  envp.push_back(nullptr);

  int in[2], out[2];
  // Both pipes are close-on-exec, so the child keeps only the copies that dup2 puts on descriptors
  // 0 and 1, which do not carry the flag.
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("pipe");
  }
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_adddup2(&acoes, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&acoes, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  // posix_spawnp looks up argv[0] (setpriv) on PATH.
  const int rc = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acoes);
  // The parent closes the child's ends whether or not the spawn succeeded. Once the child exits,
  // reads on saida_ return 0, and Proxima turns that into an exception.
  close(in[0]);
  close(out[1]);
  entrada_ = in[1];
  saida_ = out[0];
  if (rc != 0) {
    close(entrada_);
    close(saida_);
    throw std::runtime_error("não foi possível iniciar " + Programa());
  }
  pid_ = pid;
  // Waits up to 60 seconds. A timeout, an exit, or any first line other than "pronta" throws.
  const std::string pronta = Linha(60);
  if (pronta != "pronta") throw std::runtime_error("a estação não ficou pronta: " + pronta);
}

TEstacaoDeTeste::~TEstacaoDeTeste() {
  if (entrada_ >= 0) {
    // Asks the workstation to leave before EncerraProcesso gets its pid. The write's result is
    // ignored because the process may already be gone. After Mata, entrada_ is -1 and this step is
    // skipped.
    const char sai[] = "sai\n";
    (void)!write(entrada_, sai, sizeof sai - 1);
    close(entrada_);
  }
  EncerraProcesso(pid_);
  if (saida_ >= 0) close(saida_);
}

// Loops because write may accept only part of the line. A result of 0 or less throws.
void TEstacaoDeTeste::Envia(const std::string& comando) {
  const std::string linha = comando + "\n";
  std::size_t feito = 0;
  while (feito < linha.size()) {
    const ssize_t n = write(entrada_, linha.data() + feito, linha.size() - feito);
    if (n <= 0) throw std::runtime_error("a estação não recebeu o comando: " + comando);
    feito += static_cast<std::size_t>(n);
  }
}

// A line already in lido_ is returned without reading. For example, with "ok\nparc" buffered, the
// call returns "ok" and leaves "parc".
std::optional<std::string> TEstacaoDeTeste::Proxima(std::chrono::steady_clock::time_point limite) {
  for (;;) {
    const auto fim = lido_.find('\n');
    if (fim != std::string::npos) {
      std::string linha = lido_.substr(0, fim);
      lido_.erase(0, fim + 1);
      return linha;
    }
    const auto resta =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
    if (resta <= 0) return std::nullopt;
    pollfd p{saida_, POLLIN, 0};
    // On a poll timeout or interruption, the loop goes back and recomputes the time left before
    // the deadline.
    if (poll(&p, 1, static_cast<int>(resta)) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(saida_, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("a estação terminou; leu: " + lido_);
    lido_.append(buf, static_cast<std::size_t>(n));
  }
}

std::string TEstacaoDeTeste::Linha(int segundos) {
  auto linha = Proxima(std::chrono::steady_clock::now() + std::chrono::seconds(segundos));
  if (!linha) throw std::runtime_error("a estação não respondeu; leu: " + lido_);
  return *linha;
}

std::optional<std::string> TEstacaoDeTeste::LinhaEm(std::chrono::milliseconds limite) {
  return Proxima(std::chrono::steady_clock::now() + limite);
}

// SIGKILL, then waitpid reaps the child. entrada_ is closed so the destructor sends nothing;
// saida_ stays open until the destructor.
void TEstacaoDeTeste::Mata() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (entrada_ >= 0) close(entrada_);
  entrada_ = -1;
}

// Reads at least one line, and each line gets its own full `segundos`. An empty `prefixo` stops
// after the first line, because every line starts with it.
std::vector<std::string> TEstacaoDeTeste::LinhasAte(const std::string& prefixo, int segundos) {
  std::vector<std::string> linhas;
  do {
    linhas.push_back(Linha(segundos));
  } while (linhas.back().rfind(prefixo, 0) != 0);
  return linhas;
}

}  // namespace testsupport
