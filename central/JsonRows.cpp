/*
 * Turns SQLite result rows into JSON in two ways: Rows and Row build ordered JSON objects, while
 * Layout and AppendRow write JSON text straight into a string. Both read each column's declared
 * type once, upper-cased by Decls, and apply it to every row. BIT or BOOLEAN integers become true
 * or false, date-declared text is cut to ten bytes, blobs become base64 strings and NULL becomes
 * null. Layout must be taken from the same prepared statement that AppendRow reads, because its
 * members and decls index columns by position.
 */
#include "central/JsonRows.h"

#include <map>

#include "central/ColumnTypes.h"
#include "central/SqliteCalls.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace central::store {
namespace {

// A text as a JSON string, written as the service writes JSON (control
// characters escaped, other characters as they are; a text that is no
// UTF-8 has its faults replaced, as the JSON library does).
void AppendJsonText(std::string& out, const char* text, std::size_t n) {
  // Invalid UTF-8 goes through the JSON library's replace handler so its faults are substituted.
  // Valid text is escaped directly without building a JSON value.
  if (!platform::IsValidUtf8(std::string_view(text, n))) {
    out += nlohmann::ordered_json(std::string(text, n)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  out += '"';
  platform::AppendJsonEscaped(out, std::string_view(text, n));
  out += '"';
}

}  // namespace

std::vector<std::string> Decls(sqlite3_stmt* st) {
  int n = sqlite3_column_count(st);
  std::vector<std::string> decls(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* d = sqlite3_column_decltype(st, i);
    // A column with no declared type, such as an expression, keeps an empty string and so matches
    // no boolean or date check.
    if (d) decls[static_cast<size_t>(i)] = Upper(d);
  }
  return decls;
}


nlohmann::ordered_json Row(sqlite3_stmt* st, const std::vector<std::string>& decls) {
  nlohmann::ordered_json row = nlohmann::ordered_json::object();
  // The loop count comes from decls, so decls must belong to this statement.
  for (int i = 0; i < static_cast<int>(decls.size()); ++i) {
    const std::string& decl = decls[static_cast<size_t>(i)];
    nlohmann::ordered_json v;
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_NULL: v = nullptr; break;
      case SQLITE_INTEGER:
        if (decl == "BIT" || decl == "BOOLEAN")
          v = sqlite3_column_int64(st, i) != 0;
        else
          v = static_cast<std::int64_t>(sqlite3_column_int64(st, i));
        break;
      case SQLITE_FLOAT: v = sqlite3_column_double(st, i); break;
      case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
        // When p is null, an empty literal with length zero keeps the string construction valid.
        v = platform::EncodeBase64(std::string(p ? p : "", sqlite3_column_bytes(st, i)));
        break;
      }
      default: {
        std::string t(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        // A 19-byte text in a date column keeps only its first 10 bytes.
        if (IsDeclDate(decl) && t.size() > 10) t.resize(10);
        v = t;
      }
    }
    // When a column name repeats, the later value overwrites the earlier one, and the key stays at
    // its first position.
    row[sqlite3_column_name(st, i)] = std::move(v);
  }
  return row;
}

nlohmann::ordered_json Rows(sqlite3* db, sqlite3_stmt* st) {
  auto rows = nlohmann::ordered_json::array();
  const auto decls = Decls(st);
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) FailSql(db, rc);
    rows.push_back(Row(st, decls));
  }
  return rows;
}

RowLayout Layout(sqlite3_stmt* st) {
  RowLayout l;
  l.decls = Decls(st);
  std::map<std::string, std::size_t> position;
  for (int i = 0; i < static_cast<int>(l.decls.size()); ++i) {
    const std::string name = sqlite3_column_name(st, i);
    auto [it, fresh] = position.emplace(name, l.members.size());
    if (!fresh) {
      // A repeated name keeps its first position but reads the last column of that name, so the
      // output matches Row.
      l.members[it->second].second = i;
      continue;
    }
    std::string key;
    // The key is escaped once and gets its colon here, so AppendRow only appends it for each row.
    AppendJsonText(key, name.data(), name.size());
    l.members.emplace_back(key + ":", i);
  }
  return l;
}

void AppendRow(std::string& out, sqlite3_stmt* st, const std::vector<std::string>& decls,
               const std::vector<std::pair<std::string, int>>& members) {
  out += '{';
  bool first = true;
  for (const auto& [key, i] : members) {
    if (!first) out += ',';
    first = false;
    out += key;
    const std::string& decl = decls[static_cast<size_t>(i)];
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_NULL: out += "null"; break;
      case SQLITE_INTEGER:
        if (decl == "BIT" || decl == "BOOLEAN")
          out += sqlite3_column_int64(st, i) != 0 ? "true" : "false";
        else
          out += std::to_string(sqlite3_column_int64(st, i));
        break;
      // The library formats the double, so numbers look the same as in Row's output.
      case SQLITE_FLOAT: out += nlohmann::ordered_json(sqlite3_column_double(st, i)).dump(); break;
      case SQLITE_BLOB: {
        auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
        out += '"';
        out += platform::EncodeBase64(std::string(p ? p : "", sqlite3_column_bytes(st, i)));
        out += '"';
        break;
      }
      default: {
        std::size_t n = static_cast<std::size_t>(sqlite3_column_bytes(st, i));
        if (IsDeclDate(decl) && n > 10) n = 10;
        AppendJsonText(out, reinterpret_cast<const char*>(sqlite3_column_text(st, i)), n);
      }
    }
  }
  out += '}';
}


}  // namespace central::store
