#pragma once
// The values some screens hold for particular client companies of the firm:
// which company sees the category column of the NF-e list, which company
// gives no cost centre to items of the fixed-type CFOPs, the purchase-order
// product refused for one company, and the registration date from which the
// stock-control window lists items without a product.
//
// They live in one place. Defaults are the values the program has always
// used; the optional file "cliente.ini" in the application folder, section
// "CLIENTE", replaces any of them:
//   EMPRESA_CATEGORIA        company id that sees the category column     ("61")
//   EMPRESA_CFOP_SEM_CC      company id whose fixed-type CFOP items take
//                            no cost centre                               ("1177")
//   EMPRESA_PRODUTO_PEDIDO   company id that may not confirm the product  ("61")
//   PRODUTO_PEDIDO_RECUSADO  that purchase-order product code             ("90010001530")
//   DATA_CORTE_ESTOQUE       first registration date listed by the
//                            stock-control window, dd.mm.yyyy             ("01.10.2021")
#include <string>

namespace admin {

struct TConstantesCliente {
  std::string EmpresaColunaCategoria = "61";
  std::string EmpresaCFOPSemCentroCusto = "1177";
  std::string EmpresaProdutoPedidoRecusado = "61";
  std::string ProdutoPedidoRecusado = "90010001530";
  std::string DataCorteControleEstoque = "01.10.2021";

  // The defaults with what "cliente.ini" replaces (read at each call).
  static TConstantesCliente Load();
};

}  // namespace admin
