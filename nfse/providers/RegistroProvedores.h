#pragma once
// Registration of the municipal NFS-e provider classes with the factory.
namespace nfse {

// Registers every provider class of this layer (RegistrarClasse); call it
// once at start, after RegistrarBasesNFSe. Calling it again changes nothing.
void RegistrarProvedoresNFSe();

}  // namespace nfse
