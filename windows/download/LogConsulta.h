#pragma once
// The consult log: a text buffer that the run's worker and the window's UI
// thread append to and that the window's timer copies to the screen. Each
// line is stored upper-cased after a CR LF, except the folder and file paths
// in it, which keep their letter case: on this system's file systems a path
// upper-cased names another place (or none).
#include <mutex>
#include <string>
#include <string_view>

namespace download {

class TLogConsulta {
 public:
  // Appends CR LF and the line in upper case (accented letters included),
  // its paths as they are (see MaiusculasForaDosCaminhos).
  void AdicionaLog(const std::string& Linha);
  // A copy of the whole buffer.
  std::string Texto() const;
  void Limpa();
  // True when the buffer holds the text (as stored).
  bool Contem(const std::string& trecho) const;

 private:
  mutable std::mutex ctsLog;
  std::string LogConsulta;
};

// The text upper-cased but for its paths. A path starts with "/" (followed
// by something other than a blank), with "\\" or with a drive letter and
// ":\" or ":/", at the start of the text or after a blank, a line break, a
// quote, "[", "(" or "="; it ends at the matching closing quote, "]" or ")"
// when one opened it, else at the end of its line (messages put a path last
// or on a line of its own: a path may hold blanks).
std::string MaiusculasForaDosCaminhos(std::string_view texto);

}  // namespace download
