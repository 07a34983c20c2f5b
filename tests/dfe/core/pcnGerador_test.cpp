/*
 * Tests TGerador, a text-based XML generator. It appends each group and field directly to the
 * public string ArquivoFormatoXML and collects alert lines in ListaDeAlertas. wGrupo opens or
 * closes a group and maintains the path of open tags returned by TagNivel, which alerts then
 * embed. wCampo formats a value according to its kind, checks presence and length, and writes or
 * skips the element. Settings in Opcoes and the Prefixo field apply only to calls made after they
 * are set. gtAjustarRegistros fills a TXT layout from the fields written so far.
 */
#include "dfe/core/pcnGerador.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dfe/core/Exceptions.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

namespace core_pcnGerador_test {

using namespace dfe;
using TC = TpcnTipoCampo;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One wCampo case: kind, length bounds, occurrence count, value, and the exact XML expected.
struct CasoCampo {
  const char* Nome;
  TC Tipo;
  int Min, Max, Ocorrencias;
  TValorCampo Valor;
  const char* Xml;  // what is written
};

}  // namespace

// A fresh generator per case, and no case may raise an alert. Zero numbers, decimals and dates are
// omitted when occurrences is 0 but written when it is 1 or more. For tcHor a date at midnight
// counts as zero. A 64-bit number given to tcInt, or "4.5", becomes 0. tcDe1 rounds 2.25 up to
// 2.3.
TEST(TGerador, WritesEachKindOfValue) {
  // One fixed timestamp, 2024-05-10 13:45:07, for every date and time kind.
  const double data = platform::EncodeDateTime(2024, 5, 10, 13, 45, 7);
  const CasoCampo casos[] = {
      {"texto", TC::tcStr, 1, 1, 1, "1", "<tpAmb>1</tpAmb>"},
      {"texto aparado", TC::tcStr, 0, 20, 1, "  ab  ", "<tpAmb>ab</tpAmb>"},
      {"texto original", TC::tcStrOrig, 0, 20, 1, " ab ", "<tpAmb>ab</tpAmb>"},
      {"numero de texto", TC::tcInt, 2, 2, 1, 7, "<tpAmb>07</tpAmb>"},
      {"inteiro de texto", TC::tcInt, 0, 9, 1, "42", "<tpAmb>42</tpAmb>"},
      {"inteiro invalido", TC::tcInt, 0, 9, 1, "4.5", "<tpAmb>0</tpAmb>"},
      {"inteiro zero obrigatorio", TC::tcInt, 1, 9, 1, 0, "<tpAmb>0</tpAmb>"},
      {"inteiro zero opcional", TC::tcInt, 1, 9, 0, 0, ""},
      {"inteiro zero com mais ocorrencias", TC::tcInt, 1, 9, 2, 0, "<tpAmb>0</tpAmb>"},
      {"inteiro 64", TC::tcInt64, 0, 20, 1, int64_t{12345678901}, "<tpAmb>12345678901</tpAmb>"},
      {"inteiro 32 estourado", TC::tcInt, 0, 20, 1, int64_t{12345678901}, "<tpAmb>0</tpAmb>"},
      {"numero em texto", TC::tcNumStr, 5, 5, 1, "12", "<tpAmb>00012</tpAmb>"},
      {"decimal 2", TC::tcDe2, 1, 3, 1, 1.5, "<tpAmb>1.50</tpAmb>"},
      {"decimal 7", TC::tcDe7, 1, 15, 1, 1, "<tpAmb>1.0000000</tpAmb>"},
      {"decimal 10", TC::tcDe10, 1, 15, 1, "0.25", "<tpAmb>0.2500000000</tpAmb>"},
      {"decimal 1", TC::tcDe1, 1, 15, 1, 2.25, "<tpAmb>2.3</tpAmb>"},
      {"decimal invalido", TC::tcDe4, 1, 15, 1, "abc", "<tpAmb>0.00</tpAmb>"},
      {"decimal zero opcional", TC::tcDe2, 1, 15, 0, 0.0, ""},
      {"data", TC::tcDat, 10, 10, 1, data, "<tpAmb>2024-05-10</tpAmb>"},
      {"data de texto", TC::tcDat, 10, 10, 1, "2024-05-10", "<tpAmb>2024-05-10</tpAmb>"},
      {"data CFe", TC::tcDatCFe, 8, 8, 1, data, "<tpAmb>20240510</tpAmb>"},
      {"vencimento", TC::tcDatVcto, 10, 10, 1, data, "<tpAmb>10/05/2024</tpAmb>"},
      {"data e hora", TC::tcDatHor, 19, 19, 1, data, "<tpAmb>2024-05-10T13:45:07</tpAmb>"},
      {"data e hora CFe", TC::tcDatHorCFe, 14, 14, 1, data, "<tpAmb>20240510134507</tpAmb>"},
      {"hora", TC::tcHor, 8, 8, 1, data, "<tpAmb>13:45:07</tpAmb>"},
      {"hora CFe", TC::tcHorCFe, 6, 6, 1, data, "<tpAmb>134507</tpAmb>"},
      {"data de boleto", TC::tcDatBol, 8, 8, 1, data, "<tpAmb>10052024</tpAmb>"},
      {"data vazia opcional", TC::tcDat, 10, 10, 0, 0.0, ""},
      {"hora zero opcional", TC::tcHor, 8, 8, 0, platform::EncodeDate(2024, 5, 10), ""},
      {"booleano", TC::tcBoolStr, 4, 5, 1, true, "<tpAmb>true</tpAmb>"},
      {"booleano de texto", TC::tcBoolStr, 4, 5, 1, "False", "<tpAmb>false</tpAmb>"},
      {"especial", TC::tcEsp, 3, 3, 1, " 123 ", "<tpAmb>123</tpAmb>"},
  };
  for (const auto& c : casos) {
    TGerador g;
    // All cases share tag tpAmb, ID A03 and description Ambiente, so only the generated text
    // differs.
    g.wCampo(c.Tipo, "A03", "tpAmb", c.Min, c.Max, c.Ocorrencias, c.Valor, "Ambiente");
    EXPECT_EQ(g.ArquivoFormatoXML, c.Xml) << c.Nome;
    EXPECT_THAT(g.ListaDeAlertas, IsEmpty()) << c.Nome;
  }
}

// Suppression drops the fraction only from whole values. With a minimum of 7, 3.0 is zero-padded
// to eight characters, 0003,000, counting the comma.
TEST(TGerador, DecimalOptions) {
  TGerador g;
  g.Opcoes.SuprimirDecimais = true;
  g.wCampo(TC::tcDe2, "", "vProd", 1, 15, 1, 2.0);
  g.wCampo(TC::tcDe2, "", "vProd", 1, 15, 1, 2.5);
  g.Opcoes.SuprimirDecimais = false;
  g.Opcoes.DecimalChar = ',';
  g.wCampo(TC::tcDe3, "", "qCom", 1, 15, 1, 1234.5678);
  g.wCampo(TC::tcDe3, "", "qCom", 7, 15, 1, 3.0);  // padded to min + 1
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<vProd>2</vProd><vProd>2.50</vProd><qCom>1234,568</qCom><qCom>0003,000</qCom>");
  EXPECT_THAT(g.ListaDeAlertas, IsEmpty());
}

TEST(TGerador, AlertLineForEachKindOfViolation) {
  struct Caso {
    const char* Nome;
    TC Tipo;
    int Min, Max, Ocorrencias;
    TValorCampo Valor;
    const char* Xml;
    std::vector<std::string> Alertas;
  };
  // Alerts embed the open-group path, so each case first opens infNFe and ide. The ID " B02 " and
  // the description are trimmed in the alert text.
  const std::string prefixo = "TAG:<infNFe><ide> ID:B02/";
  // A required empty value alerts only when the minimum is above 0. Length is measured after
  // accent removal, so "Ação" written as "Acao" fits a maximum of 4. An empty required tcEsp gets
  // two alerts, invalid content first.
  const std::vector<Caso> casos = {
      {"vazio obrigatorio", TC::tcStr, 1, 60, 1, "", "<xNome/>",
       {prefixo + "xNome(Razão Social) - Nenhum valor informado."}},
      {"vazio obrigatorio sem minimo", TC::tcStr, 0, 60, 1, "", "<xNome/>", {}},
      {"vazio opcional", TC::tcStr, 1, 60, 0, "", "", {}},
      {"menor que o minimo", TC::tcStr, 2, 60, 1, "A", "<xNome>A</xNome>",
       {prefixo + "xNome(Razão Social) - Tamanho menor que o mínimo permitido [A]."}},
      {"maior que o maximo", TC::tcStr, 1, 15, 1, "ABCDEFGHIJKLMNOP", "<xNome>ABCDEFGHIJKLMNOP</xNome>",
       {prefixo + "xNome(Razão Social) - Tamanho maior que o máximo permitido [ABCDEFGHIJKLMNOP]."}},
      {"maior que o maximo em caracteres", TC::tcStr, 1, 4, 1, "Ação", "<xNome>Acao</xNome>", {}},
      {"decimal maior que o maximo", TC::tcDe2, 1, 3, 1, 12.5, "<xNome>12.50</xNome>",
       {prefixo + "xNome(Razão Social) - Tamanho maior que o máximo permitido [12.5]."}},
      {"especial com letras", TC::tcEsp, 1, 14, 1, "12A", "<xNome>12A</xNome>",
       {prefixo + "xNome(Razão Social) - Conteúdo inválido."}},
      {"especial vazio obrigatorio", TC::tcEsp, 14, 14, 1, "", "<xNome/>",
       {prefixo + "xNome(Razão Social) - Conteúdo inválido.",
        prefixo + "xNome(Razão Social) - Nenhum valor informado."}},
  };
  for (const auto& c : casos) {
    TGerador g;
    g.wGrupo("infNFe", "A01");
    g.wGrupo("ide", "B01");
    // Clearing the text removes the two opening tags from the comparison, while the level path
    // used by alerts is kept.
    g.ArquivoFormatoXML.clear();
    g.wCampo(c.Tipo, " B02 ", "xNome", c.Min, c.Max, c.Ocorrencias, c.Valor, " Razão Social ");
    EXPECT_EQ(g.ArquivoFormatoXML, c.Xml) << c.Nome;
    EXPECT_EQ(g.ListaDeAlertas, c.Alertas) << c.Nome;
  }
}

// Nothing is appended in validate-only mode, yet the empty required xNome still produces its one
// alert.
TEST(TGerador, ValidateOnlyWritesNothing) {
  TGerador g;
  g.Opcoes.SomenteValidar = true;
  g.wCampo(TC::tcStr, "B02", "xNome", 1, 60, 1, "");
  g.wCampo(TC::tcStr, "B03", "xFant", 1, 60, 1, "Loja");
  EXPECT_EQ(g.ArquivoFormatoXML, "");
  EXPECT_EQ(g.ListaDeAlertas.size(), 1u);
}

// A blank-only message is dropped and the description is trimmed. %TAGNIVEL% is empty because no
// group is open.
TEST(TGerador, AlertTemplateAndBlankMessages) {
  TGerador g;
  g.Opcoes.FormatoAlerta = "%ID%|%TAG%|%DESCRICAO%|%MSG%|%TAGNIVEL%";
  g.wAlerta("X1", "tag", "  desc  ", "problema");
  g.wAlerta("X2", "tag", "desc", "   ");
  EXPECT_THAT(g.ListaDeAlertas, ElementsAre("X1|tag|desc|problema|"));
}

// One generator, several switches. The tag is trimmed, and a negative occurrence count writes
// nothing. The filter flag decides whether & is escaped, and trimmed attribute text goes inside
// the opening tag. An empty value with an attribute uses the short form, TagVaziaNoFormatoResumido
// off gives an open-close pair, and Prefixo qualifies both tags.
TEST(TGerador, FieldDetails) {
  TGerador g;
  g.wCampo(TC::tcStr, "A03", "tpAmb   ", 1, 1, 1, "1");                      // tag trimmed
  g.wCampo(TC::tcStr, "", "x", 0, 9, -1, "skip");                            // left out
  g.wCampo(TC::tcStr, "", "x", 0, 9, 1, "a&b", "", false);                   // no filter
  g.wCampo(TC::tcStr, "", "x", 0, 9, 1, "a&b");                              // filtered
  g.wCampo(TC::tcStr, "", "x", 0, 9, 1, "v", "", true, " Id=\"1\" ");       // attribute
  g.wCampo(TC::tcStr, "", "x", 0, 9, 1, "", "", true, "Id=\"2\"");          // empty with attribute
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.wCampo(TC::tcStr, "", "y", 0, 9, 1, "");
  g.Prefixo = "ns:";
  g.wCampo(TC::tcStr, "", "z", 0, 9, 1, "1");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<tpAmb>1</tpAmb><x>a&b</x><x>a&amp;b</x><x Id=\"1\">v</x><x Id=\"2\"/><y></y><ns:z>1</ns:z>");
}

// Text that cannot be read as a date or a boolean raises EConvertError instead of producing an
// alert.
TEST(TGerador, ValuesThatAreNoDateRaise) {
  TGerador g;
  EXPECT_THROW(g.wCampo(TC::tcDat, "", "d", 10, 10, 1, "amanhã"), EConvertError);
  EXPECT_THROW(g.wCampo(TC::tcBoolStr, "", "b", 4, 5, 1, "talvez"), EConvertError);
}

// Opening a group appends "<tag ...>" to the path and raises the indentation level. Closing "/tag"
// removes the last entry and writes the closing tag.
TEST(TGerador, GroupsTrackTheLevelPath) {
  TGerador g;
  g.wGrupo("distDFeInt versao=\"1.01\"", "A01");
  EXPECT_EQ(g.TagNivel(), "<distDFeInt versao=\"1.01\">");
  g.wGrupo("distNSU", "A02");
  EXPECT_EQ(g.TagNivel(), "<distDFeInt versao=\"1.01\"><distNSU>");
  EXPECT_EQ(g.Opcoes.NivelIdentacao(), 2);
  g.wGrupo("/distNSU");
  EXPECT_EQ(g.TagNivel(), "<distDFeInt versao=\"1.01\">");
  EXPECT_EQ(g.Opcoes.NivelIdentacao(), 1);
  EXPECT_EQ(g.ArquivoFormatoXML, "<distDFeInt versao=\"1.01\"><distNSU></distNSU>");

  // A closing det group cuts the path at the first det.
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  // prod is still open when /det arrives, yet both entries leave the path.
  g.wGrupo("/det");
  EXPECT_EQ(g.TagNivel(), "<distDFeInt versao=\"1.01\">");

  // Tags of the ignore list stay out of the path.
  g.SetIgnorarTagNivel("|ignorado|");
  // This group is opened but, being in the list just set, is not added to the path.
  g.wGrupo("ignorado");
  EXPECT_EQ(g.TagNivel(), "<distDFeInt versao=\"1.01\">");
}

// With indentation on, every line ends with CR LF and nested lines start with TamanhoIdentacao
// blanks per level.
TEST(TGerador, IndentedLayout) {
  TGerador g;
  g.Opcoes.IdentarXML = true;
  g.Opcoes.TamanhoIdentacao = 2;
  g.wGrupo("a");
  g.wCampo(TC::tcStr, "", "b", 0, 9, 1, "1");
  g.wCampo(TC::tcStr, "", "c", 0, 9, 1, "");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML, "<a>\r\n  <b>1</b>\r\n  <c/>\r\n</a>\r\n");
}

// The mask is stripped before the digits are checked. With zero filling, 1234567 is padded to
// 00001234567 and still flagged invalid. Without filling, 9 digits become a CPF and 13 a CNPJ,
// each with its own alert plus a combined E02-E03 alert. "TAG: " comes out empty because no group
// is open.
TEST(TGerador, CnpjCpf) {
  struct Caso {
    const char* Nome;
    const char* Documento;
    bool Obrigatorio, PreencheZeros;
    const char* Xml;
    std::vector<std::string> Alertas;
  };
  const std::vector<Caso> casos = {
      {"cpf com pontos", "529.982.247-25", true, true, "<CPF>52998224725</CPF>", {}},
      {"cnpj com mascara", "11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
      {"cpf com 9 digitos", "1234567", true, true, "<CPF>00001234567</CPF>",
       {"TAG: ID:E03/CPF(CPF) - Conteúdo inválido."}},
      {"cpf sem preencher zeros", "529982247", true, false, "<CPF>529982247</CPF>",
       {"TAG: ID:E03/CPF(CPF) - Conteúdo inválido.", "TAG: ID:E02-E03/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
      {"13 digitos", "1122233300018", true, false, "<CNPJ>1122233300018</CNPJ>",
       {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido.", "TAG: ID:E02-E03/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
      {"vazio obrigatorio", "", true, true, "<CNPJ>00000000000000</CNPJ>",
       {"TAG: ID:E02/CNPJ(CNPJ) - Conteúdo inválido."}},
      {"vazio opcional", "", false, true, "", {}},
  };
  for (const auto& c : casos) {
    TGerador g;
    g.wCampoCNPJCPF("E02", "E03", c.Documento, c.Obrigatorio, c.PreencheZeros);
    EXPECT_EQ(g.ArquivoFormatoXML, c.Xml) << c.Nome;
    EXPECT_EQ(g.ListaDeAlertas, c.Alertas) << c.Nome;
  }
}

TEST(TGerador, CnpjAndCpfOfAParty) {
  TGerador g;
  // The valid CNPJ and CPF pass with 1058. "123" keeps its digits and raises the minimum-length
  // and invalid-content alerts, while "999" with 2496 becomes an empty element with no alert.
  g.wCampoCNPJ("C02", "11.222.333/0001-81", 1058, true);
  g.wCampoCPF("C02a", "529.982.247-25", 1058, true);
  g.wCampoCNPJ("C02", "123", 1058, true);
  g.wCampoCNPJ("C02", "999", 2496, true);  // abroad: an empty element
  EXPECT_EQ(g.ArquivoFormatoXML, "<CNPJ>11222333000181</CNPJ><CPF>52998224725</CPF><CNPJ>123</CNPJ><CNPJ/>");
  EXPECT_THAT(g.ListaDeAlertas,
              ElementsAre("TAG: ID:C02/CNPJ(CNPJ(MF)) - Tamanho menor que o mínimo permitido [123].",
                          "TAG: ID:C02/CNPJ(CNPJ(MF)) - Conteúdo inválido."));
}

TEST(TGerador, SavesTheTextWithALineEnd) {
  testsupport::TempDir dir;
  TGerador g;
  g.wGrupo("a");
  g.wGrupo("/a");
  const std::string caminho = (dir.path() / "msg.xml").string();
  // SalvarArquivo writes the text followed by CR LF. A path inside a missing directory raises
  // EVORuException rather than returning false.
  EXPECT_TRUE(g.SalvarArquivo(caminho));
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream conteudo;
  conteudo << f.rdbuf();
  EXPECT_EQ(conteudo.str(), "<a></a>\r\n");
  EXPECT_THROW(g.SalvarArquivo((dir.path() / "nao-existe" / "msg.xml").string()), EVORuException);
}

// Record A takes VERSAO from the versao attribute of infNFe, and its ID field stays empty. Record
// B gets cUF and cNF written after ide opens. The cUF written before ide does not appear in record
// A, which has no such field. The records are joined with CR LF.
TEST(TGerador, TxtLayoutFillsTheRecordFields) {
  TGerador g;
  g.LayoutArquivoTXT = {"<A01>A|VERSAO¨|ID¨", "<B01>B|CUF¨|CNF¨"};
  g.wGrupo("infNFe versao=\"4.00\"", "A01");
  g.wCampo(TC::tcStr, "B02", "cUF", 2, 2, 1, "35");
  g.wGrupo("ide", "B01");
  g.wCampo(TC::tcStr, "B02", "cUF", 2, 2, 1, "35");
  g.wCampo(TC::tcStr, "B03", "cNF", 8, 8, 1, "12345678");
  g.gtAjustarRegistros("NFe35");
  EXPECT_EQ(g.ArquivoFormatoTXT, "A|4.00|\r\nB|35|12345678\r\n");
}

}  // namespace core_pcnGerador_test
