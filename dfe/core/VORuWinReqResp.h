#pragma once
// The request object of the HTTPS transport: the request with its address
// split into parts, proxy, client certificate, time-out and TLS version, and
// one exchange run over libcurl (platform::HttpsClient), with the failure
// texts and error codes the DF-e layer reports.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dfe/core/DFeSSLHttpClass.h"
#include "dfe/core/DFeSSLTypes.h"
#include "platform/Errors.h"
#include "platform/HttpsClient.h"

namespace dfe {

// Failure of one step of an exchange.
class EVORuWinReqResp : public EVORuException {
 public:
  explicit EVORuWinReqResp(const std::string& msg) : EVORuException(msg) {}
};

class TVORuWinReqResp {
 public:
  TVORuWinReqResp();
  ~TVORuWinReqResp();
  TVORuWinReqResp(const TVORuWinReqResp&) = delete;
  TVORuWinReqResp& operator=(const TVORuWinReqResp&) = delete;

  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& value);
  const std::string& Prot() const { return FProt; }
  const std::string& Host() const { return FHost; }
  const std::string& Port() const { return FPort; }
  const std::string& URI() const { return FURI; }
  uint16_t PortNumber() const;

  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& value);

  std::string MimeType;
  std::string Charsets;
  std::string SOAPAction;
  std::string Data;
  // Our text is UTF-8 already, so this changes nothing; kept for callers.
  bool EncodeDataToUTF8 = false;
  THeaderList HeaderReq;
  THeaderList HeaderResp;
  std::shared_ptr<const platform::CertificateAndKey> CertContext;
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  int32_t TimeOut = 10000;
  TSSLType SSLType = TSSLType::LT_all;
  // Leave the TLS versions to the library's defaults (the WinINet choice).
  bool SeguirTLSDoSistema = false;
  // Trusted authorities for the server's certificate (PEM file or folder),
  // the only ones then; empty: the system's authorities together with
  // AutoridadesDosServicos(). The server is always verified.
  std::string ArquivoCA;
  // The most bytes the answer's body may have (0: no limit); a larger one
  // ends the exchange, its bytes dropped (see TDFeSSL::LimiteResposta).
  std::size_t LimiteResposta = 0;
  // Stop request of the caller (see TDFeSSL::Interrupcao); may be null.
  const std::atomic<bool>* Interrupcao = nullptr;

  std::string ProxyHostAndPort() const;
  int32_t HttpResultCode() const { return FHttpResultCode; }
  int32_t InternalErrorCode() const { return FInternalErrorCode; }
  // libcurl's own explanation of the last failure (for logs).
  const std::string& UltimoErroDetalhado() const { return FDetalhe; }
  // What the last failure's code text leaves out: the host whose
  // certificate was refused, as " (servidor HOST)", or whose answer passed
  // the limit, as " (servidor HOST, limite de 64 MB)"; empty otherwise.
  std::string ComplementoDaFalha() const;

  bool UseSSL() const;
  bool UseCertificate() const;

  void Clear();
  // One exchange; the response body goes to `resposta`. Failures raise
  // EVORuWinReqResp; an HTTP error status is no failure.
  void Execute(std::string& resposta);
  void Execute(const std::string& DataToPost, std::string& resposta);
  // Stops a running exchange (any thread).
  void Abortar();

  // The request header lines this object sends: Host, Content-Type,
  // Accept-Charset, SOAPAction and the lines of HeaderReq.
  THeaderList MontarCabecalho() const;

  static std::string GetWinInetError(int32_t ErrorCode);

 private:
  // The next request of a followed redirect: the new address, no body, none
  // of the caller's header lines and "text/html"; 303, and 301/302 after a
  // POST, continue with GET, otherwise the method stays.
  void AdjustForRedirection(platform::HttpsRequest& proximo, int status);

  std::string FURL, FProt, FHost, FPort, FURI;
  std::string FMethod = "GET";
  int32_t FHttpResultCode = 0;
  int32_t FInternalErrorCode = 0;
  std::string FDetalhe;
  std::string FComplemento;
  platform::HttpsClient FClient;
};

}  // namespace dfe
