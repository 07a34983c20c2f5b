/*
 * Scrambles texts by exclusive or with a repeating key. A password is kept scrambled under a key
 * made from the current time, and the key is replaced with each new value.
 */
#include "dfe/core/SenhaEmbaralhada.h"

#include "platform/DateTime.h"

namespace dfe {

std::string EmbaralharTexto(std::string_view texto, std::string_view chave) {
  std::string out(texto);
  if (chave.empty()) return out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char k = chave[i % chave.size()];
    if (out[i] != k) out[i] = static_cast<char>(out[i] ^ k);
  }
  return out;
}

bool TSenhaEmbaralhada::Definir(const std::string& value) {
  // Giving the value already kept returns false and keeps the old key and scrambled text.
  if (!FK.empty() && EmbaralharTexto(value, FK) == FSenha) return false;
  FK = platform::FormatDateTime("hhnnsszzz", platform::Now());
  FSenha = EmbaralharTexto(value, FK);
  return true;
}

}  // namespace dfe
