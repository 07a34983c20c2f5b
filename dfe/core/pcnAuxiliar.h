#pragma once
// Small helpers of the string-built NF-e and CT-e messages: the filter that
// makes a text content safe for XML, zero padding, decimal formatting, the
// access-key checks (the same answers as the key functions of
// ChaveAcesso.h, which the document-model messages use) and a substring
// search from a start position.
#include <cstdint>
#include <string>
#include <string_view>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadoresFiscais.h"

namespace dfe {

// The text made safe for XML content:
//  1. with retirarAcentos, accented letters lose their accents (À..Å, Æ -> A,
//     Ç -> C, Ø -> 0, × -> x, ÷ -> /, ß -> B, Þ/þ -> b, ...) and every other
//     character outside blank..tilde, backspace, LF and CR becomes a blank;
//  2. characters without a Windows-1252 byte become "?", and & < > " ' are
//     escaped (&amp; &lt; &gt; &quot; &#39;);
//  3. with retirarEspacos, runs of blanks become one blank;
//  4. with quebraDeLinha, line breaks (CR LF, CR, LF) become quebraLinha
//     (nothing when it is empty), unless it is LF itself;
//  5. blanks and control characters are trimmed at both ends.
std::string LimparTextoParaXML(bool retirarEspacos, std::string_view texto, bool retirarAcentos,
                               bool quebraDeLinha = true, std::string_view quebraLinha = ";");

// "&", "<", ">", '"' and "'" as entities (&amp; &lt; &gt; &quot; &#39;).
std::string EscaparXML(std::string_view texto);

// The decimal text of valor on exactly `tamanho` characters: left-padded with
// "0", or cut to its last `tamanho` characters when longer (a negative number
// keeps its minus sign among the zeros).
std::string FormatarComZeros(int32_t valor, int tamanho);

// A number with exactly `decimais` decimals, no thousands separator and
// `separador` as decimal separator. Rounds half away from zero on the
// number's shortest decimal form, so 1.005 gives 1.01.
std::string FormatarDecimal(double valor, int decimais, char separador = '.');

// The modulo-11 check digit of a key (weights 2 to 9 from the right). True
// only when the text holds exactly 43 digits (other characters ignored); with
// more, the digit is computed from the first 43 and the answer is false; with
// fewer, digito stays 0.
bool CalcularDigitoChave(int& digito, std::string_view chave);

// 44 digits (other characters ignored) with the right check digit, a known
// state code, a valid YYMM and a valid issuer CNPJ or CPF. Never throws.
bool ChaveDFeValida(std::string_view chave);

// The 27 state codes of the key, 90 and 91.
bool CodigoUFChaveValido(int codigo);
using util::AnoMesChaveValido;
using util::TextoSoDeDigitos;
// Check digits of the published CNPJ and CPF rules.
bool CNPJConfere(std::string_view cnpj);
bool CPFConfere(std::string_view cpf);

// Parts of a key: characters 21-22 (model), the series and the emission kind
// (0 when not numeric), and the issuer's CNPJ or CPF.
using util::ModeloDaChave;
using util::SerieDaChave;
using util::TipoEmissaoDaChave;
std::string DocumentoEmitenteDaChave(std::string_view chave);

// The position (from 1) of subStr in s at or after offset (from 1); 0 when
// there is none, when offset is outside s or when subStr is empty.
std::size_t PosicaoDesde(std::string_view subStr, std::string_view s, std::size_t offset = 1);

}  // namespace dfe
