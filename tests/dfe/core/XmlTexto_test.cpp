/*
 * Tests the text helpers applied to XML replies: escaping, CDATA, prefix stripping, blank and
 * line-break removal, accent removal, decoding raw file bytes, and code-table conversion to and
 * from enums. The three clean-ups are also compared against reference lambdas that apply
 * ReplaceAll step by step. The comparison runs over every text of up to four pieces plus 2000
 * seeded random ones, so the faster implementations must agree with the repeated passes exactly.
 */
#include "dfe/core/XmlTexto.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dfe/core/XmlTipos.h"
#include "platform/Text.h"

using namespace dfe;

TEST(XmlTexto, MarkupEscapingAndCData) {
  // Only < and > are escaped, leaving quotes and "&amp;" alone; the reverse also restores &quot;
  // but keeps "&amp;".
  EXPECT_EQ(EscaparMenorMaior("<a x=\"1\">&amp;</a>"), "&lt;a x=\"1\"&gt;&amp;&lt;/a&gt;");
  EXPECT_EQ(RestaurarMenorMaiorAspas("&lt;a x=&quot;1&quot;&gt;&amp;"), "<a x=\"1\">&amp;");
  EXPECT_EQ(EnvolverEmCDATA("<x/>"), "<![CDATA[<x/>]]>");
  // Every CDATA wrapper is removed with its contents kept in place.
  EXPECT_EQ(RetirarMarcasCDATA("a<![CDATA[b]]>c<![CDATA[d]]>"), "abcd");
}

TEST(XmlTexto, BlanksPrefixesAndLineBreaks) {
  EXPECT_EQ(RetirarEspacosEntreTags("<a>\r\n   <b> x </b>\n</a>"), "<a><b>x</b></a>");
  EXPECT_EQ(RetirarPrefixosPadrao("<ns2:a xmlns:ns2=\"u\" v=\"<tc:x\"><tc:b>m:1</tc:b></ns2:a>"),
            "<a xmlns:ns2=\"u\" v=\"<x\"><b>m:1</b></a>")
      << "a prefix inside an attribute value that starts like a tag is the only thing touched";
  // An attribute name with a known prefix is left untouched.
  EXPECT_EQ(RetirarPrefixosPadrao("<a xmlns:nfse=\"u\" nfse:id=\"1\"/>"), "<a xmlns:nfse=\"u\" nfse:id=\"1\"/>");
  // "&amp;lt;" is dropped whole, so "f&amp;lt;" ends as "f", and both "<br>" and "<br >" become
  // ";".
  EXPECT_EQ(RetirarQuebrasDeLinha("a\r\n\tb&#xD;c&#13;d<br>e<br >f&amp;lt;"), "abcd;e;f");
}

namespace {

// Every text of up to four of the pieces, and longer ones drawn at random.
std::vector<std::string> TextosDosPedacos(const std::vector<std::string>& pedacos) {
  // Each round appends every piece to the texts of the previous round only, so k pieces give 1 + k
  // + k² + k³ + k⁴ texts; for the 11 prefix pieces that is 16105 before the random ones.
  std::vector<std::string> textos{""};
  for (std::size_t inicio = 0, tamanho = 0; tamanho < 4; ++tamanho) {
    const std::size_t fim = textos.size();
    for (std::size_t i = inicio; i < fim; ++i)
      for (const std::string& p : pedacos) textos.push_back(textos[i] + p);
    inicio = fim;
  }
  // A fixed seed draws the same random texts each run, so a failure repeats.
  std::mt19937 sorteio(79);
  for (int n = 0; n < 2000; ++n) {
    std::string t;
    for (int k = 0; k < 12; ++k) t += pedacos[sorteio() % pedacos.size()];
    textos.push_back(t);
  }
  return textos;
}

}  // namespace

// The clean-ups of a whole reply go in one or a few passes over the text;
// each gives what its steps, one pass of ReplaceAll each, gave: where a
// prefix follows another or uncovers a "/" ("<ns1:/ns2:a"), blanks run on
// beside a tag once the line breaks are gone, or dropping one entity makes
// another ("&#x&#xD;D;").
TEST(XmlTexto, LimpezasComoUmaPassadaPorPasso) {
  using platform::ReplaceAll;
  // Each prefix gets one pass in list order, so "<ns2:ns1:a" ends as "<ns1:a": ns1 is handled
  // before removing ns2 uncovers it.
  const auto prefixos = [](std::string s) {
    for (std::string p : {"ns1:", "ns2:", "ns3:", "ns4:", "ns5:", "tc:", "ii:", "p1:", "nfse:", "m:"}) {
      s = ReplaceAll(s, "<" + p, "<");
      s = ReplaceAll(s, "</" + p, "</");
    }
    return s;
  };
  const auto espacos = [](const std::string& t) {
    std::string s = ReplaceAll(ReplaceAll(ReplaceAll(t, "\r\n", ""), "\r", ""), "\n", "");
    // Repeats until nothing changes, since removing a blank can bring another next to a tag: "a
    // <" needs two passes to reach "a<".
    for (std::string antes; antes != s;) {
      antes = s;
      s = ReplaceAll(ReplaceAll(s, " <", "<"), "> ", ">");
    }
    return s;
  };
  const auto quebras = [](std::string s) {
    for (const char* fora : {"\n", "\r", "\t", "&#xD;", "&#xd;", "&#13;", "&amp;lt;", "&amp;gt;"})
      s = ReplaceAll(s, fora, "");
    // Each entity is removed in a single pass, so "&#x&#xD;D;" ends as "&#xD;".
    return ReplaceAll(ReplaceAll(s, "<br >", ";"), "<br>", ";");
  };
  struct TLimpeza {
    const char* nome;
    // Takes string_view so the real helpers can be stored and called directly.
    std::string (*limpar)(std::string_view);
    std::function<std::string(const std::string&)> passoAPasso;
    std::vector<std::string> pedacos;
  };
  const std::vector<TLimpeza> limpezas{
      {"prefixos", &RetirarPrefixosPadrao, prefixos, {"<", "/", "ns1:", "ns2:", "tc:", "nfse:", "m:", "a", ":", ">", "<<"}},
      {"espaços", &RetirarEspacosEntreTags, espacos, {" ", "  ", "<", ">", "a", "\r", "\n", "\r\n", "<a>"}},
      {"quebras", &RetirarQuebrasDeLinha, quebras,
       {"&#x", "D;", "d;", "&#13;", "&", "amp;", "lt;", "\t", "\n", "<br", " >", ">", "&#xD;"}},
  };
  // ASSERT stops at the first mismatch, naming the clean-up and the text.
  for (const TLimpeza& l : limpezas)
    for (const std::string& t : TextosDosPedacos(l.pedacos)) ASSERT_EQ(l.limpar(t), l.passoAPasso(t)) << l.nome << ": " << t;
}

TEST(XmlTexto, ContentCleaning) {
  // Accented Latin letters lose their marks, while Æ, Ø and € stay.
  EXPECT_EQ(RetirarAcentos("Ação é über Ñandú ŞĞ ÆØ €"), "Acao e uber Nandu SG ÆØ €");
  // With the first two flags on, blanks are trimmed and collapsed and accents removed. The third
  // flag turns each "\r\n", "\r" or "\n" into the given separator. With all flags off the text is
  // unchanged.
  EXPECT_EQ(ProcessarConteudoXml("  Ação   x\r\ny\rz\n ", true, true, true, ";"), "Acao x;y;z;");
  EXPECT_EQ(ProcessarConteudoXml("a  b\r\nc", false, false, true, "\n"), "a  b\nc");
  EXPECT_EQ(ProcessarConteudoXml("a\r\nb", false, false, false, ";"), "a\r\nb");
}

TEST(XmlTexto, FileBytesDecodedByByteOrderMark) {
  using namespace std::string_literals;
  struct Caso {
    const char* nome;
    std::string bytes;
    std::string texto;
  };
  // Without a mark, valid UTF-8 is kept and other bytes are read as Windows-1252. A surrogate
  // without its pair is replaced and the next character still read, an odd final byte is dropped,
  // and a mark alone gives "".
  const Caso casos[] = {
      {"utf8 com marca", "\xEF\xBB\xBF<a>ç</a>", "<a>ç</a>"},
      {"utf8 sem marca", "<a>ç</a>", "<a>ç</a>"},
      {"cp1252", "<a>\xE7</a>", "<a>ç</a>"},
      {"utf16le", "\xFF\xFE<\0a\0>\0\xE7\0"s, "<a>ç"},
      {"utf16be", "\xFE\xFF\0<\0a\0>\0\xE7"s, "<a>ç"},
      {"par substituto", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
      {"substituto sozinho", "\xFF\xFE\x3D\xD8x\0"s, "\xEF\xBF\xBDx"},
      {"byte final sem par", "\xFE\xFF\0a\0"s, "a"},
      {"só a marca", "\xFF\xFE", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(DecodificarBytesTexto(c.bytes), c.texto) << c.nome;
}

TEST(XmlTipos, CodeTableConversions) {
  enum class E { a, b, c };
  const std::string_view textos[] = {"X", "y", "y", "ç"};
  const E valores[] = {E::a, E::b, E::c, E::a};
  bool ok = false;
  // Comparison ignores letter case even beyond ASCII, as "Ç" matching "ç" shows, and a miss sets
  // ok to false.
  EXPECT_EQ(TextoToEnumerado(ok, "Y", textos, valores), E::c) << "letter case ignored, last match wins";
  EXPECT_TRUE(ok);
  EXPECT_EQ(TextoToEnumerado(ok, "Ç", textos, valores), E::a);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TextoToEnumerado(ok, " y", textos, valores), E::a) << "no trimming; a miss gives the first value";
  EXPECT_FALSE(ok);
  EXPECT_EQ(EnumeradoToTexto(E::a, textos, valores), "ç") << "last match wins";
  EXPECT_EQ(EnumeradoToTexto(E::c, textos, valores), "y");
  const E semC[] = {E::a, E::b};
  // A value missing from the value table gives "".
  EXPECT_EQ(EnumeradoToTexto(E::c, textos, semC), "");

  EXPECT_EQ(xml::TipoAmbienteToTexto(TVORuTipoAmbiente::taHomologacao), "2");
  EXPECT_EQ(xml::TextoToTipoAmbiente(ok, "2"), TVORuTipoAmbiente::taHomologacao);
  EXPECT_TRUE(ok);
  // An unknown code sets ok to false and still returns taProducao.
  EXPECT_EQ(xml::TextoToTipoAmbiente(ok, "3"), TVORuTipoAmbiente::taProducao);
  EXPECT_FALSE(ok);
}
