#pragma once
// The share of the items of a received NF-e among the company's cost
// centres (NFE_PROD_CENTRO_CUSTO), without any widget. A share is either a
// percentage of the item (allocation kind "P", and any kind other than "V")
// or a quantity of it (kind "V", its value following from the item's unit
// value), never a mix.
//
// Percentages and quantities are kept to four decimals (a quantity of an
// NF-e has up to four), values to cents, all as exact decimals: what an item
// may still receive is worked out from its shares as the central server
// holds them, so that entering exactly what is open is always accepted and
// nothing above it ever is, and the values of an item's shares add up to its
// total to the cent.
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "admin/DadosBasico.h"
#include "platform/Decimal.h"
#include "platform/MemTable.h"

namespace itens {

// An item of the note as the allocation uses it.
struct TItemRateio {
  std::string Id;             // NFPROD_ID
  double Quantidade = 0;      // NFPROD_QTDE
  double ValorUnitario = 0;   // NFPROD_VALOR_UNITARIO
  std::string CFOP;           // NFPROD_CFOP
  std::optional<double> ValorTotal;  // NFPROD_VALOR_TOTAL; none: quantity times unit value
};

// The amounts of an item as its shares use them, exact: the quantity to four
// decimals, the unit value as stored, and the total in cents. The total is
// the item's own when it is within a cent of quantity times unit value (the
// most an NF-e's item total may differ from that product); a total farther
// from it is not the note's, and the product, rounded, is taken instead.
struct TValoresItem {
  platform::TDecimal Quantidade;
  platform::TDecimal ValorUnitario;
  platform::TDecimal ValorTotal;
};
TValoresItem ValoresItem(const TItemRateio& item);

// The value of a share of quantity `quantidade` of `item`, whose other
// shares hold `quantidadeAntes` and are worth `valorAntes`: unit value times
// quantity rounded to cents, but never more than is still open of the
// item's total; the share that completes the item's quantity takes all that
// is open, so that the values of the item's shares add up to its total.
platform::TDecimal ValorDaParte(const TValoresItem& item, const platform::TDecimal& quantidadeAntes,
                                const platform::TDecimal& valorAntes, const platform::TDecimal& quantidade);

// Sums of a shares table, each share as stored to its decimals:
// percentages and quantities to four, values to cents.
struct TSomaRateios {
  platform::TDecimal Percentual;  // NFPRODCC_VALOR
  platform::TDecimal Quantidade;  // QTD_ITEM
  platform::TDecimal Valor;       // VLR_TOTAL_ITEM
};

enum class TTipoRateio { Percentual, Quantidade };

// Kind "V" shares by quantity; "P" and every other kind by percentage.
TTipoRateio TipoRateio(const std::string& tipoCC);

// The share editor as it opens for an item.
struct TEditorRateio {
  double Maximo = 100;   // the number box's maximum
  std::string Rotulo;    // the number box's label
  double Saldo = 0;      // what the item may still receive (the number box shows it)
};

// What "one cost centre for all items" did.
struct TResultadoRateioTodos {
  int Gravados = 0;   // items that now have the one share
  int Ignorados = 0;  // items passed over by the company rule
  int Falhas = 0;     // items whose read or write failed
  int AoMesmoTempo = 0;  // items another workstation shared meanwhile: left with its shares
  bool Interrompido = false;
  bool Sucesso() const { return Falhas == 0 && AoMesmoTempo == 0 && !Interrompido; }
};

class TRateioCentroCustoControle {
 public:
  void SetDadosBasicos(const admin::TDadosBasico& d) { FDados = d; }
  const admin::TDadosBasico& DadosBasicos() const { return FDados; }
  TTipoRateio Tipo() const { return TipoRateio(FDados.EmpresaAtivaTipoCC); }

  // The items of an items table (NFPROD_ID, NFPROD_QTDE,
  // NFPROD_VALOR_UNITARIO, NFPROD_CFOP) in its order, as the allocation uses them.
  static std::vector<TItemRateio> ItensRateio(const platform::TMemTable& itens);

  // --- Reads ---
  // The shares of one item with code and description of their cost centre
  // (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO,
  // NFPRODCC_TIPO, NFPRODCC_VALOR, NFPRODCC_FK_USUARIO, QTD_ITEM,
  // VLR_UNIT_ITEM, VLR_TOTAL_ITEM, CC_CODIGO, CC_DESCRICAO).
  static void DeclaraRateiosItem(platform::TMemTable& t);
  // The same with NFPROD_ID, for the shares of every item of a note.
  static void DeclaraRateiosNota(platform::TMemTable& t);
  // Reads the shares of item `idItem`; true when it has any. Here and below
  // a failed read raises EFalhaLeitura.
  bool CarregaCentroCustoItem(const std::string& idItem, platform::TMemTable& destino) const;
  // Reads the shares of the items of note `idNota` (cost centres of the
  // active company), by value; true when any came.
  bool CarregaCentroCustoNota(const std::string& idNota, platform::TMemTable& destino) const;
  // True when the active company already has a cost centre with `codigo`.
  bool VerificaCodigoCentroCusto(const std::string& codigo) const;

  // Sums of a shares table: percentages (NFPRODCC_VALOR) and quantities
  // (QTD_ITEM); none when the table has no row.
  static std::optional<double> Total(const platform::TMemTable& rateios);
  static std::optional<double> TotaQde(const platform::TMemTable& rateios);
  static TSomaRateios Somas(const platform::TMemTable& rateios);

  // --- One share ---
  // Opens the share editor for `item` whose shares are `rateios`: works out
  // what is still open (SaldoCentroCusto) and raises the message that stops
  // the opening (shares of the other kind, nothing left to share).
  TEditorRateio AbreEditor(const TItemRateio& item, const platform::TMemTable& rateios);
  // The checks of "Salvar" for the typed number (rounded to four decimals),
  // each raising its message: nothing typed, or more than is open.
  void ValidaValor(double valor) const;
  // Inserts a share of `valor` (percentage or quantity, by the company's
  // kind, rounded to four decimals) of cost centre `idCentro` on `item`.
  // What is open is worked out again from the item's shares as the server
  // holds them now (another workstation may have shared the item since the
  // editor opened; SaldoCentroCusto follows): more than that raises the
  // refusal with what is open. By quantity, the share's value follows
  // ValorDaParte. When another workstation wrote a share of the item while
  // this one was written, this one is removed again and the refusal raised,
  // so the item is never shared beyond the whole. False, with nothing
  // written, without an id or when a read failed; false when the server
  // refused the row.
  bool GravaCentroCustoItem(const TItemRateio& item, int idCentro, double valor);
  // Removes share `idRateio` (its user set to the logged one first). True
  // only when both writes were taken.
  bool ExcluiCentroCustoItem(const std::string& idRateio) const;

  // What is open for the item of the editor, as its number box shows it.
  double SaldoCentroCusto() const { return FSaldo.ParaDouble(); }

  // --- A cost centre created on the spot ---
  // The checks of the new-cost-centre page, in order, each raising its
  // message (no code, a code the company has, no name). Reads the server.
  void ValidaNovoCentroCusto(const std::string& codigo, const std::string& nome) const;
  // Inserts an active cost centre of the company (trimmed name and code).
  bool GravaCentroCusto(const std::string& descricao, const std::string& codigo) const;

  // --- One cost centre for all items ---
  // The active company is the one whose items of the fixed-type CFOPs take
  // no cost centre (the company named in the client settings).
  bool RegraCFOPSemCentroCusto() const;
  // Under that rule, whether any item has such a CFOP.
  bool TemItemSemCentroCusto(const std::vector<TItemRateio>& itens) const;
  // Gives cost centre `idCentro` to every item (under the company rule,
  // those of the fixed-type CFOPs are passed over): each item ends with one
  // share, the whole item (100 %, or its whole quantity at its whole total),
  // whatever shares it had. Its other shares are removed first, so an item is never shared
  // beyond the whole even when a write fails. Stops between items when
  // `parar` is set.
  TResultadoRateioTodos GravaCentroCustoTodosItens(const std::vector<TItemRateio>& itens, int idCentro,
                                                   const std::atomic<bool>* parar = nullptr) const;

 private:
  // Sets the share's fields of the company's kind on the current record of
  // the write buffer: `parte` is the percentage or the quantity, `valor`
  // the value of a share by quantity.
  void PoeValores(platform::TMemTable& t, const TItemRateio& item, int idCentro, const platform::TDecimal& parte,
                  const platform::TDecimal& valor) const;
  // What `item` still has open given its shares `rateios` (percentage
  // points or quantity); raises the message of shares of the other kind.
  platform::TDecimal Aberto(const TItemRateio& item, const platform::TMemTable& rateios) const;
  // The refusal of a share of more than `aberto`.
  [[noreturn]] void RecusaAcimaDoAberto(const platform::TDecimal& aberto, const char* motivo) const;

  admin::TDadosBasico FDados;
  platform::TDecimal FSaldo;  // to four decimals
};

}  // namespace itens
