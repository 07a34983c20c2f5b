// The administrator's roads over the stand-in's file: a backup taken while
// clients write is consistent and restores whole; a restore never runs under
// a serving stand-in nor from a damaged copy, and keeps the file it replaces;
// a damaged file is refused at start with what to do.
#include "central/StoreMaintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/CentralServer.h"
#include "support/TempDir.h"

namespace store_maintenance_test {

namespace fs = std::filesystem;

// Rows of SERVICOS: each write of a client is a pair of rows (n and
// n + kPar) in one transaction, so that a copy taken in the middle of
// writes shows whether it caught a transaction halfway.
constexpr std::int64_t kPar = 1000000;

std::set<std::int64_t> Linhas(central::CentralDatabase& db) {
  std::set<std::int64_t> ids;
  for (const auto& r : db.Query("SELECT SERV_ID FROM SERVICOS")) ids.insert(r["SERV_ID"].get<std::int64_t>());
  return ids;
}

unsigned Modo(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(CopiaDeSeguranca, FeitaEnquantoClientesGravamEhConsistenteERestauraInteira) {
  testsupport::TempDir dir;
  const fs::path dados = dir.path() / "dados";
  fs::create_directories(dados);
  central::CentralDatabase db(dados / "central.db");

  std::atomic<bool> parar{false};
  std::atomic<int> feitas{0};
  std::mutex m;
  std::set<std::int64_t> confirmadas;  // writes whose commit returned
  std::vector<std::thread> clientes;
  for (int c = 0; c < 3; ++c)
    clientes.emplace_back([&] {
      while (!parar) {
        central::CentralDatabase::Transaction t(db);
        const auto id = t.NextValue("GERA_ID_SERVICOS", "SERVICOS", "SERV_ID");
        t.Insert("SERVICOS", {{"SERV_ID", id}, {"SERV_XML", std::string(2000, 'a')}});
        t.Insert("SERVICOS", {{"SERV_ID", id + kPar}, {"SERV_XML", std::string(2000, 'b')}});
        t.Commit();
        std::lock_guard<std::mutex> lock(m);
        confirmadas.insert(id);
        ++feitas;
      }
    });
  while (feitas < 200) std::this_thread::yield();
  std::set<std::int64_t> antes;
  {
    std::lock_guard<std::mutex> lock(m);
    antes = confirmadas;
  }
  const fs::path copia = dir.path() / "copias" / "central-copia.db";
  fs::create_directories(copia.parent_path());
  const std::string linha = central::BackUpDatabase(dados, copia);
  const int depois = feitas;
  while (feitas < depois + 50) std::this_thread::yield();  // the clients went on meanwhile
  parar = true;
  for (auto& t : clientes) t.join();

  EXPECT_NE(linha.find("cópia de segurança gravada e verificada em"), std::string::npos) << linha;
  EXPECT_EQ(Modo(copia), 0600u);
  EXPECT_FALSE(fs::exists(copia.string() + ".parcial"));
  EXPECT_FALSE(central::CheckDatabaseFile(copia, true, std::chrono::milliseconds(0)).damaged);

  // Restored into another folder: every write acknowledged before the copy
  // began is there, each transaction whole.
  const fs::path restaurada = dir.path() / "restaurada";
  EXPECT_NE(central::RestoreDatabase(restaurada, copia).find("restaurada em"), std::string::npos);
  std::set<std::int64_t> naCopia;
  {
    central::CentralDatabase r(restaurada / "central.db");
    naCopia = Linhas(r);
  }
  for (auto id : antes) EXPECT_TRUE(naCopia.count(id)) << "escrita confirmada antes da cópia perdida: " << id;
  for (auto id : naCopia) {
    const auto base = id >= kPar ? id - kPar : id;
    EXPECT_TRUE(naCopia.count(base) && naCopia.count(base + kPar)) << "transação pela metade: " << base;
    EXPECT_TRUE(confirmadas.count(base)) << "linha nunca gravada: " << id;
  }
  EXPECT_LT(naCopia.size(), 2 * confirmadas.size());  // the writes after the copy are not in it

  // A copy never overwrites a file.
  EXPECT_THROW(central::BackUpDatabase(dados, copia), std::runtime_error);
}

TEST(CopiaDeSeguranca, RestauracaoRecusadaComOServidorEmUsoOuCopiaDanificadaEGuardaOArquivoSubstituido) {
  testsupport::TempDir dir;
  const fs::path dados = dir.path() / "dados";
  fs::create_directories(dados);
  {
    central::CentralDatabase db(dados / "central.db");
    db.Insert("SERVICOS", {{"SERV_ID", 1}, {"SERV_XML", "eA=="}});
  }
  const fs::path copia = dir.path() / "copia.db";
  central::BackUpDatabase(dados, copia);
  {
    central::CentralDatabase db(dados / "central.db");
    db.Insert("SERVICOS", {{"SERV_ID", 2}, {"SERV_XML", "eA=="}});
  }
  {
    central::DataDirLock servindo(dados);
    try {
      central::RestoreDatabase(dados, copia);
      FAIL() << "restaurada com o servidor em uso";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("outro servidor central está em execução"), std::string::npos) << e.what();
    }
  }
  const fs::path danificada = dir.path() / "danificada.db";
  std::ofstream(danificada) << std::string(8192, 'x');
  try {
    central::RestoreDatabase(dados, danificada);
    FAIL() << "cópia danificada restaurada";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("está danificada e não foi restaurada"), std::string::npos) << e.what();
  }
  {
    central::CentralDatabase db(dados / "central.db");  // untouched by the refusals
    EXPECT_EQ(Linhas(db), (std::set<std::int64_t>{1, 2}));
  }

  const std::string linha = central::RestoreDatabase(dados, copia);
  EXPECT_NE(linha.find("o arquivo substituído ficou em"), std::string::npos) << linha;
  {
    central::CentralDatabase db(dados / "central.db");
    EXPECT_EQ(Linhas(db), (std::set<std::int64_t>{1}));
  }
  int guardados = 0;
  for (const auto& e : fs::directory_iterator(dados)) {
    const auto nome = e.path().filename().string();
    if (nome.rfind("central.db.substituido-", 0) == 0 && nome.find("-wal") == std::string::npos) {
      ++guardados;
      central::CentralDatabase antigo(e.path());
      EXPECT_EQ(Linhas(antigo), (std::set<std::int64_t>{1, 2}));
    }
  }
  EXPECT_EQ(guardados, 1);
}

// Fills a file with rows, then writes over one of its pages in the middle.
void DanificaArquivo(const fs::path& arquivo) {
  {
    central::CentralDatabase db(arquivo);
    db.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000) "
               "INSERT INTO SERVICOS (SERV_ID, SERV_XML) SELECT x, hex(randomblob(100)) FROM n");
  }  // closed: the log is copied into the file
  const auto tamanho = fs::file_size(arquivo);
  std::fstream f(arquivo, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>((tamanho / 4096 / 2) * 4096));
  const std::string lixo(4096, '\x5a');
  f.write(lixo.data(), static_cast<std::streamsize>(lixo.size()));
}

TEST(CopiaDeSeguranca, ArquivoDanificadoRecusadoNoInicioComOQueFazer) {
  testsupport::TempDir dir;
  const fs::path dados = dir.path() / "dados";
  fs::create_directories(dados);
  DanificaArquivo(dados / "central.db");
  EXPECT_TRUE(central::CheckDatabaseFile(dados / "central.db", false, std::chrono::milliseconds(0)).damaged);

  central::CentralOptions opcoes;
  opcoes.dataDir = dados;
  opcoes.port = 0;
  try {
    central::CentralServer servidor(opcoes);
    FAIL() << "iniciado sobre um arquivo danificado";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("está danificado"), std::string::npos) << msg;
    EXPECT_NE(msg.find("--restore"), std::string::npos) << msg;
  }
  // A sound file starts; a second stand-in on the same folder does not.
  fs::remove(dados / "central.db");
  central::CentralServer primeiro(opcoes);
  try {
    central::CentralServer segundo(opcoes);
    FAIL() << "dois servidores na mesma pasta";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("outro servidor central está em execução"), std::string::npos) << e.what();
  }
}

}  // namespace store_maintenance_test
