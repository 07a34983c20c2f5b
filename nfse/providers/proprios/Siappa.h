#pragma once
// Siappa's own layout over SOAP 1.1: one endpoint and one operation element
// ("<service>.Execute", namespace "issqnwebev3v2") per operation: the
// synchronous batch, the consult of one note by number, the cancellation
// and the access token. Fields are flat elements named by the service code
// ("ws_001" issue, "ws_002" cancel, "ws_003" consult, "Ws_000" token), "_in_"
// or "_out_" and the field. Every request identifies the company (sequence,
// CNPJ, password) and carries the execution option ("T" test, "D" real).
// The program's consults are refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/SiappaGerarXml.h"
#include "nfse/providers/proprios/SiappaLerXml.h"

namespace nfse {

// The operations are rows of the provider's table; the client adds nothing.
class TVORuNFSeWebserviceSiappa : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSiappa
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSiappa, TNFSeR_Siappa,
                                         TNFSeW_Siappa> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "T" in the test environment, "D" in production.
  std::string DadosOpcExecucao();

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // The RPS through AjustarQuebraDeLinha: a line break the writer escaped
  // ("&amp;#10;") travels as "&#10;".
  std::string AjustarTagRps(const std::string& AXml) override;
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  // Line breaks (CR LF, CR, LF) as "&#10;"; "&amp;amp;" and "&amp;#10;"
  // undone. The break text is not used.
  std::string AjustarQuebraDeLinha(const std::string& AXml, const std::string& AQuebraDeLinha) override;

  // Each AListTag child of the node whose status ("<code>_out_status_retorno",
  // else "<code>_out_token", else "N") is "N" is an error of its code and
  // message; AMessageTag is the service code.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // Sequence, CNPJ's digits, password and (ws_002, ws_003) token of the
  // service code.
  std::string Credenciais(const std::string& ACodigo, bool AComToken);
  // The note the consult (ws_003) and the cancellation (ws_002) name: its
  // date (missing: ACodigoSemData), number ("X108"), activity ("X123"),
  // verification code ("X117") and the credentials ("X119", "X120") checked,
  // the first missing an error; then the request's credentials, the year
  // and month of the date, number, kind, activity and verification code.
  bool ConferirNota(TNFSeWebserviceResponse& Response, TDateTime AData, const char* ACodigoSemData,
                    const std::string& ANumero, const std::string& ACodServ, const std::string& ACodVerificacao);
  std::string CamposNota(const std::string& ACodigo, TDateTime AData, const std::string& ANumero,
                         const std::string& ACodServ, const std::string& ACodVerificacao);
};

}  // namespace nfse
