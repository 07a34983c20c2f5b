#pragma once
// TWebServices (CT-e): the web-service objects of one CT-e component, made
// with it and freed with it: the event sender and the distribution. Each
// object keeps the result of its last run until its next run.
#include <memory>

#include "dfe/cte/DistribuicaoDFe.h"
#include "dfe/cte/EnvEventoCTe.h"

namespace dfe::cte {

class TWebServices {
 public:
  // AEvento is the component's event batch, handed to the event sender.
  TWebServices(TVORuDFe& AOwner, TEventoCTe& AEvento);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TVORuDFe& VORuCTe() { return FVORuCTe; }
  TCTeEnvEvento& EnvEvento() { return *FEnvEvento; }
  TDistribuicaoDFe& DistribuicaoDFe() { return *FDistribuicaoDFe; }

 private:
  TVORuDFe& FVORuCTe;
  std::unique_ptr<TCTeEnvEvento> FEnvEvento;
  std::unique_ptr<TDistribuicaoDFe> FDistribuicaoDFe;
};

}  // namespace dfe::cte
