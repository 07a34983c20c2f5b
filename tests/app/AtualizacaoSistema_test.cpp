#include "app/AtualizacaoSistema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Base64.h"
#include "platform/System.h"
#include "platform/Zip.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Le(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Grava(const fs::path& p, const std::string& s) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
}

class AtualizacaoSistema : public ::testing::Test {
 protected:
  testsupport::ScopedAppHome home;
  fs::path F() const { return home.path(); }

  void ExecutaveisAtuais() {
    Grava(F() / app::NomeExecutavel, "programa antigo");
    Grava(F() / app::NomeExecutavelVestra, "vestra antigo");
  }
  void PacoteNoDisco(const std::string& bytes) { Grava(app::ArquivoPacote(), bytes); }
  static std::string Pacote(const std::vector<platform::ZipEntry>& entradas) {
    return platform::ZipToBytes(entradas);
  }
  static std::string PacoteBom() {
    return Pacote({{app::NomeExecutavel, std::string(4000, 'N') + "programa novo"},
                   {app::NomeExecutavelVestra, "vestra novo"},
                   {"Schemas/novo.xsd", "<xs:schema/>"}});
  }
};

TEST_F(AtualizacaoSistema, SalvaOPacoteDoMembroUpdateEmQualquerCaixaEProfundidade) {
  const std::string zip = PacoteBom();
  const std::string b64 = platform::EncodeBase64(zip);
  for (const std::string& resposta :
       {"{\"UPDATE\":\"" + b64 + "\"}", "{\"result\":[{\"update\":\"" + b64 + "\"}]}"}) {
    fs::remove(app::ArquivoPacote());
    EXPECT_TRUE(app::SalvaPacoteDaResposta(resposta));
    EXPECT_EQ(Le(app::ArquivoPacote()), zip);
  }
}

TEST_F(AtualizacaoSistema, RespostaSemPacoteNaoSalvaNada) {
  // The last one nests far deeper than any reply: walked level by level it
  // once exhausted the stack and ended the program.
  const std::string funda = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const std::string& resposta :
       {std::string(), std::string("ERRO. falhou"), std::string("{\"OUTRO\":\"QUJD\"}"),
        std::string("{\"UPDATE\":\"@@@\"}"), std::string("[1,2"), funda}) {
    EXPECT_FALSE(app::SalvaPacoteDaResposta(resposta)) << resposta.substr(0, 40);
    EXPECT_FALSE(fs::exists(app::ArquivoPacote())) << resposta.substr(0, 40);
  }
}

TEST_F(AtualizacaoSistema, PacoteAnteriorEBackupsSaoApagados) {
  PacoteNoDisco("velho");
  Grava(F() / app::NomeExecutavelBackup, "b1");
  Grava(F() / app::NomeExecutavelVestraBackup, "b2");
  app::ApagaPacoteAnterior();
  app::ApagaBackupsAtualizacao();
  EXPECT_FALSE(fs::exists(app::ArquivoPacote()));
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelBackup));
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelVestraBackup));
}

TEST_F(AtualizacaoSistema, AplicaOPacoteGuardandoOsExecutaveis) {
  ExecutaveisAtuais();
  Grava(F() / app::NomeExecutavelBackup, "backup de outra atualizacao");
  PacoteNoDisco(PacoteBom());
  std::atomic<bool> aplicada{false};
  const auto r = app::AplicaAtualizacao(aplicada);
  EXPECT_TRUE(r.Aplicada) << r.Erro;
  EXPECT_TRUE(aplicada);
  EXPECT_EQ(Le(F() / app::NomeExecutavel), std::string(4000, 'N') + "programa novo");
  EXPECT_EQ(Le(F() / app::NomeExecutavelVestra), "vestra novo");
  EXPECT_EQ(Le(F() / "Schemas/novo.xsd"), "<xs:schema/>");
  EXPECT_EQ(Le(F() / app::NomeExecutavelBackup), "programa antigo");
  EXPECT_EQ(Le(F() / app::NomeExecutavelVestraBackup), "vestra antigo");
  const auto perms = fs::status(F() / app::NomeExecutavel).permissions();
  EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(AtualizacaoSistema, SemVestraSoOProgramaEGuardado) {
  Grava(F() / app::NomeExecutavel, "programa antigo");
  PacoteNoDisco(Pacote({{app::NomeExecutavel, "programa novo"}}));
  std::atomic<bool> aplicada{false};
  EXPECT_TRUE(app::AplicaAtualizacao(aplicada).Aplicada);
  EXPECT_EQ(Le(F() / app::NomeExecutavelBackup), "programa antigo");
  EXPECT_FALSE(fs::exists(F() / app::NomeExecutavelVestraBackup));
  EXPECT_EQ(Le(F() / app::NomeExecutavel), "programa novo");
}

// A package that cannot be unpacked replaces nothing and gives the old
// executables back, so the restart still finds a program.
TEST_F(AtualizacaoSistema, PacoteCorrompidoDevolveOsExecutaveisAntigos) {
  std::string truncado = PacoteBom();
  truncado.resize(truncado.size() / 2);
  std::string alterado = PacoteBom();
  for (std::size_t i = 60; i < 200 && i < alterado.size(); ++i) alterado[i] = static_cast<char>(alterado[i] ^ 0x5A);
  for (const std::string& ruim : {truncado, alterado, std::string("isto nao e um zip")}) {
    ExecutaveisAtuais();
    fs::remove(F() / "Schemas/novo.xsd");
    PacoteNoDisco(ruim);
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_FALSE(r.Aplicada);
    EXPECT_FALSE(r.Erro.empty());
    EXPECT_TRUE(aplicada);
    EXPECT_EQ(Le(F() / app::NomeExecutavel), "programa antigo");
    EXPECT_EQ(Le(F() / app::NomeExecutavelVestra), "vestra antigo");
    EXPECT_FALSE(fs::exists(F() / "Schemas/novo.xsd"));
    for (const auto& e : fs::recursive_directory_iterator(F()))
      EXPECT_EQ(e.path().string().find(".atualizacao"), std::string::npos) << e.path();
  }
}

TEST_F(AtualizacaoSistema, PacoteComEntradaInseguraERecusado) {
  testsupport::TempDir fora;
  for (const std::string& nome : {std::string("../fora.txt"), std::string("a/../../fora.txt"),
                                  (fora.path() / "fora.txt").string()}) {
    ExecutaveisAtuais();
    PacoteNoDisco(Pacote({{app::NomeExecutavel, "programa novo"}, {nome, "intruso"}}));
    std::atomic<bool> aplicada{false};
    const auto r = app::AplicaAtualizacao(aplicada);
    EXPECT_FALSE(r.Aplicada) << nome;
    EXPECT_EQ(Le(F() / app::NomeExecutavel), "programa antigo") << nome;
    EXPECT_FALSE(fs::exists(F().parent_path() / "fora.txt")) << nome;
    EXPECT_FALSE(fs::exists(fora.path() / "fora.txt")) << nome;
  }
}

class ShellGravador : public platform::IShell {
 public:
  bool OpenDocument(const std::string&) override { return true; }
  bool StartProcess(const std::string& exe, const std::vector<std::string>& args,
                    const std::string& dir) override {
    this->exe = exe;
    this->args = args;
    this->dir = dir;
    return true;
  }
  std::string exe, dir;
  std::vector<std::string> args;
};

TEST_F(AtualizacaoSistema, ReiniciaOProgramaDaPastaQuandoEleExiste) {
  auto shell = std::make_shared<ShellGravador>();
  platform::ScopedShell escopo(shell);
  EXPECT_FALSE(app::ReiniciaSistema());
  EXPECT_TRUE(shell->exe.empty());
  Grava(F() / app::NomeExecutavel, "programa");
  EXPECT_TRUE(app::ReiniciaSistema());
  EXPECT_EQ(fs::path(shell->exe), F() / app::NomeExecutavel);
  EXPECT_EQ(fs::path(shell->dir), F());
}

}  // namespace
