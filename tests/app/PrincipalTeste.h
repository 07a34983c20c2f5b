#pragma once
// Shared set-up of the main-window tests: the real central stand-in with the
// demo data, login contexts of the demo users, rows of dashboard data for a
// company of the test's own, and a server that refuses deletions.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "admin/DadosBasico.h"
#include "platform/DateTime.h"
#include "support/BancoCentral.h"
#include "support/CentralRows.h"
#include "support/CentralServer.h"
#include "support/TempDir.h"

namespace principalteste {

// The demo users: firm staff (1), the user of the first company (2) and the
// master user of a client company (3).
inline std::unique_ptr<admin::TDadosBasico> Usuario(int id) {
  auto d = std::make_unique<admin::TDadosBasico>();
  d->UsuarioLogadoID = std::to_string(id);
  switch (id) {
    case 1:
      d->UsuarioLogadoNome = "FUNCIONARIO PELM";
      d->UsuarioFuncionarioPelm = "S";
      break;
    case 2:
      d->UsuarioLogadoNome = "CLIENTE DEMONSTRACAO";
      d->UsuarioFuncionarioPelm = "N";
      break;
    default:
      d->UsuarioLogadoNome = "MASTER DEMONSTRACAO";
      d->UsuarioFuncionarioPelm = "N";
      d->UsuarioMaster = true;
      d->UsuarioClientePelm = true;
      break;
  }
  return d;
}

// Waits (without sleeping) until `condicao` holds or `ms` pass.
inline bool EsperaSem(const std::function<bool()>& condicao, int ms = 15000) {
  const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > fim) return condicao();
    std::this_thread::yield();
  }
  return true;
}

inline std::string Momento(double diasAtras = 0) {
  return platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", platform::Now() - diasAtras);
}

inline std::string Chave(int empresa, int n) {
  std::string c = "3525" + std::to_string(100000 + empresa) + std::to_string(1000 + n);
  return c + std::string(44 - c.size(), '7');
}

inline void Insere(const std::string& tabela, const std::string& chave, const testsupport::TCampos& campos) {
  const std::string r = testsupport::InsereLinha(tabela, chave, campos);
  if (r.find("Sucess:") == std::string::npos) throw std::runtime_error(tabela + ": " + r);
}

// Dashboard data of company `e` (ids from e * 10): a last consult, two
// pending NF-e (one with supplier, one typed in by hand, the older first), a
// CT-e queued and processed, two received NF-e (one not manifested), one
// received CT-e and three issued NF-e (last number 12) of this month.
inline void SemeiaPainel(int e) {
  using C = testsupport::TCampos;
  const std::int64_t emp = e;
  Insere("EMPRESA_CONSULTA_SEFAZ", "CONS_FK_EMPRESA",
         C{{"CONS_FK_EMPRESA", emp},
           {"CONS_DTHR_CONSULTA_SEFAZ", Momento(0.5)},
           {"CONS_FK_CT_USUARIO", std::int64_t{1}}});
  Insere("NFE_PROCESSAMENTO", "NFPROC_ID",
         C{{"NFPROC_ID", std::int64_t{e * 10 + 1}}, {"NFPROC_FK_EMPRESA", emp}, {"NFPROC_CHAVE", Chave(e, 1)},
           {"NFPROC_TIPO", "N"}, {"NFPROC_REGISTRO_PROCESSADO", "P"}, {"NFPROC_SITUACAO_MANIFESTO", "S"},
           {"NFPROC_CNPJ_EMIT", "11444777000161"}, {"NFPROC_RAZAO_EMIT", "FORNECEDOR ALFA LTDA"},
           {"NFPROC_DATA_HORA_GRAVACAO", Momento(2)}, {"NFPROC_FK_USUARIO", std::int64_t{1}}});
  Insere("NFE_PROCESSAMENTO", "NFPROC_ID",
         C{{"NFPROC_ID", std::int64_t{e * 10 + 2}}, {"NFPROC_FK_EMPRESA", emp}, {"NFPROC_CHAVE", Chave(e, 2)},
           {"NFPROC_TIPO", "N"}, {"NFPROC_REGISTRO_PROCESSADO", "F"}, {"NFPROC_SITUACAO_MANIFESTO", "N"},
           {"NFPROC_DATA_HORA_GRAVACAO", Momento(1)}, {"NFPROC_FK_USUARIO", std::int64_t{1}}});
  Insere("NFE_PROCESSAMENTO", "NFPROC_ID",
         C{{"NFPROC_ID", std::int64_t{e * 10 + 3}}, {"NFPROC_FK_EMPRESA", emp}, {"NFPROC_CHAVE", Chave(e, 3)},
           {"NFPROC_TIPO", "C"}, {"NFPROC_REGISTRO_PROCESSADO", "S"}, {"NFPROC_SITUACAO_MANIFESTO", "N"},
           {"NFPROC_DATA_EVENTO", Momento()}, {"NFPROC_DATA_HORA_GRAVACAO", Momento()}});
  // Received this month: two NF-e, the first not manifested, and a CT-e.
  for (int i = 1; i <= 3; ++i)
    Insere("NFE", "NFE_ID",
           C{{"NFE_ID", std::int64_t{e * 10 + i}}, {"NFE_FK_EMPRESA", emp}, {"NFE_NUMERO", std::int64_t{100 + i}},
             {"NFE_DATA_EMISSAO", Momento()}, {"NFE_INTEGRADO", "S"}, {"NFE_CHAVE", Chave(e, 10 + i)},
             {"NFE_TIPO", std::string(i == 3 ? "C" : "N")}, {"NFE_SIT_MANIFESTO", std::string(i == 2 ? "F" : "S")},
             {"NFE_SITUACAO", "A"}});
  for (int i = 0; i < 3; ++i)
    Insere("NF_SAIDA", "NFSAIDA_ID",
           C{{"NFSAIDA_ID", std::int64_t{e * 10 + i}}, {"NFSAIDA_FK_EMPRESA", emp},
             {"NFSAIDA_NUMERO", std::int64_t{10 + i}}, {"NFSAIDA_DATA_EMISSAO", Momento()},
             {"NFSAIDA_DATA_HORA", Momento(0.01 * (3 - i))}});
}

using testsupport::ExecutaNoBanco;

// While it lives, the stand-in refuses every deletion of a pending record.
class RecusaExclusoes {
 public:
  explicit RecusaExclusoes(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
    ExecutaNoBanco(dataDir_,
                   "CREATE TRIGGER IF NOT EXISTS recusa_exclusao BEFORE DELETE ON NFE_PROCESSAMENTO "
                   "BEGIN SELECT RAISE(ABORT, 'exclusão recusada pelo servidor'); END;");
  }
  ~RecusaExclusoes() {
    try {
      ExecutaNoBanco(dataDir_, "DROP TRIGGER IF EXISTS recusa_exclusao;");
    } catch (...) {
    }
  }
  RecusaExclusoes(const RecusaExclusoes&) = delete;
  RecusaExclusoes& operator=(const RecusaExclusoes&) = delete;

 private:
  std::filesystem::path dataDir_;
};

// One stand-in per test suite; each test gets its own application folder
// pointing at it.
class ServidorCentral : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servidor_ = std::make_unique<testsupport::CentralServer>(); }
  static void TearDownTestSuite() { servidor_.reset(); }
  void SetUp() override { servidor_->WriteClientSettings(home_.path()); }

  static inline std::unique_ptr<testsupport::CentralServer> servidor_;
  testsupport::ScopedAppHome home_;
};

}  // namespace principalteste
