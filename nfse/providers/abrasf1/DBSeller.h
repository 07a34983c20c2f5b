#pragma once
// DBSeller (layouts 1.00 and 2.04) and Contass, the 1.00 dialect under
// another name. Every message goes inside "xml" of a request element of
// prefix "e" named after the operation ("e:ConsultarNfse"), with an empty
// SOAP action and no header; the answer comes back escaped in "return".
//
// 1.00 (and Contass): the ABRASF 1 messages in a CDATA section; the "e"
// namespace is the service's host followed by "/webservice/index/" and
// "producao" or "homologacao" (the environment in use). No identifier
// attribute; the batch is signed without naming one.
//
// 2.04: the ABRASF 2 messages written in the ABRASF 1.00 namespace, escaped;
// the "e" namespace is the municipality table's. The range consult always
// carries the final number, the batch names the company inside "Prestador"
// and has no version attribute, the consult of services provided wraps an
// ABRASF 1 style "ConsultarNfseEnvio" without a page.
//
// Both read a failure answered as "ErroWebServiceResposta" (code and text)
// when the reply has no message list.
#include <string>
#include <vector>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// Notes read and RPS written exactly as the ABRASF bases do.
class TNFSeR_DBSeller : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeR_Contass : public TNFSeR_DBSeller {
 public:
  using TNFSeR_DBSeller::TNFSeR_DBSeller;
};
class TNFSeR_DBSeller204 : public TNFSeR_ABRASFv2 {
 public:
  using TNFSeR_ABRASFv2::TNFSeR_ABRASFv2;
};
class TNFSeW_DBSeller : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TNFSeW_Contass : public TNFSeW_DBSeller {
 public:
  using TNFSeW_DBSeller::TNFSeW_DBSeller;
};
class TNFSeW_DBSeller204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};

class TVORuNFSeWebserviceDBSeller : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

  // The declaration of the "e" namespace: the scheme and host of the
  // client's address, "/webservice/index/" and "producao" in production,
  // "homologacao" otherwise, whatever the address's own path.
  std::string Namespace() const;

 protected:
  // The envelope declares Namespace besides the table's declarations.
  std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction, const std::string& ASoapHeader,
                            const std::vector<std::string>& ANameSpace) override;
};
class TVORuNFSeWebserviceContass : public TVORuNFSeWebserviceDBSeller {
 public:
  using TVORuNFSeWebserviceDBSeller::TVORuNFSeWebserviceDBSeller;
};
class TVORuNFSeWebserviceDBSeller204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderDBSeller
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceDBSeller, TNFSeR_DBSeller,
                                         TNFSeW_DBSeller> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The base's reading when the reply has the list AListTag; otherwise the
  // service's failure answer.
  void LerMensagensRetorno(const dfe::TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                           const std::string& L = "ListaMensagemRetorno",
                           const std::string& M = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
};

class TVORuNFSeProviderContass
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDBSeller, TVORuNFSeWebserviceContass, TNFSeR_Contass,
                                         TNFSeW_Contass> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;
};

class TVORuNFSeProviderDBSeller204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceDBSeller204,
                                         TNFSeR_DBSeller204, TNFSeW_DBSeller204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // As the 1.00 reading, on the ABRASF 2 base's.
  void LerMensagensRetorno(dfe::TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                           const std::string& AListTag = "ListaMensagemRetorno",
                           const std::string& AMessageTag = "MensagemRetorno") override;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // "ConsultarNfseServicoPrestadoEnvio" holding an unprefixed
  // "ConsultarNfseEnvio" with the company and the base's criteria; no page.
  void GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                TNFSeParamsResponse& Params) override;
};

}  // namespace nfse
