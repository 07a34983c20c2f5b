#pragma once
// The window's NF-e and CT-e components over the real TVORuNFe and
// TVORuCTe: each call configures, calls and reads the component's reply
// into the run's own types, and turns a refusal into EServicoDFe with the
// reply's status.
#include <memory>

#include "windows/download/ComponentesDFe.h"

namespace dfe {
class TConfiguracoes;
}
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

// Writes the certificate of a set-up (a serial number of the store, or the
// PFX with its password) into a component's configuration, emptying the
// other form. A certificate the component loaded for an earlier set-up is
// never used for this one: a description without certificate unloads it.
void DescreveCertificado(dfe::TConfiguracoes& cf, const TConfigComponenteDFe& config);

// Puts a new NFS-e component in place of `componente`: nothing of any
// company remains (certificate, folders, emitter, municipality, provider,
// notes, replies, secrets). What is no company's stays as it was: whether
// it writes a file per note, the authorities it trusts and the stop request.
void RenovaComponenteNFSe(std::unique_ptr<nfse::TVORuNFSe>& componente);

// True when this build holds the real components.
bool ComponentesVORuDisponiveis();

// The five components of the download window; raises std::runtime_error
// when the build holds no real components.
TComponentesDFe CriaComponentesVORu();

}  // namespace download
