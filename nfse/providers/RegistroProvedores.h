#pragma once
// The municipal dialects of nfse/providers, registered with the provider
// factory. The program calls it once at start, before the first municipality
// is selected; the tests of the dialects call it too (registering again is
// harmless).

namespace nfse {

void RegistrarProvedoresNFSe();

}  // namespace nfse
