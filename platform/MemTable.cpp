/*
 * Keeps a table of rows of TFieldValue in memory and shows it through view_, the positions in
 * rows_ of the rows that pass the filter, in sort order; the cursor indexes view_, never rows_
 * directly. A TField reads and writes one column: the current view row in browse state, the
 * buffer_ that Post copies into rows_ in edit or insert state, and the row in evalRow_ while a
 * filter is evaluated. Changes end in Notify, which handlers hear unless DisableControls holds
 * them back. The free conversion functions bring a value to each field family's stored form, and
 * FilterParser turns filter text into a FilterNode tree that RowVisible evaluates.
 */
#include "platform/MemTable.h"

#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cctype>

namespace platform {

namespace {

// Returned by reference when there is no current row, so it must outlive every call; a static
// object does.
const TFieldValue kNull{};

// Letter case ignored for ASCII and accented Latin letters alike.
std::string UpperText(const std::string& s) { return AnsiUpperCase(s); }

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  std::string cur;
  // The appended ';' flushes the last name; ';' and ',' both separate, blanks around names go and
  // empty names are dropped: "A; B,,C" gives A, B, C.
  for (char c : names + ";") {
    if (c == ';' || c == ',') {
      cur = Trim(cur);
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

std::string FloatText(double d) {
  // NaN and infinities come out as "0"; to_chars writes the shortest text that reads back to the
  // same double.
  if (std::isnan(d) || std::isinf(d)) return "0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

// Accepts "1234.5", "1234,5", "1.234,56" and "1,234.56".
bool TryParseFloat(const std::string& text, double& out) {
  std::string s = Trim(text);
  if (s.empty()) return false;
  auto lastDot = s.rfind('.');
  auto lastComma = s.rfind(',');
  // With both marks present, the one that appears last is the decimal point and every copy of the
  // other is removed: "1,234.56" loses its comma. With only commas, each becomes a dot, so "1,234"
  // reads 1.234, not 1234.
  if (lastDot != std::string::npos && lastComma != std::string::npos) {
    char thousands = lastDot > lastComma ? ',' : '.';
    s.erase(std::remove(s.begin(), s.end(), thousands), s.end());
  }
  std::replace(s.begin(), s.end(), ',', '.');
  // from_chars rejects a leading '+', so it is dropped here.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool TryParseInt(const std::string& text, std::int64_t& out) {
  std::string s = Trim(text);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  if (res.ec == std::errc() && res.ptr == s.data() + s.size()) return true;
  double d = 0;
  // A whole number written as a float is accepted: "1.234,00" gives 1234, while "2.5" fails. The
  // 9.2e18 bound keeps the cast inside int64.
  if (TryParseFloat(text, d) && std::nearbyint(d) == d && std::fabs(d) < 9.2e18) {
    out = static_cast<std::int64_t>(d);
    return true;
  }
  return false;
}

bool TryParseBool(const std::string& text, bool& out) {
  static const char* const kTrue[] = {"TRUE", "T", "S", "SIM", "Y", "YES", "1", "-1"};
  static const char* const kFalse[] = {"FALSE", "F", "N", "NAO", "NÃO", "NO", "0", ""};
  // Matched after trimming and upper-casing, so " sim " is true; empty text is false.
  const std::string u = UpperText(Trim(text));
  for (const char* t : kTrue)
    if (u == t) return out = true, true;
  for (const char* f : kFalse)
    if (u == f) return out = false, true;
  return false;
}

bool TryParseDateTime(const std::string& text, TDateTime& out) {
  const std::string s = Trim(text);
  // Empty text is day 0. Then ISO 8601, then TryStrToDateTime, then times alone in hh:nn:ss or
  // hh:nn, and last a bare number taken as a day count.
  if (s.empty()) return out = 0, true;
  if (TryISO8601ToDate(s, out)) return true;
  if (TryStrToDateTime(s, out)) return true;
  if (TryStrToDateTimeFmt(s, "hh:nn:ss", out) || TryStrToDateTimeFmt(s, "hh:nn", out)) return true;
  double d = 0;
  if (TryParseFloat(s, d)) return out = d, true;
  return false;
}

[[noreturn]] void ConvertFailure(const std::string& text, const char* what) {
  throw EConvertError("'" + text + "' não é " + what + " válido.");
}

// Four decimals: 1.23456 becomes 1.2346.
double RoundCurrency(double v) { return std::round(v * 10000.0) / 10000.0; }

// Whether a value is already in the stored form of its field (text in a
// text or blob field, a large integer in an integer field, a number in a
// float field but currency, a Boolean in a Boolean field): it is then kept
// as it is, without a copy.
bool Stored(const TFieldValue& v, TFieldType type) {
  // A null is stored form in every field. A double is never stored form in a currency field, which
  // must be rounded, nor in a date or time field, which CoerceValue checks and may truncate.
  if (std::holds_alternative<std::monostate>(v)) return true;
  if (std::holds_alternative<std::string>(v)) return IsTextType(type) || IsBlobType(type);
  if (std::holds_alternative<std::int64_t>(v)) return IsIntegerType(type);
  if (std::holds_alternative<bool>(v)) return type == TFieldType::ftBoolean;
  return IsFloatType(type) && type != TFieldType::ftCurrency;
}

}  // namespace

// ---------------------------------------------------------------- type families

bool IsTextType(TFieldType t) {
  return t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftMemo ||
         t == TFieldType::ftWideMemo;
}
bool IsIntegerType(TFieldType t) {
  return t == TFieldType::ftSmallint || t == TFieldType::ftShortint || t == TFieldType::ftInteger ||
         t == TFieldType::ftWord || t == TFieldType::ftLargeint || t == TFieldType::ftAutoInc;
}
bool IsFloatType(TFieldType t) {
  return t == TFieldType::ftFloat || t == TFieldType::ftSingle || t == TFieldType::ftBCD ||
         t == TFieldType::ftFMTBcd || t == TFieldType::ftCurrency;
}
bool IsDateTimeType(TFieldType t) {
  return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
         t == TFieldType::ftTimeStamp;
}
bool IsBlobType(TFieldType t) {
  return t == TFieldType::ftBlob || t == TFieldType::ftGraphic || t == TFieldType::ftStream;
}

// ---------------------------------------------------------------- conversions

std::string ValueAsString(const TFieldValue& v, TFieldType type) {
  if (std::holds_alternative<std::monostate>(v)) return {};
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  const double d = std::get<double>(v);
  // Doubles are written as dates or times by the field's type and as plain numbers otherwise.
  switch (type) {
    case TFieldType::ftDate: return DateToStr(d);
    case TFieldType::ftTime: return TimeToStr(d);
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return DateTimeToStr(d);
    default: return FloatText(d);
  }
}

std::int64_t ValueAsInt64(const TFieldValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return 0;
  if (auto i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  // Doubles round to nearest, halves away from zero: 2.5 gives 3. Blank text is 0; other text must
  // parse as a whole number or EConvertError is thrown.
  if (auto d = std::get_if<double>(&v)) return std::llround(*d);
  const std::string& s = std::get<std::string>(v);
  std::int64_t out = 0;
  if (Trim(s).empty()) return 0;
  if (!TryParseInt(s, out)) ConvertFailure(s, "um valor inteiro");
  return out;
}

double ValueAsFloat(const TFieldValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return 0;
  if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto d = std::get_if<double>(&v)) return *d;
  const std::string& s = std::get<std::string>(v);
  double out = 0;
  if (Trim(s).empty()) return 0;
  if (!TryParseFloat(s, out)) ConvertFailure(s, "um valor numérico");
  return out;
}

bool ValueAsBoolean(const TFieldValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return false;
  if (auto b = std::get_if<bool>(&v)) return *b;
  if (auto i = std::get_if<std::int64_t>(&v)) return *i != 0;
  if (auto d = std::get_if<double>(&v)) return *d != 0;
  const std::string& s = std::get<std::string>(v);
  bool out = false;
  // Text must be one of TryParseBool's words or EConvertError is thrown; blank text is in its
  // false list.
  if (!TryParseBool(s, out)) ConvertFailure(s, "um valor lógico");
  return out;
}

TDateTime ValueAsDateTime(const TFieldValue& v) {
  TDateTime d = 0;
  if (auto s = std::get_if<std::string>(&v)) {
    if (!TryParseDateTime(*s, d)) ConvertFailure(*s, "uma data válida e hora");
  } else if (std::holds_alternative<bool>(v)) {
    throw EConvertError("Um valor lógico não é uma data.");
  } else {
    // A null goes through ValueAsFloat and becomes day 0, which passes the range check.
    d = ValueAsFloat(v);
  }
  // A day count is a date only between 01/01/0001 and 31/12/9999: outside
  // that range it could not be written as a date again. A text read as a
  // number is such a count too.
  if (!std::isfinite(d) || d < -693593.0 || d >= 2958466.0)
    throw EConvertError("'" + ValueAsString(v, TFieldType::ftFloat) + "' não é uma data válida");
  return d;
}

TFieldValue CoerceValue(const TFieldValue& v, TFieldType type) {
  if (std::holds_alternative<std::monostate>(v)) return v;
  if (IsTextType(type) || IsBlobType(type)) {
    if (std::holds_alternative<std::string>(v)) return v;
    return ValueAsString(v, type);
  }
  if (IsIntegerType(type)) return ValueAsInt64(v);
  // Currency keeps four decimals.
  if (type == TFieldType::ftCurrency) return RoundCurrency(ValueAsFloat(v));
  if (IsFloatType(type)) return ValueAsFloat(v);
  if (type == TFieldType::ftBoolean) return ValueAsBoolean(v);
  if (IsDateTimeType(type)) {
    const TDateTime d = ValueAsDateTime(v);
    // A date keeps the whole day and a time only the fraction, made positive: -1.25 gives -1 as a
    // date and 0.25 as a time.
    if (type == TFieldType::ftDate) return std::trunc(d);
    if (type == TFieldType::ftTime) return std::fabs(d - std::trunc(d));
    return d;
  }
  return v;
}

TFieldValue CoerceValue(TFieldValue&& v, TFieldType type) {
  if (Stored(v, type)) return std::move(v);
  return CoerceValue(static_cast<const TFieldValue&>(v), type);
}

int CompareValues(const TFieldValue& a, const TFieldValue& b, bool caseInsensitive) {
  const bool an = std::holds_alternative<std::monostate>(a);
  const bool bn = std::holds_alternative<std::monostate>(b);
  // A null comes before any value and equals only another null.
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  const auto* as = std::get_if<std::string>(&a);
  const auto* bs = std::get_if<std::string>(&b);
  auto textCompare = [caseInsensitive](const std::string& x, const std::string& y) {
    int c = caseInsensitive ? UpperText(x).compare(UpperText(y)) : x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  };
  if (as && bs) return textCompare(*as, *bs);
  double x = 0, y = 0;
  // A text against a non-text is compared as numbers when the text parses as one ("10" against 9
  // gives 1); otherwise both sides are compared as text, so "abc" against 5 compares "abc" with
  // "5".
  if ((as && !TryParseFloat(*as, x)) || (bs && !TryParseFloat(*bs, y)))
    return textCompare(ValueAsString(a, TFieldType::ftString), ValueAsString(b, TFieldType::ftString));
  if (!as) x = ValueAsFloat(a);
  if (!bs) y = ValueAsFloat(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---------------------------------------------------------------- field defs

void TFieldDefs::Add(const std::string& name, TFieldType type, int size) {
  // Names clash when SameText says so, so "Id" and "ID" cannot both be declared.
  if (Find(name)) throw EDatabaseError("Campo '" + name + "' declarado mais de uma vez.");
  items_.push_back({name, type, size});
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
  for (const auto& d : items_)
    if (SameText(d.Name, name)) return &d;
  return nullptr;
}

// ---------------------------------------------------------------- fields

TField::TField(TMemTable& table, std::string name, TFieldType type, int size, int index)
    : DisplayLabel(name), table_(table), name_(std::move(name)), type_(type), size_(size), index_(index) {}

// Three sources in order: the row a filter is evaluating, the edit buffer during edit or insert,
// then the current view row, or kNull when there is none.
const TFieldValue& TField::Get() const {
  const TMemTable& t = table_;
  if (t.evalRow_ >= 0) return t.rows_[static_cast<std::size_t>(t.evalRow_)][index_];
  if (t.state_ == TDataSetState::dsEdit || t.state_ == TDataSetState::dsInsert) return t.buffer_[index_];
  const auto* row = t.CurrentRow();
  return row ? (*row)[index_] : kNull;
}

void TField::Put(TFieldValue v) {
  if (table_.state_ != TDataSetState::dsEdit && table_.state_ != TDataSetState::dsInsert)
    throw EDatabaseError("O conjunto de dados não está em modo de edição ou inserção (campo '" + name_ +
                         "').");
  // Coerced to the field's type before it is stored, so an integer field set from "42" holds 42,
  // and a bad text throws EConvertError with the buffer unchanged.
  table_.buffer_[index_] = CoerceValue(v, type_);
  table_.Notify(TMemTableChange::Record);
}

bool TField::IsNull() const { return std::holds_alternative<std::monostate>(Get()); }
void TField::Clear() { Put(TFieldValue{}); }
std::string TField::AsString() const { return ValueAsString(Get(), type_); }
int TField::AsInteger() const { return static_cast<int>(ValueAsInt64(Get())); }
std::int64_t TField::AsLargeInt() const { return ValueAsInt64(Get()); }
double TField::AsFloat() const { return ValueAsFloat(Get()); }
double TField::AsCurrency() const { return RoundCurrency(ValueAsFloat(Get())); }
bool TField::AsBoolean() const { return ValueAsBoolean(Get()); }
TDateTime TField::AsDateTime() const { return ValueAsDateTime(Get()); }
std::string TField::AsBytes() const { return ValueAsString(Get(), type_); }
TFieldValue TField::Value() const { return Get(); }

void TField::SetAsString(const std::string& v) { Put(v); }
void TField::SetAsInteger(int v) { Put(static_cast<std::int64_t>(v)); }
void TField::SetAsLargeInt(std::int64_t v) { Put(v); }
void TField::SetAsFloat(double v) { Put(v); }
void TField::SetAsCurrency(double v) { Put(RoundCurrency(v)); }
void TField::SetAsBoolean(bool v) { Put(v); }
void TField::SetAsBytes(const std::string& bytes) { Put(bytes); }
void TField::SetValue(const TFieldValue& v) { Put(v); }

void TField::SetAsDateTime(TDateTime v) {
  if (IsTextType(type_)) {
    // Text columns get a form the server and ValueAsDateTime read back.
    Put(FormatDateTime(v == std::trunc(v) ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", v));
    return;
  }
  Put(v);
}

// ---------------------------------------------------------------- table

struct TMemTable::FilterNode {
  // And and Or use left and right, Not only left; Compare uses op and literal, and negate turns
  // IsNull into IS NOT NULL and Like into NOT LIKE.
  enum class Kind { And, Or, Not, Compare, IsNull, Like } kind = Kind::Compare;
  std::shared_ptr<FilterNode> left, right;
  std::string field;
  std::string op;  // = <> < > <= >=
  TFieldValue literal;
  bool negate = false;
};

namespace {

// Small parser for filter expressions:
//   expr   := term { OR term }
//   term   := factor { AND factor }
//   factor := NOT factor | '(' expr ')' | name op literal | name IS [NOT] NULL | name [NOT] LIKE 'p'
class FilterParser {
 public:
  using FilterNode = TMemTable::FilterNode;
  using Node = std::shared_ptr<FilterNode>;
  // Reads the first token at once: the parser always holds one token of lookahead in tok_.
  explicit FilterParser(const std::string& text) : s_(text) { Advance(); }

  Node Parse() {
    Node n = Expr();
    // Anything left after a full expression, such as a stray ')', is an error.
    if (tok_.kind != Tok::End) Fail("texto inesperado '" + tok_.text + "'");
    return n;
  }

 private:
  enum class Tok { End, Name, String, Number, Op, LParen, RParen };
  struct Token {
    Tok kind = Tok::End;
    std::string text;
  };

  [[noreturn]] void Fail(const std::string& why) const {
    throw EDatabaseError("Filtro inválido \"" + s_ + "\": " + why + ".");
  }

  bool IsKeyword(const char* kw) const { return tok_.kind == Tok::Name && SameText(tok_.text, kw); }

  void Advance() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
      ++pos_;
    tok_ = {};
    if (pos_ >= s_.size()) return;
    const char c = s_[pos_];
    if (c == '(' || c == ')') {
      tok_ = {c == '(' ? Tok::LParen : Tok::RParen, std::string(1, c)};
      ++pos_;
    } else if (c == '\'' || c == '"') {
      std::string v;
      ++pos_;
      for (;;) {
        if (pos_ >= s_.size()) Fail("texto entre aspas sem fim");
        // The quote doubled inside the text stands for one quote: 'it''s' reads it's.
        if (s_[pos_] == c) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
            v += c;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        v += s_[pos_++];
      }
      tok_ = {Tok::String, v};
    } else if (c == '[') {
      auto e = s_.find(']', pos_);
      if (e == std::string::npos) Fail("nome de campo sem ']'");
      // Brackets allow names with blanks; the name is taken as written up to the first ']'.
      tok_ = {Tok::Name, s_.substr(pos_ + 1, e - pos_ - 1)};
      pos_ = e + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
      // A sign starts a number only at the start of a token; digits and dots follow, so "1e5"
      // stops before 'e', and "-" alone is a Number token that Literal rejects.
      std::size_t b = pos_++;
      while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) ++pos_;
      tok_ = {Tok::Number, s_.substr(b, pos_ - b)};
    } else if (c == '=' || c == '<' || c == '>' || c == '!') {
      std::size_t b = pos_++;
      // A second '=' or '>' is taken, then the pair is checked: "<>", "<=", ">=" and "!=" (kept as
      // "<>") pass, while "=>", "==" or a lone '!' fail.
      if (pos_ < s_.size() && (s_[pos_] == '=' || s_[pos_] == '>')) ++pos_;
      std::string op = s_.substr(b, pos_ - b);
      if (op == "!=") op = "<>";
      if (op != "=" && op != "<>" && op != "<" && op != ">" && op != "<=" && op != ">=") Fail("operador " + op);
      tok_ = {Tok::Op, op};
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      std::size_t b = pos_;
      // Names may hold dots and bytes from 0x80 up, so "t.Name" and accented names are one token;
      // keywords are Name tokens too.
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_' ||
                                  s_[pos_] == '.' || static_cast<unsigned char>(s_[pos_]) >= 0x80))
        ++pos_;
      tok_ = {Tok::Name, s_.substr(b, pos_ - b)};
    } else {
      Fail(std::string("caractere '") + c + "'");
    }
  }

  Node Binary(FilterNode::Kind kind, Node l, Node r) {
    auto n = std::make_shared<TMemTable::FilterNode>();
    n->kind = kind;
    n->left = std::move(l);
    n->right = std::move(r);
    return n;
  }

  Node Expr() {
    Node n = Term();
    // AND binds tighter than OR and both group to the left: "A=1 OR B=2 AND C=3" gives Or(A=1,
    // And(B=2, C=3)).
    while (IsKeyword("OR")) {
      Advance();
      n = Binary(FilterNode::Kind::Or, n, Term());
    }
    return n;
  }

  Node Term() {
    Node n = Factor();
    while (IsKeyword("AND")) {
      Advance();
      n = Binary(FilterNode::Kind::And, n, Factor());
    }
    return n;
  }

  TFieldValue Literal() {
    TFieldValue v;
    if (tok_.kind == Tok::String) {
      v = tok_.text;
    } else if (tok_.kind == Tok::Number) {
      std::int64_t i = 0;
      double d = 0;
      // No dot gives an int64 and a dot a double: "5" and "5.0" differ only in type.
      if (tok_.text.find('.') == std::string::npos && TryParseInt(tok_.text, i))
        v = i;
      else if (TryParseFloat(tok_.text, d))
        v = d;
      else
        Fail("número '" + tok_.text + "'");
    } else if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
      v = IsKeyword("TRUE");
    } else if (IsKeyword("NULL")) {
      v = std::monostate{};
    } else {
      Fail("valor esperado");
    }
    Advance();
    return v;
  }

  Node Factor() {
    // NOT takes the following factor only: "NOT A=1 AND B=2" gives And(Not(A=1), B=2).
    if (IsKeyword("NOT")) {
      Advance();
      return Binary(FilterNode::Kind::Not, Factor(), nullptr);
    }
    if (tok_.kind == Tok::LParen) {
      Advance();
      Node n = Expr();
      if (tok_.kind != Tok::RParen) Fail("falta ')'");
      Advance();
      return n;
    }
    if (tok_.kind != Tok::Name) Fail("nome de campo esperado");
    auto n = std::make_shared<TMemTable::FilterNode>();
    n->field = tok_.text;
    Advance();
    if (IsKeyword("IS")) {
      Advance();
      n->kind = FilterNode::Kind::IsNull;
      if (IsKeyword("NOT")) {
        n->negate = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail("NULL esperado");
      Advance();
      return n;
    }
    if (IsKeyword("NOT")) {
      n->negate = true;
      Advance();
      if (!IsKeyword("LIKE")) Fail("LIKE esperado");
    }
    if (IsKeyword("LIKE")) {
      Advance();
      n->kind = FilterNode::Kind::Like;
      if (tok_.kind != Tok::String) Fail("texto esperado após LIKE");
      n->literal = Literal();
      return n;
    }
    if (tok_.kind != Tok::Op) Fail("operador esperado após '" + n->field + "'");
    n->op = tok_.text;
    Advance();
    n->literal = Literal();
    if (std::holds_alternative<std::monostate>(n->literal)) {
      // "X = NULL" reads as "X IS NULL".
      n->kind = FilterNode::Kind::IsNull;
      // "X <> NULL" reads as X IS NOT NULL.
      n->negate = n->op == "<>";
    }
    return n;
  }

  std::string s_;
  std::size_t pos_ = 0;
  Token tok_;
};

// '%' matches any run of bytes, empty included, and '_' exactly one byte; there is no escape. At
// '%' each split of the rest is tried: "ABC" against "A%C" fails at k=1 and matches at k=2.
bool LikeMatch(const std::string& text, std::size_t ti, const std::string& pat, std::size_t pi) {
  while (pi < pat.size()) {
    if (pat[pi] == '%') {
      for (std::size_t k = ti; k <= text.size(); ++k)
        if (LikeMatch(text, k, pat, pi + 1)) return true;
      return false;
    }
    if (ti >= text.size()) return false;
    if (pat[pi] != '_' && pat[pi] != text[ti]) return false;
    ++ti;
    ++pi;
  }
  return ti == text.size();
}

}  // namespace

TMemTable::TMemTable() = default;
TMemTable::~TMemTable() = default;

void TMemTable::CheckActive() const {
  if (!Active()) throw EDatabaseError("Operação não permitida em um conjunto de dados fechado.");
}

void TMemTable::BuildFields(const std::vector<TFieldDef>& defs) {
  fields_.clear();
  // One counter per column, each starting at 1; only ftAutoInc columns use theirs.
  autoIncNext_.assign(defs.size(), 1);
  for (std::size_t i = 0; i < defs.size(); ++i) {
    // Each name is checked against all earlier ones ignoring case, as FieldByName looks them up.
    for (std::size_t j = 0; j < i; ++j)
      if (SameText(defs[j].Name, defs[i].Name))
        throw EDatabaseError("Campo '" + defs[i].Name + "' declarado mais de uma vez.");
    // Each field's index is its position in defs, which is also its position in every row.
    fields_.push_back(std::unique_ptr<TField>(
        new TField(*this, defs[i].Name, defs[i].DataType, defs[i].Size, static_cast<int>(i))));
  }
}

void TMemTable::Open() {
  // Opening an open table does nothing and keeps its rows.
  if (Active()) return;
  BuildFields(fieldDefs_.Items());
  rows_.clear();
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  RebuildView();
  Notify(TMemTableChange::Structure);
}

void TMemTable::Close() {
  if (!Active()) return;
  // Fields are owned here, so a TField pointer or reference taken before Close no longer refers to
  // a field afterwards.
  fields_.clear();
  rows_.clear();
  view_.clear();
  buffer_.clear();
  cursor_ = -1;
  eof_ = bof_ = true;
  state_ = TDataSetState::dsInactive;
  Notify(TMemTableChange::Structure);
}

TField* TMemTable::FindField(const std::string& name) {
  for (auto& f : fields_)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

const TField* TMemTable::FindField(const std::string& name) const {
  return const_cast<TMemTable*>(this)->FindField(name);
}

TField& TMemTable::FieldByName(const std::string& name) {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError("Campo '" + name + "' não encontrado.");
}

const TField& TMemTable::FieldByName(const std::string& name) const {
  return const_cast<TMemTable*>(this)->FieldByName(name);
}

const TMemTable::Row* TMemTable::CurrentRow() const {
  // cursor_ is a view position; view_ maps it to the row in rows_.
  if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size())) return nullptr;
  return &rows_[view_[static_cast<std::size_t>(cursor_)]];
}

void TMemTable::Notify(TMemTableChange c) {
  // While disabled only the fact of a change is kept; EnableControls then sends one Structure,
  // whatever kinds were held back.
  if (disableCount_ > 0) {
    pendingNotify_ = true;
    return;
  }
  auto handlers = handlers_;  // a handler may add or remove handlers
  for (auto& h : handlers) h.second(c);
}

int TMemTable::AddChangeHandler(TChangeHandler h) {
  handlers_.emplace_back(nextHandlerId_, std::move(h));
  // Ids only grow, so a removed id is never given again; removing an unknown id does nothing.
  return nextHandlerId_++;
}

void TMemTable::RemoveChangeHandler(int id) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](auto& h) { return h.first == id; }),
                  handlers_.end());
}

void TMemTable::DisableControls() { ++disableCount_; }

void TMemTable::EnableControls() {
  // Calls at zero are ignored, so the count never goes below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingNotify_) {
    pendingNotify_ = false;
    Notify(TMemTableChange::Structure);
  }
}

// ---------------------------------------------------------------- view

void TMemTable::ResolveSortKeys() {
  sortKeys_.clear();
  for (std::string name : SplitNames(indexFieldNames_)) {
    bool desc = false;
    auto colon = name.find(':');
    if (colon != std::string::npos) {
      // Any 'D' after the colon, in either case, sorts descending: "Total:D" and "Total:desc" both
      // do. Unknown names are skipped here; SetIndexFieldNames rejects them while the table is
      // open.
      desc = UpperText(name.substr(colon + 1)).find('D') != std::string::npos;
      name = Trim(name.substr(0, colon));
    }
    if (const TField* f = FindField(name)) sortKeys_.push_back({static_cast<std::size_t>(f->Index()), desc});
  }
}

int TMemTable::CompareRows(std::size_t a, std::size_t b) const {
  for (const auto& k : sortKeys_) {
    // The first key that differs decides. Nulls sort first ascending and last descending.
    int c = CompareValues(rows_[a][k.col], rows_[b][k.col]);
    if (c != 0) return k.descending ? -c : c;
  }
  return 0;
}

bool TMemTable::RowVisible(std::size_t row) const {
  if (!filtered_ || (!filterTree_ && !filterPredicate_)) return true;
  // The guard sets evalRow_ back to -1 even when the predicate or a field lookup throws, so
  // TField::Get returns to the current row.
  struct Guard {
    long& r;
    ~Guard() { r = -1; }
  } guard{evalRow_};
  evalRow_ = static_cast<long>(row);
  // The predicate reads fields through TField::Get, which sees this row through evalRow_; a row
  // must pass both the predicate and the tree.
  if (filterPredicate_ && !filterPredicate_(*this)) return false;
  if (!filterTree_) return true;

  const bool ci = filterCaseInsensitive_;
  std::function<bool(const FilterNode&)> eval = [&](const FilterNode& n) -> bool {
    switch (n.kind) {
      case FilterNode::Kind::And: return eval(*n.left) && eval(*n.right);
      case FilterNode::Kind::Or: return eval(*n.left) || eval(*n.right);
      case FilterNode::Kind::Not: return !eval(*n.left);
      default: break;
    }
    // Each node looks its field up by name for each row; a name the table lacks throws
    // EDatabaseError out of RebuildView.
    const TField& f = FieldByName(n.field);
    const TFieldValue& v = rows_[row][f.Index()];
    const bool isNull = std::holds_alternative<std::monostate>(v);
    if (n.kind == FilterNode::Kind::IsNull) return isNull != n.negate;
    if (n.kind == FilterNode::Kind::Like) {
      std::string text = ValueAsString(v, f.DataType());
      std::string pat = std::get<std::string>(n.literal);
      if (ci) text = UpperText(text), pat = UpperText(pat);
      // A null field never matches LIKE, not even NOT LIKE.
      return !isNull && LikeMatch(text, 0, pat, 0) != n.negate;
    }
    // A null field fails every comparison, "<>" included; only IS NULL finds it.
    if (isNull) return false;
    TFieldValue lit = n.literal;
    if (auto s = std::get_if<std::string>(&lit); s && (n.op == "=" || n.op == "<>") && !s->empty() &&
                                                  s->back() == '*') {
      // 'AB*' matches every text that starts with AB.
      std::string prefix = s->substr(0, s->size() - 1);
      std::string text = ValueAsString(v, f.DataType());
      if (ci) prefix = UpperText(prefix), text = UpperText(text);
      // With "<>" the result flips: it keeps texts that do not start with the prefix.
      return (text.compare(0, prefix.size(), prefix) == 0) == (n.op == "=");
    }
    // A text literal against a non-text field is converted first, so an integer field compares
    // with '12' as a number.
    if (!IsTextType(f.DataType()) && std::holds_alternative<std::string>(lit)) {
      try {
        lit = CoerceValue(lit, f.DataType());
      } catch (const EConvertError&) {
        // Compared as text below.
      }
    }
    const int c = CompareValues(v, lit, ci);
    if (n.op == "=") return c == 0;
    if (n.op == "<>") return c != 0;
    if (n.op == "<") return c < 0;
    if (n.op == ">") return c > 0;
    if (n.op == "<=") return c <= 0;
    return c >= 0;
  };
  return eval(*filterTree_);
}

void TMemTable::RebuildView(long keepRow) {
  view_.clear();
  // Rows enter the view in rows_ order, and the stable sort keeps that order among equal keys.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (RowVisible(i)) view_.push_back(i);
  ResolveSortKeys();
  if (!sortKeys_.empty())
    std::stable_sort(view_.begin(), view_.end(), [this](std::size_t a, std::size_t b) { return CompareRows(a, b) < 0; });
  cursor_ = view_.empty() ? -1 : 0;
  // The kept row gets the cursor back at its new place; when it is filtered out the cursor stays
  // on the first row.
  if (keepRow >= 0) {
    auto it = std::find(view_.begin(), view_.end(), static_cast<std::size_t>(keepRow));
    if (it != view_.end()) cursor_ = static_cast<int>(it - view_.begin());
  }
  bof_ = cursor_ <= 0;
  eof_ = view_.empty();
}

void TMemTable::SetCursor(int pos) {
  cursor_ = pos;
  // Landing on a row clears both bof_ and eof_ unless the view is empty.
  bof_ = eof_ = view_.empty();
  Notify(TMemTableChange::Cursor);
}

// ---------------------------------------------------------------- cursor

void TMemTable::CheckBrowseMode() {
  CheckActive();
  // Moving or reshaping the table posts a pending edit or insert rather than dropping it.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) Post();
}

void TMemTable::First() {
  CheckBrowseMode();
  cursor_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  Notify(TMemTableChange::Cursor);
}

void TMemTable::Last() {
  CheckBrowseMode();
  cursor_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  Notify(TMemTableChange::Cursor);
}

void TMemTable::Next() {
  CheckBrowseMode();
  // At the last row the cursor stays and eof_ turns on; Prior mirrors this at the first row with
  // bof_.
  if (cursor_ + 1 < static_cast<int>(view_.size())) {
    ++cursor_;
    bof_ = eof_ = false;
  } else {
    eof_ = true;
  }
  Notify(TMemTableChange::Cursor);
}

void TMemTable::Prior() {
  CheckBrowseMode();
  if (cursor_ > 0) {
    --cursor_;
    bof_ = eof_ = false;
  } else {
    bof_ = true;
  }
  Notify(TMemTableChange::Cursor);
}

int TMemTable::RecordCount() const { return Active() ? static_cast<int>(view_.size()) : 0; }

int TMemTable::RecNo() const {
  // During insert the new row counts one past the last; an empty view gives 0.
  if (state_ == TDataSetState::dsInsert) return static_cast<int>(view_.size()) + 1;
  return cursor_ + 1;
}

void TMemTable::SetRecNo(int recNo) {
  CheckBrowseMode();
  // recNo is 1-based over the visible rows.
  if (recNo < 1 || recNo > static_cast<int>(view_.size()))
    throw EDatabaseError("Registro " + std::to_string(recNo) + " fora do conjunto de dados.");
  SetCursor(recNo - 1);
}

// ---------------------------------------------------------------- editing

void TMemTable::Append() {
  CheckBrowseMode();
  // The new row starts all null, and Post always appends it to rows_; the sort decides where it
  // shows.
  buffer_.assign(fields_.size(), TFieldValue{});
  state_ = TDataSetState::dsInsert;
  Notify(TMemTableChange::Record);
}

void TMemTable::Edit() {
  CheckActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  const Row* row = CurrentRow();
  // With no current row, editing begins an insert instead.
  if (!row) {
    Append();
    return;
  }
  // Edits go to this copy, so the stored row is unchanged until Post, and Cancel needs only drop
  // it.
  buffer_ = *row;
  state_ = TDataSetState::dsEdit;
  Notify(TMemTableChange::Record);
}

void TMemTable::RaiseAutoInc(const Row& row) {
  for (std::size_t c = 0; c < row.size() && c < fields_.size(); ++c)
    if (auto i = std::get_if<std::int64_t>(&row[c]); i && fields_[c]->DataType() == TFieldType::ftAutoInc)
      autoIncNext_[c] = std::max(autoIncNext_[c], *i + 1);
}

void TMemTable::Post() {
  CheckActive();
  long keep = -1;
  if (state_ == TDataSetState::dsInsert) {
    // Only null auto-increment fields get the counter; RaiseAutoInc then moves it past whatever
    // the row holds. With the counter at 1, a null field gets 1 and the counter goes to 2; an
    // explicit 10 moves it to 11.
    for (std::size_t c = 0; c < fields_.size(); ++c)
      if (fields_[c]->DataType() == TFieldType::ftAutoInc && std::holds_alternative<std::monostate>(buffer_[c]))
        buffer_[c] = autoIncNext_[c];
    RaiseAutoInc(buffer_);
    rows_.push_back(std::move(buffer_));
    keep = static_cast<long>(rows_.size() - 1);
  } else if (state_ == TDataSetState::dsEdit) {
    const auto pos = static_cast<std::size_t>(cursor_);
    const std::size_t at = view_[pos];
    rows_[at] = std::move(buffer_);
    buffer_.clear();
    // Browse state comes before KeepsPlace and Notify: Get reads buffer_ in edit state, and
    // buffer_ is now empty.
    state_ = TDataSetState::dsBrowse;
    if (KeepsPlace(pos)) {
      // The view stays as it is: only this row's values changed.
      bof_ = cursor_ <= 0;
      eof_ = false;
      Notify(TMemTableChange::Record);
      return;
    }
    keep = static_cast<long>(at);
  } else {
    return;
  }
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  // The view is rebuilt keeping the posted row; if the filter now hides it, the cursor goes to the
  // first row.
  RebuildView(keep);
  Notify(TMemTableChange::Structure);
}

// Whether the row at view position `pos`, just changed, stands where a view
// built again would put it: it still passes the filter and its sort keys
// still fall between its neighbours' (ties in the order of insertion, as
// the stable sort leaves them). A filter predicate may read more than the
// row, so a table filtered by one is always viewed again.
bool TMemTable::KeepsPlace(std::size_t pos) const {
  const std::size_t at = view_[pos];
  if (filtered_ && filterPredicate_) return false;
  if (!RowVisible(at)) return false;
  if (sortKeys_.empty()) return true;
  auto before = [this](std::size_t a, std::size_t b) {
    const int c = CompareRows(a, b);
    return c < 0 || (c == 0 && a < b);
  };
  // Sorted by name, view A, C, E: C changed to D still lies between its neighbours and stays;
  // changed to F it must move.
  if (pos > 0 && !before(view_[pos - 1], at)) return false;
  return pos + 1 >= view_.size() || before(at, view_[pos + 1]);
}

void TMemTable::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  Notify(TMemTableChange::Record);
}

void TMemTable::Delete() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    // An unposted insert has no row yet, so deleting it only cancels.
    Cancel();
    return;
  }
  // A pending edit is discarded, not posted, before its row goes.
  Cancel();
  if (!CurrentRow()) throw EDatabaseError("Não é possível excluir: o conjunto de dados está vazio.");
  const int pos = cursor_;
  const bool wasLast = pos == static_cast<int>(view_.size()) - 1;
  // Removing from rows_ shifts every later index, so the whole view is built again.
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(view_[static_cast<std::size_t>(pos)]));
  RebuildView();
  // The cursor keeps its view position, moved back when it fell off the end: deleting position 2
  // of 3 rows leaves it on 1 with eof_ on.
  cursor_ = view_.empty() ? -1 : std::min(pos, static_cast<int>(view_.size()) - 1);
  bof_ = cursor_ <= 0;
  eof_ = view_.empty() || wasLast;
  Notify(TMemTableChange::Structure);
}

void TMemTable::SetFieldOfVisibleRows(const std::string& fieldName, const TFieldValue& value) {
  CheckBrowseMode();
  const TField& f = FieldByName(fieldName);
  // Converted once for all rows, so a bad value throws before any row changes.
  const TFieldValue stored = CoerceValue(value, f.DataType());
  const auto col = static_cast<std::size_t>(f.Index());
  // Only visible rows change; rows the filter hides keep their value. The rebuild then puts the
  // cursor on the first row.
  for (std::size_t at : view_) rows_[at][col] = stored;
  RebuildView();
  Notify(TMemTableChange::Structure);
}

void TMemTable::EmptyDataSet() {
  CheckActive();
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  // Auto-increment counters keep their values, so new rows go on from the last number.
  rows_.clear();
  RebuildView();
  Notify(TMemTableChange::Structure);
}

// ---------------------------------------------------------------- locate

bool TMemTable::Locate(const std::string& fieldNames, const std::vector<TFieldValue>& values,
                       TLocateOptions options) {
  CheckBrowseMode();
  const auto names = SplitNames(fieldNames);
  // One value per name; an unknown name throws before any row is read.
  if (names.size() != values.size())
    throw EDatabaseError("Locate: " + std::to_string(names.size()) + " campos para " +
                         std::to_string(values.size()) + " valores.");
  std::vector<const TField*> fields;
  for (const auto& n : names) fields.push_back(&FieldByName(n));

  auto matches = [&](const Row& row) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const TField& f = *fields[k];
      const TFieldValue& v = row[f.Index()];
      const TFieldValue& key = values[k];
      // A null key matches only a null field.
      if (std::holds_alternative<std::monostate>(key)) {
        if (!std::holds_alternative<std::monostate>(v)) return false;
        continue;
      }
      if (std::holds_alternative<std::monostate>(v)) return false;
      // Text fields and partial keys compare as text; PartialKey needs the field to start with the
      // key, so an integer 1234 matches key "12".
      if (IsTextType(f.DataType()) || options.PartialKey) {
        std::string a = ValueAsString(v, f.DataType());
        std::string b = ValueAsString(key, f.DataType());
        if (options.CaseInsensitive) a = UpperText(a), b = UpperText(b);
        if (options.PartialKey ? a.compare(0, b.size(), b) != 0 : a != b) return false;
        continue;
      }
      TFieldValue typedKey = key;
      // A key that cannot be converted to the field's type matches no row instead of throwing.
      try {
        typedKey = CoerceValue(key, f.DataType());
      } catch (const EConvertError&) {
        return false;
      }
      if (CompareValues(v, typedKey, options.CaseInsensitive) != 0) return false;
    }
    return true;
  };
  // The search runs in view order from the top; hidden rows are never found, and the cursor moves
  // only on a match.
  for (std::size_t i = 0; i < view_.size(); ++i) {
    if (matches(rows_[view_[i]])) {
      SetCursor(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

bool TMemTable::Locate(const std::string& fieldName, const TFieldValue& value, TLocateOptions options) {
  return Locate(fieldName, std::vector<TFieldValue>{value}, options);
}

// ---------------------------------------------------------------- filter and sort

void TMemTable::SetOnFilterRecord(TFilterPredicate p) {
  filterPredicate_ = std::move(p);
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    Notify(TMemTableChange::Structure);
  }
}

void TMemTable::SetFilter(const std::string& expression) {
  std::shared_ptr<FilterNode> tree;
  // Parsing comes before any assignment, so an invalid expression throws and the previous filter
  // stays; blank text gives no tree, and every row passes.
  if (!Trim(expression).empty()) tree = FilterParser(expression).Parse();
  filterTree_ = std::move(tree);
  filterText_ = expression;
  // Only an open, filtered table rebuilds its view now; otherwise the filter waits for SetFiltered
  // or Open.
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    Notify(TMemTableChange::Structure);
  }
}

void TMemTable::SetFilterCaseInsensitive(bool on) {
  filterCaseInsensitive_ = on;
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView();
    Notify(TMemTableChange::Structure);
  }
}

void TMemTable::SetFiltered(bool on) {
  if (Active()) CheckBrowseMode();
  filtered_ = on;
  if (Active()) {
    RebuildView();
    Notify(TMemTableChange::Structure);
  }
}

void TMemTable::SetIndexFieldNames(const std::string& names) {
  // Kept even while closed; ResolveSortKeys applies the names at Open and skips those it cannot
  // find.
  indexFieldNames_ = names;
  if (!Active()) return;
  CheckBrowseMode();
  for (std::string name : SplitNames(names)) {
    name = Trim(name.substr(0, name.find(':')));
    FieldByName(name);  // an unknown field is an error while the table is open
  }
  const Row* row = CurrentRow();
  // The current row is kept by its index in rows_, so the cursor follows it to its sorted place.
  RebuildView(row ? static_cast<long>(view_[static_cast<std::size_t>(cursor_)]) : -1);
  Notify(TMemTableChange::Structure);
}

// ---------------------------------------------------------------- bulk access

const TFieldValue& TMemTable::Cell(int row, std::size_t col) const {
  // row is a view position; at() throws std::out_of_range for positions or columns that do not
  // exist.
  return rows_.at(view_.at(static_cast<std::size_t>(row))).at(col);
}

std::string TMemTable::CellText(int row, std::size_t col) const {
  return ValueAsString(Cell(row, col), fields_.at(col)->DataType());
}

namespace {

// Brings every row to the stored form of its fields; nothing is changed when
// a row does not fit.
void CoerceRows(std::vector<std::vector<TFieldValue>>& rows, const std::vector<TFieldType>& types) {
  for (auto& r : rows) {
    if (r.size() != types.size()) throw EDatabaseError("Linha com número de valores diferente do de campos.");
    for (std::size_t c = 0; c < r.size(); ++c)
      if (!Stored(r[c], types[c])) r[c] = CoerceValue(r[c], types[c]);
  }
}

}  // namespace

void TMemTable::Load(const std::vector<TFieldDef>& fields, std::vector<std::vector<TFieldValue>> rows) {
  std::vector<TFieldType> types;
  for (const auto& f : fields) types.push_back(f.DataType);
  // rows is this function's own vector, so a row of the wrong length throws before the table
  // changes.
  CoerceRows(rows, types);
  Adopt(fields, std::move(rows));
}

// Takes `rows`, already in the stored form of `fields`, as the content.
void TMemTable::Adopt(const std::vector<TFieldDef>& fields, std::vector<Row> rows) {
  // The same fields again (a declared table read once more): keep the field
  // objects, so references callers hold stay valid.
  bool same = Active() && fields.size() == fields_.size();
  for (std::size_t i = 0; same && i < fields.size(); ++i)
    same = fields_[i]->FieldName() == fields[i].Name && fields_[i]->DataType() == fields[i].DataType &&
           fields_[i]->Size() == fields[i].Size;
  // Otherwise fields are built anew, which also restarts every auto-increment counter at 1.
  if (!same) BuildFields(fields);
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  rows_ = std::move(rows);
  if (std::any_of(fields.begin(), fields.end(), [](const TFieldDef& f) { return f.DataType == TFieldType::ftAutoInc; }))
    for (const auto& r : rows_) RaiseAutoInc(r);
  RebuildView();
  Notify(TMemTableChange::Structure);
}

void TMemTable::LoadRows(std::vector<std::vector<TFieldValue>> rows) {
  if (!Active()) {
    // A closed table loads against its declared fields, and Adopt leaves it in browse state.
    Load(fieldDefs_.Items(), std::move(rows));
    return;
  }
  std::vector<TFieldType> types;
  // An open table keeps its field objects and coerces the rows to their current types.
  for (const auto& f : fields_) types.push_back(f->DataType());
  CoerceRows(rows, types);
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  rows_ = std::move(rows);
  // Counters are only raised here, never reset, since the fields stay.
  for (const auto& r : rows_) RaiseAutoInc(r);
  RebuildView();
  Notify(TMemTableChange::Structure);
}

}  // namespace platform
