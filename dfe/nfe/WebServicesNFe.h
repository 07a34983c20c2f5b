#pragma once
// TWebServices (NF-e): the web-service objects of one NF-e component, made
// with it and freed with it: the protocol consult, the event sender and the
// distribution. Each object keeps the result of its last run until its next
// run.
#include <memory>

#include "dfe/nfe/DistribuicaoDFe.h"
#include "dfe/nfe/NFeConsulta.h"
#include "dfe/nfe/NFeEnvEvento.h"

namespace dfe::nfe {

class TWebServices {
 public:
  // AEvento is the component's event batch, handed to the event sender.
  TWebServices(TVORuDFe& AOwner, TEventoNFe& AEvento);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TVORuDFe& VORuNFe() { return FVORuNFe; }
  TNFeConsulta& Consulta() { return *FConsulta; }
  TNFeEnvEvento& EnvEvento() { return *FEnvEvento; }
  TDistribuicaoDFe& DistribuicaoDFe() { return *FDistribuicaoDFe; }

 private:
  TVORuDFe& FVORuNFe;
  std::unique_ptr<TNFeConsulta> FConsulta;
  std::unique_ptr<TNFeEnvEvento> FEnvEvento;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
};

}  // namespace dfe::nfe
