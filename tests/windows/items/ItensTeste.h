#pragma once
// Shared pieces of the item-screen tests: the demo's client company (2) seen
// by its master user, direct reads and writes of the stand-in's rows, and
// the demo ids of the received notes and their items.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "admin/CadastrosTeste.h"
#include "central/DemoSeedDocuments.h"
#include "support/BancoCentral.h"
#include "support/CentralServer.h"
#include "support/CentralRows.h"
#include "support/TempDir.h"

namespace itensteste {

namespace ids = central::demo_ids;

// The master user of the client company 2 (a client of the firm).
inline admin::TDadosBasico Cliente() { return cadastrosteste::Contexto(3, 2); }

// Items of the demo notes: 9101..9104 of today's note (9001: the first two
// related to products 9401 and 9402, the last two unrelated), 9111..9113 of
// the confirmed note (9002), 9131 and 9132 of the return note (9004, CFOPs
// 5902 and 5124, both fixed-type).
inline constexpr int kItemArroz = 9101, kItemFeijao = 9102, kItemOleo = 9103, kItemAcucar = 9104;
inline constexpr int kItemRetorno = 9131, kItemUsinagem = 9132;

// Each test has a stand-in of its own with fresh demo data (the tests write
// to it), and an application folder that talks to it.
class ItensFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor_ = std::make_unique<testsupport::CentralServer>();
    servidor_->WriteClientSettings(home.path());
  }
  testsupport::CentralServer& Servidor() { return *servidor_; }

  // Runs SQL on the stand-in's database (test set-up only).
  void Executa(const std::string& sql) { testsupport::ExecutaNoBanco(Servidor().dataDir(), sql.c_str()); }
  // The text of `campo` in the first row of `sql`, read through the program's facade.
  static std::string Valor(const std::string& sql, const std::string& campo) {
    return testsupport::LeValor(sql, campo);
  }
  static std::string Item(int id, const std::string& campo) {
    return Valor("SELECT * FROM NFE_PROD WHERE NFPROD_ID = " + std::to_string(id), campo);
  }
  static int Conta(const std::string& deOnde) {
    const std::string n = Valor("SELECT COUNT(*) AS N FROM " + deOnde, "N");
    return n.empty() ? -1 : std::stoi(n);
  }

  testsupport::ScopedAppHome home;

 private:
  std::unique_ptr<testsupport::CentralServer> servidor_;
};

}  // namespace itensteste
