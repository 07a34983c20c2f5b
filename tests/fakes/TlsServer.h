#pragma once
// A loopback HTTPS server for the tests (or a plain HTTP one): it presents the test authority's
// server certificate, demands a client certificate issued by that authority
// (unless told otherwise), records every request and answers from scripted
// replies (status, body, headers, a delay, redirects).
//
//   fakes::TestPki pki;
//   fakes::TlsServer srv(pki);
//   srv.On("/ws", fakes::Reply::Ok("<ok/>"));
//   srv.On("/old", fakes::Reply::Redirect(302, "/ws"));
//   ... post to srv.Url("/ws") ...
//   srv.Requests()[0].body
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/TestPki.h"

namespace fakes {

// One part of a multipart/form-data request, as the server parsed it.
struct RequestPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string content;
};

struct Request {
  std::string method;
  std::string path;    // without the query (percent-decoded)
  std::string query;   // text after "?", empty when none
  std::string target;  // path and query as sent (not decoded)
  std::string body;    // empty for a multipart/form-data request: see parts
  std::vector<RequestPart> parts;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string clientSubject;  // subject of the client certificate, empty without one
  std::string clientSerial;   // its serial number (upper-case hex)

  // Value of the first header of that name (case-insensitive), empty when absent.
  std::string Header(const std::string& name) const;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/soap+xml; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // Time before the answer is sent (the server's stop cuts it short).
  std::chrono::milliseconds delay{0};

  static Reply Ok(std::string body, std::string contentType = "application/soap+xml; charset=utf-8");
  static Reply Status(int status, std::string body = {});
  static Reply Redirect(int status, std::string location);
  Reply& After(std::chrono::milliseconds d) {
    delay = d;
    return *this;
  }
};

using Handler = std::function<Reply(const Request&)>;

class TlsServer {
 public:
  struct Options {
    bool requireClientCertificate = true;
    // Takes any client certificate (a self-signed one too) instead of only
    // those the test authority issued; one is still demanded when required.
    bool acceptAnyClientCertificate = false;
    // TLS versions accepted (OpenSSL constants such as TLS1_VERSION; 0 = default).
    int minTlsVersion = 0;
    int maxTlsVersion = 0;
    // The certificate (and key) the server presents; null: the authority's
    // server certificate for 127.0.0.1 and localhost. Must outlive the server.
    const TestCert* serverCertificate = nullptr;
    // Plain HTTP on loopback instead (the TLS options above do not apply):
    // a service whose configured address is http, or a place a redirect
    // must never reach.
    bool plainHttp = false;
  };

  explicit TlsServer(const TestPki& pki);
  TlsServer(const TestPki& pki, Options options);
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  // Answers requests to `path` (exact, any method). Unknown paths get 404,
  // or the answer of the handler given to OnAnyOther.
  void On(const std::string& path, Handler handler);
  void On(const std::string& path, Reply reply);
  void OnAnyOther(Handler handler);

  int port() const { return port_; }
  // "https://127.0.0.1:PORT" + path ("http://..." for a plain server).
  std::string Url(const std::string& path = "/") const;

  std::vector<Request> Requests() const;
  // Waits until at least `count` requests arrived; false on time-out.
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace fakes
