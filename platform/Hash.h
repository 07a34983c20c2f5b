#pragma once
// Message digests over OpenSSL EVP.
#include <string>
#include <string_view>

namespace platform {

enum class HashAlgorithm { MD5, SHA1, SHA256, SHA512 };

// Raw digest bytes.
std::string HashBytes(HashAlgorithm algorithm, std::string_view data);
// Hexadecimal digest, lower case unless upperCase.
std::string HashHex(HashAlgorithm algorithm, std::string_view data, bool upperCase = false);

inline std::string Md5Hex(std::string_view data, bool upperCase = false) {
  return HashHex(HashAlgorithm::MD5, data, upperCase);
}
inline std::string Sha1Hex(std::string_view data, bool upperCase = false) {
  return HashHex(HashAlgorithm::SHA1, data, upperCase);
}
inline std::string Sha256Hex(std::string_view data, bool upperCase = false) {
  return HashHex(HashAlgorithm::SHA256, data, upperCase);
}
inline std::string Sha512Hex(std::string_view data, bool upperCase = false) {
  return HashHex(HashAlgorithm::SHA512, data, upperCase);
}

// Bytes to hexadecimal text and back (FromHex throws EConvertError on an odd
// length or a character that is not hexadecimal).
std::string ToHex(std::string_view bytes, bool upperCase = false);
std::string FromHex(std::string_view hex);

}  // namespace platform
