#pragma once
// Tinus (layouts 1.00 to 1.02): ABRASF 1 messages sent as XML inside a
// "tin:" operation element, SOAP actions "<prefix><op>.<op>", the answer in
// "<op>Result". The messages' namespace is the provider's own in 1.00 and
// 1.01 (its homologation host in that environment), the ABRASF 2 namespace
// in 1.02; in 1.00 the message's root element is named "Arg".
#include <string>

#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv1.h"

namespace nfse {

class TNFSeR_Tinus : public TNFSeR_ABRASFv1 {
 public:
  using TNFSeR_ABRASFv1::TNFSeR_ABRASFv1;
};
class TNFSeW_Tinus : public TNFSeW_ABRASFv1 {
 public:
  using TNFSeW_ABRASFv1::TNFSeW_ABRASFv1;
};
class TVORuNFSeWebserviceTinus : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderTinus
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv1, TVORuNFSeWebserviceTinus, TNFSeR_Tinus,
                                         TNFSeW_Tinus> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

  // The provider's namespace in production and homologation (the hosts
  // differ in their first label).
  static constexpr const char* kNameSpaceProducao = "http://www.tinus.com.br";
  static constexpr const char* kNameSpaceHomologacao = "http://www2.tinus.com.br";

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  // The binding of the environment in use: the envelope declares the
  // homologation host there.
  const TDialetoWebNFSe* DialetoWeb() const override;
  // The component's environment code is not production's.
  bool NaHomologacao() const;
  // After the validation: in homologation the messages name the homologation
  // host; in 1.00 the root element is "Arg".
  void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) override;
  // The service's schema answers a consult with the list of notes or, in its
  // place, with its messages: an answer of messages gives those rows alone,
  // not also the row of a missing list.
  void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) override;
};

// 1.02: the ABRASF 2 namespace in both environments, identifiers "Id".
class TVORuNFSeProviderTinus102 : public TVORuNFSeProviderTinus {
 public:
  using TVORuNFSeProviderTinus::TVORuNFSeProviderTinus;

 protected:
  const TDialetoABRASFv1& Dialeto() const override;
  const TDialetoWebNFSe* DialetoWeb() const override;
};

}  // namespace nfse
