/*
 * Checks the check digits of CNPJ, CPF, state registrations and GTIN, returning an empty text when
 * the document is valid and a Portuguese reason when it is not. Limpar first reduces the input to
 * its digits. For a state registration, the state abbreviation then picks a rule from the Regras
 * table; each rule is either a dedicated function or one built by NoveDigitos or TrezeDigitos.
 * Every rule shares the weighted-sum helpers (Soma, SomaDecrescente) and the digit formulas (Dv11,
 * Dv11Resto), and checks the length before it indexes any digit. GTIN prefixes are matched against
 * a table of inclusive ranges.
 */
#include "dfe/core/ValidadorDocumentos.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "dfe/core/TextoFiscal.h"
#include "platform/Text.h"

namespace dfe::util {

namespace {

// Digits of a document typed with the usual punctuation; false when another
// character appears.
bool Limpar(std::string_view text, std::string& digits) {
  // Empty or blank input passes with no digits, so callers must check the digit count themselves;
  // for example, "12.345-6" yields "123456".
  digits.clear();
  for (char c : platform::Trim(text)) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '.' && c != '/' && c != '-' && c != ' ') return false;
  }
  return true;
}

// Called only after a length check, so d[0] always exists.
bool TodosIguais(const std::string& d) { return d.find_first_not_of(d[0]) == std::string::npos; }

// Numeric value of the digit at position i, with no bounds check.
int D(const std::string& s, std::size_t i) { return s[i] - '0'; }

// Sum of the digits of `s` times the weights, from the first digit on.
int Soma(const std::string& s, std::initializer_list<int> pesos, std::size_t inicio = 0) {
  int soma = 0;
  std::size_t i = inicio;
  // Weights are used in order from position inicio, so the length of the weight list decides how
  // many digits are summed.
  for (int p : pesos) soma += D(s, i++) * p;
  return soma;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int SomaDecrescente(const std::string& s, int n) {
  int soma = 0;
  // For example, n 9 on "123456780" gives 1*9+2*8+3*7+4*6+5*5+6*4+7*3+8*2 = 156.
  for (int i = 0; i < n - 1; ++i) soma += D(s, i) * (n - i);
  return soma;
}

// 11 - (sum mod 11), and 0 when that reaches 10 or 11.
int Dv11(int soma) {
  // For example, 156 % 11 = 2 gives 9; a remainder of 0 gives 11 and a remainder of 1 gives 10,
  // and both become 0.
  int dv = 11 - soma % 11;
  return dv >= 10 ? 0 : dv;
}

// 0 when the remainder is 0 or 1, otherwise 11 minus the remainder.
int Dv11Resto(int soma) {
  // Gives the same value as Dv11 for every sum; for example, 156 gives 9.
  int r = soma % 11;
  return r <= 1 ? 0 : 11 - r;
}

const std::string kInvalida = "Inscrição Estadual inválida";
const std::string kTamanho = "Tamanho da Inscrição Estadual inválido";

// An empty text means valid, so each rule can return this for its final comparison.
std::string Resultado(bool ok) { return ok ? std::string() : kInvalida; }

using Regra = std::function<std::string(const std::string&)>;

// Rule of the states whose registration has 9 digits and one modulo-11 digit
// with weights 9 to 2.
Regra NoveDigitos(int (*dv)(int), std::string_view prefixo = {}) {
  // prefixo is held as a view, so it must outlive the rule; the table passes only literals.
  return [dv, prefixo](const std::string& d) {
    if (d.size() != 9) return kTamanho;
    if (!prefixo.empty() && d.compare(0, prefixo.size(), prefixo) != 0) return kInvalida;
    // The ninth digit (index 8) is the check digit over the first eight digits.
    return Resultado(dv(SomaDecrescente(d, 9)) == D(d, 8));
  };
}

// Acre and Distrito Federal: 13 digits, two modulo-11 digits.
Regra TrezeDigitos(std::initializer_list<std::string_view> prefixos) {
  // The prefixes are copied into strings owned by the returned rule.
  std::vector<std::string> ps(prefixos.begin(), prefixos.end());
  return [ps](const std::string& d) {
    if (d.size() != 13) return kTamanho;
    bool prefixoOk = false;
    // Only the first two characters are compared with each prefix.
    for (auto& p : ps) prefixoOk = prefixoOk || d.compare(0, 2, p) == 0;
    if (!prefixoOk) return kInvalida;
    // The first check digit covers digits 0-10 and sits at index 11; the second covers those
    // eleven plus the first check digit and sits at index 12.
    int dv1 = Dv11(Soma(d, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    int dv2 = Dv11(Soma(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Resultado(dv1 == D(d, 11) && dv2 == D(d, 12));
  };
}

std::string IeAL(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  if (d.compare(0, 2, "24") != 0) return kInvalida;
  // The sum times 10, modulo 11; for example, a sum of 156 gives 1560 % 11 = 9.
  int dv = SomaDecrescente(d, 9) * 10 % 11;
  if (dv == 10) dv = 0;
  return Resultado(dv == D(d, 8));
}

std::string IeAP(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  if (d.compare(0, 2, "03") != 0) return kInvalida;
  // The first eight digits, read as a number, pick the extra term p and the value used when the
  // result is 11; outside both ranges, both stay 0.
  const long n = std::stol(d.substr(0, 8));
  int p = 0, dd = 0;
  if (n >= 3000001 && n <= 3017000) { p = 5; dd = 0; }
  else if (n >= 3017001 && n <= 3019022) { p = 9; dd = 1; }
  // For example, for n from 3000001 to 3017000, p is 5 and a result of 11 becomes 0.
  int dv = 11 - (p + SomaDecrescente(d, 9)) % 11;
  if (dv == 10) dv = 0;
  else if (dv == 11) dv = dd;
  return Resultado(dv == D(d, 8));
}

std::string IeAM(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  const int soma = SomaDecrescente(d, 9);
  // Sums below 11 use 11 minus the sum directly; larger sums use the remainder rule.
  const int dv = soma < 11 ? 11 - soma : Dv11Resto(soma);
  return Resultado(dv == D(d, 8));
}

std::string IeBA(const std::string& d) {
  if (d.size() != 8 && d.size() != 9) return kTamanho;
  const std::size_t n = d.size() - 2;  // digits before the two check digits
  // The key digit is the first one for 8 digits and the second one for 9; keys 0-5 and 8 select
  // modulo 10, and all others select modulo 11.
  const int chave = D(d, d.size() == 8 ? 0 : 1);
  const bool mod10 = chave <= 5 || chave == 8;
  auto dv = [mod10](int soma) {
    if (mod10) return soma % 10 == 0 ? 0 : 10 - soma % 10;
    return Dv11Resto(soma);
  };
  // The second digit comes first, over the base digits alone.
  int soma2 = 0;
  // Weights run from n+1 down to 2; for 8 digits (n 6) that is 7..2.
  for (std::size_t i = 0; i < n; ++i) soma2 += D(d, i) * static_cast<int>(n + 1 - i);
  const int dv2 = dv(soma2);
  // The sum for the first check digit includes the second check digit with weight 2, so dv2 has to
  // be computed first.
  int soma1 = dv2 * 2;
  for (std::size_t i = 0; i < n; ++i) soma1 += D(d, i) * static_cast<int>(n + 2 - i);
  const int dv1 = dv(soma1);
  // The first check digit sits at index n and the second at n+1.
  return Resultado(dv1 == D(d, n) && dv2 == D(d, n + 1));
}

std::string IeGO(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  const std::string inicio = d.substr(0, 2);
  // Two-character strings compare lexicographically, so "20" to "29" covers exactly those
  // prefixes.
  if (inicio != "10" && inicio != "11" && inicio != "15" && !(inicio >= "20" && inicio <= "29")) return kInvalida;
  const long n = std::stol(d.substr(0, 8));
  // This one number is accepted with a check digit of either 0 or 1.
  if (n == 11094402) return Resultado(D(d, 8) == 0 || D(d, 8) == 1);
  const int r = SomaDecrescente(d, 9) % 11;
  int dv;
  if (r == 0) dv = 0;
  else if (r == 1) dv = (n >= 10103105 && n <= 10119997) ? 1 : 0;
  else dv = 11 - r;
  return Resultado(dv == D(d, 8));
}

std::string IeMT(const std::string& d0) {
  if (d0.size() > 11 || d0.size() < 9) return kTamanho;
  // Left-padded with zeros to 11 digits (nine digits gain "00"), so one weight list fits every
  // accepted length.
  const std::string d = std::string(11 - d0.size(), '0') + d0;
  return Resultado(Dv11Resto(Soma(d, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(d, 10));
}

std::string IeMS(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  if (d.compare(0, 2, "28") != 0 && d.compare(0, 2, "50") != 0) return kInvalida;
  const int r = SomaDecrescente(d, 9) % 11;
  int dv = r == 0 ? 0 : 11 - r;
  // A remainder of 1 gives 10, which becomes 0.
  if (dv > 9) dv = 0;
  return Resultado(dv == D(d, 8));
}

std::string IeMG(const std::string& d) {
  if (d.size() != 13) return kTamanho;
  // First digit: the municipality code followed by a zero, then the rest,
  // weights 1 and 2 alternating, the digits of each product added up.
  const std::string base = d.substr(0, 3) + "0" + d.substr(3, 8);
  int soma = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    int p = D(base, i) * (i % 2 == 0 ? 1 : 2);
    // The digits of each product are added; for example, 7*2 = 14 counts as 5.
    soma += p / 10 + p % 10;
  }
  // The outer % 10 turns a multiple of 10 into a check digit of 0.
  const int dv1 = (10 - soma % 10) % 10;
  // The second check digit covers the original twelve digits, including the first check digit.
  const int dv2 = Dv11Resto(Soma(d, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Resultado(dv1 == D(d, 11) && dv2 == D(d, 12));
}

std::string IePR(const std::string& d) {
  if (d.size() != 10) return kTamanho;
  const int dv1 = Dv11Resto(Soma(d, {3, 2, 7, 6, 5, 4, 3, 2}));
  // The second sum includes the first check digit at index 8.
  const int dv2 = Dv11Resto(Soma(d, {4, 3, 2, 7, 6, 5, 4, 3, 2}));
  return Resultado(dv1 == D(d, 8) && dv2 == D(d, 9));
}

std::string IePE(const std::string& d) {
  if (d.size() == 9) {
    // SomaDecrescente(d, 8) weighs digits 0-6 with 8..2; the second sum adds digit 7 and uses
    // weights 9..2.
    const int dv1 = Dv11Resto(SomaDecrescente(d, 8));
    const int dv2 = Dv11Resto(SomaDecrescente(d, 9));
    return Resultado(dv1 == D(d, 7) && dv2 == D(d, 8));
  }
  if (d.size() == 14) {  // former registration of fourteen digits
    int dv = 11 - Soma(d, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    // 10 becomes 0 and 11 becomes 1.
    if (dv > 9) dv -= 10;
    return Resultado(dv == D(d, 13));
  }
  return kTamanho;
}

std::string IeRJ(const std::string& d) {
  if (d.size() != 8) return kTamanho;
  return Resultado(Dv11Resto(Soma(d, {2, 7, 6, 5, 4, 3, 2})) == D(d, 7));
}

std::string IeRN(const std::string& d) {
  if (d.size() != 9 && d.size() != 10) return kTamanho;
  if (d.compare(0, 2, "20") != 0) return kInvalida;
  // Weights start at the length (9..2 for 9 digits, 10..2 for 10) and cover every digit except the
  // last.
  int dv = SomaDecrescente(d, static_cast<int>(d.size())) * 10 % 11;
  if (dv == 10) dv = 0;
  return Resultado(dv == D(d, d.size() - 1));
}

std::string IeRS(const std::string& d) {
  if (d.size() != 10) return kTamanho;
  return Resultado(Dv11(Soma(d, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(d, 9));
}

std::string IeRO(const std::string& d) {
  auto dv = [](int soma) {
    int v = 11 - soma % 11;
    // 10 becomes 0 and 11 becomes 1.
    return v >= 10 ? v - 10 : v;
  };
  if (d.size() == 14) return Resultado(dv(Soma(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == D(d, 13));
  // The 9-digit form weighs only digits 3-7, starting at index 3.
  if (d.size() == 9) return Resultado(dv(Soma(d, {6, 5, 4, 3, 2}, 3)) == D(d, 8));
  return kTamanho;
}

std::string IeRR(const std::string& d) {
  if (d.size() != 9) return kTamanho;
  if (d.compare(0, 2, "24") != 0) return kInvalida;
  // Weights 1..8 and modulo 9; the remainder itself is the check digit.
  return Resultado(Soma(d, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == D(d, 8));
}

std::string IeSP(const std::string& texto) {
  // A remainder of 10 gives 0.
  auto dv = [](int soma) { return soma % 11 % 10; };
  if (!texto.empty() && texto[0] == 'P') {  // rural producer: P, 8 digits, digit, 3 digits
    const std::string d = texto.substr(1);
    // The text after "P" must have 12 characters, and only its ninth character (index 8) is
    // checked.
    if (d.size() != 12) return kTamanho;
    return Resultado(dv(Soma(d, {1, 3, 4, 5, 6, 7, 8, 10})) == D(d, 8));
  }
  const std::string& d = texto;
  if (d.size() != 12) return kTamanho;
  // dv1 at index 8 covers digits 0-7; dv2 at index 11 covers digits 0-10, which include dv1.
  const int dv1 = dv(Soma(d, {1, 3, 4, 5, 6, 7, 8, 10}));
  const int dv2 = dv(Soma(d, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  return Resultado(dv1 == D(d, 8) && dv2 == D(d, 11));
}

std::string IeTO(const std::string& d) {
  std::string base;
  if (d.size() == 9) base = d;
  else if (d.size() == 11) {
    const std::string tipo = d.substr(2, 2);
    // The 11-digit form carries a two-digit type at positions 2-3, which is removed to leave the
    // 9-digit base.
    if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return kInvalida;
    base = d.substr(0, 2) + d.substr(4);
  } else {
    return kTamanho;
  }
  return Resultado(Dv11Resto(SomaDecrescente(base, 9)) == D(base, 8));
}

const std::map<std::string, Regra, std::less<>>& Regras() {
  // Built once on the first call; std::less<> lets find take the string_view abbreviation without
  // building a string.
  static const std::map<std::string, Regra, std::less<>> regras = {
      {"AC", TrezeDigitos({"01"})},
      {"AL", IeAL},
      {"AP", IeAP},
      {"AM", IeAM},
      {"BA", IeBA},
      {"CE", NoveDigitos(Dv11)},
      {"DF", TrezeDigitos({"07", "08"})},
      {"ES", NoveDigitos(Dv11Resto)},
      {"GO", IeGO},
      {"MA", NoveDigitos(Dv11Resto, "12")},
      {"MT", IeMT},
      {"MS", IeMS},
      {"MG", IeMG},
      {"PA", NoveDigitos(Dv11Resto, "15")},
      {"PB", NoveDigitos(Dv11)},
      {"PR", IePR},
      {"PE", IePE},
      {"PI", NoveDigitos(Dv11)},
      {"RJ", IeRJ},
      {"RN", IeRN},
      {"RS", IeRS},
      {"RO", IeRO},
      {"RR", IeRR},
      {"SC", NoveDigitos(Dv11Resto)},
      {"SP", IeSP},
      {"SE", NoveDigitos(Dv11)},
      {"TO", IeTO},
  };
  return regras;
}

// Assigned GS1 prefixes (first three digits of the 13-digit form).
constexpr std::pair<int, int> kPrefixosGS1[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 389},
    {400, 440}, {450, 471}, {474, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 549}, {560, 560},
    {569, 579}, {590, 590}, {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613},
    {615, 616}, {618, 631}, {640, 649}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 771},
    {773, 773}, {775, 775}, {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 850}, {858, 860},
    {865, 865}, {867, 880}, {883, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919},
    {930, 951}, {955, 955}, {958, 958}, {960, 969}, {977, 979},
};

}  // namespace

std::string ValidarCNPJ(std::string_view cnpj) {
  std::string d;
  if (!Limpar(cnpj, d)) return "CNPJ com caracteres inválidos";
  if (d.size() != 14) return "CNPJ deve ter 14 dígitos";
  if (TodosIguais(d)) return "CNPJ inválido";
  // The 13th digit must be Modulo11 of the first 12, and the 14th must be Modulo11 of the first
  // 13.
  const bool ok = Modulo11(std::string_view(d).substr(0, 12)) == D(d, 12) &&
                  Modulo11(std::string_view(d).substr(0, 13)) == D(d, 13);
  return ok ? std::string() : "Dígito verificador do CNPJ inválido";
}

std::string ValidarCPF(std::string_view cpf) {
  std::string d;
  if (!Limpar(cpf, d)) return "CPF com caracteres inválidos";
  if (d.size() != 11) return "CPF deve ter 11 dígitos";
  // Repeated digits are refused even though their check digits fit; for example, 11111111111
  // passes both sums.
  if (TodosIguais(d)) return "CPF inválido";
  // The first check digit uses weights 10..2 over 9 digits; the second uses weights 11..2 over 10
  // digits, including the first check digit.
  const bool ok = Dv11Resto(SomaDecrescente(d, 10)) == D(d, 9) && Dv11Resto(SomaDecrescente(d, 11)) == D(d, 10);
  return ok ? std::string() : "Dígito verificador do CPF inválido";
}

std::string ValidarIE(std::string_view ie, std::string_view uf) {
  const std::string texto = platform::UpperCase(platform::Trim(ie));
  // ISENTO is accepted before the state is looked up, so it passes with any uf.
  if (texto == "ISENTO") return {};
  auto it = Regras().find(uf);
  if (it == Regras().end()) return "UF inválida para a Inscrição Estadual: " + std::string(uf);
  std::string d;
  // Only São Paulo keeps a leading P: it is stripped for cleaning and put back for IeSP, while in
  // any other state a P makes Limpar fail.
  const bool rural = uf == "SP" && !texto.empty() && texto[0] == 'P';
  if (texto.empty()) return "Inscrição Estadual não informada";
  if (!Limpar(rural ? std::string_view(texto).substr(1) : std::string_view(texto), d) || d.empty())
    return "Inscrição Estadual com caracteres inválidos";
  return it->second(rural ? "P" + d : d);
}

std::string ValidarGTIN(std::string_view gtin) {
  const std::string d(platform::Trim(gtin));
  if (!TextoSoDeDigitos(d)) return "GTIN deve conter apenas dígitos";
  if (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14) return "Tamanho do GTIN inválido";
  int soma = 0;
  int peso = 3;
  // Runs leftwards from the digit before the check digit, with weights 3,1,3,...; for example,
  // 96385074 sums 7*3+0+5*3+8+3*3+6+9*3 = 86, so the check digit is 4.
  for (std::size_t i = d.size() - 1; i-- > 0;) {
    soma += D(d, i) * peso;
    peso = peso == 3 ? 1 : 3;
  }
  return (10 - soma % 10) % 10 == D(d, d.size() - 1) ? std::string() : "Dígito verificador do GTIN inválido";
}

std::string ValidarPrefixoGTIN(std::string_view gtin) {
  std::string d(platform::Trim(gtin));
  if (!TextoSoDeDigitos(d) || d.size() < 8) return "GTIN inválido";
  // 14 digits lose the first one and 12 digits gain a leading zero, giving the 13-digit form;
  // other lengths are read as given.
  if (d.size() == 14) d = d.substr(1);
  else if (d.size() == 12) d = "0" + d;
  // The first three digits, read as a number, are compared with each inclusive range.
  const int prefixo = std::stoi(d.substr(0, 3));
  for (auto& [de, ate] : kPrefixosGS1)
    if (prefixo >= de && prefixo <= ate) return {};
  return "Prefixo do GTIN inválido";
}

}  // namespace dfe::util
