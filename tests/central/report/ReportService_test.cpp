// The stand-in's report service end to end: documents rendered from stored
// XML and read back from the PDF (text, pages, barcodes), reports as PDF and
// as .xlsx, and every refusal (missing id, another company's document, a
// select that fails or writes).
#include "central/ReportService.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "central/CentralServer.h"
#include "central/CentralService.h"
#include "central/DemoSeed.h"
#include "central/report/Barcode.h"
#include "central/report/Formatos.h"
#include "central/report/XmlTree.h"
#include "platform/Base64.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "server/CNUtils.h"
#include "server/RestEntityTrelvano.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"
#include "tests/central/report/ReportTools.h"
#include "support/Caminhos.h"

namespace {

using nlohmann::json;
using reporttest::PdfText;
using reporttest::Squeeze;

const char* const kChaveNFe = "32250161585865000151550010000041011123456781";
const char* const kChaveResumo = "35250160586582000151550010000077771987654323";
const char* const kChaveCTe = "32250102012862000160570010000012341123456788";
const char* const kChaveNFSe = "32052001260746948000112000000000032125011234567896";

std::string Fixture(const std::string& name) {
  return reporttest::ReadFile(std::filesystem::path(TRELVANO_SOURCE_DIR) / "tests/central/report/fixtures" / name);
}

std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out = "X'";
  for (unsigned char c : bytes) out += std::string{d[c >> 4], d[c & 15]};
  return out + "'";
}

std::string Grouped(const std::string& key) { return central::report::FormatarChave(key); }

// An NF-e with `n` items coded ITEM-001 ... (the fixture's first item repeated).
std::string NotaComItens(int n) {
  std::string xml = Fixture("nfe-proc.xml");
  auto ini = xml.find("<det nItem=\"1\">");
  auto fim = xml.find("<total>");
  std::string modelo = xml.substr(ini, xml.find("</det>", ini) + 6 - ini);
  std::string dets;
  for (int i = 1; i <= n; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "ITEM-%03d", i);
    std::string d = modelo;
    d.replace(d.find("ARZ-001"), 7, code);
    d.replace(d.find("nItem=\"1\""), 9, "nItem=\"" + std::to_string(i) + "\"");
    dets += d + "\n";
  }
  return xml.substr(0, ini) + dets + xml.substr(fim);
}

class Relatorios : public ::testing::Test {
 protected:
  Relatorios() : db_(dir_.path() / "central.db"), service_(db_, dir_.path()) {
    central::SeedDemoData(db_);
    // The NF-e issuer as a company of its own (for the issued-notes DANFE).
    db_.Execute("INSERT INTO EMPRESA (EMP_ID, EMP_RAZAO, EMP_CNPJ) VALUES "
                "(880, 'DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA', '61585865000151');");
  }

  // With TRELVANO_KEEP_REPORTS=<folder> the rendered files are copied there
  // to be looked at (see the README).
  ~Relatorios() override {
    const char* keep = std::getenv("TRELVANO_KEEP_REPORTS");
    if (!keep || !*keep) return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    for (const auto& f : RenderedFiles())
      std::filesystem::copy_file(f, std::filesystem::path(keep) / f.filename(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
  }

  central::CentralReply Get(const std::string& path) { return service_.Handle("GET", "TdmReport/" + path, ""); }

  static bool Sucess(const central::CentralReply& r) {
    return r.status == 200 && r.body.find("Sucess:") != std::string::npos;
  }

  std::filesystem::path Folder(const std::string& company) const {
    return dir_.path() / "Documents" / "Temp" / TCNUtils::geraMD5(company);
  }

  // Every PDF or workbook left in the rendered-files folders.
  std::vector<std::filesystem::path> RenderedFiles() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_.path() / "Documents", ec);
         it != std::filesystem::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) out.push_back(it->path());
    return out;
  }

  void NotaRecebida(int id, int empresa, const std::string& chave, const std::string& xml, const char* tipo = "N") {
    db_.Execute("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_CHAVE, NFE_TIPO) VALUES (" + std::to_string(id) + ", " +
                std::to_string(empresa) + ", '" + chave + "', '" + tipo + "');");
    if (!xml.empty())
      db_.Execute("INSERT INTO NFE_XML (NFEXML_ID, NFEXML_FK_NFE, NFEXML_TP_ARQUIVO, NFEXML_ARQUIVO) VALUES (" +
                  std::to_string(id) + ", " + std::to_string(id) + ", '1', " + Hex(xml) + ");");
  }

  testsupport::TempDir dir_;
  central::CentralDatabase db_;
  central::CentralService service_;
};

TEST_F(Relatorios, DanfeOfAReceivedNoteShowsKeyPartiesTotalsAndABarcodeOfTheKey) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("zbarimg");
  NotaRecebida(880001, 2, kChaveNFe, Fixture("nfe-proc.xml"));
  auto r = Get("getDanfe/880001/A1B2C3");
  ASSERT_TRUE(Sucess(r)) << r.status << " " << r.body;
  auto pdf = Folder("2") / "A1B2C3-nfe.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_NE(r.body.find("/Documents/Temp/" + TCNUtils::geraMD5("2") + "/A1B2C3-nfe.pdf"), std::string::npos);

  auto text = Squeeze(PdfText(pdf));
  for (const std::string& s :
       {std::string("DANFE"), Grouped(kChaveNFe), std::string("000.004.101"), std::string("SÉRIE 001"),
        std::string("FOLHA 1/1"), std::string("DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA"),
        std::string("COMERCIO EXEMPLO DE VILA VELHA LTDA"), std::string("11.444.777/0001-61"),
        std::string("61.585.865/0001-51"), std::string("VENDA DE MERCADORIA ADQUIRIDA DE TERCEIROS"),
        std::string("332250000123456"), std::string("16.345,67"), std::string("16.256,00"),
        std::string("1.699,03"), std::string("TRANSPORTADORA RAPIDO SUL LTDA"), std::string("MTJ4B21"),
        std::string("ARROZ AGULHINHA TIPO 1"), std::string("FEIJÃO PRETO"), std::string("12.660,00"),
        std::string("8.172,84"), std::string("14/02/2025"), std::string("PEDIDO 55821"), std::string("15/01/2025"),
        std::string("14:45:10")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;

  auto codes = reporttest::DecodeBarcodes(pdf);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], std::string("CODE-128:") + kChaveNFe);
  // All 44 digits go in code set C: start, 22 pairs, check and stop symbols.
  EXPECT_EQ(central::report::Code128(kChaveNFe).modules, 11 + 22 * 11 + 11 + 13);
}

TEST_F(Relatorios, ProductsThatDoNotFitContinueOnFurtherPagesUnderTheRepeatedHeader) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfinfo");
  NotaRecebida(880002, 2, kChaveNFe, NotaComItens(45));
  auto r = Get("getDanfe/880002/PAGINAS");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "PAGINAS-nfe.pdf";
  ASSERT_EQ(reporttest::PdfPages(pdf), 2);
  auto p1 = Squeeze(PdfText(pdf, 1)), p2 = Squeeze(PdfText(pdf, 2));
  EXPECT_NE(p1.find("FOLHA 1/2"), std::string::npos);
  EXPECT_NE(p2.find("FOLHA 2/2"), std::string::npos);
  // The continuation page repeats issuer, number and key, but not the receipt stub.
  EXPECT_NE(p2.find("DISTRIBUIDORA CAPIXABA"), std::string::npos);
  EXPECT_NE(p2.find(Grouped(kChaveNFe)), std::string::npos);
  EXPECT_EQ(p2.find("RECEBEMOS DE"), std::string::npos);
  EXPECT_NE(p1.find("DADOS ADICIONAIS"), std::string::npos);
  // Every item exactly once, in order, over the two pages.
  std::string all = p1 + " " + p2;
  size_t last = 0;
  for (int i = 1; i <= 45; ++i) {
    char code[16];
    std::snprintf(code, sizeof code, "ITEM-%03d", i);
    auto at = all.find(code);
    ASSERT_NE(at, std::string::npos) << code;
    EXPECT_EQ(all.find(code, at + 1), std::string::npos) << code << " repetido";
    EXPECT_GT(at, last) << code << " fora de ordem";
    last = at;
  }
  EXPECT_NE(p2.find("ITEM-045"), std::string::npos);
}

TEST_F(Relatorios, SummaryOnlyNoteGetsTheOnePageSimplifiedDanfeFromTheProcessingQueue) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("zbarimg");
  NotaRecebida(880003, 2, kChaveResumo, "");
  db_.Execute("INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, NFPROC_XML) "
              "VALUES (880003, 2, '" + std::string(kChaveResumo) + "', 'N', " + Hex(Fixture("res-nfe.xml")) + ");");
  auto r = Get("getDanfe/880003/RESUMO");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "RESUMO-nfe.pdf";
  EXPECT_EQ(reporttest::PdfPages(pdf), 1);
  auto text = Squeeze(PdfText(pdf));
  for (const std::string& s : {std::string("DANFE SIMPLIFICADO"), Grouped(kChaveResumo), std::string("000.007.777"),
                               std::string("INDUSTRIA PAULISTA DE EMBALAGENS S/A"), std::string("60.586.582/0001-51"),
                               std::string("2.780,40"), std::string("135250000987654"), std::string("Autorizada")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  auto codes = reporttest::DecodeBarcodes(pdf);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], std::string("CODE-128:") + kChaveResumo);
}

TEST_F(Relatorios, IssuedNoteDanfeOnlyForTheIssuingCompany) {
  REQUIRE_TOOL("pdftotext");
  auto xml = Hex(Fixture("nfe-proc.xml"));
  db_.Execute("INSERT INTO NF_SAIDA (NFSAIDA_ID, NFSAIDA_FK_EMPRESA, NFSAIDA_CHAVE, NFSAIDA_XML_AUTORIZADO) VALUES "
              "(880011, 880, '" + std::string(kChaveNFe) + "', " + xml + "), "
              "(880012, 2, '" + std::string(kChaveNFe) + "', " + xml + ");");
  auto r = Get("getDanfeSaida/880011/SAIDA");
  ASSERT_TRUE(Sucess(r)) << r.body;
  EXPECT_NE(Squeeze(PdfText(Folder("880") / "SAIDA-nfe.pdf")).find(Grouped(kChaveNFe)), std::string::npos);
  // The recipient holding a copy is not the issuer: refused, no file.
  auto outra = Get("getDanfeSaida/880012/SAIDA2");
  EXPECT_EQ(outra.status, 403) << outra.body;
  EXPECT_EQ(outra.body.find("Sucess:"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Folder("2") / "SAIDA2-nfe.pdf"));
}

TEST_F(Relatorios, DacteShowsKeyPartiesValuesAndItsBarcodeAndQrCode) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("zbarimg");
  NotaRecebida(880021, 2, kChaveCTe, Fixture("cte-proc.xml"), "C");
  auto r = Get("getDacte/880021/CTE1");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "CTE1-cte.pdf";
  auto text = Squeeze(PdfText(pdf));
  for (const std::string& s :
       {std::string("DACTE"), Grouped(kChaveCTe), std::string("000.001.234"), std::string("Rodoviário"),
        std::string("TRANSPORTADORA RAPIDO SUL LTDA"), std::string("REMETENTE"),
        std::string("DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA"), std::string("COMERCIO EXEMPLO DE VILA VELHA LTDA"),
        std::string("Destinatário"), std::string("1.850,75"), std::string("PEDÁGIO"), std::string("120,75"),
        std::string("16.345,67"), std::string("GÊNEROS ALIMENTÍCIOS"), std::string("222,09"),
        std::string("332250000654321"), std::string("VILA VELHA - ES"), std::string("VITÓRIA - ES"),
        std::string(Grouped(kChaveNFe)), std::string("ENTREGA AGENDADA")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  auto codes = reporttest::DecodeBarcodes(pdf);
  EXPECT_NE(std::find(codes.begin(), codes.end(), std::string("CODE-128:") + kChaveCTe), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(),
                      "QR-Code:https://consulta.exemplo.invalid/cte/qrCode?chCTe=" + std::string(kChaveCTe) + "&tpAmb=1"),
            codes.end());
}

TEST_F(Relatorios, DanfseOfANationalNoteShowsKeyPartiesServiceValuesAndAQrCodeOfTheKey) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("zbarimg");
  db_.Execute("INSERT INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA, NFSTM_NUMERO) VALUES (880031, 2, '321');"
              "INSERT INTO NFS_TOMADOS_XML (NFSTMDS_XML_ID, NFSTMDS_XML_FK_NFS, NFSTMDS_XML_ARQUIVO) VALUES "
              "(880031, 880031, " + Hex(Fixture("nfse-nacional.xml")) + ");");
  auto r = Get("getDanfse/880031/NFSE1");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "NFSE1-nfse.pdf";
  auto text = Squeeze(PdfText(pdf));
  for (const std::string& s :
       {std::string("DANFSe"), Grouped(kChaveNFSe), std::string("METALURGICA VALE DO PARAIBA S/A"),
        std::string("60.746.948/0001-12"), std::string("COMERCIO EXEMPLO DE VILA VELHA LTDA"),
        std::string("11.444.777/0001-61"), std::string("TOMADOR DO SERVIÇO"), std::string("140101"),
        std::string("Manutenção preventiva das câmaras frias"), std::string("4.200,00"), std::string("126,00"),
        std::string("3,00"), std::string("Operação Tributável"), std::string("Não Retido"),
        std::string("22/01/2025 16:40:05"), std::string("VILA VELHA - ES"), std::string("HOMOLOGAÇÃO - SEM VALOR FISCAL"),
        std::string("INTERMEDIÁRIO DO SERVIÇO NÃO IDENTIFICADO")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  EXPECT_NE(text.find("321"), std::string::npos);
  auto codes = reporttest::DecodeBarcodes(pdf);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], std::string("QR-Code:") + kChaveNFSe);
}

// A taken note of São Paulo's own layout, as the download window stores it.
std::string NotaSaoPaulo(const std::string& tomador) {
  return "<NFe xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><ChaveNFe><InscricaoPrestador>48151623</InscricaoPrestador>"
         "<NumeroNFe>2301</NumeroNFe><CodigoVerificacao>DEMO2301</CodigoVerificacao></ChaveNFe>"
         "<DataEmissaoNFe>2025-01-21T09:15:00</DataEmissaoNFe><ChaveRPS><InscricaoPrestador>48151623"
         "</InscricaoPrestador><SerieRPS>A</SerieRPS><NumeroRPS>77</NumeroRPS></ChaveRPS>"
         "<CPFCNPJPrestador><CNPJ>31415926000171</CNPJ></CPFCNPJPrestador>"
         "<RazaoSocialPrestador>ASSESSORIA CONTABIL PAULISTANA LTDA</RazaoSocialPrestador>"
         "<EnderecoPrestador><TipoLogradouro>R</TipoLogradouro><Logradouro>DOS INGLESES</Logradouro>"
         "<NumeroEndereco>120</NumeroEndereco><Bairro>BELA VISTA</Bairro><Cidade>3550308</Cidade><UF>SP</UF>"
         "<CEP>1329000</CEP></EnderecoPrestador><EmailPrestador>contato@paulistana.example</EmailPrestador>"
         "<StatusNFe>N</StatusNFe><TributacaoNFe>T</TributacaoNFe><ValorServicos>1850.00</ValorServicos>"
         "<ValorPIS>12.03</ValorPIS><ValorCOFINS>55.50</ValorCOFINS>"
         "<CodigoServico>02919</CodigoServico><AliquotaServicos>0.02</AliquotaServicos><ValorISS>37.00</ValorISS>"
         "<ISSRetido>false</ISSRetido><CPFCNPJTomador><CNPJ>" + tomador + "</CNPJ></CPFCNPJTomador>"
         "<RazaoSocialTomador>COMERCIO EXEMPLO DE VILA VELHA LTDA</RazaoSocialTomador>"
         "<Discriminacao>Assessoria contábil do mês</Discriminacao></NFe>";
}

// Every NFS-e the download window stores gets its DANFSE, whatever its
// provider's layout: São Paulo's (its rate written as a fraction), a JSON
// note, an ABRASF note that names no taker, a file that is no XML at all
// (the row fills the document), a cancelled note; a note whose parties do
// not include the company is still refused.
TEST_F(Relatorios, DanfseOfEveryLayoutTheDownloadStores) {
  REQUIRE_TOOL("pdftotext");
  db_.Execute(
      "INSERT INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA, NFSTM_NUMERO, NFSTM_DATA_EMISSAO, NFSTM_VALOR, "
      "NFSTM_CNPJ_EMIT, NFSTM_RAZAO_EMIT, NFSTM_COD_UF, NFSTM_COD_MUNICIPIO, NFSTM_COD_VERIFICACAO, "
      "NFSTM_OUTRAS_INFO, NFSTM_SITUACAO) VALUES "
      "(880051, 2, '2301', '2025-01-21 09:15:00', 1850, '31415926000171', 'ASSESSORIA CONTABIL PAULISTANA LTDA', "
      "'SP', '3550308', 'DEMO2301', '', 'R'),"
      "(880052, 2, '77', '2025-01-22 10:00:00', 300.5, '27024681000184', 'PRESTADOR JSON LTDA', 'ES', '3205200', "
      "'J77', '', 'R'),"
      "(880053, 2, '88', '2025-01-23 11:00:00', 410, '27135790000179', 'PRESTADOR ABRASF LTDA', 'ES', '3205309', "
      "'A88', '', 'R'),"
      "(880054, 2, '99', '2025-01-24 12:00:00', 99.9, '16180339000157', 'PRESTADOR POSICIONAL LTDA', 'ES', "
      "'3205200', 'P99', 'Arquivo de retorno posicional', 'C'),"
      "(880055, 2, '2302', '2025-01-21 09:15:00', 920.5, '31415926000171', 'ASSESSORIA CONTABIL PAULISTANA LTDA', "
      "'SP', '3550308', 'DEMO2302', '', 'R');");
  const std::string json =
      "{\"nfse\":{\"numero\":\"77\",\"codigo_verificacao\":\"J77\",\"prestador\":{\"cnpj\":\"27.024.681/0001-84\","
      "\"razao_social\":\"PRESTADOR JSON LTDA\"},\"tomador\":{\"cpf_cnpj\":\"11444777000161\",\"razao_social\":"
      "\"COMERCIO EXEMPLO DE VILA VELHA LTDA\"},\"servico\":{\"discriminacao\":\"Consultoria em JSON\","
      "\"valor_servicos\":300.5,\"aliquota\":5,\"valor_iss\":15.03}}}";
  const std::string abrasf =
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse><Numero>88</Numero><PrestadorServico>"
      "<IdentificacaoPrestador><CpfCnpj><Cnpj>27135790000179</Cnpj></CpfCnpj></IdentificacaoPrestador>"
      "<RazaoSocial>PRESTADOR ABRASF LTDA</RazaoSocial></PrestadorServico><DeclaracaoPrestacaoServico>"
      "<InfDeclaracaoPrestacaoServico><Servico><Valores><ValorServicos>410.00</ValorServicos></Valores>"
      "<Discriminacao>Servico sem tomador identificado</Discriminacao></Servico></InfDeclaracaoPrestacaoServico>"
      "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>";
  const std::pair<int, std::string> arquivos[] = {{880051, NotaSaoPaulo("11444777000161")},
                                                  {880052, json},
                                                  {880053, abrasf},
                                                  {880054, "0100000099   PRESTADOR POSICIONAL LTDA   000000009990"},
                                                  {880055, NotaSaoPaulo("11222333000181")}};
  for (const auto& [id, bytes] : arquivos)
    db_.Execute("INSERT INTO NFS_TOMADOS_XML (NFSTMDS_XML_ID, NFSTMDS_XML_FK_NFS, NFSTMDS_XML_ARQUIVO) VALUES (" +
                std::to_string(id) + ", " + std::to_string(id) + ", " + Hex(bytes) + ");");
  const struct {
    int id;
    std::vector<std::string> textos;
  } casos[] = {
      {880051,
       {"2301", "DEMO2301", "21/01/2025 09:15:00", "ASSESSORIA CONTABIL PAULISTANA LTDA", "31.415.926/0001-71",
        "48151623", "R DOS INGLESES, 120 - BELA VISTA", "contato@paulistana.example", "COMERCIO EXEMPLO DE VILA VELHA LTDA",
        "11.444.777/0001-61", "Assessoria contábil do mês", "02919", "1.850,00", "37,00", "2,00", "67,53", "1.782,47",
        "Não Retido", "77"}},
      {880052,
       {"77", "J77", "PRESTADOR JSON LTDA", "27.024.681/0001-84", "COMERCIO EXEMPLO DE VILA VELHA LTDA",
        "Consultoria em JSON", "300,50", "5,00", "15,03"}},
      {880053,
       {"88", "PRESTADOR ABRASF LTDA", "27.135.790/0001-79", "COMERCIO EXEMPLO DE VILA VELHA LTDA", "11.444.777/0001-61",
        "Servico sem tomador identificado", "410,00", "A88"}},
      {880054,
       {"99", "P99", "PRESTADOR POSICIONAL LTDA", "16.180.339/0001-57", "COMERCIO EXEMPLO DE VILA VELHA LTDA", "99,90",
        "Arquivo de retorno posicional", "NFS-E CANCELADA", "24/01/2025 12:00:00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.id);
    const std::string nome = "NFSE" + std::to_string(c.id);
    auto r = Get("getDanfse/" + std::to_string(c.id) + "/" + nome);
    ASSERT_TRUE(Sucess(r)) << r.body;
    const std::string text = Squeeze(PdfText(Folder("2") / (nome + "-nfse.pdf")));
    for (const auto& t : c.textos) EXPECT_NE(text.find(t), std::string::npos) << "falta \"" << t << "\" em:\n" << text;
    for (const char* ausente : {"PRESTADOR NÃO IDENTIFICADO", "TOMADOR DO SERVIÇO NÃO IDENTIFICADO"})
      EXPECT_EQ(text.find(ausente), std::string::npos) << text;
  }
  // São Paulo's note taken by the first company, stored for the second.
  auto r = Get("getDanfse/880055/X");
  EXPECT_EQ(r.status, 403) << r.body;
  EXPECT_FALSE(std::filesystem::exists(Folder("2") / "X-nfse.pdf"));
}

// How often a text appears in another.
size_t Vezes(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + parte.size())) ++n;
  return n;
}

// A cancelled NF-e and a cancelled CT-e carry the mark of their
// cancellation (the note's row says so, or its cancellation event is
// stored); a valid one does not.
TEST_F(Relatorios, CancelledDanfeAndDacteCarryTheMark) {
  REQUIRE_TOOL("pdftotext");
  NotaRecebida(880061, 2, kChaveNFe, Fixture("nfe-proc.xml"));
  db_.Execute("UPDATE NFE SET NFE_SITUACAO = 'C' WHERE NFE_ID = 880061;");
  NotaRecebida(880062, 2, kChaveCTe, Fixture("cte-proc.xml"), "C");
  db_.Execute("INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO) VALUES "
              "(880062, 880062, 181);");
  NotaRecebida(880063, 2, kChaveNFe, Fixture("nfe-proc.xml"));
  const struct {
    std::string pedido, arquivo, marca;
    bool cancelado;
  } casos[] = {{"getDanfe/880061/CANC1", "CANC1-nfe.pdf", "NF-E CANCELADA", true},
               {"getDacte/880062/CANC2", "CANC2-cte.pdf", "CT-E CANCELADO", true},
               {"getDanfe/880063/VALIDA", "VALIDA-nfe.pdf", "CANCELAD", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pedido);
    auto r = Get(c.pedido);
    ASSERT_TRUE(Sucess(r)) << r.body;
    const std::string text = Squeeze(PdfText(Folder("2") / c.arquivo));
    if (c.cancelado)
      EXPECT_NE(text.find(c.marca), std::string::npos) << text;
    else
      EXPECT_EQ(text.find(c.marca), std::string::npos) << text;
  }
}

// An item's amounts are never split across lines of their cell, however
// long (a seven-digit total), and its quantity and unit value keep the
// places the note gives them (ten for the unit value), never rounded.
TEST_F(Relatorios, DanfeItemAmountsWholeWithTheNotesOwnDecimals) {
  REQUIRE_TOOL("pdftotext");
  std::string xml = Fixture("nfe-proc.xml");
  for (const auto& [de, para] :
       {std::pair<std::string, std::string>{"<qCom>120.0000</qCom><vUnCom>105.5000000000</vUnCom><vProd>12660.00</vProd>",
                                            "<qCom>10000000.0000</qCom><vUnCom>0.1234567890</vUnCom><vProd>1234567.89</vProd>"},
        {"<vBC>12660.00</vBC><pICMS>12.00</pICMS><vICMS>1519.20</vICMS>",
         "<vBC>1234567.89</vBC><pICMS>12.00</pICMS><vICMS>148148.15</vICMS>"}}) {
    const auto p = xml.find(de);
    ASSERT_NE(p, std::string::npos) << de;
    xml.replace(p, de.size(), para);
  }
  NotaRecebida(880064, 2, kChaveNFe, xml);
  auto r = Get("getDanfe/880064/ITENS");
  ASSERT_TRUE(Sucess(r)) << r.body;
  const std::string text = PdfText(Folder("2") / "ITENS-nfe.pdf");
  for (const char* s : {"1.234.567,89", "0,1234567890", "10.000.000,0000", "148.148,15"})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  // The other item's ten places, zeros past the fourth, show four.
  EXPECT_NE(text.find("89,9000"), std::string::npos) << text;
  EXPECT_EQ(text.find("89,90000"), std::string::npos) << text;
}

// The DACTE's cargo quantities with their decimals and units, and the
// sender's address with its complement.
TEST_F(Relatorios, DacteCargoWithUnitsAndSenderComplement) {
  REQUIRE_TOOL("pdftotext");
  std::string xml = Fixture("cte-proc.xml");
  const std::string de = "<xLgr>RODOVIA DO SOL</xLgr><nro>1500</nro>";
  ASSERT_NE(xml.find(de), std::string::npos);
  xml.replace(xml.find(de), de.size(), de + "<xCpl>GALPÃO 3</xCpl>");
  NotaRecebida(880065, 2, kChaveCTe, xml, "C");
  auto r = Get("getDacte/880065/CARGA");
  ASSERT_TRUE(Sucess(r)) << r.body;
  const std::string text = Squeeze(PdfText(Folder("2") / "CARGA-cte.pdf"));
  for (const char* s : {"856,5000 KG", "160,0000 UNIDADE", "RODOVIA DO SOL, 1500 - GALPÃO 3 - PRAIA DE ITAPARICA"})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
}

// The DANFSE of an ABRASF note fills the DPS's issue and the ISSQN's
// taxation from the note, and prints the description once, in its block.
TEST_F(Relatorios, DanfseAbrasfWithRpsIssueTaxationAndDescriptionOnce) {
  REQUIRE_TOOL("pdftotext");
  db_.Execute("INSERT INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA, NFSTM_NUMERO, NFSTM_CNPJ_EMIT, NFSTM_SITUACAO, "
              "NFSTM_OUTRAS_INFO) VALUES (880066, 2, '91', '27135790000179', 'R', 'Reforma do telhado do galpão');");
  const std::string abrasf =
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse><Numero>91</Numero>"
      "<DataEmissao>2025-01-23T11:00:00</DataEmissao><PrestadorServico><IdentificacaoPrestador><CpfCnpj><Cnpj>"
      "27135790000179</Cnpj></CpfCnpj></IdentificacaoPrestador><RazaoSocial>PRESTADOR ABRASF LTDA</RazaoSocial>"
      "</PrestadorServico><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico><Rps><IdentificacaoRps>"
      "<Numero>55</Numero><Serie>A</Serie></IdentificacaoRps><DataEmissao>2025-01-22</DataEmissao></Rps>"
      "<Servico><Valores><ValorServicos>410.00</ValorServicos></Valores><Discriminacao>Reforma do telhado do galpão"
      "</Discriminacao><ExigibilidadeISS>1</ExigibilidadeISS></Servico><Tomador><IdentificacaoTomador><CpfCnpj><Cnpj>"
      "11444777000161</Cnpj></CpfCnpj></IdentificacaoTomador><RazaoSocial>COMERCIO EXEMPLO DE VILA VELHA LTDA"
      "</RazaoSocial></Tomador></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse>"
      "</CompNfse>";
  db_.Execute("INSERT INTO NFS_TOMADOS_XML (NFSTMDS_XML_ID, NFSTMDS_XML_FK_NFS, NFSTMDS_XML_ARQUIVO) VALUES "
              "(880066, 880066, " + Hex(abrasf) + ");");
  auto r = Get("getDanfse/880066/ABRASF");
  ASSERT_TRUE(Sucess(r)) << r.body;
  const std::string text = Squeeze(PdfText(Folder("2") / "ABRASF-nfse.pdf"));
  for (const char* s : {"22/01/2025", "Exigível", "55"})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  EXPECT_EQ(Vezes(text, "Reforma do telhado do galpão"), 1u) << text;
}

TEST_F(Relatorios, DocumentRequestsThatMustBeRefusedLeaveNoFile) {
  NotaRecebida(880041, 1, kChaveNFe, Fixture("nfe-proc.xml"));   // company 1 is no party of this note
  NotaRecebida(880042, 2, kChaveNFe, "");                         // no XML anywhere
  NotaRecebida(880043, 2, kChaveNFe, Fixture("cte-proc.xml"));   // a CT-e stored for an NF-e row
  NotaRecebida(880044, 2, kChaveResumo, Fixture("nfe-proc.xml"));  // another note's XML
  NotaRecebida(880045, 2, kChaveNFe, "<nfeProc><NFe><infNFe");    // not XML
  db_.Execute("INSERT INTO NFS_TOMADOS (NFSTM_ID, NFSTM_FK_EMPRESA) VALUES (880046, 1);"
              "INSERT INTO NFS_TOMADOS_XML (NFSTMDS_XML_ID, NFSTMDS_XML_FK_NFS, NFSTMDS_XML_ARQUIVO) VALUES "
              "(880046, 880046, " + Hex(Fixture("nfse-nacional.xml")) + ");");
  const struct {
    const char* path;
    int status;
  } casos[] = {
      {"getDanfe/999999/X", 404},         {"getDacte/999999/X", 404},     {"getDanfse/999999/X", 404},
      {"getDanfeSaida/999999/X", 404},    {"getDanfe/880041/X", 403},     {"getDanfe/880042/X", 404},
      {"getDanfe/880043/X", 422},         {"getDacte/880043/X", 409},     {"getDanfe/880044/X", 409},
      {"getDanfe/880045/X", 422},         {"getDanfse/880046/X", 403},    {"getDanfe/abc/X", 400},
      {"getDanfe/880041/..", 400},        {"getDanfe/880041/../X", 400},  {"getDanfe/880041", 400},
      {"getDanfe/880041/a.b", 400},       {"getRelatorio/1/X", 404},
  };
  for (const auto& c : casos) {
    auto r = Get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path << ": " << r.body;
    EXPECT_EQ(r.body.rfind("ERRO: ", 0), 0u) << c.path << ": " << r.body;
    EXPECT_EQ(r.body.find("Sucess:"), std::string::npos) << c.path;
  }
  EXPECT_TRUE(RenderedFiles().empty());
  EXPECT_EQ(service_.Handle("POST", "TdmReport/getDanfe/880041/X", "").status, 405);
}

// ---- reports ----

class RelatoriosNotas : public Relatorios {
 protected:
  RelatoriosNotas() {
    db_.Execute(
        "CREATE TABLE IF NOT EXISTS NFE_EVENTOS (NFE_EVENTOS_ID INTEGER PRIMARY KEY, NFE_EVENTOS_FK_NFE INTEGER, "
        "NFE_EVENTOS_FK_TP_EVENTO INTEGER, NFE_EVENTOS_DATA_HORA DATETIME);"
        "INSERT INTO CATEGORIA (CAT_ID, CAT_FK_EMPRESA, CAT_DESCRICAO) VALUES (880, 2, 'MERCADORIAS');"
        "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_SERIE, NFE_DATA_EMISSAO, NFE_CNPJ_EMIT, "
        "NFE_RAZAO_EMIT, NFE_CHAVE, NFE_SITUACAO, NFE_SIT_MANIFESTO, NFE_TIPO, NFE_VALOR, NFE_FK_CATEGORIA) VALUES "
        "(880101, 2, 4101, '1', '2025-01-15 09:30:00', '61585865000151', 'DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA', "
        "'" + std::string(kChaveNFe) + "', 'A', 'F', 'N', 16345.67, 880),"
        "(880102, 2, 4102, '1', '2025-01-20 10:00:00', '60746948000112', 'METALURGICA VALE DO PARAIBA S/A', "
        "'32250160746948000112550010000041021000000011', 'A', 'F', 'N', 1200.10, NULL),"
        "(880103, 2, 4103, '2', '2025-01-28 16:00:00', '60586582000151', 'INDUSTRIA PAULISTA DE EMBALAGENS S/A', "
        "'35250160586582000151550020000041031000000012', 'C', 'S', 'N', 857.00, NULL),"
        "(880104, 2, 4104, '1', '2025-02-03 08:00:00', '60586582000151', 'FORA DO PERIODO', "
        "'35250260586582000151550010000041041000000013', 'A', 'S', 'N', 99.99, NULL),"
        "(880105, 1, 5001, '1', '2025-01-10 08:00:00', '60586582000151', 'NOTA DA EMPRESA 1', "
        "'35250160586582000151550010000050011000000014', 'A', 'S', 'N', 77.00, NULL);"
        "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, NFE_EVENTOS_DATA_HORA) "
        "VALUES (880101, 880101, 184, '2025-01-16 11:12:13'), (880102, 880102, 184, '2025-01-21 08:00:00');");
  }

  // The simple report's select, as the management window builds it, escaped for the path.
  static std::string SelectSimples(int empresa = 2) {
    return TCNUtils::adjustParameter(
        "SELECT N.*, '0' AS selecionar, CAT_DESCRICAO,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizada'"
        "     WHEN N.NFE_SITUACAO = 'C' THEN 'Cancelada'     WHEN N.NFE_SITUACAO = 'D' THEN 'Denegada'     END AS "
        "NFSITUACAO,      CASE         WHEN N.NFE_SIT_MANIFESTO = 'S'  THEN 'Não Manifestada'     WHEN "
        "N.NFE_SIT_MANIFESTO = 'F'  THEN 'Confirmada'     END AS NFATUAL    FROM dbo.NFE N LEFT OUTER JOIN CATEGORIA "
        "ON(CAT_ID = NFE_FK_CATEGORIA) WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = " + std::to_string(empresa) +
        " AND NFE_DATA_EMISSAO BETWEEN '01.01.2025 00:00:00' AND '31.01.2025 23:59:59' ORDER BY NFE_NUMERO");
  }
  static std::string SelectConfirmadas() {
    return TCNUtils::adjustParameter(
        "SELECT N.*,      CASE       WHEN N.NFE_SITUACAO = 'A' THEN 'Autorizada'     END AS NFSITUACAO,      CASE"
        "         WHEN N.NFE_SIT_MANIFESTO = 'F'  THEN 'Confirmada'     END AS NFATUAL,        NFE_EVENTOS_DATA_HORA, "
        "     CAT_DESCRICAO FROM dbo.NFE N LEFT OUTER JOIN dbo.NFE_EVENTOS EV ON(EV.NFE_EVENTOS_FK_NFE = N.NFE_ID  AND "
        "EV.NFE_EVENTOS_FK_TP_EVENTO = 184) LEFT OUTER JOIN CATEGORIA  ON(CAT_ID = NFE_FK_CATEGORIA AND CAT_FK_EMPRESA "
        "= N.NFE_FK_EMPRESA) WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = 2 AND\tEV.NFE_EVENTOS_DATA_HORA BETWEEN "
        "'01.01.2025 00:00:00' AND '31.01.2025 23:59:59' AND EV.NFE_EVENTOS_FK_TP_EVENTO = 184  AND  "
        "N.NFE_SIT_MANIFESTO = 'F'  ORDER BY NFE_DATA_EMISSAO");
  }

  // Cells of the first sheet of a workbook: "A1" -> text (shared strings
  // resolved; a formula cell gives "=FORMULA|cached value").
  static std::map<std::string, std::string> Cells(const std::string& xlsx) {
    std::map<std::string, std::string> cells;
    std::vector<std::string> shared;
    std::string sheet;
    for (const auto& e : platform::UnzipBytes(xlsx)) {
      if (e.name == "xl/sharedStrings.xml") {
        central::report::XmlTree t(e.data);
        for (const auto& si : t.Root().Children("si")) shared.push_back(si.Text());
      } else if (e.name == "xl/worksheets/sheet1.xml") {
        sheet = e.data;
      }
    }
    central::report::XmlTree t(sheet);
    for (const auto& c : t.Root().Descendants("c")) {
      std::string v = c.Text("v");
      if (c.Attr("t") == "s") v = shared.at(std::stoul(v));
      if (c.Child("f")) v = "=" + c.Text("f") + "|" + v;
      cells[c.Attr("r")] = v;
    }
    return cells;
  }
};

TEST_F(RelatoriosNotas, SimpleReportAsLandscapePdfWithCompanyPeriodRowsAndTotals) {
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfinfo");
  auto r = Get("GetRelatorioSimples/2/123456ABCDEF/" + SelectSimples() + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "123456ABCDEF.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(reporttest::PdfPageSize(pdf), "841.89 x 595.28");
  auto text = Squeeze(PdfText(pdf));
  for (const std::string& s :
       {std::string("Relatório de NF-e Recebidas"), std::string("COMERCIO EXEMPLO DE VILA VELHA LTDA"),
        std::string("11.444.777/0001-61"), std::string("Período: 01/01/2025 a 31/01/2025"), std::string("4101"),
        std::string("4102"), std::string("4103"), std::string("16.345,67"), std::string("1.200,10"),
        std::string("857,00"), std::string("Cancelada"), std::string("Confirmada"), std::string("MERCADORIAS"),
        std::string("Total de notas: 3 (2 válida(s))"), std::string("Valor total das notas válidas: R$ 17.545,77"),
        std::string("Notas canceladas (fora do total): 1 - R$ 857,00"), std::string(kChaveNFe)})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  EXPECT_EQ(text.find("FORA DO PERIODO"), std::string::npos);
  EXPECT_EQ(text.find("NOTA DA EMPRESA 1"), std::string::npos);
}

// The columns are as wide as what they show: the categories and the
// issuers' names beside the whole access key, each drawn whole and in the
// size of the other cells, not made smaller nor cut, in both reports.
TEST_F(RelatoriosNotas, CategoriasENomesInteirosNoTamanhoDasOutrasCelulas) {
  REQUIRE_TOOL("pdftotext");
  db_.Execute(
      "UPDATE CATEGORIA SET CAT_DESCRICAO = 'MERCADORIAS PARA REVENDA' WHERE CAT_ID = 880;"
      "INSERT INTO CATEGORIA (CAT_ID, CAT_FK_EMPRESA, CAT_DESCRICAO) VALUES (881, 2, 'MANUTENÇÃO E REPAROS'),"
      " (882, 2, 'MATERIAL DE ESCRITÓRIO');"
      "UPDATE NFE SET NFE_FK_CATEGORIA = 881 WHERE NFE_ID = 880102;"
      "UPDATE NFE SET NFE_FK_CATEGORIA = 882 WHERE NFE_ID = 880103;");
  const struct {
    std::string caminho, arquivo;
    std::vector<std::string> textos;
  } relatorios[] = {
      {"GetRelatorioSimples/2/LARGURAS/" + SelectSimples() + "/01.01.2025/31.01.2025", "LARGURAS.pdf",
       {"MERCADORIAS PARA REVENDA", "MANUTENÇÃO E REPAROS", "MATERIAL DE ESCRITÓRIO",
        "INDUSTRIA PAULISTA DE EMBALAGENS S/A", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", "Autorizada",
        "Cancelada", "Não Manifestada"}},
      {"GetRelatorioConfirmadas/2/LARGURASCONF/" + SelectConfirmadas() + "/01.01.2025/31.01.2025",
       "LARGURASCONF.pdf",
       {"MERCADORIAS PARA REVENDA", "MANUTENÇÃO E REPAROS", "DISTRIBUIDORA CAPIXABA DE ALIMENTOS LTDA", "Autorizada",
        "16/01/2025 11:12:13"}},
  };
  for (const auto& r : relatorios) {
    SCOPED_TRACE(r.arquivo);
    ASSERT_TRUE(Sucess(Get(r.caminho)));
    const auto pdf = Folder("2") / r.arquivo;
    const auto texto = Squeeze(PdfText(pdf));
    EXPECT_EQ(texto.find("…"), std::string::npos) << texto;
    // The height of a cell's word: that of the access key of the first row;
    // only the rows' words are looked at.
    const auto palavras = reporttest::PdfPalavras(pdf);
    double altura = 0, topo = 0;
    for (const auto& w : palavras)
      if (w.texto == kChaveNFe && altura == 0) {
        altura = w.y1 - w.y0;
        topo = w.y0 - 1;
      }
    ASSERT_GT(altura, 0);
    for (const std::string& t : r.textos) {
      EXPECT_NE(texto.find(t), std::string::npos) << "falta \"" << t << "\" em:\n" << texto;
      std::istringstream partes(t);
      for (std::string parte; partes >> parte;) {
        bool achou = false;
        for (const auto& w : palavras)
          if (w.texto == parte && w.y0 >= topo) {
            achou = true;
            EXPECT_NEAR(w.y1 - w.y0, altura, 0.05) << parte << " foi desenhada menor";
          }
        EXPECT_TRUE(achou) << parte;
      }
    }
  }
}

TEST_F(RelatoriosNotas, ManyNotesMakeAReportOfSeveralPagesWithTheTotalsOnTheLast) {
  REQUIRE_TOOL("pdftotext");
  std::string sql = "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_DATA_EMISSAO, NFE_TIPO, NFE_VALOR) VALUES ";
  for (int i = 0; i < 80; ++i)
    sql += std::string(i ? "," : "") + "(" + std::to_string(881000 + i) + ", 2, " + std::to_string(7000 + i) +
           ", '2025-01-05 10:00:00', 'N', 10)";
  db_.Execute(sql + ";");
  auto r = Get("GetRelatorioSimples/2/MUITAS/" + SelectSimples() + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto pdf = Folder("2") / "MUITAS.pdf";
  int pages = reporttest::PdfPages(pdf);
  ASSERT_GE(pages, 2);
  auto last = Squeeze(PdfText(pdf, pages));
  EXPECT_NE(last.find("Total de notas: 83"), std::string::npos) << last;
  EXPECT_NE(last.find("Valor total das notas válidas: R$ 18.345,77"), std::string::npos) << last;
  EXPECT_NE(last.find("Notas canceladas (fora do total): 1 - R$ 857,00"), std::string::npos) << last;
  EXPECT_NE(last.find("Página " + std::to_string(pages) + " de " + std::to_string(pages)), std::string::npos);
  auto all = Squeeze(PdfText(pdf));
  for (int i = 0; i < 80; ++i) EXPECT_NE(all.find(std::to_string(7000 + i)), std::string::npos) << 7000 + i;
}

TEST_F(RelatoriosNotas, ExcelReportsAreRealWorkbooksWithTheRowsAndATotalFormula) {
  auto r = Get("GetRelatorioSimplesExcel/2/PLANILHA/" + SelectSimples() + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto reply = json::parse(r.body);
  auto cells = Cells(platform::DecodeBase64(reply["EXCEL"].get<std::string>()));
  EXPECT_EQ(cells["A1"], "Relatório de NF-e Recebidas");
  EXPECT_EQ(cells["A3"], "Período: 01/01/2025 a 31/01/2025");
  EXPECT_EQ(cells["A5"], "Número");
  EXPECT_EQ(cells["J5"], "Valor (R$)");
  EXPECT_EQ(cells["A6"], "4101");
  EXPECT_EQ(cells["A7"], "4102");
  EXPECT_EQ(cells["A8"], "4103");
  EXPECT_EQ(cells.count("A9"), 0u);
  EXPECT_EQ(cells["F6"], kChaveNFe);
  EXPECT_EQ(cells["G8"], "Cancelada");
  EXPECT_EQ(cells["J6"], "16345.67");
  EXPECT_EQ(cells["C6"], "45672");  // 15/01/2025 as a date serial
  // The total is of the valid notes; the cancelled one has a line of its own.
  EXPECT_EQ(cells["A10"], "Total de notas: 3");
  EXPECT_EQ(cells["I10"], "Valor total das notas válidas");
  const std::string validas = "=SUMIF(G6:G8,\"<>Cancelada\",J6:J8)|";
  ASSERT_EQ(cells["J10"].rfind(validas, 0), 0u) << cells["J10"];
  EXPECT_NEAR(std::stod(cells["J10"].substr(validas.size())), 17545.77, 1e-6);
  EXPECT_EQ(cells["A11"], "Notas canceladas (fora do total): 1");
  const std::string canceladas = "=SUMIF(G6:G8,\"Cancelada\",J6:J8)|";
  ASSERT_EQ(cells["J11"].rfind(canceladas, 0), 0u) << cells["J11"];
  EXPECT_NEAR(std::stod(cells["J11"].substr(canceladas.size())), 857.0, 1e-6);
  // A workbook is not left on the server.
  EXPECT_TRUE(RenderedFiles().empty());

  auto c = Get("GetRelatorioConfirmadasExcel/2/CONF/" + SelectConfirmadas() + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(c)) << c.body;
  auto conf = Cells(platform::DecodeBase64(json::parse(c.body)["EXCEL"].get<std::string>()));
  EXPECT_EQ(conf["A1"], "Relatório de NF-e Confirmadas");
  EXPECT_EQ(conf["D5"], "Confirmação");
  EXPECT_EQ(conf["A6"], "4101");
  EXPECT_EQ(conf["A7"], "4102");
  EXPECT_EQ(conf.count("A8"), 0u);
  EXPECT_EQ(conf["D6"].substr(0, 5), "45673");  // 16/01/2025 11:12:13
  EXPECT_NEAR(std::stod(conf["J9"].substr(conf["J9"].find('|') + 1)), 17545.77, 1e-6);
}

TEST_F(RelatoriosNotas, ConfirmedReportAsPdf) {
  REQUIRE_TOOL("pdftotext");
  auto r = Get("GetRelatorioConfirmadas/2/CONFPDF/" + SelectConfirmadas() + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto text = Squeeze(PdfText(Folder("2") / "CONFPDF.pdf"));
  for (const std::string& s : {std::string("Relatório de NF-e Confirmadas"), std::string("16/01/2025 11:12:13"),
                               std::string("21/01/2025 08:00:00"), std::string("Total de notas: 2"),
                               std::string("Valor total: R$ 17.545,77")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  EXPECT_EQ(text.find("4103"), std::string::npos);
}

// A confirmed note cancelled afterwards stays in the confirmed report,
// marked, out of the total of the valid notes (PDF and workbook).
TEST_F(RelatoriosNotas, ConfirmedReportKeepsACancelledNoteOutOfTheTotal) {
  REQUIRE_TOOL("pdftotext");
  db_.Execute("UPDATE NFE SET NFE_SIT_MANIFESTO = 'F' WHERE NFE_ID = 880103;"
              "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, "
              "NFE_EVENTOS_DATA_HORA) VALUES (880103, 880103, 184, '2025-01-29 09:00:00');");
  // The management window's select names the cancelled situation too.
  const std::string select = platform::ReplaceAll(
      SelectConfirmadas(), TCNUtils::adjustParameter("THEN 'Autorizada'"),
      TCNUtils::adjustParameter("THEN 'Autorizada'     WHEN N.NFE_SITUACAO = 'C' THEN 'Cancelada'"));
  auto r = Get("GetRelatorioConfirmadas/2/CONFCANC/" + select + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto text = Squeeze(PdfText(Folder("2") / "CONFCANC.pdf"));
  for (const std::string& s : {std::string("4103"), std::string("Cancelada"), std::string("Total de notas: 3"),
                               std::string("Valor total das notas válidas: R$ 17.545,77"),
                               std::string("Notas canceladas (fora do total): 1 - R$ 857,00")})
    EXPECT_NE(text.find(s), std::string::npos) << "falta \"" << s << "\" em:\n" << text;
  auto x = Get("GetRelatorioConfirmadasExcel/2/CONFCANCX/" + select + "/01.01.2025/31.01.2025");
  ASSERT_TRUE(Sucess(x)) << x.body;
  auto cells = Cells(platform::DecodeBase64(json::parse(x.body)["EXCEL"].get<std::string>()));
  EXPECT_NEAR(std::stod(cells["J10"].substr(cells["J10"].find('|') + 1)), 17545.77, 1e-6) << cells["J10"];
  EXPECT_NEAR(std::stod(cells["J11"].substr(cells["J11"].find('|') + 1)), 857.0, 1e-6) << cells["J11"];
}

// The header says what was asked: a search by number runs over every date,
// and the header says so instead of printing the window's period.
TEST_F(RelatoriosNotas, HeaderOfASearchByNumberNamesNoPeriod) {
  REQUIRE_TOOL("pdftotext");
  const std::string select = TCNUtils::adjustParameter(
      "SELECT N.*, '0' AS selecionar, CAT_DESCRICAO FROM dbo.NFE N LEFT OUTER JOIN CATEGORIA ON(CAT_ID = "
      "NFE_FK_CATEGORIA) WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = 2 AND NFE_NUMERO LIKE '%410%'  ORDER BY "
      "NFE_NUMERO");
  auto r = Get("GetRelatorioSimples/2/PORNUMERO/" + select + "/01.03.2025/31.03.2025");
  ASSERT_TRUE(Sucess(r)) << r.body;
  auto text = Squeeze(PdfText(Folder("2") / "PORNUMERO.pdf"));
  EXPECT_NE(text.find("Pesquisa por Número: 410 - todas as datas"), std::string::npos) << text;
  EXPECT_EQ(text.find("Período"), std::string::npos) << text;
  EXPECT_EQ(text.find("01/03/2025"), std::string::npos) << text;
  for (const char* n : {"4101", "4102", "4103", "4104"}) EXPECT_NE(text.find(n), std::string::npos) << n;
  auto x = Get("GetRelatorioSimplesExcel/2/PORNUMEROX/" + select + "/01.03.2025/31.03.2025");
  ASSERT_TRUE(Sucess(x)) << x.body;
  EXPECT_EQ(Cells(platform::DecodeBase64(json::parse(x.body)["EXCEL"].get<std::string>()))["A3"],
            "Pesquisa por Número: 410 - todas as datas");
}

TEST_F(RelatoriosNotas, ReportRequestsThatMustBeRefused) {
  auto sel = SelectSimples();
  auto esc = [](const std::string& s) { return TCNUtils::adjustParameter(s); };
  const struct {
    std::string path;
    int status;
  } casos[] = {
      // selects that fail: an unknown table, a write, two statements, a sequence
      {"GetRelatorioSimples/2/R1/" + esc("SELECT * FROM NAO_EXISTE") + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioSimplesExcel/2/R2/" + esc("SELECT * FROM NFE WHERE NFE_COLUNA_INEXISTENTE = 1") + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioSimples/2/R3/" + esc("DELETE FROM NFE") + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioConfirmadas/2/R4/" + esc("SELECT * FROM NFE; DELETE FROM NFE") + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioConfirmadas/2/R5/" + esc("SELECT NEXT VALUE FOR GERA_ID_PRODUTO AS ID") + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioSimples/2/R5b/" + esc("SELECT EMP_RAZAO, EMP_CNPJ FROM EMPRESA") + "/01.01.2025/31.01.2025", 400},
      // another company's notes, an unknown company, bad ids, names and dates
      {"GetRelatorioSimples/2/R6/" + SelectSimples(1) + "/01.01.2025/31.01.2025", 403},
      {"GetRelatorioSimples/999/R7/" + sel + "/01.01.2025/31.01.2025", 404},
      {"GetRelatorioSimples/x/R8/" + sel + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioSimples/2/R.9/" + sel + "/01.01.2025/31.01.2025", 400},
      {"GetRelatorioSimples/2/R10/" + sel + "/31.02.2025/31.01.2025", 400},
      {"GetRelatorioSimples/2/R11/" + sel + "/2025-01-01/31.01.2025", 400},
      {"GetRelatorioSimples/2/R12/" + sel, 400},
  };
  auto sequencia = db_.Query("SELECT SEQ_PROXIMO FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_PRODUTO'");
  for (const auto& c : casos) {
    auto r = Get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path << ": " << r.body;
    EXPECT_EQ(r.body.rfind("ERRO: ", 0), 0u) << r.body;
    EXPECT_EQ(r.body.find("Sucess:"), std::string::npos) << c.path;
  }
  EXPECT_TRUE(RenderedFiles().empty());
  EXPECT_EQ(db_.Query("SELECT COUNT(*) AS N FROM NFE WHERE NFE_ID >= 880101")[0]["N"], 5);
  EXPECT_EQ(db_.Query("SELECT SEQ_PROXIMO FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_PRODUTO'"), sequencia);
  // A select that finds nothing is a report that says so, not a failure.
  auto vazio = Get("GetRelatorioSimples/1/VAZIO/" + esc("SELECT * FROM NFE WHERE NFE_FK_EMPRESA = 1 AND 1 = 2") +
                   "/01.01.2025/31.01.2025");
  EXPECT_TRUE(Sucess(vazio)) << vazio.body;
}

// Through the program's own client and the stand-in process: the reply the
// window looks for, and the PDF fetched from the address it opens.
TEST(RelatoriosHttps, TheClientGetsSucessAndThePdfIsServedOnTheSamePort) {
  REQUIRE_TOOL("curl");
  testsupport::CentralServer server;
  {
    central::CentralDatabase db(server.dataDir() / "central.db");
    db.Execute("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_CHAVE, NFE_TIPO) VALUES (880201, 2, '" +
               std::string(kChaveNFe) + "', 'N');"
               "INSERT INTO NFE_XML (NFEXML_ID, NFEXML_FK_NFE, NFEXML_TP_ARQUIVO, NFEXML_ARQUIVO) VALUES "
               "(880201, 880201, '1', " + Hex(Fixture("nfe-proc.xml")) + ");");
  }
  testsupport::ScopedAppHome home;
  server.WriteClientSettings(home.path());
  std::string arquivo = TCNUtils::geraMD5("12345880201");
  TRestEntityTrelvano danfe("TdmReport/getDanfe", false);
  auto reply = danfe.getDanfe("880201", arquivo);
  ASSERT_NE(reply.find("Sucess:"), std::string::npos) << reply;
  std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/Documents/Temp/" +
                    TCNUtils::geraMD5("2") + "/" + arquivo + "-nfe.pdf";
  // Fetched as the program fetches it, with the server's credentials; without them, refused.
  bool ok = false;
  const std::string curl = "curl -sf --cacert " + reporttest::Quote(server.caFile().string()) + " ";
  auto body = reporttest::Run(
      curl + "-u " + reporttest::Quote(std::string(central::kDefaultUser) + ":" + central::kDefaultPassword) + " " + url,
      &ok);
  ASSERT_TRUE(ok) << url;
  EXPECT_EQ(body.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(reporttest::Run("curl -s -o /dev/null -w '%{http_code}' --cacert " +
                            reporttest::Quote(server.caFile().string()) + " " + url),
            "401");
  // A refused request gives the client no "Sucess:".
  EXPECT_EQ(danfe.getDanfe("999999", arquivo).find("Sucess:"), std::string::npos);

  TRestEntityTrelvano excel("TdmReport/GetRelatorioSimplesExcel", false);
  auto rel = excel.getRelatorioConfirmadas(
      "2", "9876", TCNUtils::adjustParameter("SELECT * FROM dbo.NFE N WHERE N.NFE_FK_EMPRESA = 2"), "01.01.2025",
      "31.01.2025");
  ASSERT_NE(rel.find("Sucess:"), std::string::npos) << rel;
  auto bytes = platform::DecodeBase64(json::parse(rel)["EXCEL"].get<std::string>());
  EXPECT_EQ(bytes.rfind("PK", 0), 0u);
}

}  // namespace
