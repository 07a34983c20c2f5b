#pragma once
// The HTTPS stand-in of the central REST server: Basic authentication of
// every request, the paths under "/datasnap/rest/" (CentralService) and the
// rendered files under "/Documents/Temp/", on 127.0.0.1 only. A maintenance thread removes expired
// rendered files and keeps the database's write-ahead log small.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "central/ReplySpool.h"

namespace central {

struct CentralOptions {
  std::filesystem::path dataDir;
  int port = 8893;  // 0 picks a free port
  bool demo = false;
  std::string user;      // empty: DIR/central.ini or the program's built-in pair
  std::string password;
  int threads = 0;  // request workers; 0: one per processor
  // A client must deliver each request head within this time (also the
  // longest idle time of a kept-alive connection).
  std::chrono::milliseconds headerTimeout{5000};
  // A request body must come within this time, and a second more for every
  // 64 KB it brings; a reply must be taken within this one, and a second
  // more for every 64 KB the client took.
  std::chrono::milliseconds bodyTimeout{10000};
  std::chrono::milliseconds replyTimeout{30000};
  // Longest run of the database work of one request.
  std::chrono::milliseconds queryTimeout{30000};
  // How long a rendered file under "Documents/Temp/" is served before it is removed.
  std::chrono::milliseconds tempLifetime{std::chrono::minutes(5)};
  // Largest request body: the biggest record (an XML or binary column in
  // Base64 inside JSON) fits with room to spare.
  std::size_t maxBodyBytes = 64u * 1024 * 1024;
  // Most bytes the rest of the replies of readers that stopped reading may
  // keep on disk together (in the system's temporary folder, outside the
  // data folder); a reader past it is cut off.
  std::uint64_t spoolMaxBytes = kDefaultSpoolBytes;
  // Longest check of the database file at start (a large file is checked
  // as far as this allows; `--check` checks it whole).
  std::chrono::milliseconds checkLimit{std::chrono::seconds(20)};
};

// Default Basic credentials, the pair the program sends unless told otherwise.
extern const char* const kDefaultUser;
extern const char* const kDefaultPassword;

class CentralServer {
 public:
  // Prepares the data folder, certificates and database (seeding the demo
  // data when asked). Throws std::runtime_error.
  explicit CentralServer(const CentralOptions& options);
  ~CentralServer();

  // Binds to 127.0.0.1; returns the port (the chosen one when 0 was asked).
  int Bind();
  // Serves until Stop(); returns false when the server could not run.
  bool Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Command line: trelvano-central --data-dir DIR [--port N] [--demo]
//   [--user U --password P] [--threads N] [--header-timeout SEC]
//   [--body-timeout SEC] [--reply-timeout SEC] [--query-timeout SEC]
//   [--temp-lifetime SEC] [--max-body MB] [--spool-max MB] [--check-seconds SEC]
// or, without serving: --backup FILE, --restore FILE, --check
int CentralMain(int argc, char** argv);

}  // namespace central
