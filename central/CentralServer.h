#pragma once
// The HTTPS stand-in of the central REST server: Basic authentication, the
// paths under "/datasnap/rest/" (CentralService) and the rendered files under
// "/Documents/Temp/", served by a pool of threads on 127.0.0.1 only.
#include <filesystem>
#include <memory>
#include <string>

namespace central {

struct CentralOptions {
  std::filesystem::path dataDir;
  int port = 8893;  // 0 picks a free port
  bool demo = false;
  std::string user;      // empty: DIR/central.ini or the program's built-in pair
  std::string password;
  int threads = 16;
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
//                                [--user U --password P] [--threads N]
int CentralMain(int argc, char** argv);

}  // namespace central
