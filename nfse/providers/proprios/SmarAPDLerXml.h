#pragma once
// TNFSeR_SmarAPD: reads SmarAPD's own documents: a note as the batch
// consult returns it ("tbnfd" / "nfdok" / "NewDataSet" / "NOTA_FISCAL",
// its service lines in "ITENS") or an RPS ("nfd", its invoices in
// "tbfatura" and its services in "tbservico").
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_SmarAPD : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  // A note when the text holds "nfdok".
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  // The provider's address and registration, written in the note's letterhead lines.
  void LerTimbre(const dfe::TVORuXmlNode* ANota);
};

}  // namespace nfse
