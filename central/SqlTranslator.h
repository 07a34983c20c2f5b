#pragma once
// Translation of the SQL Server dialect that the program sends into SQLite.
// Only reads are accepted. Whatever the translator does not know is refused
// with a text naming the construct; it never guesses.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace central {

// A read that cannot be translated; what() names the construct.
class SqlTranslationError : public std::runtime_error {
 public:
  explicit SqlTranslationError(const std::string& msg) : std::runtime_error(msg) {}
};

// Kind of a column as the schema declares it (used for "+" between texts,
// for text columns compared with numbers and for date literals). `Date` holds
// a date and a time of day, `DateOnly` a date, `TimeOnly` a time of day.
enum class ColumnKind { Unknown, Text, Number, Date, Blob, DateOnly, TimeOnly };

inline bool IsDateKind(ColumnKind k) {
  return k == ColumnKind::Date || k == ColumnKind::DateOnly || k == ColumnKind::TimeOnly;
}

// Name of the SQLite function that the database provides for SQL Server's
// LEN (characters without the trailing blanks).
inline constexpr char kLenFunction[] = "SQLSERVER_LEN";

// Looks a column up by its bare name (without table or alias).
using ColumnKindFn = std::function<ColumnKind(const std::string& upperColumnName)>;
// The characters a text column holds at most, by its bare name; 0 when
// unlimited or not known.
using ColumnWidthFn = std::function<int(const std::string& upperColumnName)>;

struct TranslatedSql {
  // SQLite text of a plain read; empty when the read asks for a sequence.
  std::string sql;
  // "SELECT NEXT VALUE FOR <name> AS <alias>": the sequence (upper case) and
  // the column name of the reply.
  std::optional<std::string> sequence;
  std::string sequenceAlias;
};

// Undoes the caller's escaping of a read sent in a URL path:
// "[&]" -> "/", "(&)" -> "#", "(@)" -> "%".
std::string UnescapePathSql(const std::string& text);

// A text as an SQL literal: in single quotes, inner quotes doubled.
std::string QuoteSqlText(const std::string& text);

// Translates one SELECT statement. Throws SqlTranslationError. Given the
// columns' widths, a search of a whole value inside a column (a LIKE of the
// 44 digits of an access key between "%" in a column of 44 characters) is
// asked as the equality it amounts to, which the column's index answers.
TranslatedSql TranslateSql(const std::string& sqlServerText, const ColumnKindFn& kindOf = {},
                           const ColumnWidthFn& widthOf = {});

}  // namespace central
