#include "nfse/bases/TextoXmlAbrasf.h"

#include <libxml/tree.h>

#include <array>
#include <cctype>
#include <memory>
#include <utility>

#include "dfe/core/XmlLibrary.h"
#include "dfe/core/XmlReader.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using TEntidade = std::pair<std::string_view, std::string_view>;

constexpr std::array<TEntidade, 26> kLetras{{
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"}, {"&Atilde;", "Ã"},
    {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"}, {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},
    {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"}, {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"},
    {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},  {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},
    {"&ccedil;", "ç"}, {"&Ccedil;", "Ç"},
}};

constexpr std::array<TEntidade, 7> kMarcacao{{
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#45;", "-"}, {"&apos;", "'"},
}};

// One left-to-right pass replacing the entities of the tables given.
template <class... Tabelas>
std::string Substituir(std::string_view texto, const Tabelas&... tabelas) {
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] == '&') {
      bool achou = false;
      auto tentar = [&](const auto& tabela) {
        for (const auto& [entidade, letra] : tabela)
          if (!achou && texto.substr(i, entidade.size()) == entidade) {
            r += letra;
            i += entidade.size();
            achou = true;
          }
      };
      (tentar(tabelas), ...);
      if (achou) continue;
    }
    r += texto[i++];
  }
  return r;
}

using TDocumento = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

TDocumento Analisar(std::string_view texto) {
  dfe::EnsureXmlLibrary();
  return TDocumento(dfe::ParseXmlMemorySafely(texto), xmlFreeDoc);
}

bool SoTexto(xmlNodePtr no) {
  if (!no->children) return false;
  for (xmlNodePtr c = no->children; c; c = c->next)
    if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return false;
  return true;
}

std::string ConteudoDe(xmlNodePtr no) {
  xmlChar* c = xmlNodeGetContent(no);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

// The text after its leading "<?...?>" declaration.
std::string SemDeclaracao(const std::string& texto) {
  const std::size_t inicio = texto.find("<?");
  const std::size_t fim = texto.find("?>", inicio);
  return fim == std::string::npos ? std::string() : texto.substr(fim + 2);
}

// The escaped document of the element (its text, without an XML
// declaration), as the children of a wrapper element; nullptr when the text
// is no escaped document.
TDocumento DocumentoEscapado(xmlNodePtr no) {
  std::string texto = platform::Trim(ConteudoDe(no));
  if (texto.empty() || texto.front() != '<') return TDocumento(nullptr, xmlFreeDoc);
  if (texto.rfind("<?", 0) == 0) texto = SemDeclaracao(texto);
  return Analisar("<a>" + DecodificarLetrasAcentuadas(texto) + "</a>");
}

// Replaces, below the node, the text of each element that holds an escaped
// document by that document's elements.
void Desembrulhar(xmlNodePtr no) {
  for (xmlNodePtr c = no->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (!SoTexto(c)) {
      Desembrulhar(c);
      continue;
    }
    TDocumento interno = DocumentoEscapado(c);
    if (!interno) continue;
    while (c->children) {
      xmlNodePtr t = c->children;
      xmlUnlinkNode(t);
      xmlFreeNode(t);
    }
    for (xmlNodePtr e = xmlDocGetRootElement(interno.get())->children; e; e = e->next) {
      xmlNodePtr copia = xmlDocCopyNode(e, c->doc, 1);
      if (copia && !xmlAddChild(c, copia)) xmlFreeNode(copia);
    }
  }
}

}  // namespace

dfe::TVORuXmlNode* Filho(const dfe::TVORuXmlNode* no, std::string_view nome) {
  return no ? no->Childrens().FindAnyNs(nome) : nullptr;
}

dfe::TVORuXmlNode* FilhoOu(const dfe::TVORuXmlNode* no, std::string_view nome, std::string_view alternativa) {
  dfe::TVORuXmlNode* achado = Filho(no, nome);
  return achado ? achado : Filho(no, alternativa);
}

std::string TextoFilho(const dfe::TVORuXmlNode* no, std::string_view nome) {
  return dfe::ObterConteudoDoNo(Filho(no, nome), dfe::TVORuTipoCampo::tcStr).AsString();
}

platform::TDateTime DataFilho(const dfe::TVORuXmlNode* no, std::string_view nome, dfe::TVORuTipoCampo tipo) {
  return dfe::ObterConteudoDoNo(Filho(no, nome), tipo).AsDateTime();
}

std::string AtributoDe(const dfe::TVORuXmlNode* no, std::string_view nome) {
  return no ? dfe::ObterConteudoDoAtributo(no->Attributes().GetItem(nome)) : std::string();
}

std::string XmlCompleto(const dfe::TVORuXmlNode* no) {
  if (!no) return {};
  // A copy without a parent gets the declarations of the namespaces it
  // uses from the original tree.
  xmlNodePtr copia = xmlDocCopyNode(no->XmlNode(), no->XmlNode()->doc, 1);
  if (!copia) return no->OuterXml();
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, copia->doc, copia, 0, 0);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  xmlFreeNode(copia);
  return r;
}

std::string EscaparValorXml(std::string_view valor) {
  static constexpr std::array<TEntidade, 5> kEscapes{
      {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&#39;"}}};
  std::string r;
  r.reserve(valor.size());
  for (char c : valor) {
    std::string_view trocado;
    for (const auto& [caractere, entidade] : kEscapes)
      if (caractere.front() == c) trocado = entidade;
    if (trocado.empty())
      r += c;
    else
      r += trocado;
  }
  return r;
}

std::string DecodificarLetrasAcentuadas(std::string_view texto) { return Substituir(texto, kLetras); }

std::string NormatizarEntidadesXml(std::string_view texto) {
  const std::string letras = DecodificarLetrasAcentuadas(texto);
  std::string r;
  r.reserve(letras.size());
  for (std::size_t i = 0; i < letras.size(); ++i) {
    r += letras[i];
    if (letras[i] != '&') continue;
    // An entity is "&", a name or "#" and digits (or "#x" and hex digits), ";".
    std::size_t j = i + 1;
    const bool numerica = j < letras.size() && letras[j] == '#';
    if (numerica) ++j;
    const bool hexa = numerica && j < letras.size() && (letras[j] == 'x' || letras[j] == 'X');
    if (hexa) ++j;
    const std::size_t inicio = j;
    while (j < letras.size() && (std::isalnum(static_cast<unsigned char>(letras[j])) != 0)) ++j;
    const bool entidade = j > inicio && j < letras.size() && letras[j] == ';' && j - inicio <= 10;
    if (!entidade) r += "amp;";
  }
  return r;
}

std::string RetirarQuebrasDeLinhaXml(std::string_view texto) {
  std::string r(texto);
  for (const char* quebra : {"\n", "\r", "\t", "&#xD;", "&#xd;", "&#13;"}) r = platform::ReplaceAll(r, quebra, "");
  return platform::ReplaceAll(platform::ReplaceAll(r, "<br >", ";"), "<br>", ";");
}

std::string DecodificarEntidadesUmaVez(std::string_view texto) { return Substituir(texto, kMarcacao, kLetras); }

std::string DesembrulharXmlEscapado(std::string_view resposta) {
  std::string texto = DecodificarLetrasAcentuadas(resposta);
  if (platform::Trim(texto).rfind("<?", 0) == 0) texto = SemDeclaracao(texto);
  TDocumento doc = Analisar("<a>" + texto + "</a>");
  if (!doc) return DecodificarEntidadesUmaVez(resposta);
  xmlNodePtr envoltorio = xmlDocGetRootElement(doc.get());
  Desembrulhar(envoltorio);
  std::string r;
  xmlBufferPtr buf = xmlBufferCreate();
  for (xmlNodePtr c = envoltorio->children; c; c = c->next) xmlNodeDump(buf, doc.get(), c, 0, 0);
  r = reinterpret_cast<const char*>(xmlBufferContent(buf));
  xmlBufferFree(buf);
  return r;
}

}  // namespace nfse
