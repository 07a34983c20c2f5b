#pragma once
// Shared set-up of the client tests: a real trelvano-central with the demo
// data, an application folder of the test's own and a settings file that
// points the client at the server.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/MemTable.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"

class CentralClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<testsupport::CentralServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { server_->WriteClientSettings(home_.path()); }

  // Opens `t` with the declared fields.
  static void Declare(platform::TMemTable& t,
                      std::initializer_list<std::pair<const char*, platform::TFieldType>> fields) {
    t.Close();
    t.FieldDefs().Clear();
    for (const auto& f : fields) t.FieldDefs().Add(f.first, f.second);
    t.Open();
  }

  static std::unique_ptr<testsupport::CentralServer> server_;
  testsupport::ScopedAppHome home_;
};

inline std::unique_ptr<testsupport::CentralServer> CentralClientTest::server_;

inline bool HasSucess(const std::string& reply) { return reply.find("Sucess:") != std::string::npos; }
