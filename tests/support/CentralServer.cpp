#include "support/CentralServer.h"

#include <fstream>
#include <stdexcept>

#include "support/Processo.h"

namespace testsupport {

std::string ExecutavelCentral() {
#ifndef TRELVANO_CENTRAL_EXE
  throw std::runtime_error("trelvano-central is not part of this build");
#else
  return TRELVANO_CENTRAL_EXE;
#endif
}

CentralServer::CentralServer(bool demo, const std::vector<std::string>& extraArgs)
    : dataDir_(dir_.path() / "central-data") {
  std::vector<std::string> args = {ExecutavelCentral(), "--data-dir", dataDir_.string(), "--port", "0"};
  if (demo) args.push_back("--demo");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::string porta;
  pid_ = IniciaProcesso(args, "listening on https://127.0.0.1:", porta);
  port_ = std::stoi(porta);
}

CentralServer::~CentralServer() { Stop(); }

int CentralServer::Stop() { return EncerraProcesso(pid_); }

void CentralServer::WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs,
                                        const std::string& user, const std::string& password) const {
  std::ofstream ini(appFolder / "servidor.ini");
  ini << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << port_ << "\nCA=" << caFile().string()
      << "\nTIMEOUT=" << timeoutMs << "\n";
  // Credentials are written only when a user is given.
  if (!user.empty()) ini << "USUARIO=" << user << "\nSENHA=" << password << "\n";
}

}  // namespace testsupport
