// What the document and register windows write or call besides reads: the
// category clean-up method, the scrambled passwords, the sequences, and a
// database file of an older stand-in brought to the current columns and
// indexes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "ServiceOnDemo.h"
#include "central/CentralDatabase.h"
#include "central/DemoSeedDocuments.h"
#include "server/CNUtils.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

class ManagementWrites : public testcentral::ServiceOnDemo {};

TEST_F(ManagementWrites, CategoryCleanUpRemovesUnnamedCategoriesAndTheirUse) {
  // "Adicionar" left two categories without a name; one classified a note.
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/CATEGORIA", {{"CAT_ID", 1}, {"CAT_FK_EMPRESA", 2}})));
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/CATEGORIA",
                           {{"CAT_ID", 2}, {"CAT_FK_EMPRESA", 2}, {"CAT_DESCRICAO", "   "}})));
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/CATEGORIA",
                           {{"CAT_ID", 3}, {"CAT_FK_EMPRESA", 1}, {"CAT_DESCRICAO", ""}})));
  ASSERT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/NFE/NFE_ID/9004/", {{"NFE_FK_CATEGORIA", 2}})));

  const auto r = Call("GET", "TDSViewTrelvanoMethodos/deleteCategoria/2");
  EXPECT_TRUE(Success(r)) << r.body;
  EXPECT_NE(r.body.find("2 categoria(s)"), std::string::npos) << r.body;
  // The named categories of the company stay, the other company's is untouched.
  EXPECT_EQ(Read("SELECT CAT_ID FROM CATEGORIA WHERE CAT_FK_EMPRESA = 2 ORDER BY CAT_ID"),
            json::parse(R"([{"CAT_ID":9501},{"CAT_ID":9502},{"CAT_ID":9503}])"));
  EXPECT_EQ(Read("SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_FK_EMPRESA = 1")[0]["N"], 1);
  EXPECT_TRUE(Read("SELECT NFE_FK_CATEGORIA FROM NFE WHERE NFE_ID = 9004")[0]["NFE_FK_CATEGORIA"].is_null());
  EXPECT_EQ(Read("SELECT NFE_FK_CATEGORIA FROM NFE WHERE NFE_ID = 9001")[0]["NFE_FK_CATEGORIA"], 9501);

  // Called again (every close of the list does it), nothing more goes.
  EXPECT_TRUE(Success(Call("GET", "TDSViewTrelvanoMethodos/deleteCategoria/2")));
  EXPECT_EQ(Read("SELECT COUNT(*) AS N FROM CATEGORIA WHERE CAT_FK_EMPRESA = 2")[0]["N"], 3);
  // A path that is no company id is refused without touching anything.
  const auto ruim = Call("GET", "TDSViewTrelvanoMethodos/deleteCategoria/2 OR 1=1");
  EXPECT_EQ(ruim.status, 400);
  EXPECT_EQ(ruim.body.find("Sucess"), std::string::npos);
}

TEST_F(ManagementWrites, ScrambledPasswordsOfTheLongestTypedPasswordsFit) {
  // A user password of 40 characters and a certificate password of 30, the
  // longest the windows accept, scrambled as the registers store them.
  const std::string senha = TCNUtils::Criptografia("E", std::string(40, 'z'), ChaveCriptografia);
  const std::string certificado = TCNUtils::Criptografia("E", std::string(30, '9'), ChaveCriptografia);
  ASSERT_EQ(senha.size(), 82u);
  ASSERT_EQ(certificado.size(), 62u);
  EXPECT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/CT_USUARIO",
                           {{"CTUSU_ID", 40}, {"CTUSU_EMAIL", "longa@demonstracao.com.br"}, {"CTUSU_SENHA", senha}})));
  EXPECT_TRUE(
      Success(Call("POST", "TDSViewTrelvano/Trelvano/EMPRESA/EMP_ID/2/", {{"EMP_SENHA_CERTIFICADO", certificado}})));
  EXPECT_EQ(
      TCNUtils::Criptografia("D", Read("SELECT CTUSU_SENHA FROM CT_USUARIO WHERE CTUSU_ID = 40")[0]["CTUSU_SENHA"],
                             ChaveCriptografia),
      std::string(40, 'z'));
  EXPECT_EQ(Read("SELECT EMP_SENHA_CERTIFICADO FROM EMPRESA WHERE EMP_ID = 2")[0]["EMP_SENHA_CERTIFICADO"],
            certificado);
  // The width still holds: a longer text is refused.
  const auto longa =
      Call("POST", "TDSViewTrelvano/Trelvano/CT_USUARIO/CTUSU_ID/40/", {{"CTUSU_SENHA", std::string(101, 'A')}});
  EXPECT_EQ(longa.status, 400);
}

// The issued note's situation column takes two characters (the widest
// width the windows give it) and no more.
TEST_F(ManagementWrites, IssuedNoteSituationTakesTwoCharacters) {
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NF_SAIDA",
                           {{"NFSAIDA_ID", 19901}, {"NFSAIDA_FK_EMPRESA", 2}, {"NFSAIDA_SITUACAO", "1"}})));
  const auto dois = Call("POST", "TDSViewTrelvano/Trelvano/NF_SAIDA/NFSAIDA_ID/19901/", {{"NFSAIDA_SITUACAO", "12"}});
  EXPECT_TRUE(Success(dois)) << dois.body;
  EXPECT_EQ(Read("SELECT NFSAIDA_SITUACAO FROM NF_SAIDA WHERE NFSAIDA_ID = 19901")[0]["NFSAIDA_SITUACAO"], "12");
  const auto tres = Call("POST", "TDSViewTrelvano/Trelvano/NF_SAIDA/NFSAIDA_ID/19901/", {{"NFSAIDA_SITUACAO", "123"}});
  EXPECT_EQ(tres.status, 400);
  EXPECT_EQ(Read("SELECT NFSAIDA_SITUACAO FROM NF_SAIDA WHERE NFSAIDA_ID = 19901")[0]["NFSAIDA_SITUACAO"], "12");
}

TEST_F(ManagementWrites, EverySequenceCountsUpPastTheIdsAlreadyUsed) {
  for (const auto& s : central::DemoSequences()) {
    SCOPED_TRACE(s.sequence);
    const auto maior = Read(std::string("SELECT MAX(") + s.column + ") AS M FROM " + s.table)[0]["M"];
    const auto a = Read(std::string("SELECT NEXT VALUE FOR ") + s.sequence + " AS ID");
    const auto b = Read(std::string("SELECT NEXT VALUE FOR ") + s.sequence + " AS ID");
    ASSERT_EQ(a.size(), 1u);
    if (!maior.is_null()) {
      EXPECT_GT(a[0]["ID"].get<long long>(), maior.get<long long>());
    }
    EXPECT_EQ(b[0]["ID"].get<long long>(), a[0]["ID"].get<long long>() + 1);
  }
}

TEST_F(ManagementWrites, FixedReferenceRowsAreThereWithoutDemoData) {
  testsupport::TempDir vazio;
  central::CentralDatabase db(vazio.path() / "central.db");
  const struct {
    const char* sql;
    const char* rows;
  } casos[] = {
      {"SELECT TPE_ID, TPE_CODIGO FROM TIPO_EVENTOS WHERE TPE_ID IN (184, 185, 186, 187, 210, 226) ORDER BY TPE_ID",
       R"([{"TPE_ID":184,"TPE_CODIGO":"210200"},{"TPE_ID":185,"TPE_CODIGO":"210210"},)"
       R"({"TPE_ID":186,"TPE_CODIGO":"210220"},{"TPE_ID":187,"TPE_CODIGO":"210240"},)"
       R"({"TPE_ID":210,"TPE_CODIGO":"610110"},{"TPE_ID":226,"TPE_CODIGO":"999999"}])"},
      {"SELECT COUNT(*) AS N FROM TIPO_ITEM WHERE TP_ID IN (1,5,7,8,13,16,17,18,32,33,34,35,36,37,38,40,41)",
       R"([{"N":17}])"},
      {"SELECT COUNT(*) AS N FROM CON_PAGTO", R"([{"N":5}])"},
      {"SELECT COUNT(*) AS N FROM OPCAO_PROGRAMA", R"([{"N":12}])"},
      {"SELECT COUNT(*) AS N FROM UF", R"([{"N":27}])"},
      {"SELECT COUNT(*) AS N FROM EMPRESA", R"([{"N":0}])"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(json::parse(db.Read(c.sql).dump()), json::parse(c.rows));
  }
}

// A database file written by an older stand-in: fewer columns, narrower
// password columns, an event-type table with other ids.
TEST(SchemaUpgrade, AnOlderDatabaseFileGetsTheCurrentColumnsAndKeepsItsRows) {
  testsupport::TempDir dir;
  const auto arquivo = dir.path() / "central.db";
  {
    sqlite3* velho = nullptr;
    ASSERT_EQ(sqlite3_open(arquivo.string().c_str(), &velho), SQLITE_OK);
    const char* script =
        "CREATE TABLE CT_USUARIO (CTUSU_ID INTEGER PRIMARY KEY, CTUSU_EMAIL VARCHAR(100) COLLATE NOCASE, "
        "CTUSU_SENHA VARCHAR(40) COLLATE NOCASE, CTUSU_APELIDO VARCHAR(20));"
        "INSERT INTO CT_USUARIO VALUES (7, 'antigo@demonstracao.com.br', 'ABCD', 'JOTA');"
        "CREATE TABLE NFE (NFE_ID INTEGER PRIMARY KEY, NFE_FK_EMPRESA INTEGER, NFE_NUMERO INTEGER, "
        "NFE_CHAVE VARCHAR(44));"
        "INSERT INTO NFE VALUES (1, 2, 123, '32250111444777000161550010000001231000001231');"
        "CREATE TABLE TIPO_EVENTOS (TPE_ID INTEGER PRIMARY KEY, TPE_CODIGO VARCHAR(6), TPE_DESCRICAO VARCHAR(30));"
        "INSERT INTO TIPO_EVENTOS VALUES (4, '110110', 'Carta de Correção');"
        "CREATE TABLE SEQUENCIA_ID (SEQ_NOME VARCHAR(60) PRIMARY KEY, SEQ_PROXIMO INTEGER NOT NULL DEFAULT 1);"
        "INSERT INTO SEQUENCIA_ID VALUES ('GERA_ID_USUARIO', 8);"
        "CREATE TABLE NF_SAIDA (NFSAIDA_ID INTEGER PRIMARY KEY, NFSAIDA_FK_EMPRESA INTEGER, "
        "NFSAIDA_SITUACAO VARCHAR(1) COLLATE NOCASE);"
        "INSERT INTO NF_SAIDA VALUES (3, 2, '2');";
    ASSERT_EQ(sqlite3_exec(velho, script, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(velho);
  }
  for (int abertura = 0; abertura < 2; ++abertura) {
    SCOPED_TRACE(abertura);
    central::CentralDatabase db(arquivo);
    // Rows kept, a column only the file had kept, the new columns there.
    auto rows = json::parse(db.Read("SELECT CTUSU_ID, CTUSU_EMAIL, CTUSU_SENHA, CTUSU_APELIDO, CTUSU_MASTER "
                                    "FROM CT_USUARIO")
                                .dump());
    EXPECT_EQ(rows, json::parse(R"([{"CTUSU_ID":7,"CTUSU_EMAIL":"antigo@demonstracao.com.br","CTUSU_SENHA":"ABCD",)"
                                R"("CTUSU_APELIDO":"JOTA","CTUSU_MASTER":null}])"));
    rows = json::parse(db.Read("SELECT NFE_ID, NFE_NUMERO, NFE_SIT_MANIFESTO, NFE_TIPO FROM NFE").dump());
    EXPECT_EQ(rows, json::parse(R"([{"NFE_ID":1,"NFE_NUMERO":"123","NFE_SIT_MANIFESTO":null,"NFE_TIPO":null}])"));
    // Letter case is ignored by the rebuilt text columns too.
    EXPECT_EQ(db.Read("SELECT CTUSU_ID FROM CT_USUARIO WHERE CTUSU_EMAIL = 'ANTIGO@demonstracao.com.br'").size(), 1u);
    // The widened password column takes a scrambled password of 40 characters.
    const std::string senha = TCNUtils::Criptografia("E", std::string(40, 'x'), ChaveCriptografia);
    EXPECT_EQ(db.Update("CT_USUARIO", {{"CTUSU_ID", "7"}}, json{{"CTUSU_SENHA", senha}}), 1);
    EXPECT_EQ(db.Update("CT_USUARIO", {{"CTUSU_ID", "7"}}, json{{"CTUSU_SENHA", "ABCD"}}), 1);
    // The widened situation of an issued note takes two characters; the row is kept.
    EXPECT_EQ(db.Update("NF_SAIDA", {{"NFSAIDA_ID", "3"}}, json{{"NFSAIDA_SITUACAO", "12"}}), 1);
    EXPECT_EQ(db.Read("SELECT NFSAIDA_FK_EMPRESA FROM NF_SAIDA WHERE NFSAIDA_ID = 3")[0]["NFSAIDA_FK_EMPRESA"], 2);
    EXPECT_EQ(db.Update("NF_SAIDA", {{"NFSAIDA_ID", "3"}}, json{{"NFSAIDA_SITUACAO", "2"}}), 1);
    // Fixed rows and sequences are added beside what the file held.
    EXPECT_EQ(db.Read("SELECT TPE_ID FROM TIPO_EVENTOS").size(), 9u);
    EXPECT_EQ(db.Read("SELECT NEXT VALUE FOR GERA_ID_USUARIO AS ID")[0]["ID"], 8 + abertura);
    EXPECT_EQ(db.Read("SELECT NEXT VALUE FOR S_IMPORTACAO_PLANILHA_ITEM AS ID")[0]["ID"], 1 + abertura);
  }
}

// A file of a stand-in from before the indexes the lists and checks use (it
// had five, one of them defined otherwise here): its first start gives it
// every index of the schema, as a fresh file has them, and sorts its text
// indexes once; the next start finds nothing to do.
TEST(SchemaUpgrade, AnOlderFileGainsTheIndexesOfTheSchemaOnce) {
  testsupport::TempDir dir;
  const std::string indices = "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL";
  std::map<std::string, std::string> esperados;
  {
    central::CentralDatabase novo(dir.path() / "novo.db");
    for (const auto& r : novo.Query(indices)) esperados[r["name"]] = r["sql"];
  }
  const std::set<std::string> antigos = {"IX_INTEGRACAO_FILA_SITUACAO", "IX_NFE_PROCESSAMENTO_CHAVE",
                                         "IX_NFSE_PROCESSAMENTO_CHAVE", "IX_NFE_CHAVE", "IX_NFS_TOMADOS_NUMERO"};
  ASSERT_GT(esperados.size(), 40u);
  for (const auto& a : antigos) ASSERT_TRUE(esperados.count(a)) << a;
  const auto arquivo = dir.path() / "central.db";
  {
    central::CentralDatabase velho(arquivo);
    velho.Execute(
        "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_DATA_EMISSAO) VALUES "
        "(1, 2, 'N', 'A1', '2025-03-04 10:00:00'), (2, 2, 'N', 'A2', '2025-04-04 10:00:00');"
        "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_CODPROD_EMIT) VALUES (10, 1, 'X'), (11, 2, 'Y');"
        "INSERT INTO NFE_EVENTOS (NFE_EVENTOS_ID, NFE_EVENTOS_FK_NFE, NFE_EVENTOS_FK_TP_EVENTO) VALUES (5, 2, 184);"
        "DROP TABLE INTEGRACAO_ESTADO; PRAGMA user_version = 0;");
    for (const auto& [nome, sql] : esperados)
      if (!antigos.count(nome)) velho.Execute("DROP INDEX " + nome);
    // The older definition of an index the schema still names.
    velho.Execute("CREATE INDEX IX_NFE_EVENTOS_NOTA ON NFE_EVENTOS (NFE_EVENTOS_FK_TP_EVENTO)");
  }
  {
    central::CentralDatabase db(arquivo);
    std::set<std::string> criados;
    for (const auto& [nome, segundos] : db.Upgrade().createdIndexes) {
      criados.insert(nome);
      EXPECT_GE(segundos, 0);
    }
    std::set<std::string> faltavam;
    for (const auto& [nome, sql] : esperados)
      if (!antigos.count(nome)) faltavam.insert(nome);
    EXPECT_EQ(criados, faltavam);
    EXPECT_TRUE(criados.count("IX_NFE_EVENTOS_NOTA"));
    EXPECT_GE(db.Upgrade().reindexSeconds, 0);
    std::map<std::string, std::string> presentes;
    for (const auto& r : db.Query(indices)) presentes[r["name"]] = r["sql"];
    EXPECT_EQ(presentes, esperados);
    // The rows are there and found through the new indexes.
    const std::string itens = "SELECT N.NFE_ID, P.NFPROD_CODPROD_EMIT FROM NFE N INNER JOIN NFE_PROD P "
                              "ON (P.NFPROD_FK_NFE = N.NFE_ID) WHERE N.NFE_FK_EMPRESA = 2 AND N.NFE_TIPO = 'N' "
                              "AND N.NFE_DATA_EMISSAO BETWEEN '2025-04-01' AND '2025-04-30 23:59:59'";
    EXPECT_EQ(json::parse(db.Query(itens).dump()), json::parse(R"([{"NFE_ID":2,"NFPROD_CODPROD_EMIT":"Y"}])"));
    EXPECT_TRUE(db.FullScans(itens).empty());
  }
  central::CentralDatabase denovo(arquivo);
  EXPECT_TRUE(denovo.Upgrade().createdIndexes.empty());
  EXPECT_TRUE(denovo.Upgrade().rebuiltTables.empty());
  EXPECT_EQ(denovo.Upgrade().reindexSeconds, -1);
}

}  // namespace
