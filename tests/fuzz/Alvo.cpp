#include "Alvo.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

std::vector<AlvoRegistrado>& Alvos() {
  static std::vector<AlvoRegistrado> alvos;
  return alvos;
}

bool Registrar(const char* nome, FuncaoAlvo funcao) {
  Alvos().push_back({nome, funcao});
  return true;
}

void Falha(const char* condicao, const std::string& mensagem) {
#ifdef TRELVANO_LIBFUZZER
  std::fprintf(stderr, "\n== invariante violada: %s\n== %s\n", condicao, mensagem.c_str());
  std::abort();
#else
  throw InvarianteViolada{std::string(condicao) + ": " + mensagem};
#endif
}

}  // namespace fuzz
