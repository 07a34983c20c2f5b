#pragma once
// The Barueri provider: the municipality's own system, its messages fixed
// XML in the provider's namespace carried as a CDATA string inside a SOAP
// 1.2 body. The program uses its consult of services taken; the other
// operations (RPS files, their status and download, cancelling) are refused.
#include <memory>
#include <string>
#include <string_view>

#include "nfse/framework/ProvedorProprio.h"

namespace nfse {

// The namespace of the municipality's NF-e service, also the stem of its SOAP actions.
inline constexpr std::string_view kNameSpaceBarueri = "http://www.barueri.sp.gov.br/nfe";

class TVORuNFSeProviderISSBarueri : public TVORuNFSeProviderProprio {
 public:
  using TVORuNFSeProviderProprio::TVORuNFSeProviderProprio;

 protected:
  void Configuracao() override;
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
  std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe) override;

  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) override;

  std::string SituacaoLoteRpsToStr(TSituacaoLoteRps t) const override;
  TSituacaoLoteRps StrToSituacaoLoteRps(bool& ok, std::string_view s) const override;
  std::string SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const override;
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const override;

  // The list element (AListTag) among the node's children: one error row
  // unless its "Codigo" is "OK200".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;
};

}  // namespace nfse
