#include "Alvo.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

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

namespace {
thread_local double gPermitido = 0;  // extra seconds granted to the current input
}  // namespace

void PermitirTempo(double segundos) { gPermitido += segundos; }

// User time only: the kernel's time for the thread (page faults of a
// machine short of memory, above all) grows with the machine's load, not
// with the input, and once made a 6 ms input look like a 2 s one.
double TempoDeProcessador() {
  rusage uso{};
  getrusage(RUSAGE_THREAD, &uso);
  return static_cast<double>(uso.ru_utime.tv_sec) + static_cast<double>(uso.ru_utime.tv_usec) / 1e6;
}

void ExigirTempo(double inicio) {
  const double gasto = TempoDeProcessador() - inicio;
  const double limite = kLimiteProcessador + gPermitido;
  gPermitido = 0;
  if (gasto > limite)
    Falha("tempo", "entrada lenta: " + std::to_string(gasto) + " s de processador (limite " +
                       std::to_string(limite) + " s)");
}

}  // namespace fuzz
