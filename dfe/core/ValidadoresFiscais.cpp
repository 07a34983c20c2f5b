/*
 * Gives yes/no answers for fiscal codes: state codes and abbreviations, municipality and country
 * codes, service-list items, and import, export, drawback, RECOPI, NVE and SUFRAMA numbers. The
 * document checks wrap the text-returning functions of ValidadorDocumentos and return true when
 * the message is empty. Codes are looked up in dot-delimited strings, small range tables and
 * exception lists. Check digits come from the local helpers or from Modulo11. Formats that carry a
 * two-digit year compare it with the current clock, so their results depend on when they run.
 */
#include "dfe/core/ValidadoresFiscais.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "dfe/core/TabelaPaises.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/ValidadorDocumentos.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace dfe::util {

namespace {

constexpr std::string_view kCodigosUF = ".12.27.16.13.29.23.53.32.52.21.51.50.31.15.25.41.26.22.33.24.43.11.14.42.35.28.17.90.91.";
constexpr std::string_view kSiglasUF = ".AC.AL.AP.AM.BA.CE.DF.ES.GO.MA.MT.MS.MG.PA.PB.PR.PE.PI.RJ.RN.RS.RO.RR.SC.SP.SE.TO.EX.";
// Municipalities whose seventh digit does not follow the check-digit rule.
constexpr std::array<std::string_view, 9> kMunicipiosExcecao = {
    "2201919", "2202251", "2201988", "2611533", "3117836", "3152131", "4305871", "5203939", "5203962"};
// Country codes accepted whatever their check digit besides those of the
// embedded country table.
constexpr std::array<int, 3> kPaisesSemDigito = {8958, 9946, 9950};

bool PaisDaTabela(int codigo) {
  for (const auto& p : TabelaPaises())
    if (p.CodigoBACEN == codigo) return true;
  return false;
}

// Service-list items as ranges of group * 100 + item.
constexpr std::pair<int, int> kListaServicos[] = {
    {101, 108},   {201, 201},   {302, 305},   {401, 423},   {501, 509},   {601, 605},   {701, 713},
    {716, 722},   {801, 802},   {901, 903},   {1001, 1010}, {1101, 1104}, {1201, 1217}, {1302, 1305},
    {1401, 1413}, {1501, 1518}, {1601, 1601}, {1701, 1706}, {1708, 1724}, {1801, 1801}, {1901, 1901},
    {2001, 2003}, {2101, 2101}, {2201, 2201}, {2301, 2301}, {2401, 2401}, {2501, 2504}, {2601, 2601},
    {2701, 2701}, {2801, 2801}, {2901, 2901}, {3001, 3001}, {3101, 3101}, {3201, 3201}, {3301, 3301},
    {3401, 3401}, {3501, 3501}, {3601, 3601}, {3701, 3701}, {3801, 3801}, {3901, 3901}, {4001, 4001},
};

// value is wrapped in sep on both sides, so only whole entries match; for example, "1" does not
// match inside ".12.".
bool InList(std::string_view list, std::string_view value, char sep) {
  std::string needle;
  needle += sep;
  needle += value;
  needle += sep;
  return list.find(needle) != std::string_view::npos;
}

// True when the two-digit year lies within `tolerance` years of today.
bool AnoProximo(std::string_view doisDigitos, int tolerance) {
  const auto yy = DigitosComoNumero(doisDigitos);
  if (!yy || doisDigitos.size() != 2) return false;
  const int atual = platform::YearOf(platform::Now());
  // The two digits are placed in the current century.
  const int ano = atual / 100 * 100 + static_cast<int>(*yy);
  // Compare on a circle of a hundred years, so 99 is one year before 00.
  int diff = std::abs(ano - atual) % 100;
  diff = std::min(diff, 100 - diff);
  return diff <= tolerance;
}

// Digit of RECOPI numbers: the weighted sum (weights 1, 2, 3 ... from the
// left) modulo 11, a remainder of 10 giving 0.
int DigitoRecopi(std::string_view digits) {
  int sum = 0;
  // For example, "12" gives 1*1 + 2*2 = 5.
  for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * static_cast<int>(i + 1);
  int r = sum % 11;
  return r == 10 ? 0 : r;
}

std::string DigitoMunicipio(std::string_view seis) {
  int total = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    int p = (seis[i] - '0') * (i % 2 == 0 ? 1 : 2);
    // The digits of a two-digit product are added; for example, "355030" totals 3+1+5+0+3+0 = 12,
    // which gives check digit 8.
    total += p >= 10 ? p / 10 + p % 10 : p;
  }
  return std::to_string((10 - total % 10) % 10);
}

const std::string_view* ExcecaoMunicipio(std::string_view seis) {
  for (auto& e : kMunicipiosExcecao)
    if (e.substr(0, 6) == seis) return &e;
  return nullptr;
}

}  // namespace

bool CodigoUFValido(int codigoUF) { return codigoUF > 0 && InList(kCodigosUF, std::to_string(codigoUF), '.'); }

bool UFValida(std::string_view uf) { return uf.size() == 2 && InList(kSiglasUF, uf, '.'); }

bool AnoMesChaveValido(std::string_view anoMes) {
  if (anoMes.size() != 4 || !TextoSoDeDigitos(anoMes)) return false;
  const int mes = (anoMes[2] - '0') * 10 + (anoMes[3] - '0');
  return mes >= 1 && mes <= 12;
}

bool CNPJValido(std::string_view cnpj) { return ValidarCNPJ(cnpj).empty(); }
bool CPFValido(std::string_view cpf) { return ValidarCPF(cpf).empty(); }

bool CNPJCPFValido(std::string_view documento) {
  // More than 11 digits is checked as a CNPJ, and anything shorter as a CPF.
  return SoDigitos(documento).size() > 11 ? CNPJValido(documento) : CPFValido(documento);
}

bool InscEstadualValida(std::string_view ie, std::string_view uf) { return ValidarIE(ie, uf).empty(); }
bool GTINValido(std::string_view gtin) { return ValidarGTIN(gtin).empty(); }
bool PrefixoGTINValido(std::string_view gtin) { return ValidarPrefixoGTIN(gtin).empty(); }

std::string CodigoMunicipioComDigito(std::string_view codigo) {
  if (codigo == "9999999") return std::string(codigo);
  if (codigo.size() >= 6) {
    // An exception returns the table's full seven digits, whatever seventh digit was given.
    if (auto* e = ExcecaoMunicipio(codigo.substr(0, 6))) return std::string(*e);
  }
  // Returns the text "Codigo Invalido" for short input, non-digits, an unknown state code or
  // digits 3-6 that are all zero.
  if (codigo.size() <= 5 || !TextoSoDeDigitos(codigo.substr(0, 6)) ||
      !CodigoUFValido(static_cast<int>(*DigitosComoNumero(codigo.substr(0, 2)))) || codigo.substr(2, 4) == "0000")
    return "Codigo Invalido";
  return std::string(codigo.substr(0, 6)) + DigitoMunicipio(codigo.substr(0, 6));
}

bool CodigoMunicipioValido(int codigo) {
  if (codigo == 9999999) return true;
  const std::string texto = std::to_string(codigo);
  if (texto.size() != 7) return false;
  for (auto& e : kMunicipiosExcecao)
    if (e == texto) return true;
  // A six-digit match on an exception with a different seventh digit is refused.
  if (ExcecaoMunicipio(std::string_view(texto).substr(0, 6))) return false;
  if (!CodigoUFValido(std::stoi(texto.substr(0, 2))) || texto.substr(2, 4) == "0000") return false;
  // DigitoMunicipio reads only the first six characters.
  return texto.substr(6, 1) == DigitoMunicipio(texto);
}

int ValidarCodigoPais(int codigo) {
  // Only the last four digits of the absolute value count; codes found in the table or in
  // kPaisesSemDigito return 1.
  const int quatro = std::abs(codigo) % 10000;
  if (PaisDaTabela(quatro) ||
      std::find(kPaisesSemDigito.begin(), kPaisesSemDigito.end(), quatro) != kPaisesSemDigito.end())
    return 1;
  const std::string texto = ZerosAEsquerda(quatro, 4);
  const int soma = (texto[0] - '0') * 4 + (texto[1] - '0') * 3 + (texto[2] - '0') * 2;
  const int resto = soma % 11;
  // A remainder of 0 or 1 accepts only a final 0; any other final digit gives the two-character
  // text "11" or "10", which cannot match, so the result is -1.
  if (resto < 2 && texto[3] == '0') return 0;
  // For example, 0132 sums 0*4+1*3+3*2 = 9 and 11-9 = 2 matches its last digit, so the result is
  // 0.
  return std::to_string(11 - resto) == texto.substr(3, 1) ? 0 : -1;
}

// item is group * 100 + item; for example, 14.01 is 1401.
bool CodigoListaServicoValido(int item) {
  for (auto& [de, ate] : kListaServicos)
    if (item >= de && item <= ate) return true;
  return false;
}

bool ModeloNFReferenciadaValido(int modelo, double versaoLayout) {
  // Layouts below 4 allow only model 1.
  if (versaoLayout < 4) return modelo == 1;
  return modelo == 1 || modelo == 2;
}

bool NumeroDIValido(std::string_view numero) {
  return numero.size() == 12 && TextoSoDeDigitos(numero) && AnoProximo(numero.substr(0, 2), 1);
}

bool NumeroDIComDigitoValido(std::string_view numero) {
  const std::string d = SoDigitos(numero);
  if (d.size() != 11 && d.size() != 12) return false;
  if (d[0] != '2' && d[0] != '4') return false;
  // The year sits in digits 1-2, after the leading 2 or 4.
  if (!AnoProximo(std::string_view(d).substr(1, 2), 1)) return false;
  // The last digit must be Modulo11 of all the digits before it.
  return Modulo11(std::string_view(d).substr(0, d.size() - 1)) == d.back() - '0';
}

bool NumeroREValido(std::string_view numero) {
  // Empty text and twelve zeros are accepted without further checks.
  if (numero.empty() || numero == "000000000000") return true;
  if (numero.size() != 12 || !TextoSoDeDigitos(numero)) return false;
  if (!AnoProximo(numero.substr(0, 2), 1)) return false;
  // Digits 9-11 are a sequence, and 000 is refused.
  const int64_t seq = *DigitosComoNumero(numero.substr(9, 3));
  return seq >= 1 && seq <= 999;
}

bool DrawbackValido(std::string_view numero) {
  std::string d = SoDigitos(numero);
  // An 11-digit number drops its first two digits to reach the 9-digit form.
  if (d.size() == 11) d = d.substr(2);
  if (d.size() != 9) return false;
  // A two-year gap is allowed here, where the other formats allow one year.
  if (!AnoProximo(std::string_view(d).substr(0, 2), 2)) return false;
  return Modulo11(std::string_view(d).substr(0, 8)) == d[8] - '0';
}

bool RECOPIValido(std::string_view numero) {
  if (numero.size() != 20 || !TextoSoDeDigitos(numero)) return false;
  // The second check digit covers the first 19 digits, which include the first check digit.
  return DigitoRecopi(numero.substr(0, 18)) == numero[18] - '0' &&
         DigitoRecopi(numero.substr(0, 19)) == numero[19] - '0';
}

bool NVEValido(std::string_view nve) {
  auto letra = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Two ASCII letters followed by four digits.
  return nve.size() == 6 && letra(nve[0]) && letra(nve[1]) && TextoSoDeDigitos(nve.substr(2));
}

bool SuframaValido(std::string_view inscricao) {
  const std::string d = SoDigitos(inscricao);
  // Only the first nine digits are examined, and any digits beyond them are ignored.
  if (d.size() < 9) return false;
  return Modulo11(std::string_view(d).substr(0, 8)) == d[8] - '0';
}

std::string AjustarNro(bool ajustar, std::string_view numero) {
  std::string s = platform::Trim(numero);
  if (ajustar && TextoSoDeDigitos(s)) {
    // Only all-digit numbers of one or two digits are padded to three; for example, 7 becomes 007.
    if (s.size() == 1) s = "00" + s;
    else if (s.size() == 2) s = "0" + s;
  }
  return s;
}

}  // namespace dfe::util
