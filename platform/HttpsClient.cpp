#include "platform/HttpsClient.h"

#include <chrono>
#include <map>
#include <memory>
#include <string_view>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "platform/FalhaHttp.h"
#include "platform/Text.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int OpenSslVersion(TlsVersion v) {
  switch (v) {
    case TlsVersion::Tls1_0: return TLS1_VERSION;
    case TlsVersion::Tls1_1: return TLS1_1_VERSION;
    case TlsVersion::Tls1_2: return TLS1_2_VERSION;
    case TlsVersion::Tls1_3: return TLS1_3_VERSION;
    case TlsVersion::Default: return 0;
  }
  return 0;
}

struct StoreFree {
  void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
using Loja = std::shared_ptr<X509_STORE>;

// The authorities an exchange trusts: a PEM file (with the hashed folder of
// the system's authorities beside it, when given) and extra PEM
// certificates, read once for every exchange that trusts the same ones.
// Reading the system's bundle costs far more than a whole exchange on a
// near network; the store is never changed once read, so the exchanges of
// every thread share it. A file that changes is read again; one that cannot
// be read gives none (the exchange then reads it as it always did, and fails
// as it always did).
Loja LojaDeConfianca(const std::string& arquivo, const std::string& pasta, const std::string& extras) {
  std::error_code ec;
  const auto quando = std::filesystem::last_write_time(arquivo, ec);
  if (ec) return nullptr;
  const auto tamanho = std::filesystem::file_size(arquivo, ec);
  if (ec) return nullptr;
  using Chave = std::tuple<std::string, std::string, std::string, std::filesystem::file_time_type, std::uintmax_t>;
  static std::mutex trava;
  static std::map<Chave, Loja> lojas;
  const Chave chave{arquivo, pasta, extras, quando, tamanho};
  std::lock_guard<std::mutex> g(trava);
  if (auto l = lojas.find(chave); l != lojas.end()) return l->second;
  Loja loja(X509_STORE_new(), StoreFree());
  if (!loja || X509_STORE_load_file(loja.get(), arquivo.c_str()) != 1 ||
      (!pasta.empty() && X509_STORE_load_path(loja.get(), pasta.c_str()) != 1)) {
    ERR_clear_error();
    return nullptr;
  }
  if (!extras.empty()) {
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(extras.data(), static_cast<int>(extras.size())),
                                                 BIO_free);
    if (!in) return nullptr;
    while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(loja.get(), cert);  // a copy already there is no failure
      X509_free(cert);
    }
  }
  ERR_clear_error();  // the end of the text reads as "no start line"
  // As libcurl sets its own: a trusted intermediate authority ends a chain.
  X509_STORE_set_flags(loja.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_TRUSTED_FIRST);
  lojas.emplace(chave, loja);
  return loja;
}

// The trusted authorities of a request: its PEM file, or the system's
// authorities (libcurl's own bundle and folder) with the extra ones. None
// for a folder of authorities, which libcurl reads as it needs them.
Loja LojaDoPedido(const HttpsRequest& r) {
  if (!r.caBundle.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(r.caBundle, ec)) return nullptr;
    return LojaDeConfianca(r.caBundle, {}, {});
  }
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  if (!v || !v->cainfo) return nullptr;
  return LojaDeConfianca(v->cainfo, v->capath ? v->capath : "", r.extraRootsPem);
}

// State shared with libcurl's callbacks during one request.
struct Transfer {
  const HttpsRequest* request = nullptr;
  Loja loja;  // the trusted authorities, when read ahead
  HttpsResult* result = nullptr;
  size_t bodySent = 0;
  bool requestSent = false;
  bool headersStarted = false;
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastDownloaded = 0;
  curl_off_t lastUploaded = 0;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string& body = t->request->body;
  size_t n = std::min(size * count, body.size() - t->bodySent);
  std::memcpy(buffer, body.data() + t->bodySent, n);
  t->bodySent += n;
  if (t->bodySent == body.size()) t->requestSent = true;
  t->lastActivity = Clock::now();
  return n;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  std::string& body = t->result->body;
  if (const size_t limit = t->request->maxResponseBytes; limit > 0 && n > limit - std::min(limit, body.size())) {
    // Past the limit: nothing more is taken, and what was taken goes.
    t->result->responseTooLarge = true;
    std::string().swap(body);
    return 0;
  }
  body.append(data, n);
  t->lastActivity = Clock::now();
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  t->requestSent = true;
  t->headersStarted = true;
  t->lastActivity = Clock::now();
  // A new status line (after "100 Continue" or a proxy's answer) starts over.
  if (line.rfind("HTTP/", 0) == 0) t->result->headerLines.clear();
  if (!line.empty()) t->result->headerLines.push_back(line);
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero answer makes libcurl abandon the transfer at once, also in
  // the middle of the TLS handshake or of a body.
  if (t->request->cancel && t->request->cancel->load()) return 1;
  if (dlnow != t->lastDownloaded || ulnow != t->lastUploaded) {
    t->lastDownloaded = dlnow;
    t->lastUploaded = ulnow;
    t->lastActivity = Clock::now();
  }
  return 0;
}

CURLcode OnSslContext(CURL*, void* sslctx, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const HttpsRequest& r = *t->request;
  auto* ctx = static_cast<SSL_CTX*>(sslctx);
  int minV = OpenSslVersion(r.tlsMin), maxV = OpenSslVersion(r.tlsMax);
  if (minV) SSL_CTX_set_min_proto_version(ctx, minV);
  if (maxV) SSL_CTX_set_max_proto_version(ctx, maxV);
  if (minV && minV < TLS1_2_VERSION) SSL_CTX_set_security_level(ctx, 0);
  if (t->loja) {
    X509_STORE_up_ref(t->loja.get());
    SSL_CTX_set_cert_store(ctx, t->loja.get());
  } else if (r.caBundle.empty() && !r.extraRootsPem.empty()) {
    // Beside the system's authorities, already in the context's store.
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    std::unique_ptr<BIO, decltype(&BIO_free)> in(
        BIO_new_mem_buf(r.extraRootsPem.data(), static_cast<int>(r.extraRootsPem.size())), BIO_free);
    if (!in || !store) return CURLE_SSL_CACERT_BADFILE;
    while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
      X509_STORE_add_cert(store, cert);  // a copy already there is no failure
      X509_free(cert);
    }
    ERR_clear_error();  // the end of the text reads as "no start line"
  }
  if (const auto& id = r.clientCertificate; id && !id->certificate.IsNull() && !id->key.IsNull()) {
    if (SSL_CTX_use_certificate(ctx, id->certificate.Get()) != 1 ||
        SSL_CTX_use_PrivateKey(ctx, id->key.Get()) != 1 || SSL_CTX_check_private_key(ctx) != 1)
      return CURLE_SSL_CERTPROBLEM;
    for (const auto& c : id->chain)
      if (!c.IsSelfIssued()) SSL_CTX_add1_chain_cert(ctx, c.Get());
  }
  return CURLE_OK;
}

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};

std::string Origin(const std::string& url) {
  CURLU* u = curl_url();
  std::string out;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    out = LowerCase(std::string(scheme ? scheme : "") + "://" + (host ? host : "") + ":" +
                    (port ? port : ""));
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return out;
}

// The scheme of an address in lower case; empty when it cannot be read.
std::string Scheme(const std::string& url) {
  CURLU* u = curl_url();
  std::string out;
  char* scheme = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme)
    out = LowerCase(scheme);
  curl_free(scheme);
  curl_url_cleanup(u);
  return out;
}

// Whether a redirect to `next` may be followed, the exchange having been at
// `current` and having started at `first`: https always, http only while
// every address so far was http, never another scheme.
bool RedirectAllowed(const std::string& first, const std::string& current, const std::string& next) {
  const std::string to = Scheme(next);
  if (to == "https") return true;
  return to == "http" && Scheme(first) == "http" && Scheme(current) == "http";
}

bool HeaderNamed(const std::string& line, const std::string& name) {
  return line.size() > name.size() && line[name.size()] == ':' &&
         SameText(line.substr(0, name.size()), name);
}

}  // namespace

std::string HttpsResult::Header(const std::string& name) const {
  for (const auto& line : headerLines)
    if (HeaderNamed(line, name)) return Trim(line.substr(name.size() + 1));
  return {};
}

HttpsClient::HttpsClient() { GlobalInit(); }
HttpsClient::~HttpsClient() = default;

std::string HttpsClient::ResolveUrl(const std::string& base, const std::string& reference) {
  CURLU* u = curl_url();
  std::string out;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* full = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK && full) out = full;
    curl_free(full);
  }
  curl_url_cleanup(u);
  return out;
}

void HttpsClient::Abort() {
  std::lock_guard lock(mutex_);
  if (multi_) {
    abort_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
  }
}

namespace {
thread_local const std::atomic<bool>* paradaDaThread = nullptr;
}  // namespace

TParadaDaThread::TParadaDaThread(const std::atomic<bool>* parada) : anterior_(paradaDaThread) {
  paradaDaThread = parada;
}

TParadaDaThread::~TParadaDaThread() { paradaDaThread = anterior_; }

const std::atomic<bool>* TParadaDaThread::Atual() { return paradaDaThread; }

HttpsResult HttpsClient::Execute(HttpsRequest request) {
  if (!request.cancel) request.cancel = paradaDaThread;
  HttpsResult result;
  request.method = UpperCase(request.method.empty() ? std::string("GET") : request.method);
  const std::string first = request.url;
  for (;;) {
    result.finalUrl = request.url;
    result.finalMethod = request.method;
    if (!PerformOnce(request, result)) return result;
    int s = result.status;
    bool redirect = s == 301 || s == 302 || s == 303 || s == 307;
    std::string location = result.Header("Location");
    if (!redirect || location.empty() || result.redirects >= request.maxRedirects) return result;
    std::string next = ResolveUrl(request.url, location);
    if (next.empty() || !RedirectAllowed(first, request.url, next)) {
      result.ok = false;
      result.redirectRefused = true;
      result.stage = HttpsStage::Receive;
      result.errorText = "Redirecionamento recusado para \"" + location + "\"";
      return result;
    }
    if (s == 303 || ((s == 301 || s == 302) && request.method == "POST")) {
      request.method = "GET";
      request.body.clear();
      std::erase_if(request.headers, [](const std::string& h) {
        return HeaderNamed(h, "Content-Type") || HeaderNamed(h, "Content-Length");
      });
    }
    if (Origin(next) != Origin(request.url)) {
      std::erase_if(request.headers, [](const std::string& h) {
        return HeaderNamed(h, "Authorization") || HeaderNamed(h, "Host");
      });
    }
    request.url = next;
    ++result.redirects;
    if (request.onRedirect) request.onRedirect(request, s);
  }
}

bool HttpsClient::PerformOnce(const HttpsRequest& request, HttpsResult& result) {
  result.ok = false;
  result.status = 0;
  result.body.clear();
  result.headerLines.clear();
  result.curlCode = 0;
  result.stage = HttpsStage::None;
  result.timedOut = result.aborted = result.redirectRefused = result.responseTooLarge = false;
  result.errorText.clear();
  result.certificateRefused = false;
  result.certificateChainError = 0;
  if (request.cancel && request.cancel->load()) {
    // Stopped before it started: nothing goes out.
    result.aborted = true;
    result.curlCode = CURLE_ABORTED_BY_CALLBACK;
    result.stage = HttpsStage::Setup;
    result.errorText = "Conexão abortada";
    return false;
  }

  Transfer t;
  t.request = &request;
  t.result = &result;
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) {
    result.curlCode = CURLE_FAILED_INIT;
    result.stage = HttpsStage::Setup;
    result.errorText = "libcurl não pôde ser iniciada";
    return false;
  }
  CURL* c = easy.get();
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  // Nothing but the web: an address of another scheme (file, ftp, dict ...)
  // fails as unsupported instead of reaching the disk or another service.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (!request.userAgent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());

  const std::string& m = request.method;
  if (!request.body.empty()) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &t);
    if (m != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str());
  } else if (m == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (m == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else if (m == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
  } else {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, m.c_str());
  }

  std::unique_ptr<curl_slist, SlistFree> headers;
  auto addHeader = [&](const std::string& h) {
    curl_slist* n = curl_slist_append(headers.get(), h.c_str());
    if (n) {
      (void)headers.release();
      headers.reset(n);
    }
  };
  // libcurl drops a line "Name:" with nothing after it; "Name;" is its way of
  // sending a header with an empty value, which is what such a line asks for.
  for (const auto& h : request.headers) {
    const std::size_t colon = h.find(':');
    if (colon != std::string::npos && Trim(std::string_view(h).substr(colon + 1)).empty())
      addHeader(h.substr(0, colon) + ";");
    else
      addHeader(h);
  }
  addHeader("Expect:");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  // Proxy.
  std::string noProxy = "localhost,127.0.0.1,::1";
  for (const char* var : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(var); v && *v) {
      noProxy += std::string(",") + v;
      break;
    }
  if (!request.proxy.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    if (!Trim(request.proxyUser).empty()) {
      curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, request.proxyUser.c_str());
      if (!Trim(request.proxyPassword).empty())
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, request.proxyPassword.c_str());
    }
  } else {
    // The environment's proxy (if any) applies; its exceptions are kept and
    // the loopback addresses are added to them.
    curl_easy_setopt(c, CURLOPT_NOPROXY, noProxy.c_str());
  }

  // Time-outs: the connection stage here, the pauses in the loop below.
  if (request.timeoutMs > 0) curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);

  // TLS: the server is always verified, against the given authorities only
  // or against the system's (and the extra ones, added by OnSslContext).
  t.loja = LojaDoPedido(request);
  if (t.loja) {
    // Read ahead: OnSslContext hands them to the connection.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  } else if (!request.caBundle.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(request.caBundle, ec)) {
      curl_easy_setopt(c, CURLOPT_CAPATH, request.caBundle.c_str());
      curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    } else {
      curl_easy_setopt(c, CURLOPT_CAINFO, request.caBundle.c_str());
      curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
  }
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
  curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &t);

  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, c);
  {
    std::lock_guard lock(mutex_);
    abort_ = false;
    multi_ = multi;
  }
  CURLcode code = CURLE_OK;
  bool done = false;
  t.lastActivity = Clock::now();
  while (!done) {
    int running = 0;
    CURLMcode mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        code = msg->data.result;
        done = true;
      }
    }
    if (done) break;
    if (abort_ || (request.cancel && request.cancel->load())) {
      result.aborted = true;
      code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    int waitMs = 100;
    if (request.timeoutMs > 0) {
      auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t.lastActivity);
      if (idle.count() >= request.timeoutMs) {
        result.timedOut = true;
        code = CURLE_OPERATION_TIMEDOUT;
        break;
      }
      waitMs = static_cast<int>(std::min<long>(waitMs, request.timeoutMs - idle.count()));
    }
    curl_multi_poll(multi, nullptr, 0, std::max(waitMs, 1), nullptr);
  }
  {
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) result.aborted = true;
  if (code == CURLE_PEER_FAILED_VERIFICATION) {
    long verificacao = 0;
    curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacao);
    result.certificateRefused = true;
    result.certificateChainError = ErroCadeiaDaFalha(errbuf, verificacao);
  }
  long status = 0, connectStatus = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
  result.status = static_cast<int>(status);
  // A proxy that refuses the tunnel (407 and the like) answered the
  // exchange: its status is the result, as any other HTTP error status.
  if (code != CURLE_OK && !result.aborted && !result.timedOut && status == 0 && connectStatus >= 300) {
    result.status = static_cast<int>(connectStatus);
    result.body.clear();
    code = CURLE_OK;
  }
  curl_multi_remove_handle(multi, c);
  curl_multi_cleanup(multi);

  if (code == CURLE_OK && !result.aborted) {
    result.ok = true;
    return true;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) result.timedOut = true;
  result.curlCode = static_cast<int>(code);
  result.errorText = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));

  if (result.aborted) result.errorText = "Conexão abortada";
  if (result.responseTooLarge) {
    result.body.clear();
    result.errorText = "A resposta passou do limite de " + std::to_string(request.maxResponseBytes) + " bytes";
  }
  if (t.headersStarted) {
    result.stage = HttpsStage::Read;
  } else if (t.requestSent) {
    result.stage = HttpsStage::Receive;
  } else if (request.body.empty()) {
    // Without a body the request goes out as soon as the connection stands.
    curl_off_t pre = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pre);
    result.stage = pre > 0 ? HttpsStage::Receive : HttpsStage::Send;
  } else {
    result.stage = HttpsStage::Send;
  }
  return false;
}

}  // namespace platform
