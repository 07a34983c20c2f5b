#pragma once
// Checks of the fiscal codes that appear in DF-e messages. Each answers true
// when the value is valid and never throws.
#include <string>
#include <string_view>

namespace dfe::util {

// State code (IBGE) of a key: the 27 states, 90 and 91.
bool CodigoUFValido(int codigoUF);
// State abbreviation in upper case, or "EX" (abroad).
bool UFValida(std::string_view uf);
// "YYMM": 4 digits, month 01 to 12.
bool AnoMesChaveValido(std::string_view anoMes);

// Document checks of the document validator (ValidadorDocumentos.h).
bool CNPJValido(std::string_view cnpj);
bool CPFValido(std::string_view cpf);
// As CNPJ when the text has more than 11 digits, else as CPF.
bool CNPJCPFValido(std::string_view documento);
bool InscEstadualValida(std::string_view ie, std::string_view uf);
bool GTINValido(std::string_view gtin);
bool PrefixoGTINValido(std::string_view gtin);

// The seven-digit municipality code of a six- or seven-digit text: the first
// six digits with their check digit; "9999999" unchanged; the listed code for
// the municipalities whose digit does not follow the rule; "Codigo Invalido"
// when the text cannot be a municipality code.
std::string CodigoMunicipioComDigito(std::string_view codigo);
bool CodigoMunicipioValido(int codigo);

// 1: a code accepted without check digit (every code of the embedded country
// table, and 8958, 9946 and 9950); 0: its check digit is right; -1: its check
// digit is wrong. Only the last four digits count.
int ValidarCodigoPais(int codigo);

// Item of the national service list written as group * 100 + item.
bool CodigoListaServicoValido(int item);
// Model of a referenced paper invoice: 1 below layout 4.00, 1 or 2 from then on.
bool ModeloNFReferenciadaValido(int modelo, double versaoLayout);

// Import declaration number: 12 digits with the year in 1-2 within one year
// of today.
bool NumeroDIValido(std::string_view numero);
// Import document with check digit: 11 or 12 digits starting with 2 or 4, the
// year in 2-3 within one year of today, the last digit modulo 11.
bool NumeroDIComDigitoValido(std::string_view numero);
// Export registration number: empty, twelve zeros, or 12 digits with the year
// in 1-2 within one year of today and 001 to 999 in 10-12.
bool NumeroREValido(std::string_view numero);
// Drawback act: 9 digits (of 11, the last 9), year in 1-2 within two years of
// today, ninth digit modulo 11 of the first eight.
bool DrawbackValido(std::string_view numero);
// RECOPI number: 20 digits with two check digits.
bool RECOPIValido(std::string_view numero);
// NVE code: two letters and four digits.
bool NVEValido(std::string_view nve);
// SUFRAMA registration: at least 9 digits, the ninth a modulo-11 digit.
bool SuframaValido(std::string_view inscricao);

// The text trimmed; with `ajustar`, a one- or two-digit number is padded to
// three digits with zeros.
std::string AjustarNro(bool ajustar, std::string_view numero);

}  // namespace dfe::util
