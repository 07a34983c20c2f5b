#pragma once
// A workstation of the program as a process of its own for the tests that
// run two at once (tests/estacao): its own application folder, prepared by
// the test (central-server settings, service tables, trusted authority), a
// command sent as a line on its standard input and its answer read as lines
// from its standard output. The process ends with the object (and with the
// test program, however that ends), or at once when a test kills it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class TEstacaoDeTeste {
 public:
  // Starts the workstation with `pastaAplicacao` as its TRELVANO_HOME and
  // the login context's `argumentos` (key=value), through the command
  // `envoltorio` when given (as EmNamespaceDePidsProprio()); waits until it
  // says it is ready. Throws std::runtime_error when it cannot start.
  TEstacaoDeTeste(const std::filesystem::path& pastaAplicacao, const std::vector<std::string>& argumentos,
                  const std::vector<std::string>& envoltorio = {});
  ~TEstacaoDeTeste();
  TEstacaoDeTeste(const TEstacaoDeTeste&) = delete;
  TEstacaoDeTeste& operator=(const TEstacaoDeTeste&) = delete;

  void Envia(const std::string& comando);
  // The next line of its answer; throws when none comes within `segundos`
  // or the process ended.
  std::string Linha(int segundos = 120);
  // The next line when one comes within `limite`; empty when none does (a
  // line that comes later is read by the next call). Throws when the
  // process ended.
  std::optional<std::string> LinhaEm(std::chrono::milliseconds limite);
  // Kills the workstation at once (SIGKILL), as a crash or a power cut would.
  void Mata();
  // The lines up to the first that starts with `prefixo` (included).
  std::vector<std::string> LinhasAte(const std::string& prefixo, int segundos = 120);
  // Sends `comando` and returns its one-line answer.
  std::string Comando(const std::string& comando) {
    Envia(comando);
    return Linha();
  }

  // The workstation program the tests start.
  static std::string Programa();

  // The command that runs the workstation as the first process of a
  // process-id namespace of its own, with its own /proc (as a container or
  // a sandbox runs a program): `unshare -pf --mount-proc`, which kills it
  // when it is itself killed.
  static std::vector<std::string> EmNamespaceDePidsProprio();
  // Why this machine does not run a program so (what unshare said); empty
  // when it does. Throws std::runtime_error when unshare is missing.
  static std::string RecusaDoNamespaceDePidsProprio();

 private:
  // The next line by `limite`; empty when none came by then.
  std::optional<std::string> Proxima(std::chrono::steady_clock::time_point limite);

  int pid_ = -1;
  int entrada_ = -1;
  int saida_ = -1;
  std::string lido_;
};

}  // namespace testsupport
