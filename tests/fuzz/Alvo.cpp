#include "Alvo.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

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

double TempoDeProcessador() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void ExigirTempo(double inicio) {
  const double gasto = TempoDeProcessador() - inicio;
  if (gasto > kLimiteProcessador)
    Falha("tempo", "entrada lenta: " + std::to_string(gasto) + " s de processador (limite " +
                       std::to_string(kLimiteProcessador) + " s)");
}

}  // namespace fuzz
