#pragma once
// A server that has stalled: a loopback port that takes connections into
// its queue and never answers (not even the TLS handshake), as a stand-in
// that hangs does. Clients run into their time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

class ServidorParado {
 public:
  ServidorParado() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t n = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      throw std::runtime_error("ServidorParado: socket");
    porta_ = ntohs(a.sin_port);
  }
  ~ServidorParado() { ::close(fd_); }
  ServidorParado(const ServidorParado&) = delete;
  ServidorParado& operator=(const ServidorParado&) = delete;

  int Porta() const { return porta_; }

  // Client settings in `appFolder` pointing at this port with a short time-out.
  void WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs = 1500) const {
    std::ofstream(appFolder / "servidor.ini") << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << porta_
                                              << "\nTIMEOUT=" << timeoutMs << "\n";
  }

 private:
  int fd_ = -1;
  int porta_ = 0;
};

}  // namespace testsupport
