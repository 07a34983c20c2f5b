/*
 * Exercises LerXmlSemDtd, which hands XML to libxml2 only after a pre-scan has refused any
 * document that declares a DTD or passes fixed limits: 256 attributes on one element, 128
 * namespace declarations along one branch, and 256 levels of nesting. A shared table of cases,
 * built by small generators, drives two tests. The first checks that a refused document yields
 * null, a reason containing the expected phrase, and a quick return. The second feeds the same
 * bytes to the streaming watcher TVigiaXml in pieces of several sizes and requires the verdict and
 * reason it gives on the whole text.
 */
#include "platform/XmlSemDtd.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {
namespace xml_sem_dtd_test {

// Parser options: no network access and no error or warning output, so the refused and malformed
// cases stay quiet.
constexpr int kOpcoes = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// An element with `n` attributes, each named after its number.
std::string ComAtributos(int n, const std::string& prefixo = "a") {
  std::string s = "<e";
  // Attributes are named prefix plus index, with the index as value; n=2 gives <e a0="0" a1="1"/>,
  // so no two names repeat.
  for (int i = 0; i < n; ++i) s += " " + prefixo + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  return s + "/>";
}

// `niveis` elements one inside the other, each declaring `porNivel` namespaces.
std::string Aninhados(int niveis, int porNivel = 0) {
  std::string s;
  for (int n = 0; n < niveis; ++n) {
    s += "<n";
    for (int i = 0; i < porNivel; ++i)
      s += " xmlns:p" + std::to_string(n) + "_" + std::to_string(i) + "=\"urn:" + std::to_string(n * 1000 + i) + "\"";
    s += ">";
  }
  for (int n = 0; n < niveis; ++n) s += "</n>";
  return s;
}

// The same text in UTF-16 (little endian), its characters ASCII.
std::string Utf16(const std::string& ascii) {
  // The text starts with the byte-order mark FF FE and gets a zero byte after each character,
  // which gives UTF-16LE only for ASCII input.
  std::string s = "\xFF\xFE";
  for (char c : ascii) s += std::string{c, '\0'};
  return s;
}

struct Caso {
  const char* nome;
  std::string xml;
  const char* motivo;  // a piece of the reason; nullptr: read
};

// Builds the shared case table. Each case pairs a document with nullptr, meaning it must be read,
// or with a phrase the refusal reason must contain. Each limit is probed at its exact value and
// one past it.
std::vector<Caso> Casos() {
  // 200 attributes with their closing "/>" cut, plus 57 xmlns declarations, put 257 on one
  // element. Two sibling runs of 64 levels with 2 declarations each give 128 per branch, while one
  // such run under a root with a default namespace gives 129.
  return {
      {"NF-e de sempre",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
       "<NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><nNF>1</nNF></ide></infNFe></NFe></nfeProc>",
       nullptr},
      {"256 atributos", "<r>" + ComAtributos(256) + "</r>", nullptr},
      {"257 atributos", "<r>" + ComAtributos(257) + "</r>", "mais de 256 atributos"},
      {"100 000 atributos", "<r>" + ComAtributos(100000) + "</r>", "mais de 256 atributos"},
      {"declarações de namespace contam como atributos",
       "<r>" + ComAtributos(200).substr(0, ComAtributos(200).size() - 2) + ComAtributos(57, "xmlns:p").substr(2) + "</r>",
       "mais de 256 atributos"},
      {"128 namespaces ao longo de um ramo", "<r>" + Aninhados(64, 2) + Aninhados(64, 2) + "</r>", nullptr},
      {"129 namespaces ao longo de um ramo", "<r xmlns=\"urn:r\">" + Aninhados(64, 2) + "</r>", "mais de 128 namespaces"},
      {"256 níveis", Aninhados(256), nullptr},
      {"257 níveis", Aninhados(257), "mais de 256 níveis"},
      // What looks like attributes inside values, comments, sections and instructions is none.
      {"atributos dentro de valores, comentários, CDATA e instruções",
       "<?xml version=\"1.0\"?><!-- " + ComAtributos(300) + " --><r a=\"" + std::string(300, '=') +
           " b='1' >\" b='x > y = \"z\"'><![CDATA[" + ComAtributos(300) + "]]><?pi " + ComAtributos(300) + "?>" +
           "<x>a &gt; b = c</x></r>",
       nullptr},
      {"elementos vazios não ficam abertos", "<r>" + std::string(300 * 4, ' ') + [] {
         // Three hundred self-closing siblings: counted as open elements, they would pass the
         // 256-level limit.
         std::string s;
         for (int i = 0; i < 300; ++i) s += "<v/>";
         return s;
       }() + "</r>",
       nullptr},
      {"UTF-16 com 257 atributos", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>" + ComAtributos(257) + "</r>"),
       "mais de 256 atributos"},
      {"UTF-16 com 256 atributos", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>" + ComAtributos(256) + "</r>"),
       nullptr},
      {"DTD", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", "declara DTD"},
  };
}

TEST(LerXmlSemDtd, DocumentosAlemDosLimitesSaoRecusadosComOMotivo) {
  for (const Caso& c : Casos()) {
    // SCOPED_TRACE labels every failure below with the case name.
    SCOPED_TRACE(c.nome);
    const auto inicio = std::chrono::steady_clock::now();
    // The reason starts non-empty, so the test shows LerXmlSemDtd overwrites it and clears it on
    // success.
    std::string motivo = "antes";
    xmlDocPtr doc = LerXmlSemDtd(c.xml, kOpcoes, &motivo);
    const auto levou = std::chrono::steady_clock::now() - inicio;
    if (c.motivo) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_NE(motivo.find(c.motivo), std::string::npos) << motivo;
      // Refused before the parser compares the attributes with one another.
      EXPECT_LT(levou, std::chrono::milliseconds(500));
    } else {
      EXPECT_NE(doc, nullptr);
      EXPECT_EQ(motivo, "");
    }
    // The caller owns a returned document and frees it with xmlFreeDoc.
    if (doc) xmlFreeDoc(doc);
  }
  // A text that is merely not well formed gives no reason.
  std::string motivo = "antes";
  // The prefilled "antes" must come back empty here too, so the reason is cleared even when
  // parsing itself fails.
  EXPECT_EQ(LerXmlSemDtd("<r><a></r>", kOpcoes, &motivo), nullptr);
  EXPECT_EQ(motivo, "");
}

// However the bytes come in pieces, the outcome is the same as whole.
TEST(TVigiaXml, OsPedacosDaoOMesmoQueOTodo) {
  for (const Caso& c : Casos()) {
    SCOPED_TRACE(c.nome);
    TVigiaXml todo;
    // The verdict on the whole text is the reference for every piece size.
    const bool dentro = todo.Ler(c.xml);
    // Sizes 1, 2 and 3 split markup and UTF-16 pairs at every offset; 7 and 64 cut them at uneven
    // points.
    for (std::size_t tamanho : {1u, 2u, 3u, 7u, 64u}) {
      TVigiaXml partes;
      bool ok = true;
      // ok keeps only the result of the last call, so a refusal must hold for the pieces that
      // follow it. substr clamps the final piece, so every byte is fed exactly once.
      for (std::size_t i = 0; i < c.xml.size(); i += tamanho) ok = partes.Ler(std::string_view(c.xml).substr(i, tamanho));
      EXPECT_EQ(ok, dentro) << tamanho;
      EXPECT_EQ(partes.Motivo(), todo.Motivo()) << tamanho;
    }
  }
}

}  // namespace xml_sem_dtd_test
}  // namespace platform
