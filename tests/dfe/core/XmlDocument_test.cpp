/*
 * Tests the XML document wrapper over libxml2: parsing and writing back, search by name with or
 * without a namespace prefix, and editing names, attributes, namespaces and content. It also
 * covers removal, importing fragments, replacing the root and errors reported with Portuguese
 * messages that give the place of the fault. Further tests cover round trips through files and
 * streams, and the refusal of any DTD or entity declaration. The piecewise reader for long texts
 * is compared against libxml2 reading the whole text at once. A loopback listener checks that no
 * network is reached, followed by typed reads and use from several threads.
 */
#include "dfe/core/XmlDocument.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "dfe/core/XmlLibrary.h"
#include "support/PicoDeMemoria.h"
#include "support/TempDir.h"

using namespace dfe;

namespace {

// A namespaced event reply with an attribute and nested elements, used for searches with and
// without namespace.
const char* kRetEvento =
    "<retEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
    "<infEvento Id=\"ID1\"><cStat>135</cStat><xMotivo>Evento registrado</xMotivo></infEvento>"
    "</retEvento>";

// Returns the message of the EVORuXmlException that fn raises; another exception type passes
// through, and no exception at all records a failure and returns empty.
std::string ExpectXmlError(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EVORuXmlException& e) {
    return e.what();
  }
  ADD_FAILURE() << "EVORuXmlException expected";
  return {};
}

}  // namespace

TEST(XmlDocument, ParsedReplyIsFoundWithAndWithoutNamespaceAndSerialisesBack) {
  TVORuXmlDocument doc;
  doc.LoadFromXml(kRetEvento);
  TVORuXmlNode* root = doc.Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Name(), "retEvento");
  EXPECT_EQ(root->Namespaces().Count(), 1);
  EXPECT_EQ(root->Namespaces()[0]->Content(), "http://www.portalfiscal.inf.br/nfe");
  EXPECT_EQ(root->Namespaces()[0]->Prefixo(), "");
  EXPECT_EQ(root->Attributes().GetItem("versao")->Content(), "1.00");

  // FindAnyNs matches the local name whatever the namespace; Find also matches here because the
  // parsed name carries no prefix.
  TVORuXmlNode* inf = root->Childrens().FindAnyNs("infEvento");
  ASSERT_NE(inf, nullptr);
  EXPECT_EQ(root->Childrens().Find("infEvento"), inf);
  EXPECT_EQ(inf->Childrens().FindAnyNs("cStat")->Content(), "135");
  EXPECT_EQ(inf->Childrens().FindAnyNs("cstat"), nullptr) << "case-sensitive";
  EXPECT_EQ(root->Childrens().FindAnyNs("cStat"), nullptr) << "direct children only";

  // Serialised and parsed again, the text comes back byte for byte.
  doc.SetSaveOptions({TSaveOption::soNoDeclaration});
  // soNoDeclaration is set on both documents so the two outputs can be compared byte for byte.
  const std::string xml = doc.Xml();
  TVORuXmlDocument again;
  again.LoadFromXml(xml);
  again.SetSaveOptions({TSaveOption::soNoDeclaration});
  EXPECT_EQ(again.Xml(), xml);
  EXPECT_NE(xml.find("<infEvento Id=\"ID1\">"), std::string::npos);
}

TEST(XmlDocument, PrefixedElementsAreFoundByLocalNameOrWholeName) {
  TVORuXmlDocument doc;
  doc.LoadFromXml(
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
      "<soap:Body><ns2:resp xmlns:ns2=\"urn:x\"><ns2:item>1</ns2:item><ns2:item>2</ns2:item><other/>"
      "</ns2:resp></soap:Body></soap:Envelope>");
  // The search is by local name, so "Body" finds soap:Body.
  TVORuXmlNode* body = doc.Root()->Childrens().FindAnyNs("Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Name(), "Body") << "parsed names carry no prefix";
  TVORuXmlNode* resp = body->Childrens().FindAnyNs("resp");
  ASSERT_NE(resp, nullptr);
  auto items = resp->Childrens().FindAllAnyNs("item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Content(), "1");
  EXPECT_EQ(items[1]->Content(), "2");
  EXPECT_TRUE(resp->Childrens().FindAllAnyNs("none").empty());
  // OuterXml keeps the prefixes and the xmlns declaration as in the source, even though Name gives
  // none.
  EXPECT_EQ(resp->OuterXml(),
            "<ns2:resp xmlns:ns2=\"urn:x\"><ns2:item>1</ns2:item><ns2:item>2</ns2:item><other/></ns2:resp>");
  EXPECT_EQ(resp->InnerXml(), "<ns2:item>1</ns2:item><ns2:item>2</ns2:item><other/>");

  // An element created under a prefixed name keeps it whole.
  TVORuXmlDocument built("p:root", "urn:p", "p");
  TVORuXmlNode* child = built.Root()->AddChild("p:child");
  // Find compares the whole name, so "child" misses while "p:child" hits; FindAnyNs drops the
  // prefix and finds it either way.
  EXPECT_EQ(built.Root()->Childrens().Find("child"), nullptr);
  EXPECT_EQ(built.Root()->Childrens().Find("p:child"), child);
  EXPECT_EQ(built.Root()->Childrens().FindAnyNs("child"), child);
  EXPECT_EQ(child->LocalName(), "child");
  built.SetSaveOptions({TSaveOption::soNoDeclaration});
  EXPECT_EQ(built.Xml(), "<p:root xmlns:p=\"urn:p\"><p:child/></p:root>\n");
}

TEST(XmlDocument, BuildEditAndSerialiseUnderEachSaveOption) {
  // The second constructor argument becomes the root's default namespace, written as xmlns on the
  // root.
  TVORuXmlDocument doc("evento", "http://www.portalfiscal.inf.br/nfe");
  TVORuXmlNode* root = doc.Root();
  // Setting an attribute that exists replaces its value instead of adding a second one.
  root->SetAttribute("versao", "1.00");
  root->SetAttribute("versao", "1.01");
  EXPECT_EQ(root->Attributes().Count(), 1);
  EXPECT_EQ(root->Attributes().Items("versao")->Content(), "1.01");
  TVORuXmlNode* inf = root->AddChild("infEvento");
  inf->AddChild("xJust")->SetContent("Ação & <teste>");
  inf->AddChild("vazio");

  // By default the output starts with the UTF-8 declaration, is indented and escapes "&", "<" and
  // ">" in text.
  const std::string formatted = doc.Xml();
  EXPECT_EQ(formatted.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u) << formatted;
  EXPECT_NE(formatted.find("\n  <infEvento>"), std::string::npos) << "indented by default";
  EXPECT_NE(formatted.find("<xJust>Ação &amp; &lt;teste&gt;</xJust>"), std::string::npos);

  // soNoEmptyTags writes an empty element as an open and a close tag; the output still ends with a
  // newline without the declaration.
  doc.SetSaveOptions({TSaveOption::soNoDeclaration, TSaveOption::soNoEmptyTags});
  EXPECT_EQ(doc.Xml(),
            "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><infEvento>"
            "<xJust>Ação &amp; &lt;teste&gt;</xJust><vazio></vazio></infEvento></evento>\n");

  // Renaming, attribute edits and removal.
  inf->SetName("detEvento");
  // The attribute keeps its place in the list through a rename and a new value, so the count stays
  // 1.
  TVORuXmlAttribute* versao = root->Attributes().Items("versao");
  versao->SetName("ver");
  versao->SetContent("2.00");
  EXPECT_EQ(root->Attributes().Count(), 1);
  EXPECT_EQ(root->Attributes().Items("ver")->Content(), "2.00");
  // Remove takes the item itself, found here by its new name.
  root->Attributes().Remove(root->Attributes().Items("ver"));
  EXPECT_EQ(root->Attributes().Count(), 0);
  EXPECT_EQ(root->OuterXml().find("ver="), std::string::npos);
  EXPECT_EQ(ExpectXmlError([&] { inf->SetName(""); }), "O nome do nó não pode ser vazio.");
}

TEST(XmlDocument, RemoveKeepsOrderAndRefusesForeignItems) {
  TVORuXmlDocument doc;
  doc.LoadFromXml("<r><a/><b/><c/></r>");
  // kids is a reference to the live child list, so it shows the removal in place.
  auto& kids = doc.Root()->Childrens();
  kids.Remove(kids[0]);
  ASSERT_EQ(kids.Count(), 2);
  EXPECT_EQ(kids[0]->Name(), "b");
  EXPECT_EQ(kids[1]->Name(), "c");
  // Indexing past the end gives null rather than raising.
  EXPECT_EQ(kids[2], nullptr);
  EXPECT_EQ(doc.Root()->OuterXml(), "<r><b/><c/></r>");

  TVORuXmlDocument other;
  other.LoadFromXml("<x><y/></x>");
  // An item from another document's list is refused with its own message.
  EXPECT_EQ(ExpectXmlError([&] { kids.Remove(other.Root()->Childrens()[0]); }), "Item não se encontra na lista.");
}

TEST(XmlDocument, WhitespaceTextNodesAreChildren) {
  TVORuXmlDocument doc;
  // Whitespace between elements is kept as text nodes, so the three children are text, element and
  // text.
  doc.LoadFromXml("<r>\n  <a/>\n</r>");
  auto& kids = doc.Root()->Childrens();
  ASSERT_EQ(kids.Count(), 3);
  EXPECT_EQ(kids[0]->NodeType(), TVORuXmlNodeType::ntText);
  EXPECT_EQ(kids[1]->NodeType(), TVORuXmlNodeType::ntElement);
  // Text nodes (named "text" by the library) never answer a search by name.
  TVORuXmlDocument withText;
  withText.LoadFromXml("<r> <text>1</text></r>");
  ASSERT_NE(withText.Root()->Childrens().FindAnyNs("text"), nullptr);
  EXPECT_EQ(withText.Root()->Childrens().FindAnyNs("text")->Content(), "1");
  // FindAll also returns only the element named "text", not the blank text node before it.
  EXPECT_EQ(withText.Root()->Childrens().FindAll("text").size(), 1u);
  // The enumerator walks the list and starts over after the end.
  TVORuXmlNode* n = nullptr;
  int seen = 0;
  while (doc.Root()->GetNextChild(n)) ++seen;
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(n, nullptr);
  EXPECT_TRUE(doc.Root()->GetNextChild(n));
  EXPECT_EQ(n, kids[0]);
}

TEST(XmlDocument, ContentReadsDescendantsAndAppendsTextOrCData) {
  TVORuXmlDocument doc;
  doc.LoadFromXml("<r>x&amp;y<b>z</b></r>");
  // Content joins the text of all descendants with entities decoded: "x&amp;y<b>z</b>" gives
  // "x&yz".
  EXPECT_EQ(doc.Root()->Content(), "x&yz");

  TVORuXmlDocument built("r");
  TVORuXmlNode* e = built.Root()->AddChild("e");
  e->SetContent("ab");
  // SetContent appends: "ab" and then "cd" give "abcd".
  e->SetContent("cd");
  EXPECT_EQ(e->Content(), "abcd");
  TVORuXmlNode* c = built.Root()->AddChild("c");
  // A value that is exactly one CDATA section becomes a single CDATA child; Content returns its
  // inner text unescaped, and OuterXml writes the section back.
  c->SetContent("<![CDATA[<a>1 & 2</a>]]>");
  ASSERT_EQ(c->Childrens().Count(), 1);
  EXPECT_EQ(c->Childrens()[0]->NodeType(), TVORuXmlNodeType::ntCData);
  EXPECT_EQ(c->Content(), "<a>1 & 2</a>");
  EXPECT_EQ(c->OuterXml(), "<c><![CDATA[<a>1 & 2</a>]]></c>");
}

// Only a value that is a CDATA section goes in as one; the word "CDATA" in
// a text, or a section with text around it, is text, kept whole.
TEST(XmlDocument, ContentIsCDataOnlyForARealSection) {
  // The last case is two adjacent sections, the usual way of carrying "]]>" inside CDATA: they go
  // in as one CDATA child whose content is "a]]>b", and are written back as two sections.
  const struct {
    const char* valor;
    bool cdata;
    const char* conteudo;
    const char* xml;
  } casos[] = {
      {"Mercadoria sem campo CDATA do pedido", false, "Mercadoria sem campo CDATA do pedido",
       "<c>Mercadoria sem campo CDATA do pedido</c>"},
      {"antes <![CDATA[x & y]]> depois", false, "antes <![CDATA[x & y]]> depois",
       "<c>antes &lt;![CDATA[x &amp; y]]&gt; depois</c>"},
      {"<![CDATA[sem fim", false, "<![CDATA[sem fim", "<c>&lt;![CDATA[sem fim</c>"},
      {"<![CDATA[a < b & c]]>", true, "a < b & c", "<c><![CDATA[a < b & c]]></c>"},
      {"<![CDATA[a]]]]><![CDATA[>b]]>", true, "a]]>b", "<c><![CDATA[a]]]]><![CDATA[>b]]></c>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    TVORuXmlDocument doc("r");
    TVORuXmlNode* no = doc.Root()->AddChild("c");
    no->SetContent(c.valor);
    ASSERT_EQ(no->Childrens().Count(), 1);
    EXPECT_EQ(no->Childrens()[0]->NodeType(), c.cdata ? TVORuXmlNodeType::ntCData : TVORuXmlNodeType::ntText);
    EXPECT_EQ(no->Content(), c.conteudo);
    EXPECT_EQ(no->OuterXml(), c.xml);
    // Room reserved beforehand, short of the text, just or far beyond it,
    // gives the same text.
    for (std::size_t reserva : {std::size_t{0}, std::size_t{4}, std::strlen(c.xml), std::size_t{1} << 20})
      EXPECT_EQ(no->OuterXml(reserva), c.xml) << reserva;
  }
}

TEST(XmlDocument, NamespaceDeclarationsAndTheirErrors) {
  TVORuXmlDocument doc("r");
  TVORuXmlNode* root = doc.Root();
  // Declaring prefix "a" again with another URI raises, while a default namespace without a prefix
  // can be added next to it. A blank prefix raises the same message, and a blank URI raises
  // another.
  root->SetNamespace("urn:a", "a");
  EXPECT_EQ(ExpectXmlError([&] { root->SetNamespace("urn:b", "a"); }), "Erro ao adicionar namespace");
  root->SetNamespace("urn:default");
  EXPECT_EQ(ExpectXmlError([&] { root->SetNamespace("urn:other", " "); }), "Erro ao adicionar namespace");
  EXPECT_EQ(ExpectXmlError([&] { root->SetNamespace("  ", "z"); }), "Erro Namespace não pode ser vazio ou nulo");

  // The list's Add puts the element in the namespace; prefixes and URIs can
  // be changed in place; removal leaves no dangling reference.
  TVORuXmlNode* child = root->AddChild("c");
  // Add returns the new namespace object, and the element is then written with prefix q and its
  // declaration.
  TVORuXmlNamespace* ns = child->Namespaces().Add("urn:c", "q");
  EXPECT_EQ(child->OuterXml(), "<q:c xmlns:q=\"urn:c\"/>");
  // Changing prefix and URI through the returned object changes the element's output in place.
  ns->SetPrefixo("w");
  ns->SetContent("urn:w");
  EXPECT_EQ(child->OuterXml(), "<w:c xmlns:w=\"urn:w\"/>");
  // After removal the element has neither prefix nor declaration, so nothing still refers to the
  // freed namespace.
  child->Namespaces().Remove(ns);
  EXPECT_EQ(child->OuterXml(), "<c/>");

  doc.SetSaveOptions({TSaveOption::soNoDeclaration});
  // The root keeps both of its declarations in the order they were added.
  EXPECT_EQ(doc.Xml(), "<r xmlns:a=\"urn:a\" xmlns=\"urn:default\"><c/></r>\n");
}

TEST(XmlDocument, ImportXmlAppendsCopiesOfEachElement) {
  TVORuXmlDocument doc("r");
  // Only elements are copied in: the bare "text" between them is dropped, giving two children.
  doc.Root()->ImportXml("<a>1</a>text<b x=\"2\"/>");
  ASSERT_EQ(doc.Root()->Childrens().Count(), 2);
  EXPECT_EQ(doc.Root()->InnerXml(), "<a>1</a><b x=\"2\"/>");
  // An empty fragment adds nothing, and a malformed one raises without adding any child.
  doc.Root()->ImportXml("");
  EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
  EXPECT_THROW(doc.Root()->ImportXml("<broken>"), EVORuXmlException);
  EXPECT_EQ(doc.Root()->Childrens().Count(), 2);
}

TEST(XmlDocument, RootReplacementClearAndDetachedElements) {
  TVORuXmlDocument doc("old");
  doc.Root()->AddChild("x");
  // The new root replaces the old one together with its child x.
  doc.SetRoot(doc.CreateElement("new"));
  EXPECT_EQ(doc.Root()->Name(), "new");
  doc.SetSaveOptions({TSaveOption::soNoDeclaration});
  EXPECT_EQ(doc.Xml(), "<new/>\n");
  // After Clear there is no root, and Xml gives an empty string.
  doc.Clear();
  EXPECT_EQ(doc.Root(), nullptr);
  {
    // The element is never attached: after the block the document still writes as empty.
    auto detached = doc.CreateElement("never-appended");
    detached->AddChild("child")->SetContent("v");
  }  // freed by its owner, the document is untouched
  EXPECT_EQ(doc.Xml(), "");
  EXPECT_EQ(ExpectXmlError([&] { doc.CreateElement(""); }), "O nome do nó não pode ser vazio.");
  // A node wrapper needs both a document and a node, and each null raises its own message.
  EXPECT_EQ(ExpectXmlError([&] { TVORuXmlNode(nullptr, nullptr); }), "XmlDocument não pode ser nulo.");
  EXPECT_EQ(ExpectXmlError([&] { TVORuXmlNode(&doc, nullptr); }), "XmlNode não pode ser nulo.");
}

TEST(XmlDocument, MalformedTextRaisesAndKeepsThePreviousDocument) {
  TVORuXmlDocument doc;
  doc.LoadFromXml("<ok><a>1</a></ok>");
  // The root pointer is kept to show that a failed load leaves the same tree object in place.
  TVORuXmlNode* before = doc.Root();
  // The message is ours, in Portuguese, with the place of the fault.
  struct Caso {
    const char* texto;
    const char* mensagem;
  };
  for (const Caso& c : {Caso{"<a><b></a>", "Documento XML inválido (linha 1, coluna "},
                        Caso{"", "Documento XML vazio."}, Caso{" \r\n", "Documento XML vazio."}, Caso{"não é xml", "Documento XML inválido (linha 1"},
                        Caso{"<a>&undefined;</a>", "Documento XML inválido (linha 1"},
                        Caso{"<a/>\n<b/>", "Documento XML inválido (linha 2"},
                        // A namespace name with "<": its text could not be read again.
                        Caso{"<a><b xmlns:x=\"h&lt;t\"><x:c/></b></a>", "Documento XML inválido"},
                        Caso{"<a xmlns=\"&lt;\"/>", "Documento XML inválido"}}) {
    SCOPED_TRACE(c.texto);
    std::string msg = ExpectXmlError([&] { doc.LoadFromXml(c.texto); });
    // rfind with position 0 finds the text only at the start, so 0 means the message begins with
    // it.
    EXPECT_EQ(msg.rfind(c.mensagem, 0), 0u) << msg;
    EXPECT_EQ(doc.Root(), before);
  }
  EXPECT_EQ(doc.Root()->Childrens().FindAnyNs("a")->Content(), "1");

  // Other characters of a namespace name are written back readable.
  doc.LoadFromXml("<a xmlns:x=\"urn:q?p=1&amp;r=&quot;2&apos;\"><x:b>1</x:b></a>");
  TVORuXmlDocument again;
  again.LoadFromXml(doc.Root()->OuterXml());
  ASSERT_NE(again.Root()->Namespaces().begin(), again.Root()->Namespaces().end());
  // A URI holding "&", double and single quotes survives being written and read again.
  EXPECT_EQ((*again.Root()->Namespaces().begin())->Content(), (*doc.Root()->Namespaces().begin())->Content());
  EXPECT_EQ(again.Root()->OuterXml(), doc.Root()->OuterXml());
}

TEST(XmlDocument, FilesAndStreamsRoundTrip) {
  testsupport::TempDir dir;
  const std::string file = (dir.path() / "doc.xml").string();
  TVORuXmlDocument doc("nota");
  doc.Root()->AddChild("xNome")->SetContent("José da Silva");
  doc.SaveToFile(file);

  TVORuXmlDocument fromFile;
  fromFile.LoadFromFile(file);
  EXPECT_EQ(fromFile.Root()->Childrens().FindAnyNs("xNome")->Content(), "José da Silva");
  // Saved to a file and read back, the document gives the same output and keeps the accented name.
  EXPECT_EQ(fromFile.Xml(), doc.Xml());

  std::stringstream stream;
  doc.SaveToStream(stream);
  TVORuXmlDocument fromStream;
  fromStream.LoadFromStream(stream);
  EXPECT_EQ(fromStream.Xml(), doc.Xml());

  // A missing file raises, and the document read earlier stays loaded.
  EXPECT_THROW(fromFile.LoadFromFile((dir.path() / "missing.xml").string()), EVORuXmlException);
  EXPECT_EQ(fromFile.Root()->Name(), "nota");
}

// No fiscal document or reply declares a document type: one that does is
// refused as it is read, whatever follows, before its entities are kept.
// An 80 KB document declaring a 40 KB entity used 10 000 times (400 MB when
// read out) costs no more than its own size.
TEST(XmlDocument, DocumentDeclaringADtdIsRefusedAsItIsRead) {
  // A 40000-byte entity used 10000 times inside xObs, giving the sizes the comment above gives.
  const std::string bomba = "<?xml version=\"1.0\"?><!DOCTYPE nfeProc [<!ENTITY e \"" + std::string(40000, 'a') +
                            "\">]><nfeProc><xObs>" + [] {
                              std::string usos;
                              for (int i = 0; i < 10000; ++i) usos += "&e;";
                              return usos;
                            }() + "</xObs></nfeProc>";
  // Each text declares a DOCTYPE a different way: an internal entity, a bare one, one after a
  // declaration and a comment, one with an external identifier and an ATTLIST, one after a BOM,
  // and the large one. All get the same refusal, and the earlier document stays with content "1".
  const std::string casos[] = {
      "<!DOCTYPE r [<!ENTITY emp \"Empresa Ltda\">]><r><x>&emp;</x></r>",
      "<!DOCTYPE r><r>1</r>",
      "<?xml version=\"1.0\"?>\n<!-- resposta --><!DOCTYPE r SYSTEM \"r.dtd\"><r>1</r>",
      "<!DOCTYPE r PUBLIC \"-//X//DTD R//PT\" \"http://127.0.0.1:1/r.dtd\" [<!ATTLIST r a CDATA \"1\">]><r/>",
      "\xEF\xBB\xBF<!DOCTYPE r [<!ELEMENT r ANY>]><r/>",
      bomba,
  };
  TVORuXmlDocument doc;
  doc.LoadFromXml("<ok>1</ok>");
  for (const auto& xml : casos) {
    SCOPED_TRACE(xml.substr(0, 80));
    EXPECT_EQ(ExpectXmlError([&] { doc.LoadFromXml(xml); }),
              "Documento XML recusado: declara DTD ou entidades (<!DOCTYPE>), que não são aceitas.");
    EXPECT_EQ(doc.Root()->Content(), "1");
  }

  // The result is either the lambda's value or "exceção: " and the message; the memory growth, in
  // KB, must stay under 8 * 1024 plus the allowance FolgaDoSanitizadorKB gives.
  const auto medida = testsupport::MedirPicoDeMemoria([&] {
    TVORuXmlDocument lido;
    lido.LoadFromXml(bomba);
    return lido.Root()->Content();
  });
  EXPECT_EQ(medida.resultado,
            "exceção: Documento XML recusado: declara DTD ou entidades (<!DOCTYPE>), que não são aceitas.");
  EXPECT_LT(medida.crescimentoKB, 8 * 1024 + testsupport::FolgaDoSanitizadorKB());
}

TEST(XmlDocument, EntityExpansionBombIsRefused) {
  // Nested expansion: e0 is 60 bytes and each of e1 to e10 uses the previous one ten times, so e10
  // would expand to 60 × 10^10 bytes; the load must raise.
  std::string xml = "<!DOCTYPE r [<!ENTITY e0 \"" + std::string(60, 'a') + "\">";
  for (int i = 1; i <= 10; ++i) {
    xml += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&e" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  xml += "]><r>&e10;</r>";
  TVORuXmlDocument doc;
  EXPECT_THROW(doc.LoadFromXml(xml), EVORuXmlException);
}

namespace {

// What a parse gave: the document written back, or the fault and its place.
std::string Leitura(xmlDocPtr doc) {
  if (!doc) {
    // On failure, reports libxml2's last error code, its line and int2, which libxml2 uses for the
    // column.
    const xmlError* err = xmlGetLastError();
    if (!err) return "falha";
    return "falha " + std::to_string(err->code) + " " + std::to_string(err->line) + ":" + std::to_string(err->int2);
  }
  xmlChar* texto = nullptr;
  int tamanho = 0;
  // On success, the document is written to text and freed, so two parses can be compared as
  // strings.
  xmlDocDumpMemory(doc, &texto, &tamanho);
  std::string r(reinterpret_cast<char*>(texto), static_cast<std::size_t>(tamanho));
  xmlFree(texto);
  xmlFreeDoc(doc);
  return r;
}

// A document of about `tamanho` bytes whose texts have characters of two and
// three bytes, so that some fall across the pieces of a long read.
std::string Grande(const std::string& declaracao, std::size_t tamanho, const std::string& fim) {
  // Each element adds a numbered attribute, two- and three-byte UTF-8 characters, 0 to 6 "x" and a
  // CDATA section and a comment, so the element lengths vary. The loop stops at the first size at
  // or past tamanho, and fim is appended after.
  std::string xml = declaracao + "<r a=\"x&amp;y\">\n";
  for (int i = 0; xml.size() < tamanho; ++i)
    xml += "<n i=\"" + std::to_string(i) + "\">S\xC3\xA3o Jo\xC3\xA3o \xE2\x82\xAC" + std::string(static_cast<std::size_t>(i % 7), 'x') +
           "<![CDATA[<b>&amp;</b>]]><!-- c --></n>\n";
  return xml + fim;
}

}  // namespace

// Long documents are read through a callback a piece at a time rather than
// copied whole first: the tree, and every fault with its place, are those
// of the reading of the whole text at once, on either side of the size where
// the way of reading changes.
TEST(XmlDocument, LongDocumentsReadAsTheWholeTextAtOnce) {
  // Called before the direct libxml2 calls below, which do not go through the wrapper.
  EnsureXmlLibrary();
  // Just over 1 MiB in ISO-8859-1, so the declared encoding must hold across every piece.
  std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>";
  while (latin.size() < (1u << 20) + 100) latin += "<n>S\xE3o Jo\xE3o \xE7</n>\n";
  latin += "</r>";
  std::string bomba = "<!DOCTYPE r [<!ENTITY e0 \"" + std::string(60, 'a') + "\">";
  for (int i = 1; i <= 10; ++i) {
    bomba += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) bomba += "&e" + std::to_string(i - 1) + ";";
    bomba += "\">";
  }
  // The same nested entities as before, made longer than 1 MiB by blanks inside the root, so the
  // refusal comes from the piecewise path.
  bomba += "]><r>" + std::string(1u << 20, ' ') + "&e10;</r>";
  // The first case stays under 1 MiB and the rest go over. Cases 0 to 3 are well formed, including
  // one with a BOM and one in ISO-8859-1. From index 4 on each ends in a fault: an extra end tag,
  // an unclosed root, an element after the root, and a lone lead byte of a two-byte character.
  const std::string casos[] = {
      Grande("", (1u << 20) - 200, "</r>"),
      Grande("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", (1u << 20) + 5000, "</r>"),
      Grande("\xEF\xBB\xBF", (1u << 20) + 70000, "</r>\n"),
      latin,
      // Faults at the end of a long text: their line and column.
      Grande("", (1u << 20) + 5000, "</n></r>"),
      Grande("", (1u << 20) + 5000, ""),
      Grande("", (1u << 20) + 5000, "</r><outra/>"),
      Grande("", (1u << 20) + 9000, "<x>\xC3</x></r>"),
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const std::string& xml = casos[i];
    SCOPED_TRACE(i);
    // Clears libxml2's last error so that Leitura cannot report one left by the previous case.
    xmlResetLastError();
    // The reference is libxml2 reading the whole text at once with the same SafeParseOptions; the
    // piecewise reader must give the same output, or the same code, line and column.
    const std::string inteiro = Leitura(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, SafeParseOptions()));
    const std::string lido = Leitura(ParseXmlMemorySafely(xml));
    EXPECT_EQ(lido, inteiro);
    // Cases 0 to 3 must parse and every case from 4 on must fail.
    EXPECT_EQ(lido.rfind("falha", 0) == 0, i >= 4) << lido.substr(0, 60);
  }
  // A long document that declares entities is refused at the declaration,
  // read in pieces as at once.
  std::string recusa;
  // With a second argument, ParseXmlMemorySafely returns null and writes the reason for the
  // refusal there.
  EXPECT_EQ(ParseXmlMemorySafely(bomba, &recusa), nullptr);
  EXPECT_NE(recusa.find("<!DOCTYPE>"), std::string::npos) << recusa;

  // What TVORuXmlDocument says of a long document with a fault.
  TVORuXmlDocument doc;
  // The wrapper turns such a fault into its own message with line and column.
  const std::string msg = ExpectXmlError([&] { doc.LoadFromXml(Grande("", (1u << 20) + 5000, "</n></r>")); });
  EXPECT_NE(msg.find("Documento XML inválido (linha "), std::string::npos) << msg;
  EXPECT_NE(msg.find(", coluna "), std::string::npos) << msg;
}

namespace {

// A TCP listener on the loopback that counts the connections it receives.
class CountingListener {
 public:
  // Binding port 0 lets the system pick a free loopback port, read back with getsockname; a thread
  // then accepts, counts and closes each connection.
  CountingListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int c = ::accept(fd_, nullptr, nullptr);
        // accept fails once the destructor shuts the socket down, which ends the thread.
        if (c < 0) return;
        ++connections_;  // counted before the client can see the close
        ::close(c);
      }
    });
  }
  // shutdown wakes the blocked accept, so join can return before the descriptor is closed.
  ~CountingListener() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the accept thread writes it while the test thread reads it.
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverLoaded) {
  testsupport::TempDir dir;
  const auto secretFile = dir.path() / "secret.txt";
  std::ofstream(secretFile) << "SEGREDO-LOCAL";
  const auto dtdFile = dir.path() / "evil.dtd";
  std::ofstream(dtdFile) << "<!ENTITY leak \"SEGREDO-DTD\">";
  CountingListener listener;
  const std::string http = "http://127.0.0.1:" + std::to_string(listener.port());
  const std::string file = "file://" + secretFile.string();

  // Each text tries to pull in a local file or a loopback URL through an external entity, an
  // external DTD or a parameter entity. The marker "SEGREDO" must not show up in the tree, its
  // output or any error message, whether or not the load raises.
  const std::string attacks[] = {
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + file + "\">]><r>&xxe;</r>",
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + secretFile.string() + "\">]><r><a>&xxe;</a></r>",
      "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"" + http + "/secret\">]><r>&xxe;</r>",
      "<!DOCTYPE r SYSTEM \"" + http + "/evil.dtd\"><r>x</r>",
      "<!DOCTYPE r SYSTEM \"" + dtdFile.string() + "\"><r>&leak;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + http + "/p.dtd\"> %p;]><r>x</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdFile.string() + "\"> %p;]><r>&leak;</r>",
  };
  for (const auto& xml : attacks) {
    SCOPED_TRACE(xml);
    TVORuXmlDocument doc;
    try {
      doc.LoadFromXml(xml);
      ASSERT_NE(doc.Root(), nullptr);
      EXPECT_EQ(doc.Root()->Content().find("SEGREDO"), std::string::npos);
      EXPECT_EQ(doc.Xml().find("SEGREDO"), std::string::npos);
    } catch (const EVORuXmlException& e) {
      EXPECT_EQ(std::string(e.what()).find("SEGREDO"), std::string::npos);
    }
    // The same text given to a node as a fragment.
    TVORuXmlDocument host("h");
    try {
      // Raising is allowed here, but the host document must not gain the marker.
      host.Root()->ImportXml(xml);
    } catch (const EVORuXmlException&) {
    }
    EXPECT_EQ(host.Xml().find("SEGREDO"), std::string::npos);
  }
  EXPECT_EQ(listener.connections(), 0) << "the parser reached the network";
}

TEST(XmlDocument, NodeTypedReads) {
  TVORuXmlDocument doc;
  doc.LoadFromXml("<r><i> 42 </i><d>1.5</d><t>2024-03-05 10:20:30</t><bad>4x</bad></r>");
  auto& kids = doc.Root()->Childrens();
  // AsInteger trims the blanks around 42; text with a trailing letter raises EConvertError for
  // both integer and double reads.
  EXPECT_EQ(kids.Find("i")->AsInteger(), 42);
  EXPECT_DOUBLE_EQ(kids.Find("d")->AsDouble(), 1.5);
  EXPECT_THROW(kids.Find("bad")->AsInteger(), EConvertError);
  EXPECT_THROW(kids.Find("bad")->AsDouble(), EConvertError);
  // AsDateTime reads with the given format, and AsDate with the same format keeps only the date
  // part.
  const auto dt = kids.Find("t")->AsDateTime("yyyy-mm-dd hh:nn:ss");
  EXPECT_DOUBLE_EQ(dt, platform::EncodeDateTime(2024, 3, 5, 10, 20, 30));
  EXPECT_DOUBLE_EQ(kids.Find("t")->AsDate("yyyy-mm-dd hh:nn:ss"), platform::EncodeDate(2024, 3, 5));
}

TEST(XmlDocument, ThreadsBuildAndParseTheirOwnDocuments) {
  // Each exchange uses its own documents; the library is set up once by
  // whichever thread comes first.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each of the four threads runs 100 rounds with its own documents: build, write, read again
    // and compare the number, then expect a malformed text to raise. A mismatch or a missing raise
    // adds to the shared atomic counter.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 100; ++i) {
        TVORuXmlDocument built("r", "urn:t");
        built.Root()->AddChild("n")->SetContent(std::to_string(t * 1000 + i));
        TVORuXmlDocument parsed;
        parsed.LoadFromXml(built.Xml());
        if (parsed.Root()->Childrens().FindAnyNs("n")->Content() != std::to_string(t * 1000 + i)) ++failures;
        try {
          parsed.LoadFromXml("<broken");
          ++failures;
        } catch (const EVORuXmlException&) {
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures, 0);
}
