#pragma once
// The 44-digit access key of NF-e, CT-e and their sibling documents: building
// it, its modulo-11 check digit, its validation and the reading of its fields.
//
// Positions (from 1): 1-2 state code, 3-6 YYMM, 7-20 issuer CNPJ (a CPF issuer
// has "000" and the CPF in 10-20), 21-22 model, 23-25 series, 26-34 number,
// 35 emission type, 36-43 numeric code, 44 check digit. Models 62, 66 and 99
// keep a 7-digit numeric code in 37-43; model 59 keeps a 9-digit equipment
// series in 23-31, a 6-digit code in 38-43 and no emission type.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace dfe::util {

// The key of a document. A numeric code of 0 or -1 is replaced by a random
// one (GerarCodigoNumerico); any other negative code counts as 0.
std::string GerarChaveAcesso(int codigoUF, platform::TDateTime dataEmissao, std::string_view cnpjCpf,
                             int serie, int numero, int tipoEmissao, int codigoNumerico, int modelo = 55);

// True and the check digit when the text has exactly 43 digits (other
// characters are ignored); false and digito = 0 otherwise.
bool CalcularDigitoChave(int& digito, std::string_view chave);

// True when the key's digits are 44, its check digit, state code, year and
// month and issuer document are right. Never throws.
bool ChaveAcessoValida(std::string_view chave);

// Characters 21-22 of the text as given (not reduced to digits).
std::string ModeloDaChave(std::string_view chave);
// Fields read from the key's digits; 0 when they are not numeric.
int CodigoUFDaChave(std::string_view chave);
int64_t SerieDaChave(std::string_view chave);
int TipoEmissaoDaChave(std::string_view chave);
// Throws EConvertError when characters 21-22 of the text are not a number.
int64_t CodigoNumericoDaChave(std::string_view chave);
int DigitoDaChave(std::string_view chave);
// The issuer's CNPJ (14 digits) or CPF (11 digits), chosen by model, emission
// type and series.
std::string CNPJCPFEmitenteDaChave(std::string_view chave);

// A random numeric code of that many digits that CodigoNumericoValido accepts.
int64_t GerarCodigoNumerico(int64_t numero, int digitos = 8);
// False when the code equals the document number or is one of the 20
// never-valid codes of its length (7 or 8 digits).
bool CodigoNumericoValido(int64_t codigo, int64_t numero, int digitos = 8);

}  // namespace dfe::util
