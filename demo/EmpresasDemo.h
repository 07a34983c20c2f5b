#pragma once
// The demo companies of the central stand-in, as the demonstration services
// address their documents to them.
#include <string>
#include <vector>

namespace demo {

// A company the demo documents are addressed to.
struct TEmpresaDemo {
  std::string CNPJ;
  int CodigoUF = 35;
  // The taker of the national demo NFS-e.
  bool TomadorNFSe = false;
  // Its name and municipality (IBGE code) as the service notes give them; the
  // municipal NFS-e service of that municipality delivers the notes it took.
  std::string Nome;
  int CodigoMunicipio = 0;
};

// The demo companies of the central stand-in.
const std::vector<TEmpresaDemo>& EmpresasDemo();

}  // namespace demo
