// What a process can tell of another by its identity: alive while it runs;
// ended only when it would surely see it if it ran (this machine and boot,
// this process-id namespace, this account) and its entry is gone, is another
// process's or a zombie's; unknown whatever it cannot see: a process of
// another account (a /proc with hidepid hides them), of another namespace
// (a container, a sandbox), one whose entry it may not read, one seen
// through a /proc of another namespace, an identity of the earlier form.
// The children are real processes: as another account and in namespaces of
// their own where the machine allows it (root).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "platform/IdentidadeProcesso.h"
#include "platform/Text.h"
#include "support/ProcessoFilho.h"

namespace {
namespace platform_IdentidadeProcesso_test {

using platform::EstadoDoProcesso;
using platform::IdentidadeDoProcesso;
using platform::TEstadoProcesso;
using testsupport::TAmbienteFilho;
using testsupport::TProcessoFilho;

// The parts: machine, boot, namespace, account, process id, start.
enum Parte { kMaquina, kBoot, kNamespace, kConta, kPid, kInicio };

std::vector<std::string> Partes(const std::string& identidade) { return platform::SplitString(identidade, "/"); }

std::string Junta(const std::vector<std::string>& partes) {
  std::string s;
  for (const auto& p : partes) s += (s.empty() ? "" : "/") + p;
  return s;
}

std::string ComParte(const std::string& identidade, Parte parte, const std::string& valor) {
  auto p = Partes(identidade);
  p.at(parte) = valor;
  return Junta(p);
}

const char* Nome(TEstadoProcesso e) {
  switch (e) {
    case TEstadoProcesso::Vivo:
      return "Vivo";
    case TEstadoProcesso::Encerrado:
      return "Encerrado";
    case TEstadoProcesso::Desconhecido:
      return "Desconhecido";
  }
  return "?";
}

struct Caso {
  std::string nome;
  TEstadoProcesso visto;
  TEstadoProcesso esperado;
};

void Confere(const std::vector<Caso>& casos) {
  for (const auto& c : casos) EXPECT_STREQ(Nome(c.visto), Nome(c.esperado)) << c.nome;
}

// While it lives this process can open no file: the system refuses every
// open ("too many open files"), and so refuses the read of a process's entry.
class SemArquivosNovos {
 public:
  SemArquivosNovos() {
    getrlimit(RLIMIT_NOFILE, &antes_);
    const int livre = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(livre);
    rlimit limite = antes_;
    limite.rlim_cur = static_cast<rlim_t>(livre);
    setrlimit(RLIMIT_NOFILE, &limite);
  }
  ~SemArquivosNovos() { setrlimit(RLIMIT_NOFILE, &antes_); }
  SemArquivosNovos(const SemArquivosNovos&) = delete;
  SemArquivosNovos& operator=(const SemArquivosNovos&) = delete;

  // The system does refuse an open now.
  static bool Recusa() {
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd < 0 && errno == EMFILE;
  }

 private:
  rlimit antes_{};
};

// What this process sees of a live process whose entry it may not read.
TEstadoProcesso VistoComLeituraRecusada(const std::string& identidade) {
  SemArquivosNovos sem;
  EXPECT_TRUE(SemArquivosNovos::Recusa()) << "o sistema não recusou a leitura";
  return EstadoDoProcesso(identidade);
}

TEST(IdentidadeProcesso, EncerradoSoOQueEsteProcessoVeriaSeRodasse) {
  const std::string eu = IdentidadeDoProcesso();
  const auto partes = Partes(eu);
  ASSERT_EQ(partes.size(), 6u) << eu;
  EXPECT_EQ(IdentidadeDoProcesso(), eu);
  EXPECT_EQ(partes[kConta], std::to_string(geteuid()));
  EXPECT_EQ(partes[kPid], std::to_string(getpid()));

  TProcessoFilho vivo, encerrado, zumbi;
  // A child names itself as this process names it.
  EXPECT_EQ(IdentidadeDoProcesso(vivo.Pid()), vivo.Identidade());
  EXPECT_NE(vivo.Identidade(), eu);
  const int pidEncerrado = encerrado.Pid();
  encerrado.Encerra();
  zumbi.EncerraSemColher();
  EXPECT_EQ(IdentidadeDoProcesso(pidEncerrado), "");
  const std::string quatroPartes = partes[kMaquina] + "/" + partes[kBoot] + "/" + partes[kPid] + "/" + partes[kInicio];

  Confere({
      {"este processo", EstadoDoProcesso(eu), TEstadoProcesso::Vivo},
      {"um filho vivo", EstadoDoProcesso(vivo.Identidade()), TEstadoProcesso::Vivo},
      {"um filho vivo, por ele mesmo", vivo.EstadoProprio(), TEstadoProcesso::Vivo},
      {"um filho que terminou e foi colhido", EstadoDoProcesso(encerrado.Identidade()), TEstadoProcesso::Encerrado},
      {"um filho que terminou e espera ser colhido", EstadoDoProcesso(zumbi.Identidade()),
       TEstadoProcesso::Encerrado},
      {"o id tomado por outro processo", EstadoDoProcesso(ComParte(eu, kInicio, partes[kInicio] + "1")),
       TEstadoProcesso::Encerrado},
      {"um filho vivo cuja entrada o sistema não deixa ler", VistoComLeituraRecusada(vivo.Identidade()),
       TEstadoProcesso::Desconhecido},
      {"a forma de quatro partes, sem namespace nem conta", EstadoDoProcesso(quatroPartes),
       TEstadoProcesso::Desconhecido},
      {"outra máquina", EstadoDoProcesso(ComParte(encerrado.Identidade(), kMaquina, "outra-maquina")),
       TEstadoProcesso::Desconhecido},
      {"outro boot: uma cópia da máquina, ou a máquina reiniciada",
       EstadoDoProcesso(ComParte(encerrado.Identidade(), kBoot, "outro-boot")), TEstadoProcesso::Desconhecido},
      {"outro namespace de pids", EstadoDoProcesso(ComParte(encerrado.Identidade(), kNamespace, "1")),
       TEstadoProcesso::Desconhecido},
      {"outra conta", EstadoDoProcesso(ComParte(encerrado.Identidade(), kConta, std::to_string(geteuid() + 1))),
       TEstadoProcesso::Desconhecido},
      {"um id que não é número", EstadoDoProcesso(ComParte(eu, kPid, "x1")), TEstadoProcesso::Desconhecido},
      {"nenhuma", EstadoDoProcesso(""), TEstadoProcesso::Desconhecido},
  });
}

// A holder of another account: this process (root) sees its entry, but
// cannot tell it ended where another account's entries are hidden; and a
// process of another account behind a /proc mounted with hidepid=2, which
// shows it no entry of this one, does not take this one for ended.
TEST(IdentidadeProcesso, UmProcessoDeOutraContaNaoEhDadoPorEncerrado) {
  if (geteuid() != 0)
    GTEST_SKIP() << "só o root faz um processo de outra conta (setuid) e um /proc com hidepid; este teste roda como "
                    "o uid "
                 << geteuid();
  const std::string eu = IdentidadeDoProcesso();
  TProcessoFilho outra(TAmbienteFilho::OutraConta, {eu});
  ASSERT_EQ(outra.Recusa(), "");
  ASSERT_EQ(Partes(outra.Identidade()).size(), 6u) << outra.Identidade();
  EXPECT_EQ(Partes(outra.Identidade())[kConta], "65534");
  std::vector<Caso> casos = {
      {"o processo de outra conta, vivo", EstadoDoProcesso(outra.Identidade()), TEstadoProcesso::Desconhecido},
      {"o de outra conta, por ele mesmo", outra.EstadoProprio(), TEstadoProcesso::Vivo},
      {"este processo, visto de outra conta", outra.Julgados().at(0), TEstadoProcesso::Desconhecido},
  };
  TProcessoFilho oculta(TAmbienteFilho::OutraContaComProcOculta, {eu});
  if (oculta.Recusa().empty()) {
    casos.push_back({"este processo, visto de outra conta atrás de um /proc com hidepid=2", oculta.Julgados().at(0),
                     TEstadoProcesso::Desconhecido});
    casos.push_back(
        {"o de outra conta atrás do hidepid, por ele mesmo", oculta.EstadoProprio(), TEstadoProcesso::Vivo});
  } else {
    std::cout << "[ AVISO    ] o sistema recusou montar um /proc com hidepid=2 (" << oculta.Recusa()
              << "): conferida só a outra conta com o /proc deste processo" << std::endl;
  }
  outra.Encerra();
  casos.push_back({"o de outra conta, depois de terminar", EstadoDoProcesso(outra.Identidade()),
                   TEstadoProcesso::Desconhecido});
  Confere(casos);
}

// A holder in a process-id namespace of its own (a container, a sandbox),
// as `unshare -pf --mount-proc` runs it: this process does not take it for
// ended, nor does it take this one for ended from inside; a process whose
// /proc is another namespace's cannot name itself. Where the machine refuses
// a namespace, the reader is fed a refused read instead, and the test says so.
TEST(IdentidadeProcesso, UmProcessoDeOutroNamespaceNaoEhDadoPorEncerrado) {
  const std::string eu = IdentidadeDoProcesso();
  TProcessoFilho isolado(TAmbienteFilho::OutroNamespaceDePids, {eu});
  if (!isolado.Recusa().empty()) {
    std::cout << "[ AVISO    ] o sistema recusou um namespace de pids próprio (" << isolado.Recusa()
              << "): conferido em seu lugar um processo vivo cuja entrada não se pode ler" << std::endl;
    TProcessoFilho vivo;
    EXPECT_EQ(Nome(VistoComLeituraRecusada(vivo.Identidade())), std::string("Desconhecido"));
    return;
  }
  ASSERT_EQ(Partes(isolado.Identidade()).size(), 6u) << isolado.Identidade();
  EXPECT_EQ(Partes(isolado.Identidade())[kPid], "1") << "o primeiro processo do seu namespace";
  EXPECT_NE(Partes(isolado.Identidade())[kNamespace], Partes(eu)[kNamespace]);
  TProcessoFilho semProc(TAmbienteFilho::OutroNamespaceSemProc, {eu});
  ASSERT_EQ(semProc.Recusa(), "");
  EXPECT_EQ(semProc.Identidade(), "") << "o /proc que vê é o de outro namespace";
  std::vector<Caso> casos = {
      {"o processo de outro namespace, vivo", EstadoDoProcesso(isolado.Identidade()), TEstadoProcesso::Desconhecido},
      {"o de outro namespace, por ele mesmo", isolado.EstadoProprio(), TEstadoProcesso::Vivo},
      {"este processo, visto de outro namespace", isolado.Julgados().at(0), TEstadoProcesso::Desconhecido},
      {"este processo, visto através de um /proc de outro namespace", semProc.Julgados().at(0),
       TEstadoProcesso::Desconhecido},
  };
  isolado.Encerra();
  casos.push_back({"o de outro namespace, depois de terminar", EstadoDoProcesso(isolado.Identidade()),
                   TEstadoProcesso::Desconhecido});
  Confere(casos);
}

}  // namespace platform_IdentidadeProcesso_test
}  // namespace
