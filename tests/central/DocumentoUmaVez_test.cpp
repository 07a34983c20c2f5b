// The download's queues and NSU records keep each document, event and NSU
// once, and the repository each uploaded file: an insert that finds its key
// already there writes nothing and is answered as a success (two
// workstations that read the same batch, a write sent again after its
// answer was lost). What differs in its key is written: another company,
// kind, event, event form or sequence, or NSU. A file that holds
// repeated rows from before keeps them and opens as always; the keys are
// looked up through the indexes of the company and key or NSU.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "central/CentralDatabase.h"
#include "central/SchemaUpgrade.h"
#include "platform/Base64.h"
#include "support/TempDir.h"

#include "IndexUse.h"
#include "ServiceOnDemo.h"

namespace documento_uma_vez_test {
namespace {

using nlohmann::json;

const std::string kNota = "32250561585865000151550010000047111123456780";
const std::string kNacional = "35503082233444555000166000000000050126030000000017";

// A 44-digit key of its own per case.
std::string K(int n) {
  const std::string t = std::to_string(n);
  return "3225056158586500015155001" + std::string(9 - t.size(), '0') + t + "1" + "12345678" + "0";
}

json Fila(int id, const std::string& chave, const char* tipo) {
  return {{"NFPROC_ID", id},
          {"NFPROC_FK_EMPRESA", 2},
          {"NFPROC_CHAVE", chave},
          {"NFPROC_TIPO", tipo},
          {"NFPROC_SITUACAO_NFE", 1},
          {"NFPROC_REGISTRO_PROCESSADO", "N"},
          {"NFPROC_SITUACAO_MANIFESTO", "S"},
          {"NFPROC_XML", platform::EncodeBase64("<nfeProc/>")}};
}

json Evento(int id, const std::string& chave, const char* tipo, const std::string& codigo, const std::string& xml) {
  json r = Fila(id, chave, tipo);
  r.erase("NFPROC_XML");
  r["NFPROD_COD_EVENTO"] = codigo;
  r["NFPROC_XML_EVENTO"] = platform::EncodeBase64(xml);
  return r;
}

json Com(json r, const char* campo, json valor) {
  r[campo] = std::move(valor);
  return r;
}

json NFSe(int id, const std::string& chave, int nsu) {
  return {{"NFSEPROC_ID", id}, {"NFSEPROC_FK_EMPRESA", 1}, {"NFSEPROC_CHAVE", chave},
          {"NFSEPROC_NSU", nsu}, {"NFSEPROC_SITUACAO", "R"},  {"NFSEPROC_PROCESSADO", "N"}};
}

json NSU(const std::string& prefixo, int id, int nsu, const std::string& chave) {
  return {{prefixo + "_ID", id}, {prefixo + "_FK_EMP", 2}, {prefixo + "_NUMERO", nsu}, {prefixo + "_CHAVE", chave}};
}

json Repositorio(int id, const std::string& arquivo) {
  return {{"REP_ID", id},
          {"REP_FK_EMP", 2},
          {"REP_NOME_ARQIVO", "emitida.xml"},
          {"REP_EXT", ".xml"},
          {"REP_INTEGRADO", "N"},
          {"REP_ARQUIVO", platform::EncodeBase64(arquivo)}};
}

json NSUTomados(int id, int nsu, const std::string& chave) {
  return {{"CFGNSU_SERV_ID", id}, {"CFGNSU_SERV_FK_EMP", 1}, {"CFGNSU_SERV_NSU", nsu}, {"CFGNSU_SERV_CHAVE", chave}};
}

class DocumentoUmaVez : public testcentral::ServiceOnDemo {
 protected:
  central::CentralReply Put(const std::string& tabela, const json& r) {
    return Call("PUT", "TDSViewTrelvano/Trelvano/" + tabela, r);
  }
  int Linhas(const std::string& tabela, const std::string& chaveId, const json& r) {
    return static_cast<int>(Read("SELECT " + chaveId + " FROM " + tabela + " WHERE " + chaveId + " = " +
                                 r[chaveId].dump())
                                .size());
  }
};

// Each case writes a first row, then a second one: the second is written
// when its key differs, and otherwise answered as a success that wrote
// nothing, with nothing queued for the integration.
TEST_F(DocumentoUmaVez, ARepeatedKeyIsASuccessThatWritesNothing) {
  const struct {
    const char* caso;
    const char* tabela;
    const char* chaveId;
    json primeira, segunda;
    bool gravaSegunda;
  } casos[] = {
      {"a nota outra vez", "NFE_PROCESSAMENTO", "NFPROC_ID", Fila(30001, K(1), "N"), Fila(30002, K(1), "N"), false},
      {"a mesma escrita repetida (resposta perdida)", "NFE_PROCESSAMENTO", "NFPROC_ID", Fila(30003, K(2), "N"),
       Fila(30003, K(2), "N"), false},
      {"a chave digitada de uma nota à espera do xml", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Com(Com(Fila(30004, K(3), "N"), "NFPROC_REGISTRO_PROCESSADO", "P"), "NFPROC_XML", nullptr),
       Com(Com(Fila(30005, K(3), "N"), "NFPROC_REGISTRO_PROCESSADO", "F"), "NFPROC_XML", nullptr), false},
      {"a nota completa depois do seu resumo", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Com(Fila(30018, K(10), "N"), "NFPROC_XML", platform::EncodeBase64("<resNFe/>")), Fila(30019, K(10), "N"), true},
      {"a nota de outra empresa", "NFE_PROCESSAMENTO", "NFPROC_ID", Fila(30006, K(4), "N"),
       Com(Fila(30007, K(4), "N"), "NFPROC_FK_EMPRESA", 1), true},
      {"o mesmo evento outra vez", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Evento(30008, K(5), "E", "110111", "<resEvento>1</resEvento>"),
       Evento(30009, K(5), "E", "110111", "<resEvento>1</resEvento>"), false},
      {"o evento completo depois do seu resumo", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Evento(30010, K(6), "E", "110110", "<resEvento>2</resEvento>"),
       Evento(30011, K(6), "E", "110110", "<procEventoNFe>2</procEventoNFe>"), true},
      {"outro evento da nota", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Evento(30012, K(7), "E", "210210", "<resEvento>3</resEvento>"),
       Evento(30013, K(7), "E", "210200", "<resEvento>3</resEvento>"), true},
      {"o ct-e depois do seu evento", "NFE_PROCESSAMENTO", "NFPROC_ID", Evento(30014, K(8), "C", "610110", "<ev/>"),
       Fila(30015, K(8), "C"), true},
      {"o evento do ct-e outra vez", "NFE_PROCESSAMENTO", "NFPROC_ID", Evento(30016, K(9), "C", "610110", "<ev/>"),
       Evento(30017, K(9), "C", "610110", "<ev/>"), false},
      {"a nfs-e nacional pedida de novo", "NFSE_PROCESSAMENTO", "NFSEPROC_ID", NFSe(30020, kNacional, 41),
       NFSe(30021, kNacional, 41), false},
      {"o cancelamento da nfs-e nacional", "NFSE_PROCESSAMENTO", "NFSEPROC_ID", NFSe(30022, kNacional, 42),
       Com(NFSe(30023, kNacional, 43), "NFSEPROC_SITUACAO", "C"), true},
      {"o nsu da nf-e outra vez", "CONFIGURACAO_NSU", "CONFIG_NSU_ID", NSU("CONFIG_NSU", 30030, 7, kNota),
       NSU("CONFIG_NSU", 30031, 7, kNota), false},
      {"o nsu ilegível da nf-e", "CONFIGURACAO_NSU", "CONFIG_NSU_ID", NSU("CONFIG_NSU", 30032, 8, kNota),
       NSU("CONFIG_NSU", 30033, 8, "conteúdo truncado"), true},
      {"o nsu do ct-e outra vez", "CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE_ID", NSU("CONFIG_NSU_CTE", 30040, 7, kNota),
       NSU("CONFIG_NSU_CTE", 30041, 7, kNota), false},
      {"o nsu seguinte do ct-e", "CONFIGURACAO_NSU_CTE", "CONFIG_NSU_CTE_ID", NSU("CONFIG_NSU_CTE", 30042, 9, kNota),
       NSU("CONFIG_NSU_CTE", 30043, 10, kNota), true},
      {"o nsu nacional outra vez", "CONFIGURACAO_NSU_TOMADOS", "CFGNSU_SERV_ID", NSUTomados(30050, 41, kNacional),
       NSUTomados(30051, 41, kNacional), false},
      {"o nsu nacional de outra empresa", "CONFIGURACAO_NSU_TOMADOS", "CFGNSU_SERV_ID",
       NSUTomados(30052, 44, kNacional), Com(NSUTomados(30053, 44, kNacional), "CFGNSU_SERV_FK_EMP", 2), true},
      {"a segunda carta de correção da nota", "NFE_PROCESSAMENTO", "NFPROC_ID",
       Evento(30060, K(11), "E", "110110", "<procEventoNFe><nSeqEvento>1</nSeqEvento></procEventoNFe>"),
       Evento(30061, K(11), "E", "110110", "<procEventoNFe><nSeqEvento>2</nSeqEvento></procEventoNFe>"), true},
      {"o arquivo do repositório enviado de novo (resposta perdida)", "REPOSITORIO_ARQUIVOS", "REP_ID",
       Repositorio(30070, "<nfeProc>1</nfeProc>"), Repositorio(30070, "<nfeProc>1</nfeProc>"), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto primeira = Put(c.tabela, c.primeira);
    ASSERT_TRUE(Success(primeira)) << primeira.body;
    EXPECT_THAT(primeira.body, ::testing::Not(::testing::HasSubstr("nada foi incluído")));
    const auto segunda = Put(c.tabela, c.segunda);
    EXPECT_TRUE(Success(segunda)) << segunda.body;
    EXPECT_EQ(segunda.body.find("nada foi incluído") == std::string::npos, c.gravaSegunda) << segunda.body;
    EXPECT_EQ(Linhas(c.tabela, c.chaveId, c.primeira), 1);
    const bool mesmaLinha = c.primeira[c.chaveId] == c.segunda[c.chaveId];
    if (mesmaLinha) continue;
    EXPECT_EQ(Linhas(c.tabela, c.chaveId, c.segunda), c.gravaSegunda ? 1 : 0);
    // Only a row written waits for the integration.
    if (std::string(c.tabela).find("PROCESSAMENTO") != std::string::npos) {
      EXPECT_EQ(db_.Query("SELECT INTF_ID FROM INTEGRACAO_FILA WHERE INTF_TABELA = ?1 AND INTF_ID = ?2",
                          {c.tabela, c.segunda[c.chaveId].dump()})
                    .size(),
                c.gravaSegunda ? 1u : 0u);
    }
  }
  // Another file under an id of the repository that is taken is refused.
  EXPECT_EQ(Put("REPOSITORIO_ARQUIVOS", Repositorio(30070, "<nfeProc>2</nfeProc>")).status, 409);
  // Other tables keep refusing a key that is there.
  json perfil = {{"PERF_ID", 30060}, {"PERF_DESCRICAO", "FISCAL"}, {"PERF_FK_EMPRESA", 2}};
  ASSERT_TRUE(Success(Put("PERFIL_USUARIO", perfil)));
  EXPECT_EQ(Put("PERFIL_USUARIO", perfil).status, 409);
}

// Each key is looked up through an index, whatever the size of the file.
TEST(DocumentoUmaVezIndices, EachKeyIsFoundThroughAnIndex) {
  testsupport::TempDir dir;
  central::CentralDatabase db(dir.path() / "central.db");
  const auto gatilhos =
      db.Query("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TG!_%!_UNICO' ESCAPE '!'");
  ASSERT_EQ(gatilhos.size(), 6u);
  static const std::regex existe(R"(WHEN EXISTS \(([\s\S]*)\)\s*BEGIN)", std::regex::icase);
  static const std::regex novo(R"(NEW\.\w+)");
  for (const auto& g : gatilhos) {
    SCOPED_TRACE(g["name"].get<std::string>());
    std::smatch m;
    const std::string sql = g["sql"];
    ASSERT_TRUE(std::regex_search(sql, m, existe)) << sql;
    const std::string busca = std::regex_replace(m[1].str(), novo, "?");
    EXPECT_THAT(testcentral::VarridasSemIndice(db, busca), ::testing::IsEmpty()) << busca;
  }
}

// A file written before the keys held repeated rows: it opens as always,
// keeps them, and from then on takes no further repeat.
TEST(DocumentoUmaVezArquivoAnterior, RepeatedRowsOfAnOlderFileAreKeptAndTheFileOpens) {
  testsupport::TempDir dir;
  const auto arquivo = dir.path() / "central.db";
  {
    central::CentralDatabase velho(arquivo);
    for (const char* g : {"TG_NFE_PROCESSAMENTO_UNICO", "TG_NFSE_PROCESSAMENTO_UNICO", "TG_CONFIGURACAO_NSU_UNICO",
                          "TG_CONFIGURACAO_NSU_CTE_UNICO", "TG_CONFIGURACAO_NSU_TOMADOS_UNICO",
                          "TG_REPOSITORIO_ARQUIVOS_UNICO"})
      velho.Execute(std::string("DROP TRIGGER ") + g);
    for (int id : {1, 2}) {
      EXPECT_TRUE(velho.Insert("NFE_PROCESSAMENTO", Fila(id, kNota, "N")));
      EXPECT_TRUE(velho.Insert("CONFIGURACAO_NSU", NSU("CONFIG_NSU", id, 7, kNota)));
    }
    // The version of the schema before the keys.
    velho.Execute("PRAGMA user_version = 2");
  }
  for (int abertura = 0; abertura < 2; ++abertura) {
    SCOPED_TRACE(abertura);
    central::CentralDatabase db(arquivo);
    EXPECT_EQ(db.Upgrade().fromVersion, abertura == 0 ? 2 : central::kSchemaVersion);
    EXPECT_EQ(db.Query("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%!_UNICO' ESCAPE '!'")
                  .size(),
              6u);
    EXPECT_FALSE(db.Insert("NFE_PROCESSAMENTO", Fila(3 + abertura, kNota, "N")));
    EXPECT_FALSE(db.Insert("CONFIGURACAO_NSU", NSU("CONFIG_NSU", 3 + abertura, 7, kNota)));
    EXPECT_EQ(db.Query("SELECT NFPROC_ID FROM NFE_PROCESSAMENTO ORDER BY NFPROC_ID").dump(),
              R"([{"NFPROC_ID":1},{"NFPROC_ID":2}])");
    EXPECT_EQ(db.Query("SELECT CONFIG_NSU_ID FROM CONFIGURACAO_NSU").size(), 2u);
  }
}

}  // namespace
}  // namespace documento_uma_vez_test
