/*
 * Ciphers a text with AES-128-ECB through an OpenSSL EVP context that the unique_ptr frees on
 * every path, failures included.
 */
#include "platform/Cifra.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Errors.h"

namespace platform {

std::string CifrarAes128Ecb(std::string_view texto, std::string_view chave) {
  // Key bytes past 16 are dropped and a shorter key leaves the rest zero: a 5-byte key is followed
  // by 11 zero bytes.
  unsigned char k[16] = {};
  for (std::size_t i = 0; i < chave.size() && i < sizeof k; ++i) k[i] = static_cast<unsigned char>(chave[i]);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // One spare block, since padding adds 1 to 16 bytes: a 20-byte text ciphers to 32.
  std::string saida(texto.size() + 16, '\0');
  int n = 0, fim = 0;
  auto* out = reinterpret_cast<unsigned char*>(saida.data());
  const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr) == 1 &&
                  EVP_EncryptUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(texto.data()),
                                    static_cast<int>(texto.size())) == 1 &&
                  EVP_EncryptFinal_ex(ctx.get(), out + n, &fim) == 1;
  if (!ok) throw EVORuException("Erro ao cifrar o texto");
  saida.resize(static_cast<std::size_t>(n + fim));
  return saida;
}

}  // namespace platform
