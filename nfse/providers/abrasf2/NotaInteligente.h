#pragma once
// NotaInteligente (layout 2.00): issuing (asynchronous batch and single
// note), the batch consult, cancellation and substitution only; no consult
// of notes. Each operation a plain element holding "Body" with the escaped
// message, the SOAP action the operation's name, the municipality's
// namespace the envelope's default; the cleaned reply is taken whole.
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeWebserviceNotaInteligente200 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;

 protected:
  // The whole cleaned text is the answer (no response path), but a SOAP
  // fault in it still raises: it is no answer without messages.
  std::string ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& AResponseTag) override;
};
class TNFSeR_NotaInteligente200 : public TNFSeR_DialetoABRASFv2 { using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2; };
class TNFSeW_NotaInteligente200 : public TNFSeW_ABRASFv2 { using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2; };

class TVORuNFSeProviderNotaInteligente200
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceNotaInteligente200,
                                         TNFSeR_NotaInteligente200, TNFSeW_NotaInteligente200> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
