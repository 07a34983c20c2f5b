/*
 * Tests for TLeitor, a string-based XML reader. Text is loaded into Arquivo directly, from a file
 * or from a stream. rExtrai then cuts a tagged block into Grupo and into a numbered level, and
 * rCampo, rAtributo and rCampoCNPJCPF read typed values and attributes out of Grupo. The tests
 * cover how blocks are found by tag form and item number, how each TpcnTipoCampo decodes and
 * converts content, which reads raise, how the stack of saved groups restores Grupo, how the
 * global AoConverterCampoLido hook can take over a conversion, and how files are decoded by their
 * byte order mark.
 */
#include "dfe/core/pcnLeitor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dfe/core/Exceptions.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

namespace core_pcnLeitor_test {

using namespace dfe;
using TC = TpcnTipoCampo;

namespace {

// The two docZip items use double and single quotes, and xMotivo holds an escaped ampersand, so
// one text covers repeated items, both quote styles and entity decoding.
constexpr const char* kRetorno =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
    "<tpAmb>1</tpAmb><verAplic>1.7.6</verAplic><cStat>138</cStat>"
    "<xMotivo>Documento localizado &amp; enviado</xMotivo>"
    "<dhResp>2024-05-10T13:45:00-03:00</dhResp><ultNSU>000000000000123</ultNSU>"
    "<maxNSU>000000000000130</maxNSU>"
    "<loteDistDFeInt>"
    "<docZip NSU=\"000000000000122\" schema=\"resNFe_v1.01.xsd\">H4sIAAA1</docZip>"
    "<docZip NSU='000000000000123' schema='procNFe_v4.00.xsd'>H4sIAAA2</docZip>"
    "</loteDistDFeInt>"
    "</retDistDFeInt>";

}  // namespace

TEST(TLeitor, ReadsNestedBlocksAndRepeatedItems) {
  TLeitor l;
  l.Arquivo = kRetorno;
  // The block found becomes both Grupo and Nivel(1), so the rAtributo and rCampo calls below read
  // from it.
  const std::string raiz = l.rExtrai(1, "retDistDFeInt");
  ASSERT_FALSE(raiz.empty());
  EXPECT_EQ(raiz.rfind("<retDistDFeInt versao=", 0), 0u);
  EXPECT_TRUE(raiz.ends_with("</retDistDFeInt>"));
  EXPECT_EQ(l.rAtributo("versao", "retDistDFeInt"), "1.01");
  EXPECT_EQ(l.rCampo(TC::tcInt, "cStat").AsInteger(), 138);
  EXPECT_EQ(l.rCampo(TC::tcStr, "xMotivo").AsString(), "Documento localizado & enviado");
  // Tag names match without regard to case. A tag that is absent reads as an empty string, not an
  // error.
  EXPECT_EQ(l.rCampo(TC::tcStr, "XMOTIVO").AsString(), "Documento localizado & enviado");
  EXPECT_EQ(l.rCampo(TC::tcStr, "naoExiste").AsString(), "");
  EXPECT_EQ(l.rCampo(TC::tcInt64, "ultNSU").AsInteger(), 123);
  // The -03:00 offset is not applied; the value keeps the clock time 13:45 as written.
  EXPECT_DOUBLE_EQ(l.rCampo(TC::tcDatHor, "dhResp").AsDateTime(),
                   platform::EncodeDateTime(2024, 5, 10, 13, 45, 0));

  ASSERT_FALSE(l.rExtrai(2, "loteDistDFeInt").empty());
  // The fourth argument picks which docZip to return, counting from 1.
  const std::string doc1 = l.rExtrai(3, "docZip", "", 1);
  EXPECT_EQ(doc1, "<docZip NSU=\"000000000000122\" schema=\"resNFe_v1.01.xsd\">H4sIAAA1</docZip>");
  EXPECT_EQ(l.rAtributo("schema", "docZip"), "resNFe_v1.01.xsd");
  EXPECT_EQ(l.rCampo(TC::tcStr, "docZip").AsString(), "H4sIAAA1");  // content after the attributes

  const std::string doc2 = l.rExtrai(3, "docZip", "", 2);
  EXPECT_EQ(doc2, "<docZip NSU='000000000000123' schema='procNFe_v4.00.xsd'>H4sIAAA2</docZip>");
  EXPECT_EQ(l.rAtributo("NSU", "docZip"), "000000000000123");  // single quotes
  // A successful extraction also replaces Grupo, which is why the rAtributo just above read the
  // second item's NSU.
  EXPECT_EQ(l.Grupo, doc2);

  // Item 3 of two: empty, Grupo emptied, the level keeps its previous block.
  EXPECT_EQ(l.rExtrai(3, "docZip", "", 3), "");
  EXPECT_EQ(l.Grupo, "");
  EXPECT_EQ(l.Nivel(3), doc2);
  EXPECT_EQ(l.rExtrai(2, "naoExiste"), "");
}

// The block runs from the start tag ("<tag>" preferred to "<tag " and then
// "<tag:") to the first closing tag ("</tag>", else "</tag:").
TEST(TLeitor, BlocksByTheFormsOfTheirTags) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Each text is searched for tag a; the spaces around " a " are ignored. In the sixth case the
  // first "</a>" comes before "<a>", so nothing is found even though a complete block follows.
  const Caso casos[] = {
      {"<r><a x='1'>1</a></r>", "<a x='1'>1</a>"},
      {"<a x='1'>1<a>2</a></a>", "<a>2</a>"},
      {"<a:b>1</a>", "<a:b>1</a>"},
      {"<a>1</a:x>", "<a>1</a:"},
      {"<ab>1</ab><a>2</a>", "<a>2</a>"},
      {"<b>1</a><a>2</a>", ""},
      {"<a>sem fim", ""},
  };
  for (const auto& c : casos) {
    TLeitor l;
    l.Arquivo = c.texto;
    EXPECT_EQ(l.rExtrai(1, " a "), c.esperado) << c.texto;
    EXPECT_EQ(l.Grupo, c.esperado) << c.texto;
  }

  // Repeated blocks one after the other: each search starts where the last
  // closing tag ended; none follows a prefixed one.
  const std::string_view texto = "<l><d n='1'>1</d><d>2</d></l>";
  // LocalizarBloco returns the block and seguinte, the offset just past its closing tag in the
  // view it was given. The second view begins at "<d>2</d></l>", so seguinte is 8, the length of
  // "<d>2</d>".
  auto b = LocalizarBloco(texto, "d");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bloco, "<d n='1'>1</d>");
  b = LocalizarBloco(texto.substr(b->seguinte), "d");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->bloco, "<d>2</d>");
  EXPECT_EQ(b->seguinte, 8u);
  EXPECT_EQ(LocalizarBloco("<d>1</d:x>", "d")->seguinte, std::string_view::npos);
  EXPECT_FALSE(LocalizarBloco("</l>", "d"));
}

TEST(TLeitor, LevelsOutsideTheListRaise) {
  TLeitor l;
  l.Arquivo = "<a>1</a>";
  // Only levels 1 to 10 are accepted; 0 and 11 raise EVORuException.
  EXPECT_NO_THROW(l.rExtrai(10, "a"));
  EXPECT_THROW(l.rExtrai(11, "a"), EVORuException);
  EXPECT_THROW(l.rExtrai(0, "a"), EVORuException);
}

TEST(TLeitor, StartAndEndTagsMayDiffer) {
  TLeitor l;
  l.Arquivo = "<x><ini>1</ini><meio>2</meio><fim>3</fim></x>";
  // With an end tag given, the block runs from "<ini>" through "</fim>". It therefore spans the
  // sibling meio, which rCampo can read from Grupo.
  EXPECT_EQ(l.rExtrai(1, "ini", "fim"), "<ini>1</ini><meio>2</meio><fim>3</fim>");
  EXPECT_EQ(l.rCampo(TC::tcInt, "meio").AsInteger(), 2);
}

TEST(TLeitor, TypedReads) {
  struct Caso {
    TC Tipo;
    const char* Conteudo;
    TValorCampo Esperado;
  };
  // tcStr trims and decodes named, decimal and hexadecimal entities, but keeps an unknown entity
  // and a lone ampersand as written; tcEsp leaves entities undecoded. tcInt reads 99999999999 as
  // 0, while tcInt64 keeps it. Decimals accept a comma or a point. Date-times accept ISO or
  // day/month/year forms with T or a space and drop fractions and zone, and a date alone gives
  // midnight.
  const Caso casos[] = {
      {TC::tcStr, "  a &lt;b&gt; &#65;&#x42; &Aacute;&ccedil; &nbsp;x&euro; &apos;q&apos; &bogus; & fim ",
       "a <b> AB Áç  x€ 'q' &bogus; & fim"},
      {TC::tcEsp, "a &amp; b", "a &amp; b"},
      {TC::tcInt, "-5", int64_t{5}},
      {TC::tcInt, "", int64_t{0}},
      {TC::tcInt, "99999999999", int64_t{0}},
      {TC::tcInt64, "99999999999", int64_t{99999999999}},
      {TC::tcDe2, "1234.56", 1234.56},
      {TC::tcDe2, "1234,56", 1234.56},
      {TC::tcDe2, "", 0.0},
      {TC::tcDe4, "abc", 0.0},
      {TC::tcDat, "2024-05-10", platform::EncodeDate(2024, 5, 10)},
      {TC::tcDat, "", 0.0},
      {TC::tcDatCFe, "20240510", platform::EncodeDate(2024, 5, 10)},
      {TC::tcDatVcto, "10/05/2024", platform::EncodeDate(2024, 5, 10)},
      {TC::tcDatBol, "10052024", platform::EncodeDate(2024, 5, 10)},
      {TC::tcDatHor, "2024-05-10T13:45:00-03:00", platform::EncodeDateTime(2024, 5, 10, 13, 45, 0)},
      {TC::tcDatHor, "2024-05-10 13:45", platform::EncodeDateTime(2024, 5, 10, 13, 45, 0)},
      {TC::tcDatHor, "10/05/2024 13:45:09", platform::EncodeDateTime(2024, 5, 10, 13, 45, 9)},
      {TC::tcDatHor, "10/05/2024T13:45:09.123", platform::EncodeDateTime(2024, 5, 10, 13, 45, 9)},
      {TC::tcDatHor, "2024-05-10", platform::EncodeDate(2024, 5, 10)},
      {TC::tcDatHorCFe, "20240510134509", platform::EncodeDateTime(2024, 5, 10, 13, 45, 9)},
      {TC::tcHor, "13:45:09", platform::EncodeTime(13, 45, 9)},
      {TC::tcHorCFe, "134509", platform::EncodeTime(13, 45, 9)},
  };
  for (const auto& c : casos) {
    TLeitor l;
    l.Grupo = std::string("<g><v>") + c.Conteudo + "</v></g>";
    const TValorCampo v = l.rCampo(c.Tipo, "v");
    // Decimal, date and time kinds are held as double, so they are compared within 1e-9; other
    // kinds must match exactly.
    if (const auto* d = std::get_if<double>(&c.Esperado.Dados()))
      EXPECT_NEAR(v.AsFloat(), *d, 1e-9) << c.Conteudo;
    else
      EXPECT_EQ(v, c.Esperado) << c.Conteudo;
  }
}

TEST(TLeitor, ImpliedDecimals) {
  TLeitor l;
  // Decimal kinds read the digits as an integer scaled by their decimal count: 12345 as tcDe2 is
  // 12345 / 100 = 123.45, and 5 as tcDe4 is 5 / 10000 = 0.0005.
  l.FloatIsIntString = true;
  l.Grupo = "<v>12345</v><w>5</w>";
  EXPECT_DOUBLE_EQ(l.rCampo(TC::tcDe2, "v").AsFloat(), 123.45);
  EXPECT_DOUBLE_EQ(l.rCampo(TC::tcDe4, "w").AsFloat(), 0.0005);
}

TEST(TLeitor, UnreadableKindsAndMalformedDatesRaise) {
  TLeitor l;
  l.Grupo = "<v>abc</v><d>2024-13-40</d><h>1x:00:00</h>";
  // tcBoolStr and tcDe1 are kinds rCampo does not convert. The EVORuException message names the
  // tag upper-cased, then the raw content. A malformed date or time raises EConvertError instead.
  try {
    l.rCampo(TC::tcBoolStr, "v");
    FAIL() << "expected an exception";
  } catch (const EVORuException& e) {
    EXPECT_STREQ(e.what(), "Tag <V> com conteúdo inválido. abc");
  }
  EXPECT_THROW(l.rCampo(TC::tcDe1, "v"), EVORuException);
  EXPECT_THROW(l.rCampo(TC::tcDat, "d"), EConvertError);
  EXPECT_THROW(l.rCampo(TC::tcHor, "h"), EConvertError);
}

TEST(TLeitor, StopTag) {
  TLeitor l;
  l.Grupo = "<a><x>1</x></a><b><y>2</y></b><y>3</y>";
  EXPECT_EQ(l.rCampo(TC::tcStr, "y", "b").AsString(), "");  // y comes after the stop tag
  EXPECT_EQ(l.rCampo(TC::tcStr, "x", "b").AsString(), "1");
  // When the stop tag is absent, the whole group is searched.
  EXPECT_EQ(l.rCampo(TC::tcStr, "x", "naoHa").AsString(), "1");
}

TEST(TLeitor, CnpjOrCpf) {
  TLeitor l;
  // A CNPJ holding only a blank counts as missing, so the CPF is returned instead.
  l.Grupo = "<dest><CNPJ> </CNPJ><CPF>52998224725</CPF></dest>";
  EXPECT_EQ(l.rCampoCNPJCPF(), "52998224725");
  l.Grupo = "<dest><CNPJ>11222333000181</CNPJ></dest>";
  EXPECT_EQ(l.rCampoCNPJCPF(), "11222333000181");
}

TEST(TLeitor, Attributes) {
  TLeitor l;
  // A CDATA value comes back unwrapped but with its entities kept, while a plain value has them
  // decoded. Spaces around '=' are allowed. An empty, missing or unnamed attribute reads as an
  // empty string.
  l.Grupo = "<evento versao=\"1.00\"><infEvento Id=\"ID21021035\" vazio=\"\" cd='<![CDATA[a&amp;b]]>' "
            "esp = \"x &amp; y\"></infEvento></evento>";
  EXPECT_EQ(l.rAtributo("versao"), "1.00");
  EXPECT_EQ(l.rAtributo("Id", "infEvento"), "ID21021035");
  EXPECT_EQ(l.rAtributo("vazio", "infEvento"), "");
  EXPECT_EQ(l.rAtributo("cd", "infEvento"), "a&amp;b");
  EXPECT_EQ(l.rAtributo("esp", "infEvento"), "x & y");
  EXPECT_EQ(l.rAtributo("faltando"), "");
  EXPECT_EQ(l.rAtributo(""), "");
}

TEST(TLeitor, GroupStack) {
  TLeitor l;
  l.Arquivo = "<a><b>1</b></a>";
  // On an empty stack, GroupRestore falls back to Arquivo.
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, l.Arquivo);
  l.rExtrai(1, "b");
  l.GroupStore();
  l.rExtrai(1, "a");
  // GroupRestore(false) copies the top entry back without removing it, so the next plain
  // GroupRestore still gets "<b>1</b>" and pops it. The restore after that finds the stack empty
  // again.
  l.GroupRestore(false);
  EXPECT_EQ(l.Grupo, "<b>1</b>");
  l.Grupo.clear();
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, "<b>1</b>");
  l.GroupRestore();
  EXPECT_EQ(l.Grupo, l.Arquivo);
  // PosLast gives the 1-based position of the last occurrence, or 0 when absent: the second "ab"
  // starts at index 3, so 4.
  EXPECT_EQ(TLeitor::PosLast("ab", "abxab"), 4u);
  EXPECT_EQ(TLeitor::PosLast("zz", "abxab"), 0u);
}

TEST(TLeitor, ConversionHookMayTakeOver) {
  TLeitor l;
  l.Grupo = "<v>abc</v><w>7</w>";
  // The hook is global, so it is reset at the end of the test. It receives the tag upper-cased,
  // hence "V". When it sets tratado its value is used; otherwise the normal conversion runs, as
  // the read of w shows.
  AoConverterCampoLido = [](TC tipo, const std::string& tag, const std::string& conteudo, TValorCampo& r,
                            bool& tratado) {
    if (tipo == TC::tcBoolStr && tag == "V") {
      r = conteudo == "abc";
      tratado = true;
    }
  };
  EXPECT_EQ(l.rCampo(TC::tcBoolStr, "v"), TValorCampo(true));
  EXPECT_EQ(l.rCampo(TC::tcInt, "w").AsInteger(), 7);
  AoConverterCampoLido = nullptr;
}

TEST(TLeitor, LoadsFilesByTheirByteOrderMark) {
  testsupport::TempDir dir;
  struct Caso {
    const char* Nome;
    std::string Bytes;
  };
  // Each case holds the same two lines in a different encoding or line-break style, and each must
  // load as the same UTF-8 text with CRLF line ends, a final one included. The UTF-16 strings are
  // given length 34 explicitly because their zero bytes would end a C string early.
  const Caso casos[] = {
      {"utf8-bom", "\xEF\xBB\xBF<a>Ação</a>\n<b/>"},
      {"utf8", "<a>Ação</a>\r\n<b/>\r\n"},
      {"cp1252", "<a>A\xE7\xE3o</a>\r<b/>"},
      {"utf16le", std::string("\xFF\xFE<\0a\0>\0A\0\xE7\0\xE3\0o\0<\0/\0a\0>\0\n\0<\0b\0/\0>\0", 34)},
      {"utf16be", std::string("\xFE\xFF\0<\0a\0>\0A\0\xE7\0\xE3\0o\0<\0/\0a\0>\0\n\0<\0b\0/\0>", 34)},
  };
  for (const auto& c : casos) {
    const auto caminho = (dir.path() / c.Nome).string();
    std::ofstream(caminho, std::ios::binary) << c.Bytes;
    TLeitor l;
    EXPECT_TRUE(l.CarregarArquivo(caminho));
    EXPECT_EQ(l.Arquivo, "<a>Ação</a>\r\n<b/>\r\n") << c.Nome;
  }
  TLeitor l;
  EXPECT_THROW(l.CarregarArquivo((dir.path() / "nao-existe.xml").string()), EVORuException);

  std::istringstream stream("<x>1</x>");
  // The stream overload keeps the text as given and appends no CRLF.
  EXPECT_TRUE(l.CarregarArquivo(stream));
  EXPECT_EQ(l.Arquivo, "<x>1</x>");
}

}  // namespace core_pcnLeitor_test
