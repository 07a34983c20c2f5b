#pragma once
// ISSNet (layouts 1.00 and 2.04).
//
// 1.00: ABRASF 1.00 in ISSNet's schema namespaces: every message has its
// own namespace, the typed elements live in a shared one under "tc", the
// issuer's CNPJ goes inside a "tc:CpfCnpj" element the ABRASF 1 messages
// lack, and the cancellation has a root and namespace declarations of its
// own. Each message travels escaped, behind an XML declaration, in the
// "xml" parameter of an operation of the provider's web-service namespace.
//
// 2.04: ABRASF 2.04 in the ABRASF 2 namespace; the consults and the
// cancellation put their content inside "Pedido"; almost every request is
// signed; the header (version attribute "1.00") and the message travel as
// XML in "nfseCabecMsg" / "nfseDadosMsg"; a link consult
// ("ConsultarUrlNfseEnvio") is offered.
//
// Both readers take the standard prefixes and the line breaks out of a
// note before reading it.
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// A reader that also takes the standard prefixes and the line breaks out of
// the note's text.
template <class TLeitorBase>
class TLeitorSemPrefixos : public TLeitorBase {
 public:
  using TLeitorBase::TLeitorBase;

 protected:
  std::string NormatizarXml(const std::string& aXml) override;
};

class TNFSeR_ISSNet : public TLeitorSemPrefixos<TNFSeR_ABRASFv1> {
 public:
  using TLeitorSemPrefixos::TLeitorSemPrefixos;
};
class TNFSeW_ISSNet : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceISSNet : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TNFSeR_ISSNet204 : public TLeitorSemPrefixos<TNFSeR_ABRASFv2> {
 public:
  using TLeitorSemPrefixos::TLeitorSemPrefixos;
};
class TNFSeW_ISSNet204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceISSNet204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderISSNet
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceISSNet, TNFSeR_ISSNet,
                                         TNFSeW_ISSNet> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The host of the provider's schema and web-service namespaces.
  static constexpr const char* kHostISSNet = "http://www.issnetonline.com.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The batch's issuer CNPJ is wrapped in "tc:CpfCnpj" before it is signed.
  void AssinarEmitir(TNFSeEmiteResponse& Response) override;
  // The cancellation: the root moves out of "Pedido", which carried the
  // declarations. Any other message: the issuer's CNPJ goes inside
  // "tc:CpfCnpj"; then the validation.
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // "Pedido" with the cancellation's declarations and the request inside.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;

 private:
  // The namespace declarations of the cancellation ("ts", "tc", "p1").
  std::string FpNameSpaceCanc = NameSpacesCancelamento();
  static std::string NameSpacesCancelamento();
};

class TVORuNFSeProviderISSNet204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceISSNet204,
                                         TNFSeR_ISSNet204, TNFSeW_ISSNet204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  std::string NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The consults inside "Pedido" (the batch consult as the base writes it).
  void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                TNFSeParamsResponse& Params) override;
  void GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                              TNFSeParamsResponse& Params) override;
  // The municipality code is the company's in production, "5002704" in
  // homologation.
  void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  // The link consult ("ConsultarUrlNfseEnvio") and its reply.
  void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
  void GerarMsgDadosConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params) override;
  void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) override;
};

}  // namespace nfse
