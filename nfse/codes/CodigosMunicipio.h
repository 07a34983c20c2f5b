#pragma once
// Conversion between the seven-digit IBGE municipality code, by which the
// system names a municipality, and the four-digit code of the federal TOM
// registry that some municipal NFS-e services write. Both run over the one
// embedded table of municipalities (one-to-one pairs), so each undoes the
// other on its rows. Nothing raises and nothing is kept between calls.
#include <cstdint>
#include <string>
#include <string_view>

namespace nfse {

// The TOM code of an IBGE code, four digits with leading zeros. A code the
// table lacks gives the empty text, except a value from 1 to 9999, which is
// returned as its own decimal text (a value that already is a TOM code passes
// unchanged).
std::string IbgeToTom(int32_t codigoIBGE);

// The IBGE code of a TOM code given as text, as decimal text. The text is
// read as a whole number (leading blanks, one sign, decimal digits or a
// hexadecimal form after "$", "x" or "0x"); only the low 32 bits of the value
// count. A number the table lacks gives "-1"; a text that is no number (empty,
// blanks, letters, a trailing blank) gives the empty text, since no code was
// given.
std::string TomToIbge(std::string_view codigoTOM);

}  // namespace nfse
