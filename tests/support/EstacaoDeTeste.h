#pragma once
// A workstation of the program as a process of its own for the tests that
// run two at once (tests/estacao): its own application folder, prepared by
// the test (central-server settings, service tables, trusted authority), a
// command sent as a line on its standard input and its answer read as lines
// from its standard output. The process ends with the object (and with the
// test program, however that ends).
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TEstacaoDeTeste {
 public:
  // Starts the workstation with `pastaAplicacao` as its TRELVANO_HOME and
  // the login context's `argumentos` (key=value); waits until it says it is
  // ready. Throws std::runtime_error when it cannot start.
  TEstacaoDeTeste(const std::filesystem::path& pastaAplicacao, const std::vector<std::string>& argumentos);
  ~TEstacaoDeTeste();
  TEstacaoDeTeste(const TEstacaoDeTeste&) = delete;
  TEstacaoDeTeste& operator=(const TEstacaoDeTeste&) = delete;

  void Envia(const std::string& comando);
  // The next line of its answer; throws when none comes within `segundos`
  // or the process ended.
  std::string Linha(int segundos = 120);
  // The lines up to the first that starts with `prefixo` (included).
  std::vector<std::string> LinhasAte(const std::string& prefixo, int segundos = 120);
  // Sends `comando` and returns its one-line answer.
  std::string Comando(const std::string& comando) {
    Envia(comando);
    return Linha();
  }

  // The workstation program the tests start.
  static std::string Programa();

 private:
  int pid_ = -1;
  int entrada_ = -1;
  int saida_ = -1;
  std::string lido_;
};

}  // namespace testsupport
