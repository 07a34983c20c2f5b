/*
 * Formatting helpers for printed fiscal documents: decimal values with '.' thousands and ','
 * decimals, masks for CNPJ/CPF, CEP, phone, key and document number, and date/time reordering.
 * Value formatters read text through LerDecimal and build output with Fixed and GroupThousands,
 * returning empty text when the value is unreadable. Most mask formatters return their input
 * unchanged when it does not have the expected shape.
 */
#include "central/report/Formatos.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace central::report {

// Empty parts are skipped, so separators never double: {"Rua A","","10"} with ", " gives "Rua A,
// 10".
std::string Juntar(std::initializer_list<std::string> partes, const std::string& sep) {
  std::string out;
  for (const auto& p : partes)
    if (!p.empty()) out += (out.empty() ? "" : sep) + p;
  return out;
}

std::string SoDigitos(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

// Spaces are dropped and a comma becomes a dot, and the whole text must be consumed. So "1.234,56"
// becomes "1.234.56" and fails, while infinities and NaN are rejected.
bool LerDecimal(const std::string& text, double& value) {
  std::string t;
  for (char c : text) {
    if (c == ' ') continue;
    t += c == ',' ? '.' : c;
  }
  if (t.empty()) return false;
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(value);
}

namespace {

// Inserts a dot before each group of three counted from the right: "1234567" gives "1.234.567".
std::string GroupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    int left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += '.';
  }
  return out;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
  std::string s = buf;
  auto dot = s.find('.');
  std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  // The minus is restored only when the value does not round to zero: -0.004 with 2 decimals
  // prints "0,00", not "-0,00".
  bool negative = v < 0 && std::fabs(v) >= 0.5 * std::pow(10.0, -decimals);
  return (negative ? "-" : "") + GroupThousands(ip) + (fp.empty() ? "" : "," + fp);
}

}  // namespace

std::string FormatarValor(const std::string& decimal, int decimals) {
  double v = 0;
  if (!LerDecimal(decimal, v)) return {};
  return Fixed(v, decimals);
}

std::string FormatarQuantidade(const std::string& decimal, int minDecimals) {
  double v = 0;
  if (!LerDecimal(decimal, v)) return {};
  // Formats to four places, then trims trailing zeros down to minDecimals: "2.5000" with 2 gives
  // "2,50", and "3" with 0 gives "3".
  std::string s = Fixed(v, 4);
  auto comma = s.find(',');
  if (comma == std::string::npos) return s;
  size_t keep = comma + 1 + static_cast<size_t>(minDecimals);
  while (s.size() > keep && s.back() == '0') s.pop_back();
  if (s.back() == ',') s.pop_back();
  return s;
}

// Keeps the digits exactly as written instead of passing them through a double. Anything other
// than digits with at most one separator, such as "1e3", falls back to FormatarQuantidade.
std::string FormatarComoNoDocumento(const std::string& decimal, int minDecimals) {
  std::string t;
  for (char c : decimal)
    if (c != ' ') t += c;
  const bool negativo = !t.empty() && t[0] == '-';
  const std::string corpo = negativo ? t.substr(1) : t;
  const auto ponto = corpo.find_first_of(".,");
  std::string inteira = corpo.substr(0, ponto);
  std::string fracao = ponto == std::string::npos ? std::string() : corpo.substr(ponto + 1);
  const auto digitos = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  };
  if (inteira.empty() || !digitos(inteira) || !digitos(fracao) || (ponto != std::string::npos && fracao.empty()))
    return FormatarQuantidade(decimal, minDecimals);
  // Strips leading zeros but keeps one digit: "007" gives "7", and "000" gives "0".
  inteira.erase(0, std::min(inteira.find_first_not_of('0'), inteira.size() - 1));
  // Places past the fourth only when they say something: a layout that
  // writes ten places for every value ("105.5000000000") shows four.
  if (fracao.size() > 4 && fracao.find_first_not_of('0', 4) == std::string::npos) fracao.resize(4);
  // Pads to minDecimals: "12.5" with 2 gives "12,50".
  if (static_cast<int>(fracao.size()) < minDecimals) fracao.append(static_cast<size_t>(minDecimals) - fracao.size(), '0');
  // A negative zero such as "-0.00" prints without its sign.
  const bool zero = inteira == "0" && fracao.find_first_not_of('0') == std::string::npos;
  return (negativo && !zero ? "-" : "") + GroupThousands(inteira) + (fracao.empty() ? "" : "," + fracao);
}

std::string FormatarCnpjCpf(const std::string& text) {
  std::string d = SoDigitos(text);
  // Masks only when the text is all digits: "12345678000195" gives "12.345.678/0001-95". Text that
  // is already punctuated is returned as it is.
  if (d.size() == 14 && d.size() == text.size())
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12);
  if (d.size() == 11 && d.size() == text.size())
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
  return text;
}

std::string FormatarCep(const std::string& text) {
  std::string d = SoDigitos(text);
  if (d.size() == 8) return d.substr(0, 5) + "-" + d.substr(5);
  return text;
}

std::string FormatarFone(const std::string& text) {
  std::string d = SoDigitos(text);
  // Ten digits give "(19) 3234-5678". Eleven put five digits before the hyphen.
  if (d.size() == 10) return "(" + d.substr(0, 2) + ") " + d.substr(2, 4) + "-" + d.substr(6);
  if (d.size() == 11) return "(" + d.substr(0, 2) + ") " + d.substr(2, 5) + "-" + d.substr(7);
  return text;
}

std::string FormatarChave(const std::string& key) {
  std::string out;
  for (size_t i = 0; i < key.size(); ++i) {
    // Inserts a space every four characters.
    if (i && i % 4 == 0) out += ' ';
    out += key[i];
  }
  return out;
}

std::string FormatarNumeroDocumento(const std::string& number) {
  std::string d = SoDigitos(number);
  // Pads to nine digits and groups them: "123" gives "000.000.123". Numbers longer than nine
  // digits are returned unchanged.
  if (d.empty() || d.size() > 9) return number;
  d = std::string(9 - d.size(), '0') + d;
  return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6);
}

std::string FormatarData(const std::string& iso) {
  // Reorders a "yyyy-mm-dd" prefix to dd/mm/yyyy. Any other text is returned as is.
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
  return iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
}

std::string FormatarHora(const std::string& iso) {
  // Yields hh:mm:ss only after a 'T' or space separator. Otherwise it returns empty, so
  // FormatarDataHora prints the date alone.
  if (iso.size() < 19 || (iso[10] != 'T' && iso[10] != ' ')) return {};
  return iso.substr(11, 8);
}

std::string FormatarDataHora(const std::string& iso) {
  std::string d = FormatarData(iso), h = FormatarHora(iso);
  return h.empty() ? d : d + " " + h;
}

}  // namespace central::report
