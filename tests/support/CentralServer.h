#pragma once
// Starts the real central stand-in (trelvano-central) on a free loopback
// port with a temporary data folder, and stops it at the end.
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

// The path of the stand-in's executable of this build; throws
// std::runtime_error when the build has none.
std::string ExecutavelCentral();

class CentralServer {
 public:
  // Starts the server (with the demo data unless `demo` is false) and waits
  // for its "listening on" line. Throws std::runtime_error when it does not come.
  explicit CentralServer(bool demo = true, const std::vector<std::string>& extraArgs = {});
  ~CentralServer();
  CentralServer(const CentralServer&) = delete;
  CentralServer& operator=(const CentralServer&) = delete;

  int port() const { return port_; }
  int pid() const { return pid_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  std::filesystem::path caFile() const { return dataDir_ / "tls" / "ca.pem"; }

  // Writes "servidor.ini" in `appFolder` so that the program's client talks
  // to this server (host name "localhost", IPv4 "127.0.0.1").
  void WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs = 15000,
                           const std::string& user = {}, const std::string& password = {}) const;

  // Sends SIGTERM and waits; returns the exit status (or -1 when it did not end in time).
  int Stop();

 private:
  TempDir dir_;
  std::filesystem::path dataDir_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
