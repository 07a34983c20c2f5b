#pragma once
// The relation of an item of a received NF-e to an item of one of the
// company's purchase orders, without any widget: the search of the orders of
// the note's supplier, the items of an order with what is still open of each
// (SALDO, ordered minus received), the relation row (PED_COMPRA_REL) and the
// order number and order item written on the NF-e item, and the orders an
// item is related to.
//
// Relations are only added: relating an item to another order item adds a
// second relation row and the item's order number and order item follow the
// latest one.
#include <string>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace itens {

// The order item chosen for the relation.
struct TItemPedidoEscolhido {
  std::string Id;             // PCPROD_ID
  std::string NumeroPedido;   // PC_NUMERO of its order
  std::string NumeroItem;     // PCPROD_NUM_ITEM_PC_PROTHEUS
  std::string CodigoProduto;  // PCPROD_COD_PRODUTO
};

class TPedidoCompraControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }

  // PED_COMPRA rows.
  static void DeclaraPedidos(platform::TMemTable& t);
  // PED_COMPRA_PRODUTO rows with SALDO.
  static void DeclaraItensPedido(platform::TMemTable& t);
  // The orders of an item: PC_ID, PC_NUMERO, PC_DATA_EMISSAO, PC_VALOR_TOTAL, PC_SITUACAO.
  static void DeclaraPedidosItem(platform::TMemTable& t);
  // PED_COMPRA_REL rows.
  static void DeclaraRelacoes(platform::TMemTable& t);

  // The open orders ("A" or "P") of the supplier `cnpjFornecedor` (as the
  // note stores it) for the active company, by issue date and number; a
  // non-blank `numero` keeps the orders whose number contains it. The lists
  // read below raise EFalhaLeitura when their read fails.
  std::string SqlPesquisaPedidoCompra(const std::string& cnpjFornecedor, const std::string& numero) const;
  bool PesquisaPedidoCompra(const std::string& cnpjFornecedor, const std::string& numero,
                            platform::TMemTable& destino) const;
  // The items of order `idPedido`; true when any came.
  bool CarregaItensPedidoCompra(const std::string& idPedido, platform::TMemTable& destino) const;
  // True when NF-e item `idItem` is related to order item `idItemPedido`.
  bool VerificaRelacaoPedido(const std::string& idItem, const std::string& idItemPedido) const;
  // The orders NF-e item `idItem` is related to; true when any.
  bool CarregaPedidosItem(const std::string& idItem, platform::TMemTable& destino) const;

  // The active company may not relate items to this order product (the
  // company and the product named in the client settings).
  bool ProdutoRecusado(const std::string& codigoProduto) const;

  // Relates NF-e item `idItem` to `escolhido`: the relation row (when that
  // pair has none yet; the item's other relations stay) and the order number
  // and order item on the NF-e item. True only when every write was taken; a
  // failed relation insert stops before the NF-e item is touched.
  bool RelacionaItemPedido(const std::string& idItem, const TItemPedidoEscolhido& escolhido) const;

 private:
  admin::TDadosBasico FDados;
};

}  // namespace itens
