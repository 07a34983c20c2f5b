/*
 * Turns JSON values into SQLite bindings for one prepared statement, checking each value against
 * its column and refusing with a 400 error any value the column could hold only by changing it.
 * Bind dispatches on the JSON type and the column kind. Text for date columns is normalized to ISO
 * form, and text for number columns is parsed. Numbers for number columns go through Number, which
 * applies integer ranges or NUMERIC precision and scale. Decoded Base64 bytes are kept in held_ so
 * the blob binding can point at them without a copy.
 */
#include "central/RecordBinder.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>

#include "central/ColumnTypes.h"
#include "central/SqliteCalls.h"
#include "platform/Base64.h"

namespace central::store {
namespace {

// Month is 1-based and already checked to be 1..12 before the call; February has 29 days in
// Gregorian leap years, so 2000 is leap but 1900 is not.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Date and time texts in the forms the program writes, stored as
// "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" or "hh:nn:ss" by column type. A text
// that is no real date or time (31/02, month 13, hour 99) is refused.
bool NormalizeDate(const std::string& in, const std::string& decl, std::string& out) {
  // Accepts ISO dates with optional time, seconds, fraction and zone (the fraction and zone are
  // dropped), Brazilian dd/mm/yyyy with an optional time, or a bare hh:nn[:ss] time.
  static const std::regex iso(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?(?:Z|[+-]\d{2}:?\d{2})?)?$)");
  static const std::regex br(R"(^(\d{2})/(\d{2})/(\d{4})(?: (\d{2}):(\d{2})(?::(\d{2}))?)?$)");
  static const std::regex tm(R"(^(\d{2}):(\d{2})(?::(\d{2}))?(?:\.\d+)?$)");
  std::smatch m;
  std::string y, mo, d, h = "00", mi = "00", s = "00";
  bool hasDate = false;
  if (std::regex_match(in, m, iso)) {
    y = m[1], mo = m[2], d = m[3];
    if (m[4].matched) h = m[4], mi = m[5];
    if (m[6].matched) s = m[6];
    hasDate = true;
  } else if (std::regex_match(in, m, br)) {
    d = m[1], mo = m[2], y = m[3];
    if (m[4].matched) h = m[4], mi = m[5];
    if (m[6].matched) s = m[6];
    hasDate = true;
  } else if (std::regex_match(in, m, tm)) {
    h = m[1], mi = m[2];
    if (m[3].matched) s = m[3];
  } else {
    return false;
  }
  // Hours above 23, or minutes or seconds above 59, are refused whatever the column; missing parts
  // were defaulted to "00" above.
  if (std::stoi(h) > 23 || std::stoi(mi) > 59 || std::stoi(s) > 59) return false;
  // TIME columns are told apart from DATETIME by the declared type text, since DATETIME also
  // contains TIME.
  bool isTime = decl.find("TIME") != std::string::npos && decl.find("DATETIME") == std::string::npos;
  if (hasDate) {
    int year = std::stoi(y), month = std::stoi(mo), day = std::stoi(d);
    // SQL Server's DATETIME starts in 1753; DATE in year 1.
    int firstYear = IsDeclDate(decl) ? 1 : 1753;
    // Dates are validated even for a TIME column; day 31 of month 02 fails because DaysInMonth
    // gives 28 or 29.
    if (year < firstYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  }
  // A TIME column keeps only hh:nn:ss, so a full datetime loses its date. A date column keeps
  // yyyy-mm-dd and drops the time. Any other date kind keeps both, and a bare time is refused
  // there.
  if (isTime) {
    out = h + ":" + mi + ":" + s;
  } else if (!hasDate) {
    return false;
  } else if (IsDeclDate(decl)) {
    out = y + "-" + mo + "-" + d;
  } else {
    out = y + "-" + mo + "-" + d + " " + h + ":" + mi + ":" + s;
  }
  return true;
}

// Characters of a UTF-8 text (bytes that start a character).
size_t Utf8Length(const std::string& s) {
  // Counts every byte that is not a continuation byte (10xxxxxx), so a two-byte "ç" counts as one
  // character.
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A number sent as text: blanks around it, a sign, digits with "." or ","
// before the decimals, an exponent. Never "nan", "inf" or hexadecimal.
bool ParseNumberText(const std::string& text, bool& integral, std::int64_t& whole, double& real, bool& inRange) {
  // Dot and comma are both accepted as the decimal mark, including a leading or trailing one as in
  // ".5" or "5."; commas become dots so strtoll and strtod can read the text.
  static const std::regex number(R"(^\s*[+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?\s*$)");
  if (!std::regex_match(text, number)) return false;
  std::string t = text;
  for (auto& c : t)
    if (c == ',') c = '.';
  // Text with no decimal mark and no exponent is integral and read with strtoll, where overflow
  // shows as ERANGE. Otherwise strtod reads it, and an out-of-range value such as "1e999" becomes
  // infinite and is flagged.
  integral = t.find_first_of(".eE") == std::string::npos;
  inRange = true;
  errno = 0;
  if (integral) {
    whole = std::strtoll(t.c_str(), nullptr, 10);
    inRange = errno != ERANGE;
  } else {
    real = std::strtod(t.c_str(), nullptr);
    inRange = std::isfinite(real);
  }
  return true;
}

}  // namespace

void RecordBinder::Bind(int idx, const ColumnInfo& col, const nlohmann::json& v) {
  using nlohmann::json;
  // The index and column are kept for Bad and Number, which report and bind against the value
  // being bound now.
  idx_ = idx;
  col_ = &col;
  switch (v.type()) {
    case json::value_t::null: sqlite3_bind_null(st_, idx); return;
    case json::value_t::boolean: sqlite3_bind_int(st_, idx, v.get<bool>() ? 1 : 0); return;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // Whole numbers are refused for blob and date columns; for text columns their JSON text is
      // bound, so 42 becomes "42".
      if (col.kind == ColumnKind::Blob || IsDateKind(col.kind)) Bad("número");
      if (col.kind == ColumnKind::Text) {
        auto t = v.dump();
        sqlite3_bind_text(st_, idx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        return;
      }
      // Unsigned values above the int64 maximum cannot be represented further on and are refused
      // as out of range.
      if (v.is_number_unsigned() &&
          v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        OutOfRange(v.dump());
      Number(true, v.get<std::int64_t>(), 0, v.dump());
      return;
    }
    case json::value_t::number_float:
      // Unlike a whole number, a fractional number is accepted only by a number column.
      if (col.kind != ColumnKind::Number) Bad("número");
      Number(false, 0, v.get<double>(), v.dump());
      return;
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (col.kind == ColumnKind::Blob) {
        // Each decoded blob gets its own deque element, and a deque's elements keep their
        // addresses as it grows, so the SQLITE_STATIC pointer stays valid while held_ lives.
        held_.emplace_back();
        if (!platform::TryDecodeBase64(s, held_.back())) Bad("Base64 inválido");
        const auto& bytes = held_.back();
        sqlite3_bind_blob64(st_, idx, bytes.data(), bytes.size(), SQLITE_STATIC);
        return;
      }
      // An empty string means NULL for date and number columns, but stays an empty text in text
      // columns.
      if ((IsDateKind(col.kind) || col.kind == ColumnKind::Number) && s.empty()) {
        sqlite3_bind_null(st_, idx);
        return;
      }
      if (IsDateKind(col.kind)) {
        std::string norm;
        if (!NormalizeDate(s, col.declType, norm)) Bad("data ou hora inexistente ou fora do formato: \"" + s + "\"");
        sqlite3_bind_text(st_, idx, norm.c_str(), static_cast<int>(norm.size()), SQLITE_TRANSIENT);
        return;
      }
      if (col.kind == ColumnKind::Number) {
        bool integral = false, inRange = true;
        std::int64_t whole = 0;
        double real = 0;
        if (!ParseNumberText(s, integral, whole, real, inRange)) Bad("número \"" + s + "\"");
        if (!inRange) OutOfRange(s);
        Number(integral, whole, real, s);
        return;
      }
      // Width is checked in characters, not bytes; a width of 0 or less means no limit.
      if (col.width > 0 && Utf8Length(s) > static_cast<size_t>(col.width))
        Bad("texto maior que " + std::to_string(col.width) + " caracteres");
      // The record outlives the statement's step: its text is bound without a copy.
      sqlite3_bind_text64(st_, idx, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      return;
    }
    default: Bad("objeto ou lista");
  }
}

void RecordBinder::Bad(const std::string& why) const {
  Fail(400, "valor inválido para o campo " + col_->name + ": " + why);
}

void RecordBinder::OutOfRange(const std::string& value) const {
  Bad("número fora do intervalo que o campo comporta: " + value);
}

// For integer columns a fractional value must have no decimals and fit int64, and then the
// declared type's range from IntegerRange applies; 3.0 binds 3, while 3.5 is refused.
void RecordBinder::Number(bool integral, std::int64_t whole, double real, const std::string& text) {
  const ColumnInfo& col = *col_;
  if (col.integer) {
    if (!integral) {
      if (!std::isfinite(real)) OutOfRange(text);
      if (real != std::trunc(real)) Bad("número com casas decimais em campo inteiro: " + text);
      // The bounds are ±2^63 as doubles; the upper one is exclusive because 2^63 itself does not
      // fit int64.
      if (real < -9223372036854775808.0 || real >= 9223372036854775808.0) OutOfRange(text);
      whole = static_cast<std::int64_t>(real);
    }
    std::int64_t lo, hi;
    IntegerRange(col.declType, lo, hi);
    if (whole < lo || whole > hi) OutOfRange(text);
    sqlite3_bind_int64(st_, idx_, whole);
    return;
  }
  double v = integral ? static_cast<double>(whole) : real;
  if (!std::isfinite(v)) OutOfRange(text);
  // Example for NUMERIC(5,2): 123.456 rounds to 123.46 and is kept, while 1000 is refused because
  // the absolute value must stay below 10^3.
  if (col.precision > 0) {
    // NUMERIC(p,s) keeps s decimals (rounded as SQL Server rounds) and p - s whole digits.
    double factor = std::pow(10.0, col.scale);
    v = std::round(v * factor) / factor;
    if (std::fabs(v) >= std::pow(10.0, col.precision - col.scale)) OutOfRange(text);
    sqlite3_bind_double(st_, idx_, v);
    return;
  }
  // Without a declared precision the value keeps its form: whole numbers bind as integers, others
  // as doubles.
  if (integral)
    sqlite3_bind_int64(st_, idx_, whole);
  else
    sqlite3_bind_double(st_, idx_, v);
}

}  // namespace central::store
