/*
 * Builds the event sender, bound to the component and its event batch, and the distribution
 * object, both owned by this set.
 */
#include "dfe/cte/WebServicesCTe.h"

namespace dfe::cte {

TWebServices::TWebServices(TVORuDFe& AOwner, TEventoCTe& AEvento)
    : FVORuCTe(AOwner),
      FEnvEvento(std::make_unique<TCTeEnvEvento>(AOwner, AEvento)),
      FDistribuicaoDFe(std::make_unique<TDistribuicaoDFe>(AOwner)) {}

TWebServices::~TWebServices() = default;

}  // namespace dfe::cte
