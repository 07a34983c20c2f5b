#pragma once
// Document validator: check digits of CNPJ, CPF, state registrations (the
// published rule of each state) and GTIN. Each function returns an empty text
// when the document is valid, otherwise a Portuguese message saying why not.
#include <string>
#include <string_view>

namespace dfe::util {

// Dots, slashes, dashes and blanks are ignored; any other non-digit fails.
std::string ValidarCNPJ(std::string_view cnpj);
std::string ValidarCPF(std::string_view cpf);
// `uf` is the state abbreviation (upper case). "ISENTO" is accepted for
// every state. Punctuation is ignored; São Paulo's rural producers keep the
// leading "P".
std::string ValidarIE(std::string_view ie, std::string_view uf);
// GTIN-8, 12, 13 or 14 with its modulo-10 check digit.
std::string ValidarGTIN(std::string_view gtin);
// The GS1 prefix of the GTIN is one that is assigned.
std::string ValidarPrefixoGTIN(std::string_view gtin);

}  // namespace dfe::util
