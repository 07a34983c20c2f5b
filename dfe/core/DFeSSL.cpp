/*
 * Implements the DF-e facade by forwarding most work to three strategy objects (crypt, HTTP and
 * XML signing), which its library setters destroy and rebuild. The certificate-source setters keep
 * at most one of PFX file, PFX data, PFX URL and serial number set, and unload the certificate
 * when the source changes. Enviar loads the certificate on demand and runs under the shared
 * FHttpSend mutex, either inline or on a detached thread with a deadline. Digests, hash checks and
 * HMAC go through the crypt strategy, with hex or Base64 encoding added here.
 */
#include "dfe/core/DFeSSL.h"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <sstream>
#include <thread>

#include "dfe/core/DFeHttpWinHttp.h"
#include "dfe/core/DFeSSLXmlSignLibXml2.h"
#include "dfe/core/DFeWinCrypt.h"
#include "dfe/core/ValidadorDocumentos.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace dfe {
namespace {

// Block size in bytes used by the HMAC: 128 for SHA-512 and 64 for every other digest, which is
// the size MD5, SHA-1 and SHA-256 use.
size_t BlocoDoDigest(TSSLDgst d) { return d == TSSLDgst::dgstSHA512 ? 128 : 64; }

bool StreamVazio(std::istream& s) {
  // Clears eof or fail flags left by an earlier read so the seeks work; the stream is left at its
  // start, so the hash reads all of it.
  s.clear();
  s.seekg(0, std::ios::end);
  auto size = s.tellg();
  s.seekg(0, std::ios::beg);
  // tellg returns -1 when the stream cannot seek, and that also counts as empty.
  return size <= 0;
}

// The XML declaration at the start of a text when it names UTF-8.
std::string DeclaracaoUTF8(const std::string& xml) {
  // Only the first 50 characters are searched for an encoding of UTF-8; for example '<?xml
  // version="1.0" encoding="UTF-8"?><NFe>' gives back '<?xml version="1.0" encoding="UTF-8"?>'.
  std::string head = platform::LowerCase(xml.substr(0, 50));
  auto enc = head.find("encoding");
  if (enc == std::string::npos || head.find("utf-8", enc) == std::string::npos) return {};
  auto start = xml.find("<?");
  if (start == std::string::npos) return {};
  auto end = xml.find("?>", start);
  if (end == std::string::npos) return {};
  return xml.substr(start, end + 2 - start);
}

}  // namespace

// ---------------------------------------------------------------------------
// Send thread: one exchange on its own thread with a deadline. An abandoned
// thread finishes (after its exchange is aborted) and frees itself: its
// state is shared with the thread, not owned by the facade.
class TDFeSendThread {
 public:
  // State shared by the caller and the send thread; the thread holds its own shared_ptr, so the
  // state outlives a caller that gave up waiting.
  struct Estado {
    std::mutex mutex;
    std::condition_variable cv;
    // Set under mutex by the thread when its exchange ends; the caller waits on cv for it.
    bool done = false;
    std::string resposta;
    // The message of a std::exception thrown by the exchange; empty when it succeeded.
    std::string excecao;
    std::unique_ptr<TDFeSSLHttpClass> http;
    // The facade's FHttpSend mutex, shared so the thread's exchange and inline sends never
    // overlap.
    std::shared_ptr<std::mutex> envio;
  };

  static std::shared_ptr<Estado> Iniciar(std::unique_ptr<TDFeSSLHttpClass> http,
                                         std::shared_ptr<std::mutex> envio, std::string conteudo,
                                         std::string url, std::string soapAction,
                                         std::string mimeType) {
    auto st = std::make_shared<Estado>();
    st->http = std::move(http);
    st->envio = std::move(envio);
    // Strings are moved into the lambda because the caller's arguments may be gone before the
    // detached thread runs.
    std::thread([st, conteudo = std::move(conteudo), url = std::move(url),
                 soapAction = std::move(soapAction), mimeType = std::move(mimeType)] {
      std::string resposta, excecao;
      try {
        // The wait for other sends to finish happens on this thread, so it counts against the
        // caller's deadline.
        std::lock_guard lock(*st->envio);
        // This send has no authorization header and always validates the return code.
        resposta = st->http->Enviar(conteudo, url, soapAction, mimeType, {}, true);
      } catch (const std::exception& e) {
        excecao = e.what();
      }
      {
        std::lock_guard lock(st->mutex);
        st->resposta = std::move(resposta);
        st->excecao = std::move(excecao);
        st->done = true;
      }
      // Notified after the lock is released so the waking caller does not block on the mutex
      // again.
      st->cv.notify_all();
    }).detach();
    return st;
  }
};

// ---------------------------------------------------------------------------

TDFeSSL::TDFeSSL()
    : FHttpSend(std::make_shared<std::mutex>()),
      FSSLCryptClass(std::make_unique<TDFeSSLCryptClass>(*this)),
      FSSLHttpClass(std::make_unique<TDFeSSLHttpClass>(*this)),
      FSSLXmlSignClass(std::make_unique<TDFeSSLXmlSignClass>(*this)) {}

TDFeSSL::~TDFeSSL() {
  // A destructor must not throw, so an unload failure is ignored.
  try {
    DescarregarCertificado();
  } catch (...) {
  }
  // The strategies are destroyed here, while the facade they refer to still exists.
  FSSLCryptClass.reset();
  FSSLHttpClass.reset();
  FSSLXmlSignClass.reset();
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib value) {
  if (value == FSSLCryptLib) return;
  switch (value) {
    // Asking for an unavailable library throws before anything changes, so the current strategy
    // and setting stay.
    case TSSLCryptLib::cryCapicom:
      throw EVORuDFeException(
          "Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    case TSSLCryptLib::cryWinCrypt:
    // WinCrypt and OpenSSL both select TDFeWinCrypt; replacing the strategy drops whatever
    // certificate the old object held.
    case TSSLCryptLib::cryOpenSSL:
      FSSLCryptClass.reset();
      FSSLCryptClass = std::make_unique<TDFeWinCrypt>(*this);
      break;
    case TSSLCryptLib::cryNone:
      FSSLCryptClass.reset();
      FSSLCryptClass = std::make_unique<TDFeSSLCryptClass>(*this);
      break;
  }
  FSSLCryptLib = value;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib value) {
  if (value == FSSLHttpLib) return;
  switch (value) {
    case TSSLHttpLib::httpIndy:
      throw EVORuDFeException("Suporte a \"httpIndy\" foi desativado por compilação");
    case TSSLHttpLib::httpWinHttp:
    case TSSLHttpLib::httpWinINet:
    // The three libraries share TDFeHttpWinHttp; PrepararRequisicao reads SSLHttpLib on each
    // request to tell httpWinINet apart.
    case TSSLHttpLib::httpOpenSSL:
      FSSLHttpClass.reset();
      FSSLHttpLib = value;
      FSSLHttpClass = std::make_unique<TDFeHttpWinHttp>(*this);
      return;
    case TSSLHttpLib::httpNone:
      FSSLHttpClass.reset();
      FSSLHttpClass = std::make_unique<TDFeSSLHttpClass>(*this);
      break;
  }
  FSSLHttpLib = value;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib value) {
  if (value == FSSLXmlSignLib) return;
  switch (value) {
    case TSSLXmlSignLib::xsXmlSec:
      throw EVORuDFeException(
          "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou "
          "{$DEFINE DFE_SEM_XMLSEC}");
    case TSSLXmlSignLib::xsMsXml:
      throw EVORuDFeException(
          "Suporte a \"xsMsXml\" foi desativado por compilação {$DEFINE DFE_SEM_MSXML}");
    case TSSLXmlSignLib::xsMsXmlCapicom:
      throw EVORuDFeException(
          "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de "
          "compilação {$DEFINE DFE_SEM_MSXML}");
    case TSSLXmlSignLib::xsLibXml2:
      // The old strategy is freed before its replacement is built.
      FSSLXmlSignClass.reset();
      FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
      break;
    case TSSLXmlSignLib::xsNone:
      FSSLXmlSignClass.reset();
      FSSLXmlSignClass = std::make_unique<TDFeSSLXmlSignClass>(*this);
      break;
  }
  FSSLXmlSignLib = value;
}

// --- Certificate sources ---------------------------------------------------

void TDFeSSL::SetArquivoPFX(const std::string& value) {
  if (value == FArquivoPFX) return;
  FArquivoPFX = value;
  // ArquivoPFX leaves URLPFX in place because a PFX URL uses ArquivoPFX as its local copy;
  // clearing ArquivoPFX (empty value) keeps the other sources.
  if (!value.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
  }
}

void TDFeSSL::SetDadosPFX(const std::string& value) {
  if (value == FDadosPFX) return;
  FDadosPFX = value;
  // Setting PFX data clears every other source; the certificate is unloaded only when one is
  // loaded, so the load routines can call this while loading.
  if (!value.empty()) {
    FArquivoPFX.clear();
    FURLPFX.clear();
    FNumeroSerie.clear();
    if (CertificadoLido()) DescarregarCertificado();
  }
}

void TDFeSSL::SetURLPFX(const std::string& value) {
  if (value == FURLPFX) return;
  FURLPFX = value;
  if (!value.empty()) {
    FNumeroSerie.clear();
    FDadosPFX.clear();
    DescarregarCertificado();
  }
}

void TDFeSSL::SetNumeroSerie(const std::string& value) {
  std::string v;
  // Bytes up to the space, control characters included, are dropped; for example " 1a 2b " becomes
  // "1A2B".
  for (char c : value)
    if (static_cast<unsigned char>(c) > ' ') v += c;
  v = platform::UpperCase(v);
  if (v == FNumeroSerie) return;
  FNumeroSerie = v;
  if (!v.empty()) {
    FArquivoPFX.clear();
    FDadosPFX.clear();
    FURLPFX.clear();
    DescarregarCertificado();
  }
}

std::string TDFeSSL::Senha() const { return FSenha.Texto(); }

void TDFeSSL::SetSenha(const std::string& value) {
  // Only when Definir returns true is a loaded certificate unloaded, so it is read again with the
  // new password.
  if (!FSenha.Definir(value)) return;
  if (CertificadoLido()) DescarregarCertificado();
}

// --- Certificate -----------------------------------------------------------

bool TDFeSSL::CertificadoLido() const { return FSSLCryptClass && FSSLCryptClass->CertificadoLido(); }

std::shared_ptr<const platform::CertificateAndKey> TDFeSSL::CertContextWinApi() {
  return FSSLCryptClass->CertContextWinApi();
}

std::string TDFeSSL::CertNumeroSerie() { return FSSLCryptClass->CertNumeroSerie(); }
platform::TDateTime TDFeSSL::CertDataVenc() { return FSSLCryptClass->CertDataVenc(); }
std::string TDFeSSL::CertCertificadora() { return FSSLCryptClass->CertCertificadora(); }
std::string TDFeSSL::CertIssuerName() { return FSSLCryptClass->CertIssuerName(); }
std::string TDFeSSL::CertSubjectName() { return FSSLCryptClass->CertSubjectName(); }
std::string TDFeSSL::CertRazaoSocial() { return FSSLCryptClass->CertRazaoSocial(); }
std::string TDFeSSL::CertCNPJ() { return FSSLCryptClass->CertCNPJ(); }
TSSLTipoCertificado TDFeSSL::CertTipo() { return FSSLCryptClass->CertTipo(); }
TDadosCertificado& TDFeSSL::DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
TListaCertificados& TDFeSSL::ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }

void TDFeSSL::CarregarCertificado() { FSSLCryptClass->CarregarCertificado(); }

void TDFeSSL::CarregarCertificadoSeNecessario() { FSSLCryptClass->CarregarCertificadoSeNecessario(); }

void TDFeSSL::DescarregarCertificado() {
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::LerCertificadosStore() { FSSLCryptClass->LerCertificadosStore(); }

std::string TDFeSSL::SelecionarCertificado() {
  std::string serie = FSSLCryptClass->SelecionarCertificado();
  // A choice loads the certificate right away; an empty result (cancel) loads nothing.
  if (!serie.empty()) CarregarCertificado();
  return serie;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Unloads before checking, so an empty input leaves no certificate and gives false.
  DescarregarCertificado();
  if (DadosX509Base64.empty()) return false;
  return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  auto digits = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c >= '0' && c <= '9') out += c;
    return out;
  };
  std::string doc = digits(CNPJDocumento);
  // The check runs only when both sides have 14 digits; an 11-digit CPF document or certificate
  // passes unchecked.
  if (doc.size() != 14) return;
  std::string cert = digits(CertCNPJ());
  if (cert.size() != 14) return;
  std::string erro = util::ValidarCNPJ(doc);
  if (!erro.empty()) throw EVORuDFeException("Erro CNPJ Documento: " + erro);
  // Only the first 8 digits, the company root, are compared, so branch 12345678000199 matches a
  // certificate of 12345678000280.
  if (doc.substr(0, 8) != cert.substr(0, 8))
    throw EVORuDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// --- XML -------------------------------------------------------------------

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr, const std::string& IdSignatureValue) {
  // The declaration is taken before signing because the signing strategy may drop or rewrite it.
  std::string declaracao = DeclaracaoUTF8(ConteudoXML);
  if (AntesDeAssinar) {
    std::string copia = ConteudoXML;
    AntesDeAssinar(copia, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    // When the hook changes the XML, that changed text is returned as it is and the signing
    // strategy is not called.
    if (copia != ConteudoXML) return copia;
  }
  std::string assinado =
      FSSLXmlSignClass->Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                SelectionNamespaces, IdSignature, IdAttr, IdSignatureValue);
  // The original UTF-8 declaration is put back: it is added before output with no declaration and
  // replaces a different declaration at the start.
  if (!declaracao.empty()) {
    if (assinado.rfind("<?", 0) != 0) {
      assinado = declaracao + assinado;
    } else {
      auto end = assinado.find("?>");
      if (end != std::string::npos && assinado.substr(0, end + 2) != declaracao)
        assinado = declaracao + assinado.substr(end + 2);
    }
  }
  return assinado;
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema,
                      std::string& MsgErro) {
  if (ArqSchema.empty()) throw EVORuDFeException("Arquivo de Schema não especificado");
  // Probes the schema file so a missing file gives a clear message before the strategy sees it.
  std::ifstream probe(ArqSchema);
  if (!probe.good()) throw EVORuDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
  MsgErro.clear();
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces,
                                  const std::string& IdSignature, const std::string& IdAttr) {
  MsgErro.clear();
  return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, infElement, SignatureNode,
                                               SelectionNamespaces, IdSignature, IdAttr);
}

// --- HTTP ------------------------------------------------------------------

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                            const std::string& ASoapAction, const std::string& AMimeType,
                            const std::string& AAuthorizationHeader, bool AValidateReturnCode) {
  // The certificate is loaded only when the exchange will present it and none is loaded yet.
  if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
  // With no MIME type given, the SOAP 1.2 UTF-8 type is sent.
  std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;
  // The thread path takes no authorization header and always validates the return code.
  if (TimeOutPorThread) return EnviarPorThread(ConteudoXML, AURL, ASoapAction, mime);
  // Serialises inline sends with thread sends through the shared mutex.
  std::lock_guard lock(*FHttpSend);
  return FSSLHttpClass->Enviar(ConteudoXML, AURL, ASoapAction, mime, AAuthorizationHeader,
                               AValidateReturnCode);
}

std::string TDFeSSL::EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& ASoapAction, const std::string& AMimeType) {
  // TimeOut is cut to whole seconds: 5000 ms gives 5 s, 1500 ms gives 1 s and 999 ms gives a
  // deadline of now.
  auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(TimeOut / 1000);
  // The thread gets its own HTTP strategy copy, so an abandoned exchange never touches
  // FSSLHttpClass.
  auto st = TDFeSendThread::Iniciar(FSSLHttpClass->NovaInstancia(), FHttpSend, ConteudoXML, AURL,
                                    ASoapAction, AMimeType);
  std::string resposta, excecao;
  {
    std::unique_lock lock(st->mutex);
    // The predicate guards against spurious wake-ups; false means the deadline passed with done
    // still unset.
    if (!st->cv.wait_until(lock, prazo, [&] { return st->done; })) {
      // Abandoned: the exchange is aborted and the thread ends by itself.
      st->done = true;
      // The lock is released before aborting so the thread can take it to post its result.
      lock.unlock();
      st->http->Abortar();
    } else {
      resposta = st->resposta;
      excecao = st->excecao;
    }
  }
  if (!excecao.empty()) throw EVORuDFeException("Erro na thread de envio: " + excecao);
  // An empty answer is reported as a timeout, both when the deadline passed and when the exchange
  // returned no bytes.
  if (resposta.empty())
    throw EVORuDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return resposta;
}

void TDFeSSL::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

std::string TDFeSSL::HTTPGet(const std::string& AURL) {
  // Clearing first keeps the previous request's body and headers out of the GET; the answer is
  // read from DataResp.
  FSSLHttpClass->Clear();
  FSSLHttpClass->HTTPMethod("GET", AURL);
  return FSSLHttpClass->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& ADataToSend, const std::string& AURL) {
  FSSLHttpClass->Clear();
  // The body is set after Clear, which would otherwise empty it.
  FSSLHttpClass->DataReq = ADataToSend;
  FSSLHttpClass->HTTPMethod("POST", AURL);
  return FSSLHttpClass->DataResp;
}

int32_t TDFeSSL::HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode; }
int32_t TDFeSSL::InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode; }

// --- Digests ---------------------------------------------------------------

std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  if (!AStream) throw EVORuDFeException("Stream inválido");
  // Empty or unseekable streams are rejected before the crypt strategy reads them.
  if (StreamVazio(*AStream)) throw EVORuDFeException("Stream vazio");
  std::string raw = FSSLCryptClass->CalcHash(*AStream, Digest, Assina);
  switch (ModoSaida) {
    case TSSLHashOutput::outHexa: return platform::ToHex(raw, true);
    // Trim removes surrounding whitespace, such as line breaks, from the Base64 text.
    case TSSLHashOutput::outBase64: return platform::Trim(platform::EncodeBase64(raw));
    case TSSLHashOutput::outBinary: break;
  }
  return raw;
}

std::string TDFeSSL::CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  std::istringstream in(BinaryString);
  return CalcHash(&in, Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida, bool Assina) {
  std::string text;
  // For example {"a","b"} is hashed as "a\r\nb\r\n".
  for (const auto& l : AStringList) text += l + "\r\n";
  return CalcHash(text, Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                     TSSLHashOutput ModoSaida, bool Assina) {
  // Opened in binary mode so the bytes are hashed without newline translation.
  std::ifstream in(NomeArquivo, std::ios::binary);
  if (!in) throw EVORuDFeException("Arquivo: " + NomeArquivo + " não encontrado");
  return CalcHash(&in, Digest, ModoSaida, Assina);
}

bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  if (!AStream) throw EVORuDFeException("Stream inválido");
  if (StreamVazio(*AStream)) throw EVORuDFeException("Stream vazio");
  // An empty expected hash is rejected rather than passed on for comparison.
  if (Hash.empty()) throw EVORuDFeException("Hash vazio");
  return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  std::istringstream in(SourceString);
  return ValidarHash(&in, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                          const std::string& Hash, bool Assinado) {
  std::string text;
  for (const auto& l : AStringList) text += l + "\r\n";
  return ValidarHash(text, Digest, Hash, Assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey,
                              TSSLDgst Digest) {
  // Each hash is raw binary and unsigned, as the HMAC construction needs.
  auto hash = [&](const std::string& data) {
    return CalcHash(data, Digest, TSSLHashOutput::outBinary, false);
  };
  size_t bloco = BlocoDoDigest(Digest);
  // A key longer than the block is hashed first; for example a 100-byte key with SHA-256 becomes
  // 32 bytes.
  std::string key = AKey.size() > bloco ? hash(AKey) : AKey;
  // Shorter keys are padded with zero bytes to the block; a 10-byte key with SHA-256 gets 54
  // zeros.
  key.resize(bloco, '\0');
  std::string ipad(bloco, '\0'), opad(bloco, '\0');
  for (size_t i = 0; i < bloco; ++i) {
    // The inner and outer pads XOR every key byte with 0x36 and 0x5C, as the standard HMAC
    // construction does.
    ipad[i] = static_cast<char>(key[i] ^ 0x36);
    opad[i] = static_cast<char>(key[i] ^ 0x5C);
  }
  // HMAC = H(opad + H(ipad + message)); an empty message still hashes a whole block, so
  // StreamVazio does not reject it.
  return hash(opad + hash(ipad + BinaryString));
}

}  // namespace dfe
