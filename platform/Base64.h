#pragma once
#include <string>
#include <string_view>

namespace platform {

// Standard Base64 (RFC 4648 section 4) with padding. With lineBreaks the text
// is broken with "\r\n" every 76 characters (MIME style).
std::string EncodeBase64(std::string_view bytes, bool lineBreaks = false);
// Accepts whitespace and line breaks anywhere and missing padding. Throws
// EConvertError on any other character outside the alphabet.
std::string DecodeBase64(std::string_view text);
bool TryDecodeBase64(std::string_view text, std::string& out);
// As TryDecodeBase64, but every character outside the alphabet (not only
// blanks) is passed over. `out`'s capacity is reused.
bool TryDecodeBase64Skipping(std::string_view text, std::string& out);

// URL-safe alphabet (RFC 4648 section 5), no padding.
std::string EncodeBase64Url(std::string_view bytes);
std::string DecodeBase64Url(std::string_view text);

}  // namespace platform
