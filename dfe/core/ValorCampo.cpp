/*
 * Turns the variant held by TValorCampo (null, text, integer, decimal, Boolean) into text, a
 * decimal, a whole number or a Boolean, each by visiting or testing the stored alternative. Text
 * becomes a decimal through LerNumeroDecimal and an integer through from_chars, and both need the
 * whole text to parse.
 */
#include "dfe/core/ValorCampo.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/Text.h"

namespace dfe {

std::optional<double> LerNumeroDecimal(std::string_view texto) {
  std::string s = platform::Trim(texto);
  for (char& c : s)
    if (c == ',') c = '.';
  // Every separator but the last is dropped: "1.234,56" becomes "1.234.56" after the comma swap,
  // then "1234.56".
  const auto ultimo = s.rfind('.');
  if (ultimo != std::string::npos) {
    std::string limpo;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] != '.' || i == ultimo) limpo += s[i];
    s = std::move(limpo);
  }
  std::string_view v(s);
  // from_chars takes no leading "+", so it is stripped here; the general format also reads
  // exponents such as "1e3".
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  double d = 0;
  const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
  // A trailing remainder ("12abc"), an out-of-range value and the "inf" or "nan" that from_chars
  // reads all give nullopt.
  if (erro != std::errc() || fim != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string TValorCampo::AsString() const {
  struct Visitante {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(double d) const {
      std::array<char, 64> buf{};
      // to_chars without a precision writes the shortest text that reads back to the same double,
      // e.g. 0.1 as "0.1".
      const auto fim = std::to_chars(buf.data(), buf.data() + buf.size(), d).ptr;
      return std::string(buf.data(), fim);
    }
  };
  return std::visit(Visitante{}, FDados);
}

std::optional<double> TValorCampo::TryAsFloat() const {
  struct Visitante {
    std::optional<double> operator()(std::monostate) const { return 0.0; }
    std::optional<double> operator()(const std::string& s) const { return LerNumeroDecimal(s); }
    std::optional<double> operator()(int64_t i) const { return static_cast<double>(i); }
    std::optional<double> operator()(bool b) const { return b ? 1.0 : 0.0; }
    std::optional<double> operator()(double d) const {
      return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
  };
  return std::visit(Visitante{}, FDados);
}

std::optional<int64_t> TValorCampo::TryAsInteger() const {
  if (const auto* i = std::get_if<int64_t>(&FDados)) return *i;
  if (const auto* d = std::get_if<double>(&FDados)) {
    // The 9.2e18 bound keeps the cast inside int64_t: 3.0 gives 3, 3.5 gives nullopt.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
    return std::nullopt;
  }
  if (const auto* s = std::get_if<std::string>(&FDados)) {
    std::string_view v(*s);
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    int64_t r = 0;
    const auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), r);
    // Text is not trimmed here, so " 5" gives nullopt.
    if (v.empty() || erro != std::errc() || fim != v.data() + v.size()) return std::nullopt;
    return r;
  }
  // A Boolean or null has no whole-number reading, so AsInteger gives 0 even for true.
  return std::nullopt;
}

bool TValorCampo::AsBoolean() const {
  if (const auto* b = std::get_if<bool>(&FDados)) return *b;
  if (const auto* i = std::get_if<int64_t>(&FDados)) return *i != 0;
  if (const auto* d = std::get_if<double>(&FDados)) return *d != 0;
  if (const auto* s = std::get_if<std::string>(&FDados)) {
    // Trimmed and compared in lower case: " TRUE " and "1" are true, "yes" and "2" are false.
    const std::string t = platform::LowerCase(platform::Trim(*s));
    return t == "true" || t == "1";
  }
  return false;
}

}  // namespace dfe
