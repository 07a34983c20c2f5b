#pragma once
// A test's own central service over a fresh demo database: calls by method
// and path, reads escaped as the windows escape them, and the success test
// of a write. Every statement of the stand-in's own work that a test makes
// it run (its views, reports, integration) must find its rows through an
// index (IndexUse.h): each test ends by looking at them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"
#include "central/DemoSeed.h"
#include "platform/Base64.h"
#include "server/CNUtils.h"
#include "support/TempDir.h"

#include "IndexUse.h"

namespace testcentral {

class ServiceOnDemo : public ::testing::Test {
 protected:
  ServiceOnDemo() : db_(dir_.path() / "central.db"), service_(db_, dir_.path()) {
    central::SeedDemoData(db_);
    db_.SetStatementObserver([this](const std::string& sql) {
      std::lock_guard<std::mutex> lock(executadasMutex_);
      executadas_.insert(sql);
    });
  }

  void TearDown() override {
    db_.SetStatementObserver(nullptr);
    for (const auto& sql : executadas_) EXPECT_THAT(testcentral::VarridasSemIndice(db_, sql), ::testing::IsEmpty()) << sql;
  }

  central::CentralReply Call(const std::string& method, const std::string& path,
                             const nlohmann::json& body = {}) {
    return service_.Handle(method, path, body.is_null() ? std::string() : body.dump());
  }
  nlohmann::json Read(const std::string& sql) {
    auto r = Call("GET", "TDSViewTrelvano/Trelvano/" + TCNUtils::adjustParameter(sql));
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body);
  }
  static bool Success(const central::CentralReply& r) {
    return r.status == 200 && r.body.find("Sucess:") != std::string::npos;
  }
  // An NF-e of the demo's second company queued as the download queues it,
  // not yet integrated.
  central::CentralReply QueueNFe(int id, const std::string& chave, const std::string& xml) {
    const nlohmann::json linha = {{"NFPROC_ID", id},
                                  {"NFPROC_FK_EMPRESA", 2},
                                  {"NFPROC_CHAVE", chave},
                                  {"NFPROC_TIPO", "N"},
                                  {"NFPROC_SITUACAO_NFE", 1},
                                  {"NFPROC_DATA_HORA_GRAVACAO", "2025-05-03 10:00:00"},
                                  {"NFPROC_REGISTRO_PROCESSADO", "N"},
                                  {"NFPROC_SITUACAO_MANIFESTO", "S"},
                                  {"NFPROC_FK_USUARIO", 3},
                                  {"NFPROC_XML", platform::EncodeBase64(xml)}};
    return Call("PUT", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO", linha);
  }

  testsupport::TempDir dir_;
  central::CentralDatabase db_;
  central::CentralService service_;

 private:
  std::mutex executadasMutex_;
  std::set<std::string> executadas_;
};

}  // namespace testcentral
