#pragma once
// Lençóis Paulista's own layout over SOAP 1.2: the unitary issue
// ("GerarNotaFiscal") and the cancellation ("CancelarNotaFiscal"), each
// sending the municipal registration and a validation password beside the
// document, which travels as escaped text in "apl2:xml". No consult is
// offered: the program's consults are refused before anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/ISSLencoisGerarXml.h"
#include "nfse/providers/proprios/ISSLencoisLerXml.h"

namespace nfse {

class TVORuNFSeWebserviceISSLencois : public TVORuNFSeWebserviceSoap12 {
 public:
  using TVORuNFSeWebserviceSoap12::TVORuNFSeWebserviceSoap12;

  std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG) override;
  std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG) override;

 private:
  // "<apl2:AOperacao>" with the registration (in ARegistro), the password
  // and the message escaped; the answer is "<AOperacao>Result".
  std::string Enviar(const std::string& AOperacao, const std::string& ARegistro, const std::string& AMSG);
};

class TVORuNFSeProviderISSLencois
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceISSLencois, TNFSeR_ISSLencois,
                                         TNFSeW_ISSLencois> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  // The returned "Nota" becomes the issued RPS's note.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;

  // Each AMessageTag child of the node's AListTag child (or of the node) is
  // an error of its code, description (else its whole text) and technical
  // notice.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;
};

}  // namespace nfse
