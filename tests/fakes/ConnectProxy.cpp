/*
 * Runs an HTTP CONNECT proxy for tests on a loopback port chosen by the kernel. The constructor
 * starts an accepting thread, which starts one worker per client to run Serve. Serve reads the
 * request head, records it as a Tunnel under the mutex, then refuses with 407 or 502 or relays
 * bytes both ways. Every loop polls with a 50 ms timeout and checks stop_, which lets the
 * destructor end all threads. Tunnels returns a copy of the records, including refused requests.
 */
#include "fakes/ConnectProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/Text.h"

namespace fakes {
namespace {

// send may write only part of the buffer, so the loop advances until len is 0. MSG_NOSIGNAL turns
// a closed peer into a false return instead of SIGPIPE.
bool SendAll(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::send(fd, data, len, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

// The port is taken after the last colon, so "host:443" gives 443. std::stoi throws on a
// non-numeric port.
int ConnectTo(const std::string& hostPort) {
  auto colon = hostPort.rfind(':');
  if (colon == std::string::npos) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort.substr(colon + 1))));
  // Every name leads to this machine: the tests name servers freely.
  std::string host = hostPort.substr(0, colon);
  // Any host that is not a dotted IPv4 address connects to loopback.
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ConnectProxy::ConnectProxy(std::string requiredAuthorization) : required_(std::move(requiredAuthorization)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  // The port is left 0 so the kernel picks a free one, which getsockname then reads back into
  // port_.
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("ConnectProxy: cannot listen");
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // The lock is needed because the destructor swaps workers_ out from another thread.
      std::lock_guard lock(mutex_);
      workers_.emplace_back([this, client] { Serve(client); });
    }
  });
}

// The acceptor is joined first so that no worker can be added after the swap. The workers are then
// joined outside the lock; each exits within one poll interval once stop_ is set.
ConnectProxy::~ConnectProxy() {
  stop_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.join();
  ::close(listener_);
}

std::vector<ConnectProxy::Tunnel> ConnectProxy::Tunnels() const {
  std::lock_guard lock(mutex_);
  return tunnels_;
}

void ConnectProxy::Serve(int client) {
  std::string head;
  char buf[16384];
  while (head.find("\r\n\r\n") == std::string::npos && !stop_) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(client);
      return;
    }
    head.append(buf, static_cast<size_t>(n));
  }
  Tunnel t;
  // Only the text before the blank line is parsed. For "CONNECT host:443 HTTP/1.1" the target is
  // "host:443", the text between the 8-character prefix and the next space.
  auto lines = platform::SplitString(head.substr(0, head.find("\r\n\r\n")), "\r\n");
  if (!lines.empty() && lines[0].rfind("CONNECT ", 0) == 0)
    t.target = lines[0].substr(8, lines[0].find(' ', 8) - 8);
  for (const auto& l : lines)
    if (platform::StartsText("Proxy-Authorization:", l)) t.authorization = platform::Trim(l.substr(20));
  {
    std::lock_guard lock(mutex_);
    // Every request is recorded before the decision, so refused ones appear in Tunnels too.
    tunnels_.push_back(t);
  }
  int upstream = -1;
  // Gives 407 when there is no CONNECT target, or when a required authorization is set and the
  // header differs. An empty required value accepts any header or none.
  if (t.target.empty() || (!required_.empty() && t.authorization != required_)) {
    std::string reply =
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"teste\"\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(client, reply.data(), reply.size());
  } else if ((upstream = ConnectTo(t.target)) < 0) {
    std::string reply = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    SendAll(client, reply.data(), reply.size());
  } else {
    std::string reply = "HTTP/1.1 200 Connection established\r\n\r\n";
    SendAll(client, reply.data(), reply.size());
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    bool open = true;
    while (open && !stop_) {
      if (::poll(fds, 2, 50) <= 0) continue;
      for (int i = 0; i < 2 && open; ++i) {
        // POLLHUP and POLLERR are also handled, so recv then returns 0 or -1 and closes the relay.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
        // The relay stops when either side's recv gives 0 or less, or when forwarding to the other
        // side fails.
        open = n > 0 && SendAll(fds[1 - i].fd, buf, static_cast<size_t>(n));
      }
    }
    ::close(upstream);
  }
  ::close(client);
}

}  // namespace fakes
