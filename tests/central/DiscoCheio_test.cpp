// The stand-in on a disk that fills up: every kind of write is refused in
// Portuguese while it is full, no id is handed out twice, the log says when
// the state begins and ends, and writes go on without a restart once space
// comes back, with nothing acknowledged lost.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/DiscoCheio.h"
#include "support/TempDir.h"

namespace disco_cheio_test {

// Captures what the stand-in writes to its log (standard error).
class LogCapturado {
 public:
  LogCapturado() : antes_(std::cerr.rdbuf(texto_.rdbuf())) {}
  ~LogCapturado() { std::cerr.rdbuf(antes_); }
  int Ocorrencias(const std::string& trecho) const {
    const std::string t = texto_.str();
    int n = 0;
    for (auto p = t.find(trecho); p != std::string::npos; p = t.find(trecho, p + 1)) ++n;
    return n;
  }
  std::string Texto() const { return texto_.str(); }

 private:
  std::ostringstream texto_;
  std::streambuf* antes_;
};

std::int64_t Sequencia(central::CentralDatabase& db) {
  return db.Read("SELECT NEXT VALUE FOR GERA_ID_SERVICOS AS ID")[0]["ID"].get<std::int64_t>();
}

TEST(DiscoCheio, CadaGravacaoRecusadaEmPortuguesNenhumIdRepetidoENadaConfirmadoPerdido) {
  testsupport::TempDir dir;
  testsupport::DiscoCheio disco;
  central::CentralDatabase db(dir.path() / "central.db");
  LogCapturado log;

  std::set<std::int64_t> ids;
  std::set<std::int64_t> gravados;  // rows whose write was acknowledged
  auto grava = [&](std::int64_t id) {
    db.Insert("SERVICOS", {{"SERV_ID", id}, {"SERV_XML", "eA=="}});
    gravados.insert(id);
  };
  for (int i = 0; i < 3; ++i) {
    auto id = Sequencia(db);
    ASSERT_TRUE(ids.insert(id).second);
    grava(id);
  }

  disco.Encher();
  // Every kind of write, each tried more than once while the disk is full.
  const std::vector<std::pair<const char*, std::function<void()>>> gravacoes = {
      {"sequência lida", [&] { Sequencia(db); }},
      {"sequência", [&] { db.NextValue("GERA_ID_SERVICOS"); }},
      {"inclusão", [&] { db.Insert("SERVICOS", {{"SERV_ID", 900}, {"SERV_XML", "eA=="}}); }},
      {"alteração", [&] { db.Update("SERVICOS", {{"SERV_ID", std::to_string(*ids.begin())}}, {{"SERV_XML", "eQ=="}}); }},
      {"exclusão", [&] { db.Delete("SERVICOS", {{"SERV_ID", std::to_string(*ids.begin())}}); }},
      {"transação", [&] {
         central::CentralDatabase::Transaction t(db);
         t.Insert("SERVICOS", {{"SERV_ID", std::int64_t{901}}, {"SERV_XML", std::string("x")}});
         t.NextValue("GERA_ID_SERVICOS");
         t.Commit();
       }},
  };
  for (int volta = 0; volta < 3; ++volta) {
    for (const auto& [nome, gravacao] : gravacoes) {
      try {
        gravacao();
        ADD_FAILURE() << nome << ": aceita com o disco cheio";
      } catch (const central::CentralError& e) {
        EXPECT_EQ(e.Status(), 507) << nome;
        EXPECT_NE(std::string(e.what()).find("ERRO: o disco do servidor central está cheio"), std::string::npos)
            << nome << ": " << e.what();
      }
    }
  }
  EXPECT_GT(disco.Recusas(), 0);
  // Reads still answer.
  EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM SERVICOS")[0]["N"], 3);
  EXPECT_EQ(log.Ocorrencias("disco do servidor central está cheio"), 1) << log.Texto();
  EXPECT_EQ(log.Ocorrencias("há espaço no disco de novo"), 0) << log.Texto();
  db.Checkpoint();  // a copy of the log the disk refuses says nothing more

  disco.Esvaziar();
  for (int i = 0; i < 3; ++i) {
    auto id = Sequencia(db);
    EXPECT_TRUE(ids.insert(id).second) << "id " << id << " entregue duas vezes";
    grava(id);
  }
  EXPECT_EQ(log.Ocorrencias("há espaço no disco de novo"), 1) << log.Texto();
  EXPECT_EQ(log.Ocorrencias("disco do servidor central está cheio"), 1) << log.Texto();
  for (auto id : gravados)
    EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM SERVICOS WHERE SERV_ID = ?", {std::to_string(id)})[0]["N"], 1)
        << id;
}

TEST(DiscoCheio, CadaConexaoGravaSincronizandoODisco) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  // Connections opened by threads at once each carry the setting.
  std::vector<std::thread> leitores;
  std::atomic<int> plenas{0};
  for (int i = 0; i < 4; ++i)
    leitores.emplace_back([&] {
      if (db.Query("PRAGMA synchronous")[0]["synchronous"] == 2) ++plenas;
    });
  for (auto& t : leitores) t.join();
  EXPECT_EQ(plenas, 4);
}

}  // namespace disco_cheio_test
