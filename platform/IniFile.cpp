/*
 * Parses INI text into preamble lines and an ordered list of sections, each an ordered list of
 * lines, and writes it back in that order, so comments and blank lines survive a round trip.
 * Sections are found through index_, which maps a folded name to a position in sections_ and is
 * kept in step by AddSection, Clear and Reindex; keys are found by scanning a section's lines.
 * Typed readers parse the text ReadString returns, typed writers format text for WriteString, and
 * TIniFile wraps each change in Reload and UpdateFile.
 */
#include "platform/IniFile.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/ArquivoSecreto.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Folds ASCII letters and the two-byte UTF-8 forms of the accented Latin-1
// capitals (U+00C0..U+00DE except U+00D7) to lower case.
std::string FoldName(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    auto& c = out[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < out.size()) {
      // Adding 0x20 to the second byte gives the lower-case letter: C3 89 (É) becomes C3 A9 (é).
      auto& n = out[i + 1];
      const auto b = static_cast<unsigned char>(n);
      if (b >= 0x80 && b <= 0x9E && b != 0x97) n = static_cast<char>(b + 0x20);
      ++i;
    }
  }
  return out;
}

// Dropping a trailing '\r' gives clean lines from CRLF files, which are split on '\n' alone.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool SameIniName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FoldName(a) == FoldName(b);
}

TMemIniFile::TMemIniFile(const std::string& fileName)
    : TMemIniFile(std::filesystem::path(fileName)) {}

TMemIniFile::TMemIniFile(const std::filesystem::path& fileName) : fileName_(fileName) { Load(); }

void TMemIniFile::Load() {
  // Binary mode hands CRLF pairs to SetText untouched; a file that cannot be opened returns before
  // SetText and leaves the content as it was.
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return;
  std::ostringstream buf;
  buf << in.rdbuf();
  SetText(buf.str());
}

void TMemIniFile::Reload() {
  std::error_code ec;
  if (!fileName_.empty() && std::filesystem::exists(fileName_, ec)) Load();
}

void TMemIniFile::SetText(std::string_view text) {
  // Text with a UTF-8 BOM is taken as UTF-8 without going through EnsureUtf8.
  std::string content = text.substr(0, 3) == "\xEF\xBB\xBF" ? std::string(text.substr(3))
                                                            : EnsureUtf8(text);
  std::vector<std::string> lines;
  size_t pos = 0;
  // A final newline adds no empty line, so the "\r\n" GetText puts after the last line does not
  // grow the file on each round trip; "a\n\nb" gives "a", "", "b".
  while (pos <= content.size()) {
    size_t nl = content.find('\n', pos);
    if (nl == std::string::npos) {
      if (pos < content.size()) lines.push_back(content.substr(pos));
      break;
    }
    lines.push_back(content.substr(pos, nl - pos));
    pos = nl + 1;
  }
  SetStrings(lines);
}

void TMemIniFile::SetStrings(const std::vector<std::string>& lines) {
  Clear();
  Section* current = nullptr;
  for (const auto& raw : lines) {
    const std::string_view line = TrimView(raw);
    // A header without ']' takes the rest of the line ("[Main" names Main), and text after ']' is
    // dropped. A repeated header reopens the section already seen, so its lines merge into it.
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.find(']');
      const std::string name(
          TrimView(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
      current = FindSection(name);
      if (!current) current = &AddSection(name);
      continue;
    }
    Line entry;
    const size_t eq = line.find('=');
    if (line.empty() || line.front() == ';' || eq == std::string_view::npos || eq == 0) {
      // Comments, blank lines and lines without a key are kept for rewriting.
      entry.isComment = true;
      entry.value = std::string(line);
    } else {
      // A key repeated in a section stays as two lines; FindKey returns the first.
      entry.key = std::string(TrimView(line.substr(0, eq)));
      entry.value = std::string(TrimView(line.substr(eq + 1)));
      entry.folded = FoldName(entry.key);
    }
    // Before any header, a key=value line is kept only as text: it is written back but never found
    // by ReadString.
    if (current)
      current->lines.push_back(std::move(entry));
    else
      preamble_.push_back(entry.isComment ? entry.value : std::string(line));
  }
}

std::vector<std::string> TMemIniFile::GetStrings() const {
  // Key lines come out as "key=value", without the spaces that were around '='.
  std::vector<std::string> out = preamble_;
  for (const auto& s : sections_) {
    out.push_back("[" + s.name + "]");
    for (const auto& l : s.lines) out.push_back(l.isComment ? l.value : l.key + "=" + l.value);
  }
  return out;
}

std::string TMemIniFile::GetText() const {
  std::string out;
  for (const auto& l : GetStrings()) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TMemIniFile::Clear() {
  preamble_.clear();
  sections_.clear();
  index_.clear();
}

TMemIniFile::Section& TMemIniFile::AddSection(std::string_view name) {
  sections_.push_back(Section{std::string(name), {}});
  // Positions stay valid only while sections_ keeps its order, so EraseSection calls Reindex.
  // Callers add a section only after FindSection failed, as emplace would keep an older entry.
  index_.emplace(FoldName(name), sections_.size() - 1);
  return sections_.back();
}

void TMemIniFile::Reindex() {
  index_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(FoldName(sections_[i].name), i);
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) const {
  const auto it = index_.find(FoldName(name));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

TMemIniFile::Section* TMemIniFile::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const TMemIniFile*>(this)->FindSection(name));
}

const TMemIniFile::Line* TMemIniFile::FindKey(const Section& s, std::string_view key) const {
  const std::string folded = FoldName(key);
  for (const auto& l : s.lines)
    if (!l.isComment && l.folded == folded) return &l;
  return nullptr;
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  if (const Section* s = FindSection(section))
    if (const Line* l = FindKey(*s, key)) return l->value;
  return std::string(defaultValue);
}

int64_t TMemIniFile::ReadInt64(std::string_view section, std::string_view key,
                               int64_t defaultValue) const {
  // An optional sign, then "0x"/"0X" or "$" for hexadecimal: "-0x10" gives -16, "$1F" gives 31.
  // Empty text or any leftover character ("12 kg") gives the default.
  const std::string v = ReadString(section, key);
  std::string_view t = v;
  bool neg = false;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  // size() > 2 sends a bare "0x" to the decimal branch, which stops at 'x' and gives the default.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  }
  int64_t result = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), result, base);
  if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return defaultValue;
  return neg ? -result : result;
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view key,
                             int defaultValue) const {
  const int64_t v = ReadInt64(section, key, defaultValue);
  if (v < INT32_MIN || v > INT32_MAX) return defaultValue;
  return static_cast<int>(v);
}

double TMemIniFile::ReadFloat(std::string_view section, std::string_view key,
                              double defaultValue) const {
  // Each comma becomes a dot: "1,5" reads 1.5, while "1.234,5" becomes "1.234.5" and gives the
  // default.
  std::string v = ReplaceAll(ReadString(section, key), ",", ".");
  if (v.empty()) return defaultValue;
  double result = 0;
  auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), result);
  if (ec != std::errc() || ptr != v.data() + v.size()) return defaultValue;
  return result;
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  const std::string v = ReadString(section, key);
  if (SameText(v, "true")) return true;
  if (SameText(v, "false")) return false;
  // INT64_MIN marks 'not a number' here: "2" gives true, "0x0" false, and "yes" the default.
  const int64_t missing = INT64_MIN;
  const int64_t n = ReadInt64(section, key, missing);
  return n == missing ? defaultValue : n != 0;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  Section* s = FindSection(section);
  if (!s) s = &AddSection(section);
  // An existing key keeps its place and its first spelling; only its value changes.
  if (Line* l = const_cast<Line*>(FindKey(*s, key))) {
    l->value = std::string(value);
    return;
  }
  // New keys go after the last key, before trailing blank lines.
  auto pos = s->lines.end();
  // Only blank lines are stepped over; a ';' comment stops the walk. With lines "a=1", "", "" the
  // key goes in at position 1, so the blank gap before the next header stays.
  while (pos != s->lines.begin() && std::prev(pos)->isComment && std::prev(pos)->value.empty())
    --pos;
  s->lines.insert(pos, Line{std::string(key), FoldName(key), std::string(value), false});
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TMemIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
  char buf[64];
  // %.15g keeps fifteen significant digits; a ',' decimal point from the C locale still reads
  // back, as ReadFloat turns commas into dots.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  WriteString(section, key, buf);
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.isComment) out.push_back(l.key);
  return out;
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.isComment) out.push_back(l.key + "=" + l.value);
  return out;
}

bool TMemIniFile::SectionExists(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s && FindKey(*s, key);
}

void TMemIniFile::EraseSection(std::string_view section) {
  const std::string folded = FoldName(section);
  std::erase_if(sections_, [&](const Section& s) { return FoldName(s.name) == folded; });
  // Later sections moved down a position, so the index is built again.
  Reindex();
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return;
  const std::string folded = FoldName(key);
  // Every line with that key goes, repeats included.
  std::erase_if(s->lines, [&](const Line& l) { return !l.isComment && l.folded == folded; });
}

void TMemIniFile::UpdateFile() const {
  if (fileName_.empty()) return;
  // Written beside the file and renamed, so a failed write never leaves half a file.
  GravarArquivoInteiro(fileName_, GetText(), secret_);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Reload first replaces the content with the file's current text, so this change lands on
  // whatever another writer saved; WriteInteger, WriteFloat and WriteBool reach here too, since
  // WriteString is virtual.
  Reload();
  TMemIniFile::WriteString(section, key, value);
  UpdateFile();
}

void TIniFile::EraseSection(std::string_view section) {
  Reload();
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  Reload();
  TMemIniFile::DeleteKey(section, key);
  UpdateFile();
}

}  // namespace platform
