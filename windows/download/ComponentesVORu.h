#pragma once
// The window's NF-e and CT-e components over the real TVORuNFe and
// TVORuCTe: each call configures, calls and reads the component's reply
// into the run's own types, and turns a refusal into EServicoDFe with the
// reply's status.
#include "windows/download/ComponentesDFe.h"

namespace dfe::nfe {
class TVORuNFe;
}
namespace dfe::cte {
class TVORuCTe;
}

namespace download {

// Writes a whole set-up into a real component (nothing of an earlier one
// remains); raises std::runtime_error for a schema version the component
// does not know.
void ConfiguraVORuNFe(dfe::nfe::TVORuNFe& nfe, const TConfigComponenteDFe& config);
void ConfiguraVORuCTe(dfe::cte::TVORuCTe& cte, const TConfigComponenteDFe& config);

// True when this build holds the real components.
bool ComponentesVORuDisponiveis();

// The five components of the download window; raises std::runtime_error
// when the build holds no real components.
TComponentesDFe CriaComponentesVORu();

}  // namespace download
