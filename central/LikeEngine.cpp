#include "central/LikeEngine.h"

#include <cstdint>
#include <string>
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


}  // namespace central::store
