#pragma once
// The consult log: a text buffer that the run's worker and the window's UI
// thread append to and that the window's timer copies to the screen. Each
// line is stored upper-cased after a CR LF, except the folder and file paths
// and the web addresses in it, which keep their letter case: on this
// system's file systems a path upper-cased names another place (or none).
//
// The window shows only what is new at each tick (Novo) and only the last
// lines of a long day; the whole log also goes, line by line, to the run's
// file (GravaTambemEm).
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ArquivoSecreto.h"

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

  // Where a reader stands: the length it has read of the log that began at
  // its `Inicio` (each Limpa begins another).
  struct TLeitura {
    std::uint64_t Inicio = 0;
    std::size_t Posicao = 0;
  };
  // What was appended since `leitura`, which moves past it. When the log
  // was cleared since, `recomecou` is set and the text is the new log's from
  // its start.
  std::string Novo(TLeitura& leitura, bool& recomecou) const;

  // From now on every line also goes, as the buffer holds it, to a new file
  // of its own: `arquivo`, or the next free name when that one exists (two
  // runs of one second never share a file), made for this account alone
  // (platform::CriarArquivoPrivadoNovo); an empty path closes the file.
  // False, with the reason, when none could be made: the log goes on in the
  // buffer alone.
  bool GravaTambemEm(const std::filesystem::path& arquivo, std::string& motivo);
  // The file the lines go to (empty when none).
  std::filesystem::path Arquivo() const;

 private:
  mutable std::mutex ctsLog;
  std::string LogConsulta;
  std::uint64_t inicio_ = 0;
  platform::TArquivoAberto arquivo_;
  std::filesystem::path caminho_;
};

// The last `linhas` lines of a piece of the log (its lines start with CR LF):
// the whole text when it holds no more.
std::string_view UltimasLinhas(std::string_view texto, std::size_t linhas);

// The text upper-cased but for its paths and web addresses. A web address
// starts with "http://" or "https://" where a path may start, and ends at
// the first blank (or where a path would end). A path starts with "/" (followed
// by something other than a blank), with "\\" or with a drive letter and
// ":\" or ":/", at the start of the text or after a blank, a line break, a
// quote, "[", "(" or "="; it ends at the matching closing quote, "]" or ")"
// when one opened it, else at the end of its line (messages put a path last
// or on a line of its own: a path may hold blanks).
std::string MaiusculasForaDosCaminhos(std::string_view texto);

}  // namespace download
