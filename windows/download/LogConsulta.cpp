#include "windows/download/LogConsulta.h"

#include <cctype>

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

bool AntesDeCaminho(std::string_view t, std::size_t i) {
  if (i == 0) return true;
  const char c = t[i - 1];
  return Branco(c) || Fecho(c) != 0 || c == '=';
}

bool ComecaCaminho(std::string_view t, std::size_t i) {
  if (!AntesDeCaminho(t, i)) return false;
  const std::string_view resto = t.substr(i);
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
    if (!ComecaCaminho(texto, i)) {
      ++i;
      continue;
    }
    const char fecho = i > 0 ? Fecho(texto[i - 1]) : 0;
    std::size_t fim = i;
    while (fim < texto.size() && !FimDeLinha(texto[fim]) && (fecho == 0 || texto[fim] != fecho)) ++fim;
    saida += platform::AnsiUpperCase(texto.substr(inicio, i - inicio));
    saida.append(texto.substr(i, fim - i));
    inicio = i = fim;
  }
  saida += platform::AnsiUpperCase(texto.substr(inicio));
  return saida;
}

void TLogConsulta::AdicionaLog(const std::string& Linha) {
  std::string linha = "\r\n" + MaiusculasForaDosCaminhos(Linha);
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta += linha;
}

std::string TLogConsulta::Texto() const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return LogConsulta;
}

void TLogConsulta::Limpa() {
  std::lock_guard<std::mutex> lock(ctsLog);
  LogConsulta.clear();
}

bool TLogConsulta::Contem(const std::string& trecho) const {
  std::lock_guard<std::mutex> lock(ctsLog);
  return LogConsulta.find(trecho) != std::string::npos;
}

}  // namespace download
