#pragma once
// Shared set-up of the configuration and profile window tests: the
// application object, the real central stand-in with the demo data, login
// contexts of the demo users (CadastrosTeste.h), the run of a modal window
// and direct reads of the stand-in's database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTimer>
#include <functional>
#include <string>

#include "admin/CadastrosTeste.h"
#include "admin/DadosBasico.h"
#include "app/QtTeste.h"
#include "support/BancoCentral.h"
#include "ui/Dialogs.h"

namespace administracaoteste {

using apptest::EsperaAte;

using cadastrosteste::Contexto;

// Opens `janela` (a modal window) with `dados` and runs `acao` while it is
// shown, once its first load has ended; closes it afterwards when it is
// still open. Returns whether `acao` ran.
template <class J, class D>
bool DuranteModal(J& janela, D& dados, std::function<void(J&)> acao) {
  const auto executou = apptest::NaJanelaModal<J>(std::move(acao));
  janela.ChamaForm(dados);
  return *executou;
}

// The text of column `campo` of the first row `sql` selects on the
// stand-in's database (empty when no row or null).
inline std::string Valor(const std::filesystem::path& dataDir, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2((dataDir / "central.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Window tests against one stand-in per suite.
class JanelaAdministracao : public apptest::JanelaComServidor {
 protected:
  std::string Banco(const std::string& sql) const { return Valor(Servidor().dataDir(), sql); }
  void Executa(const std::string& sql) const { testsupport::ExecutaNoBanco(Servidor().dataDir(), sql.c_str()); }

  ui::TDialogRecorder dialogos;
};

}  // namespace administracaoteste
