// A file of every earlier stand-in opens in today's with every row: each
// file is made as the stand-in of its version made it (its own schema
// script, kept verbatim in fixtures/esquemas/, and the version it recorded),
// filled with rows in every table, and opened; it ends at today's schema,
// object for object. The upgrade is all or nothing: cut between two tables
// (by a failure, or by the death of the process), the file keeps its old
// schema and rows, and the next start upgrades it. A file left half-way by
// the upgrade of the previous release, which took each table apart, opens
// too, and so does one holding tables named as the upgrade's own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ArquivoDoBanco.h"
#include "central/CentralDatabase.h"
#include "central/SchemaUpgrade.h"
#include "support/Caminhos.h"
#include "support/TempDir.h"

namespace central {
extern const char kCentralSchema[];
}

namespace esquemas_anteriores_test {
namespace {

namespace fs = std::filesystem;
using testcentral::ArquivoDoBanco;

// The schema script of an earlier version, as that release wrote it.
struct EsquemaAnterior {
  int versao = 0;  // what the release recorded in the file (PRAGMA user_version)
  fs::path script;
};

fs::path PastaDosEsquemas() { return fs::path(TRELVANO_SOURCE_DIR) / "tests/central/fixtures/esquemas"; }

// Every script of fixtures/esquemas: versao-N.sql, or versao-N-name.sql
// where one version had more than one released script.
std::vector<EsquemaAnterior> EsquemasAnteriores() {
  static const std::regex nome(R"(versao-(\d+)(-[a-z]+)?\.sql)");
  std::vector<EsquemaAnterior> lista;
  for (const auto& e : fs::directory_iterator(PastaDosEsquemas())) {
    std::smatch m;
    const std::string arquivo = e.path().filename().string();
    if (std::regex_match(arquivo, m, nome)) lista.push_back({std::stoi(m[1].str()), e.path()});
  }
  std::sort(lista.begin(), lista.end(), [](const auto& a, const auto& b) { return a.script < b.script; });
  return lista;
}

std::string Texto(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  if (!f) throw std::runtime_error("não leu " + arquivo.string());
  return s.str();
}

std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The file as the stand-in of that version made it at its first start: the
// log in WAL, its script, the version it recorded.
void FazArquivo(const fs::path& arquivo, const EsquemaAnterior& e) {
  ArquivoDoBanco a(arquivo);
  a.Executa("PRAGMA journal_mode=WAL;" + Texto(e.script));
  a.Executa("PRAGMA user_version = " + std::to_string(e.versao));
}

std::vector<std::string> Tabelas(ArquivoDoBanco& a) {
  std::vector<std::string> t;
  for (const auto& r : a.Linhas("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                "ESCAPE '!' ORDER BY name"))
    t.push_back(r[0]);
  return t;
}

// (name, declared type) of a table's columns.
std::vector<std::pair<std::string, std::string>> Colunas(ArquivoDoBanco& a, const std::string& tabela) {
  std::vector<std::pair<std::string, std::string>> c;
  for (const auto& r : a.Linhas("SELECT name, type FROM pragma_table_info('" + tabela + "')"))
    c.emplace_back(r[0], Maiusculas(r[1] == "NULL" ? "" : r[1]));
  return c;
}

// A value of the declared type for row `linha`, column `coluna`, as an SQL
// literal: each row's values differ from the other rows' (keys included),
// texts fit their width.
std::string Valor(const std::string& tipo, int linha, int coluna) {
  auto tem = [&](const char* s) { return tipo.find(s) != std::string::npos; };
  if (tem("INT")) return std::to_string(900000 + 1000 * linha + coluna);
  if (tem("BIT")) return std::to_string(linha % 2);
  if (tem("BLOB")) return "X'0" + std::to_string(linha) + "FF'";
  if (tem("DATE") || tem("TIME")) return "'2025-03-0" + std::to_string(linha + 1) + " 10:00:00'";
  if (tem("NUMERIC") || tem("DECIMAL") || tem("FLOAT") || tem("REAL") || tem("DOUB"))
    return std::to_string(linha + 1) + "." + std::to_string(25 + coluna % 50);
  std::string texto = std::string(1, static_cast<char>('A' + linha)) + "texto" + std::to_string(coluna);
  const auto abre = tipo.find('(');
  if (abre != std::string::npos) texto = texto.substr(0, static_cast<std::size_t>(std::stoi(tipo.substr(abre + 1))));
  return "'" + texto + "'";
}

// Two rows in every table, as the stand-in of that version took them (its
// triggers write what they derive).
void Preenche(ArquivoDoBanco& a) {
  a.Executa("BEGIN");
  for (const auto& tabela : Tabelas(a)) {
    const auto colunas = Colunas(a, tabela);
    for (int linha = 0; linha < 2; ++linha) {
      std::string nomes, valores;
      for (std::size_t c = 0; c < colunas.size(); ++c) {
        nomes += (c ? ", \"" : "\"") + colunas[c].first + "\"";
        valores += (c ? ", " : "") + Valor(colunas[c].second, linha, static_cast<int>(c));
      }
      a.Executa("INSERT INTO \"" + tabela + "\" (" + nomes + ") VALUES (" + valores + ")");
    }
  }
  a.Executa("COMMIT");
}

// What a file holds: per table (upper-case name), its columns and rows, each
// value as SQL text.
struct Tabela {
  std::vector<std::string> colunas;
  std::vector<std::string> tipos;  // declared, upper case
  std::vector<std::vector<std::string>> linhas;
  bool operator==(const Tabela&) const = default;
};
using Conteudo = std::map<std::string, Tabela>;

Conteudo Le(ArquivoDoBanco& a) {
  Conteudo c;
  for (const auto& tabela : Tabelas(a)) {
    Tabela t;
    std::string colunas;
    for (const auto& [nome, tipo] : Colunas(a, tabela)) {
      t.colunas.push_back(Maiusculas(nome));
      t.tipos.push_back(tipo);
      colunas += (colunas.empty() ? "quote(\"" : ", quote(\"") + nome + "\")";
    }
    t.linhas = a.Linhas("SELECT " + colunas + " FROM \"" + tabela + "\" ORDER BY rowid");
    c[Maiusculas(tabela)] = std::move(t);
  }
  return c;
}

// The affinity SQLite gives a column of the declared type.
char Afinidade(const std::string& tipo) {
  auto tem = [&](const char* s) { return tipo.find(s) != std::string::npos; };
  if (tem("INT")) return 'I';
  if (tem("CHAR") || tem("CLOB") || tem("TEXT")) return 'T';
  if (tem("BLOB") || tipo.empty()) return 'B';
  if (tem("REAL") || tem("FLOA") || tem("DOUB")) return 'R';
  return 'N';
}

// A value as SQL text (quote()) without its quotes: what a column of another
// affinity holds of it (a number put into a text column becomes its digits).
std::string ComoTexto(const std::string& sql) {
  if (sql.size() < 2 || sql.front() != '\'') return sql;
  std::string t;
  for (std::size_t i = 1; i + 1 < sql.size(); ++i) {
    t += sql[i];
    if (sql[i] == '\'' && sql[i + 1] == '\'') ++i;
  }
  return t;
}

// What the upgrade derives again from the rows, and so may differ from what
// the file held: the integration's marks of how far it read the queues
// (emptied: every queue is read again from its first row), and the state of
// each queued row (every row waits again, its error cleared).
const std::map<std::string, std::set<std::string>> kDerivadas = {
    {"INTEGRACAO_ESTADO", {"*"}},
    {"INTEGRACAO_FILA", {"INTF_SITUACAO", "INTF_ERRO"}},
};

// Every row of every table of `antes` is in `depois` with the same values
// in the columns both have (the fixed rows of the script may come beside
// them); a column whose type changed holds the value as its type does.
void ConfereLinhas(const Conteudo& antes, const Conteudo& depois) {
  for (const auto& [tabela, a] : antes) {
    SCOPED_TRACE(tabela);
    auto derivada = kDerivadas.find(tabela);
    if (derivada != kDerivadas.end() && derivada->second.count("*")) continue;
    auto d = depois.find(tabela);
    ASSERT_NE(d, depois.end()) << "a tabela sumiu";
    struct Comum {
      std::size_t antes, depois;
      bool mudouDeTipo;
    };
    std::vector<Comum> comuns;
    for (std::size_t i = 0; i < a.colunas.size(); ++i) {
      if (derivada != kDerivadas.end() && derivada->second.count(a.colunas[i])) continue;
      auto j = std::find(d->second.colunas.begin(), d->second.colunas.end(), a.colunas[i]);
      if (j == d->second.colunas.end()) continue;
      const auto k = static_cast<std::size_t>(j - d->second.colunas.begin());
      comuns.push_back({i, k, Afinidade(a.tipos[i]) != Afinidade(d->second.tipos[k])});
    }
    auto projeta = [&](const std::vector<std::vector<std::string>>& linhas, bool deAntes) {
      std::multiset<std::string> s;
      for (const auto& l : linhas) {
        std::string t;
        for (const auto& c : comuns) {
          const std::string& v = l[deAntes ? c.antes : c.depois];
          t += (c.mudouDeTipo ? ComoTexto(v) : v) + "|";
        }
        s.insert(t);
      }
      return s;
    };
    const auto velhas = projeta(a.linhas, true);
    auto novas = projeta(d->second.linhas, false);
    for (const auto& l : velhas) {
      auto it = novas.find(l);
      if (it == novas.end()) {
        ADD_FAILURE() << "linha perdida: " << l;
        continue;
      }
      novas.erase(it);
    }
  }
}

std::string DigestoDeHoje() {
  testsupport::TempDir dir;
  { central::CentralDatabase db(dir.path() / "central.db"); }
  return ArquivoDoBanco(dir.path() / "central.db").DigestoDoEsquema();
}

// The tables whose columns differ from today's: those the upgrade rebuilds.
std::vector<std::string> TabelasQueMudam(ArquivoDoBanco& velho) {
  ArquivoDoBanco hoje(":memory:");
  hoje.Executa(central::kCentralSchema);
  std::vector<std::string> mudam;
  for (const auto& t : Tabelas(velho)) {
    const auto atual = Colunas(hoje, t);
    if (!atual.empty() && Colunas(velho, t) != atual) mudam.push_back(t);
  }
  return mudam;
}

EsquemaAnterior Esquema(int versao) {
  for (const auto& e : EsquemasAnteriores())
    if (e.versao == versao) return e;
  throw std::runtime_error("sem o esquema da versão " + std::to_string(versao));
}

// A file of `versao` with rows, made in `pasta`.
fs::path ArquivoComLinhas(const fs::path& pasta, int versao) {
  const fs::path arquivo = pasta / "central.db";
  FazArquivo(arquivo, Esquema(versao));
  ArquivoDoBanco a(arquivo);
  Preenche(a);
  return arquivo;
}

// Opened by today's stand-in, the file ends at today's schema and version
// with every row of `antes`.
void AbreEConfere(const fs::path& arquivo, const Conteudo& antes, const std::string& digestoDeHoje) {
  { central::CentralDatabase db(arquivo); }
  ArquivoDoBanco depois(arquivo);
  EXPECT_EQ(depois.Versao(), central::kSchemaVersion);
  EXPECT_EQ(depois.DigestoDoEsquema(), digestoDeHoje);
  ConfereLinhas(antes, Le(depois));
}

// A new schema version comes with the script of the version before it: every
// version below today's has its script here.
TEST(EsquemasAnteriores, CadaVersaoAnteriorTemSeuScript) {
  std::set<int> versoes;
  for (const auto& e : EsquemasAnteriores()) versoes.insert(e.versao);
  for (int v = 0; v < central::kSchemaVersion; ++v)
    EXPECT_TRUE(versoes.count(v)) << "falta o script da versão " << v << " do esquema: guarde o central/schema.sql "
                                  << "dessa versão em tests/central/fixtures/esquemas/versao-" << v << ".sql";
  EXPECT_FALSE(versoes.count(central::kSchemaVersion)) << "o esquema de hoje não é um esquema anterior";
}

// The file of every earlier version, with rows in every table, opens with
// every row and ends at today's schema; the next start finds nothing to do.
TEST(EsquemasAnteriores, OArquivoDeCadaVersaoAbreComTodasAsLinhas) {
  const std::string hoje = DigestoDeHoje();
  const auto digestos = testcentral::DigestosDasVersoes();
  const auto esquemas = EsquemasAnteriores();
  ASSERT_GE(esquemas.size(), static_cast<std::size_t>(central::kSchemaVersion));
  for (const auto& e : esquemas) {
    SCOPED_TRACE(e.script.filename().string());
    testsupport::TempDir dir;
    const fs::path arquivo = dir.path() / "central.db";
    FazArquivo(arquivo, e);
    Conteudo antes;
    {
      ArquivoDoBanco a(arquivo);
      // The script is the one of its version, as the digest recorded for it says.
      if (digestos.count(e.versao)) {
        EXPECT_EQ(a.DigestoDoEsquema(), digestos.at(e.versao));
      }
      Preenche(a);
      antes = Le(a);
      // Rows in every table (those whose columns differ from today's among
      // them): a script that filled nothing would test nothing.
      for (const auto& [tabela, t] : antes) {
        EXPECT_FALSE(t.linhas.empty()) << tabela;
      }
    }
    {
      central::CentralDatabase db(arquivo);
      EXPECT_EQ(db.Upgrade().fromVersion, e.versao);
    }
    ArquivoDoBanco depois(arquivo);
    EXPECT_EQ(depois.Versao(), central::kSchemaVersion);
    EXPECT_EQ(depois.DigestoDoEsquema(), hoje);
    ConfereLinhas(antes, Le(depois));
    central::CentralDatabase denovo(arquivo);
    EXPECT_EQ(denovo.Upgrade().fromVersion, central::kSchemaVersion);
    EXPECT_TRUE(denovo.Upgrade().rebuiltTables.empty());
    EXPECT_TRUE(denovo.Upgrade().createdIndexes.empty());
    EXPECT_TRUE(denovo.Upgrade().replacedObjects.empty());
  }
}

// An upgrade cut between two tables' rebuilds, by a failure of the step or
// by the death of the process (its log left behind, holding part of the
// upgrade): the file is as it was, and the next start upgrades it.
TEST(EsquemasAnteriores, UmCorteNoMeioDaAtualizacaoDeixaOArquivoComoEstava) {
  const std::string hoje = DigestoDeHoje();
  constexpr int kMorreuNoCorte = 42;
  for (const bool morte : {false, true}) {
    SCOPED_TRACE(morte ? "morte do processo" : "falha");
    testsupport::TempDir dir;
    const fs::path arquivo = ArquivoComLinhas(dir.path(), 1);
    std::string digestoAntes;
    Conteudo antes;
    {
      ArquivoDoBanco a(arquivo);
      digestoAntes = a.DigestoDoEsquema();
      antes = Le(a);
      ASSERT_GE(TabelasQueMudam(a).size(), 3u);
    }
    std::vector<std::string> refeitas;
    if (!morte) {
      ArquivoDoBanco a(arquivo);
      EXPECT_THROW(central::UpgradeSchema(a.get(), central::kCentralSchema,
                                          [&](const std::string& tabela) {
                                            refeitas.push_back(tabela);
                                            if (refeitas.size() == 2) throw std::runtime_error("corte");
                                          }),
                   std::runtime_error);
      EXPECT_EQ(refeitas.size(), 2u);
    } else {
      const pid_t filho = fork();
      ASSERT_GE(filho, 0);
      if (filho == 0) {
        // The child writes what it can of the upgrade into the log before
        // it dies: a small cache spills the changed pages there.
        ArquivoDoBanco a(arquivo);
        a.Executa("PRAGMA cache_size = 10");
        int n = 0;
        try {
          central::UpgradeSchema(a.get(), central::kCentralSchema, [&](const std::string&) {
            if (++n == 2) _exit(kMorreuNoCorte);
          });
        } catch (...) {
        }
        _exit(1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(filho, &status, 0), filho);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), kMorreuNoCorte);
      std::error_code ec;
      EXPECT_GT(fs::file_size(fs::path(arquivo.string() + "-wal"), ec), 0u)
          << "o log não ficou com o que o corte deixou";
    }
    {
      ArquivoDoBanco a(arquivo);
      EXPECT_EQ(a.Versao(), 1);
      EXPECT_EQ(a.DigestoDoEsquema(), digestoAntes);
      EXPECT_TRUE(Le(a) == antes);
    }
    AbreEConfere(arquivo, antes, hoje);
  }
}

// The upgrade of the previous release took each table apart: renamed to
// "<table>__anterior" (SQLite moving the views that read it along), the new
// one made and filled, the old one dropped, each table committed alone. The
// views were made again only at the end, so the third table's rename failed
// on a view left reading a table gone: the file stayed at version 5 with
// CONFIGURACAO and NFE_EVENTOS rebuilt, NFE_EVENTOS without its triggers,
// and VW_NFE_EVENTOS_EMPRESA reading NFE_EVENTOS__anterior. That file
// opens with every row and ends at today's schema.
TEST(EsquemasAnteriores, OArquivoDeixadoPelaMetadePelaAtualizacaoAnteriorAbre) {
  testsupport::TempDir dir;
  const fs::path arquivo = ArquivoComLinhas(dir.path(), 5);
  Conteudo antes;
  {
    ArquivoDoBanco a(arquivo);
    antes = Le(a);
    ArquivoDoBanco seis(":memory:");
    seis.Executa(Texto(Esquema(6).script));
    auto refazComoAntes = [&](const std::string& tabela) {
      std::string colunas;
      for (const auto& [nome, tipo] : Colunas(a, tabela)) colunas += (colunas.empty() ? "\"" : ", \"") + nome + "\"";
      return a.Tenta("SAVEPOINT atualiza_tabela;"
                     "ALTER TABLE \"" + tabela + "\" RENAME TO \"" + tabela + "__anterior\";" +
                     seis.Linhas("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '" + tabela +
                                 "'")[0][0] +
                     ";INSERT INTO \"" + tabela + "\" (" + colunas + ") SELECT " + colunas + " FROM \"" + tabela +
                     "__anterior\";DROP TABLE \"" + tabela + "__anterior\";RELEASE atualiza_tabela;");
    };
    ASSERT_EQ(refazComoAntes("CONFIGURACAO"), "");
    ASSERT_EQ(refazComoAntes("NFE_EVENTOS"), "");
    EXPECT_NE(refazComoAntes("CENTRO_CUSTO").find("no such table: main.NFE_EVENTOS__anterior"), std::string::npos);
    a.Tenta("ROLLBACK TO atualiza_tabela; RELEASE atualiza_tabela;");
    // The file as the previous release left it.
    EXPECT_EQ(a.Versao(), 5);
    EXPECT_NE(a.Linhas("SELECT sql FROM sqlite_master WHERE name = 'VW_NFE_EVENTOS_EMPRESA'")[0][0].find(
                  "NFE_EVENTOS__anterior"),
              std::string::npos);
    EXPECT_TRUE(a.Linhas("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'NFE_EVENTOS'").empty());
    const auto mudam = TabelasQueMudam(a);
    EXPECT_EQ(std::count(mudam.begin(), mudam.end(), "CONFIGURACAO"), 0);
    EXPECT_EQ(std::count(mudam.begin(), mudam.end(), "NFE_EVENTOS"), 0);
    EXPECT_EQ(std::count(mudam.begin(), mudam.end(), "CENTRO_CUSTO"), 1);
    EXPECT_TRUE(Le(a) != antes);
  }
  AbreEConfere(arquivo, antes, DigestoDeHoje());
}

// Tables named as the upgrade's own work tables, left in a file by hand or
// by any other road, are tables the schema does not declare: they stay with
// their rows, and the upgrade works beside them.
TEST(EsquemasAnteriores, TabelasComOsNomesDaAtualizacaoFicamComSuasLinhas) {
  testsupport::TempDir dir;
  const fs::path arquivo = ArquivoComLinhas(dir.path(), 5);
  Conteudo antes;
  {
    ArquivoDoBanco a(arquivo);
    a.Executa("CREATE TABLE CENTRO_CUSTO__anterior AS SELECT * FROM CENTRO_CUSTO;"
              "CREATE TABLE CENTRO_CUSTO__nova (X INTEGER); INSERT INTO CENTRO_CUSTO__nova VALUES (7);");
    antes = Le(a);
  }
  {
    central::CentralDatabase db(arquivo);
    EXPECT_NE(std::find(db.Upgrade().rebuiltTables.begin(), db.Upgrade().rebuiltTables.end(), "CENTRO_CUSTO"),
              db.Upgrade().rebuiltTables.end());
  }
  ArquivoDoBanco depois(arquivo);
  EXPECT_EQ(depois.Versao(), central::kSchemaVersion);
  const auto agora = Le(depois);
  ConfereLinhas(antes, agora);
  EXPECT_TRUE(agora.at("CENTRO_CUSTO__ANTERIOR") == antes.at("CENTRO_CUSTO__ANTERIOR"));
  EXPECT_TRUE(agora.at("CENTRO_CUSTO__NOVA") == antes.at("CENTRO_CUSTO__NOVA"));
  ArquivoDoBanco hoje(":memory:");
  hoje.Executa(central::kCentralSchema);
  const std::string definicao = "SELECT sql FROM sqlite_master WHERE name = 'CENTRO_CUSTO'";
  EXPECT_EQ(depois.Linhas(definicao), hoje.Linhas(definicao));
}

}  // namespace
}  // namespace esquemas_anteriores_test
