#pragma once
// The provider classes of the ABRASF 2.0x dialects, registered with the factory.
namespace nfse {
void RegistrarProvedoresABRASFv2();
}  // namespace nfse
