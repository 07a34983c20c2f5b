#include "central/CentralDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "central/SchemaUpgrade.h"
#include "platform/Base64.h"

namespace central {

extern const char kCentralSchema[];

namespace {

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

int CompareBytes(const std::string& a, const std::string& b) {
  int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CompareFolded(void*, int la, const void* a, int lb, const void* b) {
  auto fa = FoldCase(std::string(static_cast<const char*>(a), la));
  auto fb = FoldCase(std::string(static_cast<const char*>(b), lb));
  int c = CompareBytes(BaseLetters(fa), BaseLetters(fb));
  return c != 0 ? c : CompareBytes(fa, fb);
}

bool LikeMatch(const std::vector<std::uint32_t>& p, size_t pi, const std::vector<std::uint32_t>& s,
               size_t si, std::uint32_t esc) {
  while (pi < p.size()) {
    auto c = p[pi];
    if (c == esc && pi + 1 < p.size()) {
      if (si >= s.size() || s[si] != p[pi + 1]) return false;
      pi += 2;
      ++si;
    } else if (c == '%') {
      while (pi < p.size() && p[pi] == '%') ++pi;
      if (pi == p.size()) return true;
      for (size_t k = si; k <= s.size(); ++k)
        if (LikeMatch(p, pi, s, k, esc)) return true;
      return false;
    } else if (c == '_') {
      if (si >= s.size()) return false;
      ++pi;
      ++si;
    } else {
      if (si >= s.size() || s[si] != c) return false;
      ++pi;
      ++si;
    }
  }
  return si == s.size();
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
  sqlite3_result_int(ctx, LikeMatch(pattern, 0, subject, 0, esc) ? 1 : 0);
}

ColumnKind KindOfDecl(const std::string& decl) {
  if (decl.find("CHAR") != std::string::npos || decl.find("TEXT") != std::string::npos)
    return ColumnKind::Text;
  if (decl.find("DATE") != std::string::npos || decl.find("TIME") != std::string::npos)
    return ColumnKind::Date;
  if (decl.find("BLOB") != std::string::npos) return ColumnKind::Blob;
  return ColumnKind::Number;
}

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

[[noreturn]] void Fail(int status, const std::string& msg) { throw CentralError(status, "ERRO: " + msg); }

void Prepare(sqlite3* db, const std::string& sql, Statement& s) {
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s.st, nullptr) != SQLITE_OK)
    Fail(400, sqlite3_errmsg(db));
}

bool IsDeclDate(const std::string& decl) {
  return decl.find("DATE") != std::string::npos && decl.find("DATETIME") == std::string::npos;
}

nlohmann::ordered_json Rows(sqlite3* db, sqlite3_stmt* st) {
  auto rows = nlohmann::ordered_json::array();
  int n = sqlite3_column_count(st);
  for (;;) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) Fail(500, sqlite3_errmsg(db));
    nlohmann::ordered_json row = nlohmann::ordered_json::object();
    for (int i = 0; i < n; ++i) {
      const char* d = sqlite3_column_decltype(st, i);
      std::string decl = d ? Upper(d) : std::string();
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
          std::string t(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                        sqlite3_column_bytes(st, i));
          if (IsDeclDate(decl) && t.size() > 10) t.resize(10);
          v = t;
        }
      }
      row[sqlite3_column_name(st, i)] = std::move(v);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Date and time texts in the forms the program writes, stored as
// "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" or "hh:nn:ss" by column type.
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
  bool isTime = decl.find("TIME") != std::string::npos && decl.find("DATETIME") == std::string::npos;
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

size_t Utf8Length(const std::string& s) { return CodePoints(s).size(); }

void Bind(sqlite3_stmt* st, int idx, const ColumnInfo& col, const nlohmann::json& v) {
  using nlohmann::json;
  auto bad = [&](const std::string& why) {
    Fail(400, "valor inválido para o campo " + col.name + ": " + why);
  };
  switch (v.type()) {
    case json::value_t::null: sqlite3_bind_null(st, idx); return;
    case json::value_t::boolean: sqlite3_bind_int(st, idx, v.get<bool>() ? 1 : 0); return;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      if (col.kind == ColumnKind::Blob || col.kind == ColumnKind::Date) bad("número");
      if (col.kind == ColumnKind::Text) {
        auto t = v.dump();
        sqlite3_bind_text(st, idx, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_int64(st, idx, v.get<std::int64_t>());
      }
      return;
    case json::value_t::number_float:
      if (col.kind != ColumnKind::Number) bad("número");
      sqlite3_bind_double(st, idx, v.get<double>());
      return;
    case json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (col.kind == ColumnKind::Blob) {
        std::string bytes;
        if (!platform::TryDecodeBase64(s, bytes)) bad("Base64 inválido");
        sqlite3_bind_blob(st, idx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return;
      }
      if (col.kind == ColumnKind::Date || col.kind == ColumnKind::Number) {
        if (s.empty()) {
          sqlite3_bind_null(st, idx);
          return;
        }
      }
      if (col.kind == ColumnKind::Date) {
        std::string norm;
        if (!NormalizeDate(s, col.declType, norm)) bad("data \"" + s + "\"");
        sqlite3_bind_text(st, idx, norm.c_str(), static_cast<int>(norm.size()), SQLITE_TRANSIENT);
        return;
      }
      if (col.kind == ColumnKind::Number) {
        std::string num = s;
        for (auto& c : num)
          if (c == ',') c = '.';
        char* end = nullptr;
        double dv = std::strtod(num.c_str(), &end);
        if (end == num.c_str() || *end != '\0') bad("número \"" + s + "\"");
        if (num.find_first_of(".eE") == std::string::npos)
          sqlite3_bind_int64(st, idx, std::strtoll(num.c_str(), nullptr, 10));
        else
          sqlite3_bind_double(st, idx, dv);
        return;
      }
      if (col.width > 0 && Utf8Length(s) > static_cast<size_t>(col.width))
        bad("texto maior que " + std::to_string(col.width) + " caracteres");
      sqlite3_bind_text(st, idx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      return;
    }
    default: bad("objeto ou lista");
  }
}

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

class CentralDatabase::Lease {
 public:
  explicit Lease(CentralDatabase& owner) : owner_(owner), db_(owner.Acquire()) {}
  ~Lease() { owner_.Release(db_); }
  sqlite3* get() const { return db_; }

 private:
  CentralDatabase& owner_;
  sqlite3* db_;
};

CentralDatabase::CentralDatabase(const std::filesystem::path& file) : path_(file.string()) {
  sqlite3* db = OpenConnection();
  char* err = nullptr;
  std::string setup = "PRAGMA journal_mode=WAL;";
  setup += kCentralSchema;
  std::string msg;
  try {
    UpgradeSchema(db, kCentralSchema);
  } catch (const std::exception& e) {
    msg = e.what();
  }
  if (msg.empty() && sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    msg = err ? err : "?";
    sqlite3_free(err);
  }
  if (!msg.empty()) {
    sqlite3_close(db);
    throw std::runtime_error("não foi possível preparar o banco " + path_ + ": " + msg);
  }
  LoadTables(db);
  Release(db);
}

CentralDatabase::~CentralDatabase() {
  for (auto* db : all_) sqlite3_close_v2(db);
}

sqlite3* CentralDatabase::OpenConnection() {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path_.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : "sem memória";
    sqlite3_close(db);
    throw std::runtime_error("não foi possível abrir o banco " + path_ + ": " + msg);
  }
  sqlite3_busy_timeout(db, 30000);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, CompareFolded);
  sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                          nullptr, nullptr);
  sqlite3_create_function(db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                          nullptr, nullptr);
  std::lock_guard<std::mutex> lock(poolMutex_);
  all_.push_back(db);
  return db;
}

sqlite3* CentralDatabase::Acquire() {
  {
    std::lock_guard<std::mutex> lock(poolMutex_);
    if (!idle_.empty()) {
      auto* db = idle_.back();
      idle_.pop_back();
      return db;
    }
  }
  return OpenConnection();
}

void CentralDatabase::Release(sqlite3* db) {
  std::lock_guard<std::mutex> lock(poolMutex_);
  idle_.push_back(db);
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
      if (c.declType.find("CHAR") != std::string::npos) {
        auto p = c.declType.find('(');
        if (p != std::string::npos) c.width = std::atoi(c.declType.c_str() + p + 1);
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

nlohmann::ordered_json CentralDatabase::Read(const std::string& sqlServerText) {
  TranslatedSql t;
  try {
    t = TranslateSql(sqlServerText, [this](const std::string& c) { return KindOf(c); });
  } catch (const SqlTranslationError& e) {
    Fail(400, e.what());
  }
  if (t.sequence) {
    auto row = nlohmann::ordered_json::object();
    row[t.sequenceAlias] = NextValue(*t.sequence);
    return nlohmann::ordered_json::array({row});
  }
  return Query(t.sql);
}

nlohmann::ordered_json CentralDatabase::Query(const std::string& sql, const std::vector<std::string>& params) {
  Lease lease(*this);
  Statement s;
  Prepare(lease.get(), sql, s);
  if (!sqlite3_stmt_readonly(s.st)) Fail(400, "somente leituras são aceitas");
  for (size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(s.st, static_cast<int>(i + 1), params[i].c_str(), static_cast<int>(params[i].size()),
                      SQLITE_TRANSIENT);
  return Rows(lease.get(), s.st);
}

void CentralDatabase::Execute(const std::string& script) {
  Lease lease(*this);
  char* err = nullptr;
  if (sqlite3_exec(lease.get(), script.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "?";
    sqlite3_free(err);
    Fail(500, msg);
  }
}

std::int64_t CentralDatabase::NextValue(const std::string& sequence) {
  Lease lease(*this);
  Statement s;
  Prepare(lease.get(),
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
  Fail(500, sqlite3_errmsg(lease.get()));
}

namespace {

std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> Members(const TableInfo& t,
                                                                        const nlohmann::json& record) {
  if (!record.is_object()) Fail(400, "o corpo do pedido não é um objeto JSON");
  std::vector<std::pair<const ColumnInfo*, const nlohmann::json*>> out;
  for (auto it = record.begin(); it != record.end(); ++it)
    if (auto* c = t.Find(it.key())) out.emplace_back(c, &it.value());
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
  if (rc == SQLITE_DONE) return;
  int status = (rc & 0xFF) == SQLITE_CONSTRAINT ? 409 : 500;
  Fail(status, sqlite3_errmsg(db));
}

}  // namespace

void CentralDatabase::Insert(const std::string& table, const nlohmann::json& record) {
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
  for (size_t i = 0; i < members.size(); ++i)
    Bind(s.st, static_cast<int>(i + 1), *members[i].first, *members[i].second);
  StepWrite(lease.get(), s.st);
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
  for (size_t i = 0; i < members.size(); ++i)
    Bind(s.st, static_cast<int>(i + 1), *members[i].first, *members[i].second);
  BindKeys(s.st, keys, static_cast<int>(members.size()) + 1);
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
  StepWrite(lease.get(), s.st);
  int n = sqlite3_changes(lease.get());
  if (n == 0) Fail(404, "nenhum registro de " + t.name + " com " + KeyText(keys));
  return n;
}

}  // namespace central
