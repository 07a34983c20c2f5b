#pragma once
// TLeitorProprioNFSe: the skeleton every reader of an own XML layout
// follows. LerXml takes the provider's line-break text, refuses an empty
// text ("Arquivo xml não carregado."), loads the service-list table once,
// normalises and parses the text (what the layout keeps of it), takes the kind of the document (note or
// RPS) from a text of the layout found in it, finds the element to read
// (the root unless the layout nests it; none: "Arquivo xml vazio.") and
// reads it as a note or as an RPS; the parsed document is freed after
// reading, whatever ends it. A layout's reader gives the kind (or the text
// that marks a note) and the two readings.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/NFSePartes.h"

namespace nfse {

class TLeitorProprioNFSe : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() final;
  // The readings of the root element; true when read.
  virtual bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) = 0;
  // An RPS: nothing for a layout whose documents are all notes.
  virtual bool LerXmlRps(const dfe::TVORuXmlNode*) { return true; }

 protected:
  // The kind of the (normalised) text: by default a note when it holds
  // MarcaNFSe(), an RPS when not.
  virtual TtpXML TipoDoDocumento(const std::string& AXml) const;
  // The text (letter case counts) whose presence makes the document a note.
  virtual std::string_view MarcaNFSe() const { return {}; }
  // The text to parse, from the one given (by default as it is): a layout
  // whose replies append what is no part of the document cuts it off here.
  virtual std::string TextoDoDocumento(const std::string& AArquivo) const { return AArquivo; }
  // The element the reading starts from; the root unless a layout nests it.
  virtual const dfe::TVORuXmlNode* ElementoInicial(const dfe::TVORuXmlNode* ARaiz) const { return ARaiz; }
  // The address's municipality name from its IBGE code (a code that is no
  // number counts as 0), and its state when the address has none.
  void BuscarMunicipio(TEndereco& AEndereco);
};

}  // namespace nfse
