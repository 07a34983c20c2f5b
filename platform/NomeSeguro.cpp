/*
 * Turns a value from outside into a single file or folder name and back, checks access keys, and
 * formats values for error messages. NomeSeguro decodes the value to code points, refuses what no
 * escape can make harmless, and escapes the rest character by character. It then checks length and
 * device names on the escaped result. ValorDoNomeSeguro reads the escapes back. ExigeNomeSeguro
 * and ExigeChaveDeAcesso turn a refusal into ENomeInseguro, with the value shown through
 * ValorNaMensagem.
 */
#include "platform/NomeSeguro.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace platform {

namespace {

// C0 controls, DEL and the C1 range up to 0x9F.
bool ControleNoNome(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What Windows refuses in a name besides the separators and the control
// characters, which refuse the whole value.
bool RecusadoPeloWindows(char32_t c) {
  return c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// The marks that turn the direction of the text that follows them: the
// Arabic letter mark, the left-to-right and right-to-left marks, the
// embeddings, overrides and isolates and their ends.
bool MudaADirecao(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool Hexadecimal(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Valid only for a character that Hexadecimal accepts. The | 0x20 lowercases A to F, so 'B'
// becomes 'b' and gives 11.
int ValorHexadecimal(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// Each UTF-8 byte becomes '%' and two uppercase hex digits. For example, ':' gives "%3A", and
// U+202E gives "%E2%80%AE".
void Escapa(std::string& nome, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char byte : CodePointsToUtf8(std::u32string_view(&c, 1))) {
    const auto b = static_cast<unsigned char>(byte);
    nome += '%';
    nome += kHex[b >> 4];
    nome += kHex[b & 15];
  }
}

// A device name of Windows: the name up to its first dot, blanks at its end
// left out, in any letter case; COM and LPT take a digit or a superscript
// one, which Windows reads as the same device.
bool NomeDeDispositivo(std::string_view nome) {
  // Only the part before the first dot counts, so "com1.txt" is tested as "COM1" and "NUL .log" as
  // "NUL".
  std::string base(nome.substr(0, nome.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = UpperCase(base);
  static constexpr std::array<std::string_view, 6> kFixos{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kFixos.begin(), kFixos.end(), base) != kFixos.end()) return true;
  if (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0) return false;
  const std::string_view numero = std::string_view(base).substr(3);
  static constexpr std::array<std::string_view, 3> kSobrescritos{"\u00B9", "\u00B2", "\u00B3"};
  return (numero.size() == 1 && numero[0] >= '0' && numero[0] <= '9') ||
         std::find(kSobrescritos.begin(), kSobrescritos.end(), numero) != kSobrescritos.end();
}

// Stores the reason only when a place for it was given, and returns nullopt so a refusal is a
// single return statement.
std::optional<std::string> RecusaDoNome(std::string* motivo, std::string porque) {
  if (motivo) *motivo = std::move(porque);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> NomeSeguro(std::string_view valor, std::string* motivo) {
  if (valor.empty()) return RecusaDoNome(motivo, "está vazio");
  bool utf8 = true;
  const std::u32string letras = Utf8ToCodePoints(valor, &utf8);
  // Invalid UTF-8 is refused before any escaping, so every escape comes from a whole code point.
  if (!utf8) return RecusaDoNome(motivo, "não é texto UTF-8");
  std::string nome;
  nome.reserve(valor.size());
  for (std::size_t i = 0; i < letras.size(); ++i) {
    const char32_t c = letras[i];
    if (c == '/' || c == '\\') return RecusaDoNome(motivo, "contém separador de pastas");
    if (ControleNoNome(c)) return RecusaDoNome(motivo, "contém caractere de controle");
    const bool ultima = i + 1 == letras.size();
    // A '%' followed by two hex digits is escaped itself, so "%41" becomes "%2541" and reads back
    // as "%41". A lone '%' or "%G1" stays as it is.
    const bool comoEscape = c == '%' && i + 2 < letras.size() && Hexadecimal(letras[i + 1]) && Hexadecimal(letras[i + 2]);
    // Only the final character is tested for a dot or blank: "a. " becomes "a.%20", whose new last
    // character is '0'.
    if (RecusadoPeloWindows(c) || MudaADirecao(c) || comoEscape || (ultima && (c == '.' || c == ' ')))
      Escapa(nome, c);
    else
      nome += CodePointsToUtf8(std::u32string_view(&c, 1));
  }
  // The length is measured after escaping, since each escape triples a byte; 70 colons give 210
  // bytes and are refused.
  if (nome.size() > kMaiorNomeSeguro)
    return RecusaDoNome(motivo, "tem mais de " + std::to_string(kMaiorNomeSeguro) + " bytes");
  if (NomeDeDispositivo(nome)) return RecusaDoNome(motivo, "é nome reservado de dispositivo");
  return nome;
}

std::string ValorDoNomeSeguro(std::string_view nome) {
  std::string valor;
  valor.reserve(nome.size());
  for (std::size_t i = 0; i < nome.size(); ++i) {
    // The casts keep bytes at or above 0x80 from being taken as hex digits.
    if (nome[i] == '%' && i + 2 < nome.size() && Hexadecimal(static_cast<unsigned char>(nome[i + 1])) &&
        Hexadecimal(static_cast<unsigned char>(nome[i + 2]))) {
      valor += static_cast<char>(ValorHexadecimal(nome[i + 1]) * 16 + ValorHexadecimal(nome[i + 2]));
      i += 2;
    } else {
      valor += nome[i];
    }
  }
  return valor;
}

bool ChaveDeAcessoNoCaminho(std::string_view chave, std::size_t digitos) {
  return chave.size() == digitos && std::all_of(chave.begin(), chave.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ValorNaMensagem(std::string_view valor) {
  constexpr std::size_t kMaiorTrecho = 60;
  std::string texto;
  std::size_t letras = 0;
  std::size_t i = 0;
  while (i < valor.size() && letras < kMaiorTrecho) {
    const auto byte = static_cast<unsigned char>(valor[i]);
    // The sequence length is read from the lead byte. A stray continuation byte gives 0 and is
    // escaped.
    std::size_t tamanho = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
    bool ok = false;
    const std::u32string letra =
        tamanho > 0 && i + tamanho <= valor.size() ? Utf8ToCodePoints(valor.substr(i, tamanho), &ok) : U"";
    if (ok && letra.size() == 1 && !ControleNoNome(letra[0])) {
      texto.append(valor.substr(i, tamanho));
    } else {
      // One byte at a time, as \xNN, until the text reads as UTF-8 again.
      char hex[8];
      // A byte that is invalid, starts a cut-off sequence or is a control character is shown alone
      // as \xNN, and reading resumes at the next byte. For example, "\xC3(" shows as \xC3 followed
      // by "(".
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      texto += hex;
      tamanho = 1;
    }
    i += tamanho;
    ++letras;
  }
  // The "..." is added only when bytes remain after 60 characters, each escaped byte counting as
  // one.
  if (i < valor.size()) texto += "...";
  return texto;
}

std::string ExigeNomeSeguro(std::string_view valor, std::string_view oQue) {
  std::string motivo;
  if (auto nome = NomeSeguro(valor, &motivo)) return *nome;
  throw ENomeInseguro(std::string(oQue) + " \"" + ValorNaMensagem(valor) +
                      "\" não serve de nome de arquivo ou pasta: " + motivo + ".");
}

std::string ExigeChaveDeAcesso(std::string_view chave, std::size_t digitos, std::string_view oQue) {
  if (ChaveDeAcessoNoCaminho(chave, digitos)) return std::string(chave);
  throw ENomeInseguro(std::string(oQue) + " \"" + ValorNaMensagem(chave) + "\" não é uma chave de acesso de " +
                      std::to_string(digitos) + " dígitos.");
}

}  // namespace platform
