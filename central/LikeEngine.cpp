#include "central/LikeEngine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/QueryLimit.h"

namespace central::store {
namespace {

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

}  // namespace

namespace {

// A pattern made ready once per statement (kept with SQLite's auxiliary
// data of the pattern argument): its folded code points, its steps, and,
// when it is "%<letters, digits, blanks ...>%" in ASCII, that text alone
// in lower case, which a plain search finds (a search by number or name).
struct CompiledLike {
  std::uint32_t escape = 0xFFFFFFFF;
  std::vector<std::uint32_t> pattern;
  std::vector<LikeStep> steps;
  bool infix = false;
  std::string literal;
  std::string error;  // the refusal of a pattern that cannot be answered
};

void DeleteCompiled(void* p) { delete static_cast<CompiledLike*>(p); }

std::string_view TextOf(sqlite3_value* v) {
  auto p = sqlite3_value_text(v);
  return std::string_view(p ? reinterpret_cast<const char*>(p) : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

bool Ascii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

CompiledLike* Compile(std::string_view pattern, std::uint32_t escape) {
  auto c = std::make_unique<CompiledLike>();
  c->escape = escape;
  c->pattern = CodePoints(FoldCase(std::string(pattern)));
  try {
    c->steps = LikeSteps(c->pattern, escape);
  } catch (const SqlTranslationError& e) {
    c->error = e.what();
    return c.release();
  }
  const auto& st = c->steps;
  c->infix = st.size() >= 3 && st.front().kind == LikeStep::Percent && st.back().kind == LikeStep::Percent;
  for (std::size_t i = 1; c->infix && i + 1 < st.size(); ++i) {
    c->infix = st[i].kind == LikeStep::Char && st[i].c < 0x80;
    if (c->infix) c->literal += static_cast<char>(st[i].c);
  }
  return c.release();
}

// Above this much work a plain search could take long: the general match,
// which looks at the time limit as it goes, answers instead.
constexpr std::size_t kPlainSearchWork = 1u << 20;

}  // namespace

void LikeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
  std::uint32_t esc = 0xFFFFFFFF;
  if (argc == 3) {
    auto e = CodePoints(std::string(TextOf(argv[2])));
    if (e.size() != 1) {
      sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
      return;
    }
    esc = e[0];
  }
  std::unique_ptr<CompiledLike> own;  // this call's, when SQLite keeps none
  auto* compiled = static_cast<CompiledLike*>(sqlite3_get_auxdata(ctx, 0));
  if (!compiled || compiled->escape != esc) {
    compiled = Compile(TextOf(argv[0]), esc);
    sqlite3_set_auxdata(ctx, 0, compiled, DeleteCompiled);
    // SQLite may have let it go at once (when it cannot keep it).
    compiled = static_cast<CompiledLike*>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled) {
      own.reset(Compile(TextOf(argv[0]), esc));
      compiled = own.get();
    }
  }
  if (!compiled->error.empty()) return sqlite3_result_error(ctx, compiled->error.c_str(), -1);
  const std::string_view subject = TextOf(argv[1]);
  // The usual case, ASCII text: folded in a buffer the thread keeps, no copy per row.
  thread_local std::string foldedBuffer;
  thread_local std::vector<std::uint32_t> pointsBuffer;
  std::string& folded = foldedBuffer;
  std::vector<std::uint32_t>& points = pointsBuffer;
  if (Ascii(subject)) {
    if (compiled->infix && subject.size() * compiled->literal.size() <= kPlainSearchWork) {
      folded.assign(subject);
      for (auto& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      return sqlite3_result_int(ctx, folded.find(compiled->literal) != std::string::npos ? 1 : 0);
    }
    points.resize(subject.size());
    for (std::size_t i = 0; i < subject.size(); ++i) {
      const auto c = static_cast<unsigned char>(subject[i]);
      points[i] = c >= 'A' && c <= 'Z' ? c + 32u : c;
    }
  } else {
    points = CodePoints(FoldCase(std::string(subject)));
  }
  try {
    bool stopped = false;
    const bool match = LikeMatch(compiled->pattern, compiled->steps, points, stopped);
    if (stopped)
      sqlite3_result_error_code(ctx, SQLITE_INTERRUPT);
    else
      sqlite3_result_int(ctx, match ? 1 : 0);
  } catch (const SqlTranslationError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace central::store
