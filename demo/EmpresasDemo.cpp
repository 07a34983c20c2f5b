#include "demo/EmpresasDemo.h"

namespace demo {

const std::vector<TEmpresaDemo>& EmpresasDemo() {
  static const std::vector<TEmpresaDemo> empresas{
      {"11222333000181", 35, false, "EMPRESA DEMONSTRACAO LTDA", 3550308},
      {"11444777000161", 32, true, "COMERCIO EXEMPLO DE VILA VELHA LTDA", 3205200}};
  return empresas;
}

}  // namespace demo
