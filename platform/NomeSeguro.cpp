#include "platform/NomeSeguro.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace platform {

namespace {

bool ControleNoNome(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Left out of a name: what Windows refuses in one besides the separators and
// the control characters, which refuse the whole value.
bool RecusadoPeloWindows(char32_t c) {
  return c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

// A device name of Windows: the name up to its first dot, blanks at its end
// left out, in any letter case.
bool NomeDeDispositivo(std::string_view nome) {
  std::string base(nome.substr(0, nome.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = UpperCase(base);
  static constexpr std::array<std::string_view, 6> kFixos{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kFixos.begin(), kFixos.end(), base) != kFixos.end()) return true;
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) && base[3] >= '0' &&
         base[3] <= '9';
}

std::optional<std::string> RecusaDoNome(std::string* motivo, std::string porque) {
  if (motivo) *motivo = std::move(porque);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> NomeSeguro(std::string_view valor, std::string* motivo) {
  bool utf8 = true;
  const std::u32string letras = Utf8ToCodePoints(valor, &utf8);
  if (!utf8) return RecusaDoNome(motivo, "não é texto UTF-8");
  std::u32string nome;
  for (char32_t c : letras) {
    if (c == '/' || c == '\\') return RecusaDoNome(motivo, "contém separador de pastas");
    if (ControleNoNome(c)) return RecusaDoNome(motivo, "contém caractere de controle");
    if (!RecusadoPeloWindows(c)) nome += c;
  }
  const auto inicio = nome.find_first_not_of(U' ');
  nome.erase(0, inicio == std::u32string::npos ? nome.size() : inicio);
  while (!nome.empty() && (nome.back() == U'.' || nome.back() == U' ')) nome.pop_back();
  if (nome.empty()) return RecusaDoNome(motivo, "não sobra nenhum caractere válido");
  std::string resultado = CodePointsToUtf8(nome);
  if (resultado.size() > kMaiorNomeSeguro)
    return RecusaDoNome(motivo, "tem mais de " + std::to_string(kMaiorNomeSeguro) + " bytes");
  if (NomeDeDispositivo(resultado)) return RecusaDoNome(motivo, "é nome reservado de dispositivo");
  return resultado;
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
    std::size_t tamanho = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
    bool ok = false;
    const std::u32string letra =
        tamanho > 0 && i + tamanho <= valor.size() ? Utf8ToCodePoints(valor.substr(i, tamanho), &ok) : U"";
    if (ok && letra.size() == 1 && !ControleNoNome(letra[0])) {
      texto.append(valor.substr(i, tamanho));
    } else {
      // One byte at a time, as \xNN, until the text reads as UTF-8 again.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      texto += hex;
      tamanho = 1;
    }
    i += tamanho;
    ++letras;
  }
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
