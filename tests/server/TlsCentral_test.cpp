// The central client's TLS: TLS 1.2 at least, TLS 1.3 taken, and a server
// it refuses is told apart from a server that is down: the failure text says
// why (untrusted authority, another name, expired certificate, no common
// TLS version) and which server.
#include <openssl/ssl.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fakes/TlsServer.h"
#include "platform/MemTable.h"
#include "server/RestConexaoTrelvano.h"
#include "support/TempDir.h"

namespace tlscentraltest {
namespace {

const char* kTabela = "[{\"VALOR\":\"pronto\"}]";

// A server certificate of the shared test authority with the given names and validity.
fakes::TestCert Certificado(const std::string& nome, int desdeDias, int ateDias) {
  return fakes::SharedPki().IssueServer(nome, desdeDias, ateDias);
}

// Points the client at "localhost" on the server's port, trusting the shared authority.
void ApontaPara(const std::filesystem::path& home, int porta) {
  const auto ca = home / "ca.pem";
  fakes::SharedPki().WriteCaFile(ca.string());
  std::ofstream(home / "servidor.ini") << "[SERVIDOR]\nHOST=localhost\nIP=127.0.0.1\nPORTA=" << porta
                                       << "\nCA=" << ca.string() << "\nTIMEOUT=10000\n";
}

struct Caso {
  const char* nome;
  int minTls;
  int maxTls;
  enum { Padrao, OutraAutoridade, OutroNome, Vencido } certificado;
  const char* motivo;  // empty: the read succeeds
};

TEST(TlsCentral, RefusedServersSayWhyAndWhich) {
  const Caso casos[] = {
      {"só TLS 1.3", TLS1_3_VERSION, TLS1_3_VERSION, Caso::Padrao, ""},
      {"só TLS 1.2", TLS1_2_VERSION, TLS1_2_VERSION, Caso::Padrao, ""},
      {"só TLS 1.1", TLS1_1_VERSION, TLS1_1_VERSION, Caso::Padrao,
       "Erro relacionado ao Canal Seguro: o servidor recusou a versão do protocolo TLS ou ofereceu uma versão "
       "recusada (o programa usa TLS 1.2 ou TLS 1.3)"},
      {"autoridade desconhecida", 0, 0, Caso::OutraAutoridade,
       "Certificado raiz não é confiável pelo provedor de confiança"},
      {"outro nome", 0, 0, Caso::OutroNome, "O nome do certificado do servidor não corresponde ao endereço"},
      {"vencido", 0, 0, Caso::Vencido, "O certificado do servidor está vencido ou ainda não é válido"},
  };
  fakes::TestPki estranha("AC ESTRANHA");
  const fakes::TestCert outroNome = Certificado("outro.exemplo.com.br", -1, 365);
  const fakes::TestCert vencido = Certificado("localhost", -30, -1);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::ScopedAppHome home;
    fakes::TlsServer::Options o;
    o.requireClientCertificate = false;
    o.minTlsVersion = c.minTls;
    o.maxTlsVersion = c.maxTls;
    if (c.certificado == Caso::OutroNome) o.serverCertificate = &outroNome;
    if (c.certificado == Caso::Vencido) o.serverCertificate = &vencido;
    fakes::TlsServer servidor(c.certificado == Caso::OutraAutoridade ? estranha : fakes::SharedPki(), o);
    servidor.OnAnyOther([](const fakes::Request&) { return fakes::Reply::Ok(kTabela, "application/json"); });
    ApontaPara(home.path(), servidor.port());

    TRestConexaoTrelvano rest("TDSViewTrelvano/Trelvano");
    platform::TMemTable t;
    const std::string resposta = rest.get(t, "SELECT 'pronto' AS VALOR");
    if (!*c.motivo) {
      EXPECT_EQ(resposta, kTabela);
      EXPECT_EQ(t.FieldByName("VALOR").AsString(), "pronto");
      continue;
    }
    EXPECT_EQ(resposta, "ERRO. " + std::string(c.motivo) + " (servidor localhost:" + std::to_string(servidor.port()) +
                            ")");
    EXPECT_TRUE(servidor.Requests().empty());
  }
}

}  // namespace
}  // namespace tlscentraltest
