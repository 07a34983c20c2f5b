#pragma once
// The demo companies of the central stand-in, as the demonstration services
// address their documents to them.
#include <string>
#include <vector>

#include "central/DemoDocuments.h"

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
  // Its state registration and address, as the NF-e and CT-e addressed to it
  // write them.
  std::string IE;
  central::demo::Endereco Endereco;
};

// The demo companies of the central stand-in.
const std::vector<TEmpresaDemo>& EmpresasDemo();

}  // namespace demo
