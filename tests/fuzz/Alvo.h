#pragma once
// The shape of a fuzz target. Each *_fuzz.cpp file holds one target:
//
//   ALVO_FUZZ(DistribuicaoNFe) {   // `dados`: the input bytes
//     ...read them; EXIGIR(invariant, "what broke") ...
//   }
//
// Built with TRELVANO_LIBFUZZER (build-fuzz/, clang) the body becomes the
// libFuzzer entry point and a broken invariant aborts, so the fuzzer keeps
// the input. Built into the normal test suite the body is registered under
// its name, and a test replays every file of tests/fuzz/corpus/<name>/
// through it (the seeds and the inputs of every fault found), a broken
// invariant failing that test.
//
// An input that takes more than kLimiteProcessador seconds of processor time
// is a hang. Processor time, not the wall clock: the machine that fuzzes is
// shared, and a loaded machine must not turn every input into a "hang"
// (libFuzzer's own wall-clock -timeout stays, far above, for endless loops).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using FuncaoAlvo = void (*)(std::string_view dados);

struct AlvoRegistrado {
  const char* nome;
  FuncaoAlvo funcao;
};

// Every target of the executable (the corpus replay builds them all in one).
std::vector<AlvoRegistrado>& Alvos();
bool Registrar(const char* nome, FuncaoAlvo funcao);

// A broken invariant of the reader under test.
struct InvarianteViolada {
  std::string mensagem;
};
[[noreturn]] void Falha(const char* condicao, const std::string& mensagem);

inline constexpr double kLimiteProcessador = 1.0;  // seconds per input
// Adds to the current input's limit: a target whose input may hold
// thousands of records, each with a fixed cost (a note model of several
// kilobytes built under the sanitizers), grants time per record read, so
// that only work growing faster than the records is a hang.
void PermitirTempo(double segundos);
// Processor time of the calling thread in user mode, in seconds.
double TempoDeProcessador();
// Fails when the input that started at `inicio` took more than the limit.
void ExigirTempo(double inicio);

}  // namespace fuzz

#define EXIGIR(condicao, mensagem)                                     \
  do {                                                                 \
    if (!(condicao)) ::fuzz::Falha(#condicao, std::string(mensagem)); \
  } while (0)

#ifdef TRELVANO_LIBFUZZER
#define ALVO_FUZZ(nome)                                                          \
  static void AlvoFuzz_##nome(std::string_view dados);                           \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t tamanho) { \
    const double inicio = ::fuzz::TempoDeProcessador();                          \
    AlvoFuzz_##nome(std::string_view(reinterpret_cast<const char*>(bytes), tamanho)); \
    ::fuzz::ExigirTempo(inicio);                                                 \
    return 0;                                                                    \
  }                                                                              \
  static void AlvoFuzz_##nome(std::string_view dados)
#else
#define ALVO_FUZZ(nome)                                                                      \
  static void AlvoFuzz_##nome(std::string_view dados);                                       \
  [[maybe_unused]] static const bool kRegistrado_##nome = ::fuzz::Registrar(#nome, AlvoFuzz_##nome); \
  static void AlvoFuzz_##nome(std::string_view dados)
#endif
