/*
 * Measures how much a piece of work raises the peak resident memory by running it in a forked
 * child. The child trims its inherited heap, resets its peak, runs the work and sends the growth
 * and the work's text back through a pipe. The parent reads until end of file, waits for the child
 * and decodes the reply. The child's exit status tells a failed peak reset (2) from a failed
 * report (1).
 */
#include "support/PicoDeMemoria.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>

namespace testsupport {

namespace {

// Loops over partial writes, and returns false when a write fails or writes nothing, which makes
// the child exit with 1.
bool EscreverTudo(int fd, const void* dados, std::size_t n) {
  const auto* p = static_cast<const char*>(dados);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

TMedidaMemoria MedirPicoDeMemoria(const std::function<std::string()>& trabalho) {
  TMedidaMemoria m;
  int canal[2];
  if (pipe(canal) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return m;
  }
  const pid_t filho = fork();
  if (filho < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(canal[0]);
    close(canal[1]);
    return m;
  }
  if (filho == 0) {
    // The child inherits the parent's heap, whose freed but resident memory
    // the work could reuse unseen: it is handed back first, then the peak is
    // reset to the resident set as it is now, so only the work raises it.
    close(canal[0]);
    malloc_trim(0);
    const int refs = open("/proc/self/clear_refs", O_WRONLY);
    const bool zerado = refs >= 0 && write(refs, "5", 1) == 1;
    if (refs >= 0) close(refs);
    if (!zerado) _exit(2);
    rusage antes{};
    getrusage(RUSAGE_SELF, &antes);
    std::string resultado;
    try {
      resultado = trabalho();
    } catch (const std::exception& e) {
      resultado = std::string("exceção: ") + e.what();
    }
    rusage depois{};
    getrusage(RUSAGE_SELF, &depois);
    // The growth is in kilobytes, as Linux gives ru_maxrss: 10240 before and 30720 after report
    // 20480.
    const long kb = depois.ru_maxrss - antes.ru_maxrss;
    const bool ok = EscreverTudo(canal[1], &kb, sizeof kb) && EscreverTudo(canal[1], resultado.data(), resultado.size());
    _exit(ok ? 0 : 1);
  }
  // The parent drops its writing end so that read returns 0 once the child exits; if it stayed
  // open, the loop below would never end.
  close(canal[1]);
  std::string recebido;
  char bloco[4096];
  for (ssize_t n; (n = read(canal[0], bloco, sizeof bloco)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    recebido.append(bloco, static_cast<std::size_t>(n));
  }
  close(canal[0]);
  int estado = 0;
  waitpid(filho, &estado, 0);
  if (WIFEXITED(estado) && WEXITSTATUS(estado) == 2) {
    ADD_FAILURE() << "não foi possível zerar o pico de memória (/proc/self/clear_refs)";
    return m;
  }
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0 || recebido.size() < sizeof(long)) {
    ADD_FAILURE() << "o processo de medição não terminou bem (estado " << estado << ")";
    return m;
  }
  // The reply holds the raw long first and the result's bytes after it; a reply shorter than a
  // long was rejected above.
  std::memcpy(&m.crescimentoKB, recebido.data(), sizeof(long));
  m.resultado = recebido.substr(sizeof(long));
  return m;
}

long FolgaDoSanitizadorKB() {
#if defined(__SANITIZE_ADDRESS__)
  // 512L * 1024 KB is 512 MB under AddressSanitizer; the branch below gives 256 MB under
  // ThreadSanitizer.
  return 512L * 1024;
#elif defined(__SANITIZE_THREAD__)
  return 256L * 1024;
#else
  return 0;
#endif
}

}  // namespace testsupport
