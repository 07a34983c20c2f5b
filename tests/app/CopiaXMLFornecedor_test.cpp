// The copy of received NF-e's XML into the supplier folder, against the
// real central stand-in.
#include "app/CopiaXMLFornecedor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PrincipalTeste.h"
#include "QtTeste.h"
#include "app/Principal.h"
#include "app/Sessao.h"
#include "platform/Base64.h"
#include "support/CentralRows.h"
#include "support/TempDir.h"

using namespace app;
using apptest::EsperaAte;

namespace {

// Issued in March 2025 (characters 3 to 6: "2503"), number 000000123.
const std::string kChave = "352503114447770001615500100000012311234567" "80";
const std::string kXml = "<nfeProc versao=\"4.00\"><NFe>nota 123</NFe></nfeProc>";

// Reads the whole file as bytes; a missing file gives an empty string, so the comparison with kXml
// fails instead of throwing.
std::string Ler(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Seeds four NFE rows of company 1 once for the whole suite, so every test shares them and must
// reset note 7001 itself.
class CopiaXMLFornecedor : public principalteste::ServidorCentral {
 protected:
  static void SetUpTestSuite() {
    ServidorCentral::SetUpTestSuite();
    auto h = std::make_unique<testsupport::ScopedAppHome>();
    servidor_->WriteClientSettings(h->path());
    using C = testsupport::TCampos;
    // Each row differs from note 7001 in one way: no issuer name, already integrated, or no stored
    // XML. Only 7001 is expected to be copied.
    struct Nota {
      std::int64_t id;
      const char* razao;
      const char* integrado;
      bool comXml;
    } notas[] = {{7001, "A/B Comercio", "N", true},
                 {7002, "", "N", true},              // no issuer name: left alone
                 {7003, "JA INTEGRADA LTDA", "S", true},
                 {7004, "SEM ARQUIVO LTDA", "N", false}};
    // All rows share the same key, number and emission date, so only the issuer name, the
    // integrated flag and the XML row decide which ones are copied.
    for (const auto& n : notas) {
      principalteste::Insere("NFE", "NFE_ID",
                             C{{"NFE_ID", n.id}, {"NFE_FK_EMPRESA", std::int64_t{1}}, {"NFE_NUMERO", "123"},
                               {"NFE_CHAVE", kChave}, {"NFE_RAZAO_EMIT", n.razao}, {"NFE_INTEGRADO", n.integrado},
                               {"NFE_DATA_EMISSAO", "2025-03-10 10:00:00"}});
      // Note 7004 gets no NFE_XML row. The stored XML is Base64 of kXml, and the XML row's id
      // equals the note id.
      if (n.comXml)
        principalteste::Insere("NFE_XML", "NFEXML_ID",
                               C{{"NFEXML_ID", n.id}, {"NFEXML_FK_NFE", n.id}, {"NFEXML_TP_ARQUIVO", "1"},
                                 {"NFEXML_ARQUIVO", platform::EncodeBase64(kXml)}});
    }
  }

  // Reads a note's NFE_INTEGRADO flag; "S" means it was copied and marked.
  static std::string Integrado(int id) {
    return testsupport::LeValor("SELECT NFE_INTEGRADO FROM NFE WHERE NFE_ID = " + std::to_string(id),
                                "NFE_INTEGRADO");
  }
  // A successful copy marks 7001 as "S", and the rows outlive each test, so every test that needs
  // 7001 pending calls this first.
  static void Desmarca() {
    principalteste::ExecutaNoBanco(servidor_->dataDir(), "UPDATE NFE SET NFE_INTEGRADO = 'N' WHERE NFE_ID = 7001;");
  }
  // The expected tree is year, then month name, then issuer folder, then number. "A/B Comercio"
  // lands in "A-B COMERCIO": the slash becomes a hyphen and the name is upper-cased.
  static std::filesystem::path Arquivo(const std::filesystem::path& pasta) {
    return pasta / "2025" / "Março" / "A-B COMERCIO" / "000000123.xml";
  }
};

TEST_F(CopiaXMLFornecedor, ArquivoNaPastaDoFornecedorENotaIntegrada) {
  Desmarca();
  testsupport::TempDir pasta;
  std::atomic<bool> copiando{false};
  TCopiaXMLFornecedor copia(copiando);
  // The return value is the count of files written; only 7001 qualifies here.
  EXPECT_EQ(copia.CopiaXMLFornecedor(pasta.path(), "1"), 1);
  EXPECT_FALSE(copiando);
  EXPECT_EQ(Ler(Arquivo(pasta.path())), kXml);
  EXPECT_EQ(Integrado(7001), "S");
  EXPECT_EQ(Integrado(7002), "N");
  EXPECT_EQ(Integrado(7004), "N");
  // A second run finds nothing left to copy.
  EXPECT_EQ(copia.CopiaXMLFornecedor(pasta.path(), "1"), 0);
}

// Rows whose key or issuer name cannot name a file of the supplier tree (a
// key with "/" where the number goes, a key that is no key, an issuer with a
// "\" or named as a device) stay unmarked and nothing is written for them;
// the company's other notes are copied.
TEST_F(CopiaXMLFornecedor, ChaveOuEmitenteQueNaoServeDeNomeNaoSaiDaPasta) {
  using C = testsupport::TCampos;
  // Company 77 keeps these rows apart from company 1's seeded notes, so the expected count covers
  // note 7105 alone.
  const std::int64_t empresa = 77;
  const struct {
    std::int64_t id;
    std::string chave;
    const char* razao;
  } notas[] = {{7101, kChave.substr(0, 25) + "/../../x/" + kChave.substr(34), "FORNECEDOR"},
               {7102, "../../../fora", "FORNECEDOR"},
               {7103, kChave, "..\\..\\fora"},
               {7104, kChave, "CON"},
               {7105, kChave, "A/B Comercio"}};
  for (const auto& n : notas) {
    principalteste::Insere("NFE", "NFE_ID",
                           C{{"NFE_ID", n.id}, {"NFE_FK_EMPRESA", empresa}, {"NFE_NUMERO", "123"}, {"NFE_CHAVE", n.chave},
                             {"NFE_RAZAO_EMIT", n.razao}, {"NFE_INTEGRADO", "N"},
                             {"NFE_DATA_EMISSAO", "2025-03-10 10:00:00"}});
    principalteste::Insere("NFE_XML", "NFEXML_ID",
                           C{{"NFEXML_ID", n.id}, {"NFEXML_FK_NFE", n.id}, {"NFEXML_TP_ARQUIVO", "1"},
                             {"NFEXML_ARQUIVO", platform::EncodeBase64(kXml)}});
  }
  testsupport::TempDir raiz;
  const std::filesystem::path pasta = raiz.path() / "fornecedores";
  std::filesystem::create_directories(pasta);
  std::atomic<bool> copiando{false};
  TCopiaXMLFornecedor copia(copiando);
  // Of the five rows only 7105, with a valid key and a usable name, is copied.
  EXPECT_EQ(copia.CopiaXMLFornecedor(pasta, std::to_string(empresa)), 1);
  EXPECT_EQ(Ler(Arquivo(pasta)), kXml);
  for (const auto& n : notas) EXPECT_EQ(Integrado(static_cast<int>(n.id)), n.id == 7105 ? "S" : "N") << n.id;
  std::vector<std::string> arquivos;
  // The walk starts at the parent of the supplier folder, so a file written outside that folder
  // would also be listed and fail the check.
  for (const auto& e : std::filesystem::recursive_directory_iterator(raiz.path()))
    if (e.is_regular_file()) arquivos.push_back(e.path().string());
  EXPECT_EQ(arquivos, std::vector<std::string>{Arquivo(pasta).string()});
}

TEST_F(CopiaXMLFornecedor, PastaInexistenteNaoCopiaNemMarca) {
  Desmarca();
  testsupport::TempDir base;
  std::atomic<bool> copiando{false};
  TCopiaXMLFornecedor copia(copiando);
  // Inicia refuses a folder that does not exist and leaves the shared flag down.
  EXPECT_FALSE(copia.Inicia((base.path() / "nao-existe").string(), "1"));
  EXPECT_FALSE(copiando);
  EXPECT_EQ(copia.CopiaXMLFornecedor(base.path() / "nao-existe", "1"), 0);
  EXPECT_EQ(Integrado(7001), "N");
  // The copy must not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(base.path() / "nao-existe"));
}

TEST_F(CopiaXMLFornecedor, ArquivoQueNaoPodeSerGravadoEncerraSemMensagem) {
  Desmarca();
  testsupport::TempDir pasta;
  // A file where the year folder should be: the folder cannot be made.
  std::ofstream(pasta.path() / "2025") << "x";
  std::atomic<bool> copiando{false};
  TCopiaXMLFornecedor copia(copiando);
  // The failed write counts nothing, and 7001 is not marked, so a later run can still copy it.
  EXPECT_EQ(copia.CopiaXMLFornecedor(pasta.path(), "1"), 0);
  EXPECT_FALSE(copiando);
  EXPECT_EQ(Integrado(7001), "N");
}

// After the activation the copy runs beside the window, which keeps
// answering; meanwhile another activation is refused.
TEST_F(CopiaXMLFornecedor, DepoisDaAtivacaoEmSegundoPlano) {
  Desmarca();
  apptest::Aplicacao();
  testsupport::TempDir pasta;
  // Sets company 1's incoming-XML folder in CONFIGURACAO, which the session reads as
  // COnfigPathXMLFornecedor.
  const auto pastaDaEmpresa = [](const std::string& valor) {
    principalteste::ExecutaNoBanco(
        servidor_->dataDir(),
        ("UPDATE CONFIGURACAO SET CONFIG_PATH_GRAVAR_XML_ENT = '" + valor + "' WHERE CONFIG_FK_EMP = 1;").c_str());
  };
  pastaDaEmpresa(pasta.str());
  // Loads the session of user 2 before the window opens, so the window starts from that company's
  // configuration.
  DadosBasicos = principalteste::Usuario(2);
  {
    TfrmPrincipal j;
    // Reports the panel as offline, and the notice hook is emptied, so nothing else waits on the
    // network.
    j.Painel().SetConectado([] { return false; });
    j.SetAbreComunicado([](const std::string&, int) {});
    j.show();
    ASSERT_EQ(DadosBasicos->COnfigPathXMLFornecedor, pasta.str());
    // Waits for the background copy started after activation, then checks that the shared flag has
    // dropped.
    ASSERT_TRUE(EsperaAte([&] { return !j.CopiaXML().EmExecucao(); }));
    EXPECT_FALSE(j.Controle().CopiandoXML);
    EXPECT_EQ(Ler(Arquivo(pasta.path())), kXml);
    EXPECT_EQ(Integrado(7001), "S");
  }
  // The window is gone at the end of the block; the session and the folder setting are then
  // cleared so later tests in the suite start without them.
  PerfilUsuario.reset();
  DadosBasicos.reset();
  pastaDaEmpresa("");
}

}  // namespace
