/*
 * Wraps each server call in a REST entity built for that one call. Reads and sequence ids use an
 * entity with no table or key. Writes use one bound to the target table and its key field, and
 * turn the reply into a bool through GravouComSucesso.
 */
#include "windows/items/GravacaoItens.h"

#include "admin/GravacaoCentral.h"
#include "server/RestEntityTrelvano.h"

namespace itens {

bool Le(platform::TMemTable& t, const std::string& sql) {
  TRestEntityTrelvano rest("", "", false);
  return admin::LeTabela(rest, t, sql);
}

void AcrescentaCampos(platform::TMemTable& t, std::initializer_list<admin::TCampoDef> campos) {
  // Field definitions change only while the table is closed. Reopening leaves it empty.
  t.Close();
  for (const auto& c : campos) t.FieldDefs().Add(c.Nome, c.Tipo, c.Tamanho);
  t.Open();
}

int NovoId(const std::string& sequencia) {
  TRestEntityTrelvano rest("", "", false);
  const int id = rest.getID(sequencia);
  // Zero or negative replies both become 0.
  return id > 0 ? id : 0;
}

bool Insere(const std::string& tabela, const std::string& chave, platform::TMemTable& t) {
  TRestEntityTrelvano rest(tabela, chave, false);
  return admin::GravouComSucesso(rest.put(t));
}

bool Atualiza(const std::string& tabela, const std::string& chave, platform::TMemTable& t,
              const std::string& valorChave) {
  TRestEntityTrelvano rest(tabela, chave, false);
  return admin::GravouComSucesso(rest.post(t, valorChave));
}

bool Exclui(const std::string& tabela, const std::string& chave, platform::TMemTable& t,
            const std::string& valorChave) {
  TRestEntityTrelvano rest(tabela, chave, false);
  return admin::GravouComSucesso(rest.Delete(t, valorChave));
}

void NovoRegistro(platform::TMemTable& t) {
  if (!t.Active()) t.Open();
  // Old records are dropped first, so Append leaves exactly one record, the new one.
  t.EmptyDataSet();
  t.Append();
}

}  // namespace itens
