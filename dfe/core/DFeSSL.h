#pragma once
// TDFeSSL: the one object through which a DF-e component loads and inspects
// the company's certificate, signs and validates XML, computes digests and
// signatures and sends a message over HTTPS with the client certificate. It
// owns one crypt, one HTTP and one XML-signing strategy, chosen by the
// library settings, and serialises its sends.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dfe/core/DFeSSLCryptClass.h"
#include "dfe/core/DFeSSLHttpClass.h"
#include "dfe/core/DFeSSLTypes.h"
#include "dfe/core/DFeSSLXmlSignClass.h"
#include "dfe/core/DadosCertificado.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/SenhaEmbaralhada.h"

namespace dfe {

// Hook called before signing: it may change the XML (first argument).
using TDFeSSLAntesDeAssinar = std::function<void(
    std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
    const std::string& SignatureNode, const std::string& SelectionNamespaces,
    const std::string& IdSignature)>;

// The limits of a service's answer: the NF-e and CT-e services answer in
// pieces of at most fifty documents, a few megabytes; the NFS-e providers'
// lists of a period may hold thousands of notes in one answer.
inline constexpr std::size_t kLimiteRespostaDFe = std::size_t{64} << 20;
inline constexpr std::size_t kLimiteRespostaNFSe = std::size_t{128} << 20;

class TDFeSSL {
 public:
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // --- Library choices (each replaces its strategy object) ---
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib value);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib value);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib value);

  // --- Settings ---
  TSSLType SSLType = TSSLType::LT_TLSv1_2;
  TSSLDgst SSLDgst = TSSLDgst::dgstSHA1;
  TSSLStoreLocation StoreLocation = TSSLStoreLocation::slCurrentUser;
  std::string StoreName = "My";
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  int32_t TimeOut = 5000;  // milliseconds
  // The most bytes the body of a service's answer may have (0: no limit):
  // a larger one ends the exchange as soon as it passes the limit, with an
  // error that names the service's address, and nothing of it is kept. Each
  // kind of component sets its own (TVORuDFe::LimiteDaResposta).
  std::size_t LimiteResposta = kLimiteRespostaDFe;
  bool TimeOutPorThread = false;
  std::string NameSpaceURI;
  bool UseCertificateHTTP = true;
  TDFeSSLAntesDeAssinar AntesDeAssinar;
  // Trusted authorities for the servers' certificates (PEM file or folder):
  // when set, the only ones trusted; when empty, the system's authorities
  // and those of AutoridadesDosServicos.h. Every HTTPS server is verified,
  // its certificate and its host name.
  std::string ArquivoCA;
  // The caller's stop request: once set, the exchange in flight ends at once
  // and no further one is sent (failing as cancelled). Not owned; it must
  // outlive the sends.
  const std::atomic<bool>* Interrupcao = nullptr;

  // --- Certificate sources ---
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& value);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& value);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& value);
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Blanks removed, upper case.
  void SetNumeroSerie(const std::string& value);
  // The password (also a token's PIN), kept scrambled in memory.
  std::string Senha() const;
  void SetSenha(const std::string& value);

  // --- Strategies ---
  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

  // --- Certificate ---
  bool CertificadoLido() const;
  std::shared_ptr<const platform::CertificateAndKey> CertContextWinApi();
  std::string CertNumeroSerie();
  platform::TDateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado();
  TListaCertificados& ListaCertificados();

  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  // The chosen serial number, empty when the user cancelled.
  std::string SelecionarCertificado();
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  // --- XML ---
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode = {},
                      const std::string& SelectionNamespaces = {},
                      const std::string& IdSignature = {}, const std::string& IdAttr = {},
                      const std::string& IdSignatureValue = {});
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement = {}, const std::string& SignatureNode = {},
                           const std::string& SelectionNamespaces = {},
                           const std::string& IdSignature = {}, const std::string& IdAttr = {});

  // --- HTTP ---
  // ConteudoXML holds UTF-8 bytes; the answer comes back as bytes too.
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& ASoapAction, const std::string& AMimeType = {},
                     const std::string& AAuthorizationHeader = {}, bool AValidateReturnCode = true);
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  std::string HTTPGet(const std::string& AURL);
  std::string HTTPPost(const std::string& ADataToSend, const std::string& AURL);
  int32_t HTTPResultCode() const;
  int32_t InternalErrorCode() const;

  // --- Digests ---
  std::string CalcHash(std::istream* AStream, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHash(const std::string& BinaryString, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  // The list's text: every line followed by CR LF.
  std::string CalcHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa, bool Assina = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = TSSLHashOutput::outHexa,
                              bool Assina = false);
  bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const std::vector<std::string>& AStringList, TSSLDgst Digest,
                   const std::string& Hash, bool Assinado = false);
  std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest);

 private:
  friend class TDFeSendThread;
  std::string EnviarPorThread(const std::string& ConteudoXML, const std::string& AURL,
                              const std::string& ASoapAction, const std::string& AMimeType);

  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie;
  TSenhaEmbaralhada FSenha;
  std::shared_ptr<std::mutex> FHttpSend;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
};

}  // namespace dfe
