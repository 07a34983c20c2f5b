#include "central/SqlTranslator.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <set>
#include <vector>

namespace central {
namespace {

enum class Tk { Space, Word, Number, String, QIdent, Punct, Raw };

struct Node {
  Tk kind = Tk::Space;
  std::string text;
  bool group = false;  // a parenthesised group; kids hold its content
  std::vector<Node> kids;
  ColumnKind hint = ColumnKind::Unknown;  // kind of a Raw node's value
  bool comment = false;                   // a Space that stands for a comment
};

using Seq = std::vector<Node>;

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw SqlTranslationError("Construção SQL não suportada pelo servidor: " + what);
}

bool IsWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#';
}
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' ||
         c == '$';
}

std::vector<Node> Tokenize(const std::string& s) {
  std::vector<Node> out;
  auto push = [&](Tk k, std::string t, bool comment = false) {
    if (k == Tk::Space && !out.empty() && out.back().kind == Tk::Space) {
      out.back().comment = out.back().comment || comment;
      return;
    }
    Node n;
    n.kind = k;
    n.text = std::move(t);
    n.comment = comment;
    out.push_back(std::move(n));
  };
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      push(Tk::Space, " ");
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
      push(Tk::Space, " ", true);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      auto end = s.find("*/", i + 2);
      if (end == std::string::npos) Refuse("comentário /* sem fim");
      i = end + 2;
      push(Tk::Space, " ", true);
    } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'' &&
                             (i == 0 || !IsWordChar(s[i - 1])))) {
      if (c != '\'') ++i;
      ++i;
      std::string v;
      bool closed = false;
      while (i < n) {
        if (s[i] == '\'') {
          if (i + 1 < n && s[i + 1] == '\'') {
            v += '\'';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        v += s[i++];
      }
      if (!closed) Refuse("texto entre aspas sem fim");
      push(Tk::String, v);
    } else if (c == '[' || c == '"') {
      // A quoted name; its closing character written twice stands for itself.
      char close = c == '[' ? ']' : '"';
      std::string name;
      bool closed = false;
      for (++i; i < n; ++i) {
        if (s[i] != close) {
          name += s[i];
        } else if (i + 1 < n && s[i + 1] == close) {
          name += close;
          ++i;
        } else {
          closed = true;
          ++i;
          break;
        }
      }
      if (!closed) Refuse("nome entre " + std::string(1, c) + " sem fim");
      if (name.empty() || name.find('\0') != std::string::npos) Refuse("nome entre " + std::string(1, c) + " vazio");
      push(Tk::QIdent, name);
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t b = i;
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < n && IsWordStart(s[i])) Refuse("número seguido de letras: " + s.substr(b, i - b + 1));
      push(Tk::Number, s.substr(b, i - b));
    } else if (IsWordStart(c)) {
      size_t b = i;
      while (i < n && IsWordChar(s[i])) ++i;
      push(Tk::Word, s.substr(b, i - b));
    } else {
      static const char* two[] = {"<=", ">=", "<>", "!=", "||"};
      std::string p(1, c);
      for (auto t : two)
        if (s.compare(i, 2, t) == 0) p = t;
      i += p.size();
      if (static_cast<unsigned char>(c) >= 0x80) Refuse("caractere fora de texto entre aspas");
      push(Tk::Punct, p);
    }
  }
  return out;
}

bool IsWord(const Node& n, const char* upper) { return n.kind == Tk::Word && Upper(n.text) == upper; }
bool IsPunct(const Node& n, const char* p) { return n.kind == Tk::Punct && !n.group && n.text == p; }

// Removes the database and schema prefixes: "TRELVANO.dbo.X" and "dbo.X".
void RemoveSchemaPrefixes(std::vector<Node>& t) {
  std::vector<Node> out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Tk::Word && i + 3 < t.size() && IsPunct(t[i + 1], ".") &&
        IsWord(t[i + 2], "DBO") && IsPunct(t[i + 3], ".")) {
      i += 3;
      continue;
    }
    if (IsWord(t[i], "DBO") && i + 1 < t.size() && IsPunct(t[i + 1], ".") &&
        (out.empty() || !IsPunct(out.back(), "."))) {
      i += 1;
      continue;
    }
    out.push_back(std::move(t[i]));
  }
  t = std::move(out);
}

const std::set<std::string>& RefusedWords() {
  static const std::set<std::string> words = {
      "INSERT", "UPDATE",   "DELETE", "DROP",    "ALTER",  "CREATE",     "EXEC",
      "EXECUTE", "MERGE",   "TRUNCATE", "GRANT", "REVOKE", "DECLARE",    "INTO",
      "OVER",   "PIVOT",    "UNPIVOT", "APPLY",  "OFFSET", "FETCH",      "WITHIN",
      "PERCENT", "TIES",    "COLLATE", "ATTACH", "DETACH", "PRAGMA",     "VACUUM",
      "REINDEX", "OPENQUERY", "OPENROWSET", "EXCEPT", "INTERSECT", "NEXT", "GO",
      "LIMIT",  "GLOB",     "REGEXP", "RETURNING"};
  return words;
}

const std::set<std::string>& Keywords() {
  static const std::set<std::string> words = {
      "SELECT", "FROM",  "WHERE", "AND",  "OR",     "NOT",   "IN",    "ON",   "AS",
      "JOIN",   "EXISTS", "THEN", "ELSE", "WHEN",   "CASE",  "BY",    "DISTINCT",
      "ALL",    "UNION", "VALUES", "IS",  "LIKE",   "BETWEEN", "HAVING", "END",
      "OUTER",  "INNER", "CROSS", "FULL", "GROUP",  "ORDER", "ASC",   "DESC", "NULL",
      "TOP",    "WITH",  "ESCAPE", "LEFT", "RIGHT", "SOME",  "ANY",
      // type names, whose widths look like calls: VARCHAR(10)
      "VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "DECIMAL", "NUMERIC", "FLOAT", "DATETIME2", "VARBINARY"};
  return words;
}

// A ";" may only end the statement: anything after it (another command, a
// comment) is refused, never dropped.
void CutStatementEnd(std::vector<Node>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Tk::Punct || t[i].text != ";") continue;
    for (size_t j = i + 1; j < t.size(); ++j)
      if (t[j].kind != Tk::Space || t[j].comment) Refuse("mais de um comando separado por ;");
    t.erase(t.begin() + static_cast<long>(i), t.end());
    return;
  }
}

void CheckTokens(std::vector<Node>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const Node& n = t[i];
    if (n.kind == Tk::Word) {
      if (n.text[0] == '@') Refuse("variável " + n.text);
      if (n.text[0] == '#') Refuse("tabela temporária " + n.text);
      auto u = Upper(n.text);
      if (RefusedWords().count(u)) Refuse(u);
    } else if (n.kind == Tk::Punct && (n.text == "{" || n.text == "}" || n.text == "`")) {
      Refuse("caractere " + n.text);
    }
  }
}

// A date or time literal as the column it is compared with stores it. The
// forms understood are those the program writes: 'dd.mm.yyyy',
// 'dd.mm.yyyy hh:nn' and 'dd.mm.yyyy hh:nn:ss', the unambiguous ISO form
// 'yyyy-mm-ddThh:nn:ss[.fff]', and 'hh:nn[:ss]' for a time of day. False when
// the text is none of them or names no real date or time.
bool DateLiteralAs(const std::string& text, ColumnKind kind, std::string& out) {
  // Reads `n` digits (or up to `n` with `upTo`) as a number at `i`.
  size_t i = 0;
  auto digits = [&](size_t n, int& v, bool upTo = false) {
    size_t start = i;
    v = 0;
    while (i < text.size() && i - start < n && std::isdigit(static_cast<unsigned char>(text[i])))
      v = v * 10 + (text[i++] - '0');
    return upTo ? i > start : i - start == n;
  };
  auto mark = [&](char c) { return i < text.size() && text[i] == c ? (++i, true) : false; };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, f = 0;
  std::string fraction;
  bool hasDate = true;
  // 'dd.mm.yyyy', 'dd.mm.yyyy hh:nn', 'dd.mm.yyyy hh:nn:ss'
  auto dotted = [&] {
    i = 0;
    if (!(digits(2, d) && mark('.') && digits(2, mo) && mark('.') && digits(4, y))) return false;
    if (i == text.size()) return true;
    return mark(' ') && digits(2, h) && mark(':') && digits(2, mi) && (i == text.size() || (mark(':') && digits(2, sec)));
  };
  // 'yyyy-mm-ddThh:nn:ss[.fffffff]'
  auto iso = [&] {
    i = 0;
    if (!(digits(4, y) && mark('-') && digits(2, mo) && mark('-') && digits(2, d) && mark('T') && digits(2, h) &&
          mark(':') && digits(2, mi) && mark(':') && digits(2, sec)))
      return false;
    size_t dot = i;
    if (!mark('.')) return true;
    if (!digits(7, f, true)) return false;
    fraction = text.substr(dot, i - dot);
    return true;
  };
  // 'hh:nn[:ss]', for a time of day only
  auto timeOfDay = [&] {
    i = 0;
    h = mi = sec = 0;
    hasDate = false;
    return kind == ColumnKind::TimeOnly && digits(2, h) && mark(':') && digits(2, mi) &&
           (i == text.size() || (mark(':') && digits(2, sec)));
  };
  if (!dotted() && !iso() && !timeOfDay()) return false;
  if (i != text.size()) return false;
  if (h > 23 || mi > 59 || sec > 59) return false;
  if (hasDate) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > (mo == 2 && leap ? 29 : days[mo - 1])) return false;
  }
  auto pad = [](int v, size_t width) {
    auto t = std::to_string(v);
    return std::string(t.size() < width ? width - t.size() : 0, '0') + t;
  };
  std::string date = pad(y, 4) + "-" + pad(mo, 2) + "-" + pad(d, 2);
  std::string time = pad(h, 2) + ":" + pad(mi, 2) + ":" + pad(sec, 2);
  if (kind == ColumnKind::TimeOnly)
    out = time;
  else if (kind == ColumnKind::DateOnly)
    out = date;  // the time of day is dropped, as SQL Server's conversion to a date does
  else
    out = date + " " + time + fraction;
  return true;
}

// Texts shaped like a date in any form ('10/01/2025', '2025-01-10', '20250110' …).
bool LooksLikeDate(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  auto run = [&](size_t most) {
    size_t start = i;
    while (i < text.size() && i - start < most && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  auto separator = [&] {
    return i < text.size() && (text[i] == '-' || text[i] == '.' || text[i] == '/') ? (++i, true) : false;
  };
  size_t first = run(8);
  bool shaped = first == 8 || (first >= 1 && first <= 4 && separator() && run(2) >= 1 && separator() && run(4) >= 1);
  return shaped && (i == text.size() || std::isspace(static_cast<unsigned char>(text[i])));
}

// Deepest nesting of parentheses taken. The tree is built, rewritten and
// written out recursively: without a bound, a read of a few thousand "("
// would exhaust the request thread's stack and bring the server down. The
// program's reads nest a handful of levels.
constexpr int kMaiorAninhamento = 100;

Seq BuildTree(std::vector<Node>& t, size_t& i, int depth) {
  Seq seq;
  while (i < t.size()) {
    Node n = std::move(t[i++]);
    if (n.kind == Tk::Punct && n.text == "(") {
      if (depth >= kMaiorAninhamento)
        Refuse("parênteses aninhados em mais de " + std::to_string(kMaiorAninhamento) + " níveis");
      Node g;
      g.kind = Tk::Punct;
      g.text = "(";
      g.group = true;
      g.kids = BuildTree(t, i, depth + 1);
      seq.push_back(std::move(g));
    } else if (n.kind == Tk::Punct && n.text == ")") {
      if (depth == 0) Refuse("parêntese ) sem (");
      return seq;
    } else {
      seq.push_back(std::move(n));
    }
  }
  if (depth > 0) Refuse("parêntese ( sem )");
  return seq;
}

// `text` between two `quote` characters, an inner one doubled: the quoted
// text can never end early and let what follows through unchecked.
std::string Quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}

// SQLite reads a name in back quotes as a name only; one in double quotes
// that matches no column would silently become a text.
std::string QuoteName(const std::string& name) { return Quoted(name, '`'); }

std::string Emit(const Seq& seq) {
  std::string out;
  for (const auto& n : seq) {
    if (n.group) {
      out += "(" + Emit(n.kids) + ")";
      continue;
    }
    switch (n.kind) {
      case Tk::String: out += QuoteSqlText(n.text); break;
      case Tk::QIdent: out += QuoteName(n.text); break;
      default: out += n.text; break;
    }
  }
  return out;
}

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

long NextSig(const Seq& s, long i) {
  for (++i; i < static_cast<long>(s.size()); ++i)
    if (s[i].kind != Tk::Space) return i;
  return -1;
}
long PrevSig(const Seq& s, long i) {
  for (--i; i >= 0; --i)
    if (s[i].kind != Tk::Space) return i;
  return -1;
}

bool IsFunctionName(const Seq& s, long i) {
  if (i < 0 || s[i].kind != Tk::Word || s[i].group) return false;
  long j = NextSig(s, i);
  if (j < 0 || !s[j].group) return false;
  auto u = Upper(s[i].text);
  if (u == "LEFT" || u == "RIGHT") return true;
  return !Keywords().count(u);
}

// Splits a group's content at top-level commas.
std::vector<Seq> SplitArgs(const Seq& kids) {
  std::vector<Seq> args(1);
  for (const auto& n : kids) {
    if (IsPunct(n, ","))
      args.emplace_back();
    else
      args.back().push_back(n);
  }
  return args;
}

Node Raw(std::string text, ColumnKind hint) {
  Node n;
  n.kind = Tk::Raw;
  n.text = std::move(text);
  n.hint = hint;
  return n;
}

struct TypeMap {
  enum Family { Date, DateTime, Text, Integer, Real, None } family = None;
};

TypeMap::Family TypeFamily(const std::string& typeText) {
  auto t = Upper(Trim(typeText));
  auto base = t.substr(0, t.find_first_of(" ("));
  if (base == "DATE") return TypeMap::Date;
  if (base == "DATETIME" || base == "SMALLDATETIME" || base == "DATETIME2") return TypeMap::DateTime;
  if (base == "VARCHAR" || base == "NVARCHAR" || base == "CHAR" || base == "NCHAR" ||
      base == "TEXT" || base == "NTEXT")
    return TypeMap::Text;
  if (base == "INT" || base == "INTEGER" || base == "BIGINT" || base == "SMALLINT" ||
      base == "TINYINT" || base == "BIT")
    return TypeMap::Integer;
  if (base == "NUMERIC" || base == "DECIMAL" || base == "FLOAT" || base == "REAL" ||
      base == "MONEY")
    return TypeMap::Real;
  return TypeMap::None;
}

Node CastTo(TypeMap::Family f, const std::string& expr, const std::string& typeText) {
  switch (f) {
    case TypeMap::Date: return Raw("date(" + expr + ")", ColumnKind::DateOnly);
    case TypeMap::DateTime: return Raw("datetime(" + expr + ")", ColumnKind::Date);
    case TypeMap::Text: return Raw("CAST(" + expr + " AS TEXT)", ColumnKind::Text);
    case TypeMap::Integer: return Raw("CAST(" + expr + " AS INTEGER)", ColumnKind::Number);
    case TypeMap::Real: return Raw("CAST(" + expr + " AS REAL)", ColumnKind::Number);
    case TypeMap::None: break;
  }
  Refuse("conversão para o tipo " + Trim(typeText));
}

// The significant nodes of a sequence (blanks and comments left out), by
// their order: for matching the shape of a clause.
struct Significant {
  explicit Significant(const Seq& s) : seq(s) {
    for (long i = 0; i < static_cast<long>(s.size()); ++i)
      if (s[i].kind != Tk::Space) where.push_back(i);
  }
  std::size_t size() const { return where.size(); }
  const Node* at(std::size_t k) const { return k < where.size() ? &seq[where[k]] : nullptr; }
  bool word(std::size_t k, const char* w) const { return at(k) && IsWord(*at(k), w); }
  bool punct(std::size_t k, const char* p) const { return at(k) && IsPunct(*at(k), p); }
  // The k-th is a name that is `upper` (compared in upper case).
  bool named(std::size_t k, const std::string& upper) const { return at(k) && Upper(at(k)->text) == upper; }

  const Seq& seq;
  std::vector<long> where;  // positions in `seq`
};

class Translator {
 public:
  Translator(const ColumnKindFn& kindOf, const ColumnWidthFn& widthOf) : kindOf_(kindOf), widthOf_(widthOf) {}

  void Rewrite(Seq& seq) {
    for (auto& n : seq)
      if (n.group) Rewrite(n.kids);
    FindDerivedTables(seq);
    RemoveNoLock(seq);
    RewriteTop(seq);
    RewriteFunctions(seq);
    RewriteLiteralComparisons(seq);
    RewriteNumberComparisons(seq);
    RewriteConcatenation(seq);
    CheckDateArithmetic(seq);
    RewriteEventsOfTheCompany(seq);
  }

 private:
  // One operand of an operator: its first and last node, its kind, and
  // whether it is a plain (possibly qualified) column name.
  struct Operand {
    long first = -1, last = -1;
    ColumnKind kind = ColumnKind::Unknown;
    bool column = false;
    bool derived = false;  // a column of a derived table: its kind is not known
  };

  // Tables of this query level that are sub-queries ("FROM (SELECT …) X"):
  // the schema does not tell the kinds of their columns.
  void FindDerivedTables(const Seq& seq) {
    derivedAliases_.clear();
    hasDerived_ = false;
    for (long k = 0; k < static_cast<long>(seq.size()); ++k) {
      if (!seq[k].group) continue;
      long before = PrevSig(seq, k);
      long inner = NextSig(seq[k].kids, -1);
      if (before < 0 || inner < 0 || !IsWord(seq[k].kids[inner], "SELECT")) continue;
      if (!IsWord(seq[before], "FROM") && !IsWord(seq[before], "JOIN")) continue;
      hasDerived_ = true;
      long alias = NextSig(seq, k);
      if (alias >= 0 && IsWord(seq[alias], "AS")) alias = NextSig(seq, alias);
      if (alias >= 0 && (seq[alias].kind == Tk::QIdent ||
                         (seq[alias].kind == Tk::Word && !Keywords().count(Upper(seq[alias].text)))))
        derivedAliases_.insert(Upper(seq[alias].text));
    }
  }

  // Is the column name that spans seq[first..last] one of a derived table?
  bool FromDerivedTable(const Seq& seq, long first, long last) const {
    if (first == last) return hasDerived_;
    long dot = PrevSig(seq, last);
    long qualifier = dot >= 0 ? PrevSig(seq, dot) : -1;
    return qualifier >= 0 && derivedAliases_.count(Upper(seq[qualifier].text)) > 0;
  }

  static bool IsColumnName(const Seq& seq, long last) {
    const Node& n = seq[last];
    if (n.group || IsFunctionName(seq, last)) return false;
    return n.kind == Tk::QIdent || (n.kind == Tk::Word && !Keywords().count(Upper(n.text)));
  }

  Operand OperandEndingAt(const Seq& seq, long i) const {
    Operand o;
    o.last = i;
    o.kind = OperandKindEndingAt(seq, i, &o.first);
    o.column = IsColumnName(seq, i);
    o.derived = o.column && FromDerivedTable(seq, o.first, i);
    return o;
  }

  Operand OperandStartingAt(const Seq& seq, long i) const {
    Operand o;
    o.first = i;
    o.kind = OperandKindStartingAt(seq, i, &o.last);
    o.column = !IsPunct(seq[i], "-") && IsColumnName(seq, o.last);
    o.derived = o.column && FromDerivedTable(seq, i, o.last);
    return o;
  }

  // Can seq[i] end an operand (so that an operator after it is binary)?
  static bool EndsOperand(const Node& n) {
    if (n.group) return true;
    switch (n.kind) {
      case Tk::String:
      case Tk::Number:
      case Tk::QIdent:
      case Tk::Raw: return true;
      case Tk::Word: {
        auto u = Upper(n.text);
        return !Keywords().count(u) || u == "END" || u == "NULL";
      }
      default: return false;
    }
  }

  static bool IsBinary(const Seq& seq, long i) {
    long l = PrevSig(seq, i);
    return l >= 0 && NextSig(seq, i) >= 0 && EndsOperand(seq[l]);
  }

  static bool IsArithmetic(const Node& n) {
    if (n.kind != Tk::Punct || n.group) return false;
    return n.text == "+" || n.text == "-" || n.text == "*" || n.text == "/" || n.text == "%" || n.text == "||";
  }

  // A string literal that stands alone as the operand at seq[i].
  static bool IsLoneLiteral(const Seq& seq, long i) {
    if (i < 0 || seq[i].kind != Tk::String) return false;
    long p = PrevSig(seq, i), n = NextSig(seq, i);
    return (p < 0 || !IsArithmetic(seq[p])) && (n < 0 || !IsArithmetic(seq[n]));
  }

  // A literal compared with `other`: a date literal takes the stored form of
  // the date it is compared with, and what cannot be compared faithfully is refused.
  static void CheckComparedLiteral(Node& literal, const Operand& other) {
    const std::string& text = literal.text;
    if (IsDateKind(other.kind)) {
      std::string stored;
      if (!DateLiteralAs(text, other.kind, stored))
        Refuse("data em formato não suportado: '" + text + "' (use 'dd.mm.aaaa hh:nn:ss')");
      literal.text = stored;
      return;
    }
    if (other.kind == ColumnKind::Unknown && LooksLikeDate(text))
      Refuse("comparação de data com valor de tipo desconhecido: '" + text + "'");
    // Trailing blanks never count in SQL Server; a text column's collation
    // does the same here, anything else would compare them.
    if (!text.empty() && text.back() == ' ' && !(other.column && other.kind == ColumnKind::Text))
      Refuse("comparação com texto terminado em brancos: '" + text + "'");
  }

  void RewriteLiteralComparisons(Seq& seq) {
    static const std::set<std::string> ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      const Node& n = seq[i];
      if (n.kind == Tk::Punct && !n.group && ops.count(n.text)) {
        long l = PrevSig(seq, i), r = NextSig(seq, i);
        if (l < 0 || r < 0) continue;
        bool litRight = IsLoneLiteral(seq, r), litLeft = IsLoneLiteral(seq, l);
        if (litRight && litLeft) {
          CheckComparedLiteral(seq[r], Operand());
        } else if (litRight) {
          CheckComparedLiteral(seq[r], OperandEndingAt(seq, l));
        } else if (litLeft) {
          CheckComparedLiteral(seq[l], OperandStartingAt(seq, r));
        }
      } else if (IsWord(n, "LIKE")) {
        // SQL Server matches a date or time by its text in the server
        // language's format ("Jan 10 2025  8:00AM"), not by the stored
        // form: no pattern over it can be answered alike.
        long l = PrevSig(seq, i);
        const bool negated = l >= 0 && IsWord(seq[l], "NOT");
        if (negated) l = PrevSig(seq, l);
        if (l >= 0 && IsDateKind(OperandEndingAt(seq, l).kind)) Refuse("LIKE sobre coluna de data ou hora");
        if (l >= 0 && !negated) RewriteWholeValueLike(seq, i, l);
      } else if (IsWord(n, "BETWEEN") || IsWord(n, "IN")) {
        long l = PrevSig(seq, i);
        if (l >= 0 && IsWord(seq[l], "NOT")) l = PrevSig(seq, l);
        if (l < 0) continue;
        Operand other = OperandEndingAt(seq, l);
        if (IsWord(n, "IN")) {
          long g = NextSig(seq, i);
          if (g < 0 || !seq[g].group) continue;
          auto& kids = seq[g].kids;
          long first = NextSig(kids, -1);
          if (first >= 0 && IsWord(kids[first], "SELECT")) continue;
          for (long k = 0; k < static_cast<long>(kids.size()); ++k)
            if (kids[k].kind == Tk::String) {
              long p = PrevSig(kids, k), nx = NextSig(kids, k);
              if ((p < 0 || IsPunct(kids[p], ",")) && (nx < 0 || IsPunct(kids[nx], ",")))
                CheckComparedLiteral(kids[k], other);
            }
        } else {
          long low = NextSig(seq, i);
          long andAt = low;
          while (andAt >= 0 && !IsWord(seq[andAt], "AND")) andAt = NextSig(seq, andAt);
          long high = andAt >= 0 ? NextSig(seq, andAt) : -1;
          for (long b : {low, high})
            if (IsLoneLiteral(seq, b)) CheckComparedLiteral(seq[b], other);
        }
      }
    }
  }

  // "column LIKE '%<digits>%'" where the digits are as many as the column
  // holds characters (the 44 digits of an access key): a value of the column
  // holds them only by being them, so "column = '<digits>'" finds the same
  // rows, through the column's index rather than by reading each value.
  // (Digits alone: no letter case nor accent to tell apart, and no blank.)
  void RewriteWholeValueLike(Seq& seq, long like, long l) {
    const long r = NextSig(seq, like);
    if (r < 0 || !IsLoneLiteral(seq, r) || !widthOf_) return;
    const long after = NextSig(seq, r);
    if (after >= 0 && IsWord(seq[after], "ESCAPE")) return;
    const Operand column = OperandEndingAt(seq, l);
    if (!column.column || column.derived || column.kind != ColumnKind::Text) return;
    const std::string& pattern = seq[r].text;
    if (pattern.size() < 3 || pattern.front() != '%' || pattern.back() != '%') return;
    const std::string digits = pattern.substr(1, pattern.size() - 2);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return;
    if (static_cast<int>(digits.size()) != widthOf_(Upper(seq[l].text))) return;
    seq[like].kind = Tk::Punct;
    seq[like].text = "=";
    seq[r].text = digits;
  }

  // The window's search of a company's notes by the date of an event:
  //   ... FROM NFE N ... WHERE ... N.NFE_FK_EMPRESA = <company> AND ...
  //       NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE FROM NFE_EVENTOS E
  //                  WHERE E.NFE_EVENTOS_FK_NFE = NFE_ID AND <conditions on E's type and date>)
  // SQLite answers the sub-query for every note of the company, however long
  // ago it came. The company's events by type and date are kept apart
  // (NFE_EVENTOS_EMPRESA, by the database's triggers), so the sub-query is
  // asked there, of that company: the notes it gives are those of the events
  // in the period, the same the search names (every note of that company
  // whose event qualifies, and only those). Any other shape stays as it is.
  static void RewriteEventsOfTheCompany(Seq& seq) {
    const Significant g(seq);
    // One level of AND alone: an OR would make the company's condition no
    // condition of every note.
    std::size_t where = g.size(), end = g.size(), from = g.size();
    for (std::size_t k = 0; k < g.size(); ++k) {
      if (g.word(k, "OR")) return;
      if (g.word(k, "FROM") && from == g.size()) from = k;
      if (g.word(k, "WHERE") && where == g.size()) where = k;
      if (where < k && end == g.size() &&
          (g.word(k, "ORDER") || g.word(k, "GROUP") || g.word(k, "HAVING") || g.word(k, "UNION") || g.word(k, "LIMIT")))
        end = k;
    }
    if (where == g.size() || !g.word(from + 1, "NFE")) return;
    std::string alias = "NFE";
    if (g.at(from + 2) && g.at(from + 2)->kind == Tk::Word && !Keywords().count(Upper(g.at(from + 2)->text)))
      alias = Upper(g.at(from + 2)->text);
    else if (g.word(from + 2, "AS") && g.at(from + 3))
      alias = Upper(g.at(from + 3)->text);
    // A column of the notes, "[alias.]NAME", ending at k; where it starts.
    const auto noteColumn = [&](std::size_t k, const char* name) -> std::size_t {
      if (!g.word(k, name)) return g.size();
      if (k >= 2 && g.punct(k - 1, ".")) return g.named(k - 2, alias) ? k - 2 : g.size();
      return k;
    };
    // A whole condition of the WHERE: after WHERE or AND, before AND or its end.
    const auto conjunct = [&](std::size_t first, std::size_t last) {
      return first > where && (first - 1 == where || g.word(first - 1, "AND")) && last < end &&
             (last + 1 == end || g.word(last + 1, "AND"));
    };
    std::string company;
    for (std::size_t k = where + 1; k + 2 < end && company.empty(); ++k) {
      const std::size_t first = noteColumn(k, "NFE_FK_EMPRESA");
      if (first < g.size() && g.punct(k + 1, "=") && g.at(k + 2)->kind == Tk::Number && conjunct(first, k + 2))
        company = g.at(k + 2)->text;
    }
    if (company.empty() || !std::all_of(company.begin(), company.end(), ::isdigit)) return;
    for (std::size_t k = where + 1; k + 1 < end; ++k) {
      if (!g.word(k, "IN") || !g.at(k + 1)->group) continue;
      const std::size_t first = noteColumn(k - 1, "NFE_ID");
      if (first == g.size() || !conjunct(first, k + 1)) continue;
      auto& kids = seq[g.where[k + 1]].kids;
      if (auto events = CompanyEvents(kids, alias, company)) kids = std::move(*events);
    }
  }

  // The sub-query of a note's events asked of the company's events, or
  // nothing when it is not of that shape.
  static std::optional<Seq> CompanyEvents(const Seq& kids, const std::string& alias, const std::string& company) {
    const Significant g(kids);
    if (!g.word(0, "SELECT") || !g.at(1) || g.at(1)->kind != Tk::Word || !g.punct(2, ".") ||
        !g.word(3, "NFE_EVENTOS_FK_NFE") || !g.word(4, "FROM") || !g.word(5, "NFE_EVENTOS"))
      return std::nullopt;
    const std::string e = Upper(g.at(1)->text);
    std::size_t k = g.word(6, "AS") ? 7 : 6;
    if (!g.named(k, e) || !g.word(k + 1, "WHERE")) return std::nullopt;
    k += 2;
    if (!(g.named(k, e) && g.punct(k + 1, ".") && g.word(k + 2, "NFE_EVENTOS_FK_NFE") && g.punct(k + 3, "=")))
      return std::nullopt;
    k += 4;
    if (g.named(k, alias) && g.punct(k + 1, ".")) k += 2;
    if (!g.word(k, "NFE_ID") || !g.word(k + 1, "AND")) return std::nullopt;
    // The conditions: the event's type and date against values, joined by AND.
    static const std::set<std::string> compares = {"=", "<", ">", "<=", ">=", "<>"};
    Seq out;
    out.push_back(Raw("SELECT NFEVE_FK_NFE FROM NFE_EVENTOS_EMPRESA WHERE NFEVE_FK_EMPRESA = " + company + " AND",
                      ColumnKind::Unknown));
    for (long i = g.where[k + 1] + 1; i < static_cast<long>(kids.size()); ++i) {
      const Node& n = kids[i];
      if (n.kind == Tk::Space) {
        out.push_back(n);
        continue;
      }
      if (n.group) return std::nullopt;
      if (n.kind == Tk::Word && Upper(n.text) == e) {
        const long dot = NextSig(kids, i), column = dot >= 0 ? NextSig(kids, dot) : -1;
        if (column < 0 || !IsPunct(kids[dot], ".")) return std::nullopt;
        const std::string name = Upper(kids[column].text);
        if (name == "NFE_EVENTOS_FK_TP_EVENTO")
          out.push_back(Raw("NFEVE_FK_TP_EVENTO", ColumnKind::Number));
        else if (name == "NFE_EVENTOS_DATA_HORA")
          out.push_back(Raw("NFEVE_DATA_HORA", ColumnKind::Date));
        else
          return std::nullopt;
        i = column;
        continue;
      }
      const bool allowed = n.kind == Tk::String || n.kind == Tk::Number || IsWord(n, "AND") || IsWord(n, "BETWEEN") ||
                           (n.kind == Tk::Punct && compares.count(n.text));
      if (!allowed) return std::nullopt;
      out.push_back(n);
    }
    return out;
  }

  // SQL Server adds days to a date with "+" and "-" (GETDATE() - 1); SQLite
  // would compute something else, so such arithmetic is refused.
  void CheckDateArithmetic(const Seq& seq) const {
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      if (!IsPunct(seq[i], "-") || !IsBinary(seq, i)) continue;
      if (IsDateKind(OperandEndingAt(seq, PrevSig(seq, i)).kind) ||
          IsDateKind(OperandStartingAt(seq, NextSig(seq, i)).kind))
        Refuse("+ ou - com datas (como GETDATE() - n)");
    }
  }

  ColumnKind KindOfName(const std::string& name) const {
    if (!kindOf_) return ColumnKind::Unknown;
    return kindOf_(Upper(name));
  }

  static void RemoveNoLock(Seq& seq) {
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      if (!IsWord(seq[i], "WITH")) continue;
      long g = NextSig(seq, i);
      if (g >= 0 && seq[g].group) {
        auto hint = Upper(Trim(Emit(seq[g].kids)));
        if (hint == "NOLOCK" || hint == "READUNCOMMITTED") {
          seq.erase(seq.begin() + i, seq.begin() + g + 1);
          --i;
          continue;
        }
      }
      Refuse("WITH");
    }
  }

  static void RewriteTop(Seq& seq) {
    long top = -1;
    for (long i = 0; i < static_cast<long>(seq.size()); ++i)
      if (IsWord(seq[i], "TOP")) {
        if (top >= 0) Refuse("mais de um TOP na mesma consulta");
        top = i;
      }
    if (top < 0) return;
    long v = NextSig(seq, top);
    std::string count;
    if (v >= 0 && seq[v].kind == Tk::Number && !seq[v].group) {
      count = seq[v].text;
    } else if (v >= 0 && seq[v].group) {
      auto inner = Trim(Emit(seq[v].kids));
      if (!inner.empty() && std::all_of(inner.begin(), inner.end(), ::isdigit)) count = inner;
    }
    if (count.empty() || count.find('.') != std::string::npos) Refuse("TOP sem um número inteiro");
    for (const auto& n : seq)
      if (IsWord(n, "UNION")) Refuse("TOP junto de UNION");
    seq.erase(seq.begin() + top, seq.begin() + v + 1);
    while (!seq.empty() && seq.back().kind == Tk::Space) seq.pop_back();
    Node sp;
    sp.kind = Tk::Space;
    sp.text = " ";
    seq.push_back(sp);
    seq.push_back(Raw("LIMIT " + count, ColumnKind::Unknown));
  }

  ColumnKind ArgKind(const Seq& arg) const {
    long i = PrevSig(arg, static_cast<long>(arg.size()));
    if (i < 0) return ColumnKind::Unknown;
    return OperandKindEndingAt(arg, i);
  }

  void RewriteFunctions(Seq& seq) {
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      if (!IsFunctionName(seq, i)) continue;
      long g = NextSig(seq, i);
      auto name = Upper(seq[i].text);
      auto& kids = seq[g].kids;
      auto replace = [&](Node n) {
        seq.erase(seq.begin() + i + 1, seq.begin() + g + 1);
        seq[i] = std::move(n);
      };
      if (name == "CAST") {
        long as = -1;
        for (long k = 0; k < static_cast<long>(kids.size()); ++k)
          if (IsWord(kids[k], "AS")) as = k;
        if (as < 0) Refuse("CAST sem AS");
        Seq expr(kids.begin(), kids.begin() + as), type(kids.begin() + as + 1, kids.end());
        auto typeText = Emit(type);
        replace(CastTo(TypeFamily(typeText), Trim(Emit(expr)), typeText));
      } else if (name == "CONVERT") {
        auto args = SplitArgs(kids);
        if (args.size() < 2 || args.size() > 3) Refuse("CONVERT com " + std::to_string(args.size()) + " argumentos");
        auto typeText = Emit(args[0]);
        auto fam = TypeFamily(typeText);
        auto expr = Trim(Emit(args[1]));
        if (args.size() == 3 && fam == TypeMap::Text) {
          auto style = Trim(Emit(args[2]));
          std::string fmt;
          if (style == "103") fmt = "%d/%m/%Y";
          else if (style == "104") fmt = "%d.%m.%Y";
          else if (style == "108") fmt = "%H:%M:%S";
          else if (style == "23") fmt = "%Y-%m-%d";
          else if (style == "120" || style == "121") fmt = "%Y-%m-%d %H:%M:%S";
          else Refuse("CONVERT com estilo " + style);
          replace(Raw("strftime('" + fmt + "', " + expr + ")", ColumnKind::Text));
        } else {
          replace(CastTo(fam, expr, typeText));
        }
      } else if (name == "GETDATE") {
        if (!Trim(Emit(kids)).empty()) Refuse("GETDATE com argumentos");
        replace(Raw("datetime('now','localtime')", ColumnKind::Date));
      } else if (name == "YEAR" || name == "MONTH" || name == "DAY") {
        const char* f = name == "YEAR" ? "%Y" : name == "MONTH" ? "%m" : "%d";
        replace(Raw(std::string("CAST(strftime('") + f + "', " + Trim(Emit(kids)) + ") AS INTEGER)",
                    ColumnKind::Number));
      } else if (name == "LEFT" || name == "RIGHT") {
        auto args = SplitArgs(kids);
        if (args.size() != 2) Refuse(name + " com número errado de argumentos");
        auto s = Trim(Emit(args[0])), len = Trim(Emit(args[1]));
        replace(Raw(name == "LEFT" ? "substr(" + s + ", 1, " + len + ")"
                                   : "substr(" + s + ", -(" + len + "))",
                    ColumnKind::Text));
      } else if (name == "ISNULL") {
        seq[i].text = "IFNULL";
        seq[i].hint = ArgKind(SplitArgs(kids)[0]);
      } else if (name == "LEN") {
        seq[i].text = kLenFunction;
      } else if (name == "SUBSTRING") {
        seq[i].text = "SUBSTR";
      } else if (name == "STRING_AGG") {
        if (SplitArgs(kids).size() != 2) Refuse("STRING_AGG sem separador");
        seq[i].text = "GROUP_CONCAT";
      } else if (!Allowed().count(name)) {
        Refuse("função " + name);
      }
    }
  }

  static const std::set<std::string>& Allowed() {
    static const std::set<std::string> f = {
        "COUNT", "SUM", "MAX", "MIN", "AVG", "COALESCE", "UPPER", "LOWER", "LTRIM", "RTRIM",
        "TRIM", "REPLACE", "ABS", "ROUND", "NULLIF", "IIF", "IFNULL", "LENGTH", "SUBSTR",
        "GROUP_CONCAT"};
    return f;
  }

  static ColumnKind FunctionKind(const std::string& upperName) {
    static const std::set<std::string> text = {"UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM",
                                               "REPLACE", "SUBSTR", "GROUP_CONCAT"};
    static const std::set<std::string> number = {"COUNT", "SUM", "AVG", "ABS", "ROUND", "LENGTH", kLenFunction};
    if (text.count(upperName)) return ColumnKind::Text;
    if (number.count(upperName)) return ColumnKind::Number;
    return ColumnKind::Unknown;
  }

  // Kind of the operand whose last node is seq[i]; `first` receives its first node.
  ColumnKind OperandKindEndingAt(const Seq& seq, long i, long* first = nullptr) const {
    if (first) *first = i;
    const Node& n = seq[i];
    if (n.group) {
      long f = PrevSig(seq, i);
      if (f >= 0 && IsFunctionName(seq, f)) {
        if (first) *first = f;
        auto name = Upper(seq[f].text);
        if (seq[f].hint != ColumnKind::Unknown) return seq[f].hint;
        if (name == "MAX" || name == "MIN" || name == "COALESCE" || name == "IFNULL") {
          auto args = SplitArgs(n.kids);
          return ArgKind(args[0]);
        }
        return FunctionKind(name);
      }
      for (const auto& k : n.kids)
        if (IsPunct(k, "||")) return ColumnKind::Text;
      long last = PrevSig(n.kids, static_cast<long>(n.kids.size()));
      return last >= 0 ? OperandKindEndingAt(n.kids, last) : ColumnKind::Unknown;
    }
    switch (n.kind) {
      case Tk::String: return ColumnKind::Text;
      case Tk::Number: return ColumnKind::Number;
      case Tk::Raw: return n.hint;
      case Tk::QIdent:
      case Tk::Word: {
        if (n.kind == Tk::Word && Keywords().count(Upper(n.text))) return ColumnKind::Unknown;
        long q = i;
        long p = PrevSig(seq, i);
        while (p >= 1 && IsPunct(seq[p], ".")) {
          q = PrevSig(seq, p);
          if (q < 0) {
            q = p + 1;
            break;
          }
          p = PrevSig(seq, q);
        }
        if (first) *first = q;
        if (FromDerivedTable(seq, q, i)) return ColumnKind::Unknown;
        return KindOfName(n.text);
      }
      default: return ColumnKind::Unknown;
    }
  }

  // Kind of the operand whose first node is seq[i]; `last` receives its last node.
  ColumnKind OperandKindStartingAt(const Seq& seq, long i, long* last) const {
    *last = i;
    const Node& n = seq[i];
    if (IsPunct(n, "-")) {
      long j = NextSig(seq, i);
      if (j >= 0) *last = j;
      return ColumnKind::Number;
    }
    if (IsFunctionName(seq, i)) {
      long g = NextSig(seq, i);
      *last = g;
      return OperandKindEndingAt(seq, g);
    }
    if (n.kind == Tk::Word || n.kind == Tk::QIdent) {
      long j = i;
      for (;;) {
        long dot = NextSig(seq, j);
        if (dot < 0 || !IsPunct(seq[dot], ".")) break;
        long nx = NextSig(seq, dot);
        if (nx < 0) break;
        j = nx;
      }
      *last = j;
      return OperandKindEndingAt(seq, j);
    }
    return OperandKindEndingAt(seq, i);
  }

  // A text column compared with a number is compared as SQL Server does it:
  // the text is converted to a number.
  void RewriteNumberComparisons(Seq& seq) {
    static const std::set<std::string> ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      if (seq[i].kind != Tk::Punct || seq[i].group || !ops.count(seq[i].text)) continue;
      long l = PrevSig(seq, i), r = NextSig(seq, i);
      if (l < 0 || r < 0) continue;
      long rNum = IsPunct(seq[r], "-") ? NextSig(seq, r) : r;
      bool rightIsNumber = rNum >= 0 && seq[rNum].kind == Tk::Number;
      bool leftIsNumber = seq[l].kind == Tk::Number;
      if (rightIsNumber && (seq[l].kind == Tk::Word || seq[l].kind == Tk::QIdent)) {
        long first = l;
        if (OperandKindEndingAt(seq, l, &first) == ColumnKind::Text) {
          WrapAsNumber(seq, first, l);
          i = first + 1;
        }
      } else if (leftIsNumber && (seq[r].kind == Tk::Word || seq[r].kind == Tk::QIdent) &&
                 !IsFunctionName(seq, r)) {
        long last = r;
        if (OperandKindStartingAt(seq, r, &last) == ColumnKind::Text) WrapAsNumber(seq, r, last);
      }
    }
  }

  static void WrapAsNumber(Seq& seq, long first, long last) {
    Seq part(seq.begin() + first, seq.begin() + last + 1);
    auto raw = Raw("CAST(" + Emit(part) + " AS REAL)", ColumnKind::Number);
    seq.erase(seq.begin() + first + 1, seq.begin() + last + 1);
    seq[first] = std::move(raw);
  }

  // "+" joins texts in SQL Server and adds numbers; SQLite joins texts with
  // "||". A chain a + b + c is one or the other; where the kinds do not
  // tell which, or SQL Server would convert between them, it is refused.
  void RewriteConcatenation(Seq& seq) {
    struct Plus {
      long at;
      Operand left, right;
    };
    std::vector<Plus> pluses;
    for (long i = 0; i < static_cast<long>(seq.size()); ++i)
      if (IsPunct(seq[i], "+") && IsBinary(seq, i))
        pluses.push_back({i, OperandEndingAt(seq, PrevSig(seq, i)), OperandStartingAt(seq, NextSig(seq, i))});
    for (size_t k = 0; k < pluses.size();) {
      size_t end = k + 1;
      while (end < pluses.size() && pluses[end - 1].right.last == PrevSig(seq, pluses[end].at)) ++end;
      std::vector<const Operand*> operands = {&pluses[k].left};
      for (size_t j = k; j < end; ++j) operands.push_back(&pluses[j].right);
      bool text = false, number = false;
      for (const Operand* o : operands) {
        if (o->derived) Refuse("+ sobre colunas de uma tabela derivada");
        if (IsDateKind(o->kind)) Refuse("+ ou - com datas (como GETDATE() - n)");
        if (o->kind == ColumnKind::Blob) Refuse("+ com valor binário");
        if (o->column && o->kind == ColumnKind::Unknown)
          Refuse("+ com coluna de tipo desconhecido: " + Emit(Seq(seq.begin() + o->first, seq.begin() + o->last + 1)));
        text = text || o->kind == ColumnKind::Text;
        number = number || o->kind == ColumnKind::Number;
      }
      if (text && number) Refuse("+ entre texto e número");
      if (!text && !number) Refuse("+ entre valores de tipo desconhecido");
      if (text)
        for (size_t j = k; j < end; ++j) seq[pluses[j].at].text = "||";
      k = end;
    }
  }

  const ColumnKindFn& kindOf_;
  const ColumnWidthFn& widthOf_;
  std::set<std::string> derivedAliases_;
  bool hasDerived_ = false;
};

}  // namespace

std::string QuoteSqlText(const std::string& text) { return Quoted(text, '\''); }

std::string UnescapePathSql(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "[&]") == 0) {
      out += '/';
      i += 3;
    } else if (text.compare(i, 3, "(&)") == 0) {
      out += '#';
      i += 3;
    } else if (text.compare(i, 3, "(@)") == 0) {
      out += '%';
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TranslatedSql TranslateSql(const std::string& sqlServerText, const ColumnKindFn& kindOf,
                           const ColumnWidthFn& widthOf) {
  auto tokens = Tokenize(sqlServerText);
  CutStatementEnd(tokens);
  RemoveSchemaPrefixes(tokens);

  std::vector<const Node*> sig;
  for (const auto& t : tokens)
    if (t.kind != Tk::Space) sig.push_back(&t);
  if (sig.empty()) Refuse("consulta vazia");
  if (!IsWord(*sig[0], "SELECT")) Refuse("somente leituras (SELECT) são aceitas, recebido " + Upper(sig[0]->text));

  // SELECT NEXT VALUE FOR <sequence> AS <alias>
  if (sig.size() >= 2 && IsWord(*sig[1], "NEXT")) {
    size_t n = sig.size();
    if (n > 0 && IsPunct(*sig[n - 1], ";")) --n;
    if (n != 7 || !IsWord(*sig[2], "VALUE") || !IsWord(*sig[3], "FOR") ||
        sig[4]->kind != Tk::Word || !IsWord(*sig[5], "AS") ||
        !(sig[6]->kind == Tk::Word || sig[6]->kind == Tk::QIdent))
      Refuse("NEXT VALUE FOR fora da forma SELECT NEXT VALUE FOR <sequência> AS <nome>");
    TranslatedSql r;
    r.sequence = Upper(sig[4]->text);
    r.sequenceAlias = sig[6]->text;
    return r;
  }

  CheckTokens(tokens);
  size_t pos = 0;
  Seq tree = BuildTree(tokens, pos, 0);
  Translator tr(kindOf, widthOf);
  tr.Rewrite(tree);
  TranslatedSql r;
  r.sql = Trim(Emit(tree));
  return r;
}

}  // namespace central
