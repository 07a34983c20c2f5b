#include "central/CentralService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "central/DemoSeed.h"
#include "central/DemoSeedDocuments.h"
#include "platform/Base64.h"
#include "ServiceOnDemo.h"
#include "support/Ambiente.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

class Service : public testcentral::ServiceOnDemo {};

TEST_F(Service, InsertUpdateAndDeleteByKey) {
  // A member that is no column of the table refuses the whole record.
  json misspelt = {{"PERF_ID", 50}, {"PERF_DESCRICAO", "FISCAL"}, {"PERF_FK_EMPRESA", 1}, {"OUTRO_CAMPO", "x"}};
  auto refused = Call("PUT", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO", misspelt);
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("OUTRO_CAMPO"), std::string::npos) << refused.body;
  EXPECT_TRUE(Read("SELECT PERF_ID FROM PERFIL_USUARIO WHERE PERF_ID = 50").empty());

  json rec = {{"PERF_ID", 50}, {"PERF_DESCRICAO", "FISCAL"}, {"PERF_FK_EMPRESA", 1}};
  EXPECT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO", rec)));
  // The same key again is refused, with no "Sucess:".
  auto dup = Call("PUT", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO", rec);
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(dup.body.find("Sucess:"), std::string::npos);

  // One-key update: the path ends with "/".
  EXPECT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO/PERF_ID/50/",
                           {{"PERF_DESCRICAO", "FISCAL II"}})));
  EXPECT_EQ(Read("SELECT PERF_DESCRICAO FROM PERFIL_USUARIO WHERE PERF_ID = 50")[0]["PERF_DESCRICAO"], "FISCAL II");

  // An update that matches no row is not a success.
  auto none = Call("POST", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO/PERF_ID/999/", {{"PERF_DESCRICAO", "X"}});
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body.find("Sucess:"), std::string::npos);

  // Two-key update of a right.
  EXPECT_TRUE(Success(Call("POST",
                           "TDSViewTrelvano2/Trelvano2/PERFIL_USUARIO_DIREITO/PUD_FK_PERFIL_USUARIO/3/"
                           "PUD_FK_OPCAO_PROGRAMA/7",
                           {{"PUD_PERMISSAO_EDITAR", "S"}})));
  auto rights = Read("SELECT PUD_FK_OPCAO_PROGRAMA FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = 3 "
                     "AND PUD_PERMISSAO_EDITAR = 'S'");
  ASSERT_EQ(rights.size(), 1u);
  EXPECT_EQ(rights[0]["PUD_FK_OPCAO_PROGRAMA"], 7);

  EXPECT_TRUE(Success(Call("DELETE", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO/PERF_ID/50")));
  EXPECT_EQ(Call("DELETE", "TDSViewTrelvano/Trelvano/PERFIL_USUARIO/PERF_ID/50").status, 404);
}

TEST_F(Service, WritesKeepTypesDatesAndBytes) {
  std::string bytes("\x00\x01\xFFPFX\r\n", 8);
  json rec = {{"NFPROC_ID", 70},
              {"NFPROC_FK_EMPRESA", 1},
              {"NFPROC_CHAVE", "35250111222333000181550010000000701000000701"},
              {"NFPROC_SITUACAO_NFE", 1},
              {"NFPROC_DATA_HORA_GRAVACAO", "2025-03-04 05:06:07"},
              {"NFPROC_DATA_EVENTO", "2025-03-04T05:06:07-03:00"},
              {"NFPROC_XML", platform::EncodeBase64(bytes)}};
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO", rec)));
  auto row = Read("SELECT NFPROC_SITUACAO_NFE, NFPROC_DATA_HORA_GRAVACAO, NFPROC_DATA_EVENTO, NFPROC_XML "
                  "FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = 70")[0];
  EXPECT_EQ(row["NFPROC_SITUACAO_NFE"], 1);
  EXPECT_EQ(row["NFPROC_DATA_HORA_GRAVACAO"], "2025-03-04 05:06:07");
  EXPECT_EQ(row["NFPROC_DATA_EVENTO"], "2025-03-04 05:06:07");
  EXPECT_EQ(platform::DecodeBase64(row["NFPROC_XML"].get<std::string>()), bytes);

  struct Bad {
    const char* field;
    json value;
  } bad[] = {{"NFPROC_XML", "não é base64!"},
             {"NFPROC_DATA_EVENTO", "ontem"},
             {"NFPROC_SITUACAO_NFE", "um"},
             {"NFPROC_CHAVE", std::string(45, '1')},
             {"NFPROC_TIPO", json::object()}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.field);
    auto r = Call("POST", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO/NFPROC_ID/70/", {{b.field, b.value}});
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
  }
  // Nothing of the refused writes reached the row.
  EXPECT_EQ(Read("SELECT NFPROC_SITUACAO_NFE FROM NFE_PROCESSAMENTO WHERE NFPROC_ID = 70")[0]["NFPROC_SITUACAO_NFE"], 1);
}

// Writes that the column could only hold by changing the value are refused,
// and the row stays as it was.
TEST_F(Service, WritesThatWouldChangeTheValueAreRefusedAndChangeNothing) {
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/SERVICOS",
                           {{"SERV_ID", 80}, {"SERV_FK_EMPRESA", 1}, {"SERV_NUMERO", 7}, {"SERV_VALOR", 10.5},
                            {"SERV_DATA_DOCUMENTO", "2025-03-04 05:06:07"}, {"SERV_TIPO", "P"}})));
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFSE_PROCESSAMENTO",
                           {{"NFSEPROC_ID", 80}, {"NFSEPROC_DATA", "2025-03-04"}, {"NFSEPROC_NSU", 12}})));
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/CONFIG_GERA_COD_PRODUTO",
                           {{"CDA_ID", 80}, {"CDA_FK_EMPRESA", 1}, {"CDA_FK_TIPO_ITEM", 1}, {"CDA_GERA_CODIGO", 1}})));
  const std::string servicos = "TDSViewTrelvano/Trelvano/SERVICOS/SERV_ID/80/";
  const std::string nfse = "TDSViewTrelvano/Trelvano/NFSE_PROCESSAMENTO/NFSEPROC_ID/80/";
  const std::string config = "TDSViewTrelvano/Trelvano/CONFIGURACAO/CONFIG_FK_EMP/1/";
  const std::string regra = "TDSViewTrelvano/Trelvano/CONFIG_GERA_COD_PRODUTO/CDA_ID/80/";
  struct Bad {
    std::string path;
    const char* body;  // as sent, so that numbers beyond 64 bits travel as written
    const char* field;
  } bad[] = {
      {servicos, R"({"SERV_NUMERO": 18446744073709551615})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": 9223372036854775808})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": "99999999999999999999"})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": 1e30})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": 1.5})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": "2,5"})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": "nan"})", "SERV_NUMERO"},
      {servicos, R"({"SERV_VALOR": "nan"})", "SERV_VALOR"},
      {servicos, R"({"SERV_VALOR": "inf"})", "SERV_VALOR"},
      {servicos, R"({"SERV_VALOR": "0x10"})", "SERV_VALOR"},
      {servicos, R"({"SERV_VALOR": "1e400"})", "SERV_VALOR"},
      {servicos, R"({"SERV_VALOR": 1e14})", "SERV_VALOR"},
      {servicos, R"({"SERV_VALOR": "12 reais"})", "SERV_VALOR"},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "31/02/2025"})", "SERV_DATA_DOCUMENTO"},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "2025-13-01 00:00:00"})", "SERV_DATA_DOCUMENTO"},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "2025-01-01 99:00:00"})", "SERV_DATA_DOCUMENTO"},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "29/02/2025 10:00"})", "SERV_DATA_DOCUMENTO"},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "2025-04-31T10:00:00-03:00"})", "SERV_DATA_DOCUMENTO"},
      {servicos, R"({"SERV_NUMERO_NOVO": 8})", "SERV_NUMERO_NOVO"},
      {servicos, R"({"SERV_NUMERO": 8, "serv_numero": 9})", "serv_numero"},
      // A member named twice: which value is meant is unknown.
      {servicos, R"({"SERV_NUMERO": 8, "SERV_VALOR": 1, "SERV_NUMERO": 9})", "SERV_NUMERO"},
      {servicos, R"({"SERV_NUMERO": 8, "SERV_TIPOO": "S"})", "SERV_TIPOO"},
      {nfse, R"({"NFSEPROC_DATA": "2025-02-29"})", "NFSEPROC_DATA"},
      {nfse, R"({"NFSEPROC_NSU": "NaN"})", "NFSEPROC_NSU"},
      {config, R"({"CONFIG_HORA_CONSULTA": "25:00:00"})", "CONFIG_HORA_CONSULTA"},
      {config, R"({"CONFIG_PROXY_PORTA": 8080.5})", "CONFIG_PROXY_PORTA"},
      {regra, R"({"CDA_GERA_CODIGO": 2})", "CDA_GERA_CODIGO"},
  };
  auto rows = [&] {
    return json::array({Read("SELECT * FROM SERVICOS WHERE SERV_ID = 80"),
                        Read("SELECT * FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_ID = 80"),
                        Read("SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1"),
                        Read("SELECT * FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_ID = 80")});
  };
  const json before = rows();
  for (const auto& b : bad) {
    SCOPED_TRACE(b.body);
    auto r = service_.Handle("POST", b.path, b.body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body.rfind("ERRO: ", 0), 0u) << r.body;
    EXPECT_NE(r.body.find(b.field), std::string::npos) << r.body;
    EXPECT_EQ(rows(), before);
  }

  // What the columns hold exactly is taken, in the forms the program sends.
  struct Good {
    std::string path;
    const char* body;
    const char* sql;
    json value;
  } good[] = {
      {servicos, R"({"SERV_NUMERO": 2.0})", "SELECT SERV_NUMERO AS V FROM SERVICOS WHERE SERV_ID = 80", 2},
      {servicos, R"({"SERV_NUMERO": " 12 "})", "SELECT SERV_NUMERO AS V FROM SERVICOS WHERE SERV_ID = 80", 12},
      {servicos, R"({"SERV_VALOR": "1,235"})", "SELECT SERV_VALOR AS V FROM SERVICOS WHERE SERV_ID = 80", 1.24},
      {servicos, R"({"SERV_VALOR": 99999999999.994})", "SELECT SERV_VALOR AS V FROM SERVICOS WHERE SERV_ID = 80",
       99999999999.99},
      {servicos, R"({"SERV_DATA_DOCUMENTO": "29/02/2024 23:59"})",
       "SELECT SERV_DATA_DOCUMENTO AS V FROM SERVICOS WHERE SERV_ID = 80", "2024-02-29 23:59:00"},
      {nfse, R"({"NFSEPROC_DATA": "2024-02-29"})", "SELECT NFSEPROC_DATA AS V FROM NFSE_PROCESSAMENTO WHERE NFSEPROC_ID = 80",
       "2024-02-29"},
      {config, R"({"CONFIG_HORA_CONSULTA": "23:59"})",
       "SELECT CONFIG_HORA_CONSULTA AS V FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1", "23:59:00"},
      {regra, R"({"CDA_GERA_CODIGO": false})", "SELECT CDA_GERA_CODIGO AS V FROM CONFIG_GERA_COD_PRODUTO WHERE CDA_ID = 80",
       false},
  };
  for (const auto& g : good) {
    SCOPED_TRACE(g.body);
    auto r = service_.Handle("POST", g.path, g.body);
    ASSERT_TRUE(Success(r)) << r.body;
    EXPECT_EQ(Read(g.sql)[0]["V"], g.value);
  }
}

TEST_F(Service, RefusesMalformedWrites) {
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    int status;
  } cases[] = {
      {"PUT", "TDSViewTrelvano/Trelvano/NAO_EXISTE", R"({"A":1})", 400},
      {"PUT", "TDSViewTrelvano/Trelvano/EMPRESA", "{não é json", 400},
      {"PUT", "TDSViewTrelvano/Trelvano/EMPRESA", R"({"SEM_CAMPOS":1})", 400},
      {"PUT", "TDSViewTrelvano/Trelvano/EMPRESA", R"({"EMP_ID":90,"EMP_RAZAO":"A","EMP_RAZAO":"B"})", 400},
      {"POST", "TDSViewTrelvano/Trelvano/EMPRESA/EMP_ID/", R"({"EMP_RAZAO":"X"})", 400},
      {"POST", "TDSViewTrelvano/Trelvano/EMPRESA/NAO_CAMPO/1/", R"({"EMP_RAZAO":"X"})", 400},
      {"DELETE", "TDSViewTrelvano/Trelvano/SEQUENCIA_ID/SEQ_NOME/GERA_ID_EMPRESA", "", 400},
      {"PATCH", "TDSViewTrelvano/Trelvano/EMPRESA", "{}", 405},
      {"GET", "TDSViewNaoExiste/X/1", "", 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    auto r = service_.Handle(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.body.rfind("ERRO", 0), 0u) << r.body;
  }
  EXPECT_EQ(Read("SELECT COUNT(*) AS N FROM EMPRESA")[0]["N"], 3);
}

TEST_F(Service, DashboardViewsCountTheCompanyRows) {
  // "Now" in Brasília time: the month tiles count the documents' month.
  db_.Execute(
      "INSERT INTO NFE_PROCESSAMENTO (NFPROC_ID, NFPROC_FK_EMPRESA, NFPROC_CHAVE, NFPROC_TIPO, "
      "NFPROC_SITUACAO_NFE, NFPROC_DATA_HORA_GRAVACAO, NFPROC_DATA_EVENTO, NFPROC_REGISTRO_PROCESSADO, "
      "NFPROC_SITUACAO_MANIFESTO, NFPROC_RAZAO_EMIT, NFPROC_FK_USUARIO) VALUES "
      "(1, 1, 'K1', 'N', 1, datetime('now','-3 hours'), datetime('now','-3 hours'), 'P', 'S', 'F1', 2),"
      "(2, 1, 'K2', 'N', 3, datetime('now','-3 hours'), datetime('now','-3 hours'), 'F', 'S', NULL, 2),"
      "(3, 1, 'K3', 'C', 1, datetime('now','-3 hours'), datetime('now','-3 hours'), 'N', 'S', 'T', 1),"
      "(4, 2, 'K4', 'N', 1, '2020-01-01 00:00:00', '2020-01-01 00:00:00', 'F', 'C', NULL, 3);"
      // A note not manifested, an older confirmed one, a CT-e of the month
      // and a cancelled note: one not manifested, two NF-e and one CT-e.
      "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_SIT_MANIFESTO, NFE_SITUACAO, NFE_DATA_EMISSAO) VALUES "
      "(1, 1, 'N', 'S', 'A', datetime('now','-3 hours')), (2, 1, 'N', 'F', 'A', '2020-01-01 00:00:00'), "
      "(3, 1, 'C', 'S', 'A', datetime('now','-3 hours')), (4, 1, 'N', 'S', 'C', datetime('now','-3 hours'));"
      "INSERT INTO NF_SAIDA (NFSAIDA_ID, NFSAIDA_FK_EMPRESA, NFSAIDA_NUMERO, NFSAIDA_DATA_EMISSAO, "
      "NFSAIDA_DATA_HORA) VALUES (1, 1, 120, datetime('now','-3 hours'), '2025-01-01 10:00:00'), "
      "(2, 1, 121, '2020-01-01 00:00:00', '2025-01-02 10:00:00');"
      "INSERT INTO EMPRESA_CONSULTA_SEFAZ VALUES (1, '2025-06-07 08:09:10', 1);");
  struct Case {
    const char* path;
    const char* valor;
  } cases[] = {
      {"TDSViewTrelvanoNFSemManifestar/TrelvanoNFSemManifestar/1", "1"},
      {"TDSViewTrelvanoUltConsulta/TrelvanoUltConsulta/1", "07-06-2025 08:09:10"},
      {"TDSViewTrelvanoUltNFSaida/TrelvanoUltNFSaida/1", "121"},
      {"TDSViewTrelvanoNFEntradaMes/TrelvanoNFEntradaMes/1", "2"},
      {"TDSViewTrelvanoNFSaidaMes/TrelvanoNFSaidaMes/1", "1"},
      {"TDSViewTrelvanoCTeEntradaMes/TrelvanoCTeEntradaMes/1", "1"},
      {"TDSViewTrelvano/getUltimaConsulta/1", "07/06/2025 08:09:10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = Call("GET", c.path);
    ASSERT_EQ(r.status, 200) << r.body;
    auto rows = json::parse(r.body);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["VALOR"], c.valor);
  }
  // Without a row the single-value views answer "[{}]".
  EXPECT_EQ(Call("GET", "TDSViewTrelvanoUltConsulta/TrelvanoUltConsulta/2").body, "[{}]");
  EXPECT_EQ(Call("GET", "TDSViewTrelvano/getUltimaConsulta/3").body, "[{}]");

  auto pend = json::parse(Call("GET", "TDSViewTrelvanoDownloadPendente/TrelvanoDownloadPendente/1").body);
  ASSERT_EQ(pend.size(), 1u);  // the cancelled note (situation 3) is left out
  EXPECT_EQ(pend[0]["NFPROC_CHAVE"], "K1");
  EXPECT_EQ(pend[0]["CTUSU_NOME"], "CLIENTE DEMONSTRACAO");
  EXPECT_EQ(Call("GET", "TDSViewTrelvanoDownloadPendente/TrelvanoDownloadPendente/3").body, "[]");
  EXPECT_EQ(Call("GET", "TDSViewTrelvanoNFEntradaMes/TrelvanoNFEntradaMes/1 OR 1=1").status, 400);
}

// A note of 30/11 23:30 in Brasília time belongs to November on the tiles
// until Brasília's midnight, whatever the zone the server runs in: with the
// server on UTC, from 21:00 Brasília time it is already December there.
TEST_F(Service, TheMonthTilesCountBrasiliaMonth) {
  testsupport::FusoHorario fuso("UTC");
  db_.Execute(
      "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_SIT_MANIFESTO, NFE_SITUACAO, NFE_DATA_EMISSAO) VALUES "
      "(71, 3, 'N', 'S', 'A', '2025-11-30 23:30:00'), (72, 3, 'C', 'S', 'A', '2025-11-30 23:30:00');"
      "INSERT INTO NF_SAIDA (NFSAIDA_ID, NFSAIDA_FK_EMPRESA, NFSAIDA_NUMERO, NFSAIDA_DATA_EMISSAO, "
      "NFSAIDA_DATA_HORA) VALUES (71, 3, 501, '2025-11-30 23:30:00', '2025-11-30 23:31:00');");
  auto utc = [](int d, int h, int n) {
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    tm.tm_mon = 10;  // November; the 31st is the 1st of December
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = n;
    return timegm(&tm);
  };
  struct {
    std::time_t agora;
    const char* valor;
  } casos[] = {
      {utc(30, 12, 0), "1"},   // 30/11 09:00 in Brasília
      {utc(31, 2, 30), "1"},   // 30/11 23:30 in Brasília, 01/12 02:30 on the server
      {utc(31, 2, 59), "1"},   // 30/11 23:59
      {utc(31, 3, 0), "0"},    // 01/12 00:00 in Brasília
  };
  for (const auto& c : casos) {
    service_.SetRelogio([&c] { return c.agora; });
    for (const char* view : {"NFEntradaMes", "CTeEntradaMes", "NFSaidaMes"}) {
      SCOPED_TRACE(std::string(view) + " " + std::to_string(c.agora));
      auto rows = json::parse(Call("GET", std::string("TDSViewTrelvano") + view + "/Trelvano" + view + "/3").body);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].value("VALOR", std::string("0")), c.valor);
    }
  }
  service_.SetRelogio({});
  db_.Execute("DELETE FROM NFE WHERE NFE_ID IN (71, 72); DELETE FROM NF_SAIDA WHERE NFSAIDA_ID = 71;");
}

// The six tiles of the main window for the demo companies, against what the
// demo data holds: the second company's received notes (seven NF-e, one of
// them older, and three CT-e in the same table), its issued notes and its
// queue; the first company has no movement. The month's counts follow the
// seeded dates, which are days before today.
TEST_F(Service, DashboardViewsOnTheDemoData) {
  namespace ids = central::demo_ids;
  auto valor = [&](const std::string& view, int empresa) {
    auto r = Call("GET", "TDSViewTrelvano" + view + "/Trelvano" + view + "/" + std::to_string(empresa));
    EXPECT_EQ(r.status, 200) << r.body;
    auto rows = json::parse(r.body);
    return rows.size() == 1 && rows[0].contains("VALOR") ? rows[0]["VALOR"].get<std::string>() : r.body;
  };
  // The month in Brasília time, as the tiles count it.
  const std::string mes = central::MesCorrente(std::time(nullptr)).first.substr(0, 7);
  // How many of the rows `ids` were issued this month, by their dates.
  auto noMes = [&](const std::string& sql, std::initializer_list<int> ids) {
    int n = 0;
    for (const auto& row : Read(sql))
      if (std::find(ids.begin(), ids.end(), row["ID"].get<int>()) != ids.end() &&
          row["EMISSAO"].get<std::string>().rfind(mes, 0) == 0)
        ++n;
    return std::to_string(n);
  };
  const std::string recebidos = "SELECT NFE_ID AS ID, NFE_DATA_EMISSAO AS EMISSAO FROM NFE WHERE NFE_FK_EMPRESA = 2";
  const std::string nfe = noMes(recebidos, {ids::kNFeHoje, ids::kNFeConfirmada, ids::kNFeCiencia, ids::kNFeRetorno,
                                            ids::kNFeCancelada, ids::kNFeNaoRealizada, ids::kNFeAntiga});
  const std::string cte = noMes(recebidos, {ids::kCTeAberto, ids::kCTeConfirmado, ids::kCTeDesacordo});
  const std::string saida = noMes(
      "SELECT NFSAIDA_ID AS ID, NFSAIDA_DATA_EMISSAO AS EMISSAO FROM NF_SAIDA WHERE NFSAIDA_FK_EMPRESA = 2",
      {9001, 9002, 9003, 9004, 9005});
  // Today's note and today's CT-e are there on any day of the month.
  ASSERT_GE(std::stoi(nfe), 1);
  ASSERT_GE(std::stoi(cte), 1);

  struct Caso {
    const char* view;
    int empresa;
    std::string esperado;
  } casos[] = {
      {"UltConsulta", 2, "[{}]"},  // no consult yet
      // Today's note and the return of industrial processing; the CT-e not
      // manifested is no NF-e.
      {"NFSemManifestar", 2, "2"},
      {"NFEntradaMes", 2, nfe},
      {"CTeEntradaMes", 2, cte},
      {"NFSaidaMes", 2, saida},
      {"UltNFSaida", 2, "1548"},  // today's sale, the last to reach the server
      {"UltConsulta", 1, "[{}]"},
      {"NFSemManifestar", 1, "0"},
      {"NFEntradaMes", 1, "0"},
      {"CTeEntradaMes", 1, "0"},
      {"NFSaidaMes", 1, "0"},
      {"UltNFSaida", 1, "[{}]"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.empresa));
    EXPECT_EQ(valor(c.view, c.empresa), c.esperado);
  }

  // An event of today's CT-e, queued by the download as a row of kind "C"
  // dated by the CT-e's issue, is no further CT-e.
  const auto ctHoje =
      Read("SELECT NFE_CHAVE, NFE_DATA_EMISSAO FROM NFE WHERE NFE_ID = " + std::to_string(ids::kCTeAberto));
  ASSERT_EQ(ctHoje.size(), 1u);
  ASSERT_TRUE(Success(Call("PUT", "TDSViewTrelvano/Trelvano/NFE_PROCESSAMENTO",
                           {{"NFPROC_ID", 9090},
                            {"NFPROC_FK_EMPRESA", 2},
                            {"NFPROC_CHAVE", ctHoje[0]["NFE_CHAVE"]},
                            {"NFPROC_TIPO", "C"},
                            {"NFPROC_SITUACAO_NFE", 1},
                            {"NFPROC_REGISTRO_PROCESSADO", "N"},
                            {"NFPROC_DATA_EVENTO", ctHoje[0]["NFE_DATA_EMISSAO"]},
                            {"NFPROC_SITUACAO_MANIFESTO", "S"},
                            {"NFPROD_COD_EVENTO", "610110"}})));
  EXPECT_EQ(valor("CTeEntradaMes", 2), cte);

  // Once the user confirms today's note in the management window, it is no
  // longer counted as not manifested.
  ASSERT_TRUE(Success(Call("POST", "TDSViewTrelvano/Trelvano/NFE/NFE_ID/" + std::to_string(ids::kNFeHoje) + "/",
                           {{"NFE_SIT_MANIFESTO", "F"}})));
  EXPECT_EQ(valor("NFSemManifestar", 2), "1");
}

TEST_F(Service, NamedMethodsReportsAndUpdatePackage) {
  db_.Execute("INSERT INTO CATEGORIA VALUES (1, 1, 'COMBUSTÍVEL'), (2, 1, ''), (3, 1, NULL), (4, 2, '');");
  auto del = Call("GET", "TDSViewTrelvanoMethodos/deleteCategoria/1");
  EXPECT_TRUE(Success(del)) << del.body;
  // The demo categories (ids from 9001) all have names.
  EXPECT_EQ(Read("SELECT CAT_ID FROM CATEGORIA WHERE CAT_ID < 9000 ORDER BY CAT_ID"),
            json::parse(R"([{"CAT_ID":1},{"CAT_ID":4}])"));

  // A document id that does not exist is refused (the renderers have tests of their own).
  auto report = Call("GET", "TdmReport/getDanfe/10/arquivo");
  EXPECT_EQ(report.status, 404);
  EXPECT_EQ(report.body.find("Sucess:"), std::string::npos);
  EXPECT_NE(report.body.find("não encontrada"), std::string::npos) << report.body;

  EXPECT_EQ(Call("GET", "TDSViewDocumento/GetFile").status, 404);
  std::filesystem::create_directories(dir_.path() / "updates");
  std::ofstream(dir_.path() / "updates" / "Atualizacao.zip", std::ios::binary) << std::string("PK\x03\x04zip", 7);
  auto pkg = Call("GET", "TDSViewDocumento/GetFile");
  ASSERT_EQ(pkg.status, 200);
  EXPECT_EQ(platform::DecodeBase64(json::parse(pkg.body)["UPDATE"].get<std::string>()), std::string("PK\x03\x04zip", 7));
}

TEST(CentralProcess, StartsSeedsOnceAndStopsCleanly) {
  testsupport::CentralServer server;
  EXPECT_TRUE(std::filesystem::exists(server.caFile()));
  EXPECT_TRUE(std::filesystem::exists(server.dataDir() / "central.db"));
  EXPECT_EQ(server.Stop(), 0);

  central::CentralDatabase db(server.dataDir() / "central.db");
  central::SeedDemoData(db);  // a seeded database is left as it is
  EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM EMPRESA")[0]["N"], 3);
  EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM CT_USUARIO")[0]["N"], 3);
  EXPECT_EQ(db.Query("SELECT COUNT(*) AS N FROM OPCAO_PROGRAMA")[0]["N"], 12);
}

}  // namespace
