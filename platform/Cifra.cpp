#include "platform/Cifra.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Errors.h"

namespace platform {

namespace {

std::string Aes128Ecb(std::string_view entrada, std::string_view chave, bool cifrar) {
  unsigned char k[16] = {};
  for (std::size_t i = 0; i < chave.size() && i < sizeof k; ++i) k[i] = static_cast<unsigned char>(chave[i]);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string saida(entrada.size() + 16, '\0');
  int n = 0, fim = 0;
  auto* out = reinterpret_cast<unsigned char*>(saida.data());
  const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, cifrar ? 1 : 0) == 1 &&
                  EVP_CipherUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(entrada.data()),
                                   static_cast<int>(entrada.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx.get(), out + n, &fim) == 1;
  if (!ok) throw EVORuException(cifrar ? "Erro ao cifrar o texto" : "Erro ao decifrar o texto");
  saida.resize(static_cast<std::size_t>(n + fim));
  return saida;
}

}  // namespace

std::string CifrarAes128Ecb(std::string_view texto, std::string_view chave) { return Aes128Ecb(texto, chave, true); }

std::string DecifrarAes128Ecb(std::string_view cifrado, std::string_view chave) {
  return Aes128Ecb(cifrado, chave, false);
}

}  // namespace platform
