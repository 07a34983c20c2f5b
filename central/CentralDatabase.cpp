#include "central/CentralDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>
#include <set>
#include <thread>

#include "central/SchemaUpgrade.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"

namespace central {

extern const char kCentralSchema[];

namespace {

// The write-ahead log is truncated once it outgrows this.
constexpr std::uintmax_t kWalCheckpointBytes = 4u * 1024 * 1024;
// Reads kept prepared per connection, and translations kept by the database.
constexpr std::size_t kCachedStatements = 128;
constexpr std::size_t kCachedTranslations = 1024;

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Code points of a UTF-8 text (invalid bytes pass as themselves).
std::vector<std::uint32_t> CodePoints(const std::string& s) {
  std::vector<std::uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    std::uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Ordering key: letters without case and without accents, so that "Árvore"
// sorts beside "arvore"; ties are broken by the accents (equality still tells
// "e" from "é", as an accent-sensitive SQL Server collation does).
std::string BaseLetters(const std::string& folded) {
  static const char* map = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0 .. U+00FF
  std::string out;
  for (size_t i = 0; i < folded.size(); ++i) {
    auto c = static_cast<unsigned char>(folded[i]);
    if (c == 0xC3 && i + 1 < folded.size()) {
      auto n = static_cast<unsigned char>(folded[i + 1]);
      if (n >= 0xA0 && n <= 0xBF && map[n - 0xA0] != '/') {
        out += map[n - 0xA0];
        ++i;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

// Texts compare as if the shorter one were padded with blanks, as SQL Server
// compares them: trailing blanks never make two texts differ.
int ComparePadded(const unsigned char* a, std::size_t la, const unsigned char* b, std::size_t lb) {
  std::size_t n = std::min(la, lb);
  int c = n ? std::memcmp(a, b, n) : 0;
  if (c != 0) return c;
  const unsigned char* rest = la > lb ? a : b;
  int sign = la > lb ? 1 : -1;
  for (std::size_t i = n; i < std::max(la, lb); ++i)
    if (rest[i] != ' ') return rest[i] < ' ' ? -sign : sign;
  return 0;
}

int ComparePadded(const std::string& a, const std::string& b) {
  return ComparePadded(reinterpret_cast<const unsigned char*>(a.data()), a.size(),
                       reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

int CompareFolded(void*, int la, const void* a, int lb, const void* b) {
  auto pa = static_cast<const unsigned char*>(a);
  auto pb = static_cast<const unsigned char*>(b);
  // Plain ASCII (the usual case) needs no copies: letters compare in lower case.
  bool ascii = true;
  for (int i = 0; i < la && ascii; ++i) ascii = pa[i] < 0x80;
  for (int i = 0; i < lb && ascii; ++i) ascii = pb[i] < 0x80;
  if (ascii) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    std::size_t n = static_cast<std::size_t>(std::min(la, lb));
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char x = lower(pa[i]), y = lower(pb[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return ComparePadded(pa + n, static_cast<std::size_t>(la) - n, pb + n, static_cast<std::size_t>(lb) - n);
  }
  auto fa = FoldCase(std::string(static_cast<const char*>(a), la));
  auto fb = FoldCase(std::string(static_cast<const char*>(b), lb));
  int c = ComparePadded(BaseLetters(fa), BaseLetters(fb));
  return c != 0 ? c : ComparePadded(fa, fb);
}

// Order of one (case-folded) character for LIKE ranges: its base letter
// first, its accent second, as the collation sorts.
std::pair<std::uint32_t, std::uint32_t> CharOrder(std::uint32_t cp) {
  static const char* map = "aaaaaaaceeeeiiiidnooooo/ouuuuyty";  // U+00E0 .. U+00FF
  if (cp >= 0xE0 && cp <= 0xFF && map[cp - 0xE0] != '/') return {static_cast<std::uint32_t>(map[cp - 0xE0]), cp};
  return {cp, cp};
}

bool IsAlnumOrder(std::uint32_t cp) {
  auto base = CharOrder(cp).first;
  return (base >= 'a' && base <= 'z') || (base >= '0' && base <= '9');
}

[[noreturn]] void RefuseLike(const std::string& what) {
  throw SqlTranslationError("Construção SQL não suportada pelo servidor: " + what);
}

// Does `c` belong to the set p[from, to) of a "[...]" pattern?
bool InLikeSet(const std::vector<std::uint32_t>& p, size_t from, size_t to, std::uint32_t c) {
  bool negate = from < to && p[from] == '^';
  if (negate) ++from;
  if (from >= to) RefuseLike("LIKE com conjunto [] vazio");
  bool found = false;
  for (size_t k = from; k < to; ++k) {
    if (k + 2 < to && p[k + 1] == '-') {
      auto lo = p[k], hi = p[k + 2];
      if (!IsAlnumOrder(lo) || !IsAlnumOrder(hi) || (CharOrder(lo).first <= '9') != (CharOrder(hi).first <= '9'))
        RefuseLike("LIKE com intervalo de caracteres fora de letras ou dígitos");
      if (CharOrder(lo) <= CharOrder(c) && CharOrder(c) <= CharOrder(hi)) found = true;
      k += 2;
    } else if (p[k] == c) {
      found = true;
    }
  }
  return found != negate;
}

// One step of a LIKE pattern: "%", or what matches exactly one character
// (a character, "_", a "[...]" set at p[from, to)).
struct LikeStep {
  enum Kind { Percent, Char, Any, Set } kind;
  std::uint32_t c = 0;
  size_t from = 0, to = 0;
};

std::vector<LikeStep> LikeSteps(const std::vector<std::uint32_t>& p, std::uint32_t esc) {
  std::vector<LikeStep> steps;
  for (size_t pi = 0; pi < p.size();) {
    auto c = p[pi];
    if (c == esc && pi + 1 < p.size()) {
      steps.push_back({LikeStep::Char, p[pi + 1]});
      pi += 2;
    } else if (c == '%') {
      if (steps.empty() || steps.back().kind != LikeStep::Percent) steps.push_back({LikeStep::Percent});
      ++pi;
    } else if (c == '_') {
      steps.push_back({LikeStep::Any});
      ++pi;
    } else if (c == '[') {
      // A set or range of characters: "[abc]", "[a-f]", "[^0-9]".
      size_t close = pi + 1;
      while (close < p.size() && p[close] != ']') ++close;
      if (close >= p.size()) RefuseLike("LIKE com [ sem ]");
      InLikeSet(p, pi + 1, close, 0);  // refuses a set it cannot answer
      steps.push_back({LikeStep::Set, 0, pi + 1, close});
      pi = close + 1;
    } else {
      steps.push_back({LikeStep::Char, c});
      ++pi;
    }
  }
  return steps;
}

// Whether the bound of the calling thread's database work has passed
// (QueryLimit; defined with it below).
bool LimitOver();

// Every step but "%" takes one character, so a mismatch after a "%" only
// moves the text that "%" takes on by one character: at most text x pattern
// comparisons. The work's time limit is looked at as it goes, since SQLite's
// own look happens only between the steps of a statement, never inside one
// call. False with `stopped` when the limit passed.
bool LikeMatch(const std::vector<std::uint32_t>& p, const std::vector<LikeStep>& t,
               const std::vector<std::uint32_t>& s, bool& stopped) {
  auto matches = [&](const LikeStep& step, std::uint32_t c) {
    switch (step.kind) {
      case LikeStep::Char: return c == step.c;
      case LikeStep::Any: return true;
      case LikeStep::Set: return InLikeSet(p, step.from, step.to, c);
      case LikeStep::Percent: break;
    }
    return false;
  };
  constexpr size_t none = static_cast<size_t>(-1);
  size_t ti = 0, si = 0, afterPercent = none, percentFrom = 0;
  std::uint32_t work = 0;
  while (si < s.size()) {
    if ((++work & 0xFFFF) == 0 && LimitOver()) {
      stopped = true;
      return false;
    }
    if (ti < t.size() && t[ti].kind == LikeStep::Percent) {
      afterPercent = ++ti;
      percentFrom = si;
    } else if (ti < t.size() && matches(t[ti], s[si])) {
      ++ti;
      ++si;
    } else if (afterPercent != none) {
      ti = afterPercent;
      si = ++percentFrom;
    } else {
      return false;
    }
  }
  while (ti < t.size() && t[ti].kind == LikeStep::Percent) ++ti;
  return ti == t.size();
}

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
  auto text = [](sqlite3_value* v) {
    auto p = sqlite3_value_text(v);
    return std::string(p ? reinterpret_cast<const char*>(p) : "", sqlite3_value_bytes(v));
  };
  auto pattern = CodePoints(FoldCase(text(argv[0])));
  auto subject = CodePoints(FoldCase(text(argv[1])));
  std::uint32_t esc = 0xFFFFFFFF;
  if (argc == 3) {
    auto e = CodePoints(text(argv[2]));
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    esc = e[0];
  }
  try {
    bool stopped = false;
    const bool match = LikeMatch(pattern, LikeSteps(pattern, esc), subject, stopped);
    if (stopped)
      sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    else
      sqlite3_result_int(ctx, match ? 1 : 0);
  } catch (const SqlTranslationError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

// LEN as SQL Server counts: characters of the text without its trailing
// blanks (bytes of a binary value without trailing 0x20 bytes).
void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::to_string(sqlite3_value_int64(v)).size()));
      return;
    }
    case SQLITE_FLOAT:
      sqlite3_result_error(ctx, "Construção SQL não suportada pelo servidor: LEN de número com casas decimais", -1);
      return;
    case SQLITE_BLOB: {
      auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
      int n = sqlite3_value_bytes(v);
      while (n > 0 && p[n - 1] == ' ') --n;
      sqlite3_result_int(ctx, n);
      return;
    }
    default: {
      auto p = sqlite3_value_text(v);
      int n = sqlite3_value_bytes(v);
      while (n > 0 && p[n - 1] == ' ') --n;
      sqlite3_int64 chars = 0;
      for (int i = 0; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) ++chars;
      sqlite3_result_int64(ctx, chars);
    }
  }
}

ColumnKind KindOfDecl(const std::string& decl) {
  if (decl.find("CHAR") != std::string::npos || decl.find("TEXT") != std::string::npos)
    return ColumnKind::Text;
  if (decl.find("DATETIME") != std::string::npos) return ColumnKind::Date;
  if (decl.find("DATE") != std::string::npos) return ColumnKind::DateOnly;
  if (decl.find("TIME") != std::string::npos) return ColumnKind::TimeOnly;
  if (decl.find("BLOB") != std::string::npos) return ColumnKind::Blob;
  return ColumnKind::Number;
}

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

// A statement a connection keeps prepared, reset and unbound at the end
// whatever happens: a statement left open would hold its read transaction
// and keep the log from being emptied.
struct Reused {
  sqlite3_stmt* st;
  ~Reused() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

[[noreturn]] void Fail(int status, const std::string& msg) { throw CentralError(status, "ERRO: " + msg); }

using Clock = std::chrono::steady_clock;

// The bound of the database work of the request a thread is answering.
struct LimitState {
  Clock::time_point deadline;
  std::chrono::milliseconds limit;
  const std::atomic<bool>* clientGone = nullptr;
  enum { None, Time, Gone } stoppedBy = None;

  bool Over() {
    if (clientGone && clientGone->load(std::memory_order_relaxed)) stoppedBy = Gone;
    else if (Clock::now() >= deadline) stoppedBy = Time;
    return stoppedBy != None;
  }
};
thread_local LimitState* tLimit = nullptr;

bool LimitOver() { return tLimit && tLimit->Over(); }

// Called by SQLite every few thousand steps of a statement: non-zero interrupts it.
int OnProgress(void*) { return LimitOver() ? 1 : 0; }

// Waiting for another connection's lock: a short pause per try, up to about
// 30 seconds, and never past the request's bound.
int OnBusy(void*, int tries) {
  if (tLimit && tLimit->Over()) return 0;
  if (tries >= 3000) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(tries < 20 ? 1 : 10));
  return 1;
}

// The error of a statement that did not finish.
[[noreturn]] void FailSql(sqlite3* db, int rc) {
  int primary = rc & 0xFF;
  if (tLimit && tLimit->stoppedBy == LimitState::Gone)
    Fail(503, "consulta interrompida: o cliente encerrou a conexão");
  if (primary == SQLITE_INTERRUPT || (tLimit && tLimit->stoppedBy == LimitState::Time)) {
    auto ms = tLimit ? tLimit->limit.count() : 0;
    std::string limit = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
    Fail(503, "a consulta excedeu o tempo limite de " + limit + " do servidor e foi interrompida");
  }
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    Fail(503, "o banco de dados está ocupado; tente novamente");
  if (primary == SQLITE_CONSTRAINT) Fail(409, sqlite3_errmsg(db));
  if (primary == SQLITE_ERROR) {
    std::string msg = sqlite3_errmsg(db);
    // Refusals raised by the stand-in's own SQL functions travel as they are.
    if (msg.rfind("Construção SQL", 0) == 0) Fail(400, msg);
  }
  Fail(500, sqlite3_errmsg(db));
}

void Prepare(sqlite3* db, const std::string& sql, Statement& s) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s.st, nullptr) != SQLITE_OK)
    Fail(400, sqlite3_errmsg(db));
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

bool IsDeclDate(const std::string& decl) {
  return decl.find("DATE") != std::string::npos && decl.find("DATETIME") == std::string::npos;
}

// The declared types of a statement's columns (upper case; empty for an expression).
std::vector<std::string> Decls(sqlite3_stmt* st) {
  int n = sqlite3_column_count(st);
  std::vector<std::string> decls(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* d = sqlite3_column_decltype(st, i);
    if (d) decls[static_cast<size_t>(i)] = Upper(d);
  }
  return decls;
}

// The row a statement stands on, as the service sends it.
nlohmann::ordered_json Row(sqlite3_stmt* st, const std::vector<std::string>& decls) {
  nlohmann::ordered_json row = nlohmann::ordered_json::object();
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
        v = platform::EncodeBase64(std::string(p ? p : "", sqlite3_column_bytes(st, i)));
        break;
      }
      default: {
        std::string t(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
        if (IsDeclDate(decl) && t.size() > 10) t.resize(10);
        v = t;
      }
    }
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

// A text as a JSON string, written as the service writes JSON (control
// characters escaped, other characters as they are; a text that is no
// UTF-8 has its faults replaced, as the JSON library does).
void AppendJsonText(std::string& out, const char* text, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (!platform::IsValidUtf8(std::string_view(text, n))) {
    out += nlohmann::ordered_json(std::string(text, n)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// How a statement's rows are written as JSON objects: each name once, where
// it first comes, with the value of the last column of that name (as an
// object keeps a name given twice), as Row() makes them.
struct RowLayout {
  std::vector<std::string> decls;
  std::vector<std::pair<std::string, int>> members;  // "\"NAME\":" and the column written there
};

RowLayout Layout(sqlite3_stmt* st) {
  RowLayout l;
  l.decls = Decls(st);
  std::map<std::string, std::size_t> position;
  for (int i = 0; i < static_cast<int>(l.decls.size()); ++i) {
    const std::string name = sqlite3_column_name(st, i);
    auto [it, fresh] = position.emplace(name, l.members.size());
    if (!fresh) {
      l.members[it->second].second = i;
      continue;
    }
    std::string key;
    AppendJsonText(key, name.data(), name.size());
    l.members.emplace_back(key + ":", i);
  }
  return l;
}

// The row a statement stands on as the JSON text of Row(...).dump().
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

// Date and time texts in the forms the program writes, stored as
// "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" or "hh:nn:ss" by column type. A text
// that is no real date or time (31/02, month 13, hour 99) is refused.
bool NormalizeDate(const std::string& in, const std::string& decl, std::string& out) {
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
  if (std::stoi(h) > 23 || std::stoi(mi) > 59 || std::stoi(s) > 59) return false;
  bool isTime = decl.find("TIME") != std::string::npos && decl.find("DATETIME") == std::string::npos;
  if (hasDate) {
    int year = std::stoi(y), month = std::stoi(mo), day = std::stoi(d);
    // SQL Server's DATETIME starts in 1753; DATE in year 1.
    int firstYear = IsDeclDate(decl) ? 1 : 1753;
    if (year < firstYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  }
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
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The whole numbers a column of this declared type holds, as SQL Server's types do.
void IntegerRange(const std::string& decl, std::int64_t& lo, std::int64_t& hi) {
  auto base = decl.substr(0, decl.find_first_of(" ("));
  lo = std::numeric_limits<std::int64_t>::min();
  hi = std::numeric_limits<std::int64_t>::max();
  if (base == "BIT") lo = 0, hi = 1;
  else if (base == "TINYINT") lo = 0, hi = 255;
  else if (base == "SMALLINT") lo = -32768, hi = 32767;
  else if (base == "INT") lo = -2147483648LL, hi = 2147483647LL;
}

// A number sent as text: blanks around it, a sign, digits with "." or ","
// before the decimals, an exponent. Never "nan", "inf" or hexadecimal.
bool ParseNumberText(const std::string& text, bool& integral, std::int64_t& whole, double& real, bool& inRange) {
  static const std::regex number(R"(^\s*[+-]?(?:\d+(?:[.,]\d*)?|[.,]\d+)(?:[eE][+-]?\d+)?\s*$)");
  if (!std::regex_match(text, number)) return false;
  std::string t = text;
  for (auto& c : t)
    if (c == ',') c = '.';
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

class RecordBinder {
 public:
  RecordBinder(sqlite3_stmt* st) : st_(st) {}

  // Binds `v` for column `col`, or refuses it when the column cannot hold it as it is.
  void Bind(int idx, const ColumnInfo& col, const nlohmann::json& v) {
    using nlohmann::json;
    idx_ = idx;
    col_ = &col;
    switch (v.type()) {
      case json::value_t::null: sqlite3_bind_null(st_, idx); return;
      case json::value_t::boolean: sqlite3_bind_int(st_, idx, v.get<bool>() ? 1 : 0); return;
      case json::value_t::number_integer:
      case json::value_t::number_unsigned: {
        if (col.kind == ColumnKind::Blob || IsDateKind(col.kind)) Bad("número");
        if (col.kind == ColumnKind::Text) {
          auto t = v.dump();
          sqlite3_bind_text(st_, idx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
          return;
        }
        if (v.is_number_unsigned() &&
            v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
          OutOfRange(v.dump());
        Number(true, v.get<std::int64_t>(), 0, v.dump());
        return;
      }
      case json::value_t::number_float:
        if (col.kind != ColumnKind::Number) Bad("número");
        Number(false, 0, v.get<double>(), v.dump());
        return;
      case json::value_t::string: {
        const auto& s = v.get_ref<const std::string&>();
        if (col.kind == ColumnKind::Blob) {
          held_.emplace_back();
          if (!platform::TryDecodeBase64(s, held_.back())) Bad("Base64 inválido");
          const auto& bytes = held_.back();
          sqlite3_bind_blob64(st_, idx, bytes.data(), bytes.size(), SQLITE_STATIC);
          return;
        }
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
        if (col.width > 0 && Utf8Length(s) > static_cast<size_t>(col.width))
          Bad("texto maior que " + std::to_string(col.width) + " caracteres");
        // The record outlives the statement's step: its text is bound without a copy.
        sqlite3_bind_text64(st_, idx, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        return;
      }
      default: Bad("objeto ou lista");
    }
  }

 private:
  [[noreturn]] void Bad(const std::string& why) const {
    Fail(400, "valor inválido para o campo " + col_->name + ": " + why);
  }
  [[noreturn]] void OutOfRange(const std::string& value) const {
    Bad("número fora do intervalo que o campo comporta: " + value);
  }

  // A number for a number column, as the column's type holds it.
  void Number(bool integral, std::int64_t whole, double real, const std::string& text) {
    const ColumnInfo& col = *col_;
    if (col.integer) {
      if (!integral) {
        if (!std::isfinite(real)) OutOfRange(text);
        if (real != std::trunc(real)) Bad("número com casas decimais em campo inteiro: " + text);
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
    if (col.precision > 0) {
      // NUMERIC(p,s) keeps s decimals (rounded as SQL Server rounds) and p - s whole digits.
      double factor = std::pow(10.0, col.scale);
      v = std::round(v * factor) / factor;
      if (std::fabs(v) >= std::pow(10.0, col.precision - col.scale)) OutOfRange(text);
      sqlite3_bind_double(st_, idx_, v);
      return;
    }
    if (integral)
      sqlite3_bind_int64(st_, idx_, whole);
    else
      sqlite3_bind_double(st_, idx_, v);
  }

  sqlite3_stmt* st_;
  int idx_ = 0;
  const ColumnInfo* col_ = nullptr;
  std::deque<std::string> held_;  // decoded bytes, alive until the statement ran
};

}  // namespace

std::string FoldCase(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      auto n = static_cast<unsigned char>(out[i + 1]);
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
      ++i;
    }
  }
  return out;
}

const ColumnInfo* TableInfo::Find(const std::string& column) const {
  auto u = Upper(column);
  for (const auto& c : columns)
    if (Upper(c.name) == u) return &c;
  return nullptr;
}

// A pooled connection with the statements it has prepared for reads.
struct CentralDatabase::Connection {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> statements;

  ~Connection() {
    for (auto& [sql, st] : statements) sqlite3_finalize(st);
    sqlite3_close_v2(db);
  }

  // The prepared statement of `sql`, made on first use.
  sqlite3_stmt* Prepared(const std::string& sql) {
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    if (statements.size() >= kCachedStatements) {
      for (auto& [text, st] : statements) sqlite3_finalize(st);
      statements.clear();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(st);
      Fail(400, sqlite3_errmsg(db));
    }
    if (!st) Fail(400, "consulta vazia");
    statements.emplace(sql, st);
    return st;
  }
};

class CentralDatabase::Lease {
 public:
  explicit Lease(CentralDatabase& owner) : owner_(owner), c_(owner.Acquire()) {}
  ~Lease() { owner_.Release(c_); }
  sqlite3* get() const { return c_->db; }
  Connection& connection() const { return *c_; }

 private:
  CentralDatabase& owner_;
  Connection* c_;
};

// A writer's turn. Writes of this process wait for one another here rather
// than in SQLite's busy handler, which tries again at intervals: the next
// writer goes as soon as the one before it ends. A writer waits as long as
// its request may (the query limit; 30 s for the stand-in's own work) and
// no longer than its client does; then the write fails with 503 and the
// program tries it again.
class CentralDatabase::WriteTurn {
 public:
  explicit WriteTurn(CentralDatabase& db) : db_(db) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    std::unique_lock<std::mutex> lock(db_.writersMutex_);
    while (db_.writing_) {
      db_.writerDone_.wait_for(lock, std::chrono::milliseconds(50));
      if (db_.writing_ && (tLimit ? tLimit->Over() : Clock::now() >= until)) {
        lock.unlock();
        FailSql(nullptr, SQLITE_BUSY);
      }
    }
    db_.writing_ = true;
  }
  ~WriteTurn() {
    {
      std::lock_guard<std::mutex> lock(db_.writersMutex_);
      db_.writing_ = false;
    }
    db_.writerDone_.notify_one();
  }
  WriteTurn(const WriteTurn&) = delete;
  WriteTurn& operator=(const WriteTurn&) = delete;

 private:
  CentralDatabase& db_;
};

CentralDatabase::CentralDatabase(const std::filesystem::path& file) : path_(file.string()) {
  // SQLite's memory statistics take a process-wide lock at every allocation,
  // which the request threads would queue on; they are not needed. (Only
  // possible before SQLite's first use in the process; later it is a no-op.)
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  Connection* c = OpenConnection();
  char* err = nullptr;
  std::string setup = "PRAGMA journal_mode=WAL;";
  setup += kCentralSchema;
  std::string msg;
  try {
    upgrade_ = UpgradeSchema(c->db, kCentralSchema);
  } catch (const std::exception& e) {
    msg = e.what();
  }
  if (msg.empty() && sqlite3_exec(c->db, setup.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    msg = err ? err : "?";
    sqlite3_free(err);
  }
  if (!msg.empty()) {
    throw std::runtime_error("não foi possível preparar o banco " + path_ + ": " + msg);
  }
  LoadTables(c->db);
  Release(c);
}

CentralDatabase::~CentralDatabase() = default;

CentralDatabase::Connection* CentralDatabase::OpenConnection() {
  auto c = std::make_unique<Connection>();
  int rc = sqlite3_open_v2(path_.c_str(), &c->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = c->db ? sqlite3_errmsg(c->db) : "sem memória";
    throw std::runtime_error("não foi possível abrir o banco " + path_ + ": " + msg);
  }
  sqlite3* db = c->db;
  sqlite3_busy_handler(db, OnBusy, nullptr);
  sqlite3_progress_handler(db, 1000, OnProgress, nullptr);
  // The log is cut back to this size whenever it is emptied.
  sqlite3_exec(db,
               ("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF; PRAGMA journal_size_limit=" +
                std::to_string(kWalCheckpointBytes) + ";")
                   .c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareFolded);
  sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                          nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                          nullptr, nullptr);
  sqlite3_create_function(db, kLenFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LenFunction,
                          nullptr, nullptr);
  std::lock_guard<std::mutex> lock(poolMutex_);
  all_.push_back(std::move(c));
  return all_.back().get();
}

CentralDatabase::Connection* CentralDatabase::Acquire() {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!idle_.empty()) {
      auto* c = idle_.back();
      idle_.pop_back();
      return c;
    }
  }
  return OpenConnection();
}

void CentralDatabase::Release(Connection* c) {
  std::lock_guard<std::mutex> lock(poolMutex_);
  idle_.push_back(c);
}

void CentralDatabase::LoadTables(sqlite3* db) {
  Statement names;
  Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'", names);
  std::vector<std::string> list;
  while (sqlite3_step(names.st) == SQLITE_ROW)
    list.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.st, 0)));
  std::map<std::string, int> seen;
  for (const auto& t : list) {
    TableInfo info;
    info.name = t;
    Statement cols;
    Prepare(db, "PRAGMA table_info(\"" + t + "\")", cols);
    while (sqlite3_step(cols.st) == SQLITE_ROW) {
      ColumnInfo c;
      c.name = reinterpret_cast<const char*>(sqlite3_column_text(cols.st, 1));
      auto d = sqlite3_column_text(cols.st, 2);
      c.declType = Upper(d ? reinterpret_cast<const char*>(d) : "");
      c.kind = KindOfDecl(c.declType);
      auto paren = c.declType.find('(');
      if (c.declType.find("CHAR") != std::string::npos) {
        if (paren != std::string::npos) c.width = std::atoi(c.declType.c_str() + paren + 1);
      }
      if (c.kind == ColumnKind::Number) {
        c.integer = c.declType.find("INT") != std::string::npos || c.declType.rfind("BIT", 0) == 0;
        if ((c.declType.rfind("NUMERIC", 0) == 0 || c.declType.rfind("DECIMAL", 0) == 0) && paren != std::string::npos) {
          c.precision = std::atoi(c.declType.c_str() + paren + 1);
          auto comma = c.declType.find(',', paren);
          c.scale = comma == std::string::npos ? 0 : std::atoi(c.declType.c_str() + comma + 1);
          if (c.precision <= 0 || c.precision > 38 || c.scale < 0 || c.scale > c.precision) c.precision = c.scale = 0;
        }
      }
      auto key = Upper(c.name);
      auto it = columnKinds_.find(key);
      if (it == columnKinds_.end())
        columnKinds_[key] = c.kind;
      else if (it->second != c.kind)
        it->second = ColumnKind::Unknown;
      info.columns.push_back(std::move(c));
    }
    tables_[Upper(t)] = std::move(info);
  }
}

const TableInfo& CentralDatabase::Table(const std::string& name) const {
  auto it = tables_.find(Upper(name));
  if (it == tables_.end() || Upper(name) == "SEQUENCIA_ID") Fail(400, "tabela inexistente: " + name);
  return it->second;
}

ColumnKind CentralDatabase::KindOf(const std::string& upperColumn) const {
  auto it = columnKinds_.find(upperColumn);
  return it == columnKinds_.end() ? ColumnKind::Unknown : it->second;
}

TranslatedSql CentralDatabase::Translate(const std::string& sqlServerText) {
  {
    std::lock_guard<std::mutex> lock(translationsMutex_);
    auto it = translations_.find(sqlServerText);
    if (it != translations_.end()) return it->second;
  }
  TranslatedSql t;
  try {
    t = TranslateSql(sqlServerText, [this](const std::string& c) { return KindOf(c); });
  } catch (const SqlTranslationError& e) {
    Fail(400, e.what());
  }
  std::lock_guard<std::mutex> lock(translationsMutex_);
  if (translations_.size() >= kCachedTranslations) translations_.clear();
  translations_.emplace(sqlServerText, t);
  return t;
}

nlohmann::ordered_json CentralDatabase::Read(const std::string& sqlServerText) {
  TranslatedSql t = Translate(sqlServerText);
  if (t.sequence) {
    auto row = nlohmann::ordered_json::object();
    row[t.sequenceAlias] = NextValue(*t.sequence);
    return nlohmann::ordered_json::array({row});
  }
  return ReadRows(t.sql, {});
}

nlohmann::ordered_json CentralDatabase::Query(const std::string& sql, const std::vector<std::string>& params) {
  Observe(sql);
  return ReadRows(sql, params);
}

nlohmann::ordered_json CentralDatabase::ReadRows(const std::string& sql, const std::vector<std::string>& params) {
  Lease lease(*this);
  sqlite3_stmt* st = lease.connection().Prepared(sql);
  Reused reset{st};
  if (!sqlite3_stmt_readonly(st)) Fail(400, "somente leituras são aceitas");
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), static_cast<int>(params[i].size()),
                      SQLITE_STATIC);
  return Rows(lease.get(), st);
}

void CentralDatabase::Execute(const std::string& script) {
  WriteTurn turn(*this);
  Lease lease(*this);
  char* err = nullptr;
  int rc = sqlite3_exec(lease.get(), script.c_str(), nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) FailSql(lease.get(), rc);
}

CentralDatabase::QueryLimit::QueryLimit(std::chrono::milliseconds limit, const std::atomic<bool>* clientGone)
    : previous_(tLimit), state_(new LimitState{Clock::now() + limit, limit, clientGone}) {
  tLimit = static_cast<LimitState*>(state_);
}

CentralDatabase::QueryLimit::~QueryLimit() {
  tLimit = static_cast<LimitState*>(previous_);
  delete static_cast<LimitState*>(state_);
}

void CentralDatabase::Checkpoint() {
  std::error_code ec;
  auto wal = std::filesystem::file_size(path_ + "-wal", ec);
  if (ec || wal < kWalCheckpointBytes) return;
  Lease lease(*this);
  // The log is copied into the database first without stopping anyone
  // (writers go on adding to it meanwhile); the truncation, which holds the
  // writers, then copies only what came in the meantime.
  sqlite3_wal_checkpoint_v2(lease.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // Readers still on the log make the truncation give up quickly; writers
  // wait meanwhile, so the wait stays short and the next call tries again.
  QueryLimit limit(std::chrono::milliseconds(250));
  sqlite3_wal_checkpoint_v2(lease.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

namespace {

std::int64_t NextValueOn(sqlite3* db, const std::string& sequence) {
  Statement s;
  Prepare(db,
          "UPDATE SEQUENCIA_ID SET SEQ_PROXIMO = SEQ_PROXIMO + 1 WHERE SEQ_NOME = ?1 "
          "RETURNING SEQ_PROXIMO - 1",
          s);
  sqlite3_bind_text(s.st, 1, sequence.c_str(), static_cast<int>(sequence.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(s.st);
  if (rc == SQLITE_ROW) {
    auto v = sqlite3_column_int64(s.st, 0);
    while (sqlite3_step(s.st) == SQLITE_ROW) {
    }
    return v;
  }
  if (rc == SQLITE_DONE) Fail(400, "sequência inexistente: " + sequence);
  FailSql(db, rc);
}

}  // namespace

std::int64_t CentralDatabase::NextValue(const std::string& sequence) {
  WriteTurn turn(*this);
  Lease lease(*this);
  return NextValueOn(lease.get(), sequence);
}

namespace {

std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> Members(const TableInfo& t,
                                                                        const nlohmann::json& record) {
  if (!record.is_object()) Fail(400, "o corpo do pedido não é um objeto JSON");
  std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> out;
  for (auto it = record.begin(); it != record.end(); ++it) {
    auto* c = t.Find(it.key());
    // A misspelt name would silently leave its column empty: the write is refused.
    if (!c) Fail(400, "campo inexistente na tabela " + t.name + ": " + it.key());
    for (const auto& m : out)
      if (m.first == c) Fail(400, "campo repetido no registro: " + it.key());
    out.emplace_back(c, &it.value());
  }
  if (out.empty()) Fail(400, "o registro não traz nenhum campo da tabela " + t.name);
  return out;
}

std::string WhereKeys(const TableInfo& t, const std::vector<std::pair<std::string, std::string>>& keys,
                      int firstParam) {
  std::string w;
  for (size_t i = 0; i < keys.size(); ++i) {
    auto* c = t.Find(keys[i].first);
    if (!c) Fail(400, "campo chave inexistente na tabela " + t.name + ": " + keys[i].first);
    w += (i ? " AND \"" : " WHERE \"") + c->name + "\" = ?" + std::to_string(firstParam + i);
  }
  return w;
}

std::string KeyText(const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string s;
  for (const auto& k : keys) s += (s.empty() ? "" : " e ") + k.first + " = " + k.second;
  return s;
}

void BindKeys(sqlite3_stmt* st, const std::vector<std::pair<std::string, std::string>>& keys, int first) {
  for (size_t i = 0; i < keys.size(); ++i)
    sqlite3_bind_text(st, first + static_cast<int>(i), keys[i].second.c_str(),
                      static_cast<int>(keys[i].second.size()), SQLITE_TRANSIENT);
}

void StepWrite(sqlite3* db, sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) FailSql(db, rc);
}

}  // namespace

bool CentralDatabase::Insert(const std::string& table, const nlohmann::json& record) {
  const auto& t = Table(table);
  auto members = Members(t, record);
  std::string cols, marks;
  for (size_t i = 0; i < members.size(); ++i) {
    cols += (i ? ", \"" : "\"") + members[i].first->name + "\"";
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  Lease lease(*this);
  Statement s;
  Prepare(lease.get(), "INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")", s);
  RecordBinder binder(s.st);
  for (size_t i = 0; i < members.size(); ++i)
    binder.Bind(static_cast<int>(i + 1), *members[i].first, *members[i].second);
  WriteTurn turn(*this);
  StepWrite(lease.get(), s.st);
  return sqlite3_changes(lease.get()) > 0;
}

int CentralDatabase::Update(const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& keys,
                            const nlohmann::json& record) {
  const auto& t = Table(table);
  auto members = Members(t, record);
  std::string set;
  for (size_t i = 0; i < members.size(); ++i)
    set += (i ? ", \"" : "\"") + members[i].first->name + "\" = ?" + std::to_string(i + 1);
  auto where = WhereKeys(t, keys, static_cast<int>(members.size()) + 1);
  Lease lease(*this);
  Statement s;
  Prepare(lease.get(), "UPDATE \"" + t.name + "\" SET " + set + where, s);
  RecordBinder binder(s.st);
  for (size_t i = 0; i < members.size(); ++i)
    binder.Bind(static_cast<int>(i + 1), *members[i].first, *members[i].second);
  BindKeys(s.st, keys, static_cast<int>(members.size()) + 1);
  WriteTurn turn(*this);
  StepWrite(lease.get(), s.st);
  int n = sqlite3_changes(lease.get());
  if (n == 0) Fail(404, "nenhum registro de " + t.name + " com " + KeyText(keys));
  return n;
}

int CentralDatabase::Delete(const std::string& table,
                            const std::vector<std::pair<std::string, std::string>>& keys) {
  const auto& t = Table(table);
  auto where = WhereKeys(t, keys, 1);
  Lease lease(*this);
  Statement s;
  Prepare(lease.get(), "DELETE FROM \"" + t.name + "\"" + where, s);
  BindKeys(s.st, keys, 1);
  WriteTurn turn(*this);
  StepWrite(lease.get(), s.st);
  int n = sqlite3_changes(lease.get());
  if (n == 0) Fail(404, "nenhum registro de " + t.name + " com " + KeyText(keys));
  return n;
}

namespace {

void BindValues(sqlite3_stmt* st, const std::vector<SqlValue>& params, int first = 1) {
  for (size_t i = 0; i < params.size(); ++i) {
    const int idx = first + static_cast<int>(i);
    const auto& v = params[i];
    if (auto n = std::get_if<std::int64_t>(&v)) {
      sqlite3_bind_int64(st, idx, *n);
    } else if (auto d = std::get_if<double>(&v)) {
      sqlite3_bind_double(st, idx, *d);
    } else if (auto t = std::get_if<std::string>(&v)) {
      sqlite3_bind_text64(st, idx, t->data(), t->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (auto b = std::get_if<SqlBytes>(&v)) {
      sqlite3_bind_blob64(st, idx, b->data.data(), b->data.size(), SQLITE_STATIC);
    } else {
      sqlite3_bind_null(st, idx);
    }
  }
}

// The first `width` characters of a UTF-8 text.
std::string CutChars(const std::string& s, int width) {
  int chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == width) return s.substr(0, i);
  }
  return s;
}

}  // namespace

CentralDatabase::Transaction::Transaction(CentralDatabase& db)
    : db_(db), turn_(std::make_unique<WriteTurn>(db)), lease_(std::make_unique<Lease>(db)) {
  char* err = nullptr;
  int rc = sqlite3_exec(lease_->get(), "BEGIN IMMEDIATE", nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) FailSql(lease_->get(), rc);
}

CentralDatabase::Transaction::~Transaction() {
  if (!done_) sqlite3_exec(lease_->get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

nlohmann::ordered_json CentralDatabase::Transaction::Query(const std::string& sql,
                                                           const std::vector<SqlValue>& params) {
  db_.Observe(sql);
  Reused s{lease_->connection().Prepared(sql)};
  BindValues(s.st, params);
  return Rows(lease_->get(), s.st);
}

int CentralDatabase::Transaction::Run(const std::string& sql, const std::vector<SqlValue>& params) {
  db_.Observe(sql);
  Reused s{lease_->connection().Prepared(sql)};
  BindValues(s.st, params);
  StepWrite(lease_->get(), s.st);
  return sqlite3_changes(lease_->get());
}

SqlFields CentralDatabase::Transaction::Fitted(const TableInfo& t, const SqlFields& fields) const {
  SqlFields out;
  for (const auto& [name, value] : fields) {
    const ColumnInfo* c = t.Find(name);
    if (!c) Fail(400, "campo inexistente na tabela " + t.name + ": " + name);
    const auto* text = std::get_if<std::string>(&value);
    out.emplace_back(c->name, text && c->width > 0 ? SqlValue(CutChars(*text, c->width)) : value);
  }
  return out;
}

std::int64_t CentralDatabase::Transaction::Insert(const std::string& table, const SqlFields& fields) {
  const TableInfo& t = db_.Table(table);
  const SqlFields f = Fitted(t, fields);
  std::string cols, marks;
  std::vector<SqlValue> values;
  for (size_t i = 0; i < f.size(); ++i) {
    cols += (i ? ", \"" : "\"") + f[i].first + "\"";
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    values.push_back(f[i].second);
  }
  Run("INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")", values);
  return sqlite3_last_insert_rowid(lease_->get());
}

int CentralDatabase::Transaction::Update(const std::string& table, const SqlFields& fields, const std::string& where,
                                         const std::vector<SqlValue>& whereParams) {
  const TableInfo& t = db_.Table(table);
  const SqlFields f = Fitted(t, fields);
  if (f.empty()) return 0;
  std::string set;
  std::vector<SqlValue> values;
  for (size_t i = 0; i < f.size(); ++i) {
    set += (i ? ", \"" : "\"") + f[i].first + "\" = ?" + std::to_string(i + 1);
    values.push_back(f[i].second);
  }
  // Plain "?" marks of the condition take the numbers after the values'.
  values.insert(values.end(), whereParams.begin(), whereParams.end());
  return Run("UPDATE \"" + t.name + "\" SET " + set + " WHERE " + where, values);
}

std::int64_t CentralDatabase::Transaction::NextValue(const std::string& sequence, const std::string& table,
                                                    const std::string& keyColumn) {
  if (table.empty()) return NextValueOn(lease_->get(), sequence);
  const TableInfo& t = db_.Table(table);
  const ColumnInfo* key = t.Find(keyColumn);
  if (!key) Fail(400, "campo chave inexistente na tabela " + t.name + ": " + keyColumn);
  const std::string taken = "SELECT 1 AS X FROM \"" + t.name + "\" WHERE \"" + key->name + "\" = ? LIMIT 1";
  for (;;) {
    const std::int64_t v = NextValueOn(lease_->get(), sequence);
    if (Query(taken, {v}).empty()) return v;
  }
}

void CentralDatabase::Transaction::Commit() {
  char* err = nullptr;
  int rc = sqlite3_exec(lease_->get(), "COMMIT", nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) FailSql(lease_->get(), rc);
  done_ = true;
}

void CentralDatabase::SetStatementObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard<std::mutex> lock(observerMutex_);
  observer_ = std::move(observer);
  observing_ = static_cast<bool>(observer_);
}

void CentralDatabase::Observe(const std::string& sql) {
  if (!observing_.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(observerMutex_);
  if (observer_) observer_(sql);
}

std::set<std::string> CentralDatabase::FullScans(const std::string& sqliteText) {
  Lease lease(*this);
  std::map<sqlite3_int64, std::string> tableOfPage;
  Statement pages;
  Prepare(lease.get(), "SELECT rootpage, tbl_name FROM sqlite_master WHERE rootpage > 0", pages);
  while (sqlite3_step(pages.st) == SQLITE_ROW)
    tableOfPage[sqlite3_column_int64(pages.st, 0)] = Upper(reinterpret_cast<const char*>(sqlite3_column_text(pages.st, 1)));
  // The program SQLite made of the statement: a cursor opened on a table or
  // index (OpenRead) and then started at one of its ends (Rewind, Last) or
  // counted whole (Count) reads it from end to end; a search starts with a
  // seek instead.
  Statement program;
  Prepare(lease.get(), "EXPLAIN " + sqliteText, program);
  std::map<int, sqlite3_int64> pageOfCursor;
  std::set<std::string> scanned;
  while (sqlite3_step(program.st) == SQLITE_ROW) {
    const std::string op = reinterpret_cast<const char*>(sqlite3_column_text(program.st, 1));
    const int cursor = sqlite3_column_int(program.st, 2);
    if (op == "OpenRead" && sqlite3_column_int(program.st, 4) == 0) {
      pageOfCursor[cursor] = sqlite3_column_int64(program.st, 3);
    } else if (op == "Rewind" || op == "Last" || op == "Count") {
      auto it = pageOfCursor.find(cursor);
      if (it != pageOfCursor.end()) scanned.insert(tableOfPage[it->second]);
    }
  }
  return scanned;
}

struct CentralDatabase::RowStream::State {
  std::unique_ptr<Lease> lease;
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> decls;  // how its rows are written (RowLayout)
  std::vector<std::pair<std::string, int>> members;
  std::string whole;  // a reply known at once (a sequence's value)
  bool opened = false, ended = false;
  std::size_t rows = 0;
  // The bound of the request that started the read.
  bool bounded = false;
  std::chrono::steady_clock::time_point deadline;
  std::chrono::milliseconds limit{0};
  const std::atomic<bool>* clientGone = nullptr;

  ~State() {
    if (st) {
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
  }
};

CentralDatabase::RowStream::RowStream(std::unique_ptr<State> state) : s_(std::move(state)) {}

CentralDatabase::RowStream::~RowStream() = default;

bool CentralDatabase::RowStream::Next(std::string& out, std::size_t bytes) {
  State& s = *s_;
  if (s.ended) return false;
  if (!s.st) {
    out += s.whole;
    s.ended = true;
    return false;
  }
  // The bound of the request that started the read, here too.
  LimitState bound{s.deadline, s.limit, s.clientGone};
  LimitState* previous = tLimit;
  if (s.bounded) tLimit = &bound;
  struct Restore {
    LimitState* previous;
    ~Restore() { tLimit = previous; }
  } restore{previous};
  const std::size_t until = out.size() + bytes;
  if (!s.opened) out += '[';
  s.opened = true;
  while (out.size() < until) {
    int rc = sqlite3_step(s.st);
    if (rc == SQLITE_DONE) {
      out += ']';
      s.ended = true;
      return false;
    }
    if (rc != SQLITE_ROW) FailSql(s.lease->get(), rc);
    if (s.rows++ > 0) out += ',';
    AppendRow(out, s.st, s.decls, s.members);
  }
  return true;
}

std::unique_ptr<CentralDatabase::RowStream> CentralDatabase::ReadStream(const std::string& sqlServerText) {
  TranslatedSql t = Translate(sqlServerText);
  auto s = std::make_unique<RowStream::State>();
  if (tLimit) {
    s->bounded = true;
    s->deadline = tLimit->deadline;
    s->limit = tLimit->limit;
    s->clientGone = tLimit->clientGone;
  }
  if (t.sequence) {
    s->whole = Read(sqlServerText).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return std::unique_ptr<RowStream>(new RowStream(std::move(s)));
  }
  s->lease = std::make_unique<Lease>(*this);
  s->st = s->lease->connection().Prepared(t.sql);
  if (!sqlite3_stmt_readonly(s->st)) Fail(400, "somente leituras são aceitas");
  RowLayout layout = Layout(s->st);
  s->decls = std::move(layout.decls);
  s->members = std::move(layout.members);
  return std::unique_ptr<RowStream>(new RowStream(std::move(s)));
}

}  // namespace central
