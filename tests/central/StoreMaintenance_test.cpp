// The administrator's roads over the stand-in's file: a backup taken while
// clients write is consistent and restores whole; a restore never runs under
// a serving stand-in nor from a damaged copy, and keeps the file it replaces;
// a damaged file is refused at start with what to do.
#include "central/StoreMaintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "central/CentralDatabase.h"
#include "central/CentralServer.h"
#include "support/CentralServer.h"
#include "support/Files.h"
#include "support/Processo.h"
#include "support/RegistroDeDisco.h"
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

// A folder as a stand-in killed while it served leaves it: rows 1 and 2,
// row 2 only in the write-ahead log beside the file. Made once in
// `modelo`, copied into `dados`.
void BancoComLog(const fs::path& dados, const fs::path& modelo) {
  fs::create_directories(dados);
  if (!fs::exists(modelo / "central.db")) {
    fs::create_directories(modelo);
    central::CentralDatabase aberto(modelo / "central.db");  // copied while open: its log is there
    aberto.Insert("SERVICOS", {{"SERV_ID", 1}, {"SERV_XML", "eA=="}});
    aberto.Insert("SERVICOS", {{"SERV_ID", 2}, {"SERV_XML", "eA=="}});
    ASSERT_GT(fs::file_size(modelo / "central.db-wal"), 0u);
    for (const char* nome : {"central.db", "central.db-wal"})
      fs::copy_file(modelo / nome, modelo / (std::string(nome) + ".modelo"));
  }
  for (const char* nome : {"central.db", "central.db-wal"})
    fs::copy_file(modelo / (std::string(nome) + ".modelo"), dados / nome, fs::copy_options::overwrite_existing);
}

std::set<std::int64_t> LinhasDe(const fs::path& arquivo) {
  central::CentralDatabase db(arquivo);
  return Linhas(db);
}

// A restore stopped after any of its steps, as a power cut stops it: the
// folder always has a store under its name, the next start serves the old
// one (with what its log held) or the copy and takes the restore to its
// end, and the replaced store is kept whole beside it. The steps are on the
// disk in order: the copy before the record, the record before the copy
// takes the name, the folder after.
TEST(CopiaDeSeguranca, RestauracaoCortadaEmQualquerPassoNuncaServeUmBancoVazio) {
  testsupport::TempDir dir;
  const fs::path copia = dir.path() / "copia.db";
  {
    const fs::path origem = dir.path() / "origem";
    fs::create_directories(origem);
    { central::CentralDatabase db(origem / "central.db"); db.Insert("SERVICOS", {{"SERV_ID", 9}, {"SERV_XML", "eA=="}}); }
    central::BackUpDatabase(origem, copia);
  }
  struct Corte : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  for (const std::string corte : {"copiado", "registrado", "guardado", "trocado", "log", "fim"}) {
    SCOPED_TRACE("cortada após " + corte);
    const fs::path dados = dir.path() / ("dados-" + corte);
    BancoComLog(dados, dir.path() / "modelo");
    testsupport::RegistroDeDisco disco;
    try {
      central::RestoreDatabase(dados, copia, [&](const char* passo) {
        EXPECT_TRUE(fs::exists(dados / "central.db")) << passo;
        if (corte == passo) throw Corte(passo);
      });
      ADD_FAILURE() << "not cut";
    } catch (const Corte&) {
    }
    const bool restaurada = corte != "copiado";
    if (corte == "fim") {  // every step was made
      const auto n = [](const fs::path& p) { return testsupport::RegistroDeDisco::Normal(p); };
      const auto ev = disco.Eventos();
      std::vector<std::size_t> ordem;
      const std::pair<platform::TPassoDeDisco, fs::path> esperados[] = {
          {platform::TPassoDeDisco::ArquivoSincronizado, n(dados / "central.db.restaurando")},
          {platform::TPassoDeDisco::Renomeado, n(dados / "central.db.restauracao")},
          {platform::TPassoDeDisco::PastaSincronizada, n(dados)},
          {platform::TPassoDeDisco::Renomeado, n(dados / "central.db")},
          {platform::TPassoDeDisco::PastaSincronizada, n(dados)}};
      std::size_t i = 0;
      for (const auto& [passo, caminho] : esperados) {
        while (i < ev.size() && !(ev[i].passo == passo && ev[i].caminho == caminho)) ++i;
        EXPECT_LT(i, ev.size()) << caminho;
        ++i;
      }
    }
    // The start after the cut.
    central::CentralOptions opcoes;
    opcoes.dataDir = dados;
    opcoes.port = 0;
    { central::CentralServer servidor(opcoes); }
    const std::set<std::int64_t> esperadas = restaurada ? std::set<std::int64_t>{9} : std::set<std::int64_t>{1, 2};
    EXPECT_EQ(LinhasDe(dados / "central.db"), esperadas);
    EXPECT_FALSE(fs::exists(dados / "central.db.restauracao"));
    int guardados = 0;
    for (const auto& e : fs::directory_iterator(dados)) {
      const auto nome = e.path().filename().string();
      if (nome.rfind("central.db.substituido-", 0) != 0 || nome.find("-wal") != std::string::npos) continue;
      ++guardados;
      EXPECT_EQ(LinhasDe(e.path()), (std::set<std::int64_t>{1, 2})) << "the replaced store with its log";
    }
    EXPECT_EQ(guardados, restaurada ? 1 : 0);
  }
}

// A folder without a store, beside what a restore of an older stand-in cut
// between its renames left (the replaced file set aside, the copy not yet in
// place), or beside a log without its file: the start refuses, naming them
// and what to do, and makes no empty store; the store restored from the
// file set aside is served again.
TEST(CopiaDeSeguranca, SemBancoAoLadoDeRestosOInicioRecusaENaoCriaUmBancoVazio) {
  testsupport::TempDir dir;
  const struct {
    const char* nome;
    std::vector<const char*> restos;
    bool bancoVazio;
  } casos[] = {
      {"restauração antiga cortada", {"central.db.substituido-20250101-101010", "central.db.restaurando"}, false},
      {"só o log", {"central.db-wal"}, false},
      {"banco vazio ao lado do substituído", {"central.db.substituido-20250101-101010"}, true},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path dados = dir.path() / ("dados" + std::to_string(++n));
    BancoComLog(dados, dir.path() / "modelo");
    for (const char* resto : c.restos) {
      if (std::string(resto) == "central.db-wal") continue;
      fs::copy_file(dados / "central.db", dados / resto);
      if (std::string(resto).find("substituido") != std::string::npos)
        fs::rename(dados / "central.db-wal", dados / (std::string(resto) + "-wal"));
    }
    fs::remove(dados / "central.db");
    if (c.bancoVazio) std::ofstream(dados / "central.db").flush();
    central::CentralOptions opcoes;
    opcoes.dataDir = dados;
    opcoes.port = 0;
    try {
      central::CentralServer servidor(opcoes);
      FAIL() << "iniciado sem o banco";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      for (const char* resto : c.restos) EXPECT_NE(msg.find(resto), std::string::npos) << msg;
      EXPECT_NE(msg.find("--restore"), std::string::npos) << msg;
      EXPECT_NE(msg.find("não cria um banco vazio"), std::string::npos) << msg;
    }
    EXPECT_EQ(fs::exists(dados / "central.db"), c.bancoVazio);
    if (c.bancoVazio) {
      EXPECT_EQ(fs::file_size(dados / "central.db"), 0u);
    }
  }
  // What the message says: the file set aside restored, and served.
  const fs::path dados = dir.path() / "dados1";
  const fs::path guardado = dados / "central.db.substituido-20250101-101010";
  central::RestoreDatabase(dados, guardado);
  central::CentralOptions opcoes;
  opcoes.dataDir = dados;
  opcoes.port = 0;
  { central::CentralServer servidor(opcoes); }
  EXPECT_EQ(LinhasDe(dados / "central.db"), (std::set<std::int64_t>{1, 2}));
}

// A backup of one row (9), made once in `dir`.
fs::path CopiaDeUmaLinha(const fs::path& dir) {
  const fs::path copia = dir / "copia-9.db";
  if (!fs::exists(copia)) {
    const fs::path origem = dir / "origem-9";
    fs::create_directories(origem);
    {
      central::CentralDatabase db(origem / "central.db");
      db.Insert("SERVICOS", {{"SERV_ID", 9}, {"SERV_XML", "eA=="}});
    }
    central::BackUpDatabase(origem, copia);
  }
  return copia;
}

// What a restore cut after its copy leaves: the copy under the first name
// the restore writes it, no record.
void RestauracaoCortadaAposACopia(const fs::path& dados, const fs::path& copia) {
  struct Corte {};
  try {
    central::RestoreDatabase(dados, copia, [](const char* passo) {
      if (std::string(passo) == "copiado") throw Corte{};
    });
    ADD_FAILURE() << "not cut";
  } catch (const Corte&) {
  }
  ASSERT_TRUE(fs::exists(dados / "central.db.restaurando"));
  ASSERT_FALSE(fs::exists(dados / "central.db.restauracao"));
}

std::vector<std::string> Guardados(const fs::path& dados) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(dados)) {
    const auto nome = e.path().filename().string();
    if (nome.rfind("central.db.substituido-", 0) == 0 && nome.find("-wal") == std::string::npos)
      nomes.push_back(nome);
  }
  return nomes;
}

// A restore from a file of the folder itself, under a name the restore
// uses: the copy a cut restore left (beside no store, as the start names it,
// or beside one), the second name, a replaced file kept with its log, the
// store itself. Each is restored, and the file named is still there after,
// as it was (the store itself: kept whole under the replaced file's name).
// The copy of a restore whose record is there is the one exception: that
// restore is finished first, and its copy takes the store's name in one
// rename. A file under the record's name is refused, and nothing changes.
TEST(CopiaDeSeguranca, RestauracaoDeUmArquivoDaPastaNuncaOApagaNemGravaSobreEle) {
  testsupport::TempDir dir;
  const fs::path copia = CopiaDeUmaLinha(dir.path());
  const auto banco = [&](const fs::path& d) { BancoComLog(d, dir.path() / "modelo"); };
  using Linhas = std::set<std::int64_t>;
  enum class Fim { Fica, GuardadoComoSubstituido, ViraOBanco, Recusado };
  const struct {
    const char* nome;
    const char* origem;  // in the folder
    std::function<void(const fs::path&)> prepara;
    Linhas daOrigem;
    Linhas doBanco;  // of the store there before (none: no store)
    Fim fim;
  } casos[] = {
      {"a cópia de uma restauração cortada, sem banco", "central.db.restaurando",
       [&](const fs::path& d) { RestauracaoCortadaAposACopia(d, copia); }, {9}, {}, Fim::Fica},
      {"a cópia de uma restauração cortada, ao lado do banco", "central.db.restaurando",
       [&](const fs::path& d) {
         banco(d);
         RestauracaoCortadaAposACopia(d, copia);
       },
       {9}, {1, 2}, Fim::Fica},
      {"o segundo nome da cópia", "central.db.restaurando-2",
       [&](const fs::path& d) {
         banco(d);
         RestauracaoCortadaAposACopia(d, copia);  // under the first name: replaced
         fs::copy_file(copia, d / "central.db.restaurando-2");
       },
       {9}, {1, 2}, Fim::Fica},
      {"um arquivo substituído, com o seu log", "central.db.substituido-20250101-101010",
       [&](const fs::path& d) {
         banco(d);
         fs::rename(d / "central.db", d / "central.db.substituido-20250101-101010");
         fs::rename(d / "central.db-wal", d / "central.db.substituido-20250101-101010-wal");
         fs::copy_file(copia, d / "central.db");
       },
       {1, 2}, {9}, Fim::Fica},
      {"o próprio banco", "central.db", banco, {1, 2}, {1, 2}, Fim::GuardadoComoSubstituido},
      {"a cópia de uma restauração registrada", "central.db.restaurando",
       [&](const fs::path& d) {
         banco(d);
         struct Corte {};
         try {
           central::RestoreDatabase(d, copia, [](const char* passo) {
             if (std::string(passo) == "registrado") throw Corte{};
           });
         } catch (const Corte&) {
         }
         ASSERT_TRUE(fs::exists(d / "central.db.restauracao"));
       },
       {9}, {1, 2}, Fim::ViraOBanco},
      {"um arquivo com o nome do registro", "central.db.restauracao",
       [&](const fs::path& d) {
         banco(d);
         fs::copy_file(copia, d / "central.db.restauracao");
       },
       {9}, {1, 2}, Fim::Recusado},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path dados = dir.path() / ("dados-" + std::to_string(++n));
    fs::create_directories(dados);
    c.prepara(dados);
    const fs::path origem = dados / c.origem;
    const bool comLog = fs::exists(origem.string() + "-wal");
    const std::string bytes = testsupport::ReadFileBytes(origem);
    const auto guardadosAntes = Guardados(dados);
    std::string linha;
    try {
      linha = central::RestoreDatabase(dados, origem);
      EXPECT_NE(c.fim, Fim::Recusado) << linha;
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_EQ(c.fim, Fim::Recusado) << msg;
      EXPECT_NE(msg.find("nome do registro da restauração"), std::string::npos) << msg;
      EXPECT_NE(msg.find("nada foi alterado"), std::string::npos) << msg;
    }
    if (c.fim != Fim::Recusado) {
      // The start serves what was restored.
      central::CentralOptions opcoes;
      opcoes.dataDir = dados;
      opcoes.port = 0;
      { central::CentralServer servidor(opcoes); }
      EXPECT_FALSE(fs::exists(dados / "central.db.restauracao"));
    }
    switch (c.fim) {
      case Fim::Fica:
      case Fim::Recusado:
        ASSERT_TRUE(fs::exists(origem)) << "the file restored from is gone";
        // Read with its log, a file takes the log into it: its bytes
        // change, never its rows.
        if (!comLog) {
          EXPECT_EQ(testsupport::ReadFileBytes(origem), bytes) << "the file restored from was changed";
        }
        EXPECT_EQ(LinhasDe(origem), c.daOrigem);
        break;
      case Fim::GuardadoComoSubstituido:
        ASSERT_EQ(Guardados(dados).size(), 1u);
        EXPECT_EQ(LinhasDe(dados / Guardados(dados)[0]), c.daOrigem);
        break;
      case Fim::ViraOBanco:
        EXPECT_NE(linha.find("era a dessa restauração"), std::string::npos) << linha;
        EXPECT_FALSE(fs::exists(origem));
        break;
    }
    EXPECT_EQ(LinhasDe(dados / "central.db"), c.fim == Fim::Recusado ? c.doBanco : c.daOrigem);
    // The store there before is kept, once, whole.
    const auto guardados = Guardados(dados);
    const bool guarda = !c.doBanco.empty() && c.fim != Fim::Recusado;
    EXPECT_EQ(guardados.size(), guardadosAntes.size() + (guarda ? 1 : 0));
    for (const auto& g : guardados) {
      if (std::find(guardadosAntes.begin(), guardadosAntes.end(), g) == guardadosAntes.end()) {
        EXPECT_EQ(LinhasDe(dados / g), c.doBanco) << g;
      }
    }
  }
}

// The road the administrator takes, through the stand-in's own program: a
// restore into a new folder is cut after its copy, and the backup it came
// from is gone; the start refuses and names what is left; the restore from
// that file works and keeps it; the stand-in then serves the copy's rows.
TEST(CopiaDeSeguranca, RestauracaoCortadaERestauradaDoQueSobrouPeloProgramaDoServidor) {
  testsupport::TempDir dir;
  const fs::path copia = CopiaDeUmaLinha(dir.path());
  const fs::path dados = dir.path() / "dados";
  RestauracaoCortadaAposACopia(dados, copia);
  fs::remove(copia);  // the leftover is the only copy
  const fs::path sobra = dados / "central.db.restaurando";
  const std::string bytes = testsupport::ReadFileBytes(sobra);
  const std::string programa = testsupport::ExecutavelCentral();

  std::string saida;
  EXPECT_EQ(testsupport::ExecutaProcesso({programa, "--data-dir", dados.string(), "--port", "0"}, saida), 1) << saida;
  EXPECT_NE(saida.find("central.db.restaurando"), std::string::npos) << saida;
  EXPECT_NE(saida.find("com a última cópia de segurança ou um dos arquivos acima"), std::string::npos) << saida;

  EXPECT_EQ(testsupport::ExecutaProcesso({programa, "--data-dir", dados.string(), "--restore", sobra.string()}, saida),
            0)
      << saida;
  EXPECT_NE(saida.find("restaurada em " + (dados / "central.db").string()), std::string::npos) << saida;
  EXPECT_EQ(testsupport::ReadFileBytes(sobra), bytes) << "the leftover restored from was changed or removed";

  std::string porta;
  int pid = testsupport::IniciaProcesso({programa, "--data-dir", dados.string(), "--port", "0"},
                                        "listening on https://127.0.0.1:", porta);
  EXPECT_EQ(testsupport::EncerraProcesso(pid), 0);
  EXPECT_EQ(LinhasDe(dados / "central.db"), (std::set<std::int64_t>{9}));
  EXPECT_EQ(testsupport::ReadFileBytes(sobra), bytes);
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
