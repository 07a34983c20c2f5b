/*
 * Computes message digests through OpenSSL's EVP interface and converts bytes to and from
 * hexadecimal text; HashHex chains the two. Failures throw the program's exception types with
 * Portuguese messages.
 */
#include "platform/Hash.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Errors.h"

namespace platform {

std::string HashBytes(HashAlgorithm algorithm, std::string_view data) {
  const EVP_MD* md = nullptr;
  switch (algorithm) {
    case HashAlgorithm::MD5: md = EVP_md5(); break;
    case HashAlgorithm::SHA1: md = EVP_sha1(); break;
    case HashAlgorithm::SHA256: md = EVP_sha256(); break;
    case HashAlgorithm::SHA512: md = EVP_sha512(); break;
  }
  // The unique_ptr frees the context on the throw as well. The digest is 16, 20, 32 or 64 bytes
  // for MD5, SHA1, SHA256 and SHA512.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out, &len) != 1)
    throw EVORuException("Erro ao calcular o resumo (hash) dos dados");
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string HashHex(HashAlgorithm algorithm, std::string_view data, bool upperCase) {
  return ToHex(HashBytes(algorithm, data), upperCase);
}

// Each byte gives two digits, high half first: byte 0xA7 gives "a7", or "A7" with upperCase.
std::string ToHex(std::string_view bytes, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string FromHex(std::string_view hex) {
  auto val = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw EConvertError("'" + std::string(hex) + "' não é um valor hexadecimal válido");
  };
  // Length is checked before any character, so "abc" fails although its characters are valid.
  if (hex.size() % 2)
    throw EConvertError("'" + std::string(hex) + "' não é um valor hexadecimal válido");
  std::string out;
  out.reserve(hex.size() / 2);
  // Example: "0aF3" gives bytes 0x0A and 0xF3; both cases are accepted.
  for (size_t i = 0; i < hex.size(); i += 2)
    out += static_cast<char>(val(hex[i]) * 16 + val(hex[i + 1]));
  return out;
}

}  // namespace platform
