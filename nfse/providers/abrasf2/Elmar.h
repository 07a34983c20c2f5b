#pragma once
// Elmar (layout 2.02): a REST interface (ABRASF 2 over REST). An issue
// posts the RPS list, wrapped in a bare "LoteRps", to the service address
// followed by "/<web-service user>/api/Rps/Xml/<CNPJ>" as "application/xml";
// the other operations post the ABRASF 2 request form ("nfse:<operation>
// Request", header and message escaped) to the service address. Every
// request carries "Authorization: Bearer <access key>". The answer of an
// issue is read as the ABRASF 2 answer it is (its messages, the batch's
// protocol, the notes it returns); a reply with an HTTP error status that
// holds no message of the service is an error too.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_Elmar202 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_Elmar202 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceElmar202 : public TVORuNFSeWebserviceRest {
 public:
  using TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest;
};

class TVORuNFSeProviderElmar202
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceElmar202, TNFSeR_Elmar202,
                                         TNFSeW_Elmar202> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // "X002" without notes, "X003" above the limit; else the RPS of every note
  // (each signed as the configuration says) in "<LoteRps>".
  void PrepararEmitir(TNFSeEmiteResponse& Response) override;
  // The ABRASF 2 reading of the answer; an answer without a list of notes
  // (the RPS taken, no note returned) has only its messages read, and a
  // text without markup is judged by the HTTP status alone.
  void TratarRetornoEmitir(TNFSeEmiteResponse& Response) override;
};

}  // namespace nfse
