#pragma once
// Centi (layout 2.02): ABRASF 2 messages without SOAP, each request one
// JSON object ({"xml": message, "usuario": user, "senha": password}) posted
// to the operation's address; the reply is the ABRASF answer in XML, read
// by the dialect's own note reader (CentiLerXml.h). It binds the single-RPS
// issue, the consult by RPS and the cancellation: every consult of notes
// ends in the client's refusal.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"
#include "nfse/providers/abrasf2/CentiLerXml.h"

namespace nfse {

class TNFSeW_Centi202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};

// "{Operacao}": "Homologacao" in homologation, empty in production (the
// ending of the actions, which only a transmit hook sees).
class TVORuNFSeWebserviceCenti202 : public TVORuNFSeWebserviceRest2 {
 public:
  using TVORuNFSeWebserviceRest2::TVORuNFSeWebserviceRest2;

  std::string Operacao() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
};

class TVORuNFSeProviderCenti202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceCenti202, TNFSeR_Centi202,
                                         TNFSeW_Centi202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // Yes/no as "S"/"N" (empty: no); the tax situation of the replies as "0"
  // normal, "1" retained, "2" substitution, written as "1" and "2".
  TnfseSimNao StrToSimNao(bool& ok, std::string_view s) const override;
  std::string SituacaoTributariaToStr(TnfseSituacaoTributaria t) const override;
  TnfseSituacaoTributaria StrToSituacaoTributaria(bool& ok, std::string_view s) const override;
  std::string SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // The note (with the configured municipality, the verification code, the
  // reason as "DescricaoCancelamento" and its key as "Id") and the code.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // The note's "Status" "3" is the only confirmation ("X204" otherwise).
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

}  // namespace nfse
