#pragma once
// PublicSoft (layout 2.03): the ABRASF 2 messages posted bare over REST
// ("application/xml") to the municipality's address followed by a path per
// operation ("/api/consultar-nfse-servico-tomado-envio" ...), the caller
// named by the HTTP headers "codigoCidade", "token" and, in production,
// "producao"; a token operation ("/api/gerar-token") obtains the token the
// later requests carry. A reply in plain text is read as one message of
// the service.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_PublicSoft203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_PublicSoft203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebservicePublicSoft203 : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;

 protected:
  // "codigoCidade" (WSSenha), "token" (the access key for the token
  // operation, else the component's last token, from the table),
  // "producao" in production.
  void DefinirCabecalhosHttp(THttpHeader& AHeaders) override;
  // An XML reply through the table's steps; a plain text as one message of
  // the service with an empty code.
  std::string TratarXmlRetornado(const std::string& aXML) override;
};

class TVORuNFSeProviderPublicSoft203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebservicePublicSoft203, TNFSeR_PublicSoft203, TNFSeW_PublicSoft203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The notes issued in a period: the service has no consult of them (the
  // base would send the services-provided consult in its place), so the
  // consult ends as the range consult the client does not offer, nothing
  // sent.
  void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
  // The token request: an empty body.
  void PrepararGerarToken(TNFSeGerarTokenResponse& Response) override;
  // The "Mensagem" of the answer is the token unless it holds "erro"; then
  // the service's messages are the errors.
  void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) override;
  // Issue: a single RPS in the bare message element; a batch as the
  // service takes it (no identifier or second namespace on LoteRps).
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace nfse
