#include "dfe/core/SchemasOficiais.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dfe/core/DFeSSLXmlSignLibXml2.h"
#include "fakes/DFeSSLFacade.h"
#include "support/Files.h"
#include "support/RegistroDeDisco.h"
#include "support/TempDir.h"
#include "support/Caminhos.h"

namespace schemas_oficiais_test {

namespace fs = std::filesystem;

// The folder the program ships, as it stands in the source tree.
fs::path PastaFonte() { return fs::path(TRELVANO_SOURCE_DIR) / "resources" / "data"; }

std::vector<std::string> ArquivosDaFonte() {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(PastaFonte() / "Schemas"))
    if (e.is_regular_file()) r.push_back(fs::relative(e.path(), PastaFonte()).generic_string());
  std::sort(r.begin(), r.end());
  return r;
}

TEST(SchemasOficiais, AnEmptyApplicationFolderGetsEverySchemaAndItsLicences) {
  const auto nomes = dfe::ArquivosSchemasOficiais();
  EXPECT_EQ(nomes, ArquivosDaFonte());
  for (const char* esperado :
       {"Schemas/NFe/distDFeInt_v1.01.xsd", "Schemas/NFe/envEvento_v1.00.xsd", "Schemas/NFe/e210210_v1.00.xsd",
        "Schemas/NFe/consSitNFe_v4.00.xsd", "Schemas/CTe/distDFeInt_v1.00.xsd", "Schemas/CTe/eventoCTe_v4.00.xsd",
        "Schemas/CTe/evPrestDesacordo_v4.00.xsd", "Schemas/licenses/sped-nfe_LICENSE.md",
        "Schemas/licenses/sped-cte_LICENSE", "Schemas/licenses/nfelib_MIT-LICENSE", "Schemas/licenses/GPL-3",
        "Schemas/NFSe/SmarAPD/2.03/nfse.xsd", "Schemas/NFSe/SmarAPD/2.03/xmldsig-core-schema20020212.xsd",
        "Schemas/NFSe/SmarAPD/2.04/nfse.xsd", "Schemas/NFSe/PadraoNacional/1.00/DPS_v1.00.xsd",
        "Schemas/NFSe/PadraoNacional/1.00/pedRegEvento_v1.00.xsd", "Schemas/licenses/nfselib_LICENSE",
        "Schemas/licenses/php-nfse-nacional_LICENSE", "Schemas/LEIA-ME.txt", "Schemas/MANIFEST.tsv"})
    EXPECT_NE(std::find(nomes.begin(), nomes.end(), esperado), nomes.end()) << esperado;

  testsupport::TempDir app;
  EXPECT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  // Byte for byte the files of the source tree, in the folders (and letter
  // case) the components look in.
  for (const auto& nome : nomes) {
    SCOPED_TRACE(nome);
    ASSERT_TRUE(fs::is_regular_file(app.path() / nome));
    EXPECT_EQ(testsupport::ReadFileBytes(app.path() / nome), testsupport::ReadFileBytes(PastaFonte() / nome));
  }
  EXPECT_TRUE(fs::is_directory(app.path() / "Schemas" / "NFe"));
  EXPECT_TRUE(fs::is_directory(app.path() / "Schemas" / "CTe"));
  EXPECT_TRUE(fs::is_directory(app.path() / "Schemas" / "NFSe"));
}

TEST(SchemasOficiais, FilesAlreadyThereAreKeptAndMissingOnesComeBack) {
  testsupport::TempDir app;
  const fs::path proprio = app.path() / "Schemas" / "NFe" / "envEvento_v1.00.xsd";
  const fs::path apagado = app.path() / "Schemas" / "CTe" / "eventoCTe_v4.00.xsd";
  ASSERT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  testsupport::WriteFileBytes(proprio, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
  fs::remove(apagado);

  EXPECT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  EXPECT_EQ(testsupport::ReadFileBytes(proprio), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
  EXPECT_EQ(testsupport::ReadFileBytes(apagado),
            testsupport::ReadFileBytes(PastaFonte() / "Schemas" / "CTe" / "eventoCTe_v4.00.xsd"));
  for (const auto& e : fs::recursive_directory_iterator(app.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file left";
}

// Every file is on the disk before the start goes on: written beside its
// name, synced, renamed over it and its folder synced; each folder made is
// synced into its parent before a file takes a name in it.
TEST(SchemasOficiais, EachFileIsWrittenDurably) {
  testsupport::TempDir app;
  testsupport::RegistroDeDisco disco;
  ASSERT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  const auto eventos = disco.Eventos();
  const auto indice = [&](platform::TPassoDeDisco passo, const fs::path& p) {
    const fs::path alvo = testsupport::RegistroDeDisco::Normal(p);
    for (std::size_t i = 0; i < eventos.size(); ++i)
      if (eventos[i].passo == passo && eventos[i].caminho == alvo) return i;
    return eventos.size();
  };
  for (const auto& nome : dfe::ArquivosSchemasOficiais()) {
    SCOPED_TRACE(nome);
    const fs::path arquivo = app.path() / nome;
    const auto escrita = disco.UltimaEscrita(arquivo);
    EXPECT_TRUE(escrita.duravel);
    // The folder that holds it was made and synced into its parent first.
    const std::size_t pastaFeita = indice(platform::TPassoDeDisco::PastaSincronizada, arquivo.parent_path().parent_path());
    EXPECT_LT(pastaFeita, escrita.sincronizado);
  }
}

// A file an earlier start left broken (a power cut before its write reached
// the disk) is written again at the next start; a file that serves, the
// program's own or one put there by hand, is kept as it is.
TEST(SchemasOficiais, ABrokenFileIsWrittenAgainAndAHandPlacedOneKept) {
  testsupport::TempDir app;
  ASSERT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  const std::string embutido = testsupport::ReadFileBytes(PastaFonte() / "Schemas/NFe/distDFeInt_v1.01.xsd");
  ASSERT_GT(embutido.size(), 100u);
  const std::string proprio = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"a\"/></xs:schema>";
  const std::string comDoctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE schema [<!ENTITY dsig \"http://www.w3.org/2000/09/xmldsig#\">]>\n" + proprio;
  const struct {
    const char* arquivo;
    std::string conteudo;  // written over the installed file
    bool reescrito;
  } casos[] = {
      {"Schemas/NFe/distDFeInt_v1.01.xsd", "", true},
      {"Schemas/NFe/envEvento_v1.00.xsd", std::string(4096, '\0'), true},
      {"Schemas/CTe/distDFeInt_v1.00.xsd", " \r\n", true},
      {"Schemas/NFe/consSitNFe_v4.00.xsd", embutido.substr(0, embutido.size() / 2), true},
      {"Schemas/NFSe/PadraoNacional/1.00/DPS_v1.00.xsd", "<xs:schema xmlns:xs=", true},
      {"Schemas/LEIA-ME.txt", "", true},
      {"Schemas/CTe/eventoCTe_v4.00.xsd", proprio, false},
      {"Schemas/NFSe/SmarAPD/2.03/xmldsig-core-schema20020212.xsd", comDoctype, false},
      {"Schemas/MANIFEST.tsv", "escrito à mão\n", false},
  };
  for (const auto& c : casos) testsupport::WriteFileBytes(app.path() / c.arquivo, c.conteudo);

  testsupport::RegistroDeDisco disco;
  EXPECT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.arquivo);
    const std::string agora = testsupport::ReadFileBytes(app.path() / c.arquivo);
    if (c.reescrito) {
      EXPECT_EQ(agora, testsupport::ReadFileBytes(PastaFonte() / c.arquivo));
      EXPECT_TRUE(disco.UltimaEscrita(app.path() / c.arquivo).duravel);
    } else {
      EXPECT_EQ(agora, c.conteudo);
      EXPECT_FALSE(disco.UltimaEscrita(app.path() / c.arquivo).renomeado);
    }
  }
  // The program's own copies, which serve, were not written again.
  EXPECT_FALSE(disco.UltimaEscrita(app.path() / "Schemas/NFe/e210210_v1.00.xsd").renomeado);
  EXPECT_FALSE(disco.UltimaEscrita(app.path() / "Schemas/licenses/GPL-3").renomeado);
  for (const auto& e : fs::recursive_directory_iterator(app.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << "no temporary file left";
}

TEST(SchemasOficiais, AFolderThatCannotBeWrittenIsReportedNotRaised) {
  testsupport::TempDir app;
  // A file where the folder must be.
  testsupport::WriteFileBytes(app.path() / "Schemas", "não é pasta");
  std::vector<std::string> falhas;
  EXPECT_NO_THROW(falhas = dfe::InstalarSchemasOficiais(app.path()));
  ASSERT_EQ(falhas.size(), dfe::ArquivosSchemasOficiais().size());
  EXPECT_EQ(falhas.front().rfind("Schema Schemas/", 0), 0u) << falhas.front();
}

// Every shipped schema compiles with libxml2: a document of the wrong kind
// fails validation, never the schema.
TEST(SchemasOficiais, EverySchemaCompiles) {
  testsupport::TempDir app;
  ASSERT_TRUE(dfe::InstalarSchemasOficiais(app.path()).empty());
  auto facade = fakes::FacadeWithPfx(fakes::SharedPki().Client());
  dfe::TDFeSSLXmlSignLibXml2 validador(*facade);
  for (const auto& nome : dfe::ArquivosSchemasOficiais()) {
    if (!nome.ends_with(".xsd")) continue;
    SCOPED_TRACE(nome);
    std::string msg;
    EXPECT_FALSE(validador.Validar("<x/>", (app.path() / nome).string(), msg));
    EXPECT_EQ(msg.rfind("Erro na validação do XML pelo schema --> ", 0), 0u) << msg;
  }
}

}  // namespace schemas_oficiais_test
