#pragma once
// The provider classes of the own-layout dialects, registered with the factory.
namespace nfse {
void RegistrarProvedoresProprios();
}  // namespace nfse
