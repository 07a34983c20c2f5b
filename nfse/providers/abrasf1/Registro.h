#pragma once
// The provider classes of the ABRASF 1.00 (and the 2.0x versions of the same families) dialects, registered with the factory.
namespace nfse {
void RegistrarProvedoresABRASFv1();
}  // namespace nfse
