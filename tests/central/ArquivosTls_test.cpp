// The stand-in's own authority and server files: written whole and on the
// disk at the first start (the one every client trusts last), and checked at
// every start, so that one a power cut left empty, or one damaged, stops the
// start with its name and what to do instead of a TLS that fails every
// client.
#include "central/CentralTls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "central/CentralServer.h"
#include "support/Files.h"
#include "support/RegistroDeDisco.h"
#include "support/TempDir.h"

namespace arquivos_tls_test {

namespace fs = std::filesystem;

const char* const kArquivos[] = {"ca-key.pem", "server-key.pem", "server.pem", "ca.pem"};

TEST(ArquivosTls, NoPrimeiroInicioCadaArquivoEstaNoDiscoEOCaPorUltimo) {
  testsupport::TempDir dir;
  testsupport::RegistroDeDisco disco;
  central::EnsureServerCertificates(dir.path() / "tls");
  std::size_t anterior = 0;
  for (const char* nome : kArquivos) {
    SCOPED_TRACE(nome);
    const auto escrita = disco.UltimaEscrita(dir.path() / "tls" / nome);
    EXPECT_TRUE(escrita.duravel);
    EXPECT_GT(escrita.pasta, anterior) << "written in this order";
    anterior = escrita.pasta;
  }
}

TEST(ArquivosTls, UmArquivoVazioOuDanificadoDizQualEOQueFazer) {
  testsupport::TempDir outra;
  const auto alheios = central::EnsureServerCertificates(outra.path() / "tls");
  const auto copia = [](const fs::path& de) { return [de](const fs::path& para) { fs::copy_file(de, para, fs::copy_options::overwrite_existing); }; };
  const auto escreve = [](std::string texto) {
    return [texto](const fs::path& para) { std::ofstream(para, std::ios::binary | std::ios::trunc) << texto; };
  };
  const struct {
    const char* arquivo;
    std::function<void(const fs::path&)> estraga;
    const char* problema;
    const char* oQueFazer;
  } casos[] = {
      {"server.pem", escreve(""), "server.pem está vazio", "apague"},
      {"server-key.pem", escreve("-----BEGIN PRIVATE KEY-----\nAAAA"), "server-key.pem está danificado", "mesma autoridade"},
      {"server-key.pem", copia(alheios.serverKey), "não é a chave do certificado", "mesma autoridade"},
      {"ca.pem", escreve(std::string(300, '\0')), "ca.pem está danificado", "servidor.ini"},
      {"ca.pem", copia(alheios.caCert), "ca.pem não corresponde à chave da autoridade", "servidor.ini"},
      {"server.pem", copia(alheios.serverCert), "não é a chave do certificado", "mesma autoridade"},
      {"ca.pem", [](const fs::path& p) { fs::remove(p); }, "ca.pem não existe", "servidor.ini"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.arquivo) + ": " + c.problema);
    testsupport::TempDir dir;
    const fs::path tls = dir.path() / "tls";
    central::EnsureServerCertificates(tls);
    c.estraga(tls / c.arquivo);
    try {
      central::EnsureServerCertificates(tls);
      FAIL() << "iniciado";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.problema), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.oQueFazer), std::string::npos) << msg;
      EXPECT_NE(msg.find("o servidor não foi iniciado"), std::string::npos) << msg;
    }
  }
}

// What the message says to do for the server's files works: removed, they
// are made again by the same authority, which the clients already trust.
TEST(ArquivosTls, OsArquivosDoServidorApagadosSaoRefeitosPelaMesmaAutoridade) {
  testsupport::TempDir dir;
  central::CentralOptions opcoes;
  opcoes.dataDir = dir.path();
  opcoes.port = 0;
  const fs::path tls = dir.path() / "tls";
  { central::CentralServer primeiro(opcoes); }
  const std::string ca = testsupport::ReadFileBytes(tls / "ca.pem");
  std::ofstream(tls / "server.pem", std::ios::trunc).flush();
  try {
    central::CentralServer vazio(opcoes);
    FAIL() << "iniciado com server.pem vazio";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((tls / "server.pem").string() + " está vazio"), std::string::npos) << e.what();
  }
  fs::remove(tls / "server.pem");
  fs::remove(tls / "server-key.pem");
  { central::CentralServer refeito(opcoes); }
  EXPECT_EQ(testsupport::ReadFileBytes(tls / "ca.pem"), ca);
  EXPECT_NO_THROW(central::EnsureServerCertificates(tls)) << "the new server certificate is the authority's";
  EXPECT_GT(fs::file_size(tls / "server.pem"), 0u);
}

}  // namespace arquivos_tls_test
