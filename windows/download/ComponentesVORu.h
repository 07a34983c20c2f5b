#pragma once
// The window's NF-e and CT-e components over the real TVORuNFe and
// TVORuCTe: each call configures, calls and reads the component's reply
// into the run's own types, and turns a refusal into EServicoDFe with the
// reply's status.
#include "windows/download/ComponentesDFe.h"

namespace download {

// True when this build holds the real components.
bool ComponentesVORuDisponiveis();

// The five components of the download window; raises std::runtime_error
// when the build holds no real components.
TComponentesDFe CriaComponentesVORu();

}  // namespace download
