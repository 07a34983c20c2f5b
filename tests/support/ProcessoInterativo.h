#pragma once
// A child process a test talks to: lines written to its standard input,
// lines of its standard output waited for with a time limit, its own
// environment variables, and SIGKILL when a test wants it dead mid-way (a
// crashed workstation). Like the stand-in, it gets SIGTERM when the thread
// that started it ends, so that no child outlives its test program.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class TProcessoInterativo {
 public:
  // Starts `args` (args[0] a path) with the test program's environment and
  // `ambiente` (name, value) over it. Throws std::runtime_error when it
  // cannot start.
  TProcessoInterativo(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& ambiente = {});
  // Closes its input and ends it (SIGTERM, then SIGKILL).
  ~TProcessoInterativo();
  TProcessoInterativo(const TProcessoInterativo&) = delete;
  TProcessoInterativo& operator=(const TProcessoInterativo&) = delete;

  // Writes one line to its standard input.
  void Envia(const std::string& linha);
  // The next line of its standard output that starts with `inicio` (lines
  // before it are passed over); throws std::runtime_error, with what it
  // wrote meanwhile, when none comes within `limite` or it ended.
  std::string EsperaLinha(const std::string& inicio, std::chrono::milliseconds limite);
  // Like EsperaLinha, but empty when the time ran out.
  std::string TentaLinha(const std::string& inicio, std::chrono::milliseconds limite);
  // Kills it at once (SIGKILL) and waits for it.
  void Mata();

  int Pid() const { return pid_; }

 private:
  bool Le(std::chrono::steady_clock::time_point ate);

  int pid_ = -1;
  int entrada_ = -1;
  int saida_ = -1;
  std::string lido_;
  std::string visto_;  // what it wrote, for the error messages
};

}  // namespace testsupport
