#pragma once
// Peak memory of a piece of work, for tests that bound what decoding takes.
//
//   const auto m = testsupport::MedirPicoDeMemoria([&] { return LerResposta(resposta); });
//   EXPECT_LT(m.crescimentoKB, 64 * 1024);
//   EXPECT_EQ(m.resultado, "...");
#include <functional>
#include <string>

namespace testsupport {

struct TMedidaMemoria {
  std::string resultado;    // what the work returned ("exceção: " and its text when it threw)
  long crescimentoKB = 0;   // growth of the peak resident memory while it ran
};

// Runs `trabalho` in a child process (so the peak left by earlier work does
// not hide its own) and measures the growth of the peak resident set with
// getrusage, from a peak reset (Linux /proc/self/clear_refs) after the heap
// inherited from the test was trimmed. Fails the test when the peak cannot be
// reset or the child does not report back.
TMedidaMemoria MedirPicoDeMemoria(const std::function<std::string()>& trabalho);

// Whether this build runs under AddressSanitizer or ThreadSanitizer, several
// times slower than the program: a time it measures says nothing of the
// program's, and a time bound must allow for it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSobSanitizador = true;
#else
inline constexpr bool kSobSanitizador = false;
#endif

// What a memory bound must allow on top under AddressSanitizer, whose
// quarantine keeps freed memory resident (256 MB by default), or under
// ThreadSanitizer, whose shadow and history of every access stay resident;
// 0 otherwise.
long FolgaDoSanitizadorKB();

}  // namespace testsupport
