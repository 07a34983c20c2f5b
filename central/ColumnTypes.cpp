/*
 * Maps a column's declared type text from the schema to the kind of value it holds, to whether it
 * is a date without time of day, and to the whole numbers it accepts; each test is a
 * case-sensitive substring or prefix match, so callers pass upper-case declarations, which Upper
 * produces.
 */
#include "central/ColumnTypes.h"

#include <cctype>
#include <limits>

namespace central::store {

// Upper-cases byte by byte; the cast to unsigned char keeps bytes above 127 valid for
// std::toupper.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}


// The checks run in order: "VARCHAR" is caught as Text first, and DATETIME is tested before DATE
// and TIME because it contains both words.
ColumnKind KindOfDecl(const std::string& decl) {
  if (decl.find("CHAR") != std::string::npos || decl.find("TEXT") != std::string::npos)
    return ColumnKind::Text;
  if (decl.find("DATETIME") != std::string::npos) return ColumnKind::Date;
  if (decl.find("DATE") != std::string::npos) return ColumnKind::DateOnly;
  if (decl.find("TIME") != std::string::npos) return ColumnKind::TimeOnly;
  if (decl.find("BLOB") != std::string::npos) return ColumnKind::Blob;
  return ColumnKind::Number;
}

bool IsDeclDate(const std::string& decl) {
  return decl.find("DATE") != std::string::npos && decl.find("DATETIME") == std::string::npos;
}

// Only the text before the first space or parenthesis counts, so "SMALLINT NOT NULL" gives
// -32768..32767; any other base name keeps the full 64-bit range.
void IntegerRange(const std::string& decl, std::int64_t& lo, std::int64_t& hi) {
  auto base = decl.substr(0, decl.find_first_of(" ("));
  lo = std::numeric_limits<std::int64_t>::min();
  hi = std::numeric_limits<std::int64_t>::max();
  if (base == "BIT") lo = 0, hi = 1;
  else if (base == "TINYINT") lo = 0, hi = 255;
  else if (base == "SMALLINT") lo = -32768, hi = 32767;
  else if (base == "INT") lo = -2147483648LL, hi = 2147483647LL;
}


}  // namespace central::store
