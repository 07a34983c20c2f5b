#pragma once
// SigCorp (layouts 2.03 and 2.04), each on a SOAP binding of its own.
//
// 2.03: fixed "tem:" operations in the default service namespace, header and
// message escaped in "tem:nfseCabecMsg" / "tem:nfseDadosMsg", the answer under
// "<operation>Result"; no client certificate. The dates of its replies are
// read in the layout the municipality's "FormatoData" names, and its
// cancellation reply has a shape of its own.
//
// 2.04: operations in the "ws" namespace the municipality table gives, SOAP
// actions "<table's action or namespace>#<operation>", and two request forms
// chosen by the municipality's "SubVersao": 1 sends the escaped header and
// message in "ws:<op>Request"; any other value sends the message alone, in
// a CDATA section of "xml" inside "ws:<op>".
#include "nfse/providers/DialetoABRASFv2.h"

namespace nfse {

class TVORuNFSeProviderSigCorp203 : public TVORuNFSeProviderDialetoABRASFv2 {
 public:
  using TVORuNFSeProviderDialetoABRASFv2::TVORuNFSeProviderDialetoABRASFv2;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // The dates by "FormatoData": "NFSe", "Rps" and "Canc" followed by
  // "DDMMAAAA" read the issue, RPS and cancellation dates as DD/MM/YYYY,
  // followed by "MMDDAAAA" (which wins) as MM/DD/YYYY; else YYYY-MM-DD. The
  // cancellation date is "DataHoraCancelamento"; the receipt date of a batch
  // is always MM/DD/YYYY.
  TAjustesLeitorABRASFv2 AjustesLeitor() override;
  // "RetCancelamento" / "NfseCancelamento" / "Cancelamento" / "Confirmacao":
  // the date and the request read; situation and success left empty, no
  // cancellation file.
  void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) override;
};

class TVORuNFSeProviderSigCorp204 : public TVORuNFSeProviderDialetoSubVersao {
 public:
  using TVORuNFSeProviderDialetoSubVersao::TVORuNFSeProviderDialetoSubVersao;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
