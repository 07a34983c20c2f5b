/*
 * Tests the XML reading helpers. ObterConteudoDoNo converts a node's text to a TValorCampo
 * according to a field kind. The attribute, CNPJ/CPF and signature readers are tested on the same
 * kind of documents. TVORuXmlReader loads a file or stream into Arquivo, which a subclass's LerXml
 * then parses. Table-driven cases go into one document through Valores, where child vN holds case
 * N, and LerCasos looks up each case by index and passes the converted value to a per-test check.
 * The reader test writes differently encoded files into a temporary directory and checks the text
 * each load leaves.
 */
#include "dfe/core/XmlReader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dfe/core/pcnSignature.h"
#include "platform/DateTime.h"
#include "support/TempDir.h"

using namespace dfe;
using TC = TVORuTipoCampo;

namespace {

// A document whose root holds one element per case, named v0, v1, ...
class Valores {
 public:
  // Builds one XML string and loads it once, so case i's content sits in element vi; contents are
  // concatenated unescaped, so a case's text is parsed as markup.
  explicit Valores(const std::vector<std::string>& contents) {
    std::string xml = "<r>";
    for (std::size_t i = 0; i < contents.size(); ++i)
      xml += "<v" + std::to_string(i) + ">" + contents[i] + "</v" + std::to_string(i) + ">";
    doc_.LoadFromXml(xml + "</r>");
  }
  // Looks children up by name, so the index must match the order of the contents given to the
  // constructor.
  TVORuXmlNode* operator[](std::size_t i) { return doc_.Root()->Childrens().Find("v" + std::to_string(i)); }

 private:
  // Nodes handed out by operator[] come from this document, so they are used only while the
  // Valores object exists.
  TVORuXmlDocument doc_;
};

// Reads each case's content as its kind and hands the value to `check`.
template <class Caso, class Check>
void LerCasos(const std::vector<Caso>& casos, Check check) {
  std::vector<std::string> conteudos;
  for (const auto& c : casos) conteudos.push_back(c.conteudo);
  // All cases share one document, built once before the loop.
  Valores v(conteudos);
  for (std::size_t i = 0; i < casos.size(); ++i) {
    // Labels any failure with the raw content, since the loop alone gives no hint which case
    // failed.
    SCOPED_TRACE(casos[i].conteudo);
    // The expected value's type differs per test (TValorCampo or double), which is why the case
    // and check types are template parameters.
    check(ObterConteudoDoNo(v[i], casos[i].tipo), casos[i].esperado);
  }
}

}  // namespace

TEST(ObterConteudoDoNo, TextAndIntegerKinds) {
  struct Caso {
    std::string conteudo;
    TC tipo;
    TValorCampo esperado;
  };
  // Text kinds are trimmed. tcInt ignores the '.' and '-' in "1.234-5", giving 12345, and gives 0
  // for text without digits, for empty text and for "99999999999", which only tcInt64 reads whole.
  // tcBool is true only for "true" in any letter case, so "1" is false.
  const std::vector<Caso> casos = {
      {"  texto  ", TC::tcStr, "texto"},   {" orig ", TC::tcStrOrig, "orig"},
      {"007", TC::tcNumStr, "007"},        {"123", TC::tcEsp, "123"},
      {"135", TC::tcInt, 135},             {"1.234-5", TC::tcInt, 12345},
      {"abc", TC::tcInt, 0},               {"", TC::tcInt, 0},
      {"99999999999", TC::tcInt, 0},       {"99999999999", TC::tcInt64, int64_t{99999999999}},
      {"true", TC::tcBool, true},          {"TRUE", TC::tcBool, true},
      {"1", TC::tcBool, false},            {"", TC::tcBool, false},
  };
  LerCasos(casos, [](const TValorCampo& lido, const auto& esperado) { EXPECT_EQ(lido, esperado); });
}

TEST(ObterConteudoDoNo, DecimalsWithPointCommaAndImpliedPlaces) {
  struct Caso {
    std::string conteudo;
    TC tipo;
    double esperado;
  };
  // Either '.' or ',' serves as decimal mark, and with both present the last one is the decimal
  // mark, so "1.234,56" and "1,234.56" both give 1234.56; unparseable or empty text gives 0.
  const std::vector<Caso> casos = {
      {"1234.56", TC::tcDe2, 1234.56}, {"1234,56", TC::tcDe2, 1234.56}, {"1.234,56", TC::tcDe2, 1234.56},
      {"1,234.56", TC::tcDe2, 1234.56}, {"0.0001", TC::tcDe4, 0.0001}, {"abc", TC::tcDe2, 0},
      {"", TC::tcDe10, 0},
  };
  LerCasos(casos, [](const TValorCampo& lido, const auto& esperado) { EXPECT_DOUBLE_EQ(lido.AsFloat(), esperado); });

  // With SetFloatIsIntString the text is an integer whose last N digits are decimals for tcDeN:
  // "12345" as tcDe2 is 123.45, "5" as tcDe3 is 0.005, empty is 0, and a comma throws.
  Valores inteiros({"12345", "5", "", "12,5"});
  for (int i = 0; i < 4; ++i) inteiros[i]->SetFloatIsIntString(true);
  EXPECT_DOUBLE_EQ(ObterConteudoDoNo(inteiros[0], TC::tcDe2).AsFloat(), 123.45);
  EXPECT_DOUBLE_EQ(ObterConteudoDoNo(inteiros[1], TC::tcDe3).AsFloat(), 0.005);
  EXPECT_DOUBLE_EQ(ObterConteudoDoNo(inteiros[2], TC::tcDe2).AsFloat(), 0);
  EXPECT_THROW(ObterConteudoDoNo(inteiros[3], TC::tcDe2), EConvertError);
  // Clearing the flag makes the same "12345" read as a plain number again.
  inteiros[0]->SetFloatIsIntString(false);
  EXPECT_DOUBLE_EQ(ObterConteudoDoNo(inteiros[0], TC::tcDe2).AsFloat(), 12345);
}

TEST(ObterConteudoDoNo, DatesAndTimes) {
  using platform::EncodeDate;
  using platform::EncodeDateTime;
  using platform::EncodeTime;
  struct Caso {
    std::string conteudo;
    TC tipo;
    double esperado;
  };
  // Dates take '-' or '/'. tcDatHor keeps the clock time as written and does not apply the
  // "-03:00" offset. "202403" without a day gives the first of the month, and all-zero or empty
  // dates give 0. tcDatCFe/tcHorCFe take packed digits, tcDatVcto takes day/month/year and
  // tcDatUSA takes month/day/year.
  const std::vector<Caso> casos = {
      {"2024-03-05", TC::tcDat, EncodeDate(2024, 3, 5)},
      {"2024/03/05", TC::tcDat, EncodeDate(2024, 3, 5)},
      {"2024-03-05T10:20:30-03:00", TC::tcDatHor, EncodeDateTime(2024, 3, 5, 10, 20, 30)},
      {"2024-03-05 10:20:30", TC::tcDatHor, EncodeDateTime(2024, 3, 5, 10, 20, 30)},
      {"20240305", TC::tcDatCFe, EncodeDate(2024, 3, 5)},
      {"202403", TC::tcDat, EncodeDate(2024, 3, 1)},
      {"0000-00-00", TC::tcDat, 0},
      {"", TC::tcDatHor, 0},
      {"10:20:30", TC::tcHor, EncodeTime(10, 20, 30)},
      {"10:20", TC::tcHor, EncodeTime(10, 20, 0)},
      {"102030", TC::tcHorCFe, EncodeTime(10, 20, 30)},
      {"05/03/2024", TC::tcDatVcto, EncodeDate(2024, 3, 5)},
      {"03/05/2024", TC::tcDatUSA, EncodeDate(2024, 3, 5)},
  };
  LerCasos(casos, [](const TValorCampo& lido, const auto& esperado) { EXPECT_DOUBLE_EQ(lido.AsDateTime(), esperado); });
  // Out-of-range month and day, non-date text and hour 25 throw EConvertError, unlike empty
  // content, which gives 0.
  Valores ruins({"2024-13-45", "ontem", "25:00:00"});
  EXPECT_THROW(ObterConteudoDoNo(ruins[0], TC::tcDat), EConvertError);
  EXPECT_THROW(ObterConteudoDoNo(ruins[1], TC::tcDatHor), EConvertError);
  EXPECT_THROW(ObterConteudoDoNo(ruins[2], TC::tcHor), EConvertError);
}

// A null node gives the empty value of the kind's type: "", 0, a zero date-time or false.
TEST(ObterConteudoDoNo, MissingNodeGivesTheEmptyValueOfEachKind) {
  for (auto tipo : {TC::tcStr, TC::tcEsp, TC::tcNumStr}) EXPECT_EQ(ObterConteudoDoNo(nullptr, tipo), TValorCampo(""));
  EXPECT_EQ(ObterConteudoDoNo(nullptr, TC::tcInt), TValorCampo(0));
  EXPECT_EQ(ObterConteudoDoNo(nullptr, TC::tcInt64), TValorCampo(0));
  EXPECT_EQ(ObterConteudoDoNo(nullptr, TC::tcDe2), TValorCampo(0.0));
  for (auto tipo : {TC::tcDat, TC::tcDatHor, TC::tcHor, TC::tcDatVcto})
    EXPECT_EQ(ObterConteudoDoNo(nullptr, tipo).AsDateTime(), 0.0);
  EXPECT_EQ(ObterConteudoDoNo(nullptr, TC::tcBool), TValorCampo(false));
  EXPECT_EQ(ObterConteudoDoAtributo(nullptr), "");
  EXPECT_EQ(ObterCNPJCPFDoNo(nullptr), "");
}

TEST(ObterConteudoDoNo, AttributesAndDocumentNumbers) {
  TVORuXmlDocument doc;
  doc.LoadFromXml(
      "<r><emit a=\" 7 \"><CNPJ>12345678000195</CNPJ></emit><dest><CNPJ> </CNPJ><CPF>12345678909</CPF></dest>"
      "<outro/></r>");
  auto& kids = doc.Root()->Childrens();
  // Attribute values are trimmed: " 7 " reads "7".
  EXPECT_EQ(ObterConteudoDoAtributo(kids.Find("emit")->Attributes().Items("a")), "7");
  EXPECT_EQ(ObterCNPJCPFDoNo(kids.Find("emit")), "12345678000195");
  // dest's CNPJ holds only a blank, so its CPF is returned instead; an element with neither gives
  // "".
  EXPECT_EQ(ObterCNPJCPFDoNo(kids.Find("dest")), "12345678909");
  EXPECT_EQ(ObterCNPJCPFDoNo(kids.Find("outro")), "");
}

TEST(LerAssinaturaDoNo, ReadsEveryFieldWhateverThePrefix) {
  TVORuXmlDocument doc;
  doc.LoadFromXml(
      "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo>"
      "<ds:Reference URI=\" #NFe123 \"><ds:DigestValue>ZGln</ds:DigestValue></ds:Reference></ds:SignedInfo>"
      "<ds:SignatureValue>c2ln</ds:SignatureValue>"
      "<ds:KeyInfo><ds:X509Data><ds:X509Certificate>Y2VydA==</ds:X509Certificate></ds:X509Data></ds:KeyInfo>"
      "</ds:Signature>");
  // The parts are found under the "ds:" prefix too; the URI is trimmed and the base64 texts are
  // kept exactly as written.
  TSignature s;
  LerAssinaturaDoNo(doc.Root(), s);
  EXPECT_EQ(s.URI(), "#NFe123");
  EXPECT_EQ(s.DigestValue(), "ZGln");
  EXPECT_EQ(s.SignatureValue(), "c2ln");
  EXPECT_EQ(s.X509Certificate(), "Y2VydA==");

  // Missing parts leave their fields empty; a missing node changes nothing.
  TVORuXmlDocument partial;
  partial.LoadFromXml("<Signature><SignatureValue>only</SignatureValue></Signature>");
  TSignature p;
  LerAssinaturaDoNo(partial.Root(), p);
  EXPECT_EQ(p.URI(), "");
  EXPECT_EQ(p.DigestValue(), "");
  EXPECT_EQ(p.SignatureValue(), "only");
  EXPECT_EQ(p.X509Certificate(), "");
  // A null node leaves the values read earlier in place instead of clearing them.
  LerAssinaturaDoNo(nullptr, p);
  EXPECT_EQ(p.SignatureValue(), "only");
}

namespace {

// Minimal reader: LerXml parses whatever CarregarArquivo left in Arquivo and reads cStat as tcInt
// through ObterConteudo.
class LeitorDeTeste : public TVORuXmlReader {
 public:
  bool LerXml() override {
    Document()->LoadFromXml(Arquivo());
    cStat = ObterConteudo(Document()->Root()->Childrens().FindAnyNs("cStat"), TC::tcInt).AsInteger();
    return true;
  }
  // Stays 0 until LerXml runs, and keeps the last value read across later loads.
  int64_t cStat = 0;
};

}  // namespace

TEST(TVORuXmlReader, LoadsFilesAndStreamsAndReads) {
  testsupport::TempDir dir;
  const auto arquivo = (dir.path() / "ret.xml").string();
  {
    std::ofstream out(arquivo, std::ios::binary);
    // Starts with the UTF-8 byte-order mark and mixes "\n" with "\r\n"; after loading, the mark
    // and the trailing newline are gone and each bare "\n" has become "\r\n".
    out << "\xEF\xBB\xBF<ret>\n<cStat>138</cStat>\r\n</ret>\n";
  }
  LeitorDeTeste leitor;
  EXPECT_TRUE(leitor.CarregarArquivo(arquivo));
  EXPECT_EQ(leitor.Arquivo(), "<ret>\r\n<cStat>138</cStat>\r\n</ret>");
  EXPECT_TRUE(leitor.LerXml());
  EXPECT_EQ(leitor.cStat, 138);

  // UTF-16 with its byte-order mark, and Windows-1252 without one.
  {
    std::ofstream out(arquivo, std::ios::binary);
    // The length is passed because the literal contains NUL bytes, where construction from the
    // pointer alone would stop.
    out << std::string("\xFF\xFE<\0a\0>\0\xE7\0<\0/\0a\0>\0", 18);
  }
  leitor.CarregarArquivo(arquivo);
  EXPECT_EQ(leitor.Arquivo(), "<a>ç</a>");
  {
    std::ofstream out(arquivo, std::ios::binary);
    // No mark and a byte that is not valid UTF-8, so the file is read as Windows-1252 and gives
    // the same text.
    out << "<a>\xE7</a>";
  }
  leitor.CarregarArquivo(arquivo);
  EXPECT_EQ(leitor.Arquivo(), "<a>ç</a>");

  std::istringstream stream("xx<ret><cStat>656</cStat></ret>");
  // Two characters are consumed first, showing the stream overload reads from the current
  // position.
  stream.ignore(2);
  EXPECT_TRUE(leitor.CarregarArquivo(stream));
  leitor.LerXml();
  EXPECT_EQ(leitor.cStat, 656);

  // A missing file throws EVORuException rather than returning false.
  EXPECT_THROW(leitor.CarregarArquivo((dir.path() / "nao-existe.xml").string()), EVORuException);
}
