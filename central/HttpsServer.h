#pragma once
// The stand-in's HTTPS/1.1 server, built so that slow, idle or vanished
// clients cost no worker: a few event-loop threads accept connections, run
// the TLS handshakes and read each request whole (head and body) without
// blocking, then hand it to a pool of workers sized to the machine. A
// connection serves any number of requests (keep-alive); a client that sends
// its head too slowly, or stays idle between requests, is dropped after the
// header time-out.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "central/HttpMessage.h"

namespace central {

struct HttpsServerOptions {
  std::string certFile;  // PEM chain of the server certificate
  std::string keyFile;   // PEM private key
  unsigned workers = 0;    // request workers; 0: one per processor
  unsigned ioThreads = 0;  // event loops; 0: one per four processors, at least one
  // Time a client has to deliver a request head: counted from the connection
  // (handshake included) or from the end of the previous reply.
  std::chrono::milliseconds headerTimeout{5000};
  std::chrono::milliseconds bodyTimeout{10000};   // longest pause inside a request body
  std::chrono::milliseconds writeTimeout{30000};  // longest pause of a client reading a reply
  HttpLimits limits;
  int backlog = 4096;
  std::size_t maxConnections = 8192;
};

// Answers one request on a worker thread. `clientGone` turns true when the
// client closes its connection while the request is being answered, so
// that long work can stop.
using HttpHandler = std::function<HttpResponse(HttpRequest& request, const std::atomic<bool>& clientGone)>;

class HttpsServer {
 public:
  // Throws std::runtime_error when the certificate or key cannot be loaded.
  HttpsServer(HttpsServerOptions options, HttpHandler handler);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Listens on `host` (an IPv4 address); port 0 picks a free port. Returns
  // the port, or -1 when it cannot listen.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); false when it could not run (not bound).
  bool Run();
  // Ends Run(): also when called before Run() or from a signal-handling thread.
  void Stop();

  std::size_t Workers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace central
