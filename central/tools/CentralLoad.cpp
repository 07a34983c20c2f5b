// central-load: measures the central stand-in under load. Keep-alive HTTPS
// connections (32 by default, spread over a few client threads) each send a
// read by SQL, wait for the reply and send the next; the tool reports the
// throughput and the latency percentiles, then runs the same SELECT directly
// on the SQLite file in this process and prints the ratio between the two.
//
//   central-load [--url https://127.0.0.1:PORT --data-dir DIR]
//                [--connections 32] [--threads 4] [--seconds 10] [--warmup 2]
//                [--sql "SELECT ..."] [--user U --password P]
//
// Without --url it starts trelvano-central (from beside this program) on a
// free port with the demo data in a temporary folder, and stops it at the end.
// Not part of the test run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "central/SqlTranslator.h"
#include "platform/Base64.h"
#include "server/RestConexaoTrelvano.h"

// Passed to posix_spawn so the started server inherits this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The defaults used when a flag is absent. main accepts --url only together with --data-dir.
struct Options {
  std::string url;
  std::filesystem::path dataDir;
  int connections = 32;
  int threads = 4;
  double seconds = 10;
  double warmup = 2;
  std::string sql = "SELECT EMP_ID, EMP_RAZAO, EMP_CNPJ FROM dbo.EMPRESA WHERE EMP_ID = 1";
  // These are sent in the Basic Authorization header of every request; --user and --password
  // replace them.
  std::string user = "Q_ZUVOKEXTIRNDPWL_4702";
  std::string password = "!*6153RumBTqlsXHWGK?";
};

// Reads the first field of /proc/loadavg, the one-minute load average, which is printed before and
// after the load.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double v = -1;
  in >> v;
  return v;
}

// --- the server started by the tool -------------------------------------

struct StartedServer {
  pid_t pid = -1;
  int port = 0;
  std::filesystem::path dir;

  // The folder name carries this process's pid, so runs that overlap in time use separate folders.
  // Port 0 lets the server pick a free port, which is then read back from the server's standard
  // output.
  bool Start(const std::filesystem::path& exe) {
    dir = std::filesystem::temp_directory_path() / ("central-load-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = {exe.string(), "--data-dir", dir.string(), "--port", "0", "--demo"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // The child's stdout goes to the write end of the pipe. The parent closes its own copy of that
    // end after the spawn, so read returns 0 once the child closes its output, and the loop ends.
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // posix_spawn takes argv[0] as a path and does no PATH search, so exe must be the full path
    // that main builds.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) return false;
    std::string text;
    const std::string marker = "listening on https://127.0.0.1:";
    char buf[256];
    pollfd p{out[0], POLLIN, 0};
    while (poll(&p, 1, 60000) > 0) {
      auto n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
      auto at = text.find(marker);
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        port = std::atoi(text.c_str() + at + marker.size());
        break;
      }
    }
    close(out[0]);
    // False when no port was seen. pid is still set in that case, so the destructor stops the
    // child and removes the folder.
    return port > 0;
  }

  // Runs even when Start failed or was never called: a pid of -1 and an empty dir skip both steps.
  // The child is reaped with waitpid before its data folder is removed.
  ~StartedServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// --- the load ------------------------------------------------------------

enum class Phase { Connect, Handshake, Send, Receive };

// State of one connection: `in` holds received bytes not yet consumed, `sent` counts the request
// bytes written so far, and `started` marks when the current request began.
struct Conn {
  int fd = -1;
  SSL* ssl = nullptr;
  Phase phase = Phase::Connect;
  std::string in;
  std::size_t sent = 0;
  Clock::time_point started;
};

// Each LoadThread fills only its own result, and main merges the results after join, so no lock is
// needed.
struct ThreadResult {
  std::vector<std::uint32_t> latencyUs;
  std::uint64_t done = 0, errors = 0;
};

class LoadThread {
 public:
  LoadThread(SSL_CTX* ctx, int port, int connections, const std::string& request, Clock::time_point measureFrom,
             Clock::time_point end)
      : ctx_(ctx), port_(port), count_(connections), request_(request), measureFrom_(measureFrom), end_(end) {}

  // conns_ is sized once, before any Open, because epoll stores pointers to its elements; resizing
  // it later would leave those pointers dangling. The 100 ms wait lets the loop notice the end
  // time even when no events arrive.
  void Run() {
    ep_ = epoll_create1(0);
    conns_.resize(static_cast<std::size_t>(count_));
    for (auto& c : conns_) Open(c);
    std::vector<epoll_event> events(64);
    while (Clock::now() < end_) {
      int n = epoll_wait(ep_, events.data(), static_cast<int>(events.size()), 100);
      for (int i = 0; i < n; ++i) Advance(*static_cast<Conn*>(events[i].data.ptr));
    }
    for (auto& c : conns_) {
      if (c.ssl) SSL_free(c.ssl);
      if (c.fd >= 0) close(c.fd);
    }
    close(ep_);
  }

  ThreadResult result;

 private:
  // The result of the non-blocking connect is ignored. A connect still in progress finishes later,
  // and a failed one shows up as a handshake error in Advance, which goes to Fail. Both directions
  // are watched at first, so the first event starts the handshake; Watch narrows the mask
  // afterwards.
  void Open(Conn& c) {
    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    c.ssl = SSL_new(ctx_);
    SSL_set_fd(c.ssl, c.fd);
    SSL_set_connect_state(c.ssl);
    c.phase = Phase::Handshake;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT;
    ev.data.ptr = &c;
    epoll_ctl(ep_, EPOLL_CTL_ADD, c.fd, &ev);
  }

  // Replaces the connection's event mask with the single direction OpenSSL asked for. The events
  // are level-triggered, so data already waiting raises another event.
  void Watch(Conn& c, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &c;
    epoll_ctl(ep_, EPOLL_CTL_MOD, c.fd, &ev);
  }

  // Errors counted here include those during warm-up, unlike the status errors in Advance.
  // Resetting the Conn clears its buffer and phase, and reopening at once keeps the number of
  // connections constant.
  void Fail(Conn& c) {
    ++result.errors;
    epoll_ctl(ep_, EPOLL_CTL_DEL, c.fd, nullptr);
    SSL_free(c.ssl);
    close(c.fd);
    c = Conn();
    Open(c);
  }

  // Moves one connection as far as it can go without blocking. Each WANT_READ or WANT_WRITE
  // re-arms epoll and returns, and the next event resumes in the same phase. The OpenSSL error
  // queue is cleared on each turn because SSL_get_error reads it.
  void Advance(Conn& c) {
    for (;;) {
      ERR_clear_error();
      if (c.phase == Phase::Handshake) {
        int r = SSL_do_handshake(c.ssl);
        if (r == 1) {
          c.phase = Phase::Send;
          c.sent = 0;
          c.started = Clock::now();
          continue;
        }
        int e = SSL_get_error(c.ssl, r);
        if (e == SSL_ERROR_WANT_READ) return Watch(c, EPOLLIN);
        if (e == SSL_ERROR_WANT_WRITE) return Watch(c, EPOLLOUT);
        return Fail(c);
      }
      if (c.phase == Phase::Send) {
        std::size_t n = 0;
        // A partial write advances sent, and the loop writes the rest until the whole request is
        // out.
        int r = SSL_write_ex(c.ssl, request_.data() + c.sent, request_.size() - c.sent, &n);
        if (r == 1) {
          c.sent += n;
          if (c.sent == request_.size()) c.phase = Phase::Receive;
          continue;
        }
        int e = SSL_get_error(c.ssl, r);
        if (e == SSL_ERROR_WANT_WRITE) return Watch(c, EPOLLOUT);
        if (e == SSL_ERROR_WANT_READ) return Watch(c, EPOLLIN);
        return Fail(c);
      }
      // Receive
      char buf[16384];
      std::size_t n = 0;
      int r = SSL_read_ex(c.ssl, buf, sizeof buf, &n);
      if (r != 1) {
        int e = SSL_get_error(c.ssl, r);
        if (e == SSL_ERROR_WANT_READ) return Watch(c, EPOLLIN);
        if (e == SSL_ERROR_WANT_WRITE) return Watch(c, EPOLLOUT);
        return Fail(c);
      }
      c.in.append(buf, n);
      // A response ends at the first blank line plus the Content-Length body. A response with no
      // exact-case "Content-Length: " header before that blank line is treated as a failure. For
      // example, with the blank line at offset 120 and a length of 300, 424 bytes must have
      // arrived.
      auto end = c.in.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      auto cl = c.in.find("Content-Length: ");
      if (cl == std::string::npos || cl > end) return Fail(c);
      std::size_t length = std::strtoul(c.in.c_str() + cl + 16, nullptr, 10);
      if (c.in.size() < end + 4 + length) continue;
      auto now = Clock::now();
      // Success means the status line starts with "HTTP/1.1 200". Any other status counts as an
      // error, but, like successes, only within the measured window.
      bool ok = c.in.compare(0, 12, "HTTP/1.1 200") == 0;
      if (now >= measureFrom_) {
        if (ok) {
          ++result.done;
          // Latency starts at the end of the handshake for the first request, and at the arrival
          // of the previous response after that. It therefore spans writing the request, the
          // server's work and reading the reply.
          result.latencyUs.push_back(static_cast<std::uint32_t>(
              std::chrono::duration_cast<std::chrono::microseconds>(now - c.started).count()));
        } else {
          ++result.errors;
        }
      }
      // Only this response is erased; any extra bytes stay in the buffer for the next one.
      c.in.erase(0, end + 4 + length);
      // After the end time no new request is sent, and the connection stays idle until Run closes
      // it.
      if (now >= end_) return;
      c.phase = Phase::Send;
      c.sent = 0;
      c.started = now;
    }
  }

  SSL_CTX* ctx_;
  int port_;
  int count_;
  std::string request_;
  Clock::time_point measureFrom_, end_;
  int ep_ = -1;
  std::vector<Conn> conns_;
};

// --- the direct baseline ------------------------------------------------

// The same SELECT, translated as the server translates it, run again and
// again on the database file by one thread; the queries per second.
double DirectQueriesPerSecond(const std::filesystem::path& db, const std::string& sqlServerText, double seconds) {
  auto t = central::TranslateSql(sqlServerText);
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::cerr << "não foi possível abrir " << db << "\n";
    return 0;
  }
  std::uint64_t n = 0;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  auto start = Clock::now();
  std::uint64_t sink = 0;
  while (Clock::now() < end) {
    // Queries run in batches of 100, so the clock is read once per batch. A run can overshoot its
    // end by up to one batch, but elapsed is measured, so the rate stays correct.
    for (int k = 0; k < 100; ++k) {
      sqlite3_stmt* st = nullptr;
      // Preparing and finalizing happen inside the timed loop, so each counted query includes
      // compiling the statement.
      sqlite3_prepare_v2(h, t.sql.c_str(), static_cast<int>(t.sql.size()), &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) sink += static_cast<std::uint64_t>(sqlite3_column_bytes(st, c));
      sqlite3_finalize(st);
      ++n;
    }
  }
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  sqlite3_close(h);
  if (sink == 0) std::cerr << "(a consulta direta não devolveu dados)\n";
  // When the database cannot be opened this function returns 0, and main then prints no ratio.
  return static_cast<double>(n) / elapsed;
}

void Usage() {
  std::cerr << "uso: central-load [--url https://127.0.0.1:PORTA --data-dir PASTA] [--connections 32] "
               "[--threads 4] [--seconds 10] [--warmup 2] [--sql \"SELECT ...\"] [--user U --password S]\n";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Every option takes a value, so a flag left last on the command line gets the usage text and
    // exit code 2.
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--url") o.url = v;
    else if (a == "--data-dir") o.dataDir = v;
    else if (a == "--connections") o.connections = std::atoi(v.c_str());
    else if (a == "--threads") o.threads = std::atoi(v.c_str());
    else if (a == "--seconds") o.seconds = std::atof(v.c_str());
    else if (a == "--warmup") o.warmup = std::atof(v.c_str());
    else if (a == "--sql") o.sql = v;
    else if (a == "--user") o.user = v;
    else if (a == "--password") o.password = v;
    else {
      Usage();
      return 2;
    }
  }
  // The data folder is required together with --url because the direct baseline opens central.db
  // inside it.
  if (o.connections < 1 || o.threads < 1 || o.seconds <= 0 || (!o.url.empty() && o.dataDir.empty())) {
    Usage();
    return 2;
  }
  // Capping threads at connections gives every thread at least one connection.
  o.threads = std::min(o.threads, o.connections);
  // With SIGPIPE ignored, a write to a closed socket returns an error that OpenSSL reports and
  // Fail handles, instead of killing the process.
  signal(SIGPIPE, SIG_IGN);

  StartedServer started;
  int port = 0;
  if (o.url.empty()) {
    auto exe = std::filesystem::canonical("/proc/self/exe").parent_path() / "trelvano-central";
    if (!started.Start(exe)) {
      std::cerr << "não foi possível iniciar " << exe << "\n";
      return 1;
    }
    port = started.port;
    o.dataDir = started.dir;
  } else {
    auto colon = o.url.rfind(':');
    port = colon == std::string::npos ? 0 : std::atoi(o.url.c_str() + colon + 1);
  }

  // The request text is built once; each LoadThread keeps a copy and sends it unchanged on every
  // connection.
  std::string request = "GET /datasnap/rest/TDSViewTrelvano/Trelvano/" + EncodeRestPath(o.sql) +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " +
                        platform::EncodeBase64(o.user + ":" + o.password) + "\r\n\r\n";
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);

  double loadBefore = LoadAverage();
  auto begin = Clock::now();
  // Timeline: warm-up from begin to measureFrom, then the measured window up to end, which is when
  // every thread stops.
  auto measureFrom = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup));
  auto end = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  std::vector<std::unique_ptr<LoadThread>> workers;
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    // Spreads the remainder over the first threads: 32 connections on 5 threads gives 7, 7, 6, 6,
    // 6.
    int mine = o.connections / o.threads + (t < o.connections % o.threads ? 1 : 0);
    workers.push_back(std::make_unique<LoadThread>(ctx, port, mine, request, measureFrom, end));
  }
  // Each thread gets a raw pointer to a worker owned by the workers vector, which outlives every
  // join.
  for (auto& w : workers) threads.emplace_back([p = w.get()] { p->Run(); });
  for (auto& t : threads) t.join();
  double loadAfter = LoadAverage();

  std::vector<std::uint32_t> all;
  std::uint64_t done = 0, errors = 0;
  for (auto& w : workers) {
    all.insert(all.end(), w->result.latencyUs.begin(), w->result.latencyUs.end());
    done += w->result.done;
    errors += w->result.errors;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    if (all.empty()) return 0.0;
    // Nearest rank, rounded down: with 200 samples, p99 takes index 197, since 0.99 × 199 =
    // 197.01.
    auto k = static_cast<std::size_t>(p * static_cast<double>(all.size() - 1));
    return all[k] / 1000.0;
  };
  // Divided by the measured seconds only; responses during warm-up are not in done.
  double rps = static_cast<double>(done) / o.seconds;
  std::printf("central-load: %d keep-alive HTTPS connections over %d client threads, %.0f s measured (%.0f s warm-up)\n",
              o.connections, o.threads, o.seconds, o.warmup);
  std::printf("  SQL: %s\n", o.sql.c_str());
  std::printf("  requests: %llu ok, %llu failed\n", static_cast<unsigned long long>(done),
              static_cast<unsigned long long>(errors));
  std::printf("  throughput: %.0f requests/s\n", rps);
  std::printf("  latency: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms\n", pct(0.50), pct(0.90), pct(0.99),
              all.empty() ? 0.0 : all.back() / 1000.0);

  // The baseline runs for 3 s after the load has ended, on one thread, while a server started by
  // the tool is still running.
  double direct = DirectQueriesPerSecond(o.dataDir / "central.db", o.sql, 3);
  std::printf("  direct SQLite, one process, one thread: %.0f queries/s (%.1f us per query)\n", direct,
              direct > 0 ? 1e6 / direct : 0.0);
  // The latency ratio compares the median latency with the time of one direct query: 20000
  // queries/s gives 50 µs, so a p50 of 1.2 ms prints 24.0x.
  if (direct > 0)
    std::printf("  ratio server/direct: throughput %.2f, p50 latency %.1fx the direct query time\n", rps / direct,
                pct(0.50) * 1000.0 / (1e6 / direct));
  std::printf("  machine: %u processors, load average %.2f before, %.2f after\n", std::thread::hardware_concurrency(),
              loadBefore, loadAfter);
  SSL_CTX_free(ctx);
  // Exits with 0 only when at least one request succeeded and no errors were counted.
  return errors == 0 && done > 0 ? 0 : 1;
}
