#pragma once
// The registrations of the ABRASF provider bases with the provider factory.
namespace nfse {
// Registers every base of this layer; called once by the program at start
// (and by tests), before the first municipality is selected.
void RegistrarBasesNFSe();
}  // namespace nfse
