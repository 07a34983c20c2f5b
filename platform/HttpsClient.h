#pragma once
// One HTTP(S) exchange over libcurl, of http and https alone: GET, POST or
// another method, a client certificate and key handed over in memory (never
// written to disk), the TLS versions allowed, a proxy, a time-out for every
// stage, redirects and an abort from another thread.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Pkcs12.h"

namespace platform {

enum class TlsVersion { Default, Tls1_0, Tls1_1, Tls1_2, Tls1_3 };

struct HttpsRequest {
  std::string method = "GET";
  std::string url;
  // Header lines "Name: value", sent as given (a "Host" line replaces the
  // automatic one); a line with an empty value sends the header empty.
  std::vector<std::string> headers;
  std::string body;
  std::string userAgent;

  // Range of TLS versions; Default leaves that end to OpenSSL. When TLS 1.0
  // or 1.1 is allowed, OpenSSL's security level is lowered to 0 for this
  // exchange only, as those versions need it.
  TlsVersion tlsMin = TlsVersion::Default;
  TlsVersion tlsMax = TlsVersion::Default;
  // Certificate and key presented when the server asks for one.
  std::shared_ptr<const CertificateAndKey> clientCertificate;
  // The server's certificate and host name are always verified (https).
  // PEM file or folder of trusted authorities: when set, the only ones
  // trusted; when empty, the system's own authorities are trusted together
  // with the PEM certificates of `extraRootsPem`.
  std::string caBundle;
  std::string extraRootsPem;

  // "host" or "host:port"; empty: the environment's proxy settings
  // (https_proxy, no_proxy ...). The loopback addresses never use a proxy.
  std::string proxy;
  std::string proxyUser;
  std::string proxyPassword;

  // Milliseconds every stage may take (name resolution and connection, then
  // any pause without data while sending or receiving); 0: no limit.
  long timeoutMs = 0;
  // Set by another thread to stop the exchange: a request whose flag is
  // already set is not sent at all, and one in flight ends at once with
  // `aborted`. The flag must outlive the exchange.
  const std::atomic<bool>* cancel = nullptr;
  // Redirects (301, 302, 303, 307) followed within the exchange. The
  // location is resolved against the current address as RFC 3986 says; 303,
  // and 301/302 answered to a POST, continue with a GET without body;
  // otherwise (307) the method, the body and the headers stay. The
  // "Authorization" header is dropped when the redirect leaves the origin.
  // Only https is followed, and http only while the exchange never left it
  // (its first address was http): a location of another scheme (file, ftp
  // ...), one that goes from https to http, or one that cannot be read ends
  // the exchange with `redirectRefused`, nothing sent to it.
  int maxRedirects = 0;
  // The most bytes the body of a response may have; 0: no limit. A larger
  // one ends the exchange with `responseTooLarge` as soon as it passes the
  // limit, what arrived of it dropped.
  std::size_t maxResponseBytes = 0;
  // Called before a followed redirect goes out, with the request as above
  // (url already the new address) and the status that asked for it: the
  // caller may change what the next request carries.
  std::function<void(HttpsRequest& next, int status)> onRedirect;
};

// A proxy that refuses the tunnel to an HTTPS server (407 ...) gives a
// completed exchange with the proxy's status.

// Where an exchange failed: before the request was wholly sent, while waiting
// for the answer, or while reading the answer's body.
enum class HttpsStage { None, Setup, Send, Receive, Read };

struct HttpsResult {
  bool ok = false;
  int status = 0;               // status of the last response
  std::string body;             // body of the last response
  std::vector<std::string> headerLines;  // its header lines, without line ends
  std::string finalUrl;
  std::string finalMethod;
  int redirects = 0;

  // Failure details (ok == false).
  int curlCode = 0;
  HttpsStage stage = HttpsStage::None;
  bool timedOut = false;
  bool aborted = false;
  // A redirect was not followed (see HttpsRequest::maxRedirects); status,
  // headers and finalUrl are those of the answer that asked for it.
  bool redirectRefused = false;
  // The response's body passed HttpsRequest::maxResponseBytes: the body is
  // empty.
  bool responseTooLarge = false;
  std::string errorText;  // libcurl's explanation
  // The server's certificate was refused: `certificateChainError` is
  // OpenSSL's verification result (X509_V_ERR_...) when its chain, dates or
  // use were refused, 0 when the chain passed but the name did not match
  // the address's host.
  bool certificateRefused = false;
  long certificateChainError = 0;

  // The value of the first header of that name (case-insensitive); empty when absent.
  std::string Header(const std::string& name) const;
};

// A stop request that the exchanges made on the calling thread obey while
// the guard lives, when their request names none (HttpsRequest::cancel):
// a window's "Parar" reaches the requests a facade makes for it on its
// worker without the facade knowing of it. Guards nest.
class TParadaDaThread {
 public:
  explicit TParadaDaThread(const std::atomic<bool>* parada);
  ~TParadaDaThread();
  TParadaDaThread(const TParadaDaThread&) = delete;
  TParadaDaThread& operator=(const TParadaDaThread&) = delete;
  // The flag of the innermost guard of this thread; nullptr when none.
  static const std::atomic<bool>* Atual();

 private:
  const std::atomic<bool>* anterior_;
};

class HttpsClient {
 public:
  HttpsClient();
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // Runs one exchange (following redirects as the request asks). Never
  // throws for network failures: they are reported in the result.
  HttpsResult Execute(HttpsRequest request);
  // Stops the exchange running in another thread at once; its Execute
  // returns with `aborted`. Does nothing when no exchange runs.
  void Abort();

  // Resolves a reference against a base address (RFC 3986); empty on failure.
  static std::string ResolveUrl(const std::string& base, const std::string& reference);

 private:
  bool PerformOnce(const HttpsRequest& request, HttpsResult& result);

  std::mutex mutex_;
  void* multi_ = nullptr;  // CURLM* of the running exchange
  std::atomic<bool> abort_{false};
};

}  // namespace platform
