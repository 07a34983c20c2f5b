#pragma once
// iiBrasil (layout 2.04): the standard ABRASF 2 binding with the 2.04 header
// (the range consult answers "ConsultarNfsePorFaixaResposta"), one RPS at a
// time, no client certificate, nothing signed. The consult by RPS, the
// cancellation, the issue and the substitution end with an integrity digest
// element; the issue and the consult by RPS answer in an "InformacoesNfse"
// group whose link comes in Base64; a reply of plain text is a service
// message.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceiiBrasil204 : public TVORuNFSeWebserviceSoap11 { using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11; };
class TNFSeR_iiBrasil204 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_iiBrasil204 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProvideriiBrasil204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceiiBrasil204,
                                         TNFSeR_iiBrasil204, TNFSeW_iiBrasil204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // "<Integridade>" (GerarIntegridade of the root's content) as the last
  // child of the four messages that carry it; then the validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The unitary issue: messages, then "InformacoesNfse"; other modes as the
  // ABRASF 2 base.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;

 private:
  // Messages of the root, then number, series, verification code (into the
  // response's own field) and link of "InformacoesNfse" ("X202" without it,
  // "X999" for a reply that does not parse).
  void LerInformacoesNfse(TNFSeWebserviceResponse& Response, std::string& ACodigoVerificacao);
};

}  // namespace nfse
