/*
 * Reading helpers for ABRASF replies, built on the reply node API. XmlCompleto drops down to
 * libxml to copy an element so that it serializes with the namespace declarations it inherits.
 * When the tree was read as a document, the copy is also handed on with its text. The two text
 * steps forward to the shared entity routines.
 */
#include "nfse/bases/TextoXmlAbrasf.h"

#include <libxml/tree.h>

#include "dfe/core/DocumentoLido.h"
#include "dfe/core/XmlReader.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Text.h"

namespace nfse {

dfe::TVORuXmlNode* FilhoOu(const dfe::TVORuXmlNode* no, std::string_view nome, std::string_view alternativa) {
  dfe::TVORuXmlNode* achado = mensagem::Filho(no, nome);
  return achado ? achado : mensagem::Filho(no, alternativa);
}

platform::TDateTime DataFilho(const dfe::TVORuXmlNode* no, std::string_view nome, dfe::TVORuTipoCampo tipo) {
  return dfe::ObterConteudoDoNo(mensagem::Filho(no, nome), tipo).AsDateTime();
}

std::string AtributoDe(const dfe::TVORuXmlNode* no, std::string_view nome) {
  // Returns empty both when the node is null and when the attribute is missing.
  return no ? dfe::ObterConteudoDoAtributo(no->Attributes().GetItem(nome)) : std::string();
}

std::string XmlCompleto(const dfe::TVORuXmlNode* no) {
  if (!no) return {};
  // A copy without a parent gets the declarations of the namespaces it
  // uses from the original tree.
  xmlNodePtr copia = xmlDocCopyNode(no->XmlNode(), no->XmlNode()->doc, 1);
  // If the copy fails, the result is the plain outer XML, without the inherited declarations.
  if (!copia) return no->OuterXml();
  xmlBufferPtr buf = xmlBufferCreate();
  // Level 0 and format 0, so no indentation or line breaks are added to the text.
  xmlNodeDump(buf, copia->doc, copia, 0, 0);
  std::string r(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  // The copy goes on with its text, to the reading of the note.
  xmlDocPtr relido =
      no->Document() && no->Document()->ComoLido() ? dfe::DocumentoComoRelido(copia, true) : nullptr;
  // Only for a document read as such is the copy re-read and offered with its text; otherwise the
  // copy is freed here.
  if (relido)
    dfe::OferecerDocumentoLido(r, relido);
  else
    xmlFreeNode(copia);
  return r;
}

std::string RetirarQuebrasDeLinhaXml(std::string_view texto) { return entidades::RetirarQuebrasDeLinhaXml(texto); }

std::string DecodificarEntidadesUmaVez(std::string_view texto) {
  // One pass that handles both the XML entities and the accented-letter entities.
  return entidades::DecodificarUmaVez(texto, false, entidades::kEntidadesXml | entidades::kEntidadesLetras);
}

}  // namespace nfse
