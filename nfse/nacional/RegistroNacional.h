#pragma once
// Registration of the national NFS-e provider class with the provider
// factory. Called once by the program at start (and by the tests) before
// the first municipality is selected; calling it again changes nothing.
namespace nfse {

void RegistrarPadraoNacionalNFSe();

}  // namespace nfse
