/*
 * Tests TRestEntityTrelvano against the central server prepared by CentralClientTest, checking the
 * strings its calls return rather than any exception. Each write follows a fixed order: getID
 * draws a key, put inserts the appended row, post updates by key value(s), and Delete removes it.
 * Success is judged by HasSucess, and failures are strings with fixed prefixes such as "ERRO. " or
 * "ERRO GET: ". The fixture's home_ holds servidor.ini, and entities built after it is rewritten
 * with PORTA=1 reach a port where nothing answers.
 */
#include "server/RestEntityTrelvano.h"

#include <chrono>
#include <future>
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "server/CNUtils.h"
#include "platform/HttpsClient.h"
#include "support/ServidorParado.h"
#include "tests/server/CentralClientFixture.h"

using platform::TFieldType;
using platform::TMemTable;

namespace {

class RestEntity : public CentralClientTest {};

TEST_F(RestEntity, GetIdDrawsFromServerSequences) {
  // Empty table and key names are enough here, since getID only needs a sequence name.
  TRestEntityTrelvano e("", "", false);
  int a = e.getID("GERA_ID_SERVICOS");
  // The two names differ only in case, yet b must follow a, so both draw from one sequence: a = 7
  // gives b = 8.
  int b = e.getID("gera_id_servicos");  // the name is sent in upper case
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
  // An unknown sequence gives -1, also right after a successful call.
  EXPECT_EQ(e.getID("GERA_ID_NAO_EXISTE"), -1);
  // A fresh entity with an empty sequence name also gives -1, so a failed call returns -1 even
  // with no earlier call.
  EXPECT_EQ(TRestEntityTrelvano("", "", false).getID(""), -1);
}

TEST_F(RestEntity, InsertAndUpdateFollowTheCallingOrder) {
  TRestEntityTrelvano perfil("PERFIL_USUARIO", "PERF_ID", false);
  TMemTable t;
  Declare(t, {{"PERF_ID", TFieldType::ftInteger},
              {"PERF_DESCRICAO", TFieldType::ftString},
              {"PERF_FK_EMPRESA", TFieldType::ftInteger}});
  // WHERE 1=2 matches no row, so the reply is "[]" and t holds zero records but keeps its declared
  // columns for the Append below.
  EXPECT_EQ(perfil.get(t, "SELECT * FROM PERFIL_USUARIO P WHERE 1=2 "), "[]");
  EXPECT_EQ(t.RecordCount(), 0);
  // The key comes from the server's sequence before the row is built, because put sends PERF_ID as
  // part of the row.
  int id = perfil.getID("S_PERFIL_USUARIO");
  ASSERT_GT(id, 3);  // after the demo profiles
  t.Append();
  t.FieldByName("PERF_ID").SetAsInteger(id);
  t.FieldByName("PERF_DESCRICAO").SetAsString("COMPRAS");
  t.FieldByName("PERF_FK_EMPRESA").SetAsInteger(1);
  t.Post();
  EXPECT_TRUE(HasSucess(perfil.put(t)));

  TMemTable rights;
  Declare(rights, {{"PUD_FK_PERFIL_USUARIO", TFieldType::ftInteger},
                   {"PUD_FK_OPCAO_PROGRAMA", TFieldType::ftInteger},
                   {"PUD_PERMISSAO_ACESSAR", TFieldType::ftString},
                   {"PUD_PERMISSAO_EDITAR", TFieldType::ftString}});
  // The rights rows point at the profile inserted above, so this put must come after perfil.put.
  TRestEntityTrelvano direito("PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO", false);
  rights.Append();
  rights.FieldByName("PUD_FK_PERFIL_USUARIO").SetAsInteger(id);
  rights.FieldByName("PUD_FK_OPCAO_PROGRAMA").SetAsInteger(2);
  rights.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString("S");
  rights.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString("N");
  rights.Post();
  EXPECT_TRUE(HasSucess(direito.put(rights)));

  // The four-argument form takes a second key field, so post below needs both values: profile id
  // and program option.
  TRestEntityTrelvano twoKeys("PERFIL_USUARIO_DIREITO", "PUD_FK_PERFIL_USUARIO", "PUD_FK_OPCAO_PROGRAMA", false);
  twoKeys.get(rights, TCNUtils::adjustParameter("SELECT * FROM PERFIL_USUARIO_DIREITO WHERE PUD_FK_PERFIL_USUARIO = " +
                                                std::to_string(id)));
  ASSERT_EQ(rights.RecordCount(), 1);
  rights.Edit();
  rights.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString("S");
  rights.Post();
  EXPECT_TRUE(HasSucess(twoKeys.post(rights, std::to_string(id), "2")));
  // Option 3 was never inserted for this profile, so an update matching no row is reported without
  // success.
  EXPECT_FALSE(HasSucess(twoKeys.post(rights, std::to_string(id), "3")));  // no such right

  t.Edit();
  t.FieldByName("PERF_DESCRICAO").SetAsString("COMPRAS E FISCAL");
  t.Post();
  EXPECT_TRUE(HasSucess(perfil.post(t, std::to_string(id))));
  // Re-reading through the server shows that post stored the edit and did not only change the
  // local table.
  perfil.get(t, "SELECT * FROM dbo.PERFIL_USUARIO WHERE PERF_ID = " + std::to_string(id));
  EXPECT_EQ(t.FieldByName("PERF_DESCRICAO").AsString(), "COMPRAS E FISCAL");
  EXPECT_TRUE(HasSucess(perfil.Delete(t, std::to_string(id))));
  // The row is already gone, so a second Delete of the same key must fail.
  EXPECT_FALSE(HasSucess(perfil.Delete(t, std::to_string(id))));
}

TEST_F(RestEntity, DashboardViewsAndPendingDownloads) {
  TRestEntityTrelvano writer("NFE_PROCESSAMENTO", "NFPROC_ID", false);
  TMemTable row;
  Declare(row, {{"NFPROC_ID", TFieldType::ftInteger},
                {"NFPROC_FK_EMPRESA", TFieldType::ftInteger},
                {"NFPROC_CHAVE", TFieldType::ftString},
                {"NFPROC_TIPO", TFieldType::ftString},
                {"NFPROC_SITUACAO_NFE", TFieldType::ftInteger},
                {"NFPROC_DATA_HORA_GRAVACAO", TFieldType::ftDateTime},
                {"NFPROC_REGISTRO_PROCESSADO", TFieldType::ftString},
                {"NFPROC_SITUACAO_MANIFESTO", TFieldType::ftString},
                {"NFPROC_FK_USUARIO", TFieldType::ftInteger}});
  row.Append();
  // The processing row is the one getDownloadPendente must list at the end of the test.
  row.FieldByName("NFPROC_ID").SetAsInteger(writer.getID("GERA_ID_PROCESSAMENTO"));
  row.FieldByName("NFPROC_FK_EMPRESA").SetAsInteger(1);
  row.FieldByName("NFPROC_CHAVE").SetAsString("35250111222333000181550010000000011000000011");
  row.FieldByName("NFPROC_TIPO").SetAsString("N");
  row.FieldByName("NFPROC_SITUACAO_NFE").SetAsInteger(1);
  row.FieldByName("NFPROC_DATA_HORA_GRAVACAO").SetAsDateTime(platform::Now());
  row.FieldByName("NFPROC_REGISTRO_PROCESSADO").SetAsString("F");
  row.FieldByName("NFPROC_SITUACAO_MANIFESTO").SetAsString("S");
  row.FieldByName("NFPROC_FK_USUARIO").SetAsInteger(2);
  row.Post();
  ASSERT_TRUE(HasSucess(writer.put(row)));
  // A received NF-e of an earlier month, not manifested yet.
  TRestEntityTrelvano notas("NFE", "NFE_ID", false);
  TMemTable nota;
  Declare(nota, {{"NFE_ID", TFieldType::ftInteger},
                 {"NFE_FK_EMPRESA", TFieldType::ftInteger},
                 {"NFE_TIPO", TFieldType::ftString},
                 {"NFE_SITUACAO", TFieldType::ftString},
                 {"NFE_SIT_MANIFESTO", TFieldType::ftString},
                 {"NFE_DATA_EMISSAO", TFieldType::ftDateTime}});
  nota.Append();
  nota.FieldByName("NFE_ID").SetAsInteger(501);
  nota.FieldByName("NFE_FK_EMPRESA").SetAsInteger(1);
  nota.FieldByName("NFE_TIPO").SetAsString("N");
  nota.FieldByName("NFE_SITUACAO").SetAsString("A");
  nota.FieldByName("NFE_SIT_MANIFESTO").SetAsString("S");
  // The emission date lies in an earlier month, so the per-month counters below stay "0" while the
  // not-manifested count sees this note as "1".
  nota.FieldByName("NFE_DATA_EMISSAO").SetAsDateTime(platform::EncodeDate(2020, 1, 2));
  nota.Post();
  ASSERT_TRUE(HasSucess(notas.put(nota)));

  struct Case {
    TURLPainelPrincipal view;
    const char* value;
  } cases[] = {{TURLPainelPrincipal::tUrlPNotasSemManifestar, "1"},
               {TURLPainelPrincipal::tUrlPDatUltimaConsulta, "[{}]"},
               {TURLPainelPrincipal::tUrlPUltNFSaidaIntegrada, "[{}]"},
               {TURLPainelPrincipal::tUrlPQtdeEntradaMes, "0"},
               {TURLPainelPrincipal::tUrlPQtdeSaidaMes, "0"},
               {TURLPainelPrincipal::tUrlPCTeEntradaMes, "0"}};
  for (const auto& c : cases) {
    // Names the view's path in any failure message, since every case runs the same assertions.
    SCOPED_TRACE(URLPainelPrincipalPath(c.view));
    TRestEntityTrelvano e(c.view);
    TMemTable v;
    Declare(v, {{"VALOR", TFieldType::ftString}});
    // "1" is the company the rows above were written for (NFPROC_FK_EMPRESA and NFE_FK_EMPRESA set
    // to 1).
    EXPECT_EQ(e.getInfoPainelPrincipal(v, "1"), c.value);
  }

  TRestEntityTrelvano pend(TURLPainelPrincipal::tURLDownloadPendente);
  TMemTable list;
  auto reply = pend.getDownloadPendente(list, "1");
  // On failure the raw reply is printed, which holds the server's error text.
  ASSERT_EQ(list.RecordCount(), 1) << reply;
  EXPECT_EQ(list.FieldByName("NFPROC_CHAVE").AsString(), "35250111222333000181550010000000011000000011");
  // CTUSU_NOME is not a column of the inserted row, so the list also carries user data for
  // NFPROC_FK_USUARIO.
  EXPECT_EQ(list.FieldByName("CTUSU_NOME").AsString(), "CLIENTE DEMONSTRACAO");

  // Server down: the wrapped texts of the facade.
  std::ofstream(home_.path() / "servidor.ini") << "[SERVIDOR]\nHOST=localhost\nPORTA=1\nTIMEOUT=3000\n";
  // Built after servidor.ini points at port 1, so this entity cannot reach the server.
  TRestEntityTrelvano down(TURLPainelPrincipal::tUrlPNotasSemManifestar);
  TMemTable v;
  Declare(v, {{"VALOR", TFieldType::ftString}});
  // rfind(prefix, 0) == 0 is a starts-with test, because the text after the prefix comes from the
  // HTTP stack.
  EXPECT_EQ(down.getInfoPainelPrincipal(v, "1").rfind("ERRO GET: [TRest][get] ", 0), 0u);
  TRestEntityTrelvano downList(TURLPainelPrincipal::tURLDownloadPendente);
  EXPECT_EQ(downList.getDownloadPendente(list, "1").rfind("ERRO. ", 0), 0u);
  // getID reports an unreachable server the same way as an unknown sequence: -1.
  EXPECT_EQ(downList.getID("GERA_ID_PROCESSAMENTO"), -1);
}

TEST_F(RestEntity, NamedPathsAndAnEmptyPath) {
  // With an empty path no REST connection is made, so each call fails on its own: get with an
  // "ERRO" text, getID with -1, getFileUpdate with "".
  TRestEntityTrelvano none("", false);
  EXPECT_EQ(none.rest(), nullptr);
  TMemTable t;
  EXPECT_EQ(none.get(t, "SELECT 1").rfind("ERRO", 0), 0u);
  EXPECT_EQ(none.getID("GERA_ID_EMPRESA"), -1);
  EXPECT_EQ(none.getFileUpdate(), "");

  TRestEntityTrelvano categoria("TDSViewTrelvanoMethodos/deleteCategoria", false);
  EXPECT_TRUE(HasSucess(categoria.deleteCategoria("1")));
  TRestEntityTrelvano danfe("TdmReport/getDanfe", false);
  // A refused rendering carries the server's reason after the facade's prefix.
  const std::string recusa = danfe.getDanfe("1", "arquivo");
  EXPECT_EQ(recusa.rfind("ERRO AO TRAZER DANFE ERRO: ", 0), 0u) << recusa;
  EXPECT_EQ(recusa.find("Sucess:"), std::string::npos);
  TRestEntityTrelvano relatorio("TdmReport/GetRelatorioSimples", false);
  const std::string semNotas = relatorio.getRelatorioConfirmadas("1", "rel", "SELECT 1 AS X", "01.01.2025", "31.01.2025");
  EXPECT_EQ(semNotas.rfind("ERRO AO TRAZER RELATÓRIO ERRO: ", 0), 0u) << semNotas;
  TRestEntityTrelvano ultima("TDSViewTrelvano/getUltimaConsulta", false);
  TMemTable v;
  Declare(v, {{"VALOR", TFieldType::ftString}});
  EXPECT_EQ(ultima.getUiltmaConsulta(v, "1"), "[{}]");
}

// Eight threads each insert 15 rows, each row with its own entity and table, so only the server's
// sequence keeps keys apart.
TEST_F(RestEntity, ConcurrentInsertsGetDistinctIdsAndLoseNoRow) {
  constexpr int kThreads = 8, kRows = 15;
  std::mutex m;
  std::set<int> ids;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (int th = 0; th < kThreads; ++th) {
    threads.emplace_back([&, th] {
      for (int i = 0; i < kRows; ++i) {
        TRestEntityTrelvano e("CONFIGURACAO_NSU", "CONFIG_NSU_ID", false);
        TMemTable t;
        t.FieldDefs().Add("CONFIG_NSU_ID", TFieldType::ftInteger);
        t.FieldDefs().Add("CONFIG_NSU_FK_EMP", TFieldType::ftInteger);
        t.FieldDefs().Add("CONFIG_NSU_NUMERO", TFieldType::ftFloat);
        t.Open();
        int id = e.getID("GERA_ID_CONFIG_NSU");
        t.Append();
        t.FieldByName("CONFIG_NSU_ID").SetAsInteger(id);
        t.FieldByName("CONFIG_NSU_FK_EMP").SetAsInteger(2);
        // Each row gets a distinct number, e.g. thread 3, row 4 gives 3004.
        t.FieldByName("CONFIG_NSU_NUMERO").SetAsFloat(th * 1000 + i);
        t.Post();
        auto reply = e.put(t);
        // The set and the failure list are shared by all threads, so they are changed only under
        // the lock.
        std::lock_guard<std::mutex> lock(m);
        ids.insert(id);
        if (!HasSucess(reply)) failures.push_back(reply);
      }
    });
  }
  for (auto& t : threads) t.join();
  // The streamed message is evaluated only when the check fails, so front() is read only when the
  // list is not empty.
  EXPECT_TRUE(failures.empty()) << failures.front();
  // 8 × 15 = 120 distinct keys means no two inserts drew the same id.
  EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kRows));
  EXPECT_EQ(ids.count(-1), 0u);
  TRestEntityTrelvano reader("", "", false);
  TMemTable n;
  // The count must be exactly 120, so the database must start with no CONFIGURACAO_NSU rows for
  // company 2.
  reader.get(n, "SELECT COUNT(*) AS N FROM dbo.CONFIGURACAO_NSU WHERE CONFIG_NSU_FK_EMP = 2");
  EXPECT_EQ(n.FieldByName("N").AsInteger(), kThreads * kRows);
}

}  // namespace

namespace {

// A server that takes the connection and never answers, and one that is not
// there: the failure texts are the Portuguese ones of the HTTP stack, never
// libcurl's English ("Connection timed out after 1501 milliseconds").
TEST_F(RestEntity, FailuresOfTheConnectionArePortuguese) {
  // ServidorParado takes the connection and never answers, so the request can end only by the
  // client's time-out.
  testsupport::ServidorParado parado;
  parado.WriteClientSettings(home_.path(), 800);
  TMemTable t;
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(TRestEntityTrelvano("", "", false).get(t, "SELECT 1"),
            "ERRO. TimeOut de Requisição (servidor localhost:" + std::to_string(parado.Porta()) + ")");
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
  // Nothing listens on port 1, which gives the connection-failure text instead of the time-out
  // one.
  std::ofstream(home_.path() / "servidor.ini") << "[SERVIDOR]\nHOST=localhost\nPORTA=1\nTIMEOUT=3000\n";
  EXPECT_EQ(TRestEntityTrelvano("", "", false).get(t, "SELECT 1"),
            "ERRO. Conexão com o Servidor falhou (servidor localhost:1)");
}

// A stop set for the calling thread (a window's "Parar") ends a request the
// server never answers at once, long before its time-out of a minute.
TEST_F(RestEntity, AThreadsStopEndsItsRequest) {
  testsupport::ServidorParado parado;
  parado.WriteClientSettings(home_.path(), 60000);
  std::atomic<bool> parada{false};
  std::atomic<bool> enviando{false};
  auto resposta = std::async(std::launch::async, [&] {
    // The guard ties the flag parada to this thread, so setting it ends the request being made
    // here.
    platform::TParadaDaThread guarda(&parada);
    TMemTable t;
    // Set just before the call, so the main thread raises the stop only once the request is under
    // way.
    enviando = true;
    return TRestEntityTrelvano("", "", false).get(t, "SELECT 1");
  });
  while (!enviando) std::this_thread::yield();
  const auto inicio = std::chrono::steady_clock::now();
  parada = true;
  ASSERT_EQ(resposta.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The server never answers, so a reply within 3 s can only come from the stop and not from the
  // minute-long time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
  EXPECT_EQ(resposta.get().rfind("ERRO. ", 0), 0u);
}

}  // namespace
