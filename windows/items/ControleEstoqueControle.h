#pragma once
// The stock-control window without any widget: the items of the company's
// authorised received NF-e, registered since the cut-off date, that have no
// product yet; and every item type for the product pages. The product list
// and its saves are TProdutosControle with type.
#include <string>

#include "admin/DadosBasico.h"
#include "admin/PerfilUsuario.h"
#include "platform/MemTable.h"
#include "windows/items/Produtos.h"

namespace itens {

class TControleEstoqueControle {
 public:
  TControleEstoqueControle() : Produtos(true) {}

  void SetDadosBasicos(const admin::TDadosBasico& d) {
    FDados = d;
    Produtos.SetDadosBasicos(d);
  }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }

  // A click on a row's sign opens the product popup only for a profile with
  // the edit right of the product relation; without a profile, never.
  static bool PodeRelacionar(const admin::TPerfilUsuario* perfil) {
    return perfil && perfil->RelacionamentoProdutosEditar;
  }

  static void DeclaraItensSemProduto(platform::TMemTable& t);
  // The select of the items without product registered since `dataCorte`
  // (dd.mm.yyyy). Notes are joined to their items, so a note without items
  // gives no row.
  std::string SqlItensSemProduto(const std::string& dataCorte) const;
  // Reads the list (cut-off date from the client settings); false, with
  // nothing read, without a valid company id. Here and below a failed read
  // raises EFalhaLeitura.
  bool CarregaItensSemProduto(platform::TMemTable& destino) const;
  // Every item type by id; true when any came.
  static bool CarregaTiposProduto(platform::TMemTable& destino);

  // The current row of the list as the item of the product saves.
  static TItemNota ItemAtual(platform::TMemTable& lista);

  TProdutosControle Produtos;

 private:
  admin::TDadosBasico FDados;
};

}  // namespace itens
