#pragma once
// TNFSeR_EL: reads the documents of EL's own layout: the note document the
// provider assembles ("notasFiscais" holding "Nfse"), a reply element that
// holds a note ("notasFiscais" or "nfeRpsNotaFiscal" children) and the RPS
// ("Rps") the layout's writer makes.
#include "nfse/framework/NFSePartes.h"
#include "nfse/providers/ferramentas/LeitorProprio.h"

namespace nfse {

class TNFSeR_EL : public TLeitorProprioNFSe {
 public:
  using TLeitorProprioNFSe::TLeitorProprioNFSe;

  bool LerXmlNfse(const dfe::TVORuXmlNode* ARaiz) override;
  bool LerXmlRps(const dfe::TVORuXmlNode* ARaiz) override;

 protected:
  // A note when the text holds "<Nfse" (this letter case).
  TtpXML TipoDoDocumento(const std::string& AXml) const override;

 private:
  // The fields a note and an RPS share: identifier, issue date,
  // observation, status and ISS withheld.
  void LerComuns(const dfe::TVORuXmlNode* ANo);
  void LerIdentificacao(const dfe::TVORuXmlNode* ANo, std::string_view AGrupo);
  void LerDadosPrestador(const dfe::TVORuXmlNode* ANo);
  void LerDadosTomador(const dfe::TVORuXmlNode* ANo);
  void LerServicos(const dfe::TVORuXmlNode* ANo);
  void LerValores(const dfe::TVORuXmlNode* ANo);
};

}  // namespace nfse
