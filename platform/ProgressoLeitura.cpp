/*
 * Turns a reading progress record into the Portuguese text that a window shows. Megabytes and
 * ComMilhar format its numbers with Portuguese separators, and TextoProgressoLeitura picks a
 * message from the stage and from whether the byte count and total are known.
 */
#include "platform/ProgressoLeitura.h"

#include <cstdio>

namespace platform {

namespace {

// "12,3": megabytes with one decimal and a decimal comma.
std::string Megabytes(std::uint64_t bytes) {
  char texto[32];
  // For example, 12,900,000 bytes becomes "12.3" here and then "12,3" below.
  std::snprintf(texto, sizeof texto, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  std::string s = texto;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

// "23.456": dots between thousands.
std::string ComMilhar(std::size_t n) {
  const std::string digitos = std::to_string(n);
  std::string s;
  for (std::size_t i = 0; i < digitos.size(); ++i) {
    // For 23456: at i=2 there are three digits left, so a dot goes before '4', giving "23.456".
    if (i > 0 && (digitos.size() - i) % 3 == 0) s += '.';
    s += digitos[i];
  }
  return s;
}

}  // namespace

std::string TextoProgressoLeitura(const TProgressoLeitura& p) {
  if (p.Etapa == TProgressoLeitura::TEtapa::Lendo) {
    std::string texto = "Montando a lista: " + ComMilhar(p.Linhas) + (p.Linhas == 1 ? " registro" : " registros");
    // For 52 bytes out of 100 this shows 52%; more bytes than the total is capped at 100%.
    if (p.Total > 0) texto += " (" + std::to_string(p.Bytes >= p.Total ? 100 : p.Bytes * 100 / p.Total) + "%)";
    return texto;
  }
  // In the Recebendo stage, zero bytes means nothing has arrived yet.
  if (p.Bytes == 0) return "Aguardando a resposta do servidor...";
  if (p.Total > 0) return "Recebendo do servidor: " + Megabytes(p.Bytes) + " de " + Megabytes(p.Total) + " MB";
  return "Recebendo do servidor: " + Megabytes(p.Bytes) + " MB";
}

}  // namespace platform
