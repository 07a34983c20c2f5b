// The stand-in's HTTPS layer against clients that misbehave: idle and
// trickling connections, long request lines, large bodies, queries that run
// too long or whose client went away, and the short life of rendered files.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "RawHttpsClient.h"
#include "central/CentralDatabase.h"
#include "platform/Base64.h"
#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "support/CentralServer.h"
#include "support/PicoDeMemoria.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using testcentral::RawHttpsClient;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kEmpresa1 = "SELECT EMP_ID, EMP_RAZAO FROM EMPRESA WHERE EMP_ID = 1";
// A read that would run for minutes: seven copies of the 27 states joined.
const std::string kSlowRead = "SELECT COUNT(*) AS N FROM UF A, UF B, UF C, UF D, UF E, UF F, UF G";

// One normal read on a fresh connection; the reply and how long it took.
std::pair<RawHttpsClient::Reply, milliseconds> TimedRead(int port, const std::string& sql) {
  auto start = Clock::now();
  RawHttpsClient c(port);
  c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(sql)));
  auto reply = c.Read();
  return {reply, std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

TEST(CentralHttp, IdleAndTricklingClientsNeitherHoldWorkersNorStayForever) {
  testsupport::CentralServer server(true, {"--threads", "2", "--header-timeout", "2"});
  const int port = server.port();
  std::vector<std::unique_ptr<RawHttpsClient>> silent, handshaken, keptAlive, halfLine, halfHead, halfBody;
  // Silent sockets by the hundred, as a port scan or a crowd of stale
  // clients leaves them (most of them give way to the newer ones below: an
  // address keeps so many connections that showed no credentials).
  for (int i = 0; i < 300; ++i) silent.push_back(std::make_unique<RawHttpsClient>(port, false));
  for (int i = 0; i < 12; ++i) {
    // One request answered, then the connection is kept open and idle.
    keptAlive.push_back(std::make_unique<RawHttpsClient>(port));
    keptAlive.back()->Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kEmpresa1)));
    ASSERT_EQ(keptAlive.back()->Read().status, 200);
    // Connected, no TLS at all.
    silent.push_back(std::make_unique<RawHttpsClient>(port, false));
    // TLS done, nothing sent.
    handshaken.push_back(std::make_unique<RawHttpsClient>(port));
    // Part of the request line.
    halfLine.push_back(std::make_unique<RawHttpsClient>(port));
    halfLine.back()->Send("GET /datasnap/rest/TDSViewTrelvano/Trel");
    // The request line and part of the headers.
    halfHead.push_back(std::make_unique<RawHttpsClient>(port));
    halfHead.back()->Send("GET " + RawHttpsClient::SqlPath(kEmpresa1) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthor");
    // A whole head and part of its body.
    halfBody.push_back(std::make_unique<RawHttpsClient>(port));
    halfBody.back()->Send("PUT /datasnap/rest/TDSViewTrelvano/Trelvano/UF HTTP/1.1\r\nAuthorization: " +
                          RawHttpsClient::Auth() + "\r\nContent-Length: 100\r\n\r\n{\"UF_");
  }

  // Nearly four hundred connections that owe the server something, two workers: a normal
  // request is answered at once.
  auto [reply, took] = TimedRead(port, kEmpresa1);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(json::parse(reply.body)[0]["EMP_ID"], 1);
  EXPECT_LT(took, seconds(1));

  // After the header time-out each of them is dropped; the ones that sent
  // part of a request are told why first.
  for (auto* group : {&halfLine, &halfHead, &halfBody}) {
    for (auto& c : *group) {
      auto r = c->Read(seconds(15));
      EXPECT_EQ(r.status, 408) << r.head;
      EXPECT_NE(r.body.find("tempo esgotado"), std::string::npos) << r.body;
      EXPECT_TRUE(c->EndsWithin(seconds(15)));
    }
  }
  for (auto* group : {&silent, &handshaken, &keptAlive})
    for (auto& c : *group) EXPECT_TRUE(c->EndsWithin(seconds(15)));

  // Nothing of the half-sent body was written.
  auto after = TimedRead(port, "SELECT COUNT(*) AS N FROM UF");
  EXPECT_EQ(json::parse(after.first.body)[0]["N"], 27);
}

TEST(CentralHttp, OneConnectionServesManyRequestsInOrder) {
  testsupport::CentralServer server(true, {"--threads", "2"});
  RawHttpsClient c(server.port());
  for (int i = 1; i <= 60; ++i) {
    int id = 1 + i % 3;
    c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath("SELECT EMP_ID FROM EMPRESA WHERE EMP_ID = " + std::to_string(id))));
    auto r = c.Read();
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)[0]["EMP_ID"], id);
    EXPECT_EQ(r.head.find("Connection: close"), std::string::npos);
  }
  // Two requests sent together are answered in their order.
  c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath("SELECT EMP_ID FROM EMPRESA WHERE EMP_ID = 3")) +
         RawHttpsClient::Get(RawHttpsClient::SqlPath("SELECT EMP_ID FROM EMPRESA WHERE EMP_ID = 2")));
  EXPECT_EQ(json::parse(c.Read().body)[0]["EMP_ID"], 3);
  EXPECT_EQ(json::parse(c.Read().body)[0]["EMP_ID"], 2);
  // A client that asks for it gets the connection closed after the reply.
  c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kEmpresa1), "Connection: close\r\n"));
  auto last = c.Read();
  EXPECT_EQ(last.status, 200);
  EXPECT_NE(last.head.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(c.EndsWithin(seconds(10)));
}

TEST(CentralHttp, RequestLinesOfSixtyFourKilobytesAreServed) {
  testsupport::CentralServer server(true, {"--threads", "2"});
  // The outgoing-note search with a long list of keys, as the program sends it.
  auto inList = [](size_t keys) {
    std::string sql = "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_CNPJ IN (";
    for (size_t i = 0; i < keys; ++i) sql += (i ? "," : "") + std::string("'") + std::to_string(10000000000000 + i) + "'";
    return sql + ") OR EMP_ID = 1";
  };
  std::string longSql = inList(3000);
  auto longPath = RawHttpsClient::SqlPath(longSql);
  ASSERT_GT(longPath.size(), 64u * 1024);
  auto [reply, took] = TimedRead(server.port(), longSql);
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(json::parse(reply.body)[0]["N"], 1);

  // Beyond the limit: a clear 414, and the server goes on.
  RawHttpsClient huge(server.port());
  huge.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(inList(8000))));
  auto refused = huge.Read();
  EXPECT_EQ(refused.status, 414);
  EXPECT_NE(refused.body.find("limite"), std::string::npos) << refused.body;
  EXPECT_EQ(TimedRead(server.port(), kEmpresa1).first.status, 200);
}

TEST(CentralHttp, BodiesUpToTheLimitAreStoredAndLargerOnesRefused) {
  testsupport::CentralServer server(true, {"--threads", "2"});
  // Requests a little over the 256 KB the server reads at one turn, sent at
  // once: their end sits in the TLS buffer, where the socket does not show
  // it, and must still be read.
  for (size_t total : {(256u << 10) + 1, (256u << 10) + 100, (256u << 10) + 1500, (512u << 10) + 40}) {
    SCOPED_TRACE(total);
    std::string record = json{{"SERV_ID", 70}, {"SERV_FK_EMPRESA", 1},
                               {"SERV_XML", platform::EncodeBase64(std::string(180u << 10, 'x'))}}.dump();
    auto head = [&](size_t length) {
      return "PUT /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS HTTP/1.1\r\nAuthorization: " + RawHttpsClient::Auth() +
             "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    size_t pad = total - head(total).size() - record.size();
    record += std::string(pad, ' ');  // blanks after the object are valid JSON
    ASSERT_EQ(head(record.size()).size() + record.size(), total);
    RawHttpsClient c(server.port());
    c.Send(head(record.size()) + record);
    auto r = c.Read(seconds(30));
    EXPECT_EQ(r.status, 200) << r.body;
    c.Send("DELETE /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS/SERV_ID/70 HTTP/1.1\r\nAuthorization: " +
           RawHttpsClient::Auth() + "\r\n\r\n");
    EXPECT_EQ(c.Read().status, 200);
  }

  // An XML column of 45 MB: 60 MB of JSON, under the 64 MB limit.
  std::string xml(45u * 1024 * 1024, 'x');
  std::mt19937 rnd(7);
  for (auto& ch : xml) ch = static_cast<char>('a' + rnd() % 26);
  std::string record = json{{"SERV_ID", 90}, {"SERV_FK_EMPRESA", 1}, {"SERV_XML", platform::EncodeBase64(xml)}}.dump();
  ASSERT_GT(record.size(), 59u * 1024 * 1024);
  {
    RawHttpsClient c(server.port());
    c.Send("PUT /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS HTTP/1.1\r\nAuthorization: " + RawHttpsClient::Auth() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(record.size()) + "\r\n\r\n");
    c.Send(record);
    // Its write takes 45 s under the thread sanitizer on a busy machine: the
    // wait only guards against a server that never answers.
    auto r = c.Read(seconds(120));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_NE(r.body.find("Sucess:"), std::string::npos);
  }
  auto stored = TimedRead(server.port(), "SELECT LEN(SERV_XML) AS N FROM SERVICOS WHERE SERV_ID = 90").first;
  EXPECT_EQ(json::parse(stored.body)[0]["N"], xml.size());

  // One byte over the limit is refused from its head on, with a reason the
  // client can read although it is still sending.
  RawHttpsClient big(server.port());
  big.Send("PUT /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS HTTP/1.1\r\nAuthorization: " + RawHttpsClient::Auth() +
           "\r\nContent-Length: " + std::to_string(64u * 1024 * 1024 + 1) + "\r\n\r\n" + std::string(64 * 1024, ' '));
  auto r = big.Read();
  EXPECT_EQ(r.status, 413);
  EXPECT_NE(r.body.find("64 MB"), std::string::npos) << r.body;
  EXPECT_TRUE(big.EndsWithin(seconds(10)));
  EXPECT_EQ(TimedRead(server.port(), kEmpresa1).first.status, 200);
}

TEST(CentralHttp, QueriesStopAtTheTimeLimitOrWhenTheClientLeaves) {
  {
    testsupport::CentralServer server(true, {"--threads", "1", "--query-timeout", "1"});
    auto [reply, took] = TimedRead(server.port(), kSlowRead);
    EXPECT_EQ(reply.status, 503);
    EXPECT_NE(reply.body.find("tempo limite de 1 s"), std::string::npos) << reply.body;
    EXPECT_LT(took, seconds(20));
  }
  {
    // One worker and a generous limit: only giving up on the departed
    // client frees the worker for the next one.
    testsupport::CentralServer server(true, {"--threads", "1", "--query-timeout", "120"});
    {
      RawHttpsClient leaving(server.port());
      leaving.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kSlowRead)));
    }
    auto [reply, took] = TimedRead(server.port(), kEmpresa1);
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_LT(took, seconds(20));
  }
}

// Typed text goes into LIKE. A match takes time in proportion to text x
// pattern, never more: 40 "a" against ten "%a" and a "%b" answers at once
// (a backtracking match tries some 10^9 ways). And the time limit holds
// inside one LIKE: two million characters against a pattern of a hundred
// thousand (hours of comparisons, however fast the machine) end at the
// limit, and the worker serves the next read.
TEST(CentralHttp, LikeAnswersWithinTheTimeLimit) {
  testsupport::CentralServer server(true, {"--threads", "1", "--query-timeout", "2"});
  std::string padrao;
  for (int i = 0; i < 10; ++i) padrao += "%a";
  padrao += "%b";
  const std::string texto(40, 'a');
  for (const auto& [sujeito, n] : {std::pair{texto, 0}, std::pair{texto + "b", 1}, std::pair{"b" + texto, 0}}) {
    SCOPED_TRACE(sujeito);
    auto [reply, took] = TimedRead(
        server.port(), "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_ID = 1 AND '" + sujeito + "' LIKE '" + padrao + "'");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(json::parse(reply.body)[0]["N"], n);
    EXPECT_LT(took, seconds(2));
  }

  // Each REPLACE makes every "a" ten: the statement stays short.
  const auto vezesDezMil = [](const std::string& s) {
    std::string e = "'" + s + "'";
    for (int i = 0; i < 4; ++i) e = "REPLACE(" + e + ", 'a', 'aaaaaaaaaa')";
    return e;
  };
  auto [reply, took] = TimedRead(server.port(), "SELECT COUNT(*) AS N FROM EMPRESA WHERE EMP_ID = 1 AND " +
                                                    vezesDezMil(std::string(200, 'a')) + " LIKE " +
                                                    vezesDezMil("%" + std::string(10, 'a') + "b"));
  EXPECT_EQ(reply.status, 503);
  EXPECT_NE(reply.body.find("tempo limite de 2 s"), std::string::npos) << reply.body;
  EXPECT_LT(took, seconds(6));
  EXPECT_EQ(TimedRead(server.port(), kEmpresa1).first.status, 200);
}

// Waits (without polling) until `file` is deleted from its folder.
bool DeletedWithin(const std::filesystem::path& file, milliseconds timeout) {
  int fd = inotify_init1(IN_CLOEXEC);
  int wd = inotify_add_watch(fd, file.parent_path().c_str(), IN_DELETE);
  auto deadline = Clock::now() + timeout;
  bool gone = !std::filesystem::exists(file);
  while (!gone && wd >= 0) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[4096];
    [[maybe_unused]] auto n = read(fd, buf, sizeof buf);
    gone = !std::filesystem::exists(file);
  }
  close(fd);
  return gone;
}

TEST(CentralHttp, RenderedFilesAreServedForTheirLifetimeAndThenRemoved) {
  testsupport::CentralServer server(true, {"--temp-lifetime", "4"});
  auto temp = server.dataDir() / "Documents" / "Temp";
  const std::string pdf = "%PDF-1.4 relatório\n";
  std::ofstream(temp / "danfe-10.pdf", std::ios::binary) << pdf;

  // Without credentials, refused; fetched by the program, with them.
  {
    RawHttpsClient anonimo(server.port());
    anonimo.Send("GET /Documents/Temp/danfe-10.pdf HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(anonimo.Read().status, 401);
  }
  RawHttpsClient c(server.port());
  c.Send(RawHttpsClient::Get("/Documents/Temp/danfe-10.pdf"));
  auto r = c.Read();
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body, pdf);
  EXPECT_NE(r.head.find("application/pdf"), std::string::npos);

  // Nothing outside the folder.
  for (const char* path : {"/Documents/Temp/../central.db", "/Documents/Temp/%2e%2e/central.db",
                           "/Documents/Temp/%2e%2e%2ftls%2fserver-key.pem", "/Documents/Temp/"}) {
    SCOPED_TRACE(path);
    c.Send(RawHttpsClient::Get(path));
    EXPECT_EQ(c.Read().status, 404);
  }

  // Past its lifetime a file is no longer served, and it is gone.
  std::filesystem::last_write_time(temp / "danfe-10.pdf",
                                   std::filesystem::file_time_type::clock::now() - seconds(5));
  c.Send(RawHttpsClient::Get("/Documents/Temp/danfe-10.pdf"));
  EXPECT_EQ(c.Read().status, 404);
  EXPECT_FALSE(std::filesystem::exists(temp / "danfe-10.pdf"));

  // Nobody asks for this one: the server removes it by itself.
  std::ofstream(temp / "relatorio.xlsx", std::ios::binary) << "PK";
  EXPECT_TRUE(DeletedWithin(temp / "relatorio.xlsx", seconds(30)));
}

TEST(CentralHttp, ARenderedDanfeIsServedOnlyWithCredentialsUntilItsTimeIsOver) {
  testsupport::CentralServer server(true, {"--temp-lifetime", "3"});
  RawHttpsClient c(server.port());
  c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(
      "SELECT MIN(N.NFE_ID) AS ID FROM NFE N JOIN NFE_XML X ON X.NFEXML_FK_NFE = N.NFE_ID WHERE N.NFE_TIPO = 'N'")));
  auto id = json::parse(c.Read().body)[0]["ID"];
  ASSERT_TRUE(id.is_number()) << id;
  c.Send(RawHttpsClient::Get("/datasnap/rest/TdmReport/getDanfe/" + std::to_string(id.get<long long>()) + "/VIDA"));
  auto rendered = c.Read(seconds(60));
  ASSERT_NE(rendered.body.find("Sucess:"), std::string::npos) << rendered.body;
  auto from = rendered.body.find("/Documents/Temp/");
  ASSERT_NE(from, std::string::npos) << rendered.body;
  std::string path = rendered.body.substr(from, rendered.body.find("VIDA-nfe.pdf", from) + 12 - from);
  const auto file = server.dataDir() / path.substr(1);
  ASSERT_TRUE(std::filesystem::exists(file)) << file;

  // The program's request, with the credentials; none, or wrong ones, are refused.
  c.Send(RawHttpsClient::Get(path));
  auto pdf = c.Read();
  ASSERT_EQ(pdf.status, 200) << pdf.body;
  EXPECT_EQ(pdf.body.rfind("%PDF-", 0), 0u);
  for (const std::string& auth :
       {std::string(), "Authorization: Basic " + platform::EncodeBase64("Q_ZUVOKEXTIRNDPWL_4702:x") + "\r\n"}) {
    RawHttpsClient outro(server.port());
    outro.Send("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + "\r\n");
    const auto recusa = outro.Read();
    EXPECT_EQ(recusa.status, 401) << auth;
    EXPECT_EQ(recusa.body.find("%PDF"), std::string::npos);
  }
  // The file is its owner's alone, in a folder only its owner enters.
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  for (auto pasta = file.parent_path(); pasta != server.dataDir(); pasta = pasta.parent_path())
    EXPECT_EQ(fs::status(pasta).permissions() & fs::perms::all, fs::perms::owner_all) << pasta;

  // Its time over, the server removes it by itself, and the address answers 404.
  EXPECT_TRUE(DeletedWithin(file, seconds(30)));
  RawHttpsClient later(server.port());
  later.Send(RawHttpsClient::Get(path));
  EXPECT_EQ(later.Read().status, 404);
}

// Resident memory of a process, now and at its peak since the last reset, in KB.
std::pair<long, long> MemoriaKB(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string linha;
  long rss = 0, pico = 0;
  while (std::getline(in, linha)) {
    if (linha.rfind("VmRSS:", 0) == 0) rss = std::stol(linha.substr(6));
    if (linha.rfind("VmHWM:", 0) == 0) pico = std::stol(linha.substr(6));
  }
  return {rss, pico};
}

// A list of any length goes out as its rows are read, in chunks: three long
// lists read at once leave the stand-in's memory about where it was (no list
// is ever held whole), the program's client reads them as any reply, and a
// read that fails halfway ends its reply without the last chunk, so that no
// client takes a part of a list for the whole of it.
TEST(CentralHttp, LongListsGoOutAsTheyAreReadAndAFailureHalfwayBreaksTheReply) {
  // The whole lists on a stand-in with the usual limit, which they stay well
  // within on a slow machine (three read at once under the thread checker on
  // two cores take seconds); the read that fails halfway on one whose limit
  // is short, so that it fails soon.
  testsupport::CentralServer server(true);
  testsupport::CentralServer curto(true, {"--query-timeout", "2"});
  for (const auto* s : {&server, &curto}) {
    central::CentralDatabase db(s->dataDir() / "central.db");
    db.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4000) "
               "INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_INFO_ADICIONAL) "
               "SELECT 100000 + x, 7, 'N', 'K' || x, substr(replace(hex(zeroblob(450)), '0', 'x'), 1, 900) FROM n");
  }
  const std::string lista = "SELECT * FROM dbo.NFE WHERE NFE_FK_EMPRESA = 7 ORDER BY NFE_ID";
  auto le = [&](const std::string& sql, const testsupport::CentralServer& s) {
    RawHttpsClient c(s.port());
    c.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(sql)));
    return c.Read(seconds(60));
  };
  const auto inteira = le(lista, server);
  ASSERT_EQ(inteira.status, 200);
  EXPECT_NE(inteira.head.find("Transfer-Encoding: chunked"), std::string::npos) << inteira.head;
  const auto linhas = json::parse(inteira.body);
  ASSERT_EQ(linhas.size(), 4000u);
  EXPECT_EQ(linhas.front()["NFE_ID"], 100001);
  EXPECT_EQ(linhas.back()["NFE_ID"], 104000);

  const auto [antes, picoAntes] = MemoriaKB(server.pid());
  ASSERT_GT(antes, 0);
  std::ofstream("/proc/" + std::to_string(server.pid()) + "/clear_refs") << "5";
  std::vector<std::thread> leitores;
  std::vector<RawHttpsClient::Reply> juntas(3);
  for (auto& r : juntas) leitores.emplace_back([&] { r = le(lista, server); });
  for (auto& t : leitores) t.join();
  for (const auto& r : juntas) EXPECT_TRUE(r.status == 200 && r.body == inteira.body);
  const long crescimento = MemoriaKB(server.pid()).second - antes;
  // Holding them would take more than their text (their rows as objects
  // besides); read as they go, they cost a few pieces and the reading
  // connections' page caches.
  EXPECT_LT(crescimento, static_cast<long>(juntas.size() * inteira.body.size() / 1024) +
                             testsupport::FolgaDoSanitizadorKB())
      << "pico " << picoAntes << " KB antes";

  // The program's own client reads the chunks as any reply.
  testsupport::ScopedAppHome home;
  server.WriteClientSettings(home.path(), 60000);
  platform::TMemTable tabela;
  TRestEntityTrelvano rest("", "", false);
  EXPECT_EQ(rest.get(tabela, lista).rfind("ERRO", 0), std::string::npos);
  EXPECT_EQ(tabela.RecordCount(), 4000);

  // The rows after the thousandth take longer than the read may: the reply
  // stops after what went out, without its last chunk.
  const std::string pesada =
      "SELECT NFE_ID, NFE_INFO_ADICIONAL, CASE WHEN NFE_ID > 101000 THEN (SELECT COUNT(*) FROM UF A, UF B, UF C, "
      "UF D, UF E, UF F WHERE A.UF_ID < NFE_ID) END AS PESADO FROM NFE WHERE NFE_ID BETWEEN 100001 AND 104000";
  const auto quebrada = le(pesada, curto);
  EXPECT_EQ(quebrada.status, 0);
  EXPECT_EQ(quebrada.head.rfind("HTTP/1.1 200", 0), 0u) << quebrada.head;
  EXPECT_EQ(quebrada.body.rfind("[{\"NFE_ID\":100001,", 0), 0u);
  EXPECT_GT(quebrada.body.size(), 64u * 1024);
  EXPECT_NE(quebrada.body.back(), ']');
  curto.WriteClientSettings(home.path(), 60000);
  TRestEntityTrelvano restCurto("", "", false);
  EXPECT_EQ(restCurto.get(tabela, pesada).rfind("ERRO", 0), 0u);
}

// The attacks of a hostile or merely careless client, each against a
// stand-in of its own with two workers: while each goes on, a client with
// credentials is served at once and the stand-in's memory stays where it
// was; and each attack ends as it should (refused, or dropped at its
// deadline, or served in full once its client reads again).
struct EmCurso {
  std::vector<std::unique_ptr<RawHttpsClient>> clientes;
  std::vector<RawHttpsClient::Reply> respostas;
  std::thread fundo;  // an attack that paces itself on the server's replies
  Clock::time_point inicio;
  milliseconds levou{0};
  ~EmCurso() {
    if (fundo.joinable()) fundo.join();
  }
};

struct Ataque {
  const char* nome;
  std::vector<std::string> opcoes;
  std::function<void(const testsupport::CentralServer&)> prepara;
  std::function<void(int porta, EmCurso&)> inicia;
  std::function<void(const testsupport::CentralServer&, EmCurso&)> confere;
};

// A list of `linhas` notes of a thousand characters each, of company 7.
void ListaGrande(const testsupport::CentralServer& s, int linhas) {
  central::CentralDatabase db(s.dataDir() / "central.db");
  db.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(linhas) +
             ") INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_TIPO, NFE_CHAVE, NFE_INFO_ADICIONAL) "
             "SELECT 100000 + x, 7, 'N', 'K' || x, substr(replace(hex(zeroblob(500)), '0', 'x'), 1, 1000) FROM n");
}
const std::string kListaGrande = "SELECT * FROM dbo.NFE WHERE NFE_FK_EMPRESA = 7 ORDER BY NFE_ID";

std::string PutSemCredenciais(std::size_t tamanho) {
  return "PUT /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
         std::to_string(tamanho) + "\r\n\r\n";
}

// Sends `bytes` one at a time, each after the server let a quarter of a
// second pass without a reply, until it replies (or 30 s pass).
void Goteja(RawHttpsClient& c, const std::string& bytes, EmCurso& e) {
  e.inicio = Clock::now();
  RawHttpsClient::Reply r;
  for (std::size_t i = 0; r.status == 0 && Clock::now() - e.inicio < seconds(30); ++i) {
    try {
      c.Send(bytes.substr(i % bytes.size(), 1));
    } catch (const std::exception&) {
    }
    r = c.Read(milliseconds(250));
  }
  e.levou = std::chrono::duration_cast<milliseconds>(Clock::now() - e.inicio);
  e.respostas.push_back(r);
}

// A trickling client is answered 408 once its deadline of a second is over,
// however often it sends a byte.
void RecusadoNoPrazo(const testsupport::CentralServer&, EmCurso& e) {
  e.fundo.join();
  ASSERT_EQ(e.respostas.size(), 1u);
  EXPECT_EQ(e.respostas[0].status, 408) << e.respostas[0].head;
  EXPECT_LT(e.levou, seconds(4));
}

std::vector<Ataque> Ataques() {
  return {
      {"seis corpos de 60 MB sem credenciais", {}, nullptr,
       [](int porta, EmCurso& e) {
         for (int i = 0; i < 6; ++i) {
           e.clientes.push_back(std::make_unique<RawHttpsClient>(porta));
           auto& c = *e.clientes.back();
           c.Send(PutSemCredenciais(60u << 20));
           try {
             for (int m = 0; m < 8; ++m) c.Send(std::string(1u << 20, ' '));
           } catch (const std::exception&) {
             // the server ended the connection after its refusal
           }
         }
       },
       [](const testsupport::CentralServer&, EmCurso& e) {
         for (auto& c : e.clientes) {
           const auto r = c->Read();
           EXPECT_EQ(r.status, 401) << r.head;
           EXPECT_NE(r.body.find("usuário ou senha"), std::string::npos) << r.body;
         }
       }},
      {"corpo gotejado com credenciais", {"--body-timeout", "1"}, nullptr,
       [](int porta, EmCurso& e) {
         e.clientes.push_back(std::make_unique<RawHttpsClient>(porta));
         auto* c = e.clientes.back().get();
         c->Send("PUT /datasnap/rest/TDSViewTrelvano/Trelvano/CATEGORIA HTTP/1.1\r\nAuthorization: " +
                 RawHttpsClient::Auth() + "\r\nContent-Length: 1000\r\n\r\n");
         e.fundo = std::thread([c, &e] { Goteja(*c, "{\"CAT_ID\": 1}" + std::string(1000, ' '), e); });
       },
       RecusadoNoPrazo},
      {"cabeçalho gotejado sem credenciais", {"--header-timeout", "1"}, nullptr,
       [](int porta, EmCurso& e) {
         e.clientes.push_back(std::make_unique<RawHttpsClient>(porta));
         auto* c = e.clientes.back().get();
         e.fundo = std::thread([c, &e] { Goteja(*c, "GET /datasnap/rest/TDSViewTrelvano/Trelvano/X HTTP/1.1\r\nA: ", e); });
       },
       RecusadoNoPrazo},
      {"seiscentas conexões mudas e sessenta sem pedido", {"--header-timeout", "60"}, nullptr,
       [](int porta, EmCurso& e) {
         for (int i = 0; i < 600; ++i) e.clientes.push_back(std::make_unique<RawHttpsClient>(porta, false));
         for (int i = 0; i < 60; ++i) e.clientes.push_back(std::make_unique<RawHttpsClient>(porta));
       },
       [](const testsupport::CentralServer&, EmCurso& e) {
         // All but the newest of the address gave way at once.
         std::size_t encerradas = 0;
         for (auto& c : e.clientes) encerradas += c->ResetWithin(milliseconds(0)) ? 1 : 0;
         EXPECT_GE(encerradas, e.clientes.size() - 128);
       }},
      // (Their replies' deadline far off: they come back after 200 writes,
      // however slow the machine.)
      {"dois leitores que param no meio de uma lista longa", {"--temp-lifetime", "0.4", "--reply-timeout", "600"},
       [](const testsupport::CentralServer& s) { ListaGrande(s, 12000); },
       [](int porta, EmCurso& e) {
         for (int i = 0; i < 2; ++i) {
           e.clientes.push_back(std::make_unique<RawHttpsClient>(porta, true, 4096));
           e.clientes.back()->Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kListaGrande)));
         }
       },
       [](const testsupport::CentralServer& s, EmCurso& e) {
         // Writes go on, and the log is emptied: no read holds it.
         RawHttpsClient escritor(s.port());
         for (int i = 0; i < 200; ++i) {
           escritor.Send("PUT /datasnap/rest/TDSViewTrelvano/Trelvano/SERVICOS HTTP/1.1\r\nAuthorization: " +
                         RawHttpsClient::Auth() + "\r\nContent-Length: ");
           const std::string registro =
               json{{"SERV_ID", 500 + i}, {"SERV_FK_EMPRESA", 1}, {"SERV_XML", platform::EncodeBase64(std::string(64u << 10, 'w'))}}
                   .dump();
           escritor.Send(std::to_string(registro.size()) + "\r\n\r\n" + registro);
           ASSERT_EQ(escritor.Read().status, 200);
         }
         const auto wal = s.dataDir() / "central.db-wal";
         const auto ate = Clock::now() + seconds(20);
         while (std::filesystem::file_size(wal) > (8u << 20) && Clock::now() < ate) TimedRead(s.port(), kEmpresa1);
         EXPECT_LE(std::filesystem::file_size(wal), 8u << 20);
         // Reading again, each gets the whole list.
         const auto inteira = TimedRead(s.port(), kListaGrande).first;
         ASSERT_EQ(inteira.status, 200);
         ASSERT_EQ(json::parse(inteira.body).size(), 12000u);
         for (auto& c : e.clientes) {
           const auto r = c->Read(seconds(60));
           EXPECT_EQ(r.status, 200);
           EXPECT_TRUE(r.body == inteira.body) << r.body.size() << " de " << inteira.body.size();
         }
       }},
      {"um leitor que para além do prazo da resposta", {"--reply-timeout", "1"},
       [](const testsupport::CentralServer& s) { ListaGrande(s, 4000); },
       [](int porta, EmCurso& e) {
         e.clientes.push_back(std::make_unique<RawHttpsClient>(porta, true, 4096));
         e.clientes.back()->Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kListaGrande)));
         e.inicio = Clock::now();
       },
       [](const testsupport::CentralServer&, EmCurso& e) {
         auto& c = *e.clientes.front();
         // Dropped at its deadline, without a read of the client; what it
         // then reads is a broken reply, never a whole one.
         EXPECT_TRUE(c.ResetWithin(seconds(20)));
         EXPECT_LT(Clock::now() - e.inicio, seconds(10));
         const auto r = c.Read(seconds(5));
         EXPECT_EQ(r.status, 0);
       }},
  };
}

TEST(CentralHttp, EachAttackIsRefusedOrCostsTheServerNothing) {
  for (const Ataque& a : Ataques()) {
    SCOPED_TRACE(a.nome);
    std::vector<std::string> opcoes = {"--threads", "2"};
    opcoes.insert(opcoes.end(), a.opcoes.begin(), a.opcoes.end());
    testsupport::CentralServer server(true, opcoes);
    if (a.prepara) a.prepara(server);
    ASSERT_EQ(TimedRead(server.port(), kEmpresa1).first.status, 200);
    const long antes = MemoriaKB(server.pid()).first;
    std::ofstream("/proc/" + std::to_string(server.pid()) + "/clear_refs") << "5";
    EmCurso e;
    a.inicia(server.port(), e);
    // Meanwhile a client with credentials is served at once (within a
    // loaded machine's seconds, more of them when a sanitizer slows the
    // server several times; what these attacks did cost tens of them).
    constexpr auto kAtOnce = testsupport::kSobSanitizador ? seconds(10) : seconds(3);
    for (int i = 0; i < 3; ++i) {
      auto [reply, took] = TimedRead(server.port(), kEmpresa1);
      EXPECT_EQ(reply.status, 200) << reply.body;
      EXPECT_LT(took, kAtOnce);
    }
    a.confere(server, e);
    EXPECT_LT(MemoriaKB(server.pid()).second - antes, 24 * 1024 + testsupport::FolgaDoSanitizadorKB());
  }
}

// Wrong passwords from one address: the first ten answered at once, the
// later ones ever more slowly, whatever the client does; the right one after
// them waits its turn as well, and then the address's failures are forgotten.
TEST(CentralHttp, WrongCredentialsFromOneAddressAreCheckedEverMoreSlowly) {
  testsupport::CentralServer server(true, {"--threads", "2"});
  const auto tenta = [&](const std::string& senha) {
    const auto inicio = Clock::now();
    RawHttpsClient c(server.port());
    c.Send("GET " + RawHttpsClient::SqlPath(kEmpresa1) + " HTTP/1.1\r\nAuthorization: Basic " +
           platform::EncodeBase64("Q_ZUVOKEXTIRNDPWL_4702:" + senha) + "\r\n\r\n");
    const auto r = c.Read(seconds(30));
    return std::make_pair(r.status, std::chrono::duration_cast<milliseconds>(Clock::now() - inicio));
  };
  const std::string certa = "!*6153RumBTqlsXHWGK?";
  auto inicio = Clock::now();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(tenta("errada" + std::to_string(i)).first, 401);
  EXPECT_LT(Clock::now() - inicio, seconds(5));
  // The next five: at once, then 0.1, 0.2, 0.4 and 0.8 s apart.
  inicio = Clock::now();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tenta("outra" + std::to_string(i)).first, 401);
  EXPECT_GE(Clock::now() - inicio, milliseconds(1400));
  // The right password waits for the next turn, 1.6 s on.
  const auto [status, levou] = tenta(certa);
  EXPECT_EQ(status, 200);
  EXPECT_GE(levou, milliseconds(1000));
  // Forgotten: at once again.
  const auto [status2, levou2] = tenta(certa);
  EXPECT_EQ(status2, 200);
  EXPECT_LT(levou2, seconds(3));
}

// A client that reads a long list slowly, a few kilobytes at a time while
// others are served, gets all of it: the reply's deadline grows with what
// it takes, and its read is let go of (the rest kept aside) while it lags.
TEST(CentralHttp, ASlowReaderGetsTheWholeListWhileOthersAreServed) {
  testsupport::CentralServer server(true, {"--threads", "2", "--reply-timeout", "1"});
  ListaGrande(server, 3000);
  const auto inteira = TimedRead(server.port(), kListaGrande).first;
  ASSERT_EQ(inteira.status, 200);
  RawHttpsClient lento(server.port(), true, 4096);
  lento.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kListaGrande)));
  const auto inicio = Clock::now();
  int passos = 0;
  // Each step of the reader waits for another client's request to be answered.
  RawHttpsClient outro(server.port());
  while (!lento.Recebido().ends_with("\r\n0\r\n\r\n") && lento.ReadSome(32 * 1024, seconds(10)) &&
         Clock::now() - inicio < seconds(120)) {
    const auto antes = Clock::now();
    outro.Send(RawHttpsClient::Get(RawHttpsClient::SqlPath(kEmpresa1)));
    ASSERT_EQ(outro.Read().status, 200);
    EXPECT_LT(Clock::now() - antes, seconds(3));
    ++passos;
  }
  const auto r = lento.Read(seconds(10));
  EXPECT_GT(passos, 50);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body == inteira.body) << r.body.size() << " de " << inteira.body.size();
}

}  // namespace
