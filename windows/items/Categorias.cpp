/*
 * Reads and writes the active company's CATEGORIA rows, plus the category column of one NFE row,
 * each through a small MemTable that declares only the columns involved. Changes follow one
 * pattern: read the row, Edit, set the field, Post, then Atualiza under the key. A new category
 * gets its id from a server generator before Insere. Methods that use the company id return false
 * or 0 without touching the server when that id is not valid.
 */
#include "windows/items/Categorias.h"

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "server/RestEntityTrelvano.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {

using platform::TFieldType;

void TCategoriasControle::DeclaraCategorias(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"CAT_ID", TFieldType::ftInteger},
                           {"CAT_DESCRICAO", TFieldType::ftString, 50},
                           {"CAT_FK_EMPRESA", TFieldType::ftInteger}});
}

bool TCategoriasControle::CarregaCategorias(platform::TMemTable& destino) const {
  DeclaraCategorias(destino);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino,
                 "SELECT * FROM CATEGORIA WHERE CAT_FK_EMPRESA = " + FDados.EmpresaAtivaID + " " + "ORDER BY CAT_DESCRICAO");
  // True when the first row's CAT_ID is above zero.
  return admin::PrimeiroInteiro(destino, "CAT_ID") > 0;
}

std::vector<std::string> TCategoriasControle::Nomes(const platform::TMemTable& categorias) {
  std::vector<std::string> out;
  // The order is the table's own, which CarregaCategorias sorts by description.
  for (int r = 0; r < categorias.RecordCount(); ++r) out.push_back(TextoDaCelula(categorias, r, "CAT_DESCRICAO"));
  return out;
}

int TCategoriasControle::NovaCategoria() const {
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return 0;
  const int id = NovoId("GERA_ID_CATEGORIA");
  // Zero or a negative value from the generator means no id, so nothing is inserted.
  if (id <= 0) return 0;
  platform::TMemTable t;
  // Only the id and company are declared, so the row is inserted without a description; its name
  // comes later through GravaNomeCategoria.
  admin::DeclaraCampos(t, {{"CAT_ID", TFieldType::ftInteger}, {"CAT_FK_EMPRESA", TFieldType::ftInteger}});
  NovoRegistro(t);
  t.FieldByName("CAT_ID").SetAsInteger(id);
  t.FieldByName("CAT_FK_EMPRESA").SetAsString(FDados.EmpresaAtivaID);
  t.Post();
  return Insere("CATEGORIA", "CAT_ID", t) ? id : 0;
}

bool TCategoriasControle::GravaNomeCategoria(int idCategoria, const std::string& nome) const {
  if (idCategoria <= 0 || platform::Trim(nome).empty() || !admin::IdValido(FDados.EmpresaAtivaID)) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"CAT_ID", TFieldType::ftInteger}, {"CAT_DESCRICAO", TFieldType::ftString, 50}});
  // The read is limited to the active company, so an id belonging to another company finds no row
  // and the rename returns false.
  if (!Le(t, "SELECT * FROM CATEGORIA WHERE CAT_FK_EMPRESA = " + FDados.EmpresaAtivaID + " " +
                 " AND CAT_ID = " + std::to_string(idCategoria)) ||
      admin::PrimeiroInteiro(t, "CAT_ID") <= 0)
    return false;
  t.First();
  t.Edit();
  // Stored in upper case: "bebidas" is saved as "BEBIDAS".
  t.FieldByName("CAT_DESCRICAO").SetAsString(platform::AnsiUpperCase(nome));
  t.Post();
  return Atualiza("CATEGORIA", "CAT_ID", t, std::to_string(idCategoria));
}

bool TCategoriasControle::ExcluiCategoria(const std::string& idCategoria) const {
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  // An empty id asks the server's REST method for the company-wide clean-up instead of removing a
  // single row.
  if (idCategoria.empty()) {
    TRestEntityTrelvano rest("TDSViewTrelvanoMethodos/deleteCategoria", false);
    return admin::GravouComSucesso(rest.deleteCategoria(FDados.EmpresaAtivaID));
  }
  if (!admin::IdValido(idCategoria)) return false;
  platform::TMemTable t;
  DeclaraCategorias(t);
  // As with the rename, the row must be found under the active company before Exclui runs.
  if (!Le(t, "SELECT * FROM CATEGORIA WHERE CAT_FK_EMPRESA = " + FDados.EmpresaAtivaID + " AND CAT_ID = " +
                 idCategoria) ||
      admin::PrimeiroInteiro(t, "CAT_ID") <= 0)
    return false;
  return Exclui("CATEGORIA", "CAT_ID", t, idCategoria);
}

bool TCategoriasControle::ClassificaNFe(const std::string& idNota, const std::string& nome,
                                        const platform::TMemTable& categorias) const {
  if (nome.empty() || !admin::IdValido(idNota)) return false;
  int categoria = 0;
  // The loop stops at the first exact match: two rows named "BEBIDAS" with ids 4 and 9 give 4,
  // since `categoria` becomes positive and ends the loop.
  for (int r = 0; r < categorias.RecordCount() && categoria <= 0; ++r)
    if (TextoDaCelula(categorias, r, "CAT_DESCRICAO") == nome) categoria = InteiroDaCelula(categorias, r, "CAT_ID");
  if (categoria <= 0) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"NFE_ID", TFieldType::ftInteger}, {"NFE_FK_CATEGORIA", TFieldType::ftInteger}});
  // The note is looked up by its id alone.
  if (!Le(t, "SELECT NFE_ID, NFE_FK_CATEGORIA FROM NFE WHERE NFE_ID = " + idNota) ||
      admin::PrimeiroInteiro(t, "NFE_ID") <= 0)
    return false;
  t.First();
  t.Edit();
  t.FieldByName("NFE_FK_CATEGORIA").SetAsInteger(categoria);
  t.Post();
  return Atualiza("NFE", "NFE_ID", t, idNota);
}

}  // namespace itens
