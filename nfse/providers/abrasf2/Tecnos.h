#pragma once
// Tecnos (layout 2.01, messages of version "20.01"): every operation a
// method element of the provider's service holding the escaped message in
// "remessa", no header sent; identifiers of its own for the batch and the
// cancellation, the company's legal name in the batch and RPS consults, the
// cancellation's municipality from the configuration, a message code
// "A0000" an alert, its own regime and withholding codes, and the reader
// swapping the Simples Nacional flag.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The ABRASF 2 reading with OptanteSimplesNacional swapped (sim <-> não).
class TNFSeR_Tecnos201 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

 protected:
  bool LerXmlNfse(dfe::TVORuXmlNode* ARoot) override;
};
// The RPS as the ABRASF 2 writer writes it for the element the provider
// names and signs: Rps / tcDeclaracaoPrestacaoServico /
// InfDeclaracaoPrestacaoServico.
class TNFSeW_Tecnos201 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceTecnos201 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderTecnos201
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceTecnos201, TNFSeR_Tecnos201, TNFSeW_Tecnos201> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "0" none to "6" ME EPP, with descriptions; a code outside the table
  // reads as none, not found.
  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;
  // "1" none, "2" taker, "3" intermediary.
  std::string ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const override;
  TnfseResponsavelRetencao StrToResponsavelRetencao(bool& ok, std::string_view s) const override;
  std::string ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const override;
  // The first list found of AListTag, "ListaMensagemRetornoLote" and
  // "MensagemRetorno" (its AMessageTag items, or itself); a message with a
  // text is an alert when its code is "A0000", else an error; then the
  // alerts of "ListaMensagemAlertaRetorno".
  void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag = "ListaMensagemRetorno",
                           const std::string& AMessageTag = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The RPS and batch elements of the service's declaration.
  void Configuracao() override;
  // "1", the year, the CNPJ digits and the batch number in 16 digits.
  std::string GerarIdLote(const std::string& ANumeroLote) override;
  // The CNPJ digits and the note number in 9 digits.
  std::string GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                  const std::string& ANumeroNFSe) override;
  // The returned notes: ListaNfse / CompNfse / tcCompNfse / Nfse.
  dfe::TVORuXmlNode* NfseEmitida(dfe::TVORuXmlNode* AComp) override;
  // The company's legal name, without accents, before its registration.
  void AssinarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void AssinarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  // The municipality of the configuration, no second namespace.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;

 private:
  void InserirRazaoSocial(std::string& AEnvio);
};

}  // namespace nfse
