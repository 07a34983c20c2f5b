/*
 * Implements TDFeWinCrypt over a folder certificate store, PKCS#12 data, PKCS#11 tokens and
 * OpenSSL digests and signatures. A certificate is loaded either from the facade's PFX bytes or by
 * serial number from the store. Both paths leave the certificate and any key in the shared
 * FContext, and LerDadosCertificadoCarregado fills FpDadosCertificado from it. CalcHash,
 * ValidarHash and CertPFXData load the certificate when needed, and DescarregarCertificado
 * releases context, store, token reference and cached PFX together. Token PINs given by this
 * process are kept in a process-wide comma-separated registry so that unloading logs the token
 * out.
 */
#include "dfe/core/DFeWinCrypt.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include <openssl/crypto.h>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "platform/Base64.h"
#include "platform/Pkcs11.h"
#include "platform/RsaSign.h"
#include "platform/Text.h"

namespace dfe {
namespace {

// Error codes reported the way the certificate provider reports them.
constexpr uint32_t kSemChavePrivada = 0x8009200B;  // the certificate has no key

// Process-wide registry of token serials whose PIN was given, kept as "serie1,serie2,"; it is read
// and written only under gPinMutex.
std::mutex gPinMutex;
std::string gCertificadosComPIN;
// Installed picker shared by every instance; SetSeletorCertificado swaps it and
// SelecionarCertificado copies it under gSeletorMutex, so the picker itself runs without the lock
// held.
std::mutex gSeletorMutex;
TDFeWinCrypt::TSeletorCertificado gSeletor;

// Eight upper-case hex digits, zero-padded: 0x1F gives "0000001F".
std::string Hex8(uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", code);
  return buf;
}

// The message ends with the code, e.g. "CryptSignHash , erro: $0000001F".
[[noreturn]] void FalhaCrypt(const std::string& texto, uint32_t code) {
  throw EVORuDFeException(texto + " , erro: $" + Hex8(code));
}

std::string DescricaoErroProvedor(uint32_t code) {
  return "Falha em obter Provedor de Criptografia do Certificado. Erro: " + Hex8(code);
}

// dgstSHA and dgstSHA1 both map to SHA-1; dgstRMD160, and any value outside the listed cases,
// reaches the throw that names the digest and the class.
platform::DigestKind ParaDigest(TSSLDgst d, const char* classe) {
  switch (d) {
    case TSSLDgst::dgstMD2: return platform::DigestKind::MD2;
    case TSSLDgst::dgstMD4: return platform::DigestKind::MD4;
    case TSSLDgst::dgstMD5: return platform::DigestKind::MD5;
    case TSSLDgst::dgstSHA:
    case TSSLDgst::dgstSHA1: return platform::DigestKind::SHA1;
    case TSSLDgst::dgstSHA256: return platform::DigestKind::SHA256;
    case TSSLDgst::dgstSHA512: return platform::DigestKind::SHA512;
    case TSSLDgst::dgstRMD160: break;
  }
  throw EVORuDFeException(std::string("Digest ") + NomeDgst(d) + " não suportado em " + classe);
}

// A zero time (no date) stays 0 instead of becoming the epoch shifted to local time.
platform::TDateTime ParaDataLocal(std::time_t t) {
  return t == 0 ? 0 : platform::UTCToLocal(platform::UnixToDateTime(t));
}

bool TemPIN(const std::string& serie) {
  std::lock_guard lock(gPinMutex);
  return gCertificadosComPIN.find(serie + ",") != std::string::npos;
}

// A serial is appended only once, so loading the same token again adds no duplicate entry.
void RegistrarPIN(const std::string& serie) {
  std::lock_guard lock(gPinMutex);
  if (gCertificadosComPIN.find(serie + ",") == std::string::npos) gCertificadosComPIN += serie + ",";
}

// Erases the serial together with its trailing comma, so the remaining entries stay
// comma-terminated.
void RemoverPIN(const std::string& serie) {
  std::lock_guard lock(gPinMutex);
  auto p = gCertificadosComPIN.find(serie + ",");
  if (p != std::string::npos) gCertificadosComPIN.erase(p, serie.size() + 1);
}

}  // namespace

TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ADFeSSL) : TDFeSSLCryptClass(ADFeSSL) {
  // OpenSSL providers are set up before any digest, signature or PKCS#12 call this object makes.
  platform::EnsureOpenSslProviders();
  Clear();
}

TDFeWinCrypt::~TDFeWinCrypt() {
  // A destructor must not throw, so failures while unloading (such as a token logout) are
  // swallowed.
  try {
    DescarregarCertificado();
  } catch (...) {
  }
}

// Swaps under the lock and hands back the previous picker, so a caller can restore it later.
TDFeWinCrypt::TSeletorCertificado TDFeWinCrypt::SetSeletorCertificado(TSeletorCertificado seletor) {
  std::lock_guard lock(gSeletorMutex);
  std::swap(gSeletor, seletor);
  return seletor;
}

std::string TDFeWinCrypt::CertificadosComPIN() {
  std::lock_guard lock(gPinMutex);
  return gCertificadosComPIN;
}

std::string TDFeWinCrypt::PastaDoRepositorio() const {
  return platform::CertStore::FolderFor(
             FpDFeSSL.StoreName, FpDFeSSL.StoreLocation == TSSLStoreLocation::slLocalMachine)
      .string();
}

// Opens the store at most once until it is reset; a failure to open is reported with the store
// name and the numeric location.
void TDFeWinCrypt::AbrirRepositorio() {
  if (FStore) return;
  try {
    FStore = std::make_unique<platform::CertStore>(PastaDoRepositorio());
  } catch (const std::exception&) {
    throw EVORuDFeException("TDFeWinCrypt. Erro ao abrir StoreName: " + FpDFeSSL.StoreName +
                            " Location: " +
                            std::to_string(static_cast<int>(FpDFeSSL.StoreLocation)));
  }
}

// Loads on first use, while the data has not been read; the returned shared pointer keeps the
// context alive even after DescarregarCertificado resets FContext.
std::shared_ptr<const platform::CertificateAndKey> TDFeWinCrypt::CertContextWinApi() {
  if (!FpCertificadoLido) CarregarCertificado();
  return FContext;
}

std::string TDFeWinCrypt::Versao() { return OpenSSL_version(OPENSSL_VERSION); }

// FContext is replaced only at the end, so any throw here leaves the previous context as it was.
void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  AbrirRepositorio();
  const platform::CertStoreEntry* entry = FStore->FindBySerial(FpDFeSSL.NumeroSerie());
  if (!entry)
    throw EVORuDFeException("Certificado Série: \"" + FpDFeSSL.NumeroSerie() + "\", não encontrado!");
  auto ctx = std::make_shared<platform::CertificateAndKey>();
  ctx->certificate = entry->certificate;
  if (entry->hardwareKey) {
    // For a token key the key file holds the PKCS#11 reference, read whole; it is kept for the
    // logout in DescarregarCertificado.
    std::ifstream in(entry->keyFile, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    FTokenReference = ss.str();
    std::string pin = FpDFeSSL.Senha();
    try {
      ctx->key = platform::LoadPkcs11Key(FTokenReference, pin);
    } catch (const platform::EPkcs11Error& e) {
      using K = platform::EPkcs11Error::Kind;
      // A wrong or blocked PIN clears the facade's Senha, so the next load does not present the
      // same PIN again, and stops the load.
      if (e.GetKind() == K::WrongPin || e.GetKind() == K::PinBlocked) {
        FpDFeSSL.SetSenha("");
        throw EVORuDFeException(
            e.GetKind() == K::WrongPin
                ? "O cartão não pode ser acessado porque o PIN errado foi apresentado."
                : "O cartão não pode ser acessado porque o número máximo de tentativas de entrada "
                  "de PIN foi atingido");
      }
      // Other token failures leave the certificate without key, as a card
      // that is not inserted does; signing will say so.
    }
  } else if (!entry->keyFile.empty()) {
    // A software key that cannot be read leaves the certificate without a key; CalcHash then
    // reports the missing key when asked to sign.
    try {
      ctx->key = FStore->LoadKey(*entry);
    } catch (const platform::ECryptoError&) {
    }
  }
  FContext = std::move(ctx);
}

void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() {
  using K = platform::EPkcs12Error::Kind;
  try {
    auto item = platform::ReadPkcs12(FpDFeSSL.DadosPFX(), FpDFeSSL.Senha());
    FContext = std::make_shared<platform::CertificateAndKey>(std::move(item));
  } catch (const platform::EPkcs12Error& e) {
    switch (e.GetKind()) {
      case K::NotPkcs12:
        throw EVORuDFeException("PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
      case K::WrongPassword:
        throw EVORuDFeException("PFXDataToCertContextWinApi: Senha informada está errada");
      case K::ImportFailed:
        throw EVORuDFeException(
            "PFXDataToCertContextWinApi: Falha em \"PFXImportCertStore\" Erro: " + Hex8(e.Code()));
      case K::NoPrivateKey:
        throw EVORuDFeException(
            "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada.");
    }
    // A kind without its own message propagates unchanged.
    throw;
  }
}

void TDFeWinCrypt::PreencherDados(TDadosCertificado& dados, const platform::X509Certificate& cert,
                                  const platform::PrivateKey* chave) {
  dados.Clear();
  // Tipo is set only when a usable key is given; listings pass nullptr and leave Tipo as Clear set
  // it.
  if (chave && !chave->IsNull())
    dados.Tipo = chave->IsHardware() ? TSSLTipoCertificado::tpcA3 : TSSLTipoCertificado::tpcA1;
  dados.NumeroSerie = cert.SerialHex();
  dados.ThumbPrint = cert.Sha1Hex();
  dados.SetSubjectName(cert.SubjectText());
  // SetSubjectName has already tried to read the document from the CN; the certificate's
  // other-name extensions are used only when that gave nothing.
  if (dados.CNPJ.empty()) {
    // Each value is cut at its first NUL byte and trimmed before use.
    auto limpar = [](std::string v) {
      auto z = v.find('\0');
      if (z != std::string::npos) v.resize(z);
      return platform::Trim(v);
    };
    // From this other name the first 14 characters are kept.
    if (auto pj = cert.OtherName("2.16.76.1.3.3")) dados.CNPJ = limpar(*pj).substr(0, 14);
    if (dados.CNPJ.empty())
      if (auto pf = cert.OtherName("2.16.76.1.3.1")) {
        std::string v = limpar(*pf);
        // From this one, only when it is longer than 8 characters, the 11 characters from offset 8
        // are kept: a 30-character value gives characters 8 to 18.
        if (v.size() > 8) dados.CNPJ = v.substr(8, 11);
      }
  }
  dados.DataVenc = ParaDataLocal(cert.NotAfter());
  dados.DataInicioValidade = ParaDataLocal(cert.NotBefore());
  dados.SetIssuerName(cert.IssuerText());
  dados.DERBase64 = platform::EncodeBase64(cert.Der());
}

void TDFeWinCrypt::LerDadosCertificadoCarregado() {
  if (!FContext || FContext->certificate.IsNull())
    throw EVORuDFeException("Certificado Digital não Carregado!");
  PreencherDados(FpDadosCertificado, FContext->certificate, &FContext->key);
  FpCertificadoLido = true;
  // A token certificate loaded with a PIN is registered, so that DescarregarCertificado later logs
  // the token out.
  if (FpDadosCertificado.Tipo == TSSLTipoCertificado::tpcA3 && !FpDFeSSL.Senha().empty())
    RegistrarPIN(FpDadosCertificado.NumeroSerie);
}

void TDFeWinCrypt::DescarregarCertificado() {
  // Read before anything is cleared; only serials found in the PIN registry cause a token logout.
  const std::string serie = FpDadosCertificado.NumeroSerie;
  if (!serie.empty() && TemPIN(serie)) {
    try {
      // Logout failures are ignored so the rest of the unloading still runs.
      platform::LogoutPkcs11(FTokenReference);
    } catch (...) {
    }
    RemoverPIN(serie);
  }
  FContext.reset();
  FStore.reset();
  FTokenReference.clear();
  FPFXData.clear();
  TDFeSSLCryptClass::DescarregarCertificado();
}

// Cached in FPFXData until unloading. The facade's own PFX bytes are returned as given; otherwise
// the loaded certificate and key are exported with Senha as password, which is refused when there
// is no key or the key is on a token.
std::string TDFeWinCrypt::CertPFXData() {
  if (FPFXData.empty()) {
    if (!FpCertificadoLido) CarregarCertificado();
    if (!FpDFeSSL.DadosPFX().empty()) {
      FPFXData = FpDFeSSL.DadosPFX();
    } else {
      if (!FContext || FContext->key.IsNull() || FContext->key.IsHardware())
        throw EVORuDFeExceptionNoPrivateKey("Certificado não permite Exportar Chave Privada.");
      try {
        FPFXData = platform::WritePkcs12(*FContext, FpDFeSSL.Senha());
      } catch (const platform::ECryptoError& e) {
        throw EVORuDFeException("ExportCertStoreToPFXData: Falha em \"PFXExportCertStoreEx\" Erro: " +
                                Hex8(e.Code()));
      }
    }
  }
  return FPFXData;
}

// With Assina false the plain digest of the stream is returned and no certificate is needed; with
// Assina true the stream is signed with the loaded key, loading the certificate first when there
// is no context.
std::string TDFeWinCrypt::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  platform::DigestKind kind = ParaDigest(Digest, ClassName());
  try {
    if (!Assina) return platform::Digest(kind, AStream);
    if (!FContext) CarregarCertificado();
    if (!FContext) throw EVORuDFeException("Certificado não pode ser carregado po MS CryptoAPI");
    // A certificate with no key fails with the provider message and kSemChavePrivada as its code.
    if (FContext->key.IsNull()) FalhaCrypt(DescricaoErroProvedor(kSemChavePrivada), kSemChavePrivada);
    return platform::Sign(FContext->key, kind, AStream);
  } catch (const platform::EUnsupportedDigest& e) {
    FalhaCrypt(std::string("O Provedor de Criptografia não suporta o algoritmo: ") + NomeDgst(Digest),
               e.Code());
  } catch (const platform::ECryptoError& e) {
    FalhaCrypt(Assina ? "CryptSignHash" : "CryptHashData", e.Code());
  }
}

bool TDFeWinCrypt::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                               bool Assinado) {
  platform::DigestKind kind = ParaDigest(Digest, ClassName());
  try {
    // The digest must be the given bytes exactly: a value that merely holds
    // it (with bytes before or after) is another value.
    if (!Assinado) return Hash == platform::Digest(kind, AStream);
    // Checking a signature needs only the certificate's public key, so a certificate loaded
    // without a key is enough.
    if (!FContext) CarregarCertificado();
    if (!FContext) throw EVORuDFeException("Certificado não pode ser carregado po MS CryptoAPI");
    return platform::Verify(FContext->certificate.PublicKey(), kind, AStream, Hash);
  } catch (const platform::EUnsupportedDigest& e) {
    FalhaCrypt(std::string("O Provedor de Criptografia não suporta o algoritmo: ") + NomeDgst(Digest),
               e.Code());
  } catch (const platform::ECryptoError& e) {
    FalhaCrypt(Assinado ? "CryptImportPublicKeyInfo" : "CryptHashData", e.Code());
  }
}

void TDFeWinCrypt::LerCertificadosStore() {
  FpListaCertificados.Clear();
  bool estavaAberto = FStore != nullptr;
  AbrirRepositorio();
  for (const auto& entry : FStore->Entries()) PreencherDados(FpListaCertificados.New(), entry.certificate, nullptr);
  // The store is closed again only when this call opened it; a store already open for a loaded
  // certificate stays open.
  if (!estavaAberto) FStore.reset();
}

// Unloads first so the store is read fresh; the listed entries carry no key, so none gets a Tipo.
std::string TDFeWinCrypt::SelecionarCertificado() {
  DescarregarCertificado();
  AbrirRepositorio();
  TListaCertificados lista;
  for (const auto& entry : FStore->Entries()) PreencherDados(lista.New(), entry.certificate, nullptr);
  TSeletorCertificado seletor;
  {
    std::lock_guard lock(gSeletorMutex);
    seletor = gSeletor;
  }
  std::string serie;
  if (seletor)
    serie = seletor(lista, "Selecione um Certificado", "Selecione o Certificado que deseja utilizar:");
  // This second unload releases the store used for the listing; the chosen serial is then loaded
  // through the facade's serial number. Without a picker, or on cancel, nothing is loaded and an
  // empty string is returned.
  DescarregarCertificado();
  if (!serie.empty()) {
    FpDFeSSL.SetNumeroSerie(serie);
    CarregarCertificado();
  }
  return serie;
}

// Loads only a certificate, with no key, from Base64 DER; returns false for undecodable or empty
// input, DER that does not parse, or a certificate with an empty subject.
bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  std::string der;
  if (!platform::TryDecodeBase64(DadosX509Base64, der) || der.empty()) return false;
  try {
    auto ctx = std::make_shared<platform::CertificateAndKey>();
    ctx->certificate = platform::X509Certificate::FromDer(der);
    FContext = std::move(ctx);
  } catch (const platform::ECryptoError&) {
    return false;
  }
  PreencherDados(FpDadosCertificado, FContext->certificate, nullptr);
  return !FpDadosCertificado.SubjectName().empty();
}

}  // namespace dfe
