#pragma once
// TLeitorProprioNFSe: the skeleton every reader of an own XML layout
// follows. LerXml takes the provider's line-break text, refuses an empty
// text ("Arquivo xml não carregado."), loads the service-list table once,
// normalises and parses the text, takes the kind of the document (note or
// RPS) from a text of the layout found in it, refuses a document without a
// root ("Arquivo xml vazio.") and reads the root as a note or as an RPS; the
// parsed document is freed after reading. A layout's reader gives the kind
// and the two readings.
#include <string>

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
  // The kind of the (normalised) text.
  virtual TtpXML TipoDoDocumento(const std::string& AXml) const = 0;
  // The text with the provider's line-break text turned into CR LF.
  std::string ComQuebras(const std::string& ATexto) const;
  // The address's municipality name from its IBGE code (a code that is no
  // number counts as 0), and its state when the address has none.
  void BuscarMunicipio(TEndereco& AEndereco);
};

}  // namespace nfse
