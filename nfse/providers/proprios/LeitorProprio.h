#pragma once
// TNFSeRProprio: the reading skeleton the own-layout readers share. A reader
// of such a layout gives the text that tells a note from an RPS and its two
// record readers; this base takes the provider's line-break marker, refuses
// an empty text ("Arquivo xml não carregado."), loads the service-list table
// once, prepares the text (NormatizarXml), parses it, finds the element to
// read (the root unless the layout says otherwise; none: "Arquivo xml
// vazio."), reads it as a note or an RPS and frees the document.
#include <string>
#include <string_view>

#include "dfe/core/XmlDocument.h"
#include "nfse/framework/LeitorNFSe.h"

namespace nfse {

class TNFSeRProprio : public TNFSeRClass {
 public:
  using TNFSeRClass::TNFSeRClass;

  bool LerXml() override;
  virtual bool LerXmlNfse(const dfe::TVORuXmlNode* ANode) = 0;
  virtual bool LerXmlRps(const dfe::TVORuXmlNode* ANode) = 0;

 protected:
  // The text (letter case counts) whose presence makes the document a note.
  virtual std::string_view MarcaNFSe() const = 0;
  // The element the reading starts from; the root unless a layout nests it.
  virtual const dfe::TVORuXmlNode* ElementoInicial(const dfe::TVORuXmlNode* ARaiz) const { return ARaiz; }
  // The text with every line-break marker of the provider as CR LF.
  std::string ComQuebras(std::string_view ATexto) const;
};

}  // namespace nfse
