#pragma once
// TNFSeR_ISSLencois: one document of Lençóis Paulista's layout: a note
// ("Nota" of a reply: situation, number, dates, code, issuer with address
// and activity, RPS, taker, values, cancellation and further information)
// or, when the text holds "PASNF", an RPS.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_ISSLencois : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerPrestador(const dfe::TVORuXmlNode* ANo);
  void LerTomador(const dfe::TVORuXmlNode* ANo);
  void LerInformacoes(const dfe::TVORuXmlNode* ANo);
};

}  // namespace nfse
