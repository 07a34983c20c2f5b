#pragma once
// Simple's own layout over SOAP 1.1: five operations in the "tem"
// namespace ("LeRPSeGravaNota", "ConsultaNotaporRPS", "ConsultaNota",
// "ListarNotas", "CancelarNota"), each carrying the user block (municipal
// registration, login and password) beside the message. Replies list "Nota"
// (or "CancelamentoNota") elements with a status text. Of the program's
// consults it serves the notes issued in a period; the others are refused
// before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/SimpleGerarXml.h"
#include "nfse/providers/proprios/SimpleLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceSimple : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "<iCMC>", "<sLogin>" and "<sSenha>" of the company.
  std::string DadosUsuario() const;

  std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG) override;

 private:
  // "<tem:AOperacao xmlns:tem=...>" with the user block before the message
  // (AUsuarioPrimeiro) or after it; the answer is "<AOperacao>Result".
  std::string Enviar(const std::string& AOperacao, const std::string& AMSG, bool AUsuarioPrimeiro);
};

class TVORuNFSeProviderSimple
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSimple, TNFSeR_Simple,
                                         TNFSeW_Simple> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // "N", "S", "I", "R", "P", "T".
  std::string TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const override;
  TTipoTributacaoRPS StrToTipoTributacaoRPS(bool& ok, std::string_view s) const override;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  // The notes issued between two dates (also a range, which has none).
  void PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) override;

  // Each "Nota" (else "CancelamentoNota") child of the node whose status
  // text is neither "Atualizado OK" nor "Nota Cancelada" is an error of it.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // The messages, then every "Nota" as a note ("X203" without one).
  void LerNotas(TNFSeWebserviceResponse& Response);
  // The messages alone.
  void LerSomenteMensagens(TNFSeWebserviceResponse& Response);
  std::string CnpjEmitente();
};

}  // namespace nfse
