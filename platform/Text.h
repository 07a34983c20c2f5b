#pragma once
// Small text helpers on UTF-8 strings.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string Trim(std::string_view s);       // removes characters <= ' ' at both ends
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// The same without a copy: views into `s`.
std::string_view TrimmedView(std::string_view s);
std::string_view RightTrimmedView(std::string_view s);
std::string UpperCase(std::string_view s);  // ASCII letters only
std::string LowerCase(std::string_view s);  // ASCII letters only
// Letter case of ASCII, Latin-1 and Latin Extended-A letters ("ação" -> "AÇÃO").
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view part);
// Position of the first `part` in `s` at or after `from`; npos when none.
// FindBytes compares bytes, FindText ignores the case of ASCII letters. Both
// find the places of the part's first and last bytes 16 at a time: fast.
size_t FindBytes(std::string_view s, std::string_view part, size_t from = 0);
size_t FindText(std::string_view s, std::string_view part, size_t from = 0);
// Every occurrence of `from` replaced by `to` (case-sensitive, left to right).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
std::vector<std::string> SplitString(std::string_view s, std::string_view separator);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator);
// A text in single quotes with inner quotes doubled, as SQL text quotes a value.
std::string QuotedStr(std::string_view s);
// A value of a web address (a path segment, a query value): ASCII letters,
// digits and "-._~" as they are, every other byte as "%XX".
std::string PercentEncode(std::string_view s);
// The inside of a JSON string (no quotes around it): the quote, the backslash
// and control characters escaped, every other byte as it is.
void AppendJsonEscaped(std::string& out, std::string_view s);

}  // namespace platform
