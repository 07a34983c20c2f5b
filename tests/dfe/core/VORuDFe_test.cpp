/*
 * Tests the base DFe component through a subclass that maps only the "NFeDistribuicaoDFe" service
 * to the "distDFeInt" schema and names its model "NFe". The fixture gives each test its own
 * temporary folder, with a Schemas subfolder as schema path and Docs as save path. It routes every
 * log line into a vector, while a flag decides whether a logged error counts as handled. The tests
 * cover schema file lookup and version text, service URLs read from an INI table, errors raised
 * through the log handler, saving XML and the missing mail component.
 */
#include "dfe/core/VORuDFe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "dfe/core/XmlDocument.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "support/Messages.h"

namespace core_VORuDFe_test {

namespace {

using namespace dfe;
namespace fs = std::filesystem;

// A model component whose distribution service takes its version from the
// schema files.
class TDFeTeste : public TVORuDFe {
 public:
  // Any other service name maps to an empty schema name.
  std::string NomeServicoToSchema(std::string_view servico) override {
    return servico == "NFeDistribuicaoDFe" ? "distDFeInt" : "";
  }
  std::string GetNomeModeloDFe() override { return "NFe"; }
};

class VORuDFe : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "Schemas");
    dfe.Configuracoes().Arquivos().SetPathSchemas((dir.path() / "Schemas").string());
    dfe.Configuracoes().Arquivos().SetPathSalvar((dir.path() / "Docs").string());
    // Each line is recorded, and tratado is set from the fixture's tratar flag; with it true,
    // GerarException logs and returns instead of throwing.
    dfe.OnGerarLog = [this](const std::string& linha, bool& tratado) {
      log.push_back(linha);
      tratado = tratar;
    };
  }
  // Writes a minimal file; the lookups below are checked by the file names and versions they
  // return.
  void Schema(const std::string& nome) { testsupport::WriteFileBytes(dir.path() / "Schemas" / nome, "<x/>"); }
  std::string Lido(const std::string& nome) { return testsupport::ReadFileBytes(dir.path() / "Docs" / nome); }

  testsupport::TempDir dir;
  TDFeTeste dfe;
  std::vector<std::string> log;
  bool tratar = false;
};

TEST_F(VORuDFe, SchemaFileLookup) {
  Schema("distDFeInt_v1.00.xsd");
  Schema("DISTDFEINT_V1.01.XSD");  // names are compared without letter case
  Schema("evento_v1.00.xsd");
  Schema("evento.xsd");
  Schema("leiame.txt");
  const std::string pasta = (dir.path() / "Schemas").string() + "/";
  // Each case asks for a schema and a version and expects the file found and the version written
  // back. 1.05 finds the 1.01 file, the highest not above it, matched regardless of letter case.
  // 0.50 is below every file and gives nothing and version 0. Version 0 looks for an unversioned
  // name: EVENTO finds evento.xsd, but distDFeInt has none.
  struct Caso {
    const char* schema;
    double pedida;
    const char* arquivo;  // empty: none
    double versao;
  } casos[] = {
      {"distDFeInt", 1.01, "DISTDFEINT_V1.01.XSD", 1.01}, {"distDFeInt", 1.05, "DISTDFEINT_V1.01.XSD", 1.01},
      {"distDFeInt", 1.00, "distDFeInt_v1.00.xsd", 1.00}, {"distDFeInt", 0.50, "", 0},
      {"distDFeInt", 0, "", 0},                            {"EVENTO", 0, "evento.xsd", 0},
      {"consSitNFe", 4.00, "", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.schema) + " " + std::to_string(c.pedida));
    double versao = c.pedida;
    const std::string achado = dfe.LocalizarArquivoSchema(c.schema, versao);
    // An empty expected name means an empty result; otherwise the result is the schema folder plus
    // the file name as it is on disk, keeping its letter case.
    EXPECT_EQ(achado, *c.arquivo ? pasta + c.arquivo : "");
    EXPECT_DOUBLE_EQ(versao, c.versao);
  }

  // The version text comes from the "_v" suffix of a file name, and a name without one gives an
  // empty string.
  EXPECT_EQ(dfe.ObterVersaoDoArquivoSchema("resNFe_v1.01.xsd"), "1.01");
  EXPECT_EQ(dfe.ObterVersaoDoArquivoSchema("resNFe.xsd"), "");
  // Versions are written with two decimals, 4 as "4.00", and 0 gives an empty string; reading
  // accepts a comma as decimal separator and gives 0 for text that is not a number.
  EXPECT_EQ(dfe.FormatarVersaoSchema(4), "4.00");
  EXPECT_EQ(dfe.FormatarVersaoSchema(0), "");
  EXPECT_DOUBLE_EQ(dfe.TextoToVersaoSchema("1,01"), 1.01);
  EXPECT_DOUBLE_EQ(dfe.TextoToVersaoSchema("x"), 0);
}

TEST_F(VORuDFe, SchemaFolderWithoutXsd) {
  const std::string pasta = (dir.path() / "Schemas").string() + "/";
  // The Schemas folder is empty here, so a named schema raises the message with the folder path.
  double v = 1;
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.LocalizarArquivoSchema("evento", v); }),
            "Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
  double nada = 1;
  // An empty schema name returns empty and leaves the version as it was, without raising, even
  // though the folder holds no XSD.
  EXPECT_EQ(dfe.LocalizarArquivoSchema("", nada), "");
  EXPECT_DOUBLE_EQ(nada, 1);
}

TEST_F(VORuDFe, ServiceTableFromAFileAndVersionFromTheSchemaFolder) {
  const fs::path tabela = dir.path() / "VORuNFeServicos.ini";
  // The AC section points to NFe_AN_H through Usar, so a homologation request for AC gets the
  // national URL.
  testsupport::WriteFileBytes(tabela,
                              "[NFe_AN_H]\r\nNFeDistribuicaoDFe_1.01=https://an.exemplo/dist\r\n"
                              "[NFe_AC_H]\r\nUsar=NFe_AN_H\r\n");
  dfe.Configuracoes().WebServices().SetResourceName("VORuNFeServicos");
  dfe.Configuracoes().Arquivos().SetIniServicos(tabela.string());
  Schema("distDFeInt_v1.00.xsd");

  // The table lists the service only under 1.01 and 4.00 is asked; the URL is still found, and
  // versao ends as 1.00, taken from the only distDFeInt file in the folder.
  double versao = 4.00;
  std::string url;
  dfe.LerServicoDeParams("NFe", "AC", TpcnTipoAmbiente::taHomologacao, "NFeDistribuicaoDFe", versao, url);
  EXPECT_EQ(url, "https://an.exemplo/dist");
  EXPECT_DOUBLE_EQ(versao, 1.00) << "the schema file fixes the version";
  EXPECT_EQ(dfe.Configuracoes().WebServices().Params().size(), 4u);
  // A state with no section raises a message naming the section built from model, state and
  // environment letter, and the resource name.
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.LerURLDeParams("NFe", "XX", TpcnTipoAmbiente::taHomologacao, "NfeStatusServico", 4); }),
            "Sessão \"NFe_XX_H\", não encontrada no arquivo \"VORuNFeServicos\"");
}

TEST_F(VORuDFe, GerarExceptionAndTheLogHandler) {
  // With an empty message only the cause's text is raised; otherwise message and cause are joined
  // by CRLF, and each text is logged with "ERRO: " in front before it is raised.
  const std::runtime_error causa("falha de rede");
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.GerarException("", &causa); }), "falha de rede");
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.GerarException("Erro ao enviar", &causa); }), "Erro ao enviar\r\nfalha de rede");
  EXPECT_EQ(log, (std::vector<std::string>{"ERRO: falha de rede", "ERRO: Erro ao enviar\r\nfalha de rede"}));
  EXPECT_THROW(dfe.GerarException("x"), EVORuDFeException);

  // Once the handler marks errors handled, GerarException returns instead of throwing, and Gravar
  // without a name returns false after logging the same text the unhandled case raises below.
  tratar = true;
  EXPECT_NO_THROW(dfe.GerarException("tratado"));
  EXPECT_FALSE(dfe.Gravar("", "<a/>"));
  EXPECT_EQ(log.back(), "ERRO: Nome de arquivo não informado");
}

TEST_F(VORuDFe, Gravar) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The cases: "<->" marks are removed; content declared ISO-8859-1 is recoded to UTF-8 under a
  // UTF-8 declaration; content already declared UTF-8 is kept. With the utf8 flag the bytes are
  // kept, while a BOM, leading blanks and the old declaration give way to one UTF-8 declaration.
  // Any other processing instruction stays after that declaration.
  struct Caso {
    const char* nome;
    std::string conteudo;
    bool utf8;
    std::string gravado;
  } casos[] = {
      {"marcas.xml", "<a><-><->b</a>", true, decl + "<a>b</a>"},
      {"latin.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>a\xE7\xE3o</a>", false,
       decl + "<a>ação</a>"},
      {"utf8.xml", decl + "<a>ação</a>", false, decl + "<a>ação</a>"},
      // Content in UTF-8 whose declaration names no or another encoding:
      // one declaration, the UTF-8 one, and the bytes unchanged.
      {"flag.xml", "<?xml version=\"1.0\"?><a>ação</a>", true, decl + "<a>ação</a>"},
      {"flag-latin.xml", "\xEF\xBB\xBF <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>ação</a>", true,
       decl + "\n<a>ação</a>"},
      {"flag-instrucao.xml", "<?xml-stylesheet href=\"a.xsl\"?><a>ação</a>", true,
       decl + "<?xml-stylesheet href=\"a.xsl\"?><a>ação</a>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // An empty third argument gives no aPath, so the file lands in the fixture's Docs folder,
    // where Lido reads it.
    EXPECT_TRUE(dfe.Gravar(c.nome, c.conteudo, "", c.utf8));
    EXPECT_EQ(Lido(c.nome), c.gravado);
    // What is saved is XML.
    TVORuXmlDocument salvo;
    EXPECT_NO_THROW(salvo.LoadFromXml(Lido(c.nome)));
  }
  // A full path wins over aPath; aPath over PathSalvar.
  EXPECT_TRUE(dfe.Gravar((dir.path() / "x" / "a.xml").string(), "<a/>", (dir.path() / "y").string()));
  // Folder x did not exist before the call, so Gravar creates the missing folders of the path.
  EXPECT_TRUE(fs::exists(dir.path() / "x" / "a.xml"));
  EXPECT_TRUE(dfe.Gravar("b.xml", "<b/>", (dir.path() / "y").string()));
  EXPECT_TRUE(fs::exists(dir.path() / "y" / "b.xml"));

  EXPECT_EQ(testsupport::MessageOf([&] { dfe.Gravar("", "<a/>"); }), "Nome de arquivo não informado");
  // A plain file named "arquivo" stands where a folder is needed, so the save fails; only the
  // start of the message, "Erro ao salvar." and CRLF, is checked.
  testsupport::WriteFileBytes(dir.path() / "arquivo", "x");
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.Gravar((dir.path() / "arquivo" / "c.xml").string(), "<c/>"); })
                .rfind("Erro ao salvar.\r\n", 0),
            0u);
}

// The fixture associates no mail component, so the call raises instead of sending.
TEST_F(VORuDFe, EnviarEmailNeedsAMailComponent) {
  EXPECT_EQ(testsupport::MessageOf([&] { dfe.EnviarEmail("a@b.c", "assunto"); }), "Componente VORuMail não associado");
}

}  // namespace

}  // namespace core_VORuDFe_test
