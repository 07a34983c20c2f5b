/*
 * Builds the SQL for relating NF-e items to purchase orders and runs it through the controller's
 * read and write helpers. Each loader first declares the columns of its destination table and then
 * checks its id or the active company, so a refused call still leaves an empty table with the
 * expected fields. A load counts as found when admin::PrimeiroInteiro of the key column is above
 * zero. RelacionaItemPedido works in a fixed order: it loads the NF-e item, looks up the relation
 * for the pair, inserts that relation when it is absent, and then updates the item's order
 * columns.
 */
#include "windows/items/PedidoCompra.h"

#include "admin/ConstantesCliente.h"
#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "windows/items/GravacaoItens.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::QuotedStr;
using platform::TFieldType;

// Table and key column passed to Insere when a new relation row is written.
const char* const kRelacao = "PED_COMPRA_REL";
const char* const kChaveRelacao = "PCREL_ID";

// The relation of NF-e item `idItem` to order item `idItemPedido`.
std::string SqlRelacaoPedido(const std::string& idItem, const std::string& idItemPedido) {
  // Both ids are concatenated unquoted, as numbers; every caller in this file checks them with
  // admin::IdValido first.
  return "SELECT * FROM PED_COMPRA_REL WHERE PCREL_FK_NFEPROD = " + idItem + " AND PCREL_FK_PCPROD = " + idItemPedido;
}

}  // namespace

void TPedidoCompraControle::DeclaraPedidos(platform::TMemTable& t) {
  // Declared before the company check in PesquisaPedidoCompra, so the destination has these
  // columns even when no query runs.
  admin::DeclaraCampos(t, {{"PC_ID", TFieldType::ftInteger},
                           {"PC_FK_EMPRESA", TFieldType::ftInteger},
                           {"PC_NUMERO", TFieldType::ftString, 60},
                           {"PC_CNPJ_FORNECEDOR", TFieldType::ftString, 60},
                           {"PC_RAZAO_FORNECEDOR", TFieldType::ftString, 60},
                           {"PC_DATA_EMISSAO", TFieldType::ftDate},
                           {"PC_SITUACAO", TFieldType::ftString, 1},
                           {"PC_VALOR_TOTAL", TFieldType::ftCurrency},
                           {"PC_INTEGRADO", TFieldType::ftString, 1},
                           {"PC_CODEMP_PROTHEUS", TFieldType::ftString, 50},
                           {"PC_CODFILIAL_PROTHEUS", TFieldType::ftString, 50}});
}

void TPedidoCompraControle::DeclaraItensPedido(platform::TMemTable& t) {
  // SALDO is not stored in PED_COMPRA_PRODUTO; the query in CarregaItensPedidoCompra computes it.
  admin::DeclaraCampos(t, {{"PCPROD_ID", TFieldType::ftInteger},
                           {"PCPROD_FK_PC", TFieldType::ftInteger},
                           {"PCPROD_COD_PRODUTO", TFieldType::ftString, 60},
                           {"PCPROD_DESC_PRODUTO", TFieldType::ftString, 60},
                           {"PCPROD_QTDE", TFieldType::ftFloat},
                           {"PCPROD_VALOR_UNITARIO", TFieldType::ftCurrency},
                           {"PCPROD__VALOR_TOTAL", TFieldType::ftCurrency},
                           {"SALDO", TFieldType::ftFloat},
                           {"PCPROD_QTDE_BAIXADA", TFieldType::ftFloat},
                           {"PCPROD_ID_PC_PROTHEUS", TFieldType::ftInteger},
                           {"PCPROD_NUM_ITEM_PC_PROTHEUS", TFieldType::ftString, 15},
                           {"PCPROD_CC_PROTHEUS", TFieldType::ftString, 50},
                           {"PCPROD_NUM_TES", TFieldType::ftString, 15}});
}

void TPedidoCompraControle::DeclaraPedidosItem(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"PC_ID", TFieldType::ftInteger},
                           {"PC_NUMERO", TFieldType::ftString, 60},
                           {"PC_DATA_EMISSAO", TFieldType::ftDate},
                           {"PC_VALOR_TOTAL", TFieldType::ftCurrency},
                           {"PC_SITUACAO", TFieldType::ftString, 1}});
}

void TPedidoCompraControle::DeclaraRelacoes(platform::TMemTable& t) {
  admin::DeclaraCampos(t, {{"PCREL_ID", TFieldType::ftInteger},
                           {"PCREL_FK_PCPROD", TFieldType::ftInteger},
                           {"PCREL_FK_NFEPROD", TFieldType::ftInteger},
                           {"PCREL_QTDE_UTILIZADA", TFieldType::ftFloat}});
}

std::string TPedidoCompraControle::SqlPesquisaPedidoCompra(const std::string& cnpjFornecedor,
                                                           const std::string& numero) const {
  // Every clause ends with AND so that the fixed situation clause can always close the WHERE. The
  // CNPJ and the number pass through QuotedStr; the company id is appended as it is.
  std::string sql = "SELECT * FROM PED_COMPRA WHERE   PC_CNPJ_FORNECEDOR = " + QuotedStr(cnpjFornecedor) + " AND " +
                    "  PC_FK_EMPRESA = " + FDados.EmpresaAtivaID + " AND ";
  // Blank is judged after Trim, but the untrimmed text goes into the pattern. For example, numero
  // "12" adds PC_NUMERO LIKE '%12%', and "   " adds nothing.
  if (!platform::Trim(numero).empty()) sql += "  PC_NUMERO LIKE " + QuotedStr("%" + numero + "%") + " AND ";
  return sql + "  ((PC_SITUACAO = " + QuotedStr("A") + ") OR (PC_SITUACAO = " + QuotedStr("P") + ")) " +
         "ORDER BY PC_DATA_EMISSAO, PC_NUMERO ";
}

bool TPedidoCompraControle::PesquisaPedidoCompra(const std::string& cnpjFornecedor, const std::string& numero,
                                                 platform::TMemTable& destino) const {
  DeclaraPedidos(destino);
  // Without a valid active company no query runs, and the declared table stays empty.
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino, SqlPesquisaPedidoCompra(cnpjFornecedor, numero));
  return admin::PrimeiroInteiro(destino, "PC_ID") > 0;
}

bool TPedidoCompraControle::CarregaItensPedidoCompra(const std::string& idPedido, platform::TMemTable& destino) const {
  DeclaraItensPedido(destino);
  if (!admin::IdValido(idPedido)) return false;
  // SALDO is computed per row as ordered minus received. For example, PCPROD_QTDE 10 and
  // PCPROD_QTDE_BAIXADA 4 give 6.
  LeListaCentral(destino,
                 "SELECT\t*, (PCPROD_QTDE - PCPROD_QTDE_BAIXADA)AS SALDO FROM PED_COMPRA_PRODUTO WHERE PCPROD_FK_PC = " +
                     idPedido);
  return admin::PrimeiroInteiro(destino, "PCPROD_ID") > 0;
}

bool TPedidoCompraControle::VerificaRelacaoPedido(const std::string& idItem, const std::string& idItemPedido) const {
  if (!admin::IdValido(idItem) || !admin::IdValido(idItemPedido)) return false;
  platform::TMemTable t;
  DeclaraRelacoes(t);
  // Reads with Le into a local table; the Le result is not checked, so only a row with a positive
  // PCREL_ID answers true.
  Le(t, SqlRelacaoPedido(idItem, idItemPedido));
  return admin::PrimeiroInteiro(t, "PCREL_ID") > 0;
}

bool TPedidoCompraControle::CarregaPedidosItem(const std::string& idItem, platform::TMemTable& destino) const {
  DeclaraPedidosItem(destino);
  if (!admin::IdValido(idItem)) return false;
  // Walks from the relation to the order item and then to its order, so an item related to two
  // items of one order yields that order twice.
  LeListaCentral(destino,
     "SELECT PC_ID, PC_NUMERO,PC_DATA_EMISSAO, PC_VALOR_TOTAL, PC_SITUACAO FROM PED_COMPRA_REL INNER JOIN "
     "PED_COMPRA_PRODUTO ON(PCREL_FK_PCPROD = PCPROD_ID) INNER JOIN PED_COMPRA ON(PCPROD_FK_PC = PC_ID) WHERE "
     "PCREL_FK_NFEPROD = " +
         idItem);
  return admin::PrimeiroInteiro(destino, "PC_ID") > 0;
}

bool TPedidoCompraControle::ProdutoRecusado(const std::string& codigoProduto) const {
  // The client constants are loaded on every call. Both the active company id and the trimmed
  // product code must match.
  const auto c = admin::TConstantesCliente::Load();
  return FDados.EmpresaAtivaID == c.EmpresaProdutoPedidoRecusado &&
         platform::Trim(codigoProduto) == c.ProdutoPedidoRecusado;
}

bool TPedidoCompraControle::RelacionaItemPedido(const std::string& idItem,
                                                const TItemPedidoEscolhido& escolhido) const {
  // Both ids must be valid before anything is read.
  if (!admin::IdValido(idItem) || !admin::IdValido(escolhido.Id)) return false;
  // The NF-e item, with the two columns this relation writes.
  platform::TMemTable item;
  admin::DeclaraCampos(item, {{"NFPROD_ID", TFieldType::ftInteger},
                              {"NFPROD_NUM_PED", TFieldType::ftString, 15},
                              {"NFPROD_NUM_ITEM_PED", TFieldType::ftString, 6}});
  // A failed read, or no row with that id, stops before any write.
  if (!Le(item, "SELECT * FROM dbo.NFE_PROD WHERE NFPROD_ID = " + idItem) ||
      admin::PrimeiroInteiro(item, "NFPROD_ID") <= 0)
    return false;

  // Every relation stays: a relation to the chosen order item is added when
  // the item has none yet, beside those to other order items. A read that
  // fails writes nothing, so that no pair is related twice.
  platform::TMemTable existente;
  DeclaraRelacoes(existente);
  // A failed lookup returns false rather than risk inserting the pair a second time.
  if (!Le(existente, SqlRelacaoPedido(idItem, escolhido.Id))) return false;
  if (admin::PrimeiroInteiro(existente, "PCREL_ID") <= 0) {
    platform::TMemTable nova;
    DeclaraRelacoes(nova);
    // An id at or below zero aborts before the insert.
    const int id = NovoId("GERA_ID_PED_COMPRA_REL");
    if (id <= 0) return false;
    NovoRegistro(nova);
    nova.FieldByName("PCREL_ID").SetAsInteger(id);
    nova.FieldByName("PCREL_FK_PCPROD").SetAsString(escolhido.Id);
    nova.FieldByName("PCREL_FK_NFEPROD").SetAsString(idItem);
    // A new relation starts with no quantity used.
    nova.FieldByName("PCREL_QTDE_UTILIZADA").SetAsFloat(0);
    nova.Post();
    // A refused insert returns before NFE_PROD is changed.
    if (!Insere(kRelacao, kChaveRelacao, nova)) return false;
  }
  // The item table holds the single row read above; Edit on it lets the two order columns be set
  // before Post.
  item.First();
  item.Edit();
  item.FieldByName("NFPROD_NUM_PED").SetAsString(escolhido.NumeroPedido);
  item.FieldByName("NFPROD_NUM_ITEM_PED").SetAsString(escolhido.NumeroItem);
  item.Post();
  // The update is keyed on NFPROD_ID = idItem. A false here can follow a relation row that was
  // already inserted.
  return Atualiza("NFE_PROD", "NFPROD_ID", item, idItem);
}

}  // namespace itens
