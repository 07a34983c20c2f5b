/*
 * Tests DocumentoComoRelido, which builds from a libxml2 node its own document, equal to a parse
 * of the library's serialization of that node, by copying the node or moving it out; it returns
 * null when the tree holds what no parse produces. OferecerDocumentoLido, OuterXmlOferecido and
 * OuterXmlEntregue register such a document under its exact text. The next LoadFromXml or
 * TomarDocumentoLido of that text takes it once, while reading another text or a
 * TDescartaDocumentoLido leaving scope drops it. The last test pins OuterXml to the library's
 * bytes.
 */
#include "dfe/core/DocumentoLido.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dfe/core/XmlDocument.h"
#include "dfe/core/XmlLibrary.h"
#include "support/ArvoresXml.h"

using namespace dfe;
using testsupport::DiferencaDeArvores;
using testsupport::EscritaDaBiblioteca;

namespace documento_lido_test {

using TDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Ties the parsed document to xmlFreeDoc so it is freed at scope end; callers assert it is
// non-null before use.
TDoc Ler(const std::string& xml) { return TDoc(ParseXmlMemorySafely(xml), xmlFreeDoc); }

// The first element of that name (as the library stores it) in document
// order.
xmlNodePtr Elemento(xmlNodePtr no, const std::string& nome) {
  // Depth first in document order: each sibling is tested, then its subtree, before the next one.
  // no->name is the local name without prefix, so asking for "n" finds <p:n>.
  for (; no; no = no->next) {
    if (no->type != XML_ELEMENT_NODE) continue;
    if (nome == reinterpret_cast<const char*>(no->name)) return no;
    if (xmlNodePtr achado = Elemento(no->children, nome)) return achado;
  }
  return nullptr;
}

xmlNodePtr Elemento(const TDoc& doc, const std::string& nome) { return Elemento(doc->children, nome); }

// A label for SCOPED_TRACE, the source text, and the local name of the element whose part is
// taken.
struct TCaso {
  const char* nome;
  const char* xml;
  const char* no;
};

// Replies as services write them: the node's part read from the document
// it was in is what reading the node's text gives, copied or moved.
const TCaso kCasos[] = {
    {"namespace padrão dos ancestrais", R"(<r xmlns="urn:a"><n a="1"><x>t</x><y/></n></r>)", "n"},
    {"prefixo dos ancestrais no nome e no atributo",
     R"(<p:r xmlns:p="urn:p" xmlns:q="urn:q"><p:n p:a="1" b="2" q:c="3"><p:x>t</p:x><y/></p:n></p:r>)", "n"},
    {"xml:lang e xml:space", R"(<r><n xml:lang="pt" xml:space="preserve"> x </n></r>)", "n"},
    {"declarações dentro, a mais próxima vale",
     R"(<r xmlns="urn:a" xmlns:p="urn:1"><n xmlns="urn:b"><x/><y xmlns=""><z/></y><w xmlns:p="urn:2"><p:k p:a="v"/></w><p:m/></n></r>)",
     "n"},
    {"texto, CDATA, comentário, instrução e espaços",
     "<r><n>\n  <a>x &amp; y &lt; z &gt;</a>\n  <b><![CDATA[<p>A & B</p>]]></b><!-- c --><?pi dados?><?vazia?>"
     "<c>linha\r\nfim&#13;</c></n>\n</r>",
     "n"},
    {"atributos escapados e fora do ASCII", "<r><n a=\"&quot;x&quot; &lt;&amp;&gt;\" b=\"l&#10;t&#9;r&#13;\" c=\"ação €𝄞\"/></r>",
     "n"},
    {"fora do ASCII com declaração de codificação",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r xmlns=\"urn:a\"><n c=\"ação\">ção</n></r>", "n"},
    {"a raiz inteira", R"(<r xmlns="urn:a" xmlns:s="urn:s"><s:n s:a="1">t</s:n></r>)", "r"},
    {"nota dentro do envelope",
     R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soap:Body><outputXML><L xmlns="http://www.abrasf.org.br/nfse.xsd"><CompNfse><Nfse versao="2.02"><InfNfse Id="n1"><Numero>12</Numero><Valor xsi:nil="true"/></InfNfse><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo/></Signature></Nfse></CompNfse></L></outputXML></soap:Body></soap:Envelope>)",
     "CompNfse"},
};

// The reference is the library's serialization of the node, parsed again; the copy and then the
// moved part must match it as a tree and in written bytes.
TEST(DocumentoLido, CopiaEMovidaSaoOQueOTextoLe) {
  for (const TCaso& caso : kCasos) {
    SCOPED_TRACE(caso.nome);
    TDoc origem = Ler(caso.xml);
    ASSERT_TRUE(origem);
    xmlNodePtr no = Elemento(origem, caso.no);
    ASSERT_NE(no, nullptr);
    const std::string texto = EscritaDaBiblioteca(no);
    TDoc esperado = Ler(texto);
    ASSERT_TRUE(esperado) << texto;

    TDoc copia(DocumentoComoRelido(no, false), xmlFreeDoc);
    ASSERT_TRUE(copia);
    EXPECT_EQ(DiferencaDeArvores(xmlDocGetRootElement(copia.get()), xmlDocGetRootElement(esperado.get())), "");
    // The serialization taken before the copy must still hold, so copying left the source
    // untouched.
    EXPECT_EQ(EscritaDaBiblioteca(no), texto) << "a cópia mudou o original";
    EXPECT_EQ(EscritaDaBiblioteca(xmlDocGetRootElement(copia.get())),
              EscritaDaBiblioteca(xmlDocGetRootElement(esperado.get())));

    TDoc movida(DocumentoComoRelido(no, true), xmlFreeDoc);
    ASSERT_TRUE(movida);
    // Only a move takes the node off the source, so the same search no longer finds it.
    EXPECT_EQ(Elemento(origem, caso.no) == no, false) << "o nó ficou no documento de origem";
    // What is left is still a sound document, and the node's part lives
    // on its own once the rest goes.
    if (xmlDocGetRootElement(origem.get())) (void)EscritaDaBiblioteca(xmlDocGetRootElement(origem.get()));
    // The source is freed first, so the checks below run on the moved document alone.
    origem.reset();
    EXPECT_EQ(DiferencaDeArvores(xmlDocGetRootElement(movida.get()), xmlDocGetRootElement(esperado.get())), "");
    EXPECT_EQ(EscritaDaBiblioteca(xmlDocGetRootElement(movida.get())),
              EscritaDaBiblioteca(xmlDocGetRootElement(esperado.get())));
  }
}

// A tree a program changed may hold what no reading of its text gives:
// nothing is offered then, and the node stays as it was.
TEST(DocumentoLido, ArvoreQueOTextoNaoDevolveNaoEOferecida) {
  struct TMudanca {
    const char* nome;
    const char* xml;
    std::function<void(xmlNodePtr)> mudar;
  };
  // Links the text by hand because xmlAddChild merges a new text node into an adjacent one.
  // Hand-linking leaves two text siblings or an empty text node, which no parse gives.
  const auto textoSolto = [](xmlNodePtr n, const char* conteudo) {
    xmlNodePtr t = xmlNewDocText(n->doc, BAD_CAST conteudo);
    t->parent = n;
    t->prev = n->last;
    if (n->last) n->last->next = t; else n->children = t;
    n->last = t;
  };
  // Each change yields what no parse does: adjacent or empty texts, CDATA holding "]]>", an entity
  // reference, xml:id, a repeated qualified attribute name, a URI with "<", an unqualified element
  // under a default namespace, or a prefixed name carrying no namespace.
  const std::vector<TMudanca> mudancas = {
      {"textos lado a lado", "<r><n>a</n></r>", [&](xmlNodePtr n) { textoSolto(n, "b"); }},
      {"texto vazio", "<r><n><x/></n></r>", [&](xmlNodePtr n) { textoSolto(n, ""); }},
      {"CDATA com ]]>", "<r><n/></r>",
       [](xmlNodePtr n) { xmlAddChild(n, xmlNewCDataBlock(n->doc, BAD_CAST "a]]>b", 5)); }},
      {"referência a entidade", "<r><n/></r>", [](xmlNodePtr n) { xmlAddChild(n, xmlNewReference(n->doc, BAD_CAST "&x;")); }},
      {"xml:id", "<r><n/></r>", [](xmlNodePtr n) { xmlSetNsProp(n, xmlSearchNs(n->doc, n, BAD_CAST "xml"), BAD_CAST "id", BAD_CAST "a"); }},
      {"atributo de prefixo solto repetido", R"(<r xmlns:p="urn:p"><n p:a="1"/></r>)",
       [](xmlNodePtr n) { xmlNewProp(n, BAD_CAST "p:a", BAD_CAST "2"); }},
      {"namespace com <", R"(<r><n/></r>)", [](xmlNodePtr n) { xmlNewNs(n, BAD_CAST "urn:<", BAD_CAST "p"); }},
      {"elemento sem namespace sob um padrão", R"(<r><n xmlns="urn:a"/></r>)",
       [](xmlNodePtr n) { xmlAddChild(n, xmlNewDocNode(n->doc, nullptr, BAD_CAST "x", nullptr)); }},
      {"nome com prefixo declarado", R"(<r><n xmlns:p="urn:p"/></r>)",
       [](xmlNodePtr n) { xmlNewProp(n, BAD_CAST "p:a", BAD_CAST "1"); }},
  };
  for (const TMudanca& m : mudancas) {
    SCOPED_TRACE(m.nome);
    TDoc origem = Ler(m.xml);
    ASSERT_TRUE(origem);
    xmlNodePtr no = Elemento(origem, "n");
    m.mudar(no);
    const std::string antes = EscritaDaBiblioteca(no);
    // Both modes refuse, and the node keeps its place and its written bytes.
    EXPECT_EQ(DocumentoComoRelido(no, false), nullptr);
    EXPECT_EQ(DocumentoComoRelido(no, true), nullptr);
    EXPECT_EQ(Elemento(origem, "n"), no);
    EXPECT_EQ(EscritaDaBiblioteca(no), antes);
  }
}

// LoadFromXml takes the document offered for its very text, once; a reading
// of another text drops the offer.
TEST(DocumentoLido, OfertaVaiParaALeituraDoMesmoTexto) {
  const std::string xml = R"(<r xmlns="urn:a"><n>um</n></r>)";
  TDoc origem = Ler(xml);
  xmlNodePtr no = Elemento(origem, "n");
  const std::string texto = EscritaDaBiblioteca(no);

  xmlDocPtr oferecido = DocumentoComoRelido(no, false);
  ASSERT_NE(oferecido, nullptr);
  OferecerDocumentoLido(texto, oferecido);
  TVORuXmlDocument lido;
  lido.LoadFromXml(texto);
  EXPECT_EQ(lido.XmlDoc(), oferecido);
  TVORuXmlDocument deNovo;
  deNovo.LoadFromXml(texto);
  // The first load used up the offer, so the second parses again, yet both give the same
  // serialization.
  EXPECT_NE(deNovo.XmlDoc(), oferecido) << "a oferta valeu duas vezes";
  EXPECT_EQ(deNovo.Xml(), lido.Xml());

  // The same size, other bytes: parsed, and the offer gone.
  std::string outro = texto;
  // Turns "um" into "Um", so the text keeps its length and only its bytes tell it apart.
  outro[outro.find("um")] = 'U';
  OferecerDocumentoLido(texto, DocumentoComoRelido(no, false));
  TVORuXmlDocument diferente;
  diferente.LoadFromXml(outro);
  EXPECT_NE(diferente.Root()->Content().find("Um"), std::string::npos);
  EXPECT_EQ(TomarDocumentoLido(texto), nullptr) << "a leitura de outro texto não descartou a oferta";

  OferecerDocumentoLido(texto, DocumentoComoRelido(no, false));
  { const TDescartaDocumentoLido fimDaOperacao; }
  EXPECT_EQ(TomarDocumentoLido(texto), nullptr);
}

// The document model offers a node's part only while the document is as it
// was read: a change made by the program stops it.
TEST(DocumentoLido, DocumentoDoModeloOfereceSoComoFoiLido) {
  const std::string xml = R"(<e:Envelope xmlns:e="urn:e"><e:Body><Resposta xmlns="urn:a"><Nota><N>1</N></Nota><Nota><N>2</N></Nota></Resposta></e:Body></e:Envelope>)";
  TVORuXmlDocument doc;
  doc.LoadFromXml(xml);
  TVORuXmlNode* resposta = doc.Root()->Childrens().FindAnyNs("Body")->Childrens().FindAnyNs("Resposta");
  TVORuXmlNode* primeira = resposta->Childrens().Items(0);
  // Returns the library's serialization and offers the node's part under it; the document taken
  // must equal a fresh parse.
  const std::string texto = primeira->OuterXmlOferecido();
  EXPECT_EQ(texto, EscritaDaBiblioteca(primeira->XmlNode()));
  xmlDocPtr oferecido = TomarDocumentoLido(texto);
  ASSERT_NE(oferecido, nullptr);
  TDoc lido(oferecido, xmlFreeDoc);
  TDoc esperado = Ler(texto);
  EXPECT_EQ(DiferencaDeArvores(xmlDocGetRootElement(lido.get()), xmlDocGetRootElement(esperado.get())), "");

  resposta->Childrens().Items(1)->SetAttribute("x", "1");
  const std::string segunda = resposta->Childrens().Items(1)->OuterXmlOferecido();
  EXPECT_NE(segunda.find("x=\"1\""), std::string::npos);
  EXPECT_EQ(TomarDocumentoLido(segunda), nullptr) << "um documento mudado ofereceu a sua parte";

  // A note's part moved out: the node stays, empty, and the rest of the
  // document is as it was.
  TVORuXmlDocument notas;
  notas.LoadFromXml(xml);
  TVORuXmlNode* lista = notas.Root()->Childrens().FindAnyNs("Body")->Childrens().FindAnyNs("Resposta");
  TVORuXmlNode* nota = lista->Childrens().Items(0);
  (void)nota->Childrens().Items(0)->Content();
  // The part moves out under the same text; the note keeps its name, loses its children, and its
  // sibling is untouched.
  const std::string movida = nota->OuterXmlEntregue();
  EXPECT_EQ(movida, texto);
  TDoc tomada(TomarDocumentoLido(movida), xmlFreeDoc);
  ASSERT_TRUE(tomada);
  EXPECT_EQ(DiferencaDeArvores(xmlDocGetRootElement(tomada.get()), xmlDocGetRootElement(esperado.get())), "");
  EXPECT_EQ(nota->Childrens().Count(), 0);
  EXPECT_EQ(nota->LocalName(), "Nota");
  EXPECT_EQ(lista->OuterXml(), R"(<Resposta xmlns="urn:a"><Nota/><Nota><N>2</N></Nota></Resposta>)");

  // The answer handed on whole: the document is left empty and the reading
  // of the text takes the part moved out.
  TVORuXmlDocument outro;
  outro.LoadFromXml(xml);
  TVORuXmlNode* parte = outro.Root()->Childrens().FindAnyNs("Body")->Childrens().FindAnyNs("Resposta");
  const std::string esperadoTexto = parte->OuterXml();
  // Hands the whole answer on as text and leaves the document without a root; loading that text
  // gives both notes back.
  const std::string entregue = outro.EntregarComoTexto(parte, 0);
  EXPECT_EQ(entregue, esperadoTexto);
  EXPECT_EQ(outro.Root(), nullptr);
  TVORuXmlDocument resposta2;
  resposta2.LoadFromXml(entregue);
  EXPECT_EQ(resposta2.Root()->Childrens().Count(), 2);
  EXPECT_EQ(resposta2.Root()->OuterXml(), entregue);
  EXPECT_EQ(resposta2.Root()->Childrens().Items(1)->Content(), "2");
}

// OuterXml writes what the library writes, byte for byte, for the trees a
// reading gives and for trees a program built.
TEST(DocumentoLido, OuterXmlEscreveComoABiblioteca) {
  // Cases may alter the loaded tree directly through libxml2, so OuterXml meets nodes no parse
  // creates.
  struct TEscrita {
    const char* nome;
    const char* xml;
    std::function<void(xmlNodePtr)> mudar;
  };
  const std::vector<TEscrita> casos = {
      {"lida", kCasos[1].xml, nullptr},
      {"lida com textos", kCasos[4].xml, nullptr},
      {"atributos", kCasos[5].xml, nullptr},
      {"com codificação declarada", kCasos[6].xml, nullptr},
      {"UTF-8 inválido num atributo", "<n/>",
       [](xmlNodePtr n) { xmlSetProp(n, BAD_CAST "a", BAD_CAST "x\xC3(\xE2\x82 \xFF\x80z\xC3"); }},
      {"namespace com aspas", "<n/>",
       [](xmlNodePtr n) {
         // URIs holding both quote kinds, and the reserved prefix xml bound to another URI.
         xmlNewNs(n, BAD_CAST "urn:\"a\"", BAD_CAST "p");
         xmlNewNs(n, BAD_CAST "urn:'\"b\"'", BAD_CAST "q");
         xmlNewNs(n, BAD_CAST "urn:x", BAD_CAST "xml");
       }},
      {"CDATA com ]]> e vazia", "<n/>",
       [](xmlNodePtr n) {
         // "]]>" inside CDATA several times, then an empty CDATA made from a null pointer.
         xmlAddChild(n, xmlNewCDataBlock(n->doc, BAD_CAST "]]>a]]]>b]]", 11));
         xmlAddChild(n, xmlNewCDataBlock(n->doc, nullptr, 0));
       }},
      {"referência, instrução sem dados, texto sem escape", "<n/>",
       [](xmlNodePtr n) {
         xmlAddChild(n, xmlNewReference(n->doc, BAD_CAST "ent"));
         xmlAddChild(n, xmlNewDocPI(n->doc, BAD_CAST "pi", nullptr));
         xmlAddChild(n, xmlNewTextLen(BAD_CAST "<&>", 3));
         xmlNodePtr cru = xmlNewDocText(n->doc, BAD_CAST "<cru>");
         // libxml2 writes a text node named xmlStringTextNoenc without escaping, so "<cru>" comes
         // out as markup.
         cru->name = xmlStringTextNoenc;
         xmlAddChild(n, cru);
         xmlAddChild(n, xmlNewDocComment(n->doc, BAD_CAST " c "));
       }},
  };
  for (const TEscrita& caso : casos) {
    SCOPED_TRACE(caso.nome);
    TVORuXmlDocument doc;
    doc.LoadFromXml(caso.xml);
    if (caso.mudar) caso.mudar(doc.Root()->XmlNode());
    // Held in a std::function so the lambda can call itself and compare every node of the model,
    // not only the root.
    const std::function<void(TVORuXmlNode*)> conferir = [&](TVORuXmlNode* no) {
      EXPECT_EQ(no->OuterXml(), EscritaDaBiblioteca(no->XmlNode()));
      for (TVORuXmlNode* filho : no->Childrens()) conferir(filho);
    };
    conferir(doc.Root());
  }
}

}  // namespace documento_lido_test
