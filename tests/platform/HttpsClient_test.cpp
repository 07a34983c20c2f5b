#include "platform/HttpsClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::HttpsClient;
using platform::HttpsRequest;
using platform::HttpsStage;

class HttpsClientTest : public ::testing::Test {
 protected:
  HttpsRequest Post(const std::string& path, const std::string& body = "<a/>") {
    HttpsRequest r;
    r.method = "POST";
    r.url = srv.Url(path);
    r.body = body;
    r.headers = {"Content-Type: application/soap+xml; charset=utf-8"};
    r.clientCertificate = std::make_shared<platform::CertificateAndKey>(fakes::SharedPki().Client().WithChain());
    r.extraRootsPem = fakes::SharedPki().CaPem();  // the fake services' authority is trusted
    r.timeoutMs = 5000;
    return r;
  }
  fakes::TlsServer srv{fakes::SharedPki()};
  HttpsClient client;
};

TEST_F(HttpsClientTest, PostsWithClientCertificate) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  auto res = client.Execute(Post("/ws", "<pedido/>"));
  ASSERT_TRUE(res.ok) << res.errorText;
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "<ok/>");
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].body, "<pedido/>");
  EXPECT_EQ(reqs[0].clientSerial, fakes::SharedPki().Client().certificate.SerialHex());
}

// A line with an empty value goes out as an empty header. The TLS fake's
// HTTP parser drops empty headers, so a plain socket reads the request.
TEST(HttpsClientHeaders, HeaderWithEmptyValueIsSent) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string recebido;
  std::thread servidor([&] {
    int c = ::accept(listener, nullptr, nullptr);
    char buf[4096];
    while (recebido.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      recebido.append(buf, static_cast<std::size_t>(n));
    }
    const char resposta[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(c, resposta, sizeof resposta - 1, 0);
    ::close(c);
  });
  HttpsRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  r.headers = {"SOAPAction: ", "X-Vazio:", "X-Cheio: 1"};
  r.timeoutMs = 5000;
  HttpsClient client;
  const auto res = client.Execute(r);
  servidor.join();
  ::close(listener);
  ASSERT_TRUE(res.ok) << res.errorText;
  EXPECT_NE(recebido.find("\r\nSOAPAction:\r\n"), std::string::npos) << recebido;
  EXPECT_NE(recebido.find("\r\nX-Vazio:\r\n"), std::string::npos);
  EXPECT_NE(recebido.find("\r\nX-Cheio: 1\r\n"), std::string::npos);
}

// A response's body beyond the exchange's limit ends it as soon as it passes
// the limit: nothing of it is kept. At the limit it arrives whole.
TEST_F(HttpsClientTest, ResponseBeyondTheLimitIsRefused) {
  const struct {
    std::size_t limite;
    std::size_t tamanho;
    bool aceita;
  } casos[] = {
      {0, 3 << 20, true},
      {1 << 20, 1 << 20, true},
      {1 << 20, (1 << 20) + 1, false},
      {1 << 20, 6 << 20, false},
      {1000, 100, true},
      {1000, 100000, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.limite) + " / " + std::to_string(c.tamanho));
    srv.On("/grande", fakes::Reply::Ok(std::string(c.tamanho, 'x')));
    HttpsRequest r = Post("/grande");
    r.maxResponseBytes = c.limite;
    const auto res = client.Execute(r);
    EXPECT_EQ(res.ok, c.aceita) << res.errorText;
    EXPECT_EQ(res.responseTooLarge, !c.aceita);
    if (c.aceita) {
      EXPECT_EQ(res.body.size(), c.tamanho);
    } else {
      EXPECT_TRUE(res.body.empty());
      EXPECT_EQ(res.stage, HttpsStage::Read);
      EXPECT_EQ(res.status, 200);
      EXPECT_EQ(res.errorText, "A resposta passou do limite de " + std::to_string(c.limite) + " bytes");
    }
  }
}

TEST_F(HttpsClientTest, ServerRefusesWithoutOrWithForeignClientCertificate) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  auto none = Post("/ws");
  none.clientCertificate.reset();
  auto res = client.Execute(none);
  EXPECT_FALSE(res.ok);
  EXPECT_NE(res.curlCode, 0);

  fakes::TestPki other("AC ESTRANHA");
  auto foreign = Post("/ws");
  foreign.clientCertificate = std::make_shared<platform::CertificateAndKey>(other.Client().WithChain());
  res = client.Execute(foreign);
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(srv.Requests().empty());
}

// The server is always verified: against the system's authorities and the
// extra ones, or against the given bundle alone; its name must match.
TEST_F(HttpsClientTest, VerifiesTheServerAlways) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  auto r = Post("/ws");
  auto res = client.Execute(r);
  EXPECT_TRUE(res.ok) << res.errorText;

  r.extraRootsPem.clear();
  res = client.Execute(r);
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.curlCode, 60);  // peer certificate cannot be authenticated
  EXPECT_TRUE(res.certificateRefused);
  EXPECT_NE(res.certificateChainError, 0);

  testsupport::TempDir dir;
  std::string good = (dir.path() / "ca.pem").string();
  fakes::SharedPki().WriteCaFile(good);
  r.caBundle = good;
  res = client.Execute(r);
  EXPECT_TRUE(res.ok) << res.errorText;

  fakes::TestPki other("AC ESTRANHA");
  std::string wrong = (dir.path() / "other.pem").string();
  other.WriteCaFile(wrong);
  r.caBundle = wrong;
  r.extraRootsPem = fakes::SharedPki().CaPem();  // not used beside a bundle
  res = client.Execute(r);
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.curlCode, 60);
  EXPECT_EQ(srv.Requests().size(), 2u);

  // A trusted certificate for another name.
  const fakes::TestCert outro = fakes::SharedPki().IssueServer("outro.exemplo.com.br");
  fakes::TlsServer::Options opcoes;
  opcoes.serverCertificate = &outro;
  fakes::TlsServer impostor(fakes::SharedPki(), opcoes);
  auto i = Post("/ws");
  i.url = impostor.Url("/ws");
  res = client.Execute(i);
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(res.certificateRefused);
  EXPECT_EQ(res.certificateChainError, 0);
  EXPECT_TRUE(impostor.Requests().empty());
}

// The authorities of a file are read once for every exchange that trusts
// that file, and read again when the file changes: a bundle rewritten with
// another authority is no longer trusted for the server, rewritten back it
// is, and a bundle that went away fails the exchange.
TEST_F(HttpsClientTest, ABundleThatChangesIsReadAgain) {
  srv.On("/ws", fakes::Reply::Ok("<ok/>"));
  testsupport::TempDir dir;
  const std::string bundle = (dir.path() / "ca.pem").string();
  fakes::TestPki other("AC ESTRANHA");
  auto r = Post("/ws");
  r.caBundle = bundle;
  const struct {
    const char* oQue;
    const fakes::TestPki* autoridade;  // null: no file
    int curlCode;
  } passos[] = {
      {"a autoridade do servidor", &fakes::SharedPki(), 0},
      {"de novo, o arquivo já lido", &fakes::SharedPki(), 0},
      {"outra autoridade no mesmo arquivo", &other, 60},
      {"a do servidor outra vez", &fakes::SharedPki(), 0},
      {"o arquivo removido", nullptr, 77},
  };
  for (const auto& p : passos) {
    SCOPED_TRACE(p.oQue);
    if (p.autoridade)
      p.autoridade->WriteCaFile(bundle);
    else
      std::filesystem::remove(bundle);
    const auto res = client.Execute(r);
    EXPECT_EQ(res.ok, p.curlCode == 0) << res.errorText;
    EXPECT_EQ(res.curlCode, p.curlCode) << res.errorText;
  }
}

TEST_F(HttpsClientTest, TimeOutWhileWaitingForAnswer) {
  srv.On("/slow", fakes::Reply::Ok("<tarde/>").After(5s));
  auto r = Post("/slow");
  // Long enough for the connection and the handshake on a loaded machine, so
  // that the time runs out while waiting for the answer.
  r.timeoutMs = 1500;
  auto start = std::chrono::steady_clock::now();
  auto res = client.Execute(r);
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(res.timedOut);
  EXPECT_EQ(res.stage, HttpsStage::Receive);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(HttpsClientTest, AbortFromAnotherThread) {
  srv.On("/slow", fakes::Reply::Ok("<tarde/>").After(10s));
  auto r = Post("/slow");
  r.timeoutMs = 20000;
  auto pending = std::async(std::launch::async, [&] { return client.Execute(r); });
  ASSERT_TRUE(srv.WaitForRequests(1));
  client.Abort();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  auto res = pending.get();
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(res.aborted);
}

TEST_F(HttpsClientTest, CancelFlagStopsTheExchangeInFlightAndRefusesTheNext) {
  srv.On("/slow", fakes::Reply::Ok("<tarde/>").After(30s));
  std::atomic<bool> cancela{false};
  auto r = Post("/slow");
  r.timeoutMs = 60000;
  r.cancel = &cancela;
  auto pending = std::async(std::launch::async, [&] { return client.Execute(r); });
  ASSERT_TRUE(srv.WaitForRequests(1));
  const auto start = std::chrono::steady_clock::now();
  cancela = true;
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  auto res = pending.get();
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(res.aborted);

  // With the flag still set, the next exchange never reaches the server.
  res = client.Execute(r);
  EXPECT_TRUE(res.aborted);
  EXPECT_EQ(srv.Requests().size(), 1u);
}

// A stop request set for the thread reaches the exchanges made on it that
// name no flag of their own (a window's "Parar" and the facade it calls);
// outside the guard, and on other threads, it does not.
TEST_F(HttpsClientTest, TheThreadsStopRequestReachesItsExchanges) {
  srv.On("/slow", fakes::Reply::Ok("<tarde/>").After(30s));
  srv.On("/fast", fakes::Reply::Ok("<cedo/>"));
  std::atomic<bool> parada{false};
  auto r = Post("/slow");
  r.timeoutMs = 60000;
  auto pending = std::async(std::launch::async, [&] {
    platform::TParadaDaThread guarda(&parada);
    EXPECT_EQ(platform::TParadaDaThread::Atual(), &parada);
    return client.Execute(r);
  });
  ASSERT_TRUE(srv.WaitForRequests(1));
  parada = true;
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  auto res = pending.get();
  EXPECT_FALSE(res.ok);
  EXPECT_TRUE(res.aborted);
  // The flag still set, but no guard on this thread: the exchange is made.
  EXPECT_EQ(platform::TParadaDaThread::Atual(), nullptr);
  res = client.Execute(Post("/fast"));
  EXPECT_TRUE(res.ok);
}

TEST_F(HttpsClientTest, RedirectChain) {
  // 302 to a relative path, 307 keeps method and body, 303 turns into GET.
  srv.On("/a/inicio", fakes::Reply::Redirect(307, "segundo?x=1"));
  srv.On("/a/segundo", fakes::Reply::Redirect(302, "../b/terceiro"));
  srv.On("/b/terceiro", fakes::Reply::Ok("<fim/>"));
  auto r = Post("/a/inicio", "<corpo/>");
  r.maxRedirects = 10;
  auto res = client.Execute(r);
  ASSERT_TRUE(res.ok) << res.errorText;
  EXPECT_EQ(res.body, "<fim/>");
  EXPECT_EQ(res.redirects, 2);
  auto reqs = srv.Requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].path, "/a/segundo");
  EXPECT_EQ(reqs[1].query, "x=1");
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].body, "<corpo/>");
  EXPECT_EQ(reqs[2].method, "GET");
  EXPECT_EQ(reqs[2].body, "");
}

TEST_F(HttpsClientTest, StopsFollowingAfterTheLimit) {
  srv.On("/loop", fakes::Reply::Redirect(302, "/loop"));
  auto r = Post("/loop");
  r.maxRedirects = 10;
  auto res = client.Execute(r);
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(res.status, 302);
  EXPECT_EQ(res.redirects, 10);
  EXPECT_EQ(srv.Requests().size(), 11u);
}

// Nothing but http and https: an address of another scheme is refused as
// unsupported before anything is read, and a redirect to one (or from https
// to http) is not followed.
TEST_F(HttpsClientTest, OnlyTheWebIsReached) {
  testsupport::TempDir dir;
  const std::string local = (dir.path() / "local.xml").string();
  { std::ofstream(local) << "<segredo/>"; }
  HttpsRequest direto;
  direto.url = "file://" + local;
  auto res = client.Execute(direto);
  EXPECT_FALSE(res.ok);
  EXPECT_EQ(res.curlCode, 1);  // CURLE_UNSUPPORTED_PROTOCOL
  EXPECT_EQ(res.body, "");

  const std::string destinos[] = {"file://" + local, "http://127.0.0.1:1/ws", "dict://127.0.0.1:1/x"};
  for (const std::string& destino : destinos) {
    srv.On("/ida", fakes::Reply::Redirect(307, destino));
    auto r = Post("/ida");
    r.maxRedirects = 10;
    bool chamado = false;
    r.onRedirect = [&](HttpsRequest&, int) { chamado = true; };
    res = client.Execute(r);
    EXPECT_FALSE(res.ok) << destino;
    EXPECT_TRUE(res.redirectRefused) << destino;
    EXPECT_EQ(res.status, 307) << destino;
    EXPECT_EQ(res.redirects, 0) << destino;
    EXPECT_FALSE(chamado) << destino;
    EXPECT_EQ(res.body.find("segredo"), std::string::npos);
  }
}

TEST(HttpsClientResolve, FollowsRfc3986) {
  struct Case {
    const char* base;
    const char* ref;
    const char* want;
  } cases[] = {
      {"https://h/a/b/c?q", "d", "https://h/a/b/d"},
      {"https://h/a/b/c", "../d", "https://h/a/d"},
      {"https://h/a/b/c", "/x", "https://h/x"},
      {"https://h/a/b/c", "//outro/y", "https://outro/y"},
      {"https://h/a/b/c", "http://z:8080/w", "http://z:8080/w"},
      {"https://h/a/b/c", "?n=1", "https://h/a/b/c?n=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpsClient::ResolveUrl(c.base, c.ref), c.want) << c.ref;
}

}  // namespace
