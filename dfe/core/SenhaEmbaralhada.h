#pragma once
// A password kept scrambled in memory, as the certificate settings and the
// sending facade keep theirs: the plain text is never stored, and every new
// value is scrambled with a fresh key taken from the clock.
#include <string>
#include <string_view>

namespace dfe {

// Scrambles a text with a key (and, applied again, restores it): each byte is
// combined by exclusive or with the key byte at the same position, the key
// repeating; a byte equal to its key byte stays as it is. An empty key or
// text leaves the text unchanged.
std::string EmbaralharTexto(std::string_view texto, std::string_view chave);

class TSenhaEmbaralhada {
 public:
  // The plain text.
  std::string Texto() const { return EmbaralharTexto(FSenha, FK); }
  // Keeps the value under a new key; false, with nothing changed, when the
  // value is the one already kept.
  bool Definir(const std::string& value);

 private:
  std::string FSenha;  // scrambled with FK
  std::string FK;
};

}  // namespace dfe
