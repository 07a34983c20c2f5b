#include "central/HttpsServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace central {
// The server's own machinery, in a namespace of its name rather than an
// anonymous one: HttpsServer::Impl, which has the server's linkage, derives
// from ServerCore.
namespace servidor_https {

using Clock = std::chrono::steady_clock;

// Replies up to this size travel with their head in one TLS record.
constexpr std::size_t kJoinedReply = 16 * 1024;
// Bytes one connection may read per wake-up, so that a large upload does not
// hold its event loop.
constexpr std::size_t kReadPerWake = 256 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;
// After a refusal that ends the connection, what the client still sends is
// read and dropped this long, so that it gets to read the reply.
constexpr std::chrono::milliseconds kLinger{2000};
constexpr std::chrono::milliseconds kSweepEvery{100};
// A reply made as it goes whose client has taken nothing for this long, or
// whose read of the database has been open this long while the socket is
// full, has its source let go of the database.
constexpr std::chrono::milliseconds kStalled{250};
constexpr std::chrono::milliseconds kLongestOpenRead{2000};

enum class State { Handshake, ReadHead, Throttled, ReadBody, Processing, Writing, Draining };
// What a worker does with a connection.
enum class Job { Answer, NextPiece, Detach };
// What follows a finished write.
enum class Then { NextRequest, ResumeBody, Linger };
enum class Io { Done, Again, WantRead, WantWrite, Closed };

struct Loop;

struct Conn {
  int fd = -1;
  SSL* ssl = nullptr;
  Loop* loop = nullptr;
  std::uint32_t address = 0;  // the client's IPv4 address
  State state = State::Handshake;
  Clock::time_point deadline;
  // The stage a deadline by size counts from (a body, a reply): its start,
  // its time besides the allowance, and the bytes it moved so far.
  Clock::time_point since;
  std::chrono::milliseconds base{0};
  std::size_t moved = 0;
  std::string in;          // bytes of the next request head
  std::size_t scanned = 0;  // bytes of `in` known not to end the head
  std::size_t firstLine = std::string::npos;  // end of the request line in `in`, once seen
  HttpRequest request;
  std::size_t bodyLength = 0;
  bool expectContinue = false;
  bool keepAlive = true;
  // Until a request of the connection showed the credentials, it is one of
  // its address's unchecked connections in its loop's list.
  bool unchecked = false;
  std::list<Conn*>::iterator uncheckedAt;
  std::string out[2];  // head and body of the reply being written
  std::size_t outIndex = 0, outPos = 0;
  Then then = Then::NextRequest;
  // A reply made as it goes: its source, whether the pieces go in chunks,
  // whether the last one went, whether its source let go of the database,
  // and since when the socket takes nothing.
  std::function<bool(std::string&)> stream;
  std::function<void()> detach;
  bool chunked = false, streamEnded = false, detached = false, blocked = false;
  Clock::time_point blockedSince;
  std::atomic<bool> clientGone{false};
  bool queued = false;   // in its loop's list of connections to go on with
  bool watched = false;  // a hang-up is being watched for while a worker answers
  Clock::time_point processingSince;
  // Hands the connection between its loop and a worker: a worker gives it
  // back (state and socket watch) under this lock, and the loop takes it
  // under the same lock.
  std::mutex handOver;

  ~Conn() {
    if (ssl) SSL_free(ssl);
    if (fd >= 0) close(fd);
  }
};

// Reads what the connection has, appending to `into` up to `limit` bytes.
Io ReadInto(Conn* c, std::string& into, std::size_t limit, std::size_t& got) {
  got = 0;
  while (got < limit) {
    std::size_t chunk = std::min(kReadChunk, limit - got);
    std::size_t old = into.size();
    into.resize(old + chunk);
    std::size_t n = 0;
    ERR_clear_error();
    int ok = SSL_read_ex(c->ssl, into.data() + old, chunk, &n);
    into.resize(old + (ok == 1 ? n : 0));
    if (ok == 1) {
      got += n;
      continue;
    }
    int err = SSL_get_error(c->ssl, ok);
    if (err == SSL_ERROR_WANT_READ) return got ? Io::Done : Io::WantRead;
    if (err == SSL_ERROR_WANT_WRITE) return got ? Io::Done : Io::WantWrite;
    return got ? Io::Done : Io::Closed;
  }
  return Io::Again;  // more may be waiting
}

// Writes what is left of the reply.
Io WritePending(Conn* c) {
  while (c->outIndex < 2) {
    const std::string& part = c->out[c->outIndex];
    if (c->outPos >= part.size()) {
      ++c->outIndex;
      c->outPos = 0;
      continue;
    }
    std::size_t n = 0;
    ERR_clear_error();
    int ok = SSL_write_ex(c->ssl, part.data() + c->outPos, part.size() - c->outPos, &n);
    if (ok == 1) {
      c->outPos += n;
      c->moved += n;
      continue;
    }
    int err = SSL_get_error(c->ssl, ok);
    if (err == SSL_ERROR_WANT_WRITE) return Io::WantWrite;
    if (err == SSL_ERROR_WANT_READ) return Io::WantRead;
    return Io::Closed;
  }
  return Io::Done;
}

// Request workers. A job goes straight to an idle worker, woken through its
// own semaphore (one wake-up, no shared condition to queue on); when all are
// busy it waits in a queue that finishing workers empty first.
class WorkerPool {
 public:
  using Job = std::function<void()>;

  void Start(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      workers_.push_back(std::make_unique<Worker>());
      Worker* w = workers_.back().get();
      idle_.push_back(w);
      w->thread = std::thread([this, w] { Work(w); });
    }
  }

  void Submit(Job job) {
    std::unique_lock<std::mutex> lock(m_);
    if (idle_.empty()) {
      jobs_.push_back(std::move(job));
      return;
    }
    Worker* w = idle_.back();
    idle_.pop_back();
    w->job = std::move(job);
    lock.unlock();
    w->ready.release();
  }

  // Runs what is queued, then ends the threads.
  void Finish() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      for (Worker* w : idle_) w->ready.release();  // with no job: the end
      idle_.clear();
    }
    for (auto& w : workers_) w->thread.join();
    workers_.clear();
  }

 private:
  struct Worker {
    std::binary_semaphore ready{0};
    Job job;
    std::thread thread;
  };

  void Work(Worker* w) {
    for (;;) {
      w->ready.acquire();
      if (!w->job) return;
      Job job = std::move(w->job);
      w->job = nullptr;
      for (;;) {
        job();
        std::lock_guard<std::mutex> lock(m_);
        if (!jobs_.empty()) {
          job = std::move(jobs_.front());
          jobs_.pop_front();
          continue;
        }
        if (stop_) return;
        idle_.push_back(w);
        break;
      }
    }
  }

  std::mutex m_;
  std::deque<Job> jobs_;
  std::vector<Worker*> idle_;
  bool stop_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
};

struct Loop;

// What the event loops and workers share.
struct ServerCore {
  HttpsServerOptions options;
  HttpHandler handler;
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> connections{0};
  unsigned workers = 1;
  WorkerPool pool;
  std::vector<std::unique_ptr<Loop>> loops;
  std::mutex runMutex;
  std::unique_ptr<AuthThrottle> throttle;

  // A worker's part: answers the request, or makes the next piece of a
  // reply made as it goes, or has its source let go of the database; then
  // writes what the socket takes at once.
  void Work(Conn* c, Job job);
  void Answer(Conn* c);
  bool NextPiece(Conn* c);

  // The deadline of a stage by size: its time, and a second for every
  // `minimumRate` bytes it moved.
  // A reply counts what the client took: what the socket accepted less what
  // it still holds unsent or unacknowledged (its buffer grows to megabytes).
  void Refresh(Conn* c) const {
    std::size_t moved = c->moved;
    int queued = 0;
    if (c->state == State::Writing && ioctl(c->fd, SIOCOUTQ, &queued) == 0 && queued > 0)
      moved -= std::min(moved, static_cast<std::size_t>(queued));
    const auto rate = std::max<std::size_t>(options.minimumRate, 1);
    c->deadline = c->since + c->base + std::chrono::milliseconds(moved / rate * 1000 + moved % rate * 1000 / rate);
  }
  void StartStage(Conn* c, std::chrono::milliseconds base) const {
    c->since = Clock::now();
    c->base = base;
    c->moved = 0;
    Refresh(c);
  }
};

char kListenTag, kWakeTag;

bool SameSecret(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

HttpResponse WrongCredentials() {
  auto r = TextResponse(401, "ERRO: usuário ou senha de acesso ao servidor inválidos");
  r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"Trelvano\"");
  return r;
}

struct Loop {
  ServerCore* server = nullptr;
  int ep = -1;
  int wake = -1;
  std::thread thread;
  std::unordered_map<Conn*, std::unique_ptr<Conn>> conns;
  std::mutex doneMutex;
  std::vector<std::pair<Conn*, Io>> done;  // requests answered by the workers
  // Connections that stopped reading to let others have a turn: what they
  // still have may sit in the TLS buffer, where the socket does not show it.
  std::vector<Conn*> later;
  // The connections of each address that have not shown the credentials
  // yet, oldest first, and how many one address may keep in this loop.
  std::unordered_map<std::uint32_t, std::list<Conn*>> unchecked;
  std::size_t uncheckedPerAddress = 1;
  bool listening = false;
  Clock::time_point acceptPausedUntil{};

  ~Loop() {
    if (ep >= 0) close(ep);
    if (wake >= 0) close(wake);
  }

  void Open() {
    ep = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ep < 0 || wake < 0) throw std::runtime_error("não foi possível preparar o laço de eventos");
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &kWakeTag;
    epoll_ctl(ep, EPOLL_CTL_ADD, wake, &ev);
    Listen(true);
  }

  void Listen(bool on) {
    if (on == listening) return;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.ptr = &kListenTag;
    epoll_ctl(ep, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, server->listenFd, &ev);
    listening = on;
  }

  void Wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(wake, &one, sizeof one);
  }

  // Called by a worker when the reply is written (Done) or partly written.
  void Complete(Conn* c, Io result) {
    {
      std::lock_guard<std::mutex> lock(doneMutex);
      done.emplace_back(c, result);
    }
    Wake();
  }

  void Arm(Conn* c, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events | EPOLLONESHOT;
    ev.data.ptr = c;
    epoll_ctl(ep, EPOLL_CTL_MOD, c->fd, &ev);
  }

  void Checked(Conn* c) {
    if (!c->unchecked) return;
    auto it = unchecked.find(c->address);
    it->second.erase(c->uncheckedAt);
    if (it->second.empty()) unchecked.erase(it);
    c->unchecked = false;
  }

  void Close(Conn* c) {
    Checked(c);
    if (c->queued) later.erase(std::remove(later.begin(), later.end(), c), later.end());
    server->connections.fetch_sub(1);
    conns.erase(c);  // the destructor frees the TLS state and closes the socket
  }

  void Run() {
    std::vector<epoll_event> events(256);
    auto nextSweep = Clock::now() + kSweepEvery;
    while (!server->stopping.load()) {
      int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()),
                         later.empty() ? static_cast<int>(kSweepEvery.count()) : 0);
      bool woken = false, accepting = false;
      for (int i = 0; i < n; ++i) {
        void* tag = events[i].data.ptr;
        if (tag == &kListenTag) {
          accepting = true;
        } else if (tag == &kWakeTag) {
          woken = true;
        } else {
          auto* c = static_cast<Conn*>(tag);
          std::unique_lock<std::mutex> lock(c->handOver);
          if (c->state == State::Processing) {
            // Only a hang-up is watched while a worker has the connection.
            if (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) c->clientGone = true;
            continue;
          }
          lock.unlock();
          Advance(c);
        }
      }
      // Answered requests, new connections (which may push out old ones)
      // and time-outs may close connections: handled after the batch, whose
      // entries may still point at them.
      if (woken) TakeCompleted();
      if (accepting) Accept();
      std::vector<Conn*> turn;
      turn.swap(later);
      for (Conn* c : turn) {
        c->queued = false;
        Advance(c);
      }
      auto now = Clock::now();
      if (now >= nextSweep) {
        Sweep(now);
        nextSweep = now + kSweepEvery;
      }
    }
  }

  void Accept() {
    for (int i = 0; i < 64; ++i) {
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      int fd = accept4(server->listenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: stop accepting a moment instead of spinning.
          Listen(false);
          acceptPausedUntil = Clock::now() + std::chrono::milliseconds(100);
        }
        return;
      }
      if (server->connections.load() >= server->options.maxConnections) {
        close(fd);
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->loop = this;
      c->address = peer.sin_addr.s_addr;
      c->ssl = SSL_new(server->ctx);
      if (!c->ssl || SSL_set_fd(c->ssl, fd) != 1) continue;
      SSL_set_accept_state(c->ssl);
      c->deadline = Clock::now() + server->options.headerTimeout;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
      ev.data.ptr = c.get();
      if (epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev) != 0) continue;
      server->connections.fetch_add(1);
      Conn* added = c.get();
      conns.emplace(added, std::move(c));
      // One address holds at most so many connections that showed nothing:
      // the oldest gives way, so that a client with credentials always gets
      // its turn, however many the address holds.
      auto& list = unchecked[added->address];
      list.push_back(added);
      added->uncheckedAt = std::prev(list.end());
      added->unchecked = true;
      if (list.size() > uncheckedPerAddress) Close(list.front());
    }
  }

  void TakeCompleted() {
    std::uint64_t count;
    while (read(wake, &count, sizeof count) > 0) {
    }
    std::vector<std::pair<Conn*, Io>> list;
    {
      std::lock_guard<std::mutex> lock(doneMutex);
      list.swap(done);
    }
    for (auto [c, result] : list) {
      if (c->clientGone || result == Io::Closed) {
        Close(c);
        continue;
      }
      c->state = State::Writing;
      Advance(c);
    }
  }

  void Sweep(Clock::time_point now) {
    if (!listening && now >= acceptPausedUntil) Listen(true);
    std::vector<Conn*> expired, turnCame, stalled;
    for (auto& [c, owner] : conns) {
      std::unique_lock<std::mutex> lock(c->handOver, std::try_to_lock);
      if (!lock.owns_lock() || c->queued) continue;
      if (c->state == State::Throttled) {
        if (now >= c->deadline) turnCame.push_back(c);
      } else if (c->state == State::Processing) {
        if (!c->watched && now - c->processingSince >= kSweepEvery) {
          // A request that takes a while: a hang-up of its client now stops
          // the work (quick requests are spared the extra system call).
          c->watched = true;
          Arm(c, EPOLLRDHUP);
        }
      } else if (c->state == State::Writing ? (server->Refresh(c), now >= c->deadline) : now >= c->deadline) {
        // (A reply's deadline is worked out here only: its client may have
        // taken more meanwhile without the socket saying so.)
        expired.push_back(c);
      } else if (c->state == State::Writing && c->stream && !c->detached && c->blocked &&
                 (now - c->blockedSince >= kStalled || now - c->since >= kLongestOpenRead)) {
        stalled.push_back(c);
      }
    }
    for (Conn* c : turnCame) {
      if (CheckCredentials(c)) Advance(c);  // may close the connection
    }
    for (Conn* c : stalled) {
      c->detached = true;
      ToWorker(c, Job::Detach);
    }
    for (Conn* c : expired) {
      bool partial = c->state == State::ReadBody || (c->state == State::ReadHead && !c->in.empty());
      if (partial) {
        // A client that trickles its request: told why, then dropped.
        Refuse(c, TextResponse(408, "ERRO: tempo esgotado à espera do pedido completo"));
      } else if (c->state == State::Writing && c->then != Then::Linger) {
        // A client that did not take its reply in time: the reply is broken
        // off, and what the socket still holds for it is dropped at once.
        linger none{1, 0};
        setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &none, sizeof none);
        Close(c);
      } else {
        Close(c);
      }
    }
  }

  // Sends a reply made by the loop itself and ends the connection after it.
  void Refuse(Conn* c, HttpResponse response) {
    c->out[0] = ResponseHead(response, response.body.size(), false) + response.body;
    c->out[1].clear();
    c->outIndex = 0;
    c->outPos = 0;
    c->then = Then::Linger;
    c->state = State::Writing;
    server->StartStage(c, kLinger);
    Advance(c);  // may close the connection: nothing of it is touched afterwards
  }

  // Goes on with the connection after the other ready ones had their turn.
  void Later(Conn* c) {
    c->queued = true;
    later.push_back(c);
  }

  // Waits for the socket to become ready, or closes the connection.
  void WaitFor(Conn* c, Io io) {
    if (io == Io::WantRead)
      Arm(c, EPOLLIN | EPOLLRDHUP);
    else if (io == Io::WantWrite)
      Arm(c, EPOLLOUT);
    else if (io == Io::Again)
      Later(c);
    else
      Close(c);
  }

  // Drives the connection until it has to wait for the socket or a worker.
  void Advance(Conn* c) {
    for (;;) {
      switch (c->state) {
        case State::Handshake: {
          ERR_clear_error();
          int r = SSL_accept(c->ssl);
          if (r == 1) {
            c->state = State::ReadHead;
            continue;
          }
          int err = SSL_get_error(c->ssl, r);
          return WaitFor(c, err == SSL_ERROR_WANT_READ    ? Io::WantRead
                            : err == SSL_ERROR_WANT_WRITE ? Io::WantWrite
                                                          : Io::Closed);
        }
        case State::ReadHead: {
          if (!ReadHead(c)) return;
          continue;
        }
        case State::ReadBody: {
          auto& body = c->request.body;
          if (body.size() >= c->bodyLength) {
            ToWorker(c, Job::Answer);
            return;
          }
          std::size_t got = 0;
          Io io = ReadInto(c, body, std::min(c->bodyLength - body.size(), kReadPerWake), got);
          if (got) {
            c->moved += got;
            server->Refresh(c);
          }
          if (io == Io::Done) continue;
          if (io == Io::Again) {
            if (body.size() >= c->bodyLength) continue;
            return Later(c);  // other connections first
          }
          return WaitFor(c, io);
        }
        case State::Writing: {
          const std::size_t before = c->moved;
          Io io = WritePending(c);
          if (c->moved != before) c->blocked = false;
          if (io != Io::Done) {
            if (io == Io::WantWrite && !c->blocked) {
              c->blocked = true;
              c->blockedSince = Clock::now();
            }
            return WaitFor(c, io);
          }
          c->blocked = false;
          // The socket took the piece: a worker makes the next one.
          if (c->stream && !c->streamEnded) return ToWorker(c, Job::NextPiece);
          c->out[0].clear();
          c->out[1] = std::string();
          c->outIndex = 0;
          c->outPos = 0;
          if (c->then == Then::ResumeBody) {
            c->state = State::ReadBody;
            server->Refresh(c);
          } else if (c->then == Then::NextRequest && !server->stopping.load()) {
            c->state = State::ReadHead;
            c->deadline = Clock::now() + server->options.headerTimeout;
          } else {
            ERR_clear_error();
            SSL_shutdown(c->ssl);
            shutdown(c->fd, SHUT_WR);
            c->state = State::Draining;
            c->deadline = Clock::now() + kLinger;
          }
          continue;
        }
        case State::Draining: {
          std::string sink;
          std::size_t got = 0;
          Io io = ReadInto(c, sink, kReadPerWake, got);
          if (io == Io::Done) return Arm(c, EPOLLIN | EPOLLRDHUP);
          return WaitFor(c, io);
        }
        case State::Throttled:
        case State::Processing:
          return;
      }
    }
  }

  // Reads until the request head is complete; false when the connection now
  // waits (or was closed or refused).
  bool ReadHead(Conn* c) {
    const auto& limits = server->options.limits;
    for (;;) {
      // Blank lines between requests are allowed.
      std::size_t skip = 0;
      while (skip < c->in.size() && (c->in[skip] == '\r' || c->in[skip] == '\n')) ++skip;
      if (skip) {
        c->in.erase(0, skip);
        c->scanned = 0;
        c->firstLine = std::string::npos;
      }
      std::size_t end = FindHeadEnd(c->in, c->scanned > 2 ? c->scanned - 2 : 0);
      if (end != std::string::npos) {
        HeadInfo info = ParseRequestHead(std::string_view(c->in).substr(0, end), limits, c->request);
        if (info.errorStatus) {
          Refuse(c, TextResponse(info.errorStatus, info.errorText));
          return false;
        }
        c->keepAlive = info.keepAlive;
        c->bodyLength = info.contentLength;
        c->expectContinue = info.expectContinue;
        c->in.erase(0, end);  // what follows is the body, and maybe the next request
        c->scanned = 0;
        c->firstLine = std::string::npos;
        return Admit(c);
      }
      if (c->firstLine == std::string::npos) c->firstLine = c->in.find('\n', c->scanned);
      c->scanned = c->in.size();
      auto firstLine = c->firstLine;
      bool lineTooLong = (firstLine == std::string::npos ? c->in.size() : firstLine) > limits.maxRequestLine + 1;
      if (lineTooLong || (firstLine != std::string::npos && c->in.size() - firstLine > limits.maxHeaderBytes + 4)) {
        Refuse(c, HeadTooLarge(lineTooLong, limits));
        return false;
      }
      std::size_t got = 0;
      Io io = ReadInto(c, c->in, kReadPerWake, got);
      if (io == Io::Done) continue;
      WaitFor(c, io);
      return false;
    }
  }

  // A complete head: its credentials are checked, when the server asks for
  // them, before any of its body is read or room made for it; an address
  // that failed often waits for its turn. False when the connection now
  // waits (or was refused).
  bool Admit(Conn* c) {
    if (server->options.authorization.empty()) return Accepted(c);
    const auto now = Clock::now();
    const auto turn = server->throttle->Turn(c->address, now);
    if (!turn) {
      Refuse(c, TextResponse(429, "ERRO: muitas tentativas de acesso com usuário ou senha inválidos a partir deste "
                                  "endereço; tente novamente em alguns segundos"));
      return false;
    }
    if (*turn > now) {
      c->state = State::Throttled;
      c->deadline = *turn;
      return false;
    }
    return CheckCredentials(c);
  }

  bool CheckCredentials(Conn* c) {
    const std::string* auth = c->request.Header("Authorization");
    if (!auth || !SameSecret(*auth, server->options.authorization)) {
      server->throttle->Failed(c->address, Clock::now());
      Refuse(c, WrongCredentials());
      return false;
    }
    server->throttle->Succeeded(c->address);
    return Accepted(c);
  }

  // The head is accepted: its body is read (what came with the head first).
  bool Accepted(Conn* c) {
    Checked(c);
    const std::size_t take = std::min(c->bodyLength, c->in.size());
    if (c->bodyLength) {
      c->request.body.reserve(c->bodyLength);
      c->request.body.assign(c->in, 0, take);
    }
    c->in.erase(0, take);
    if (c->in.empty() && c->in.capacity() > kReadPerWake) std::string().swap(c->in);  // idle connections stay small
    c->state = State::ReadBody;
    server->StartStage(c, server->options.bodyTimeout);
    c->moved = take;
    server->Refresh(c);
    if (c->expectContinue && c->request.body.size() < c->bodyLength) {
      c->out[0] = "HTTP/1.1 100 Continue\r\n\r\n";
      c->then = Then::ResumeBody;
      c->state = State::Writing;
    }
    return true;
  }

  // Hands the connection to a worker.
  void ToWorker(Conn* c, Job job) {
    {
      std::lock_guard<std::mutex> lock(c->handOver);
      c->state = State::Processing;
      c->processingSince = Clock::now();
      if (job == Job::Answer) {
        c->clientGone = false;
        c->watched = false;
      } else {
        // A reply under way: its client's hang-up is watched at once (the
        // socket's watch for writing is replaced).
        c->watched = true;
        Arm(c, EPOLLRDHUP);
      }
    }
    auto* server = this->server;
    server->pool.Submit([server, c, job] { server->Work(c, job); });
  }
};

// The next piece of a reply made as it goes into the connection's output;
// false when its source failed (the reply is then broken off).
bool ServerCore::NextPiece(Conn* c) {
  std::string piece;
  bool more = false;
  try {
    more = c->stream(piece);
  } catch (...) {
    return false;
  }
  c->out[0] = c->chunked ? (piece.empty() ? std::string() : Chunk(piece)) : std::move(piece);
  c->out[1].clear();
  c->outIndex = 0;
  c->outPos = 0;
  if (!more) {
    if (c->chunked) c->out[0] += Chunk("");
    c->streamEnded = true;
    // The source is done with: what it holds goes now.
    c->stream = nullptr;
    c->detach = nullptr;
  }
  return true;
}

void ServerCore::Answer(Conn* c) {
  HttpResponse response;
  if (!c->clientGone.load()) {
    try {
      response = handler(c->request, c->clientGone);
    } catch (const std::exception& e) {
      response = TextResponse(500, std::string("ERRO: ") + e.what());
    } catch (...) {
      response = TextResponse(500, "ERRO: falha interna do servidor");
    }
  }
  bool head = c->request.method == "HEAD";
  const bool chunked = c->request.minorVersion >= 1;
  const bool streamed = response.stream && !head;
  bool keep = c->keepAlive && !response.close && !stopping.load() && (chunked || !streamed);
  // The request is done with: its body is not kept while the reply goes out.
  std::string().swap(c->request.body);
  c->request.headers.clear();
  c->outIndex = 0;
  c->outPos = 0;
  c->then = keep ? Then::NextRequest : Then::Linger;
  StartStage(c, options.writeTimeout);
  c->blocked = false;
  if (streamed) {
    response.close = !keep;
    c->chunked = chunked;
    c->streamEnded = false;
    c->detached = false;
    c->stream = std::move(response.stream);
    c->detach = std::move(response.detach);
    const std::string& piece = response.body;
    c->out[0] = StreamedResponseHead(response, chunked) + (chunked && !piece.empty() ? Chunk(piece) : piece);
    c->out[1].clear();
  } else {
    c->stream = nullptr;
    c->detach = nullptr;
    std::size_t size = response.body.size();
    c->out[0] = ResponseHead(response, size, keep);
    if (head) {
      c->out[1].clear();
    } else if (size <= kJoinedReply) {
      c->out[0] += response.body;
      c->out[1].clear();
    } else {
      c->out[1] = std::move(response.body);
    }
  }
}

void ServerCore::Work(Conn* c, Job job) {
  Io result = Io::Done;
  if (job == Job::Answer) {
    Answer(c);
  } else if (job == Job::Detach) {
    try {
      if (c->detach && !c->clientGone.load()) c->detach();
    } catch (...) {
      result = Io::Closed;
    }
  } else if (!NextPiece(c)) {
    result = Io::Closed;
  }
  // The worker writes what the socket takes at once, and while it takes
  // each piece whole makes the next one: a reader that keeps up costs no
  // hand-back to the loop; one that does not leaves the rest to the loop.
  while (result == Io::Done) {
    if (c->clientGone.load() || stopping.load()) {
      result = Io::Closed;
      break;
    }
    result = WritePending(c);
    if (result != Io::Done || !c->stream || c->streamEnded) break;
    if (!NextPiece(c)) result = Io::Closed;
  }
  if (result == Io::Done && c->then == Then::NextRequest && c->in.empty() && !SSL_has_pending(c->ssl)) {
    std::lock_guard<std::mutex> lock(c->handOver);
    c->out[0].clear();
    c->out[1] = std::string();
    c->outIndex = 0;
    c->outPos = 0;
    c->state = State::ReadHead;
    c->deadline = Clock::now() + options.headerTimeout;
    c->loop->Arm(c, EPOLLIN | EPOLLRDHUP);
    return;  // from here on the connection is its loop's again
  }
  // A reply still being written, a request already waiting, or an end: the loop goes on.
  c->loop->Complete(c, result == Io::Closed ? Io::Closed : result == Io::Done ? Io::Done : Io::Again);
}

}  // namespace servidor_https

using servidor_https::Loop;
using servidor_https::ServerCore;

struct HttpsServer::Impl : ServerCore {};

HttpsServer::HttpsServer(HttpsServerOptions options, HttpHandler handler) : impl_(std::make_unique<Impl>()) {
  auto& d = *impl_;
  d.options = std::move(options);
  d.handler = std::move(handler);
  signal(SIGPIPE, SIG_IGN);  // a client gone while a reply is written is an error code, not a signal
  d.ctx = SSL_CTX_new(TLS_server_method());
  if (!d.ctx) throw std::runtime_error("não foi possível preparar o TLS do servidor");
  SSL_CTX_set_min_proto_version(d.ctx, TLS1_2_VERSION);
  SSL_CTX_set_options(d.ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_IGNORE_UNEXPECTED_EOF);
  // The program opens a connection per request and never resumes a session:
  // session tickets and a session cache would be made and kept for nothing
  // at every handshake.
  SSL_CTX_set_session_cache_mode(d.ctx, SSL_SESS_CACHE_OFF);
  SSL_CTX_set_num_tickets(d.ctx, 0);
  SSL_CTX_set_mode(d.ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                              SSL_MODE_RELEASE_BUFFERS);
  SSL_CTX_set_read_ahead(d.ctx, 1);  // a record's header and body in one read
  if (SSL_CTX_use_certificate_chain_file(d.ctx, d.options.certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(d.ctx, d.options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(d.ctx) != 1) {
    SSL_CTX_free(d.ctx);
    d.ctx = nullptr;
    throw std::runtime_error("não foi possível carregar o certificado do servidor");
  }
  unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  d.workers = d.options.workers ? d.options.workers : cpus;
  if (!d.options.ioThreads) d.options.ioThreads = std::max(1u, cpus / 4);
  d.throttle = std::make_unique<AuthThrottle>(d.options.throttle);
}

HttpsServer::~HttpsServer() {
  Stop();
  std::lock_guard<std::mutex> lock(impl_->runMutex);  // a Run() on another thread ends first
  if (impl_->listenFd >= 0) close(impl_->listenFd);
  if (impl_->ctx) SSL_CTX_free(impl_->ctx);
}

std::size_t HttpsServer::Workers() const { return impl_->workers; }

int HttpsServer::Bind(const std::string& host, int port) {
  auto& d = *impl_;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, d.options.backlog) != 0) {
    close(fd);
    return -1;
  }
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (d.listenFd >= 0) close(d.listenFd);
  d.listenFd = fd;
  return ntohs(addr.sin_port);
}

bool HttpsServer::Run() {
  auto& d = *impl_;
  std::lock_guard<std::mutex> lock(d.runMutex);
  if (d.listenFd < 0) return false;
  if (d.stopping.load()) return true;
  try {
    for (unsigned i = 0; i < d.options.ioThreads; ++i) {
      auto loop = std::make_unique<Loop>();
      loop->server = &d;
      // The bound of an address's unchecked connections, shared by the loops.
      loop->uncheckedPerAddress =
          std::max<std::size_t>(1, (d.options.maxUncheckedPerAddress + d.options.ioThreads - 1) / d.options.ioThreads);
      loop->Open();
      d.loops.push_back(std::move(loop));
    }
  } catch (const std::exception&) {
    d.loops.clear();
    return false;
  }
  d.pool.Start(d.workers);
  for (auto& loop : d.loops) loop->thread = std::thread([l = loop.get()] { l->Run(); });
  for (auto& loop : d.loops) loop->thread.join();
  // Requests still queued or running are told that nobody waits for them.
  for (auto& loop : d.loops)
    for (auto& entry : loop->conns) entry.first->clientGone = true;
  d.pool.Finish();
  d.loops.clear();  // closes every connection
  d.connections = 0;
  return true;
}

void HttpsServer::Stop() {
  // The loops look at the flag at least every sweep interval.
  impl_->stopping = true;
}

}  // namespace central
