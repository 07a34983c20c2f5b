/*
 * Reads and writes the items of a received note through TItensNFeControle. Each load declares the
 * destination's fields first, so an invalid id still leaves an empty table of the right shape. It
 * then fills the table from the server and reports whether the first row has a positive id. Each
 * write reads the single item again into a table declared with only the columns it writes, edits
 * those columns, posts, and sends the update keyed by NFPROD_ID. The type run calls GravaTipoItem
 * once per item, checks the stop flag before each item and pauses after each one.
 */
#include "windows/items/ItensNFe.h"

#include <thread>

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::TFieldType;

// The read of one item before its update, with or without its type column.
const char* const kLeItemComTipo =
    "SELECT NFPROD.NFPROD_ID,NFPROD.NFPROD_CFOP,NFPROD.NFPROD_CODPROD_EMIT,NFPROD.NFPROD_DESCPROD_EMIT, "
    "NFPROD.NFPROD_FK_NFE,NFPROD.NFPROD_FK_PRODUTO,NFPROD.NFPROD_NCM,NFPROD.NFPROD_QTDE,NFPROD.NFPROD_QTDE, "
    "NFPROD.NFPROD_VALOR_TOTAL,NFPROD.NFPROD_VALOR_UNITARIO,NFPROD_FK_TIPO_ITEM  FROM dbo.NFE_PROD NFPROD WHERE "
    "NFPROD.NFPROD_ID = ";
const char* const kLeItemSemTipo =
    "SELECT NFPROD.NFPROD_ID,NFPROD.NFPROD_CFOP,NFPROD.NFPROD_CODPROD_EMIT,NFPROD.NFPROD_DESCPROD_EMIT, "
    "NFPROD.NFPROD_FK_NFE,NFPROD.NFPROD_FK_PRODUTO,NFPROD.NFPROD_NCM,NFPROD.NFPROD_QTDE,NFPROD.NFPROD_QTDE, "
    "NFPROD.NFPROD_VALOR_TOTAL,NFPROD.NFPROD_VALOR_UNITARIO FROM dbo.NFE_PROD NFPROD WHERE NFPROD.NFPROD_ID = ";

}  // namespace

void PoeId(platform::TField& campo, const std::string& id) {
  // The text is trimmed before the test, so an id made only of spaces also leaves the field null.
  if (platform::Trim(id).empty())
    campo.Clear();
  else
    campo.SetAsString(platform::Trim(id));
}

void TItensNFeControle::DeclaraItens(platform::TMemTable& t) {
  // selecionar, TOTALPEDIDO, PRODUTOINTERNO, PROD_CODIGO, PROD_DESCRICAO, TP_DESCRICAO and
  // INFOPEDIDO are not NFE_PROD columns. They must keep the names and aliases that SqlItensNFe
  // gives them.
  admin::DeclaraCampos(t, {{"selecionar", TFieldType::ftBoolean},
                           {"NFPROD_ID", TFieldType::ftInteger},
                           {"NFPROD_FK_NFE", TFieldType::ftInteger},
                           {"TOTALPEDIDO", TFieldType::ftInteger},
                           {"NFPROD_CODPROD_EMIT", TFieldType::ftString, 60},
                           {"NFPROD_DESCPROD_EMIT", TFieldType::ftString, 60},
                           {"NFPROD_QTDE", TFieldType::ftFloat},
                           {"NFPROD_VALOR_TOTAL", TFieldType::ftCurrency},
                           {"NFPROD_VALOR_UNITARIO", TFieldType::ftFloat},
                           {"NFPROD_CFOP", TFieldType::ftString, 6},
                           {"PRODUTOINTERNO", TFieldType::ftString, 100},
                           {"NFPROD_FK_PRODUTO", TFieldType::ftInteger},
                           {"PROD_CODIGO", TFieldType::ftString, 60},
                           {"PROD_DESCRICAO", TFieldType::ftString, 60},
                           {"NFPROD_NUM_PED", TFieldType::ftString, 15},
                           {"NFPROD_NUM_ITEM_PED", TFieldType::ftString, 6},
                           {"NFPROD_CONTROLE_ESTOQUE", TFieldType::ftString, 1},
                           {"NFPROD_FK_TIPO_ITEM", TFieldType::ftInteger},
                           {"TP_DESCRICAO", TFieldType::ftString, 50},
                           {"INFOPEDIDO", TFieldType::ftString, 50},
                           {"NFPROD_NCM", TFieldType::ftString, 10}});
}

std::string TItensNFeControle::SqlItensNFe(const std::string& idNota) const {
  using platform::QuotedStr;
  // selecionar arrives as '0', so every tick starts clear. When no product matches, P.PROD_CODIGO
  // is NULL, fails the <> test and falls to the fixed "not related" text. The product join also
  // matches the note's company. The LEFT joins keep items that have no product or no type.
  return "SELECT NP.*, P.PROD_CODIGO,P.PROD_DESCRICAO,T.TP_DESCRICAO, " + QuotedStr("0") + " AS selecionar, " +
         "CASE WHEN P.PROD_CODIGO <> " + QuotedStr("") + " THEN " + "P.PROD_CODIGO + " + QuotedStr("  |  ") +
         "+ P.PROD_DESCRICAO " + "ELSE " + QuotedStr("PRODUTO NÃO RELACIONADO") + " END AS PRODUTOINTERNO, " +
         "(NFPROD_NUM_PED + " + QuotedStr(" - ") + "+NFPROD_NUM_ITEM_PED)AS INFOPEDIDO, " +
         "(SELECT COUNT(R.PCREL_ID) FROM PED_COMPRA_REL R WHERE R.PCREL_FK_NFEPROD = NP.NFPROD_ID) AS TOTALPEDIDO " +
         "FROM NFE " + "INNER JOIN NFE_PROD NP ON (NP.NFPROD_FK_NFE = NFE.NFE_ID) " +
         "LEFT OUTER JOIN dbo.PRODUTOS P ON(P.PROD_ID = NP.NFPROD_FK_PRODUTO AND P.PROD_FK_EMPRESA = "
         "NFE.NFE_FK_EMPRESA) " +
         "LEFT OUTER JOIN dbo.TIPO_ITEM T ON(T.TP_ID = NP.NFPROD_FK_TIPO_ITEM) " + "WHERE NFE.NFE_ID = " + idNota +
         " AND NFE.NFE_FK_EMPRESA =  " + FDados.EmpresaAtivaID + " " + "ORDER BY NP.NFPROD_ID";
}

bool TItensNFeControle::CarregaItensNFe(const std::string& idNota, platform::TMemTable& destino) const {
  DeclaraItens(destino);
  // The fields are declared before the ids are checked, so a rejected call still hands back an
  // empty table with the grid's columns.
  if (!admin::IdValido(idNota) || !admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlItensNFe(idNota));
  return admin::PrimeiroInteiro(destino, "NFPROD_ID") > 0;
}

bool TItensNFeControle::CarregaTipoItem(platform::TMemTable& destino) {
  DeclaraTipoItem(destino);
  std::string ids;
  // The ids are joined with commas. For example, ids 3, 5 and 9 give "3,5,9".
  for (int id : kTiposOferecidos) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  LeListaCentral(destino, "SELECT T.* FROM dbo.TIPO_ITEM T WHERE TP_ID IN(" + ids + ") ORDER BY TP_DESCRICAO");
  return admin::PrimeiroInteiro(destino, "TP_ID") > 0;
}

bool TItensNFeControle::CarregaTipoItemProduto(const std::string& idTipo, platform::TMemTable& destino) {
  DeclaraTipoItem(destino);
  if (!admin::IdValido(idTipo)) return false;
  // A failed read through Le leaves the table empty, so the first-id test below gives false.
  Le(destino, "SELECT T.* FROM dbo.TIPO_ITEM T WHERE TP_ID = " + idTipo + " ORDER BY TP_DESCRICAO ");
  return admin::PrimeiroInteiro(destino, "TP_ID") > 0;
}

bool TItensNFeControle::GravaDadosItem(const std::string& idItem, const TDadosItem& dados,
                                       const platform::TMemTable& tipos) const {
  if (!admin::IdValido(idItem)) return false;
  // Only the columns this save writes are sent back: the item's values and
  // quantities stay exactly as the server holds them.
  platform::TMemTable t;
  // NFPROD_FK_USUARIO is not in the select, so it starts null and only PoeId fills it. The type
  // uses kIdOpcional so that a cleared type is sent as null.
  admin::DeclaraCampos(t, {{"NFPROD_ID", TFieldType::ftInteger},
                           {"NFPROD_CFOP", TFieldType::ftString, 6},
                           {"NFPROD_FK_TIPO_ITEM", kIdOpcional},
                           {"NFPROD_CONTROLE_ESTOQUE", TFieldType::ftString, 1},
                           {"NFPROD_NUM_PED", TFieldType::ftString, 15},
                           {"NFPROD_NUM_ITEM_PED", TFieldType::ftString, 6},
                           {"NFPROD_FK_USUARIO", TFieldType::ftInteger}});
  // The item must exist on the server. A failed read or an item with no positive id ends the save
  // before any change.
  if (!Le(t, kLeItemComTipo + idItem) || admin::PrimeiroInteiro(t, "NFPROD_ID") <= 0) return false;
  t.First();
  t.Edit();
  // The stock-control flag is forced to "N" on every save, whatever the item had.
  t.FieldByName("NFPROD_CONTROLE_ESTOQUE").SetAsString("N");
  t.FieldByName("NFPROD_NUM_PED").SetAsString(platform::Trim(dados.NumPedido));
  t.FieldByName("NFPROD_NUM_ITEM_PED").SetAsString(platform::Trim(dados.NumItemPedido));
  // For a fixed-type CFOP the type column keeps the value just read. Otherwise a positive IdDoTipo
  // result is written and any other result clears the field.
  if (!CFOPTipoFixo(t.FieldByName("NFPROD_CFOP").AsString())) {
    const int tipo = IdDoTipo(tipos, dados.Tipo);
    if (tipo > 0)
      t.FieldByName("NFPROD_FK_TIPO_ITEM").SetAsInteger(tipo);
    else
      t.FieldByName("NFPROD_FK_TIPO_ITEM").Clear();
  }
  // An empty logged-user id leaves the user column null.
  PoeId(t.FieldByName("NFPROD_FK_USUARIO"), FDados.UsuarioLogadoID);
  t.Post();
  return Atualiza("NFE_PROD", "NFPROD_ID", t, idItem);
}

bool TItensNFeControle::GravaTipoItem(const std::string& idItem, int idTipo) const {
  // No CFOP test here. GravaTipoItemTodosProdutos skips the fixed-type CFOPs before it calls this.
  if (!admin::IdValido(idItem) || idTipo <= 0) return false;
  platform::TMemTable t;
  admin::DeclaraCampos(t, {{"NFPROD_ID", TFieldType::ftInteger},
                           {"NFPROD_FK_TIPO_ITEM", TFieldType::ftInteger},
                           {"NFPROD_FK_USUARIO", TFieldType::ftInteger}});
  // The type column is not in this select. It is declared and written here, so the value sent is
  // idTipo.
  if (!Le(t, kLeItemSemTipo + idItem) || admin::PrimeiroInteiro(t, "NFPROD_ID") <= 0) return false;
  t.First();
  t.Edit();
  t.FieldByName("NFPROD_FK_TIPO_ITEM").SetAsInteger(idTipo);
  PoeId(t.FieldByName("NFPROD_FK_USUARIO"), FDados.UsuarioLogadoID);
  t.Post();
  return Atualiza("NFE_PROD", "NFPROD_ID", t, idItem);
}

TResultadoTipoTodos TItensNFeControle::GravaTipoItemTodosProdutos(const std::vector<TItemTipo>& itens, int idTipo,
                                                                  const std::atomic<bool>* parar) const {
  TResultadoTipoTodos r;
  for (const auto& item : itens) {
    // The flag is checked before each item, so an item already being written finishes. For
    // example, with 5 items and the flag set during the third, the counts add up to 3.
    if (parar && *parar) {
      r.Interrompido = true;
      break;
    }
    // Every item reached adds exactly one to Ignorados, Gravados or Falhas.
    if (CFOPTipoFixo(item.CFOP))
      ++r.Ignorados;
    else if (GravaTipoItem(item.Id, idTipo))
      ++r.Gravados;
    else
      ++r.Falhas;
    // The pause follows skipped items and the last item too. Zero or less means no pause.
    if (PausaEntreItens.count() > 0) std::this_thread::sleep_for(PausaEntreItens);
  }
  return r;
}

std::vector<TItemTipo> TItensNFeControle::ItensParaTipo(const platform::TMemTable& itens) {
  std::vector<TItemTipo> marcados, todos;
  // A table without the tick column has a null sel, so every valid row counts as unticked.
  const auto* sel = itens.FindField("selecionar");
  for (int r = 0; r < itens.RecordCount(); ++r) {
    TItemTipo item{TextoDaCelula(itens, r, "NFPROD_ID"), TextoDaCelula(itens, r, "NFPROD_CFOP")};
    // Rows without a positive id are left out of both lists.
    if (InteiroDaCelula(itens, r, "NFPROD_ID") <= 0) continue;
    todos.push_back(item);
    if (sel && platform::ValueAsBoolean(itens.Cell(r, static_cast<std::size_t>(sel->Index())))) marcados.push_back(item);
  }
  // For example, with 4 valid rows of which rows 1 and 3 are ticked, those two are returned. With
  // none ticked, all four are returned.
  return marcados.empty() ? todos : marcados;
}

}  // namespace itens
