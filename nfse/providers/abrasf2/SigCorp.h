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
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

// The notes are read as ABRASF 2 notes; the clients speak the web tables.
class TNFSeR_SigCorp203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SigCorp203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSigCorp203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};
class TNFSeR_SigCorp204 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SigCorp204 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSigCorp204 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
};

class TVORuNFSeProviderSigCorp203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSigCorp203, TNFSeR_SigCorp203,
                                         TNFSeW_SigCorp203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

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

class TVORuNFSeProviderSigCorp204
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoSubVersao, TVORuNFSeWebserviceSigCorp204, TNFSeR_SigCorp204,
                                         TNFSeW_SigCorp204> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
};

}  // namespace nfse
