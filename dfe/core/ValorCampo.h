#pragma once
// A field value of any kind handed to the XML writers and returned by the
// string XML reader: nothing (null), text, integer, decimal number (also a
// day-count date and time) or Boolean.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dfe {

class TValorCampo {
 public:
  using TDados = std::variant<std::monostate, std::string, int64_t, double, bool>;

  TValorCampo() = default;
  TValorCampo(std::nullptr_t) {}
  TValorCampo(const char* s) : FDados(std::string(s ? s : "")) {}
  TValorCampo(std::string s) : FDados(std::move(s)) {}
  TValorCampo(std::string_view s) : FDados(std::string(s)) {}
  TValorCampo(bool b) : FDados(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  TValorCampo(T v) : FDados(static_cast<int64_t>(v)) {}
  template <std::floating_point T>
  TValorCampo(T v) : FDados(static_cast<double>(v)) {}

  const TDados& Dados() const { return FDados; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(FDados); }
  bool IsTexto() const { return std::holds_alternative<std::string>(FDados); }

  // The value as text: a text as it is, an integer in decimal, a number in
  // its shortest form with "." as separator, "True"/"False", "" for null.
  std::string AsString() const;
  // The value as a number: a text is read as a decimal number with "." or ","
  // as separator (nullopt when it is not one), a Boolean as 1 or 0, null as 0.
  std::optional<double> TryAsFloat() const;
  // The value as a whole number: an integer as it is, a number without a
  // fraction, a text holding an integer; nullopt otherwise.
  std::optional<int64_t> TryAsInteger() const;

  // Convenience reads: 0 / false when the value does not convert.
  double AsFloat() const { return TryAsFloat().value_or(0.0); }
  double AsDateTime() const { return AsFloat(); }
  int64_t AsInteger() const { return TryAsInteger().value_or(0); }
  bool AsBoolean() const;

  bool operator==(const TValorCampo&) const = default;

 private:
  TDados FDados;
};

// A decimal number written with "." or "," as separator (when several
// separators occur, all but the last are dropped; blanks around are ignored);
// nullopt when the text is not a number.
std::optional<double> LerNumeroDecimal(std::string_view texto);

}  // namespace dfe
