// Auxiliary documents, reports and the XML export against the stand-in's
// real report service and database.
#include "windows/manager/DocumentosGerenciar.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "GerenciarFixture.h"
#include "platform/AppFolder.h"
#include "platform/Base64.h"
#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "server/CNUtils.h"
#include "server/RestConexaoTrelvano.h"
#include "support/Files.h"
#include "support/RegistroDeDisco.h"
#include "support/TempDir.h"
#include "windows/manager/ConsultasGerenciar.h"
#include "windows/manager/GerenciarDFeControle.h"

using namespace gerenciar;
namespace fs = std::filesystem;

namespace {

std::string Le(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DocumentosGerenciar : public gerenciarteste::ServidorGerenciar {
 protected:
  std::string Raiz(const char* host) const {
    return "https://" + std::string(host) + ":" + std::to_string(Servidor().port()) + "/Documents/Temp/";
  }
  fs::path PastaDaEmpresa2() const { return Servidor().dataDir() / "Documents" / "Temp" / TCNUtils::geraMD5("2"); }
  void PedeFormaIP() const {
    platform::TMemIniFile ini(home.path() / "TipoConexao.ini");
    ini.WriteString("CONEXAO", "IP", "TRUE");
    ini.UpdateFile();
  }
};

TEST_F(DocumentosGerenciar, NomesEEnderecosDosDocumentos) {
  const std::string nome = NomeArquivoDocumento(TDocumentoAuxiliar::Danfe, "9002");
  EXPECT_EQ(nome.size(), 32u);
  EXPECT_NE(nome, NomeArquivoDocumento(TDocumentoAuxiliar::Danfe, "9002"));  // a name of its own per request
  const std::string relatorio = NomeArquivoRelatorio(true);
  EXPECT_GT(relatorio.size(), 32u);
  EXPECT_TRUE(TCNUtils::isNumeric(relatorio.substr(0, relatorio.size() - 32)));

  const std::string md5 = TCNUtils::geraMD5("2");
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Danfe, "2", "ABC"), Raiz("localhost") + md5 + "/ABC-nfe.pdf");
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Dacte, "2", "ABC"), Raiz("localhost") + md5 + "/ABC-cte.pdf");
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Danfse, "2", "ABC"), Raiz("localhost") + md5 + "/ABC-nfse.pdf");
  EXPECT_EQ(EnderecoRelatorio("2", "R1"), Raiz("localhost") + md5 + "/R1.pdf");
  // "TipoConexao.ini" asks for the fixed address: every document but the DACTE.
  PedeFormaIP();
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Danfe, "2", "ABC"), Raiz("127.0.0.1") + md5 + "/ABC-nfe.pdf");
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Danfse, "2", "ABC"), Raiz("127.0.0.1") + md5 + "/ABC-nfse.pdf");
  EXPECT_EQ(EnderecoRelatorio("2", "R1"), Raiz("127.0.0.1") + md5 + "/R1.pdf");
  EXPECT_EQ(EnderecoDocumento(TDocumentoAuxiliar::Dacte, "2", "ABC"), Raiz("localhost") + md5 + "/ABC-cte.pdf");
}

// The server renders the DANFE under the chosen name and serves it at the
// address the window opens, to the program's own fetch (with the server's
// credentials), never to a request without them.
TEST_F(DocumentosGerenciar, DanfeRenderizadaNoEnderecoQueAJanelaAbre) {
  const struct {
    TDocumentoAuxiliar tipo;
    const char* id;
  } casos[] = {{TDocumentoAuxiliar::Danfe, "9002"}, {TDocumentoAuxiliar::Dacte, "9012"}, {TDocumentoAuxiliar::Danfse, "9001"}};
  for (const auto& c : casos) {
    const std::string nome = NomeArquivoDocumento(c.tipo, c.id);
    const std::string resposta = SolicitaDocumento(c.tipo, c.id, nome);
    ASSERT_NE(resposta.find("Sucess:"), std::string::npos) << resposta;
    const std::string endereco = EnderecoDocumento(c.tipo, "2", nome);
    const std::string arquivo = endereco.substr(endereco.rfind('/') + 1);
    EXPECT_EQ(Le(PastaDaEmpresa2() / arquivo).rfind("%PDF", 0), 0u) << arquivo;

    EXPECT_EQ(TRestConexaoTrelvano(std::string()).getArquivo(endereco).rfind("%PDF", 0), 0u);

    platform::HttpsClient cliente;
    platform::HttpsRequest pedido;
    pedido.url = endereco;
    pedido.caBundle = Servidor().caFile().string();
    pedido.timeoutMs = 15000;
    const auto r = cliente.Execute(pedido);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body.find("%PDF"), std::string::npos);
  }
}

TEST_F(DocumentosGerenciar, RecusaTrazOMotivoDoServidor) {
  const std::string semNota = SolicitaDocumento(TDocumentoAuxiliar::Danfe, "999999", "ARQ1");
  EXPECT_EQ(semNota.find("Sucess:"), std::string::npos);
  EXPECT_EQ(MotivoFalha(semNota), "NF-e de id 999999 não encontrada no servidor");
  const std::string semXml =
      SolicitaDocumento(TDocumentoAuxiliar::Danfe, std::to_string(gerenciarteste::kNotaSemXML), "ARQ2");
  EXPECT_NE(MotivoFalha(semXml).find("não está armazenado no servidor"), std::string::npos) << semXml;
  EXPECT_EQ(MensagemFalhaDocumento(TDocumentoAuxiliar::Danfe),
            "Não foi possível carregar o Danfe. Tenta novamente, mais tarde!");

  testsupport::ApontaParaServidorAusente(home.path());
  const std::string fora = SolicitaDocumento(TDocumentoAuxiliar::Dacte, "9012", "ARQ3");
  EXPECT_EQ(fora.rfind("ERRO AO TRAZER DACTE ", 0), 0u) << fora;
  EXPECT_FALSE(MotivoFalha(fora).empty());
}

TPedidoRelatorio Pedido(bool confirmadas, bool excel) {
  TFiltroNFe f;
  f.De = platform::Date() - 45;
  f.Ate = platform::Date();
  f.Manifesto = TManifestoNFe::Todas;
  TPedidoRelatorio p;
  p.IdEmpresa = "2";
  p.Confirmadas = confirmadas;
  p.Excel = excel;
  p.NomeArquivo = NomeArquivoRelatorio(confirmadas);
  p.Select = confirmadas ? MontaSQLConfirmadas(f, "2") : MontaSQLNFe(f, "2");
  p.De = platform::FormatDateTime("dd.mm.yyyy", f.De);
  p.Ate = platform::FormatDateTime("dd.mm.yyyy", f.Ate);
  return p;
}

TEST_F(DocumentosGerenciar, RelatoriosEmPdfEExcel) {
  // PDF: rendered on the server under the name.
  for (bool confirmadas : {false, true}) {
    const auto p = Pedido(confirmadas, false);
    const auto r = GeraRelatorio(p);
    ASSERT_NE(r.Resultado.find("Sucess:"), std::string::npos) << r.Resposta;
    EXPECT_EQ(Le(PastaDaEmpresa2() / (p.NomeArquivo + ".pdf")).rfind("%PDF", 0), 0u);
  }
  // Excel: the workbook comes inside the reply and is saved in "Documents".
  for (bool confirmadas : {false, true}) {
    const auto p = Pedido(confirmadas, true);
    const auto r = GeraRelatorio(p);
    EXPECT_EQ(r.Resultado, "Sucess:") << r.Resposta;
    const fs::path planilha = home.path() / "Documents" / (p.NomeArquivo + ".xlsx");
    EXPECT_EQ(ArquivoExcel(p.NomeArquivo), planilha);
    EXPECT_EQ(Le(planilha).rfind("PK", 0), 0u);
    EXPECT_FALSE(fs::exists(PastaDaEmpresa2() / (p.NomeArquivo + ".xlsx")));
  }
  // A select of another company is refused with the server's reason.
  auto outra = Pedido(false, false);
  TFiltroNFe f;
  f.De = platform::Date() - 45;
  f.Ate = platform::Date();
  f.Manifesto = TManifestoNFe::Todas;
  outra.Select = MontaSQLNFe(f, "1");
  const auto r = GeraRelatorio(outra);
  EXPECT_EQ(r.Resultado.find("Sucess:"), std::string::npos);
  EXPECT_EQ(MotivoFalha(r.Resposta), "a consulta do relatório trouxe notas de outra empresa (1)");
  auto outraExcel = outra;
  outraExcel.Excel = true;
  const auto rx = GeraRelatorio(outraExcel);
  EXPECT_EQ(rx.Resultado, "");
  EXPECT_FALSE(fs::exists(ArquivoExcel(outraExcel.NomeArquivo)));
}

TEST_F(DocumentosGerenciar, RespostasDoRelatorioExcel) {
  const std::string xlsx = "PK\x03\x04 planilha";
  const std::string b64 = platform::EncodeBase64(xlsx);
  EXPECT_EQ(SalvaRelatorioExcel("A1", R"({"RESULT":"Sucess: ok","EXCEL":")" + b64 + "\"}"), "Sucess:");
  EXPECT_EQ(Le(ArquivoExcel("A1")), xlsx);
  // Any letter case, at any depth; a later member overwrites.
  EXPECT_EQ(SalvaRelatorioExcel("A2", R"([{"x":{"excel":")" + platform::EncodeBase64("um") + R"("}},{"Excel":")" +
                                          platform::EncodeBase64("dois") + "\"}]"),
            "Sucess:");
  EXPECT_EQ(Le(ArquivoExcel("A2")), "dois");
  // No workbook, no file and no success.
  EXPECT_EQ(SalvaRelatorioExcel("A3", R"({"RESULT":"Sucess: sem planilha"})"), "");
  EXPECT_EQ(SalvaRelatorioExcel("A4", "ERRO AO TRAZER RELATÓRIO ERRO: recusado"), "");
  EXPECT_EQ(SalvaRelatorioExcel("A5", R"({"EXCEL":"não é base64!"})"), "");
  EXPECT_EQ(SalvaRelatorioExcel("A6", R"({"EXCEL":42})"), "");
  // Nested far deeper than any reply, the workbook last: walked level by
  // level it exhausted the stack and ended the program.
  const std::string funda = "[" + std::string(100000, '[') + std::string(100000, ']') + R"(,{"EXCEL":")" + b64 + "\"}]";
  EXPECT_EQ(SalvaRelatorioExcel("A7", funda), "");
  for (const char* n : {"A3", "A4", "A5", "A6", "A7"}) EXPECT_FALSE(fs::exists(ArquivoExcel(n))) << n;
}

// What the server rendered for the program (the copies of the DANFE, DACTE
// and DANFSE it opens, the reports' spreadsheets) is the company's as its XML
// is: readable by the program's account alone, whatever the umask. The
// folders the program made are closed, those an older program left open
// with all they hold; a "Documents" that a link leads elsewhere is the
// user's choice and keeps its mode. Each file is on the disk whole once
// written (synced, renamed, its folder synced).
TEST_F(DocumentosGerenciar, DocumentosRenderizadosSoDoDono) {
  testsupport::TUmask umask(022);
  const struct {
    const char* nome;
    std::function<void(const fs::path& app, const fs::path& doUsuario)> prepara;
    unsigned modoDocuments;
  } casos[] = {
      {"pasta de aplicação nova", [](const fs::path&, const fs::path&) {}, 0700},
      {"pastas abertas por um programa anterior",
       [](const fs::path& app, const fs::path&) {
         fs::create_directories(app / "Documents" / "Temp");
         testsupport::WriteFileBytes(app / "Documents" / "antigo.xlsx", "PK");
         testsupport::WriteFileBytes(app / "Documents" / "Temp" / "antiga-nfe.pdf", "%PDF-");
         ASSERT_EQ(testsupport::ModoDoArquivo(app / "Documents"), 0755u);
         ASSERT_EQ(testsupport::ModoDoArquivo(app / "Documents" / "antigo.xlsx"), 0644u);
       },
       0700},
      {"Documents ligada a uma pasta do usuário",
       [](const fs::path& app, const fs::path& doUsuario) {
         fs::create_directories(doUsuario);
         fs::permissions(doUsuario, fs::perms(0755));
         fs::create_directory_symlink(doUsuario, app / "Documents");
       },
       0755},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::ScopedAppHome app;
    Servidor().WriteClientSettings(app.path());
    testsupport::TempDir fora;
    c.prepara(app.path(), fora.path() / "documentos");

    testsupport::RegistroDeDisco disco;
    std::vector<fs::path> gravados;
    for (TDocumentoAuxiliar tipo : {TDocumentoAuxiliar::Danfe, TDocumentoAuxiliar::Dacte, TDocumentoAuxiliar::Danfse}) {
      const char* id = tipo == TDocumentoAuxiliar::Danfe ? "9002" : tipo == TDocumentoAuxiliar::Dacte ? "9012" : "9001";
      const std::string nome = NomeArquivoDocumento(tipo, id);
      ASSERT_NE(SolicitaDocumento(tipo, id, nome).find("Sucess:"), std::string::npos) << id;
      gravados.emplace_back(TCNUtils::BaixaDocumento(EnderecoDocumento(tipo, "2", nome)));
    }
    const TPedidoRelatorio planilha = Pedido(false, true);
    ASSERT_EQ(GeraRelatorio(planilha).Resultado, "Sucess:");
    gravados.push_back(ArquivoExcel(planilha.NomeArquivo));

    for (const fs::path& f : gravados) {
      const bool pdf = f.extension() == ".pdf";
      EXPECT_EQ(f.parent_path(), pdf ? app.path() / "Documents" / "Temp" : app.path() / "Documents");
      EXPECT_EQ(Le(f).substr(0, 2), pdf ? "%P" : "PK") << f;
      EXPECT_TRUE(disco.UltimaEscrita(f).duravel) << f;
    }
    EXPECT_EQ(testsupport::ModoDoArquivo(app.path() / "Documents"), c.modoDocuments);
    // Every file and folder below it, the older program's among them.
    std::size_t arquivos = 0;
    for (const auto& e : fs::recursive_directory_iterator(app.path() / "Documents")) {
      SCOPED_TRACE(e.path().string());
      if (e.is_directory()) {
        EXPECT_EQ(testsupport::ModoDoArquivo(e.path()), 0700u);
      } else {
        EXPECT_EQ(testsupport::ModoDoArquivo(e.path()), 0600u);
        ++arquivos;
      }
    }
    EXPECT_GE(arquivos, gravados.size());
  }
}

// An exported document is named by its key and its own kind: a CT-e (model
// 57, or 67 for passengers) is not saved as an NF-e.
TEST(NomeXmlExportado, PeloModeloDaChave) {
  const struct {
    const char* chave;
    const char* nome;
  } casos[] = {
      {"32250161585865000151550010000041011123456781", "32250161585865000151550010000041011123456781-NFe.xml"},
      {"32250102012862000160570010000012341123456788", "32250102012862000160570010000012341123456788-CTe.xml"},
      {"32250102012862000160670010000012341123456788", "32250102012862000160670010000012341123456788-CTe.xml"},
      {"35250160586582000151650010000077771987654323", "35250160586582000151650010000077771987654323-NFe.xml"},
  };
  for (const auto& c : casos) EXPECT_EQ(NomeXmlExportado(c.chave), c.nome) << c.chave;
}

TEST_F(DocumentosGerenciar, ExportacaoDoXMLDasNotasMarcadas) {
  testsupport::TempDir pasta;
  const std::vector<TNotaExportacao> duas = {{"9001", "4521", ""}, {"9002", "18230", ""}};
  std::vector<TNotaExportacao> notas = duas;
  for (auto& n : notas) n.Chave = testsupport::LeValor("SELECT NFE_CHAVE FROM NFE WHERE NFE_ID = " + n.Id, "NFE_CHAVE");
  // An earlier file of the same key is replaced.
  std::ofstream(pasta.path() / (notas[0].Chave + "-NFe.xml")) << "antigo";
  auto r = ExportaXMLSelecionadas(notas, pasta.path(), std::chrono::milliseconds(0));
  EXPECT_TRUE(r.Ok) << r.Erro;
  EXPECT_EQ(r.Gravados, 2);
  EXPECT_TRUE(r.SemXML.empty());
  for (const auto& n : notas) {
    const std::string xml = Le(pasta.path() / (n.Chave + "-NFe.xml"));
    EXPECT_NE(xml.find("<nfeProc"), std::string::npos) << n.Numero;
    EXPECT_NE(xml.find(n.Chave), std::string::npos);
  }

  // A note without a stored XML is listed, not passed over in silence.
  notas.push_back({std::to_string(gerenciarteste::kNotaSemXML), "7201", gerenciarteste::ChaveDe(gerenciarteste::kNotaSemXML)});
  r = ExportaXMLSelecionadas(notas, pasta.path(), std::chrono::milliseconds(0));
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Gravados, 2);
  EXPECT_EQ(r.SemXML, std::vector<std::string>{"7201"});
  EXPECT_FALSE(fs::exists(pasta.path() / (notas[2].Chave + "-NFe.xml")));
  r = ExportaXMLSelecionadas({notas[2]}, pasta.path(), std::chrono::milliseconds(0));
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(r.Gravados, 0);

  // A key that is no access key never becomes a path.
  r = ExportaXMLSelecionadas({{"9001", "4521", "../../fora"}}, pasta.path(), std::chrono::milliseconds(0));
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Gravados, 0);
  // A folder that cannot be written stops the run.
  r = ExportaXMLSelecionadas({notas[0]}, pasta.path() / "nao-existe", std::chrono::milliseconds(0));
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Erro.find("não foi possível gravar"), std::string::npos);
  // A server that does not answer is a failure, not "no XML".
  testsupport::ApontaParaServidorAusente(home.path());
  r = ExportaXMLSelecionadas({notas[0]}, pasta.path(), std::chrono::milliseconds(0));
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.SemXML.empty());
}

}  // namespace
