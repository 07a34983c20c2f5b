#pragma once
// A loopback HTTP proxy for the tests: it accepts "CONNECT host:port"
// tunnels (as HTTPS clients use a proxy), records each CONNECT line with its
// Proxy-Authorization header and relays the bytes both ways. Every host name
// is taken to mean this machine, so tests may name servers as they like.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakes {

class ConnectProxy {
 public:
  struct Tunnel {
    std::string target;         // "host:port" of the CONNECT line
    std::string authorization;  // value of Proxy-Authorization, empty when absent
  };

  // With `requiredAuthorization` set (e.g. "Basic dXNlcjpwdw=="), other
  // requests are answered 407.
  explicit ConnectProxy(std::string requiredAuthorization = {});
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  int port() const { return port_; }
  std::vector<Tunnel> Tunnels() const;

 private:
  void Serve(int client);
  std::string required_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::vector<Tunnel> tunnels_;
  std::vector<std::thread> workers_;
};

}  // namespace fakes
