#pragma once
// SigISS's own layout over RPC-style SOAP 1.1 (versions 1.00, 1.01 and
// 1.03): the issue of one RPS ("GerarNota"), the consult of one note by
// number ("ConsultarNotaPrestador"; "ConsultarNfseServicoPrestado" in 1.03)
// and the cancellation ("CancelarNota"). The company's login (ccm, cnpj,
// senha and, in 1.03, cpf) travels in every request; nothing is signed and
// no client certificate is used. Replies carry SOAP-encoding type
// attributes, taken off before reading, and a "DescricaoErros" list whose
// items are errors or notices. The program's consults are refused before
// anything is sent.
#include <memory>
#include <string>

#include "nfse/framework/ProvedorProprio.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/proprios/SigISSGerarXml.h"
#include "nfse/providers/proprios/SigISSLerXml.h"

namespace nfse {

// The operations are rows of the provider's table (action "<base>#<op>",
// the message as the body, the envelope declaring xsi, xsd and urn).
class TVORuNFSeWebserviceSigISS : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
// 1.03: its consult is "ConsultarNfseServicoPrestado" (a row of its table).
class TVORuNFSeWebserviceSigISS103 : public TVORuNFSeWebserviceSigISS {
 public:
  using TVORuNFSeWebserviceSigISS::TVORuNFSeWebserviceSigISS;
};

class TVORuNFSeProviderSigISS
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderProprio, TVORuNFSeWebserviceSigISS, TNFSeR_SigISS,
                                         TNFSeW_SigISS> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;

  std::string AjustarTagRps(const std::string& AXml) override { return AXml; }
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

  // Each "item" of the node's AListTag (else "Mensagens", else the node):
  // an error (code "id", text "DescricaoProcesso", correction
  // "DescricaoErro") unless it is a notice, which becomes an alert when its
  // process text is not empty.
  void LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response, const std::string& AListTag,
                           const std::string& AMessageTag) override;

  // The login elements of every request (ccm, cnpj, senha).
  std::string Login();
  // The cancellation's groups around the login and the note's number,
  // reason and e-mail: one "DadosCancelaNota" with both.
  virtual std::string DadosCancelamento(const std::string& ALogin, const std::string& ANota);
  // The reply without the SOAP-encoding declarations and type attributes,
  // parsed; ALer gets the root after the message list was read.
  template <class F>
  void LerRetorno(TNFSeWebserviceResponse& Response, F ALer);

 private:
  static bool EhAlerta(const std::string& ACodigo, const std::string& AErro, const std::string& AProcesso);
};

class TVORuNFSeProviderSigISS101
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderSigISS, TVORuNFSeWebserviceSigISS, TNFSeR_SigISS101,
                                         TNFSeW_SigISS101> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  // The login apart ("DadosPrestador") from the cancel data.
  std::string DadosCancelamento(const std::string& ALogin, const std::string& ANota) override;
};

class TVORuNFSeProviderSigISS103
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderSigISS, TVORuNFSeWebserviceSigISS103, TNFSeR_SigISS103,
                                         TNFSeW_SigISS103> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoWebNFSe* DialetoWeb() const override;
  // Requests in the 1.03 namespace (the table's SOAP action base), with the
  // "cpf" of the login.
  void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
  void PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;
  // The note of RetornoNota/EspelhoNfse/Nfse.
  void TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) override;

 private:
  std::string LoginComCpf();
  std::string NameSpace103();
};

}  // namespace nfse
