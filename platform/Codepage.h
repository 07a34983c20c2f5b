#pragma once
// UTF-8 <-> Windows-1252 and UTF-8 code point helpers.
// The five bytes cp1252 leaves undefined (0x81 0x8D 0x8F 0x90 0x9D) map to
// the control characters of the same number, as Windows does, so every byte
// round-trips.
#include <string>
#include <string_view>

namespace platform {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters without a cp1252 byte (and invalid UTF-8 bytes) become `replacement`.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
// True when Utf8ToCp1252 would not replace anything.
bool IsCp1252Representable(std::string_view utf8);

bool IsValidUtf8(std::string_view text);
// Code points of a UTF-8 text. An invalid byte gives U+FFFD and *ok = false.
std::u32string Utf8ToCodePoints(std::string_view text, bool* ok = nullptr);
std::string CodePointsToUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);
// Text that is valid UTF-8 is returned as is; otherwise it is taken as cp1252.
std::string EnsureUtf8(std::string_view text);

}  // namespace platform
