// The stand-in's own authority and server files: written whole and on the
// disk at the first start (the one every client trusts last), and checked at
// every start, so that one a power cut left empty, or one damaged, stops the
// start with its name and what to do instead of a TLS that fails every
// client; a first start cut before the authority's certificate, which no
// client can trust, is made again.
#include "central/CentralTls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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
      {"ca.pem", escreve(""), "ca.pem está vazio", "servidor.ini"},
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

// A first start cut after any of its files (or while the authority's
// certificate was being written, its temporary file complete), so that the
// authority's certificate never took its name: the next start makes the
// four files again, a new authority with its server certificate, and says
// so in the log. A folder with the certificate keeps refusing a damaged or
// empty file, touching nothing.
TEST(ArquivosTls, UmPrimeiroInicioCortadoAntesDoCertificadoDaAutoridadeEhFeitoDeNovo) {
  testsupport::TempDir modelo;
  central::EnsureServerCertificates(modelo.path());
  const auto copia = [&](std::vector<const char*> nomes, const char* temporario = nullptr) {
    return [nomes, temporario, de = modelo.path()](const fs::path& tls) {
      fs::create_directories(tls);
      for (const char* nome : nomes) fs::copy_file(de / nome, tls / nome);
      if (temporario) fs::copy_file(de / temporario, tls / (std::string(temporario) + ".tmp"));
    };
  };
  const auto estraga = [&](const char* nome, std::string texto) {
    return [nome, texto, de = modelo.path()](const fs::path& tls) {
      fs::create_directories(tls);
      for (const char* arquivo : kArquivos) fs::copy_file(de / arquivo, tls / arquivo);
      std::ofstream(tls / nome, std::ios::binary | std::ios::trunc) << texto;
    };
  };
  const struct {
    const char* nome;
    std::function<void(const fs::path&)> deixa;
    const char* recusa;  // nullptr: the start makes the files and serves
  } casos[] = {
      {"cortado após a chave da autoridade", copia({"ca-key.pem"})},
      {"cortado após a chave do servidor", copia({"ca-key.pem", "server-key.pem"})},
      {"cortado após o certificado do servidor", copia({"ca-key.pem", "server-key.pem", "server.pem"})},
      {"cortado ao gravar o certificado da autoridade",
       copia({"ca-key.pem", "server-key.pem", "server.pem"}, "ca.pem")},
      {"certificado do servidor danificado", estraga("server.pem", "-----BEGIN CERTIFICATE-----\nAAAA"),
       "server.pem está danificado"},
      {"certificado da autoridade vazio", estraga("ca.pem", ""), "ca.pem está vazio"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    testsupport::TempDir dir;
    const fs::path tls = dir.path() / "tls";
    c.deixa(tls);
    std::map<std::string, std::string> antes;
    for (const char* nome : kArquivos) antes[nome] = testsupport::ReadFileBytes(tls / nome);
    central::CentralOptions opcoes;
    opcoes.dataDir = dir.path();
    opcoes.port = 0;
    testing::internal::CaptureStderr();
    std::string erro;
    try {
      central::CentralServer servidor(opcoes);
    } catch (const std::runtime_error& e) {
      erro = e.what();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.recusa) {
      EXPECT_NE(erro.find(c.recusa), std::string::npos) << erro;
      EXPECT_NE(erro.find("o servidor não foi iniciado"), std::string::npos) << erro;
      for (const char* nome : kArquivos) EXPECT_EQ(testsupport::ReadFileBytes(tls / nome), antes[nome]) << nome;
      continue;
    }
    EXPECT_EQ(erro, "");
    EXPECT_NE(log.find("não tinha o certificado da autoridade (ca.pem)"), std::string::npos) << log;
    EXPECT_NE(log.find("foram feitos de novo"), std::string::npos) << log;
    EXPECT_NE(log.find((tls / "ca.pem").string()), std::string::npos) << log;
    // A new authority: its key is not the one the cut start left.
    EXPECT_NE(testsupport::ReadFileBytes(tls / "ca-key.pem"), antes["ca-key.pem"]);
    EXPECT_NO_THROW(central::EnsureServerCertificates(tls)) << "the four files agree";
    EXPECT_FALSE(fs::exists(tls / "ca.pem.tmp"));
  }
  // A new folder is made without that line.
  testsupport::TempDir novo;
  testing::internal::CaptureStderr();
  central::EnsureServerCertificates(novo.path() / "tls");
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("não tinha"), std::string::npos);
}

}  // namespace arquivos_tls_test
