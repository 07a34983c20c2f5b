/*
 * Runs a loopback HTTPS server, or a plain HTTP one, on top of httplib for the tests. The
 * constructor registers a catch-all route per method that leads to Impl::Serve, binds a
 * system-chosen port and listens on its own thread. Serve copies each request into a Request,
 * records it, picks a handler by exact path and answers with its Reply. Impl's mutex and condition
 * variable are shared by Serve, On, Requests, WaitForRequests and the destructor, which cuts
 * pending delays short before stopping the server and joining the thread.
 */
#include "fakes/TlsServer.h"

#include <csignal>
#include <mutex>
#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "platform/Text.h"

namespace fakes {

// Scans the headers in recorded order, so the first of several headers with the same name wins.
std::string Request::Header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (platform::SameText(k, name)) return v;
  return {};
}

Reply Reply::Ok(std::string body, std::string contentType) {
  Reply r;
  r.body = std::move(body);
  r.contentType = std::move(contentType);
  return r;
}

Reply Reply::Status(int status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The body stays empty; the Location header carries the target.
Reply Reply::Redirect(int status, std::string location) {
  Reply r;
  r.status = status;
  r.contentType = "text/html";
  r.headers.emplace_back("Location", std::move(location));
  return r;
}

// Holds the state shared by the listener thread and the test thread. `mutex` guards stopping,
// handlers, other and requests, and `changed` wakes both WaitForRequests and delayed replies.
struct TlsServer::Impl {
  const TestPki& pki;
  Options options;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  std::map<std::string, Handler> handlers;
  Handler other;
  std::vector<Request> requests;

  Impl(const TestPki& p, Options o) : pki(p), options(o) {}

  // httplib calls this while creating the SSL server. Returning false makes is_valid fail, and the
  // constructor then throws.
  bool SetupContext(SSL_CTX& ctx) {
    const TestCert& servidor = options.serverCertificate ? *options.serverCertificate : pki.Server();
    if (SSL_CTX_use_certificate(&ctx, servidor.certificate.Get()) != 1) return false;
    if (SSL_CTX_use_PrivateKey(&ctx, servidor.key.Get()) != 1) return false;
    if (options.minTlsVersion) {
      SSL_CTX_set_min_proto_version(&ctx, options.minTlsVersion);
      // OpenSSL's security level can refuse protocol versions older than TLS 1.2, so a lower
      // minimum drops the level to 0 to let them be negotiated.
      if (options.minTlsVersion < TLS1_2_VERSION) SSL_CTX_set_security_level(&ctx, 0);
    }
    if (options.maxTlsVersion) SSL_CTX_set_max_proto_version(&ctx, options.maxTlsVersion);
    // Only the test authority is trusted for client chains, and its name alone is sent to clients
    // in the certificate request.
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, pki.Ca().certificate.Get());
    SSL_CTX_set_cert_store(&ctx, store);
    STACK_OF(X509_NAME)* names = sk_X509_NAME_new_null();
    sk_X509_NAME_push(names, X509_NAME_dup(X509_get_subject_name(pki.Ca().certificate.Get())));
    SSL_CTX_set_client_CA_list(&ctx, names);
    // The server always asks for a certificate, but a missing one fails the handshake only when
    // required. A callback returning 1 overrides every chain error, which lets self-signed
    // certificates through.
    int mode = SSL_VERIFY_PEER;
    if (options.requireClientCertificate) mode |= SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
    SSL_verify_cb aceitaQualquer = [](int, X509_STORE_CTX*) { return 1; };
    SSL_CTX_set_verify(&ctx, mode, options.acceptAnyClientCertificate ? aceitaQualquer : nullptr);
    // A server that asks for the client's certificate names the context of
    // its sessions, as servers do: without it OpenSSL answers a client that
    // resumes an earlier session with an error instead of a new handshake.
    static const unsigned char kContexto[] = "trelvano-servidor-de-teste";
    SSL_CTX_set_session_id_context(&ctx, kContexto, sizeof kContexto - 1);
    return true;
  }

  void Serve(const httplib::Request& req, httplib::Response& res) {
    Request r;
    r.method = req.method;
    r.path = req.path;
    // The query is whatever follows the first '?' of the raw target; httplib already gives the
    // path without it.
    auto q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    r.target = req.target;
    r.body = req.body;
    for (const auto& [nome, parte] : req.files)
      r.parts.push_back({parte.name, parte.filename, parte.content_type, parte.content});
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    if (req.ssl) {
      // A request made without a client certificate leaves both clientSubject and clientSerial
      // empty.
      if (X509* peer = SSL_get0_peer_certificate(req.ssl)) {
        platform::X509Certificate c(peer);
        r.clientSubject = c.SubjectText();
        r.clientSerial = c.SerialHex();
      }
    }
    // The handler is copied under the lock and called outside it. A slow handler, or On replacing
    // it at the same time, then blocks neither other requests nor the test thread.
    Handler handler;
    {
      std::lock_guard lock(mutex);
      requests.push_back(r);
      auto it = handlers.find(r.path);
      if (it != handlers.end()) handler = it->second;
      else if (other) handler = other;
    }
    // Wakes WaitForRequests once the request is recorded, before the reply is built.
    changed.notify_all();
    Reply reply = handler ? handler(r) : Reply::Status(404, "not found");
    if (reply.delay.count() > 0) {
      std::unique_lock lock(mutex);
      // Waits out the delay unless the destructor sets stopping, which ends the wait at once.
      changed.wait_for(lock, reply.delay, [&] { return stopping; });
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.contentType);
  }
};

TlsServer::TlsServer(const TestPki& pki) : TlsServer(pki, Options{}) {}

TlsServer::TlsServer(const TestPki& pki, Options options)
    : impl_(std::make_unique<Impl>(pki, options)) {
  // A client that gives up (time-out, abort) closes its socket while the
  // server still writes; that must not end the test process.
  static std::once_flag ignorePipe;
  // Set once per process and never restored.
  std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });
  Impl* impl = impl_.get();
  if (options.plainHttp)
    impl->server = std::make_unique<httplib::Server>();
  else
    impl->server = std::make_unique<httplib::SSLServer>(
        [impl](SSL_CTX& ctx) { return impl->SetupContext(ctx); });
  if (!impl->server->is_valid()) throw std::runtime_error("TlsServer: TLS set-up failed");
  auto serve = [impl](const httplib::Request& req, httplib::Response& res) { impl->Serve(req, res); };
  // One catch-all route per method sends every request to Serve, which picks the handler by exact
  // path.
  impl->server->Get(".*", serve);
  impl->server->Post(".*", serve);
  impl->server->Put(".*", serve);
  impl->server->Delete(".*", serve);
  impl->server->Patch(".*", serve);
  // Each connection serves a single request, so every request arrives on a new connection.
  impl->server->set_keep_alive_max_count(1);
  // The system picks the port on the loopback address; a non-positive result means binding failed.
  port_ = impl->server->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("TlsServer: cannot bind");
  impl->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  // stop() only reaches a server that is already listening: wait for that,
  // or a server destroyed at once would never leave its accept loop.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!impl->server->is_running() && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
}

TlsServer::~TlsServer() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the lock so that a Serve waiting on a delay sees it when woken. Then stop ends the
    // accept loop and join waits for the listener thread.
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void TlsServer::On(const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->handlers[path] = std::move(handler);
}

void TlsServer::OnAnyOther(Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->other = std::move(handler);
}

void TlsServer::On(const std::string& path, Reply reply) {
  // The reply is captured by value, so each request gets a copy of it.
  On(path, [reply](const Request&) { return reply; });
}

std::string TlsServer::Url(const std::string& path) const {
  return (impl_->options.plainHttp ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_) + path;
}

std::vector<Request> TlsServer::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

bool TlsServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Counts every recorded request, including requests answered with 404.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

}  // namespace fakes
