// Twenty program instances queue their documents at once, as the download
// windows of twenty computers do, each with the program's own client: a new
// id from GERA_ID_PROCESSAMENTO, then the queue row with the note's XML,
// while the stand-in integrates what arrives and another connection holds
// the database's write lock when they start. No request fails for a busy
// database (a write waits for its turn within its request's time), every
// id is handed out once, and every document is queued and integrated once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "support/CentralServer.h"
#include "support/DocumentosRecebidos.h"
#include "support/TempDir.h"

namespace concurrent_writes_test {
namespace {

using nlohmann::json;

constexpr int kInstancias = 20;
constexpr int kPorInstancia = 8;

// A 44-digit key of the instance's note.
std::string Chave(int instancia, int nota) {
  const std::string n = std::to_string(instancia * 100 + nota);
  return "3225056158586500015155001" + std::string(9 - n.size(), '0') + n + "1" + "12345678" + "0";
}

// What one instance did: the ids it was given and the requests that failed.
struct Instancia {
  std::vector<int> ids;
  std::vector<std::string> falhas;
};

void Enfileira(int instancia, std::latch& partida, Instancia& r) {
  partida.count_down();
  for (int nota = 0; nota < kPorInstancia; ++nota) {
    const std::string chave = Chave(instancia, nota);
    TRestEntityTrelvano rest("NFE_PROCESSAMENTO", "NFPROC_ID", false);
    const int id = rest.getID("GERA_ID_PROCESSAMENTO");
    if (id < 1) {
      r.falhas.push_back(chave + ": não foi possível obter um novo id de GERA_ID_PROCESSAMENTO");
      continue;
    }
    r.ids.push_back(id);
    platform::TMemTable t;
    t.FieldDefs().Add("NFPROC_ID", platform::TFieldType::ftInteger);
    t.FieldDefs().Add("NFPROC_FK_EMPRESA", platform::TFieldType::ftInteger);
    t.FieldDefs().Add("NFPROC_CHAVE", platform::TFieldType::ftString, 44);
    t.FieldDefs().Add("NFPROC_TIPO", platform::TFieldType::ftString, 3);
    t.FieldDefs().Add("NFPROC_REGISTRO_PROCESSADO", platform::TFieldType::ftString, 3);
    t.FieldDefs().Add("NFPROC_SITUACAO_MANIFESTO", platform::TFieldType::ftString, 3);
    t.FieldDefs().Add("NFPROC_XML", platform::TFieldType::ftBlob);
    t.Open();
    t.Append();
    t.FieldByName("NFPROC_ID").SetAsInteger(id);
    t.FieldByName("NFPROC_FK_EMPRESA").SetAsInteger(2);
    t.FieldByName("NFPROC_CHAVE").SetAsString(chave);
    t.FieldByName("NFPROC_TIPO").SetAsString("N");
    t.FieldByName("NFPROC_REGISTRO_PROCESSADO").SetAsString("N");
    t.FieldByName("NFPROC_SITUACAO_MANIFESTO").SetAsString("C");
    t.FieldByName("NFPROC_XML").SetAsBytes(
        testsupport::NFeProcComItens(chave, "11444777000161", "2025-05-03T08:15:00-03:00"));
    t.Post();
    const std::string resposta = rest.put(t);
    if (resposta.find("Sucess:") == std::string::npos) r.falhas.push_back(chave + ": " + resposta);
  }
}

TEST(ConcurrentWrites, TwentyInstancesQueueEveryDocumentOnceWhileTheDatabaseIsBusy) {
  testsupport::CentralServer server;
  testsupport::ScopedAppHome home;
  server.WriteClientSettings(home.path(), 60000);
  const auto arquivo = server.dataDir() / "central.db";

  // Another connection holds the write lock while the instances start.
  sqlite3* outra = nullptr;
  ASSERT_EQ(sqlite3_open(arquivo.string().c_str(), &outra), SQLITE_OK);
  sqlite3_busy_timeout(outra, 60000);  // the stand-in may be integrating its demo rows
  ASSERT_EQ(sqlite3_exec(outra, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::latch partida(kInstancias);
  std::vector<Instancia> resultados(kInstancias);
  std::vector<std::thread> instancias;
  for (int i = 0; i < kInstancias; ++i)
    instancias.emplace_back([&, i] { Enfileira(i, partida, resultados[static_cast<size_t>(i)]); });
  partida.wait();
  ASSERT_EQ(sqlite3_exec(outra, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(outra);
  for (auto& t : instancias) t.join();

  std::set<int> ids;
  for (const auto& r : resultados) {
    for (const auto& f : r.falhas) ADD_FAILURE() << f;
    for (int id : r.ids) EXPECT_TRUE(ids.insert(id).second) << "id " << id << " dado duas vezes";
  }
  EXPECT_EQ(ids.size(), static_cast<size_t>(kInstancias * kPorInstancia));

  // Each document queued once; the integration takes every one.
  platform::TMemTable t;
  TRestEntityTrelvano rest("", "", false);
  auto le = [&](const std::string& sql) {
    const std::string r = rest.get(t, sql);
    EXPECT_EQ(r.rfind("ERRO", 0), std::string::npos) << r;
    return json::parse(r);
  };
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (le("SELECT COUNT(*) AS N FROM INTEGRACAO_FILA WHERE INTF_SITUACAO = 'P'")[0]["N"] != 0 &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (int i = 0; i < kInstancias; ++i)
    for (int nota = 0; nota < kPorInstancia; ++nota) {
      const std::string chave = Chave(i, nota);
      SCOPED_TRACE(chave);
      EXPECT_EQ(le("SELECT COUNT(*) AS N FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 2 AND NFPROC_CHAVE = '" +
                   chave + "'")[0]["N"],
                1);
      EXPECT_EQ(le("SELECT COUNT(*) AS N FROM NFE WHERE NFE_FK_EMPRESA = 2 AND NFE_CHAVE = '" + chave + "'")[0]["N"],
                1);
    }
}

}  // namespace
}  // namespace concurrent_writes_test
