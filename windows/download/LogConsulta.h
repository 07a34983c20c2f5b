#pragma once
// The consult log: a text buffer that the run's worker and the window's UI
// thread append to and that the window's timer copies to the screen. Each
// line is stored upper-cased after a CR LF.
#include <mutex>
#include <string>

namespace download {

class TLogConsulta {
 public:
  // Appends CR LF and the line in upper case (accented letters included).
  void AdicionaLog(const std::string& Linha);
  // A copy of the whole buffer.
  std::string Texto() const;
  void Limpa();
  // True when the buffer holds the text (as stored, upper case).
  bool Contem(const std::string& trecho) const;

 private:
  mutable std::mutex ctsLog;
  std::string LogConsulta;
};

}  // namespace download
