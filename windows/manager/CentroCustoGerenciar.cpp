/*
 * Attaches the cost-centre allocation panel and the purchase-order panel to the items page of the
 * management window, and passes the window's lifecycle on to them. The constructor makes both
 * panels only when the items page exists. Abertura then hands them the login data and the edit
 * right, and PodeFechar refuses to close while either panel is working.
 */
#include "windows/manager/CentroCustoGerenciar.h"

#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PedidoCompraPainel.h"
#include "windows/items/RateioCentroCustoPainel.h"
#include "windows/manager/GerenciarDFe.h"
#include "windows/manager/ItensGerenciar.h"

namespace gerenciar {

TCentroCustoGerenciar::TCentroCustoGerenciar(TfrmGerenciarDFe& janela) : janela_(janela) {
  itens::TPaginaItensNFe* pagina = PaginaItensDe(janela);
  // Without an items page neither panel is made, and every later call checks the pointers for
  // null.
  if (!pagina) return;
  rateio_ = new itens::TRateioCentroCustoItens(*pagina, &janela);
  pedidos_ = new itens::TPedidoCompraItens(*pagina, &janela);
}

TCentroCustoGerenciar::~TCentroCustoGerenciar() {
  // Waits for each panel's running work; a null QPointer means the page has already deleted that
  // panel.
  if (rateio_) rateio_->Aguarda();
  if (pedidos_) pedidos_->Aguarda();
}

itens::TRateioCentroCustoItens* TCentroCustoGerenciar::Rateio() const { return rateio_; }
itens::TPedidoCompraItens* TCentroCustoGerenciar::Pedidos() const { return pedidos_; }

void TCentroCustoGerenciar::Abertura(const TVisibilidadeGerenciar& visibilidade) {
  const admin::TDadosBasico* d = janela_.Controle().Dados();
  if (!d) return;
  // Writing shares and relations is editing the items' data.
  const bool podeEditar = Habilitacao(*d, janela_.Perfil()).EditarDadosItens;
  // Only the allocation panel receives the flag for the cost-centre info of all items.
  if (rateio_) rateio_->SetDadosBasicos(*d, visibilidade.InfoCentroCustoTodosItens, podeEditar);
  if (pedidos_) pedidos_->SetDadosBasicos(*d, podeEditar);
}

bool TCentroCustoGerenciar::PodeFechar() {
  return !(rateio_ && rateio_->Trabalhando()) && !(pedidos_ && pedidos_->Trabalhando());
}

std::unique_ptr<IExtensaoGerenciar> CriaCentroCustoGerenciar(TfrmGerenciarDFe& janela) {
  return std::make_unique<TCentroCustoGerenciar>(janela);
}

}  // namespace gerenciar
