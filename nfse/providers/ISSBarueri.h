#pragma once
// The Barueri provider: the municipality's own system, its messages fixed
// XML in the provider's namespace carried as a CDATA string inside a SOAP
// 1.2 body. The program uses its consult of services taken; the status and
// the download of a delivered RPS file are offered too; sending RPS files
// and cancelling (which need the municipality's RPS writer) are refused.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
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

 private:
  // Parses the reply into ADoc and reads its message list; the root.
  dfe::TVORuXmlNode* LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response);
  // A message of the file operations: the company's registration and
  // document, then AConteudo, in the element AElemento.
  std::string MensagemArquivo(const std::string& AElemento, const std::string& AConteudo) const;
  // The error rows of the return file's lines that carry error codes.
  static void LerErrosDoArquivo(const std::vector<std::string>& ALinhas, TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
