/*
 * Builds the three service objects, each bound to the owning component; the event sender also
 * receives the component's event batch.
 */
#include "dfe/nfe/WebServicesNFe.h"

namespace dfe::nfe {

TWebServices::TWebServices(TVORuDFe& AOwner, TEventoNFe& AEvento)
    : FVORuNFe(AOwner),
      FConsulta(std::make_unique<TNFeConsulta>(AOwner)),
      FEnvEvento(std::make_unique<TNFeEnvEvento>(AOwner, AEvento)),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)) {}

TWebServices::~TWebServices() = default;

}  // namespace dfe::nfe
