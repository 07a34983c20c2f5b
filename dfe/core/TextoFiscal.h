#pragma once
// Small digit and text-length helpers shared by the access-key and
// fiscal-code checks and the message writers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dfe::util {

// The decimal digits of a text, in order.
std::string SoDigitos(std::string_view s);

// True when the text is not empty and holds only decimal digits.
bool TextoSoDeDigitos(std::string_view s);

// The digits as a number; nullopt when empty, not all digits or too long.
std::optional<int64_t> DigitosComoNumero(std::string_view digits);

// The modulo-11 check digit with weights 2 to 9 from the right, cycling:
// 0 when the remainder is 0 or 1, otherwise 11 minus the remainder.
// The text must hold only digits.
int Modulo11(std::string_view digits);

// The value on `width` digits, zero-padded on the left (wider values keep all
// their digits).
std::string ZerosAEsquerda(int64_t value, int width);

// The number of characters of a UTF-8 text (a byte that starts no valid
// sequence counts as one character).
std::size_t TamanhoTexto(std::string_view texto);

// The text with zeros put before it until it has `tamanho` characters
// (a longer text, or a `tamanho` of 0 or less, is kept as it is).
std::string CompletarComZeros(std::string texto, int tamanho);

}  // namespace dfe::util
