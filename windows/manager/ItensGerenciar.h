#pragma once
// The item side of the management window: the items page of the chosen
// NF-e (windows/items: the items grid, the item-data panel, the products and
// the supplier relation, the type of many items at once), opened by "Itens
// da NF-e" and left by its "Voltar"; and the categories of the NF-e page:
// the register ("CATEGORIA"), the classification of the current note (the
// grid's menu entry "Classificar Nota [ Selecionar Categoria ]") and the
// filter of the list by category (the window's list of ticked names).
//
// The cost-centre allocation and the purchase-order relation of the items
// plug into the items page through itens::IExtensaoItens (see
// windows/items/PaginaItensNFe.h); a feature made after this one finds the
// page with PaginaItensDe(janela) and adds itself with AdicionaExtensao.
#include <memory>

#include "windows/manager/ExtensoesGerenciar.h"

class QAction;
class QPushButton;

namespace itens {
class TCategoriasNFe;
class TPaginaItensNFe;
}  // namespace itens

namespace gerenciar {

class TfrmGerenciarDFe;

class TItensGerenciar : public IExtensaoGerenciar {
 public:
  explicit TItensGerenciar(TfrmGerenciarDFe& janela);
  ~TItensGerenciar() override;

  void Abertura(const TVisibilidadeGerenciar& visibilidade) override;
  bool PodeFechar() override;

  // "Itens da NF-e": the items of the current note; the page comes forward
  // when the note has items.
  void btnItensNFClick();

  itens::TPaginaItensNFe* Pagina() const { return pagina_; }
  itens::TCategoriasNFe* Categorias() const { return categorias_.get(); }
  QPushButton* btnCategoria = nullptr;   // "CATEGORIA" of the NF-e page
  QAction* acClassificaNota = nullptr;   // the NF-e grid's menu entry

 private:
  TfrmGerenciarDFe& janela_;
  itens::TPaginaItensNFe* pagina_;       // owned by the window's items page
  // Freed with this feature, before the window's tables it works on.
  std::unique_ptr<itens::TCategoriasNFe> categorias_;
};

std::unique_ptr<IExtensaoGerenciar> CriaItensGerenciar(TfrmGerenciarDFe& janela);

// The items page of a window (nullptr before this feature built it).
itens::TPaginaItensNFe* PaginaItensDe(const TfrmGerenciarDFe& janela);

}  // namespace gerenciar
