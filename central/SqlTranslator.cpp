#include "central/SqlTranslator.h"

#include <algorithm>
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
  auto push = [&](Tk k, std::string t) {
    if (k == Tk::Space && !out.empty() && out.back().kind == Tk::Space) return;
    Node n;
    n.kind = k;
    n.text = std::move(t);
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
      push(Tk::Space, " ");
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      auto end = s.find("*/", i + 2);
      if (end == std::string::npos) Refuse("comentário /* sem fim");
      i = end + 2;
      push(Tk::Space, " ");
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
      char close = c == '[' ? ']' : '"';
      auto end = s.find(close, i + 1);
      if (end == std::string::npos) Refuse("nome entre " + std::string(1, c) + " sem fim");
      push(Tk::QIdent, s.substr(i + 1, end - i - 1));
      i = end + 1;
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

void CheckTokens(std::vector<Node>& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const Node& n = t[i];
    if (n.kind == Tk::Word) {
      if (n.text[0] == '@') Refuse("variável " + n.text);
      if (n.text[0] == '#') Refuse("tabela temporária " + n.text);
      auto u = Upper(n.text);
      if (RefusedWords().count(u)) Refuse(u);
    } else if (n.kind == Tk::Punct && n.text == ";") {
      for (size_t j = i + 1; j < t.size(); ++j)
        if (t[j].kind != Tk::Space) Refuse("mais de um comando separado por ;");
      t.erase(t.begin() + static_cast<long>(i), t.end());
      return;
    } else if (n.kind == Tk::Punct && (n.text == "{" || n.text == "}" || n.text == "`")) {
      Refuse("caractere " + n.text);
    }
  }
}

// Texts 'dd.mm.yyyy' and 'dd.mm.yyyy hh:nn:ss' become ISO dates.
void ConvertDateLiterals(std::vector<Node>& t) {
  auto digits = [](const std::string& s, size_t p, size_t len) {
    if (p + len > s.size()) return false;
    for (size_t k = p; k < p + len; ++k)
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    return true;
  };
  for (auto& n : t) {
    if (n.kind != Tk::String) continue;
    const auto& s = n.text;
    if (!(s.size() == 10 || s.size() == 16 || s.size() == 19)) continue;
    if (!(digits(s, 0, 2) && s[2] == '.' && digits(s, 3, 2) && s[5] == '.' && digits(s, 6, 4)))
      continue;
    std::string iso = s.substr(6, 4) + "-" + s.substr(3, 2) + "-" + s.substr(0, 2);
    if (s.size() > 10) {
      if (s[10] != ' ' || !digits(s, 11, 2) || s[13] != ':' || !digits(s, 14, 2)) continue;
      iso += " " + s.substr(11, 5);
      if (s.size() == 19) {
        if (s[16] != ':' || !digits(s, 17, 2)) continue;
        iso += s.substr(16, 3);
      } else {
        iso += ":00";
      }
    }
    n.text = iso;
  }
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

std::string Emit(const Seq& seq) {
  std::string out;
  for (const auto& n : seq) {
    if (n.group) {
      out += "(" + Emit(n.kids) + ")";
      continue;
    }
    switch (n.kind) {
      case Tk::String: out += QuoteSqlText(n.text); break;
      case Tk::QIdent: out += "\"" + n.text + "\""; break;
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
    case TypeMap::Date: return Raw("date(" + expr + ")", ColumnKind::Date);
    case TypeMap::DateTime: return Raw("datetime(" + expr + ")", ColumnKind::Date);
    case TypeMap::Text: return Raw("CAST(" + expr + " AS TEXT)", ColumnKind::Text);
    case TypeMap::Integer: return Raw("CAST(" + expr + " AS INTEGER)", ColumnKind::Number);
    case TypeMap::Real: return Raw("CAST(" + expr + " AS REAL)", ColumnKind::Number);
    case TypeMap::None: break;
  }
  Refuse("conversão para o tipo " + Trim(typeText));
}

class Translator {
 public:
  explicit Translator(const ColumnKindFn& kindOf) : kindOf_(kindOf) {}

  void Rewrite(Seq& seq) {
    for (auto& n : seq)
      if (n.group) Rewrite(n.kids);
    RemoveNoLock(seq);
    RewriteTop(seq);
    RewriteFunctions(seq);
    RewriteNumberComparisons(seq);
    RewriteConcatenation(seq);
  }

 private:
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
        seq[i].text = "LENGTH";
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
    static const std::set<std::string> number = {"COUNT", "SUM", "AVG", "ABS", "ROUND", "LENGTH"};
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
        long p = PrevSig(seq, i);
        while (p >= 1 && IsPunct(seq[p], ".")) {
          if (first) *first = p - 1;
          p = PrevSig(seq, p - 1);
        }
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

  // "+" joins texts in SQL Server; SQLite joins them with "||".
  void RewriteConcatenation(Seq& seq) {
    struct Plus {
      long at, leftFirst, rightLast;
      bool text;
    };
    std::vector<Plus> pluses;
    for (long i = 0; i < static_cast<long>(seq.size()); ++i) {
      if (!IsPunct(seq[i], "+")) continue;
      long l = PrevSig(seq, i), r = NextSig(seq, i);
      if (l < 0 || r < 0) continue;
      long lf = l, rl = r;
      auto lk = OperandKindEndingAt(seq, l, &lf);
      auto rk = OperandKindStartingAt(seq, r, &rl);
      pluses.push_back({i, lf, rl, lk == ColumnKind::Text || rk == ColumnKind::Text});
    }
    // A chain a + b + c joins texts when any of its operands is a text.
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t k = 0; k + 1 < pluses.size(); ++k) {
        auto& a = pluses[k];
        auto& b = pluses[k + 1];
        if (a.rightLast != PrevSig(seq, b.at)) continue;
        if (a.text != b.text) {
          a.text = b.text = true;
          changed = true;
        }
      }
    }
    for (const auto& p : pluses)
      if (p.text) seq[p.at].text = "||";
  }

  const ColumnKindFn& kindOf_;
};

}  // namespace

std::string QuoteSqlText(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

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

TranslatedSql TranslateSql(const std::string& sqlServerText, const ColumnKindFn& kindOf) {
  auto tokens = Tokenize(sqlServerText);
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
  ConvertDateLiterals(tokens);
  size_t pos = 0;
  Seq tree = BuildTree(tokens, pos, 0);
  Translator tr(kindOf);
  tr.Rewrite(tree);
  TranslatedSql r;
  r.sql = Trim(Emit(tree));
  return r;
}

}  // namespace central
