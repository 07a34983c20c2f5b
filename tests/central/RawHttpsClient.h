#pragma once
// A bare HTTPS/1.1 client for the stand-in's tests: it sends exactly the
// bytes it is given (a half-sent head, two requests at once, a huge line)
// and reads replies one by one, so that the server's handling of clients
// that misbehave can be seen.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/Base64.h"
#include "server/RestConexaoTrelvano.h"

namespace testcentral {

class RawHttpsClient {
 public:
  struct Reply {
    int status = 0;  // 0: the connection ended (or the time ran out) before a whole reply
    std::string head;
    std::string body;
  };

  // Connects to 127.0.0.1:port and, unless `handshake` is false, runs the
  // TLS handshake. `receiveBuffer`, when given, is the socket's receive
  // buffer (a small one makes a client that does not read stall the server
  // at once).
  explicit RawHttpsClient(int port, bool handshake = true, int receiveBuffer = 0) {
    // A server that ends the connection while the test still sends makes
    // the write fail, never the test process end.
    signal(SIGPIPE, SIG_IGN);
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("connect failed");
    if (!handshake) return;
    ctx_ = SSL_CTX_new(TLS_client_method());
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    SetTimeout(std::chrono::seconds(20));
    if (SSL_connect(ssl_) != 1) throw std::runtime_error("TLS handshake failed");
  }
  ~RawHttpsClient() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) close(fd_);
  }
  RawHttpsClient(const RawHttpsClient&) = delete;
  RawHttpsClient& operator=(const RawHttpsClient&) = delete;

  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      size_t n = 0;
      if (SSL_write_ex(ssl_, bytes.data() + done, bytes.size() - done, &n) != 1)
        throw std::runtime_error("TLS write failed");
      done += n;
    }
  }

  // Reads the next reply (head and body, of a Content-Length or in chunks);
  // a reply that does not come whole leaves the status 0 (its head and the
  // chunks that came are kept).
  Reply Read(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    Reply r;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::string head = buffer_.substr(0, end + 4);
        if (head.find("Transfer-Encoding: chunked") != std::string::npos) return ReadChunks(head, deadline);
        size_t length = 0;
        auto cl = head.find("Content-Length: ");
        if (cl != std::string::npos) length = std::stoul(head.substr(cl + 16));
        if (buffer_.size() >= end + 4 + length) {
          r.status = std::stoi(head.substr(9, 3));
          r.head = head;
          r.body = buffer_.substr(end + 4, length);
          buffer_.erase(0, end + 4 + length);
          return r;
        }
      }
      if (!Fill(deadline)) return r;
    }
  }

  // Reads at most about `bytes` more of what the server sent (kept for
  // Read); false when the connection ended or nothing came within `timeout`.
  bool ReadSome(std::size_t bytes, std::chrono::milliseconds timeout) {
    return Fill(std::chrono::steady_clock::now() + timeout, bytes);
  }

  // Waits, reading nothing, until the server resets or ends the connection;
  // false when it has not by the end of `timeout`.
  bool ResetWithin(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLRDHUP, 0};
    return poll(&p, 1, static_cast<int>(timeout.count())) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }

  // Waits until the server ends the connection; false when it is still open at the end of `timeout`.
  bool EndsWithin(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Fill(deadline)) {
    }
    return ended_;
  }

  // The request head of a call to the stand-in with the default credentials.
  static std::string Get(const std::string& path, const std::string& extraHeaders = {}) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Auth() + "\r\n" + extraHeaders + "\r\n";
  }
  static std::string Auth() {
    return "Basic " + platform::EncodeBase64("Q_ZUVOKEXTIRNDPWL_4702:!*6153RumBTqlsXHWGK?");
  }
  // A read by SQL as the program's client sends it.
  static std::string SqlPath(const std::string& sql) {
    return "/datasnap/rest/TDSViewTrelvano/Trelvano/" + EncodeRestPath(sql);
  }

  int fd() const { return fd_; }
  // What came and was not taken by Read yet.
  const std::string& Recebido() const { return buffer_; }

 private:
  Reply ReadChunks(const std::string& head, std::chrono::steady_clock::time_point deadline) {
    Reply r;
    r.head = head;
    buffer_.erase(0, head.size());
    for (;;) {
      const auto line = buffer_.find("\r\n");
      if (line != std::string::npos) {
        const size_t size = std::stoul(buffer_.substr(0, line), nullptr, 16);
        if (buffer_.size() >= line + 2 + size + 2) {
          r.body.append(buffer_, line + 2, size);
          buffer_.erase(0, line + 2 + size + 2);
          if (size == 0) {
            r.status = std::stoi(head.substr(9, 3));
            return r;
          }
          continue;
        }
      }
      if (!Fill(deadline)) return r;
    }
  }

  void SetTimeout(std::chrono::milliseconds t) {
    timeval tv{static_cast<time_t>(t.count() / 1000), static_cast<suseconds_t>((t.count() % 1000) * 1000)};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }

  // Reads more bytes (at most `most`); false when the connection ended or the deadline passed.
  bool Fill(std::chrono::steady_clock::time_point deadline, std::size_t most = 65536) {
    if (ended_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    if (!ssl_ || SSL_pending(ssl_) == 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    }
    char buf[65536];
    most = std::min(most, sizeof buf);
    if (!ssl_) {
      auto n = recv(fd_, buf, most, 0);
      if (n <= 0) {
        ended_ = true;
        return false;
      }
      buffer_.append(buf, static_cast<size_t>(n));
      return true;
    }
    size_t n = 0;
    ERR_clear_error();
    if (SSL_read_ex(ssl_, buf, most, &n) != 1) {
      int err = SSL_get_error(ssl_, 0);
      if (err == SSL_ERROR_WANT_READ) return true;
      ended_ = true;
      return false;
    }
    buffer_.append(buf, n);
    return true;
  }

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace testcentral
