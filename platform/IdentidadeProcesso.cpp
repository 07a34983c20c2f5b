#include "platform/IdentidadeProcesso.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/System.h"
#include "platform/Text.h"

namespace platform {
namespace {

// The whole of a small system file in `texto`; 0, or the errno of the
// failure (ENOENT: it does not exist).
int LeArquivoDoSistema(const std::string& arquivo, std::string& texto) {
  const int fd = open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  int erro = 0;
  char buf[1024];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      texto.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      erro = errno;
      break;
    }
  }
  close(fd);
  return erro;
}

// The first line of a small system file, trimmed; empty when it cannot be read.
std::string PrimeiraLinhaDoSistema(const char* arquivo) {
  std::string texto;
  if (LeArquivoDoSistema(arquivo, texto) != 0) return {};
  return Trim(texto.substr(0, texto.find('\n')));
}

// The machine as it stays from one boot to the next; its name when the
// system keeps no id of it.
const std::string& IdDaMaquina() {
  static const std::string id = [] {
    for (const char* arquivo : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
      if (std::string m = PrimeiraLinhaDoSistema(arquivo); !m.empty()) return m;
    return ComputerName();
  }();
  return id;
}

const std::string& IdDoBoot() {
  static const std::string id = PrimeiraLinhaDoSistema("/proc/sys/kernel/random/boot_id");
  return id;
}

bool SoAlgarismos(const std::string& s, std::size_t maximo) {
  return !s.empty() && s.size() <= maximo && s.find_first_not_of("0123456789") == std::string::npos;
}

// /proc shows this process's namespace: its "self" is this process. A /proc
// mounted for another namespace (an ancestor's, or a container's seen from
// outside) numbers the processes otherwise, or does not show this one.
bool ProcDesteNamespace() {
  char alvo[32];
  const ssize_t n = readlink("/proc/self", alvo, sizeof alvo - 1);
  if (n <= 0) return false;
  alvo[n] = '\0';
  return std::string(alvo) == std::to_string(getpid());
}

// The process-id namespace this process counts ids in (the inode of its
// namespace entry); empty when it cannot be told.
std::string NamespaceDosPids() {
  struct stat st {};
  if (!ProcDesteNamespace() || stat("/proc/self/ns/pid", &st) != 0) return {};
  return std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// A process's entry: its state letter and its start (clock ticks after the boot).
struct TEntradaProcesso {
  char estado = 0;
  std::string inicio;
};

// Reads process `pid`'s entry; 0, or the errno of the failure: ENOENT or
// ESRCH when there is no such process (as far as this process may see),
// EBADMSG for an entry that could not be understood.
int LeEntrada(int pid, TEntradaProcesso& entrada) {
  std::string texto;
  if (const int erro = LeArquivoDoSistema("/proc/" + std::to_string(pid) + "/stat", texto)) return erro;
  // The command's name, between parentheses, may hold blanks and
  // parentheses itself: the fields are counted after the last ")".
  const auto fim = texto.rfind(')');
  if (fim == std::string::npos) return EBADMSG;
  std::vector<std::string> campos;
  std::istringstream resto(texto.substr(fim + 1));
  for (std::string campo; resto >> campo;) campos.push_back(campo);
  // Field 3 is the state, field 22 the start.
  if (campos.size() < 20 || campos[0].empty() || !SoAlgarismos(campos[19], 20)) return EBADMSG;
  entrada.estado = campos[0][0];
  entrada.inicio = campos[19];
  return 0;
}

// The effective user id of process `pid`; empty when it cannot be read.
std::string UsuarioDoProcesso(int pid) {
  if (pid == static_cast<int>(getpid())) return std::to_string(geteuid());
  std::string texto;
  if (LeArquivoDoSistema("/proc/" + std::to_string(pid) + "/status", texto) != 0) return {};
  std::istringstream linhas(texto);
  for (std::string linha; std::getline(linhas, linha);) {
    if (linha.rfind("Uid:", 0) != 0) continue;
    // Real, effective, saved and file-system ids.
    std::istringstream ids(linha.substr(4));
    std::string real, efetivo;
    ids >> real >> efetivo;
    return SoAlgarismos(efetivo, 10) ? efetivo : std::string();
  }
  return {};
}

}  // namespace

std::string IdentidadeDoProcesso() { return IdentidadeDoProcesso(static_cast<int>(getpid())); }

std::string IdentidadeDoProcesso(int pid) {
  const std::string ns = NamespaceDosPids();
  if (IdDaMaquina().empty() || IdDoBoot().empty() || ns.empty() || pid <= 0) return {};
  TEntradaProcesso entrada;
  if (LeEntrada(pid, entrada) != 0) return {};
  const std::string usuario = UsuarioDoProcesso(pid);
  if (usuario.empty()) return {};
  return IdDaMaquina() + "/" + IdDoBoot() + "/" + ns + "/" + usuario + "/" + std::to_string(pid) + "/" +
         entrada.inicio;
}

TEstadoProcesso EstadoDoProcesso(const std::string& identidade) {
  // Any other form is unknown, the earlier "machine/boot/pid/start" among
  // them: it tells neither the namespace nor the account, so it cannot prove
  // its process gone. That is safe: what holds a thing by such an identity
  // (a company's consult reservation) still ends at its time limit.
  const std::vector<std::string> partes = SplitString(identidade, "/");
  if (partes.size() != 6) return TEstadoProcesso::Desconhecido;
  const std::string &maquina = partes[0], &boot = partes[1], &ns = partes[2], &usuario = partes[3],
                    &pid = partes[4], &inicio = partes[5];
  if (!SoAlgarismos(ns, 20) || !SoAlgarismos(usuario, 10) || !SoAlgarismos(pid, 9) || !SoAlgarismos(inicio, 20))
    return TEstadoProcesso::Desconhecido;
  // Another machine's processes are out of sight. So are those of another
  // boot: a machine id is shared by the clones of one image (virtual
  // machines, containers on other hosts), which another boot id tells apart
  // from a machine that started again.
  if (maquina.empty() || maquina != IdDaMaquina() || boot.empty() || boot != IdDoBoot())
    return TEstadoProcesso::Desconhecido;
  // Another namespace numbers its processes otherwise; another account's may
  // be hidden from this one.
  if (ns != NamespaceDosPids() || usuario != std::to_string(geteuid())) return TEstadoProcesso::Desconhecido;
  TEntradaProcesso entrada;
  const int erro = LeEntrada(std::stoi(pid), entrada);
  if (erro == ENOENT || erro == ESRCH) return TEstadoProcesso::Encerrado;
  // A read refused, or failed for any other reason, says nothing of the process.
  if (erro != 0) return TEstadoProcesso::Desconhecido;
  // Another process took the id since, or it ended and waits to be collected.
  if (entrada.inicio != inicio || entrada.estado == 'Z' || entrada.estado == 'X' || entrada.estado == 'x')
    return TEstadoProcesso::Encerrado;
  return TEstadoProcesso::Vivo;
}

}  // namespace platform
