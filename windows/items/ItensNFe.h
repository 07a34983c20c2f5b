#pragma once
// The items of a received NF-e without any widget: the items of the note
// with their related product, type and purchase-order reference, the item
// types offered, the save of one item's data (type and purchase-order
// number), and one type set on many items, skipping the fixed-type CFOPs.
//
// Reads fill tables given by the caller (a worker fills its own and the
// window copies them into the tables its grids show on the UI thread).
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"

namespace itens {

// The note whose items are shown: the current row of the NF-e list.
struct TNotaItens {
  std::string Id;             // NFE_ID
  std::string Numero;         // NFE_NUMERO
  std::string Serie;          // NFE_SERIE
  std::string Chave;          // NFE_CHAVE
  std::string CNPJEmitente;   // NFE_CNPJ_EMIT (masked)
  std::string RazaoEmitente;  // NFE_RAZAO_EMIT
};

// The item-data panel as it stands when "Gravar" is clicked.
struct TDadosItem {
  std::string NumPedido;      // edtNumPedCompra
  std::string NumItemPedido;  // edtNumItemPedCompra
  std::string Tipo;           // the chosen TP_DESCRICAO; empty: no type chosen
};

// One item of a type run.
struct TItemTipo {
  std::string Id;    // NFPROD_ID
  std::string CFOP;  // NFPROD_CFOP
};

// What a type run did.
struct TResultadoTipoTodos {
  int Gravados = 0;   // items that took the type
  int Ignorados = 0;  // fixed-type CFOPs passed over
  int Falhas = 0;     // items whose write the server refused
  bool Interrompido = false;
  bool Sucesso() const { return Falhas == 0 && !Interrompido; }
};

class TItensNFeControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }

  // The fields of the items table, in the order of the items grid.
  static void DeclaraItens(platform::TMemTable& t);
  // The items select of note `idNota` for the active company.
  std::string SqlItensNFe(const std::string& idNota) const;
  // Reads the items into `destino` (tick column false); true when the note
  // has at least one item. Here and below a failed read raises EFalhaLeitura.
  bool CarregaItensNFe(const std::string& idNota, platform::TMemTable& destino) const;

  // The 17 offered types, by description; true when any came.
  static bool CarregaTipoItem(platform::TMemTable& destino);
  // One type by id; true when found.
  static bool CarregaTipoItemProduto(const std::string& idTipo, platform::TMemTable& destino);

  // Saves the item-data panel on item `idItem`: purchase-order number and
  // item (trimmed), stock-control flag "N", the user, and the type: the one
  // chosen (looked up in `tipos`), none when none is chosen, and for a
  // fixed-type CFOP the type the item has. True only when the server took it.
  bool GravaDadosItem(const std::string& idItem, const TDadosItem& dados, const platform::TMemTable& tipos) const;
  // Writes type `idTipo` (above 0) and the user on one item.
  bool GravaTipoItem(const std::string& idItem, int idTipo) const;
  // Writes type `idTipo` on every item whose CFOP is not a fixed-type one,
  // one after the other with a pause between them; stops when `parar` is set.
  TResultadoTipoTodos GravaTipoItemTodosProdutos(const std::vector<TItemTipo>& itens, int idTipo,
                                                 const std::atomic<bool>* parar = nullptr) const;
  // The ticked items of the table, or all of them when none is ticked.
  static std::vector<TItemTipo> ItensParaTipo(const platform::TMemTable& itens);

  // Pause after each item of a type run, so the writes reach the server one
  // by one at a bounded rate.
  std::chrono::milliseconds PausaEntreItens{50};

 private:
  admin::TDadosBasico FDados;
};

// Puts an id given as text into an integer field; an empty text leaves it null.
void PoeId(platform::TField& campo, const std::string& id);

}  // namespace itens
