#pragma once
// Test fixture: one central stand-in (with the demo data) for the whole test
// suite, and a fresh application folder per test whose client settings
// point at it. Suites that prepare rows on the server override
// SetUpTestSuite, call CentralFixture::SetUpTestSuite() first and use
// ClienteDaSuite() while they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/IniFile.h"

#include "support/CentralServer.h"
#include "support/TempDir.h"

namespace testsupport {

class CentralFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servidor_ = std::make_unique<CentralServer>(); }
  static void TearDownTestSuite() { servidor_.reset(); }

  void SetUp() override { servidor_->WriteClientSettings(home.path()); }

  static CentralServer& Servidor() { return *servidor_; }
  // An application folder that talks to the suite's server, for as long as
  // the returned object lives (for use in SetUpTestSuite).
  static std::unique_ptr<ScopedAppHome> ClienteDaSuite() {
    auto h = std::make_unique<ScopedAppHome>();
    servidor_->WriteClientSettings(h->path());
    return h;
  }

  ScopedAppHome home;

 private:
  static inline std::unique_ptr<CentralServer> servidor_;
};

// Client settings in `appFolder` that point at a port where nothing listens.
inline void ApontaParaServidorAusente(const std::filesystem::path& appFolder) {
  platform::TMemIniFile ini(appFolder / "servidor.ini");
  ini.WriteString("SERVIDOR", "PORTA", "1");
  ini.WriteString("SERVIDOR", "TIMEOUT", "3000");
  ini.UpdateFile();
}

}  // namespace testsupport
