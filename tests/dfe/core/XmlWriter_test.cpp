/*
 * Tests the XML element writer through a minimal subclass, checking both the node each call
 * produces and the alert lines gathered in ListaDeAlertas. Each case builds elements with
 * AddElement or the CNPJ/CPF helpers. The options object reached through Opcoes() is shared state.
 * Tests change the decimal character, decimal suppression, text filtering, validate-only mode and
 * the alert template between calls, and later calls on the same writer see each change. The last
 * test assembles a namespaced document that holds a signature element, serialises it, and reads
 * the signature back from the node.
 */
#include "dfe/core/XmlWriter.h"

#include <gtest/gtest.h>

#include "dfe/core/XmlReader.h"
#include "dfe/core/pcnSignature.h"
#include "platform/DateTime.h"

using namespace dfe;
using TC = TVORuTipoCampo;

namespace {

// Smallest concrete writer: GerarXml only reports success and CriarOpcoes supplies
// default-constructed options, so the tests see those defaults, such as the alert template checked
// in the first test.
class Writer : public TVORuXmlWriter {
 public:
  bool GerarXml() override { return true; }

 protected:
  std::unique_ptr<TVORuXmlWriterOptions> CriarOpcoes() override { return std::make_unique<TVORuXmlWriterOptions>(); }
};

// Renders an optional node for comparison. A null pointer, which AddElement returns when it writes
// no element, becomes the marker "(none)" used in the case tables.
std::string Outer(const std::unique_ptr<TVORuXmlNode>& n) { return n ? n->OuterXml() : "(none)"; }

// Alert text for a value longer than the maximum. Cases append the offending value in brackets
// after it.
const std::string kMaior = "Tamanho maior que o máximo permitido";

}  // namespace

// The default template fills %ID%, %TAG%, %DESCRICAO% and %MSG% but leaves %TAGNIVEL% as literal
// text here. The description is trimmed, so " Justificativa " becomes "Justificativa".
TEST(TVORuXmlWriter, AlertLinesFollowTheTemplate) {
  Writer w;
  EXPECT_EQ(w.Opcoes().FormatoAlerta, "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
  w.wAlerta("HP01", "xJust", "  Justificativa ", "Nenhum valor informado");
  w.wAlerta("HP02", "x", "d", "   ");  // a blank alert records nothing
  ASSERT_EQ(w.ListaDeAlertas().size(), 1u);
  EXPECT_EQ(w.ListaDeAlertas()[0], "TAG:%TAGNIVEL% ID:HP01/xJust(Justificativa) - Nenhum valor informado.");

  // A new template affects only later alerts. The first stored line keeps its old form and the new
  // alert lands at index 1.
  w.Opcoes().FormatoAlerta = "[%ID%] %MSG%";
  w.wAlerta("A1", "t", "d", "falha");
  EXPECT_EQ(w.ListaDeAlertas()[1], "[A1] falha");
}

// A fresh writer per case, so each case's alert list starts empty.
TEST(TVORuXmlWriter, EachKindOfViolationAddsItsAlert) {
  struct Caso {
    const char* nome;
    TC tipo;
    int min, max, ocorr;
    TValorCampo valor;
    std::string elemento;  // "(none)" when no element
    std::string alerta;    // "" when none
  };
  // Seventy characters, past the maximum of 60 used in the "too long" row.
  const std::string longo(70, 'x');
  // A required empty value still yields an empty element plus an alert, while an optional one
  // yields no element. A negative occurrence count suppresses the element even with a value. A
  // one-character value under a minimum of 5 raises no alert, while three characters do. In the
  // tcDe2 row the alert quotes 1234.5 while the element holds the two-decimal text.
  const std::vector<Caso> casos = {
      {"required empty", TC::tcStr, 2, 60, 1, "", "<t/>", "Nenhum valor informado"},
      {"optional empty", TC::tcStr, 2, 60, 0, "", "(none)", ""},
      {"negative occurrence", TC::tcStr, 0, 60, -1, "abc", "(none)", ""},
      {"too short", TC::tcStr, 5, 60, 1, "abc", "<t>abc</t>", "Tamanho menor que o mínimo permitido [abc]"},
      {"one character is not too short", TC::tcStr, 5, 60, 1, "a", "<t>a</t>", ""},
      {"too long", TC::tcStr, 0, 60, 1, longo, "<t>" + longo + "</t>", kMaior + " [" + longo + "]"},
      {"tcEsp not digits", TC::tcEsp, 0, 10, 1, "12a", "<t>12a</t>", "Conteúdo inválido"},
      {"zero date required", TC::tcDat, 10, 10, 1, 0.0, "<t/>", "Nenhum valor informado"},
      {"decimal too long", TC::tcDe2, 1, 4, 1, 1234.5, "<t>1234.50</t>", kMaior + " [1234.5]"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Writer w;
    // Arguments: kind, alert ID, tag, minimum and maximum length, occurrences, value and the
    // description used in the alert.
    auto e = w.AddElement(c.tipo, "ID9", "t", c.min, c.max, c.ocorr, c.valor, "Desc");
    EXPECT_EQ(Outer(e), c.elemento);
    if (c.alerta.empty()) {
      // The streamed first alert is evaluated only when the check fails, that is when the list is
      // not empty, so the index is then in range.
      EXPECT_TRUE(w.ListaDeAlertas().empty()) << w.ListaDeAlertas()[0];
    } else {
      ASSERT_EQ(w.ListaDeAlertas().size(), 1u);
      EXPECT_EQ(w.ListaDeAlertas()[0], "TAG:%TAGNIVEL% ID:ID9/t(Desc) - " + c.alerta + ".");
    }
  }
}

// Integers are zero-padded to the minimum length, and text that is not a number becomes 0 or a
// zero decimal. A comma is accepted as the input decimal separator. Text is trimmed, inner blank
// runs are collapsed, accents are removed, and a CR LF pair becomes a semicolon.
TEST(TVORuXmlWriter, TextOfEachKind) {
  struct Caso {
    TC tipo;
    int min;
    TValorCampo valor;
    std::string texto;
  };
  // One fixed timestamp, 2024-03-05 07:08:09, feeds every date and time kind, so the expected
  // texts can be read off directly.
  const double data = platform::EncodeDateTime(2024, 3, 5, 7, 8, 9);
  const std::vector<Caso> casos = {
      {TC::tcStr, 0, "  a  b  ", "a b"},
      {TC::tcInt, 3, 7, "007"},
      {TC::tcInt, 0, "x", "0"},
      {TC::tcInt64, 0, int64_t{12345678901}, "12345678901"},
      {TC::tcNumStr, 4, "12", "0012"},
      {TC::tcDe2, 0, 1234.5, "1234.50"},
      {TC::tcDe3, 0, "2,5", "2.500"},
      {TC::tcDe4, 0, "abc", "0.0000"},
      {TC::tcDat, 0, data, "2024-03-05"},
      {TC::tcDatCFe, 0, data, "20240305"},
      {TC::tcDatHor, 0, data, "2024-03-05T07:08:09"},
      {TC::tcHor, 0, data, "07:08:09"},
      {TC::tcHorCFe, 0, data, "070809"},
      {TC::tcDatVcto, 0, "2024-03-05", "05/03/2024"},
      {TC::tcBool, 0, true, "true"},
      {TC::tcBool, 0, false, "false"},
      {TC::tcStr, 0, "Ação\r\nlinha", "Acao;linha"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Writer w;
    // A maximum of 100 with one occurrence keeps these cases free of length alerts, so each one
    // yields an element.
    auto e = w.AddElement(c.tipo, "ID", "t", c.min, 100, 1, c.valor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Content(), c.texto);
  }
}

// One writer throughout, so each option change carries over to every following call.
TEST(TVORuXmlWriter, OptionsChangeTheText) {
  Writer w;
  w.Opcoes().DecimalChar = ',';
  // With ',' as the decimal character, 1234.5 is written 1234,50.
  EXPECT_EQ(w.AddElement(TC::tcDe2, "ID", "v", 0, 15, 1, 1234.5)->Content(), "1234,50");
  // Suppression drops the decimals only for whole values: 12.0 becomes 12, while 12.5 keeps both
  // places.
  w.Opcoes().SuprimirDecimais = true;
  EXPECT_EQ(w.AddElement(TC::tcDe2, "ID", "v", 0, 15, 1, 12.0)->Content(), "12");
  EXPECT_EQ(w.AddElement(TC::tcDe2, "ID", "v", 0, 15, 1, 12.5)->Content(), "12,50");

  // Without the text filter, or with it turned off in the options.
  EXPECT_EQ(w.AddElement(TC::tcStr, "ID", "v", 0, 50, 1, "Ação  x", "", false)->Content(), "Ação  x");
  // Turning off both accent removal and blank collapsing keeps the text as given, matching the
  // unfiltered call just above.
  w.Opcoes().RetirarAcentos = false;
  w.Opcoes().RetirarEspacos = false;
  EXPECT_EQ(w.AddElement(TC::tcStr, "ID", "v", 0, 50, 1, "Ação  x")->Content(), "Ação  x");

  // Only checking: alerts, but no element.
  w.Opcoes().SomenteValidar = true;
  // In validate-only mode a required empty value still raises its alert, but AddElement returns
  // null.
  EXPECT_EQ(w.AddElement(TC::tcStr, "ID", "v", 2, 50, 1, ""), nullptr);
  EXPECT_EQ(w.ListaDeAlertas().size(), 1u);

  // Attribute and default prefix.
  Writer p;
  // The default prefix qualifies the opening and closing tags. The attribute text " moeda = BRL "
  // is trimmed and written as a quoted name=value pair.
  p.SetPrefixoPadrao("nfse");
  auto e = p.AddElement(TC::tcStr, "ID", "Valor", 0, 10, 1, "1", "", true, " moeda = BRL ");
  EXPECT_EQ(e->OuterXml(), "<nfse:Valor moeda=\"BRL\">1</nfse:Valor>");
}

// The template lacks %TAGNIVEL%, so alerts compare as plain text. In these cases 11 and 4 digits
// give CPF, while 14 digits and the empty value give CNPJ. With zero filling a short number is
// padded to the tag's width (1234 becomes 00000001234) and is still reported invalid. Without
// filling it also gets a combined CNPJ-CPF alert naming both IDs.
TEST(TVORuXmlWriter, CnpjAndCpfElements) {
  struct Caso {
    std::string valor;
    bool obrigatorio, zeros;
    std::string elemento;
    std::vector<std::string> alertas;
  };
  const std::vector<Caso> casos = {
      {"123.456.789-09", true, true, "<CPF>12345678909</CPF>", {}},
      {"11.222.333/0001-81", true, true, "<CNPJ>11222333000181</CNPJ>", {}},
      {"1234", true, true, "<CPF>00000001234</CPF>", {"ID2/CPF(CPF) - Conteúdo inválido."}},
      {"", true, true, "<CNPJ>00000000000000</CNPJ>", {"ID1/CNPJ(CNPJ) - Conteúdo inválido."}},
      {"", false, true, "(none)", {}},
      {"1234", true, false, "<CPF>1234</CPF>",
       {"ID2/CPF(CPF) - Conteúdo inválido.", "ID1-ID2/CNPJ-CPF(CNPJ/CPF) - Conteúdo inválido."}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    Writer w;
    w.Opcoes().FormatoAlerta = "%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    EXPECT_EQ(Outer(w.AddElementCNPJCPF("ID1", "ID2", c.valor, c.obrigatorio, c.zeros)), c.elemento);
    EXPECT_EQ(w.ListaDeAlertas(), c.alertas);
  }

  Writer w;
  w.Opcoes().FormatoAlerta = "%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  EXPECT_EQ(Outer(w.AddElementCNPJ("C1", "11.222.333/0001-81")), "<CNPJ>11222333000181</CNPJ>");
  EXPECT_TRUE(w.ListaDeAlertas().empty());
  // A short CNPJ keeps its digits unpadded and raises two alerts, minimum length first and invalid
  // content second. Both use the helper's description "CNPJ(MF)".
  EXPECT_EQ(Outer(w.AddElementCNPJ("C1", "123")), "<CNPJ>123</CNPJ>");
  EXPECT_EQ(w.ListaDeAlertas(), (std::vector<std::string>{"C1/CNPJ(CNPJ(MF)) - Tamanho menor que o mínimo permitido [123].",
                                                           "C1/CNPJ(CNPJ(MF)) - Conteúdo inválido."}));
  // With 2496 as the third argument the value "99" is not checked: the element is empty and no
  // alert is added.
  EXPECT_EQ(Outer(w.AddElementCNPJ("C1", "99", 2496)), "<CNPJ/>");
}

// Empty elements serialise here as open-close pairs, unlike the "<t/>" that OuterXml gave for
// AddElement nodes in the earlier tests.
TEST(TVORuXmlWriter, DocumentAndSignatureElementRoundTrip) {
  Writer w;
  auto root = w.CreateElement("evento", "http://www.portalfiscal.inf.br/nfe");
  root->AppendChild(w.AddElement(TC::tcStr, "HP01", "vazio", 0, 10, 1, ""));
  TSignature s;
  s.SetURI("#ID123");
  s.SetDigestValue("ZGln");
  s.SetSignatureValue("c2ln");
  s.SetX509Certificate("Y2VydA==");
  // AppendChild takes the unique_ptr and returns a raw pointer. The test relies on that pointer
  // staying valid after the root moves into the document, since it reads the signature back
  // through it.
  TVORuXmlNode* sig = root->AppendChild(w.CreateSignatureElement(s));
  w.Document().SetRoot(std::move(root));

  const std::string xml = w.Document().Xml();
  // rfind starting at position 0 can only match at the start. The XML must therefore begin with
  // the namespaced root, the empty child, and the signature header with its canonicalisation,
  // signature method and enveloped transform.
  EXPECT_EQ(xml.rfind("<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\"><vazio></vazio><Signature "
                      "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
                      "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"></CanonicalizationMethod>"
                      "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"></SignatureMethod>"
                      "<Reference URI=\"#ID123\"><Transforms><Transform "
                      "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"></Transform>",
                      0),
            0u)
      << xml;
  // The remaining signature parts only need to appear somewhere in the output: digest method,
  // digest, signature value and certificate, closing both elements.
  EXPECT_NE(xml.find("<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"></DigestMethod>"
                     "<DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue>c2ln</SignatureValue>"
                     "<KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo>"
                     "</Signature></evento>"),
            std::string::npos)
      << xml;

  TSignature lida;
  // Reading the element back must recover the four values set on the signature above.
  LerAssinaturaDoNo(sig, lida);
  EXPECT_EQ(lida.URI(), "#ID123");
  EXPECT_EQ(lida.DigestValue(), "ZGln");
  EXPECT_EQ(lida.SignatureValue(), "c2ln");
  EXPECT_EQ(lida.X509Certificate(), "Y2VydA==");
}
