#include "nfse/bases/TextoXmlAbrasf.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "dfe/core/XmlDocument.h"

namespace nfse {
namespace {

TEST(TextoXmlAbrasf, ValoresDasMensagensSaoEscapados) {
  EXPECT_EQ(EscaparValorXml(R"(A&B <c> "d" 'e')"), "A&amp;B &lt;c&gt; &quot;d&quot; &#39;e&#39;");
  EXPECT_EQ(EscaparValorXml("Ação 123"), "Ação 123");
}

TEST(TextoXmlAbrasf, EntidadesSaoDecodificadasUmaSoVez) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"&amp;lt;b&amp;gt;", "&lt;b&gt;"},  // never "<b>"
      {"&lt;a&gt;x&lt;/a&gt;", "<a>x</a>"},
      {"S&atilde;o Jo&atilde;o &amp;amp; Cia", "São João &amp; Cia"},
      {"&#39;&#45;&quot;&apos;", "'-\"'"},
      {"& solto", "& solto"},
  };
  for (const auto& c : casos) EXPECT_EQ(DecodificarEntidadesUmaVez(c.entrada), c.esperado) << c.entrada;
  EXPECT_EQ(DecodificarLetrasAcentuadas("&eacute; &amp; &lt;"), "é &amp; &lt;");
}

TEST(TextoXmlAbrasf, NormatizacaoDaNotaNaoDecodificaAsEntidadesDoXml) {
  EXPECT_EQ(NormatizarEntidadesXml("<a>3 &lt; 5 &amp; R&amp;D &ccedil; &#231; &#xE7; A & B &x</a>"),
            "<a>3 &lt; 5 &amp; R&amp;D ç &#231; &#xE7; A &amp; B &amp;x</a>");
}

// The text of the element at the path below the root of the XML text.
std::string TextoEm(const std::string& xml, std::initializer_list<const char*> caminho) {
  dfe::TVORuXmlDocument doc;
  doc.LoadFromXml(xml);
  const dfe::TVORuXmlNode* no = doc.Root();
  for (const char* nome : caminho) no = no ? no->Childrens().FindAnyNs(nome) : nullptr;
  return no ? no->Content() : std::string("<ausente>");
}

TEST(TextoXmlAbrasf, RespostaEscapadaViraElementosComOsTextosIntactos) {
  // The answer escaped inside "outputXML", its note text holding an escaped
  // "<" and "&" of its own.
  const std::string resposta =
      "<ns2:R xmlns:ns2=\"http://ws\"><outputXML>&lt;?xml version=\"1.0\"?&gt;&lt;X xmlns=\"urn:x\"&gt;&lt;T&gt;3 "
      "&amp;lt; 5 &amp;amp; Jos&amp;eacute;&lt;/T&gt;&lt;/X&gt;</outputXML></ns2:R>";
  const std::string limpo = DesembrulharXmlEscapado(resposta);
  EXPECT_EQ(TextoEm(limpo, {"outputXML", "X", "T"}), "3 < 5 & José") << limpo;
  // A reply with elements already keeps its escapes; only letter entities go.
  const std::string elementos = DesembrulharXmlEscapado("<R><T>Silva &amp; Filhos &lt;3 Jo&atilde;o</T></R>");
  EXPECT_EQ(TextoEm(elementos, {"T"}), "Silva & Filhos <3 João") << elementos;
  // Text that is no XML gets one decoding pass.
  EXPECT_EQ(DesembrulharXmlEscapado("<a>&amp;lt;</b>"), "<a>&lt;</b>");
}

TEST(TextoXmlAbrasf, QuebrasDeLinhaSaemSemApagarTextoEscapado) {
  EXPECT_EQ(RetirarQuebrasDeLinhaXml("<a>\r\n\tx&#13;y<br>z<br >&amp;lt;w</a>"), "<a>xy;z;&amp;lt;w</a>");
}

}  // namespace
}  // namespace nfse
