/*
 * Computes digests, makes RSA signatures and verifies them with OpenSSL, reading the data from
 * streams. Digest, Sign and Verify each fetch the digest through FetchDigest, which loads the
 * providers first, and then push the whole stream through Feed into an EVP context. Every OpenSSL
 * failure goes through Fail, which adds OpenSSL's error text and code to the thrown ECryptoError
 * and empties the queue. PrivateKey keeps the EVP_PKEY in a shared_ptr, so copies share one key,
 * together with whatever keepAlive must outlive it.
 */
#include "platform/RsaSign.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace platform {
namespace {

constexpr size_t kChunk = 32768;

// The explicitly fetched digest is owned by the caller and freed by EvpMdPtr. A name that no
// loaded provider offers becomes EUnsupportedDigest instead of a plain ECryptoError.
EvpMdPtr FetchDigest(DigestKind kind) {
  EnsureOpenSslProviders();
  EVP_MD* md = EVP_MD_fetch(nullptr, DigestName(kind), nullptr);
  if (!md) {
    uint32_t code = LastOpenSslErrorCode();
    ClearOpenSslErrors();
    throw EUnsupportedDigest(std::string("Algoritmo de resumo não disponível: ") + DigestName(kind),
                             code);
  }
  return EvpMdPtr(md);
}

[[noreturn]] void Fail(const std::string& what) {
  uint32_t code = LastOpenSslErrorCode();
  std::string detail = LastOpenSslErrorText();
  ClearOpenSslErrors();
  throw ECryptoError(detail.empty() ? what : what + ": " + detail, code);
}

template <typename Update>
void Feed(std::istream& data, Update update) {
  // Clearing the flags first lets a stream that was already read to its end be rewound and read
  // again.
  data.clear();
  data.seekg(0, std::ios::beg);
  std::string buf(kChunk, '\0');
  // For 70,000 bytes the reads give 32,768, 32,768 and 4,464 bytes; the last, short read sets EOF,
  // which ends the loop.
  while (data) {
    data.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    std::streamsize n = data.gcount();
    if (n <= 0) break;
    // The OpenSSL update calls return 1 on success.
    if (update(buf.data(), static_cast<size_t>(n)) != 1) Fail("Falha ao calcular o resumo");
  }
}

}  // namespace

const char* DigestName(DigestKind kind) {
  switch (kind) {
    case DigestKind::MD2: return "MD2";
    case DigestKind::MD4: return "MD4";
    case DigestKind::MD5: return "MD5";
    case DigestKind::SHA1: return "SHA1";
    case DigestKind::SHA256: return "SHA256";
    case DigestKind::SHA512: return "SHA512";
  }
  // Reached only for a value outside the enum; such a name then fails in FetchDigest.
  return "";
}

// The key is moved into a shared_ptr with EVP_PKEY_free as its deleter, so every copy of the
// PrivateKey shares it.
PrivateKey::PrivateKey(EvpPkeyPtr key, bool hardware, std::shared_ptr<void> keepAlive)
    : keepAlive_(std::move(keepAlive)),
      key_(key.release(), [](EVP_PKEY* p) { EVP_PKEY_free(p); }),
      hardware_(hardware) {}

PrivateKey PrivateKey::FromPem(const std::string& pem, const std::string& password) {
  BioPtr bio = MemoryBio(pem);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr,
                                          const_cast<char*>(password.c_str()));
  if (!key) Fail("Chave privada inválida");
  return PrivateKey(EvpPkeyPtr(key));
}

std::string PrivateKey::Pem() const {
  // A null key exports as an empty string rather than throwing.
  if (!key_) return {};
  if (hardware_) throw ECryptoError("A chave privada está em um dispositivo e não pode ser exportada");
  BioPtr bio(BIO_new(BIO_s_mem()));
  // With no cipher given, the PKCS#8 output is unencrypted.
  if (PEM_write_bio_PKCS8PrivateKey(bio.get(), key_.get(), nullptr, nullptr, 0, nullptr,
                                    nullptr) != 1)
    Fail("Falha ao exportar a chave privada");
  return BioContents(bio.get());
}

bool PrivateKey::Matches(const X509Certificate& cert) const {
  if (!key_ || cert.IsNull()) return false;
  bool ok = X509_check_private_key(cert.Get(), key_.get()) == 1;
  // A key that does not match leaves errors in the queue, and they are dropped so that later calls
  // do not report them.
  ClearOpenSslErrors();
  return ok;
}

std::string Digest(DigestKind kind, std::istream& data) {
  EvpMdPtr md = FetchDigest(kind);
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1) Fail("Falha ao iniciar o resumo");
  Feed(data, [&](const char* p, size_t n) { return EVP_DigestUpdate(ctx.get(), p, n); });
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) Fail("Falha ao calcular o resumo");
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string Sign(const PrivateKey& key, DigestKind kind, std::istream& data) {
  if (key.IsNull()) throw ECryptoError("Chave privada não disponível");
  // Fetched so that an unavailable digest raises EUnsupportedDigest; the signing context itself is
  // given the digest's name.
  EvpMdPtr md = FetchDigest(kind);
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (EVP_DigestSignInit_ex(ctx.get(), nullptr, DigestName(kind), nullptr, nullptr, key.Get(),
                            nullptr) != 1)
    Fail("Falha ao iniciar a assinatura");
  Feed(data, [&](const char* p, size_t n) { return EVP_DigestSignUpdate(ctx.get(), p, n); });
  size_t len = 0;
  // The first call only asks for the maximum length; the second one signs and sets len to the real
  // length.
  if (EVP_DigestSignFinal(ctx.get(), nullptr, &len) != 1) Fail("Falha ao assinar");
  std::string sig(len, '\0');
  if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len) != 1)
    Fail("Falha ao assinar");
  // The signature is an integer of the modulus' size; it keeps its leading
  // and trailing zero bytes.
  size_t modulus = static_cast<size_t>(EVP_PKEY_get_size(key.Get()));
  sig.resize(len);
  // With a 256-byte modulus, a 255-byte result gets one zero byte in front.
  if (sig.size() < modulus) sig.insert(0, modulus - sig.size(), '\0');
  return sig;
}

bool Verify(EVP_PKEY* publicKey, DigestKind kind, std::istream& data,
            const std::string& signature) {
  if (!publicKey) throw ECryptoError("Chave pública não disponível");
  EvpMdPtr md = FetchDigest(kind);
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (EVP_DigestVerifyInit_ex(ctx.get(), nullptr, DigestName(kind), nullptr, nullptr, publicKey,
                              nullptr) != 1)
    Fail("Falha ao iniciar a verificação");
  Feed(data, [&](const char* p, size_t n) { return EVP_DigestVerifyUpdate(ctx.get(), p, n); });
  int rc = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                 signature.size());
  // A failed check leaves errors in the queue; any result other than 1, including a malformed
  // signature, counts as not verified.
  ClearOpenSslErrors();
  return rc == 1;
}

}  // namespace platform
