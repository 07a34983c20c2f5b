#pragma once
// A permission object built from rights given in the test, without the
// central server. Header-only: the test programs that include it link the
// admin library.
#include <initializer_list>
#include <memory>

#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"

namespace testsupport {

struct TDireitoDeTeste {
  int Opcao;
  bool Acessa = true;
  bool Edita = false;
};

// The profile 7 of company 1 with exactly these rights.
inline std::unique_ptr<admin::TPerfilUsuario> PerfilDeTeste(std::initializer_list<TDireitoDeTeste> direitos) {
  platform::TMemTable t;
  admin::TPerfilUsuario::DeclaraTabelaDireitos(t);
  t.Open();
  for (const auto& d : direitos) {
    t.Append();
    t.FieldByName("PUD_PERMISSAO_ACESSAR").SetAsString(d.Acessa ? "S" : "N");
    t.FieldByName("PUD_PERMISSAO_EDITAR").SetAsString(d.Edita ? "S" : "N");
    t.FieldByName("OPP_ID").SetAsInteger(d.Opcao);
    t.FieldByName("PERF_ID").SetAsInteger(7);
    t.FieldByName("PERF_FK_EMPRESA").SetAsInteger(1);
    t.Post();
  }
  t.First();
  return std::make_unique<admin::TPerfilUsuario>(t);
}

}  // namespace testsupport
