/*
 * Keeps the consult's log in memory, and optionally in a file too, with every line upper-cased
 * except file paths and web addresses. Every member locks ctsLog. Readers follow the text through
 * a TLeitura: Novo hands out what was added since their last position, and Limpa starts a new
 * generation so each reader starts over from the beginning.
 */
#include "windows/download/LogConsulta.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/System.h"
#include "platform/Text.h"

namespace download {

namespace {

bool FimDeLinha(char c) { return c == '\r' || c == '\n'; }

bool Branco(char c) { return c == ' ' || c == '\t' || FimDeLinha(c); }

// The character that closes a path opened by `c`; 0 when `c` opens none.
char Fecho(char c) {
  switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '[': return ']';
    case '(': return ')';
    default: return 0;
  }
}

// A path may begin at the start of the text, after a blank, after an opening quote or bracket, or
// after "=".
bool AntesDeCaminho(std::string_view t, std::size_t i) {
  if (i == 0) return true;
  const char c = t[i - 1];
  return Branco(c) || Fecho(c) != 0 || c == '=';
}

// A web address (a service's): its scheme, at a place where a path may start.
bool ComecaEndereco(std::string_view t, std::size_t i) {
  if (!AntesDeCaminho(t, i)) return false;
  for (std::string_view esquema : {"https://", "http://"})
    if (t.substr(i, esquema.size()) == esquema) return true;
  return false;
}

bool ComecaCaminho(std::string_view t, std::size_t i) {
  if (!AntesDeCaminho(t, i)) return false;
  const std::string_view resto = t.substr(i);
  // The accepted starts are "/x" (not "/ "), "\\x" for a network share, and a drive letter such as
  // "C:\" or "C:/".
  if (resto.size() >= 2 && resto[0] == '/' && !Branco(resto[1])) return true;
  if (resto.size() >= 3 && resto[0] == '\\' && resto[1] == '\\' && !Branco(resto[2])) return true;
  return resto.size() >= 3 && std::isalpha(static_cast<unsigned char>(resto[0])) && resto[1] == ':' &&
         (resto[2] == '\\' || resto[2] == '/');
}

}  // namespace

std::string MaiusculasForaDosCaminhos(std::string_view texto) {
  std::string saida;
  saida.reserve(texto.size());
  std::size_t inicio = 0;  // start of the text not yet copied
  std::size_t i = 0;
  while (i < texto.size()) {
    const bool endereco = ComecaEndereco(texto, i);
    if (!endereco && !ComecaCaminho(texto, i)) {
      ++i;
      continue;
    }
    // A path opened by a quote or bracket runs to the matching closer, blanks included. So in
    // `arquivo "C:\Meus Docs\a.xml" gravado`, the path keeps its case and the text around it is
    // upper-cased. A path that is neither enclosed nor an address runs to the end of the line.
    const char fecho = i > 0 ? Fecho(texto[i - 1]) : 0;
    std::size_t fim = i;
    // An address holds no blank: it ends at the first one.
    while (fim < texto.size() && !FimDeLinha(texto[fim]) && (fecho == 0 || texto[fim] != fecho) &&
           !(endereco && Branco(texto[fim])))
      ++fim;
    // The text before the path is upper-cased, the path itself is copied as written, and scanning
    // resumes right after it.
    saida += platform::AnsiUpperCase(texto.substr(inicio, i - inicio));
    saida.append(texto.substr(i, fim - i));
    inicio = i = fim;
  }
  saida += platform::AnsiUpperCase(texto.substr(inicio));
  return saida;
}

void TLogConsulta::AdicionaLog(const std::string& Linha) {
  // Each line is prefixed with CRLF, so the text starts with a line break. The conversion runs
  // before the lock is taken.
  std::string linha = "\r\n" + MaiusculasForaDosCaminhos(Linha);
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta += linha;
  if (arquivo_) {
    std::fwrite(linha.data(), 1, linha.size(), arquivo_.get());
    // Flushing after every line keeps the file current even if the run stops abruptly.
    std::fflush(arquivo_.get());
  }
}

std::string TLogConsulta::Texto() const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return LogConsulta;
}

void TLogConsulta::Limpa() {
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta.clear();
  // The new generation makes each reader's next Novo report that the log restarted.
  ++inicio_;
}

std::string TLogConsulta::Novo(TLeitura& leitura, bool& recomecou) const {
  std::lock_guard<std::mutex> lock(ctsLog);
  // For example, a reader with an old Inicio is reset to {inicio_, 0}, gets the whole text and
  // sees recomecou set. std::min keeps a Posicao beyond the text from failing substr.
  recomecou = leitura.Inicio != inicio_;
  if (recomecou) leitura = {inicio_, 0};
  std::string novo = LogConsulta.substr(std::min(leitura.Posicao, LogConsulta.size()));
  leitura.Posicao = LogConsulta.size();
  return novo;
}

bool TLogConsulta::GravaTambemEm(const std::filesystem::path& arquivo, std::string& motivo) {
  std::lock_guard<std::mutex> lock(ctsLog);
  // The previous file is closed first. An empty path means the log is kept in memory only, and the
  // call succeeds.
  arquivo_.reset();
  caminho_.clear();
  if (arquivo.empty()) return true;
  std::error_code causa;
  std::filesystem::path criado;
  arquivo_ = platform::CriarArquivoPrivadoNovo(arquivo, criado, causa);
  if (!arquivo_) {
    motivo = platform::TextoDaFalha(std::filesystem::filesystem_error("", arquivo, causa));
    return false;
  }
  // Arquivo reports the path that CriarArquivoPrivadoNovo gave back, which is the one the file was
  // written to.
  caminho_ = criado;
  return true;
}

std::filesystem::path TLogConsulta::Arquivo() const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return caminho_;
}

std::string_view UltimasLinhas(std::string_view texto, std::size_t linhas) {
  std::size_t fim = texto.size();
  for (std::size_t n = 0; n < linhas; ++n) {
    // Traced on "\r\na\r\nb" (6 bytes): one line finds the CRLF at 3 and gives "\r\nb"; two lines
    // reach 0 and give the whole text; asking for more also gives the whole text.
    const std::size_t inicio = fim == 0 ? std::string_view::npos : texto.rfind("\r\n", fim - 1);
    if (inicio == std::string_view::npos) return texto;
    fim = inicio;
  }
  return texto.substr(fim);
}

bool TLogConsulta::Contem(const std::string& trecho) const {
  std::lock_guard<std::mutex> lock(ctsLog);
  // The search runs on the stored text, which is upper-cased outside paths, so the snippet must be
  // given in that case.
  return LogConsulta.find(trecho) != std::string::npos;
}

}  // namespace download
