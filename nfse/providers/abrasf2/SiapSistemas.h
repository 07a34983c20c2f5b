#pragma once
// SiapSistemas (layout 2.03): the ABRASF 2 messages under document elements
// of their own ("nfse:Consultarloterpsenvio" ...), header and message put
// unescaped into the procedure element ("nfse:ConsultarLoteRps.Execute"),
// the namespace and SOAP-action base taken from the municipality's
// "AliasCidade" parameter (a request is refused, naming it, while the table
// leaves it empty). Only the batches, the issue, the batch consult
// and the cancellation are offered: no consult of notes.
#include "nfse/framework/TransportesNFSe.h"
#include "nfse/providers/ferramentas/ClassesDialeto.h"
#include "nfse/providers/ferramentas/DialetoABRASFv2.h"

namespace nfse {

class TNFSeR_SiapSistemas203 : public TNFSeR_DialetoABRASFv2 {
 public:
  using TNFSeR_DialetoABRASFv2::TNFSeR_DialetoABRASFv2;
};
class TNFSeW_SiapSistemas203 : public TNFSeW_ABRASFv2 {
 public:
  using TNFSeW_ABRASFv2::TNFSeW_ABRASFv2;
};
class TVORuNFSeWebserviceSiapSistemas203 : public TVORuNFSeWebserviceSoap11 {
 public:
  using TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11;
  // xmlns:nfse="<AliasCidade>RPS".
  std::string Namespace() const;
  // "<AliasCidade>RPSaction/".
  std::string SoapAction() const;

 protected:
  std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const override;
  // "AliasCidade" while the table leaves it empty: the namespace and the
  // actions are built of it, in either environment.
  std::vector<std::string> ParametrosAusentes() const override;

 private:
  std::string AliasCidade() const;
};

class TVORuNFSeProviderSiapSistemas203
    : public TVORuNFSeProviderComClasses<TVORuNFSeProviderDialetoABRASFv2, TVORuNFSeWebserviceSiapSistemas203, TNFSeR_SiapSistemas203, TNFSeW_SiapSistemas203> {
 public:
  using TVORuNFSeProviderComClasses::TVORuNFSeProviderComClasses;

 protected:
  const TDialetoABRASFv2& Dialeto() const override;
  // A batch without identifier or version attributes on LoteRps, the bare
  // CNPJ and registration, the identifier and the version as elements.
  void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) override;
};

}  // namespace nfse
