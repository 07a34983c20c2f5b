#pragma once
// The cost centres and purchase orders of the items page of the management
// window: the allocation of the items among cost centres and the relation of
// an item to a purchase order or an issued note (windows/items), plugged into
// the items page that TItensGerenciar built.
#include <QPointer>
#include <memory>

#include "windows/manager/ExtensoesGerenciar.h"

namespace itens {
class TPedidoCompraItens;
class TRateioCentroCustoItens;
}  // namespace itens

namespace gerenciar {

class TfrmGerenciarDFe;

class TCentroCustoGerenciar : public IExtensaoGerenciar {
 public:
  explicit TCentroCustoGerenciar(TfrmGerenciarDFe& janela);
  ~TCentroCustoGerenciar() override;

  void Abertura(const TVisibilidadeGerenciar& visibilidade) override;
  bool PodeFechar() override;

  itens::TRateioCentroCustoItens* Rateio() const;
  itens::TPedidoCompraItens* Pedidos() const;

 private:
  TfrmGerenciarDFe& janela_;
  // Children of the items page, freed with it.
  QPointer<itens::TRateioCentroCustoItens> rateio_;
  QPointer<itens::TPedidoCompraItens> pedidos_;
};

std::unique_ptr<IExtensaoGerenciar> CriaCentroCustoGerenciar(TfrmGerenciarDFe& janela);

}  // namespace gerenciar
