/*
 * Text helpers for the string-built messages. Accent stripping and XML escaping feed a single
 * cleaning pipeline, and fixed-width and decimal formatting work on digit strings. Key and
 * document checks are thin wrappers over the validators. FormatarDecimal rounds on the decimal
 * text of the number instead of using floating-point arithmetic.
 */
#include "dfe/core/pcnAuxiliar.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/Codepage.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// Windows-1252 bytes 0xC0..0xFF without their accents.
constexpr std::string_view kSemAcento = "AAAAAAACEEEEIIII"   // C0-CF
                                        "DNOOOOOx0UUUUYbB"   // D0-DF
                                        "aaaaaaaceeeeiiii"   // E0-EF
                                        "onooooo/0uuuuyby";  // F0-FF
static_assert(kSemAcento.size() == 64);

// Works on Windows-1252 bytes: each byte from 0xC0 takes its kSemAcento entry. Any byte that is
// then not printable ASCII, backspace, LF or CR becomes a blank, so 0x80..0xBF end up as blanks.
std::string RetirarAcentos(std::string_view texto) {
  std::string bytes = platform::Utf8ToCp1252(texto);
  for (char& c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0) c = kSemAcento[b - 0xC0];
    // The byte is re-read after the mapping, so the replacement letter is tested rather than the
    // original byte.
    const auto m = static_cast<unsigned char>(c);
    if (m != 8 && m != 10 && m != 13 && (m < 32 || m > 126)) c = ' ';
  }
  return bytes;  // plain ASCII now
}

}  // namespace

std::string EscaparXML(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\'': r += "&#39;"; break;
      default: r += c;
    }
  }
  return r;
}

std::string LimparTextoParaXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos,
                               bool quebraDeLinha, std::string_view quebraLinha) {
  std::string r = retirarAcentos ? RetirarAcentos(texto) : std::string(texto);
  // The round trip through Windows-1252 replaces characters that code page lacks; escaping after
  // it leaves the entities intact.
  r = EscaparXML(platform::Cp1252ToUtf8(platform::Utf8ToCp1252(r)));
  if (retirarEspacos)
    while (r.find("  ") != std::string::npos) r = platform::ReplaceAll(r, "  ", " ");
  // Blank text skips the line-break step.
  if (quebraDeLinha && !platform::Trim(r).empty()) {
    r = platform::ReplaceAll(r, "\r\n", "\n");
    r = platform::ReplaceAll(r, "\r", "\n");
    if (quebraLinha != "\n") r = platform::ReplaceAll(r, "\n", quebraLinha);
  }
  return platform::Trim(r);
}

std::string FormatarComZeros(int32_t valor, int tamanho) {
  if (tamanho <= 0) return {};
  // Pads, then keeps the last characters: 42 on 5 gives "00042", 123456 on 3 gives "456", and -7
  // on 4 gives "00-7".
  const std::string r = std::string(static_cast<std::size_t>(tamanho), '0') + std::to_string(valor);
  return r.substr(r.size() - static_cast<std::size_t>(tamanho));
}

std::string FormatarDecimal(double valor, int decimais, char separador) {
  if (decimais < 0) decimais = 0;
  if (!std::isfinite(valor)) valor = 0;
  std::array<char, 400> buf{};
  // With no precision given, fixed format gives the shortest text that reads back as the same
  // double. 400 characters hold even the largest finite double.
  const auto fim = std::to_chars(buf.data(), buf.data() + buf.size(), valor, std::chars_format::fixed).ptr;
  std::string_view texto(buf.data(), static_cast<std::size_t>(fim - buf.data()));

  const bool negativo = !texto.empty() && texto[0] == '-';
  if (negativo) texto.remove_prefix(1);
  const auto ponto = texto.find('.');
  std::string inteiro(texto.substr(0, ponto));
  std::string fracao(ponto == std::string_view::npos ? std::string_view() : texto.substr(ponto + 1));

  const auto casas = static_cast<std::size_t>(decimais);
  bool arredondarParaCima = false;
  // Only the first dropped digit decides the rounding: 2.345 with 2 decimals rounds up on the "5".
  if (fracao.size() > casas) {
    arredondarParaCima = fracao[casas] >= '5';
    fracao.resize(casas);
  }
  fracao.resize(casas, '0');

  std::string digitos = inteiro + fracao;
  // The carry runs over integer and fraction digits together: 9.995 with 2 decimals gives "999",
  // which carries to "1000" and then reads as "10.00".
  if (arredondarParaCima) {
    std::size_t i = digitos.size();
    while (i > 0) {
      --i;
      if (digitos[i] == '9') {
        digitos[i] = '0';
      } else {
        ++digitos[i];
        break;
      }
      if (i == 0) {
        digitos.insert(digitos.begin(), '1');
        break;
      }
    }
  }
  const std::size_t tamInteiro = digitos.size() - casas;
  std::string r = digitos.substr(0, tamInteiro);
  if (casas > 0) {
    r += separador;
    r += digitos.substr(tamInteiro);
  }
  // A result of zero loses its minus sign: -0.001 with 2 decimals gives "0.00".
  const bool zero = digitos.find_first_not_of('0') == std::string::npos;
  return (negativo && !zero) ? "-" + r : r;
}

bool CalcularDigitoChave(int& digito, std::string_view chave) {
  digito = 0;
  const std::string digitos = util::SoDigitos(chave);
  if (digitos.size() < 43) return false;
  digito = util::Modulo11(std::string_view(digitos).substr(0, 43));
  return digitos.size() == 43;
}

bool ChaveDFeValida(std::string_view chave) { return util::ChaveAcessoValida(chave); }

bool CodigoUFChaveValido(int codigo) { return util::CodigoUFValido(codigo); }

bool CNPJConfere(std::string_view cnpj) { return util::CNPJValido(cnpj); }

bool CPFConfere(std::string_view cpf) { return util::CPFValido(cpf); }

std::string DocumentoEmitenteDaChave(std::string_view chave) { return util::CNPJCPFEmitenteDaChave(chave); }

std::size_t PosicaoDesde(std::string_view subStr, std::string_view s, std::size_t offset) {
  if (subStr.empty() || offset < 1 || offset > s.size()) return 0;
  // Positions are 1-based on both sides: "b" in "abcb" searched from offset 3 is found at index 3
  // and returned as 4.
  const auto p = s.find(subStr, offset - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace dfe
