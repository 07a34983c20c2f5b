#pragma once
// The central stand-in behind a fault injector: an HTTPS relay of the tests
// between the program's client and the real stand-in. It forwards every
// request as it came and lets a test make chosen ones fail, either before
// they reach the server (the server never sees them) or after it (the server
// did the work, but its answer is lost on the way back).
//
//   testsupport::CentralComFalhas falhas(servidor);
//   falhas.WriteClientSettings(home.path());
//   falhas.Regra([](const fakes::Request& r) {
//     return r.path.find("CONFIGURACAO_NSU") != std::string::npos ? TFalhaCentral::Recusa : TFalhaCentral::Nenhuma;
//   });
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>

#include "fakes/TlsServer.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"

namespace testsupport {

enum class TFalhaCentral {
  Nenhuma,        // forwarded, answer returned
  Recusa,         // not forwarded; the client gets HTTP 500
  PerdeResposta,  // forwarded; the client gets HTTP 500 instead of the answer
};

class CentralComFalhas {
 public:
  explicit CentralComFalhas(const CentralServer& central);
  CentralComFalhas(const CentralComFalhas&) = delete;
  CentralComFalhas& operator=(const CentralComFalhas&) = delete;

  // Decides for each request (its method and its decoded path, which holds
  // the SQL text of a read or the table of a write). Empty: forward all.
  using TRegra = std::function<TFalhaCentral(const fakes::Request&)>;
  void Regra(TRegra regra);
  // Requests a rule made fail so far.
  int Falhas() const { return falhas_; }

  // Writes "servidor.ini" in `appFolder` so that the program's client talks
  // to the relay (which trusts nothing but the stand-in behind it).
  void WriteClientSettings(const std::filesystem::path& appFolder, long timeoutMs = 15000) const;

 private:
  fakes::Reply Encaminha(const fakes::Request& r) const;

  int portaCentral_;
  TempDir dir_;
  fakes::TlsServer srv_;
  mutable std::mutex trava_;
  TRegra regra_;
  std::atomic<int> falhas_{0};
};

}  // namespace testsupport
