#pragma once
// The stand-in's HTTPS/1.1 server, built so that slow, idle, vanished or
// hostile clients cost no worker and little memory: a few event-loop
// threads accept connections, run the TLS handshakes, check each request's
// credentials as soon as its head is complete (before any of its body is
// read or room made for it) and read the body without blocking, then hand
// the request to a pool of workers sized to the machine. A reply the socket
// does not take at once is written by the event loop; a reply made as it
// goes (a long list) has its next piece made by a worker only when the
// socket has taken the last one, and a client that stops reading makes its
// source let go of the database (HttpResponse::detach). A connection serves
// any number of requests (keep-alive).
//
// Every stage has one deadline: the head (handshake included) within the
// header time-out; the body within the body time-out plus a second for
// every `minimumRate` bytes it brought; the reply within the write time-out
// plus a second for every `minimumRate` bytes the client took. A client
// that trickles is dropped at its deadline however it paces its bytes.
// Connections of one client address that have not yet shown the
// credentials are bounded (the oldest gives way to the newest), so that
// clients with credentials are served while others hold connections, and
// wrong credentials from one address are checked ever more slowly
// (AuthThrottle).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "central/AuthThrottle.h"
#include "central/HttpMessage.h"

namespace central {

struct HttpsServerOptions {
  std::string certFile;  // PEM chain of the server certificate
  std::string keyFile;   // PEM private key
  unsigned workers = 0;    // request workers; 0: one per processor
  unsigned ioThreads = 0;  // event loops; 0: one per four processors, at least one
  // The "Authorization" header every request must carry; empty: none asked.
  std::string authorization;
  // Time a client has to deliver a request head: counted from the connection
  // (handshake included) or from the end of the previous reply.
  std::chrono::milliseconds headerTimeout{5000};
  std::chrono::milliseconds bodyTimeout{10000};   // for a body, besides its allowance by size
  std::chrono::milliseconds writeTimeout{30000};  // for a reply, besides its allowance by size
  std::size_t minimumRate = 64 * 1024;            // bytes per second a body or reply is allowed
  HttpLimits limits;
  int backlog = 4096;
  std::size_t maxConnections = 8192;
  // Connections of one client address that have not shown the credentials yet.
  std::size_t maxUncheckedPerAddress = 128;
  AuthThrottle::Policy throttle;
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
