// The management window's searches that read every note of a company: by a
// whole access key (a LIKE of its 44 digits), and by the date of the
// confirmation whatever situation is asked. Each now goes to its rows
// through an index (the plan SQLite makes says which) and gives the rows the
// window's text gives read as it is written.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "central/CentralDatabase.h"
#include "central/SqlTranslator.h"
#include "support/TempDir.h"

namespace pesquisas_test {

// 300 notes of company 2 and the first 60 again, same keys, of company 3;
// every other note confirmed (an event 184 in March 2025), every fifth
// cancelled.
const char* const kNotas =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 300) "
    "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_NUMERO, NFE_SITUACAO, NFE_SIT_MANIFESTO, "
    "NFE_DATA_EMISSAO) SELECT 5000 + x, 2, 'N', printf('3525%040d', x), CAST(x AS TEXT), "
    "CASE WHEN x % 5 = 0 THEN 'C' ELSE 'A' END, CASE WHEN x % 2 = 0 THEN 'F' ELSE 'S' END, "
    "printf('2025-02-%02d 10:00:00', x % 28 + 1) FROM n;"
    "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_NUMERO, NFE_SITUACAO, NFE_SIT_MANIFESTO, "
    "NFE_DATA_EMISSAO) SELECT NFE_ID + 1000, 3, 'N', NFE_CHAVE, NFE_NUMERO, NFE_SITUACAO, NFE_SIT_MANIFESTO, "
    "NFE_DATA_EMISSAO FROM NFE WHERE NFE_ID BETWEEN 5001 AND 5060;"
    "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, NFE_EVENTOS_DATA_HORA) "
    "SELECT NFE_ID, NFE_ID, 184, printf('2025-03-%02d 09:00:00', NFE_ID % 28 + 1) FROM NFE "
    "WHERE NFE_SIT_MANIFESTO = 'F';";

const std::string kLista = "SELECT N.* FROM dbo.NFE N WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = 2 AND ";
const std::string kConfirmadasEm =
    " NFE_ID IN (SELECT E.NFE_EVENTOS_FK_NFE  FROM dbo.NFE_EVENTOS E  WHERE E.NFE_EVENTOS_FK_NFE = NFE_ID AND "
    "E.NFE_EVENTOS_FK_TP_EVENTO = 184 AND E.NFE_EVENTOS_DATA_HORA BETWEEN '01.03.2025 00:00:00' AND "
    "'10.03.2025 23:59:59')  AND  N.NFE_SIT_MANIFESTO = 'F'";

struct Pesquisa {
  const char* nome;
  std::string sql;
  const char* plano;  // what the plan's search of the notes says
  std::size_t linhas;
  std::string referencia = {};  // the rows as the window's text means them, when not the text without widths
};

// The window's search by the date of the confirmation as it is written,
// in SQLite's words: the reference of the rows.
std::string ConfirmadasComoEscrita(const std::string& situacao) {
  return "SELECT N.* FROM NFE N WHERE N.NFE_TIPO = 'N' AND N.NFE_FK_EMPRESA = 2 AND NFE_ID IN (SELECT "
         "E.NFE_EVENTOS_FK_NFE FROM NFE_EVENTOS E WHERE E.NFE_EVENTOS_FK_NFE = NFE_ID AND E.NFE_EVENTOS_FK_TP_EVENTO = "
         "184 AND E.NFE_EVENTOS_DATA_HORA BETWEEN '2025-03-01 00:00:00' AND '2025-03-10 23:59:59') AND "
         "N.NFE_SIT_MANIFESTO = 'F'" + situacao + " ORDER BY NFE_DATA_EMISSAO, NFE_ID";
}

TEST(Pesquisas, CadaUmaVaiAsSuasLinhasPorUmIndiceEDaAsMesmasLinhas) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  db.Execute(kNotas);
  const std::string chave42 = "3525" + std::string(38, '0') + "42";
  const std::vector<Pesquisa> pesquisas = {
      {"chave inteira", kLista + "NFE_CHAVE LIKE '%" + chave42 + "%'  ORDER BY NFE_NUMERO",
       "USING INDEX IX_NFE_CHAVE (NFE_FK_EMPRESA=? AND NFE_CHAVE=? AND NFE_TIPO=?)", 1},
      {"chave inteira, situação autorizada",
       kLista + "NFE_CHAVE LIKE '%" + chave42 + "%'  AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_NUMERO",
       "USING INDEX IX_NFE_CHAVE (NFE_FK_EMPRESA=? AND NFE_CHAVE=? AND NFE_TIPO=?)", 1},
      {"confirmação, todas as situações", kLista + kConfirmadasEm + " ORDER BY NFE_DATA_EMISSAO, NFE_ID",
       "USING COVERING INDEX IX_NFE_EVENTOS_EMPRESA_DATA (NFEVE_FK_EMPRESA=? AND NFEVE_FK_TP_EVENTO=? AND "
       "NFEVE_DATA_HORA>? AND NFEVE_DATA_HORA<?)",
       0, ConfirmadasComoEscrita("")},
      {"confirmação, canceladas",
       kLista + kConfirmadasEm + " AND  N.NFE_SITUACAO = 'C' ORDER BY NFE_DATA_EMISSAO, NFE_ID",
       "USING COVERING INDEX IX_NFE_EVENTOS_EMPRESA_DATA", 0, ConfirmadasComoEscrita(" AND N.NFE_SITUACAO = 'C'")},
      {"confirmação, autorizadas",
       kLista + kConfirmadasEm + " AND  N.NFE_SITUACAO = 'A' ORDER BY NFE_DATA_EMISSAO, NFE_ID",
       "USING COVERING INDEX IX_NFE_EVENTOS_EMPRESA_DATA", 0, ConfirmadasComoEscrita(" AND N.NFE_SITUACAO = 'A'")},
  };
  const auto kind = [&](const std::string& c) { return db.KindOf(c); };
  const auto width = [&](const std::string& c) { return db.WidthOf(c); };
  for (const Pesquisa& p : pesquisas) {
    SCOPED_TRACE(p.nome);
    // As the stand-in reads it, and as the window wrote it (no width known:
    // the LIKE as it is; the sub-query of the events as it is).
    const std::string lida = central::TranslateSql(p.sql, kind, width).sql;
    const std::string escrita =
        p.referencia.empty() ? central::TranslateSql(p.sql, kind).sql : p.referencia;
    std::string plano;
    for (const auto& r : db.Query("EXPLAIN QUERY PLAN " + lida)) plano += r["detail"].get<std::string>() + "\n";
    EXPECT_NE(plano.find(p.plano), std::string::npos) << plano;
    EXPECT_EQ(plano.find("SCAN N"), std::string::npos) << plano;
    const auto linhas = db.Query(lida), comoEscrita = db.Query(escrita);
    EXPECT_EQ(linhas, comoEscrita);
    EXPECT_FALSE(linhas.empty());
    if (p.linhas) {
      EXPECT_EQ(linhas.size(), p.linhas);
    }
    for (const auto& l : linhas) EXPECT_EQ(l["NFE_FK_EMPRESA"], 2);
  }
  // Only a whole key of the column's width is asked as an equality: part of
  // a key, a pattern with a "_", or a NOT LIKE stay as they are written.
  for (const std::string& outra : std::vector<std::string>{"NFE_CHAVE LIKE '%" + chave42.substr(4) + "%'", "NFE_CHAVE LIKE '%" + chave42 + "_%'",
                                    "NFE_CHAVE LIKE '" + chave42 + "'", "NFE_CHAVE NOT LIKE '%" + chave42 + "%'",
                                    "NFE_NUMERO LIKE '%42%'"}) {
    SCOPED_TRACE(outra);
    const std::string sql = kLista + outra;
    EXPECT_EQ(central::TranslateSql(sql, kind, width).sql, central::TranslateSql(sql, kind).sql);
  }
}

// The company's events follow every change of the events and of the notes,
// whoever makes it, and a file whose events came before them gets them at
// its next opening: after each change the search through them gives the
// rows the window's text gives.
TEST(Pesquisas, OsEventosDaEmpresaAcompanhamCadaMudanca) {
  testsupport::TempDir dir;
  const std::string sql = kLista + kConfirmadasEm + " ORDER BY NFE_DATA_EMISSAO, NFE_ID";
  const auto confere = [&](central::CentralDatabase& db, const char* passo) -> std::size_t {
    SCOPED_TRACE(passo);
    const std::string lida = central::TranslateSql(sql, [&](const std::string& c) { return db.KindOf(c); }).sql;
    EXPECT_NE(lida.find("NFE_EVENTOS_EMPRESA"), std::string::npos) << lida;
    EXPECT_EQ(db.Query(lida), db.Query(ConfirmadasComoEscrita("")));
    return db.Query(lida).size();
  };
  std::size_t todas = 0;
  {
    central::CentralDatabase db(dir.path() / "central.db");
    // Events of notes not there yet, then the notes.
    db.Execute("INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, "
               "NFE_EVENTOS_DATA_HORA) VALUES (1, 7001, 184, '2025-03-02 10:00:00'), (2, 7002, 184, "
               "'2025-03-03 10:00:00'), (3, 7003, 185, '2025-03-03 10:00:00');");
    EXPECT_EQ(confere(db, "eventos sem nota"), 0u);
    db.Execute(kNotas);
    db.Execute("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_SIT_MANIFESTO, NFE_SITUACAO) VALUES "
               "(7001, 2, 'N', 'K7001', 'F', 'A'), (7002, 2, 'N', 'K7002', 'F', 'A'), (7003, 2, 'N', 'K7003', 'F', 'A')");
    todas = confere(db, "as notas chegam");
    EXPECT_GT(todas, 10u);
    const auto muda = [&](const std::string& sqlite, const char* passo, std::size_t esperadas) {
      db.Execute(sqlite);
      EXPECT_EQ(confere(db, passo), esperadas) << passo;
    };
    muda("UPDATE NFE SET NFE_FK_EMPRESA = 3 WHERE NFE_ID = 7001", "nota passa a outra empresa", todas - 1);
    muda("UPDATE NFE SET NFE_FK_EMPRESA = 2 WHERE NFE_ID = 7001", "e volta", todas);
    muda("DELETE FROM NFE_EVENTOS WHERE NFE_EVENTOS_ID = 2", "evento excluído", todas - 1);
    muda("UPDATE NFE_EVENTOS SET NFE_EVENTOS_FK_TP_EVENTO = 184 WHERE NFE_EVENTOS_ID = 3", "evento alterado", todas);
    muda("UPDATE NFE_EVENTOS SET NFE_EVENTOS_DATA_HORA = '2025-04-01 08:00:00' WHERE NFE_EVENTOS_ID = 3",
         "data do evento alterada", todas - 1);
    muda("INSERT OR REPLACE INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_SIT_MANIFESTO) VALUES (7001, 3, 'N', 'F')",
         "nota substituída", todas - 2);
    muda("INSERT OR REPLACE INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO, "
         "NFE_EVENTOS_DATA_HORA) VALUES (2, 7002, 184, '2025-03-05 10:00:00')",
         "evento substituído", todas - 1);
    muda("DELETE FROM NFE WHERE NFE_ID = 7002", "nota excluída", todas - 2);
    muda("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_SIT_MANIFESTO) VALUES (7002, 2, 'N', 'F')",
         "e incluída de novo", todas - 1);
    // A file of an older stand-in: its events, none of the company's.
    db.Execute("DELETE FROM NFE_EVENTOS_EMPRESA");
    EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM NFE_EVENTOS_EMPRESA")[0]["N"], 0);
  }
  central::CentralDatabase db(dir.path() / "central.db");
  EXPECT_EQ(confere(db, "aberto de novo"), todas - 1);
}

}  // namespace pesquisas_test
