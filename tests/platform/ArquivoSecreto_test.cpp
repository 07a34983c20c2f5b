// Files that hold a secret (a key, a PFX, a stored password, a database of
// them) are their owner's alone from the first byte: created with mode
// 0600 whatever the process's umask, and an older file of another mode is
// replaced by one of 0600. Other files keep the usual mode.
#include "platform/ArquivoSecreto.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <vector>

#include "fakes/TestPki.h"
#include "platform/CertStore.h"
#include "platform/IniFile.h"
#include "platform/RsaSign.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace arquivo_secreto_test {

namespace fs = std::filesystem;

using Umask = testsupport::TUmask;
using testsupport::ModoDoArquivo;

TEST(ArquivoSecreto, CadaGravadorDeSegredoCriaOArquivoSoParaODono) {
  // Without a mode of its own, a new file would be readable and writable by all.
  Umask aberta(0);
  const auto& cliente = fakes::SharedPki().Client();
  auto bytes = [](const fs::path& p) { return testsupport::ReadFileBytes(p); };
  struct Caso {
    const char* nome;
    std::function<fs::path(const fs::path&)> gravar;  // the file written in a folder
    std::function<std::string(const fs::path&)> ler;  // what it holds, read back
    std::string esperado;
  } casos[] = {
      {"PFX",
       [](const fs::path& p) {
         platform::GravarArquivoSecreto(p / "certificado.pfx", "PFX");
         return p / "certificado.pfx";
       },
       bytes, "PFX"},
      {"INI com senha",
       [](const fs::path& p) {
         platform::TMemIniFile ini(p / "AUZ.ini");
         ini.SetSecret(true);
         ini.WriteString("GERAL", "WRD", "embaralhada");
         ini.UpdateFile();
         return p / "AUZ.ini";
       },
       [](const fs::path& p) { return platform::TMemIniFile(p).ReadString("GERAL", "WRD"); }, "embaralhada"},
      {"chave do repositório de certificados",
       [&](const fs::path& p) {
         platform::CertStore::Add(p, cliente.certificate, &cliente.key);
         return p / (cliente.certificate.SerialHex() + ".key");
       },
       [&](const fs::path& p) {
         const bool dela = platform::PrivateKey::FromPem(testsupport::ReadFileBytes(p)).Matches(cliente.certificate);
         return std::string(dela ? "a chave" : "outra");
       },
       "a chave"},
      // A database file: made before the library writes into it, its
      // content kept.
      {"banco",
       [](const fs::path& p) {
         platform::ProtegerArquivoSecreto(p / "central.db");
         return p / "central.db";
       },
       bytes, ""},
  };
  for (const auto& c : casos) {
    for (bool haviaUmAntigo : {false, true}) {
      SCOPED_TRACE(std::string(c.nome) + (haviaUmAntigo ? ", sobre um arquivo 0644" : ", novo"));
      testsupport::TempDir dir;
      if (haviaUmAntigo) {
        const fs::path antigo = c.gravar(dir.path());
        fs::permissions(antigo, fs::perms(0644), fs::perm_options::replace);
        ASSERT_EQ(ModoDoArquivo(antigo), 0644u);
      }
      const fs::path arquivo = c.gravar(dir.path());
      EXPECT_EQ(ModoDoArquivo(arquivo), 0600u);
      EXPECT_EQ(c.ler(arquivo), c.esperado);
      EXPECT_FALSE(fs::exists(arquivo.string() + ".tmp"));
    }
  }
}

TEST(ArquivoSecreto, OutrosArquivosGuardamOModoDeSempre) {
  Umask usual(022);
  testsupport::TempDir dir;
  platform::TMemIniFile ini(dir.path() / "ultima_data.ini");
  ini.WriteString("GERAL", "01/2025", "CONSULTADO");
  ini.UpdateFile();
  EXPECT_EQ(ModoDoArquivo(dir.path() / "ultima_data.ini"), 0644u);
  platform::GravarArquivoInteiro(dir.path() / "nota.xml", "<a/>", false);
  EXPECT_EQ(ModoDoArquivo(dir.path() / "nota.xml"), 0644u);
  // A folder that cannot hold the file: the failure names it.
  EXPECT_THROW(platform::GravarArquivoSecreto(dir.path() / "nota.xml" / "x.pfx", "PFX"), EVORuException);
}

// The companies' data: folders made 0700 and files 0600 under the usual
// umask, missing folders of a file made on the way; a folder an older
// program made open is closed with all it holds (links left alone); a file
// that cannot be written leaves nothing behind.
TEST(ArquivoSecreto, DadosDaEmpresaSoParaODono) {
  Umask usual(022);
  testsupport::TempDir dir;
  const fs::path empresa = dir.path() / "11222333000181";
  const mode_t modoDaRaiz = ModoDoArquivo(dir.path());
  ASSERT_TRUE(platform::CriarPastasPrivadas(empresa / "NFSe" / "Salvar"));
  for (const fs::path& p : {empresa, empresa / "NFSe", empresa / "NFSe" / "Salvar"}) EXPECT_EQ(ModoDoArquivo(p), 0700u) << p;
  EXPECT_EQ(ModoDoArquivo(dir.path()), modoDaRaiz) << "a pasta que já existia mudou";
  ASSERT_TRUE(platform::GravarArquivoPrivado(empresa / "Download" / "2025" / "nota-nfe.xml", "<nfeProc/>"));
  EXPECT_EQ(ModoDoArquivo(empresa / "Download"), 0700u);
  EXPECT_EQ(ModoDoArquivo(empresa / "Download" / "2025"), 0700u);
  EXPECT_EQ(ModoDoArquivo(empresa / "Download" / "2025" / "nota-nfe.xml"), 0600u);
  EXPECT_EQ(testsupport::ReadFileBytes(empresa / "Download" / "2025" / "nota-nfe.xml"), "<nfeProc/>");
  EXPECT_FALSE(platform::GravarArquivoPrivado(empresa / "Download" / "2025" / "nota-nfe.xml" / "x.xml", "x"));
  EXPECT_FALSE(platform::CriarPastasPrivadas(empresa / "Download" / "2025" / "nota-nfe.xml"));

  // Left open by an older program.
  const fs::path antiga = dir.path() / "99888777000166";
  fs::create_directories(antiga / "Salvar" / "sub");
  testsupport::WriteFileBytes(antiga / "Salvar" / "a.xml", "a");
  testsupport::WriteFileBytes(antiga / "Salvar" / "sub" / "b.xml", "b");
  testsupport::WriteFileBytes(dir.path() / "fora.xml", "fora");
  fs::create_symlink(dir.path() / "fora.xml", antiga / "link.xml");
  ASSERT_EQ(ModoDoArquivo(antiga), 0755u);
  EXPECT_TRUE(platform::FecharPastaPrivada(antiga));
  for (const fs::path& p : {antiga, antiga / "Salvar", antiga / "Salvar" / "sub"}) EXPECT_EQ(ModoDoArquivo(p), 0700u) << p;
  for (const fs::path& p : {antiga / "Salvar" / "a.xml", antiga / "Salvar" / "sub" / "b.xml"}) EXPECT_EQ(ModoDoArquivo(p), 0600u) << p;
  EXPECT_EQ(ModoDoArquivo(dir.path() / "fora.xml"), 0644u) << "o alvo de um link mudou";
  EXPECT_FALSE(platform::FecharPastaPrivada(dir.path() / "fora.xml"));
}

// A new file of the data (a run's log) is its owner's from the start,
// whatever the umask, in a folder made 0700; it never opens a file that
// exists: the name taken, it makes the next free one.
TEST(ArquivoSecreto, ArquivoNovoNuncaAbreUmQueExiste) {
  for (mode_t mascara : {mode_t(0), mode_t(022)}) {
    SCOPED_TRACE(mascara);
    Umask umask(mascara);
    testsupport::TempDir dir;
    const fs::path pedido = dir.path() / "Log" / "consulta-7-20250101-080000.log";
    std::vector<fs::path> criados;
    for (int i = 0; i < 3; ++i) {
      fs::path criado;
      std::error_code erro;
      platform::TArquivoAberto f = platform::CriarArquivoPrivadoNovo(pedido, criado, erro);
      ASSERT_TRUE(f) << erro.message();
      std::fputs(("execução " + std::to_string(i)).c_str(), f.get());
      criados.push_back(criado);
    }
    EXPECT_EQ(criados, (std::vector<fs::path>{pedido, dir.path() / "Log" / "consulta-7-20250101-080000-2.log",
                                             dir.path() / "Log" / "consulta-7-20250101-080000-3.log"}));
    EXPECT_EQ(ModoDoArquivo(dir.path() / "Log"), 0700u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ModoDoArquivo(criados[i]), 0600u);
      EXPECT_EQ(testsupport::ReadFileBytes(criados[i]), "execução " + std::to_string(i));
    }
    // A folder that cannot be made: no file, and why.
    fs::path criado;
    std::error_code erro;
    EXPECT_FALSE(platform::CriarArquivoPrivadoNovo(criados[0] / "x.log", criado, erro));
    EXPECT_TRUE(erro);
    EXPECT_TRUE(criado.empty());
  }
}

}  // namespace arquivo_secreto_test
