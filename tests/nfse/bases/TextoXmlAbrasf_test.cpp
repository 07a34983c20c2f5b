/*
 * Checks the ABRASF text helpers: decoding entities in a single pass, removing line breaks, and
 * reading and copying elements that depend on inherited namespace declarations.
 */
#include "nfse/bases/TextoXmlAbrasf.h"

#include <gtest/gtest.h>

#include <string>

#include "dfe/core/XmlDocument.h"

namespace nfse {
namespace {

// One pass only, so "&amp;lt;" becomes "&lt;", never "<". References the tables do not hold, other
// letter case and one cut short stay as written, and bytes that are not valid UTF-8 pass through.
TEST(TextoXmlAbrasf, EntidadesDeUmTextoSaoDecodificadasUmaSoVez) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},  // never "<b>"
      {"&lt;a&gt;x&lt;/a&gt;", "<a>x</a>"},
      {"S&atilde;o Jo&atilde;o &amp;amp; Cia", "São João &amp; Cia"},
      {"&#39;&#45;&quot;&apos;", "'-\"'"},
      {"& solto &x", "& solto &x"},
      // The accented letters, a reference at the very end, one cut short,
      // letter case and references the tables do not hold.
      {"&aacute;&Aacute;&acirc;&Acirc;&atilde;&Atilde;&agrave;&Agrave;&eacute;&Eacute;&ecirc;&Ecirc;",
       "áÁâÂãÃàÀéÉêÊ"},
      {"&iacute;&Iacute;&oacute;&Oacute;&otilde;&Otilde;&ocirc;&Ocirc;&uacute;&Uacute;&uuml;&Uuml;&ccedil;&Ccedil;",
       "íÍóÓõÕôÔúÚüÜçÇ"},
      {"fim &amp;", "fim &"},
      {"&amp", "&amp"},
      {"&&amp;&", "&&&"},
      {"&AMP;&Amp;&nbsp;&#x41;&#65;&#45", "&AMP;&Amp;&nbsp;&#x41;&#65;&#45"},
      {"&lt;&lt;&gt;&gt;", "<<>>"},
      {"\xC3&ccedil;\xFF", "\xC3ç\xFF"},
  };
  for (const auto& c : casos) EXPECT_EQ(DecodificarEntidadesUmaVez(c.entrada), c.esperado) << c.entrada;
}

TEST(TextoXmlAbrasf, QuebrasDeLinhaSaemSemApagarTextoEscapado) {
  // CR, LF, tab and "&#13;" vanish, each <br> form becomes ";" and the escaped "&amp;lt;" is kept.
  EXPECT_EQ(RetirarQuebrasDeLinhaXml("<a>\r\n\tx&#13;y<br>z<br >&amp;lt;w</a>"), "<a>xy;z;&amp;lt;w</a>");
}

TEST(TextoXmlAbrasf, ElementoLevaAsDeclaracoesQueHerda) {
  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml("<r:R xmlns:r=\"urn:r\" xmlns=\"urn:d\"><r:L><C Id=\" x \"><r:N>1 &lt; 2</r:N></C></r:L></r:R>");
  // FilhoOu falls back to its second name when the first is absent, and "L" matches r:L whatever
  // its prefix; the Id value comes back trimmed.
  const dfe::TVORuXmlNode* c = FilhoOu(FilhoOu(doc.Root(), "Nada", "L"), "C", "Outro");
  ASSERT_TRUE(c);
  EXPECT_EQ(AtributoDe(c, "Id"), "x");
  // The copy parses alone and keeps its text's escape.
  dfe::TVORuXmlDocument sozinho;
  // The copy declares the r prefix it inherited, so it parses on its own.
  sozinho.LoadFromXml(XmlCompleto(c));
  EXPECT_EQ(sozinho.Root()->Childrens().FindAnyNs("N")->Content(), "1 < 2");
  EXPECT_NE(XmlCompleto(c).find("xmlns:r=\"urn:r\""), std::string::npos);
}

}  // namespace
}  // namespace nfse
