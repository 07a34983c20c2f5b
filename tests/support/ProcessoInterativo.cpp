/*
 * Runs a child through setpriv with the test's environment, overridden by the given pairs, and its
 * standard input and output on pipes. Envia writes a line with SIGPIPE held. TentaLinha and
 * EsperaLinha take whole lines from lido_, which Le fills before a deadline, while visto_ keeps
 * the last 64 KB read for error texts. The destructor closes the input before stopping the child
 * and closes the output last.
 */
#include "support/ProcessoInterativo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cstring>
#include <stdexcept>

#include "support/Processo.h"

extern char** environ;

namespace testsupport {

TProcessoInterativo::TProcessoInterativo(const std::vector<std::string>& args,
                                         const std::vector<std::pair<std::string, std::string>>& ambiente) {
  // Through setpriv, as IniciaProcesso starts its children: SIGTERM when the
  // starting thread ends, however the test program ends.
  std::vector<std::string> copia = {"setpriv", "--pdeathsig", "TERM", "--"};
  copia.insert(copia.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> variaveis;
  // An inherited variable is dropped when it starts with a given name and '=': with {"LANG", "C"},
  // LANG=pt_BR goes and LANG=C is appended below, while LANGUAGE stays.
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool trocada = false;
    for (const auto& [nome, valor] : ambiente) trocada = trocada || v.rfind(nome + "=", 0) == 0;
    if (!trocada) variaveis.push_back(v);
  }
  for (const auto& [nome, valor] : ambiente) variaveis.push_back(nome + "=" + valor);
  std::vector<char*> envp;
  for (auto& v : variaveis) envp.push_back(v.data());
  envp.push_back(nullptr);

  // Both pipes are close-on-exec so no end leaks into later children; dup2 onto 0 and 1 gives this
  // child its copies without that flag.
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends: only then does the output pipe reach end of file, and a
  // write to the input fail, once the child is gone.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
  }
  pid_ = pid;
  entrada_ = in[1];
  saida_ = out[0];
}

TProcessoInterativo::~TProcessoInterativo() {
  // Closing the input first lets a child that reads to the end of its input finish on its own
  // before EncerraProcesso sends SIGTERM.
  if (entrada_ >= 0) close(entrada_);
  EncerraProcesso(pid_);
  if (saida_ >= 0) close(saida_);
}

void TProcessoInterativo::Envia(const std::string& linha) {
  // A child that ended makes the write fail with EPIPE, never a SIGPIPE that
  // would end the test program: the signal is held for this thread while it
  // writes, and one it raised is taken before it is let through again.
  sigset_t pipe, antes;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &antes);
  const std::string texto = linha + "\n";
  std::size_t escrito = 0;
  bool falhou = false;
  while (escrito < texto.size() && !falhou) {
    const auto n = write(entrada_, texto.data() + escrito, texto.size() - escrito);
    if (n <= 0) falhou = true;
    else escrito += static_cast<std::size_t>(n);
  }
  if (falhou) {
    const timespec nada{0, 0};
    sigtimedwait(&pipe, nullptr, &nada);
  }
  pthread_sigmask(SIG_SETMASK, &antes, nullptr);
  if (falhou) throw std::runtime_error("the child does not read its input any more: " + visto_);
}

// Returns false when the deadline has passed or nothing arrived in time; an end of file or a read
// error means the child is gone, and it throws.
bool TProcessoInterativo::Le(std::chrono::steady_clock::time_point ate) {
  const auto falta = std::chrono::duration_cast<std::chrono::milliseconds>(ate - std::chrono::steady_clock::now());
  if (falta.count() <= 0) return false;
  pollfd p{saida_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(falta.count())) <= 0) return false;
  char buf[4096];
  const auto n = read(saida_, buf, sizeof buf);
  if (n <= 0) throw std::runtime_error("the child ended; it wrote: " + visto_);
  lido_.append(buf, static_cast<std::size_t>(n));
  visto_.append(buf, static_cast<std::size_t>(n));
  // Keeps only the last 64 KB: after 70000 bytes the first 4464 are erased.
  if (visto_.size() > 64 * 1024) visto_.erase(0, visto_.size() - 64 * 1024);
  return true;
}

std::string TProcessoInterativo::TentaLinha(const std::string& inicio, std::chrono::milliseconds limite) {
  // One deadline covers the whole search, so each call to Le waits only for what is left of
  // `limite`.
  const auto ate = std::chrono::steady_clock::now() + limite;
  for (;;) {
    // Lines that do not match are discarded for good, and a line still missing its newline stays
    // in lido_ for the next read; the line is returned without its newline.
    for (std::size_t fim; (fim = lido_.find('\n')) != std::string::npos;) {
      std::string linha = lido_.substr(0, fim);
      lido_.erase(0, fim + 1);
      if (linha.rfind(inicio, 0) == 0) return linha;
    }
    if (!Le(ate)) return {};
  }
}

std::string TProcessoInterativo::EsperaLinha(const std::string& inicio, std::chrono::milliseconds limite) {
  std::string linha = TentaLinha(inicio, limite);
  if (linha.empty()) throw std::runtime_error("no line \"" + inicio + "\" from the child; it wrote: " + visto_);
  return linha;
}

void TProcessoInterativo::Mata() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  // With pid_ at -1, the destructor's EncerraProcesso returns at once instead of signalling a
  // process that was already collected.
  pid_ = -1;
}

}  // namespace testsupport
