#pragma once
// TNFSeR_Simple: one "Nota" element of Simple's replies: the issuer's
// document, receipt, number, series, dates, verification code, situation,
// values and taxes, the taker ("tTomador"), the service items ("tItens")
// and the ten observation lines. A text without "Nota" is an RPS, of which
// nothing is read.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_Simple : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerDadosTomador(const dfe::TVORuXmlNode* ANo);
  void LerListaItens(const dfe::TVORuXmlNode* ANo);
};

}  // namespace nfse
