#pragma once
// Smart4's own layout over SOAP 1.1: small upper-case documents (root
// "NFSE", header "IDENTIFICACAO", RPS "NOTA") sent as escaped text in the
// one operation "ExecuteRequest", with an operation code and the company's
// user and password digest. It offers the synchronous batch, the batch
// consult, the consult by RPS and the cancellation; every consult of notes
// is refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/Smart4GerarXml.h"
#include "nfse/providers/proprios/Smart4LerXml.h"

namespace nfse {

class TVORuNFSeWebserviceSmart4 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // "<nfse:Usuario>" and "<nfse:Senha>" (the MD5 of the password, in
  // lower-case hexadecimal).
  std::string DadosUsuario() const;

  std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarLote(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG) override;

 private:
  std::string Enviar(const std::string& ACodigo, const std::string& AMSG);
};

class TVORuNFSeProviderSmart4
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSmart4, TNFSeR_Smart4,
                                         TNFSeW_Smart4> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  // Each RPS reduced to its "NOTA" element.
  std::string AjustarTagRps(const std::string& AXml) override;
  // The competence (month and year of the first RPS's issue date) and the
  // company's registration around the RPS.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) override;
  void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each "INCONSISTENCIA" of the node's "NFSE" is an error of its "ERRO";
  // without any, one error of the whole text of "NFSE".
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

 private:
  // "<NFSE><IDENTIFICACAO>" + registration + AConteudo + "</IDENTIFICACAO></NFSE>".
  std::string Pedido(const std::string& AConteudo);
  // The messages of "Mensagem", then its "NFSE"/"NOTA" elements as notes.
  void LerNotas(TNFSeWebserviceResponse& Response);
};

}  // namespace nfse
