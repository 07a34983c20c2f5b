#pragma once
// TNFSeR_ISSCambe: one note mirror of Cambé's layout, found at
// ListaDadosNFSeInfo/DadosNFSe/EspelhoXML/NFSe below the root: its
// identification (number, code, link, issue date, competence, status), the
// substitution, the issuer and taker of "dadosNFSe" and the values and codes
// of "demaisDados". A text without "DadosNFSe" is an RPS, of which nothing
// is read.
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_ISSCambe : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;
  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  void LerIdentificacaoNFSe(const dfe::TVORuXmlNode* ANo);
  void LerCompetencia(const dfe::TVORuXmlNode* ANo);
  void LerDadosNFSe(const dfe::TVORuXmlNode* ANo);
  void LerDemaisDados(const dfe::TVORuXmlNode* ANo);
};

}  // namespace nfse
