/*
 * Holds the two demo companies, one in SP and one in ES, built on first call and kept for the
 * program's life; only the ES one is marked as taker of the national NFS-e.
 */
#include "demo/EmpresasDemo.h"

namespace demo {

const std::vector<TEmpresaDemo>& EmpresasDemo() {
  static const std::vector<TEmpresaDemo> empresas{
      {"11222333000181", 35, false, "EMPRESA DEMONSTRACAO LTDA", 3550308, "110042490114",
       {"AVENIDA PAULISTA", "1000", "CONJUNTO 81", "BELA VISTA", "3550308", "São Paulo", "SP", "01310100",
        "1131420000"}},
      {"11444777000161", 32, true, "COMERCIO EXEMPLO DE VILA VELHA LTDA", 3205200, "082560213",
       {"AVENIDA CHAMPAGNAT", "740", "", "CENTRO", "3205200", "Vila Velha", "ES", "29100011", "2733291100"}}};
  return empresas;
}

}  // namespace demo
