#include "nfse/bases/LimpezasRetorno.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Text.h"

namespace nfse::limpeza {
namespace {

// Markup of elements is what reads, inside an element, as elements with
// blanks and comments between them (the first instruction aside): text, a
// CDATA section, a second instruction, a document type, a namespace name
// that would not be written back, or anything not well formed is not; an
// answer of thousands of notes reads whole, however the parser gets it.
TEST(LimpezasRetorno, MarcacaoDeElementos) {
  const std::pair<std::string, bool> casos[] = {
      {"<a/>", true},
      {" \r\n <a>x</a>\t<b c=\"1\"/>\n", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true},
      {"<a/><!-- nota --><b/>", true},
      {"<a/>&#32;<b/>", true},
      {"<p:a xmlns:p=\"urn:x\"><p:b/></p:a>", true},
      {"<a/>texto<b/>", false},
      {"<a/>&amp;", false},
      {"<a/><![CDATA[x]]>", false},
      {"<a/><?pi x?><?pi y?>", false},
      {"<!DOCTYPE a><a/>", false},
      {"<a xmlns=\"urn:&lt;x\"/>", false},
      {"<a><b></a>", false},
      {"<a/><b", false},
      {"<a>&nbsp;</a>", false},
      {"texto", false},
      {"", false},
      // Bytes that are not UTF-8, in a section or out of one, also where
      // an instruction's marks inside a section would leave them out of
      // the look: the reading of the answer refuses them.
      {"<a><![CDATA[<?x \xFF ?>]]></a>", false},
      {"<a><b><![CDATA[x<?\xC3?>y]]></b></a>", false},
      {"<a><b><![CDATA[x<?p?>y]]></b></a>", true},
      {"<a><b><![CDATA[x\xFFy]]></b></a>", false},
      {"<a><b><![CDATA[\xC3]]></b></a>", false},
      {"<a><b><![CDATA[\xED\xA0\x80]]></b></a>", false},
      {"<a>\xC3(</a>", false},
      {"<a><b><![CDATA[S\xC3\xA3o]]></b></a>", true},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(entidades::EhMarcacaoDeElementos(texto), esperado) << texto;
  std::string notas;
  for (int i = 0; i < 20000; ++i) notas += "<Nfse><Numero>" + std::to_string(i) + "</Numero><x>Jo&#227;o</x></Nfse>\n";
  EXPECT_TRUE(entidades::EhMarcacaoDeElementos(notas));
  EXPECT_FALSE(entidades::EhMarcacaoDeElementos(notas + "fim<a/>"));
  EXPECT_FALSE(entidades::EhMarcacaoDeElementos(notas.substr(0, notas.size() - 20) + "<a/>"));
}

// Entities are decoded once: an escaped answer, or one in a CDATA section,
// becomes markup, a note text keeps its own escaping, and the result always
// parses.
TEST(LimpezasRetorno, DecodificaUmaVez) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  };
  const Caso casos[] = {
      // an answer escaped inside outputXML, with a note text escaped twice
      {"<r><outputXML>&lt;?xml version=\"1.0\"?&gt;&lt;a&gt;x &amp;lt; y &amp;amp; z&lt;/a&gt;</outputXML></r>",
       "<r><outputXML><a>x &lt; y &amp; z</a></outputXML></r>"},
      // markup already: the note text stays escaped
      {"<a><b>Obra &lt;Bloco A&gt; &amp; anexos</b></a>", "<a><b>Obra &lt;Bloco A&gt; &amp; anexos</b></a>"},
      // letters and a bare ampersand
      {"<a>Jo&atilde;o &amp; Filhos S&A &#45; SP</a>", "<a>João &amp; Filhos S&amp;A - SP</a>"},
      // a note text that looks like a tag but is not a document stays text
      {"<a>&lt;br&gt;linha</a>", "<a>&lt;br&gt;linha</a>"},
      // a whole text escaped without a root of its own
      {"&lt;a&gt;1 &amp;amp; 2&lt;/a&gt;", "<a>1 &amp; 2</a>"},
      // an answer in a CDATA section: its markup, its note texts at their one
      // level of escaping, its letters as characters
      {"<r><outputXML><![CDATA[<?xml version=\"1.0\"?>\n<a>x &lt; y &amp; z &ccedil;</a>]]></outputXML></r>",
       "<r><outputXML>\n<a>x &lt; y &amp; z ç</a></outputXML></r>"},
      // a CDATA section of text that is no document, and comments, are left alone
      {"<a><![CDATA[&lt;x&gt;]]><!-- &amp; --></a>", "<a><![CDATA[&lt;x&gt;]]><!-- &amp; --></a>"},
      {"<a><![CDATA[a < b & c]]></a>", "<a><![CDATA[a < b & c]]></a>"},
      // an answer with a document type would not parse in place: left as it is
      {"<r><![CDATA[<!DOCTYPE a><a/>]]></r>", "<r><![CDATA[<!DOCTYPE a><a/>]]></r>"},
      {"<r>&lt;!DOCTYPE a&gt;&lt;a/&gt;</r>", "<r>&lt;!DOCTYPE a&gt;&lt;a/&gt;</r>"},
  };
  for (const Caso& c : casos) {
    const std::string r = DecodificarEntidadesXml(c.entrada);
    EXPECT_EQ(r, c.esperado) << c.entrada;
    dfe::TVORuXmlDocument doc;
    EXPECT_NO_THROW(doc.LoadFromXml(r)) << r;
  }
}

TEST(LimpezasRetorno, PassosNomeados) {
  EXPECT_EQ(NormatizarEntidadesTexto("<a>&lt;&ccedil;&amp;&x</a>"), "<a>&lt;ç&amp;&amp;x</a>");
  EXPECT_EQ(EscaparEComercialSolto("a & b &amp; &#13; &#x1F; &;"), "a &amp; b &amp; &#13; &#x1F; &amp;;");
  EXPECT_EQ(RemoverDeclaracaoXml("<?xml version=\"1.0\"?><a/>"), "<a/>");
  EXPECT_EQ(RetirarMarcasCDATA("<r><![CDATA[<a>1</a>]]></r>"), "<r><a>1</a></r>");
  EXPECT_EQ(RecodificarUtf8ComDeclaracao("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>S\xE3o</a>"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>São</a>");
  EXPECT_EQ(RecodificarUtf8ComDeclaracao("texto"), "texto");
  EXPECT_EQ(GarantirXmlUtf8("texto"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>texto");
  EXPECT_EQ((ConteudoDoElemento<"return">("<S><ns2:Return a=\"1\">&lt;x/&gt;</ns2:Return></S>")), "&lt;x/&gt;");
  // several escaped elements in a row (no one document) become markup, each
  // note text at its one level of escaping; a text that is no markup stays
  EXPECT_EQ((ConteudoEscapadoDecodificado<"return">(
                "<r><ns2:return>&lt;?xml version=\"1.0\"?&gt;&lt;a&gt;1 &amp;amp;lt; 2&lt;/a&gt;&lt;a/&gt;</ns2:return></r>")),
            "<r><ns2:return><a>1 &amp;lt; 2</a><a/></ns2:return></r>");
  EXPECT_EQ((ConteudoEscapadoDecodificado<"return">("<r><return>a &lt; b</return></r>")),
            "<r><return>a &lt; b</return></r>");
  EXPECT_EQ((ConteudoEscapadoDecodificado<"return">("<r><return><a/></return></r>")), "<r><return><a/></return></r>");
  EXPECT_EQ((ConteudoDoElemento<"return">("<S>nada</S>")), "<S>nada</S>");
  EXPECT_EQ((TrocarQuebrasDeLinha<"|">("a\r\nb\rc\nd")), "a|b|c|d");
  EXPECT_EQ((TrocarQuebrasDeLinha<"|">("  ")), "  ");
  EXPECT_EQ((SubstituirTexto<"&#xd;", "">("a&#xd;b")), "ab");
  EXPECT_EQ(RetirarPrefixosPadrao("<ns2:a><tc:b/></ns2:a>"), "<a><b/></a>");
}

// The steps read a reply in runs between the few places that may change:
// an entity at the very end, markup never closed (a tag, a comment, a CDATA
// section cut short), a ">" or "<" where a plain tag's end is looked for, an
// "&" in a tag, comment or instruction, bytes that are not UTF-8 beside the
// markers, passes whose removals make new occurrences for the passes after
// them, and texts with nothing to change.
TEST(LimpezasRetorno, BordasDosTrechos) {
  using TPasso = std::string (*)(std::string_view);
  struct Caso {
    const char* nome;
    TPasso passo;
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"entidade no fim", &DecodificarEntidadesXml, "<a>x &atilde;", "<a>x ã"},
      {"\"&\" solto no fim", &DecodificarEntidadesXml, "<a>S &", "<a>S &amp;"},
      {"entidade sem \";\" no fim", &DecodificarEntidadesXml, "<a>Jo&atilde", "<a>Jo&amp;atilde"},
      {"texto todo escapado", &DecodificarEntidadesXml, "&lt;a&gt;1&lt;/a&gt;", "<a>1</a>"},
      {"atributos", &DecodificarEntidadesXml, "<a x=\"&atilde;\" y='a > b'>&atilde;</a>",
       "<a x=\"&atilde;\" y='a > b'>ã</a>"},
      {"tag nunca fechada", &DecodificarEntidadesXml, "<a x=&atilde;", "<a x=&atilde;"},
      {"\"<\" dentro da tag", &DecodificarEntidadesXml, "<a <b &atilde;>&atilde;", "<a <b &atilde;>ã"},
      {"\">\" no texto", &DecodificarEntidadesXml, "<a>1 > 0 &amp; 2 &atilde;</a>", "<a>1 > 0 &amp; 2 ã</a>"},
      {"comentário, instrução, declaração", &DecodificarEntidadesXml,
       "<!-- <a> &atilde; --><?pi &atilde; > ?><!x &atilde;>&atilde;", "<!-- <a> &atilde; --><?pi &atilde; > ?><!x &atilde;>ã"},
      {"comentário nunca fechado", &DecodificarEntidadesXml, "<r>&atilde;<!-- &atilde;", "<r>ã<!-- &atilde;"},
      {"CDATA interrompido", &DecodificarEntidadesXml, "<r>&atilde;<![CDATA[<a>&atilde;</a>", "<r>ã<![CDATA[<a>&atilde;</a>"},
      {"CDATA sem o \">\" final", &DecodificarEntidadesXml, "<r><![CDATA[<a>&atilde;</a>]]", "<r><![CDATA[<a>&atilde;</a>]]"},
      {"CDATA da resposta", &DecodificarEntidadesXml, "<r><![CDATA[<a>&atilde;</a>]]></r>", "<r><a>ã</a></r>"},
      {"bytes fora do UTF-8 junto às marcas", &DecodificarEntidadesXml,
       "<r>é&atilde;\xE3<![CDATA[\xE3&]]>é&é</r>", "<r>éã\xE3<![CDATA[\xE3&]]>é&amp;é</r>"},
      {"elementos escapados em sequência", &DecodificarEntidadesXml,
       "<r> &lt;a&gt;&amp;amp;&amp;atilde;&lt;/a&gt;  &lt;b/&gt;</r>", "<r><a>&amp;ã</a>  <b/></r>"},
      {"texto que começa como marcação", &DecodificarEntidadesXml, "<r> &lt;a&gt; &amp; b</r>", "<r> &lt;a&gt; &amp; b</r>"},
      {"nada a decodificar", &DecodificarEntidadesXml, "<a>b</a>\n<c d=\"e\"/>", "<a>b</a>\n<c d=\"e\"/>"},
      {"texto vazio", &DecodificarEntidadesXml, "", ""},
      {"letras e \"&\" solto", &NormatizarEntidadesTexto, "<a>&Ccedil;&#45;&#46;&nbsp;&</a>", "<a>Ç-&#46;&nbsp;&amp;</a>"},
      {"letras junto a bytes fora do UTF-8 e ao CDATA", &NormatizarEntidadesTexto,
       "<a>\xE3&atilde;&é<![CDATA[&atilde;]]>&atilde;</a>", "<a>\xE3ã&amp;é<![CDATA[&atilde;]]>ã</a>"},
      {"nomes e números quase entidades", &NormatizarEntidadesTexto, "<a>&uuml;&UUML;&uuml&#x2D;&#X2d;&#</a>",
       "<a>ü&UUML;&amp;uuml&#x2D;&#X2d;&amp;#</a>"},
      {"quebras que juntam uma referência", &RetirarQuebrasDeLinha, "<a>1\r\n2\t3&#x\nD;4&#13;5</a>", "<a>12345</a>"},
      {"remoções que formam outras", &RetirarQuebrasDeLinha, "<a>&#1&#xD;3;&amp;&amp;lt;gt;&amp;lt;b&amp;gt;</a>", "<a>b</a>"},
      {"<br> em toda forma", &RetirarQuebrasDeLinha, "<a>x<br>y<br >z<br\n>w<b&amp;lt;r></a>", "<a>x;y;z;w;</a>"},
      {"\"#\" e \"&amp;\" sem nada a retirar", &RetirarQuebrasDeLinha,
       "<a xmlns=\"http://www.w3.org/2000/09/xmldsig#\">A &amp; B</a>", "<a xmlns=\"http://www.w3.org/2000/09/xmldsig#\">A &amp; B</a>"},
      {"\"?>\" antes da declaração", &RemoverDeclaracaoXml, "<a>?><?xml version=\"1.0\"?><b/>", "<a>?><b/>"},
      {"\"<?\" no fim", &RemoverDeclaracaoXml, "<a/><?", "<a/><?"},
      {"instrução vazia", &RemoverDeclaracaoXml, "<?>a", "a"},
      {"sem declaração", &RemoverDeclaracaoXml, "<a>é</a>", "<a>é</a>"},
      {"brancos e quebras entre tags", &RetirarEspacosEntreTags, "<a> \r\n <b> x y </b>\n </a> ", "<a><b>x y</b></a>"},
      {"sem brancos entre tags", &RetirarEspacosEntreTags, "<a>b</a>", "<a>b</a>"},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.passo(c.entrada), c.esperado) << c.nome;
  // A long reply (the runs cross any block the searches read at once) that
  // no step changes comes back as it is.
  std::string notas;
  for (int i = 0; i < 3000; ++i)
    notas += "<Nfse><Numero>" + std::to_string(i) + "</Numero><Discriminacao>Obra " + std::string(i % 37, 'x') +
             " conclu&#237;da</Discriminacao></Nfse>";
  for (TPasso passo : {&DecodificarEntidadesXml, &NormatizarEntidadesTexto, &RetirarQuebrasDeLinha, &RemoverDeclaracaoXml,
                       &RetirarEspacosEntreTags, &RetirarMarcasCDATA})
    EXPECT_EQ(passo(notas), notas);
}

// The text of a CDATA section reads as written: no named step changes it,
// neither in a reply of markup nor in an answer that comes whole in a CDATA
// section (which carries the note's section written as a section inside a
// section); the steps change the reply around it, and the answer's section
// still becomes markup.
TEST(LimpezasRetorno, TextoDeCDATAComoEscrito) {
  using TPasso = std::string (*)(std::string_view);
  const std::pair<const char*, TPasso> passos[] = {
      {"DecodificarEntidadesXml", &DecodificarEntidadesXml},
      {"NormatizarEntidadesTexto", &NormatizarEntidadesTexto},
      {"EscaparEComercialSolto", &EscaparEComercialSolto},
      {"DecodificarTudoEscaparSolto", &DecodificarTudoEscaparSolto},
      {"DecodificarRetirarQuebras", &DecodificarRetirarQuebras},
      {"RemoverDeclaracaoXml", &RemoverDeclaracaoXml},
      {"RemoverDeclaracoesIguais", &RemoverDeclaracoesIguais},
      {"RetirarQuebrasDeLinha", &RetirarQuebrasDeLinha},
      {"RetirarPrefixosPadrao", &RetirarPrefixosPadrao},
      {"RetirarEspacosEntreTags", &RetirarEspacosEntreTags},
      {"RetirarMarcasCDATA", &RetirarMarcasCDATA},
      {"RestaurarMenorMaiorAspas", &RestaurarMenorMaiorAspas},
      {"TrocarQuebrasDeLinha", &TrocarQuebrasDeLinha<"|">},
      {"SubstituirTexto", &SubstituirTexto<"&amp;", "e">},
  };
  const std::string secao = "<![CDATA[<?x?> A & B < C > D; &amp; &lt;br&gt; <br> <ns1:x/>]]>";
  const std::string nota = "<Discriminacao>" + secao + "</Discriminacao>";
  const std::string dentro = "<![CDATA[<a>" + std::string("<Discriminacao><![CDATA[<?x?> A & B < C > D; &amp; "
                                                          "&lt;br&gt; <br> <ns1:x/>]]]]><![CDATA[></Discriminacao>") +
                             "</a>]]>";
  for (const auto& [nome, passo] : passos) {
    SCOPED_TRACE(nome);
    EXPECT_NE(passo("<r><a>" + nota + "</a></r>").find(nota), std::string::npos);
    const std::string resposta = passo("<r>" + dentro + "</r>");
    EXPECT_TRUE(resposta.find(nota) != std::string::npos ||
                resposta.find(platform::ReplaceAll(secao, "]]>", "]]]]><![CDATA[>")) != std::string::npos)
        << resposta;
  }
  // A reply that holds the private-use characters the steps set sections
  // aside with, written or as references, still has its section as written,
  // and those characters come back where they were.
  const std::string marcas = "\xEE\x80\x80" "0\xEE\x80\x85\xEE\x80\x81 &#xE000;0&#57345;&#xE00B;";
  for (const auto& [nome, passo] : passos) {
    SCOPED_TRACE(std::string(nome) + " com os caracteres das marcas");
    const std::string lida = passo("<r><a>" + marcas + nota + "</a></r>");
    EXPECT_NE(lida.find(marcas + nota), std::string::npos) << lida;
  }
  // A replacement of digits, or of any text of whole characters, never
  // reaches the places the sections are set aside at.
  EXPECT_EQ(SubstituirTodos("<r>10<a>" + nota + "</a></r>", "0", "zero"), "<r>1zero<a>" + nota + "</a></r>");
  EXPECT_EQ(DecodificarEntidadesXml("<r>" + dentro + "</r>"), "<r><a>" + nota + "</a></r>");
  EXPECT_EQ(RetirarMarcasCDATA("<r>" + dentro + "</r>"), "<r><a>" + nota + "</a></r>");
  // The word in a text is no section.
  EXPECT_EQ(EscaparEComercialSolto("<a>campo CDATA & pedido</a>"), "<a>campo CDATA &amp; pedido</a>");
}

// Only a section that holds the reply's answer, where the answer stands
// (alone in the reply, or the whole content of the elements around it), is
// unwrapped; a section inside the answer is a note's text, markup as it may
// look, and stays as written, also inside an answer wrapped whole in CDATA.
TEST(LimpezasRetorno, SoARespostaSaiDoCDATA) {
  using TPasso = std::string (*)(std::string_view);
  const std::pair<const char*, TPasso> desembrulham[] = {{"DecodificarEntidadesXml", &DecodificarEntidadesXml},
                                                         {"RetirarMarcasCDATA", &RetirarMarcasCDATA}};
  const std::string texto = "<![CDATA[<p>A &amp; B</p>]]>", negrito = "<![CDATA[<b>x</b> e <i>y</i>]]>";
  const std::string nota = "<Nfse><Numero>1</Numero><Discriminacao>" + texto + "</Discriminacao><Obs>" + negrito +
                           "</Obs></Nfse>";
  for (const auto& [nome, passo] : desembrulham) {
    SCOPED_TRACE(nome);
    // the answer alone, and in the response's elements, declaration and
    // comments around
    EXPECT_EQ(passo("<![CDATA[<a><b>1</b></a>]]>"), "<a><b>1</b></a>");
    const std::string resposta = "<?xml version=\"1.0\"?><ns:R xmlns:ns=\"u\" a=\">\"><outputXML> {} </outputXML>"
                                 "<!-- x --></ns:R>";
    EXPECT_EQ(passo(platform::ReplaceAll(resposta, "{}", "<![CDATA[<a><b>1</b></a>]]>")),
              platform::ReplaceAll(resposta, "{}", "<a><b>1</b></a>"));
    // a note's texts, in a reply of markup and in an answer wrapped whole
    EXPECT_EQ(passo("<r><Lista>" + nota + nota + "</Lista></r>"), "<r><Lista>" + nota + nota + "</Lista></r>");
    EXPECT_EQ(passo("<r><![CDATA[<Lista>" + platform::ReplaceAll(nota, "]]>", "]]]]><![CDATA[>") + "</Lista>]]></r>"),
              "<r><Lista>" + nota + "</Lista></r>");
    // a section beside other content of its element is no answer
    EXPECT_EQ(passo("<r><codigo>1</codigo><xml><![CDATA[<a/>]]></xml></r>"),
              "<r><codigo>1</codigo><xml><![CDATA[<a/>]]></xml></r>");
  }
  // The other steps leave a note's section that looks like markup as it is.
  EXPECT_EQ(RetirarEspacosEntreTags("<r>\n <Lista>" + nota + "</Lista></r>"), "<r><Lista>" + nota + "</Lista></r>");
  EXPECT_EQ(RetirarQuebrasDeLinha("<r><Lista><Nfse><n>1</n><d><![CDATA[linha 1\nlinha 2]]></d></Nfse></Lista></r>"),
            "<r><Lista><Nfse><n>1</n><d><![CDATA[linha 1\nlinha 2]]></d></Nfse></Lista></r>");
}

}  // namespace
}  // namespace nfse::limpeza
