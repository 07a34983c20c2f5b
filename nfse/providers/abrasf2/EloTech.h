#pragma once
// EloTech (layout 2.03): the ABRASF 2 messages of the service's own schema,
// each identifying its sender by an "IdentificacaoRequerente" block (CNPJ,
// municipal registration, web-service password, homologation flag) in
// place of the provider's or consultant's identification; the messages go
// bare in the SOAP body (no operation element, action or response path),
// without the client certificate. Its notes list their service items with
// deductions.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// Reads the service items of the declaration ("Servico" /
// "ListaItensServico" / "ItemServico") with their deductions. The service's
// schema gives the code of the list of services only in the items, and
// names a cancellation's confirmation "ConfirmacaoCancelamento".
class TNFSeR_EloTech203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;

 protected:
  bool LerXmlNfse(dfe::TVORuXmlNode* ARoot) override;
  void LerServico(dfe::TVORuXmlNode* ANode) override;
  void LerListaServicos(dfe::TVORuXmlNode* ANode) override;
  void LerItensServico(dfe::TVORuXmlNode* ALista) override;

 private:
  void LerDadosDeducao(dfe::TVORuXmlNode* AItem, TDadosDeducao& ADeducao);
};
class TNFSeW_Elotech203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceEloTech203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderEloTech203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceEloTech203,
                                         TNFSeR_EloTech203, TNFSeW_Elotech203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  std::string RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const override;
  TnfseRegimeEspecialTributacao StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const override;
  std::string RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const override;
  std::string TipoDeducaoToStr(TTipoDeducao t) const override;
  TTipoDeducao StrToTipoDeducao(bool& ok, std::string_view s) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                              TNFSeParamsResponse& Params) override;

 private:
  // The requester block of every message.
  std::string GerarIdentificacaoRequerente(const std::string& ACNPJ, const std::string& AInscricaoMunicipal,
                                           const std::string& ASenha);
  std::string Requerente();
  // A consult of notes: the requester, the base's filters, the page.
  void MensagemConsulta(TNFSeConsultaNFSeResponse& Response, const TNFSeParamsResponse& P, const std::string& ARaiz);
};

}  // namespace nfse
