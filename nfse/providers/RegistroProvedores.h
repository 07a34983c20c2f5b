#pragma once
// The registrations of the municipal provider classes with the factory.
namespace nfse {
// Registers every provider class of this layer (and the bases they stand
// on); called once by the program at start and by tests.
void RegistrarProvedoresNFSe();
}  // namespace nfse
