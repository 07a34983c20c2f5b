// The stand-in's translation of the SQL Server reads it receives. Only
// SqlTranslationError is raised; a read asks either for a sequence (with the
// name of the reply's column) or for one SQLite statement; that statement,
// compiled against the stand-in's schema, is a single read-only statement
// (or does not compile: an unknown column is the reader's problem, not a
// write); translating again gives the same text.
#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <string>

#include "Alvo.h"
#include "central/CentralDatabase.h"
#include "central/SqlTranslator.h"

namespace central {
extern const char kCentralSchema[];
}

namespace {

// A connection holding the stand-in's tables, for compiling translations.
sqlite3* Conexao() {
  static sqlite3* const db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, central::kCentralSchema, nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

}  // namespace

ALVO_FUZZ(SqlTradutor) {
  static central::CentralDatabase banco(":memory:");  // the column kinds of the schema
  const auto tipoDe = [](const std::string& coluna) { return banco.KindOf(coluna); };

  central::TranslatedSql t;
  const std::string texto(dados);
  try {
    t = central::TranslateSql(texto, tipoDe);
  } catch (const central::SqlTranslationError&) {
    return;
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("exceção que não é SqlTranslationError: ") + e.what());
  }
  (void)central::UnescapePathSql(texto);

  if (t.sequence) {
    EXIGIR(t.sql.empty() && !t.sequence->empty() && !t.sequenceAlias.empty(), "sequência pela metade");
    return;
  }
  EXIGIR(!t.sql.empty(), "tradução vazia");
  EXIGIR(central::TranslateSql(texto, tipoDe).sql == t.sql, "traduzir de novo dá outro texto");

  sqlite3_stmt* st = nullptr;
  const char* resto = nullptr;
  if (sqlite3_prepare_v2(Conexao(), t.sql.c_str(), static_cast<int>(t.sql.size()), &st, &resto) != SQLITE_OK) return;
  const bool somenteLeitura = st == nullptr || sqlite3_stmt_readonly(st);
  sqlite3_finalize(st);
  EXIGIR(somenteLeitura, "a tradução escreve: " + t.sql);
  while (resto && *resto && std::strchr(" \t\r\n;", *resto)) ++resto;
  EXIGIR(!resto || !*resto, "a tradução tem mais de um comando: " + t.sql);
}
