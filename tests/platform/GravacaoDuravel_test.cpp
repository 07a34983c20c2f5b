// A file written whole outlives a power cut: its content synced before it
// takes its name, its folder synced after, and every folder made for it
// synced into its parent. Seen through the steps the one write place makes,
// for each writer of the program's files.
#include "platform/GravacaoDuravel.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "fakes/TestPki.h"
#include "platform/ArquivoSecreto.h"
#include "platform/CertStore.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "support/Files.h"
#include "support/RegistroDeDisco.h"
#include "support/TempDir.h"

namespace gravacao_duravel_test {

namespace fs = std::filesystem;
using platform::TPassoDeDisco;

// With the system's own sync (the test programs skip it, support/DiscoDosTestes.cpp).
class SincronizacaoDoSistema {
 public:
  SincronizacaoDoSistema() : anterior_(platform::TrocaSincronizacao(nullptr)) {}
  ~SincronizacaoDoSistema() { platform::TrocaSincronizacao(anterior_); }

 private:
  platform::TSincronizacao anterior_;
};

TEST(GravacaoDuravel, CadaArquivoGravadoInteiroEstaNoDiscoQuandoTomaONome) {
  SincronizacaoDoSistema fsync;
  const auto& cliente = fakes::SharedPki().Client();
  struct Caso {
    const char* nome;
    std::function<std::vector<fs::path>(const fs::path&)> gravar;  // the files written below a folder
  } casos[] = {
      {"arquivo inteiro",
       [](const fs::path& p) {
         platform::GravarArquivoInteiro(p / "a" / "b" / "nota.xml", "<nota/>", false);
         return std::vector<fs::path>{p / "a" / "b" / "nota.xml"};
       }},
      {"arquivo privado",
       [](const fs::path& p) {
         EXPECT_TRUE(platform::GravarArquivoPrivado(p / "empresa" / "Download" / "1-nfe.xml", "<nfeProc/>"));
         return std::vector<fs::path>{p / "empresa" / "Download" / "1-nfe.xml"};
       }},
      {"INI (páginas pendentes)",
       [](const fs::path& p) {
         platform::TMemIniFile ini(p / "empresa" / "paginas_nfse.ini");
         ini.WriteInteger("Tomados 3523404 2025-01-01 2025-01-31", "PAGINA", 2);
         ini.SetSecret(true);
         ini.UpdateFile();
         return std::vector<fs::path>{p / "empresa" / "paginas_nfse.ini"};
       }},
      {"repositório de certificados",
       [&](const fs::path& p) {
         platform::CertStore::Add(p / "My", cliente.certificate, &cliente.key);
         const std::string serie = cliente.certificate.SerialHex();
         std::vector<fs::path> r;
         for (const auto& e : fs::directory_iterator(p / "My")) r.push_back(e.path());
         EXPECT_EQ(r.size(), 2u) << "the certificate and its key";
         return r;
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::TempDir dir;
    testsupport::RegistroDeDisco registro;
    const std::vector<fs::path> arquivos = c.gravar(dir.path());
    for (const auto& arquivo : arquivos) {
      const auto escrita = registro.UltimaEscrita(arquivo);
      EXPECT_TRUE(escrita.renomeado) << arquivo;
      EXPECT_TRUE(escrita.duravel) << arquivo;
    }
    // Each folder made for them is in its parent on the disk.
    const auto eventos = registro.Eventos();
    for (fs::path p = arquivos.front().parent_path(); p != dir.path(); p = p.parent_path()) {
      bool sincronizada = false;
      for (const auto& e : eventos)
        sincronizada = sincronizada || (e.passo == TPassoDeDisco::PastaSincronizada &&
                                        e.caminho == testsupport::RegistroDeDisco::Normal(p.parent_path()));
      EXPECT_TRUE(sincronizada) << p;
    }
  }
}

// The content of a file kept under a second name: the same file, never
// taking the place of one that exists.
TEST(GravacaoDuravel, GuardaComoLinkNuncaTomaOLugarDeOutroArquivo) {
  testsupport::TempDir dir;
  const fs::path a = dir.path() / "central.db", b = dir.path() / "central.db.substituido";
  std::ofstream(a) << "banco";
  ASSERT_TRUE(platform::GuardaComoLink(a, b));
  EXPECT_TRUE(fs::equivalent(a, b));
  std::ofstream(dir.path() / "outro") << "outro";
  EXPECT_FALSE(platform::GuardaComoLink(dir.path() / "outro", b));
  EXPECT_FALSE(platform::GuardaComoLink(dir.path() / "nenhum", dir.path() / "x"));
  EXPECT_TRUE(fs::equivalent(a, b));
  EXPECT_FALSE(platform::RenomeiaSemSubstituir(dir.path() / "outro", b));
  EXPECT_TRUE(fs::exists(dir.path() / "outro"));
}

// Makes every rename that refuses to replace its target fail as a file
// system that cannot refuse it does (EINVAL), for this process alone; false
// when the filter cannot be installed.
bool SemRenomeacaoQueRecusa() {
  sock_filter filtro[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programa{static_cast<unsigned short>(std::size(filtro)), filtro};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
}

// Where the file system cannot refuse the replacement itself, the target is
// looked at first: a free name is taken, one that exists never is. Run in a
// child process, the only one whose renames fail so.
TEST(GravacaoDuravel, RenomeiaSemSubstituirOndeOSistemaNaoSabeRecusar) {
  testsupport::TempDir dir;
  const fs::path novo = dir.path() / "novo", ocupado = dir.path() / "ocupado", livre = dir.path() / "livre";
  std::ofstream(novo) << "novo";
  std::ofstream(ocupado) << "antigo";
  const pid_t filho = ::fork();
  ASSERT_GE(filho, 0) << "fork: " << std::strerror(errno);
  if (filho == 0) {
    if (!SemRenomeacaoQueRecusa()) ::_exit(2);
    if (platform::RenomeiaSemSubstituir(novo, ocupado)) ::_exit(3);
    ::_exit(platform::RenomeiaSemSubstituir(novo, livre) ? 0 : 4);
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
  ASSERT_TRUE(WIFEXITED(estado)) << "estado " << estado;
  switch (WEXITSTATUS(estado)) {
    case 0:
      break;
    case 2:
      FAIL() << "não foi possível instalar o filtro seccomp que recusa renameat2";
    case 3:
      FAIL() << "tomou o lugar de um arquivo que existe";
    default:
      FAIL() << "não renomeou para um nome livre";
  }
  EXPECT_FALSE(fs::exists(novo));
  EXPECT_EQ(testsupport::ReadFileBytes(livre), "novo");
  EXPECT_EQ(testsupport::ReadFileBytes(ocupado), "antigo");
}

// A write that fails leaves no temporary and says why, in Portuguese.
TEST(GravacaoDuravel, UmaGravacaoQueFalhaDizPorQue) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() / "arquivo") << "x";
  try {
    platform::GravarArquivoInteiro(dir.path() / "arquivo" / "dentro.xml", "<a/>", false);
    FAIL() << "gravado dentro de um arquivo";
  } catch (const EVORuException& e) {
    EXPECT_NE(std::string(e.what()).find("o caminho não é uma pasta"), std::string::npos) << e.what();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace gravacao_duravel_test
