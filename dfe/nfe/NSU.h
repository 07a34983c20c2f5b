#pragma once
// NSU (the 15-digit sequence number of the national distribution services):
// read and written as a 64-bit number, so numbers above 2147483647 keep their
// value, and a text that is not a number is refused instead of becoming 0
// (which would restart a download from the beginning).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dfe {

inline constexpr int kDigitosNSU = 15;
inline constexpr int64_t kMaiorNSU = 999'999'999'999'999;

// The number of an NSU text: digits only, blanks around ignored, at most
// kMaiorNSU; the empty (or blank) text is 0. nullopt for anything else.
std::optional<int64_t> LerNSU(std::string_view texto);

// As LerNSU; throws EVORuDFeException "NSU inválido: [texto]" when the text
// is not an NSU.
int64_t NSUParaInteiro(std::string_view texto);

// The NSU written with 15 digits, zero-padded on the left. Throws
// EVORuDFeException for a negative number or one above kMaiorNSU.
std::string FormatarNSU(int64_t nsu);

}  // namespace dfe
