#pragma once
// Symmetric ciphering of short texts over OpenSSL EVP: AES-128 in ECB mode
// with PKCS#7 padding, the key's bytes filled with zeros (or cut) to 16.
#include <string>
#include <string_view>

namespace platform {

// The ciphered bytes of the text (a multiple of 16 bytes; an empty text
// gives one block of padding).
std::string CifrarAes128Ecb(std::string_view texto, std::string_view chave);

}  // namespace platform
