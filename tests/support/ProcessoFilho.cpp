#include "support/ProcessoFilho.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace testsupport {
namespace {

constexpr uid_t kContaNinguem = 65534;

void EscreveAoTeste(int fd, const std::string& texto) {
  std::size_t feito = 0;
  while (feito < texto.size()) {
    const ssize_t n = write(fd, texto.data() + feito, texto.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    feito += static_cast<std::size_t>(n);
  }
}

std::string FalhaDoPasso(const char* passo) { return std::string(passo) + ": " + std::strerror(errno); }

// In the child: every descriptor it inherited closed but `a` and `b` (the
// pipes of its siblings among them, whose ends it would keep open).
void FechaHerdados(int a, int b) {
  if (a > b) std::swap(a, b);
  close_range(3, static_cast<unsigned>(a) - 1, 0);
  close_range(static_cast<unsigned>(a) + 1, static_cast<unsigned>(b) - 1, 0);
  close_range(static_cast<unsigned>(b) + 1, ~0U, 0);
}

// In the child: the account "nobody", with no other group.
std::string TrocaParaNinguem() {
  if (setgroups(0, nullptr) != 0) return FalhaDoPasso("setgroups");
  if (setgid(kContaNinguem) != 0) return FalhaDoPasso("setgid(65534)");
  if (setuid(kContaNinguem) != 0) return FalhaDoPasso("setuid(65534)");
  return {};
}

// In the child: a mount namespace of its own, its mounts not shared back.
std::string MontagensProprias() {
  if (unshare(CLONE_NEWNS) != 0) return FalhaDoPasso("unshare(CLONE_NEWNS)");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return FalhaDoPasso("mount --make-rprivate /");
  return {};
}

std::string MontaProc(const char* opcoes) {
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, opcoes) != 0)
    return FalhaDoPasso(opcoes ? "mount proc -o hidepid=2" : "mount proc");
  return {};
}

// In the child: sets it up as `ambiente` says; empty, or why the machine
// refused. For a namespace of its own the child forks once more and goes on
// as the namespace's first process, while the first stays outside and ends
// with it.
std::string PreparaFilho(TAmbienteFilho ambiente) {
  switch (ambiente) {
    case TAmbienteFilho::Proprio:
      return {};
    case TAmbienteFilho::OutraConta:
      return TrocaParaNinguem();
    case TAmbienteFilho::OutraContaComProcOculta: {
      std::string recusa = MontagensProprias();
      if (recusa.empty()) recusa = MontaProc("hidepid=2");
      return recusa.empty() ? TrocaParaNinguem() : recusa;
    }
    case TAmbienteFilho::OutroNamespaceDePids:
    case TAmbienteFilho::OutroNamespaceSemProc: {
      const bool procPropria = ambiente == TAmbienteFilho::OutroNamespaceDePids;
      if (unshare(CLONE_NEWPID) != 0) return FalhaDoPasso("unshare(CLONE_NEWPID)");
      if (procPropria) {
        if (std::string recusa = MontagensProprias(); !recusa.empty()) return recusa;
      }
      const pid_t primeiro = fork();
      if (primeiro < 0) return FalhaDoPasso("fork");
      if (primeiro > 0) {
        int status = 0;
        while (waitpid(primeiro, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(0);
      }
      return procPropria ? MontaProc(nullptr) : std::string();
    }
  }
  return "ambiente desconhecido";
}

// In the child, once set up: "I <identity>", "P <own state>", a "J <state>"
// per identity judged and "F"; or "R <refusal>".
void RelataDoFilho(TAmbienteFilho ambiente, const std::vector<std::string>& julgar, int saida) {
  const std::string recusa = PreparaFilho(ambiente);
  if (!recusa.empty()) {
    EscreveAoTeste(saida, "R " + recusa + "\n");
    return;
  }
  const std::string eu = platform::IdentidadeDoProcesso();
  std::string relato = "I " + eu + "\nP " + std::to_string(static_cast<int>(platform::EstadoDoProcesso(eu))) + "\n";
  for (const auto& identidade : julgar)
    relato += "J " + std::to_string(static_cast<int>(platform::EstadoDoProcesso(identidade))) + "\n";
  EscreveAoTeste(saida, relato + "F\n");
}

}  // namespace

TProcessoFilho::TProcessoFilho(TAmbienteFilho ambiente, std::vector<std::string> julgar) {
  // The machine's and the boot's ids are read once per program: read before
  // the fork, not by each child.
  (void)platform::IdentidadeDoProcesso();
  int relato[2], solta[2];
  if (pipe2(relato, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(solta, O_CLOEXEC) != 0) {
    close(relato[0]);
    close(relato[1]);
    throw std::runtime_error("pipe");
  }
  pid_ = fork();
  if (pid_ < 0) {
    for (int fd : {relato[0], relato[1], solta[0], solta[1]}) close(fd);
    throw std::runtime_error("fork");
  }
  if (pid_ == 0) {
    FechaHerdados(relato[1], solta[0]);
    RelataDoFilho(ambiente, julgar, relato[1]);
    close(relato[1]);
    // Runs until the test closes its end (or the test program ends).
    for (char c;;) {
      const ssize_t n = read(solta[0], &c, 1);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    _exit(0);
  }
  close(relato[1]);
  close(solta[0]);
  solta_ = solta[1];
  colher_ = true;
  // Read line by line up to its last: the process that stays outside a
  // namespace keeps the pipe open, so its end does not come.
  std::string lido;
  bool completo = false;
  char buf[512];
  for (std::size_t inicio = 0; !completo;) {
    const ssize_t n = read(relato[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lido.append(buf, static_cast<std::size_t>(n));
    for (std::size_t fim; !completo && (fim = lido.find('\n', inicio)) != std::string::npos; inicio = fim + 1) {
      const std::string linha = lido.substr(inicio, fim - inicio);
      const std::string valor = linha.size() > 2 ? linha.substr(2) : std::string();
      if (linha.rfind("R ", 0) == 0) recusa_ = valor;
      if (linha.rfind("I ", 0) == 0) identidade_ = valor;
      if (linha.rfind("P ", 0) == 0) proprio_ = static_cast<platform::TEstadoProcesso>(std::stoi(valor));
      if (linha.rfind("J ", 0) == 0) julgados_.push_back(static_cast<platform::TEstadoProcesso>(std::stoi(valor)));
      completo = linha == "F" || linha.rfind("R ", 0) == 0;
    }
  }
  close(relato[0]);
  if (!completo) {
    Encerra();
    throw std::runtime_error("o processo filho terminou sem se relatar: " + lido);
  }
}

TProcessoFilho::~TProcessoFilho() { Encerra(); }

void TProcessoFilho::Encerra() {
  if (solta_ >= 0) close(solta_);
  solta_ = -1;
  if (colher_) waitpid(pid_, nullptr, 0);
  colher_ = false;
}

void TProcessoFilho::EncerraSemColher() {
  if (solta_ >= 0) close(solta_);
  solta_ = -1;
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
}

}  // namespace testsupport
