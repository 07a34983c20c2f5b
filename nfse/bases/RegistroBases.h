#pragma once
// Registration of the ABRASF provider bases with the provider factory.
namespace nfse {

// Registers every base of this layer (RegistrarBase); call it once at start,
// before the first municipality is selected. Calling it again changes nothing.
void RegistrarBasesNFSe();

}  // namespace nfse
