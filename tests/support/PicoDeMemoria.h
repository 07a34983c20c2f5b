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

// What a memory bound must allow on top under AddressSanitizer, whose
// quarantine keeps freed memory resident (256 MB by default), or under
// ThreadSanitizer, whose shadow and history of every access stay resident;
// 0 otherwise.
long FolgaDoSanitizadorKB();

}  // namespace testsupport
