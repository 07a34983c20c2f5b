/*
 * Implements the text rules the connections use: CompareFolded orders texts without case, first by
 * base letter and then by accents, ignoring trailing blanks, and LenFunction counts characters as
 * SQL Server's LEN does. FoldCase and BaseLetters work on UTF-8 and only change two-byte letters
 * led by 0xC3; every other byte passes through unchanged.
 */
#include "central/SqlServerText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "central/CentralDatabase.h"

namespace central {

// Lowers ASCII capitals and, for a pair led by 0xC3, adds 0x20 to the second byte: "Á" (C3 81)
// becomes "á" (C3 A1); 0x97 is left as it is, and skipping the second byte keeps it from being
// read as a lead byte.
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

namespace store {
namespace {

// Ordering key: letters without case and without accents, so that "Árvore"
// sorts beside "arvore"; ties are broken by the accents (equality still tells
// "e" from "é", as an accent-sensitive SQL Server collation does).
std::string BaseLetters(const std::string& folded) {
  // One ASCII letter per second byte 0xA0..0xBF; a pair whose entry is '/' is copied unchanged,
  // one byte at a time.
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
  // Past the common prefix only the longer text's tail counts: blanks are skipped, a byte below a
  // blank sorts the longer text first, any other after; "ab\t" sorts before "ab", "ab  " equals
  // "ab".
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

}  // namespace

int CompareFolded(void*, int la, const void* a, int lb, const void* b) {
  auto pa = static_cast<const unsigned char*>(a);
  auto pb = static_cast<const unsigned char*>(b);
  // Plain ASCII (the usual case) needs no copies: letters compare in lower case.
  bool ascii = true;
  // A single byte at or above 0x80 in either text sends both through the folding path.
  for (int i = 0; i < la && ascii; ++i) ascii = pa[i] < 0x80;
  for (int i = 0; i < lb && ascii; ++i) ascii = pb[i] < 0x80;
  if (ascii) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    std::size_t n = static_cast<std::size_t>(std::min(la, lb));
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char x = lower(pa[i]), y = lower(pb[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    // The tail past the shorter length needs no lowering, since only blanks in it are ignored.
    return ComparePadded(pa + n, static_cast<std::size_t>(la) - n, pb + n, static_cast<std::size_t>(lb) - n);
  }
  auto fa = FoldCase(std::string(static_cast<const char*>(a), la));
  auto fb = FoldCase(std::string(static_cast<const char*>(b), lb));
  // Base letters decide first; only on a tie do the folded texts, accents kept, decide: "Árvore"
  // and "arvore" share "arvore", then 0xC3 above 'a' puts the accented one after. Case never
  // breaks a tie.
  int c = ComparePadded(BaseLetters(fa), BaseLetters(fb));
  return c != 0 ? c : ComparePadded(fa, fb);
}

void LenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
      // An integer counts the characters of its decimal text, sign included: -42 gives 3.
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::to_string(sqlite3_value_int64(v)).size()));
      return;
    }
    case SQLITE_FLOAT:
      sqlite3_result_error(ctx, "Construção SQL não suportada pelo servidor: LEN de número com casas decimais", -1);
      return;
    case SQLITE_BLOB: {
      auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
      // A binary value counts bytes, after dropping its trailing 0x20 bytes.
      int n = sqlite3_value_bytes(v);
      while (n > 0 && p[n - 1] == ' ') --n;
      sqlite3_result_int(ctx, n);
      return;
    }
    default: {
      // The text is read before its size, so the size is that of its UTF-8 form; counting bytes
      // that are not continuation bytes (10xxxxxx) gives characters: "Ação  " gives 4.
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

}  // namespace store
}  // namespace central
