/*
 * Works out and writes how received NF-e items are shared among cost centres, against the server's
 * NFE_PROD_CENTRO_CUSTO table. All amounts are TDecimal: ValoresItem fixes an item's quantity and
 * total, Somas adds up the shares read, Aberto subtracts that sum from 100 or from the item's
 * quantity, and ValorDaParte prices a share by quantity so that the share values close exactly on
 * the total. FSaldo is shared state: AbreEditor and GravaCentroCustoItem set it, and ValidaValor
 * and SaldoCentroCusto read it. Writes read the item's shares before and after inserting, and
 * withdraw their own row when a share from another workstation appears in between.
 */
#include "windows/items/RateioCentroCusto.h"

#include <algorithm>
#include <variant>

#include "admin/ConstantesCliente.h"
#include "admin/GravacaoCentral.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "windows/items/CentroCusto.h"
#include "windows/items/GravacaoItens.h"
#include "windows/items/TiposItem.h"
#include "server/LeituraLista.h"

namespace itens {
namespace {

using platform::TDecimal;
using platform::TFieldType;

// Table, key column and id sequence passed to every Insere, Atualiza, Exclui and NovoId call
// below.
const char* const kTabela = "NFE_PROD_CENTRO_CUSTO";
const char* const kChave = "NFPRODCC_ID";
const char* const kSequencia = "GERA_ID_NFPROD_CENTRO_CUSTO";

// Percentages and quantities of a share: the four decimals of an NF-e's
// quantity. Values: cents.
constexpr int kCasasParte = 4;
// Values are rounded to cents by ValoresItem, ValorDaParte and Somas, so that sums and totals
// compare to the cent.
constexpr int kCasasValor = 2;

// Texts for RecusaAcimaDoAberto: the "completado" pair is used when nothing is open and no reason
// is given, the "superior" pair when a typed amount is above what is open; P is for percentage
// companies, V for quantity companies.
const char* const kCompletoP = "O percentual do centro de custo já foi completado.";
const char* const kCompletoV = "A quantidade centro de custo já foi completada.";
const char* const kSuperiorP =
    "O percentual informado, é superior ao permitido. \rO percentual permitid é:\r100 - soma dos percentuais "
    "informados anteriormente.";
const char* const kSuperiorV = "A quantidade informada, é superior ao permitido. ";
// Reason given when GravaCentroCustoItem withdraws its own row because another share appeared
// meanwhile.
const char* const kAoMesmoTempo =
    "Outro usuário informou um centro de custo para este item ao mesmo tempo; este centro de custo não foi gravado.";

// The columns this program writes, in the write buffer.
void DeclaraGravacao(platform::TMemTable& t) {
  // Reads (LeRateios, ExcluiCentroCustoItem) and the insert buffer use the same columns, so a row
  // that was read can be edited and written back by key through Atualiza.
  admin::DeclaraCampos(t, {{"NFPRODCC_ID", TFieldType::ftInteger},
                           {"NFPRODCC_FK_NFPROD", TFieldType::ftInteger},
                           {"NFPRODCC_FK_CENTRO_CUSTO", TFieldType::ftInteger},
                           {"NFPRODCC_TIPO", TFieldType::ftString, 2},
                           {"NFPRODCC_VALOR", TFieldType::ftFloat},
                           {"NFPRODCC_FK_USUARIO", TFieldType::ftInteger},
                           {"QTD_ITEM", TFieldType::ftFloat},
                           {"VLR_UNIT_ITEM", TFieldType::ftFloat},
                           {"VLR_TOTAL_ITEM", TFieldType::ftFloat}});
}

// The number of a cell as the decimal it holds, rounded to `casas`.
TDecimal DecimalDaCelula(const platform::TMemTable& t, int linha, const platform::TField* f, int casas) {
  // A missing column adds zero, so Somas still works on tables that lack some of these columns.
  if (!f) return {};
  // Each cell is rounded before it is added, so sums stay at stored precision: three cells of
  // 33.33333 become 33.3333 each and add to 99.9999.
  return TDecimal::DeDouble(platform::ValueAsFloat(t.Cell(linha, static_cast<std::size_t>(f->Index()))))
      .Arredondado(casas);
}

// A typed percentage or quantity, to four decimals; a number that rounds
// to nothing there is no share, and is refused as not given.
TDecimal ParteInformada(double valor, bool percentual) {
  // For example, 12.34567 becomes 12.3457, and 0.00004 becomes 0.0000, which is refused below.
  const TDecimal parte = TDecimal::DeDouble(valor).Arredondado(kCasasParte);
  // Negative input is refused too, with the same "not given" message.
  if (parte <= TDecimal()) throw EVORuException(percentual ? "Percentual não informado!" : "Quantidade não informada!");
  return parte;
}

// A share row of the write buffer removed: its user set to the logged one,
// then deleted.
bool ExcluiLinha(platform::TMemTable& t, const std::string& usuario) {
  // The key is read before editing so that both server calls use the same id.
  const std::string id = t.FieldByName(kChave).AsString();
  t.Edit();
  t.FieldByName("NFPRODCC_FK_USUARIO").SetAsString(usuario);
  t.Post();
  // The update records the logged user on the row; the delete runs only when that update
  // succeeded, and true means both succeeded.
  return Atualiza(kTabela, kChave, t, id) && Exclui(kTabela, kChave, t, id);
}

// The shares of item `idItem` as the server holds them; false when the read failed.
bool LeRateios(const std::string& idItem, platform::TMemTable& t) {
  // Declared like the write buffer, so rows read here can go straight to ExcluiLinha or be updated
  // in place.
  DeclaraGravacao(t);
  return Le(t, "SELECT NFC.* FROM dbo.NFE_PROD_CENTRO_CUSTO NFC WHERE NFPRODCC_FK_NFPROD = " + idItem +
                   " ORDER BY NFC.NFPRODCC_ID");
}

// A share as read: its id and every amount it holds, to tell whether another
// workstation wrote or changed it.
std::string Assinatura(const platform::TMemTable& t, int linha) {
  // Id plus type and amounts, joined by '|': a row with a known id whose amounts changed produces
  // a new signature and counts as foreign.
  std::string a;
  for (const char* campo : {"NFPRODCC_ID", "NFPRODCC_TIPO", "NFPRODCC_VALOR", "QTD_ITEM", "VLR_TOTAL_ITEM"})
    a += TextoDaCelula(t, linha, campo) + '|';
  return a;
}

// Whether `depois` holds a share, other than `proprio`, that `antes` did not
// hold as it is now.
bool OutroGravouNoMeio(const platform::TMemTable& antes, const platform::TMemTable& depois, const std::string& proprio) {
  std::vector<std::string> vistos;
  for (int r = 0; r < antes.RecordCount(); ++r) vistos.push_back(Assinatura(antes, r));
  for (int r = 0; r < depois.RecordCount(); ++r) {
    // The caller's own row is skipped by key, since it did not exist in `antes`.
    if (TextoDaCelula(depois, r, kChave) == proprio) continue;
    // Matching is by signature, not by position, so the order of the two reads does not matter.
    if (std::find(vistos.begin(), vistos.end(), Assinatura(depois, r)) == vistos.end()) return true;
  }
  return false;
}

}  // namespace

TTipoRateio TipoRateio(const std::string& tipoCC) {
  // Only the exact text "V" selects quantity; an empty kind or any other text selects percentage.
  return tipoCC == "V" ? TTipoRateio::Quantidade : TTipoRateio::Percentual;
}

TValoresItem ValoresItem(const TItemRateio& item) {
  TValoresItem v;
  const TDecimal quantidade = TDecimal::DeDouble(item.Quantidade);
  v.Quantidade = quantidade.Arredondado(kCasasParte);
  v.ValorUnitario = TDecimal::DeDouble(item.ValorUnitario);
  // The total uses the unrounded quantity: quantity 1.23456 at 10.00 gives 12.3456, which rounds
  // to 12.35, while Quantidade becomes 1.2346.
  v.ValorTotal = (v.ValorUnitario * quantidade).Arredondado(kCasasValor);
  // When the item has no stored total (a null cell in ItensRateio), the computed product stands.
  if (item.ValorTotal) {
    const TDecimal proprio = TDecimal::DeDouble(*item.ValorTotal).Arredondado(kCasasValor);
    const TDecimal diferenca = proprio - v.ValorTotal;
    const TDecimal centavo = TDecimal::Unidades(1, kCasasValor);
    // A stored total within one cent of the product either way is kept: against a product of
    // 12.35, a stored 12.36 is kept and a stored 12.37 is replaced by 12.35.
    if (diferenca <= centavo && TDecimal() - diferenca <= centavo) v.ValorTotal = proprio;
  }
  return v;
}

TDecimal ValorDaParte(const TValoresItem& item, const TDecimal& quantidadeAntes, const TDecimal& valorAntes,
                      const TDecimal& quantidade) {
  // Floored at zero, so shares already worth more than the total never produce a negative value.
  const TDecimal aberto = std::max(item.ValorTotal - valorAntes, TDecimal());
  // The share that reaches the whole quantity takes everything still open. With a total of 10.00,
  // a unit value of 3.3333 and three shares of 1, the first two get 3.33 each and the last gets
  // 3.34.
  if (quantidadeAntes + quantidade >= item.Quantidade) return aberto;
  const TDecimal valor = std::max((item.ValorUnitario * quantidade).Arredondado(kCasasValor), TDecimal());
  // Capped at what is open, so rounding in earlier shares cannot push the sum past the total.
  return std::min(valor, aberto);
}

std::vector<TItemRateio> TRateioCentroCustoControle::ItensRateio(const platform::TMemTable& itens) {
  std::vector<TItemRateio> lista;
  // An inactive table, or one without NFPROD_ID, gives an empty list.
  if (!itens.Active() || !itens.FindField("NFPROD_ID")) return lista;
  const auto* q = itens.FindField("NFPROD_QTDE");
  const auto* v = itens.FindField("NFPROD_VALOR_UNITARIO");
  const auto* total = itens.FindField("NFPROD_VALOR_TOTAL");
  for (int r = 0; r < itens.RecordCount(); ++r) {
    // Rows without a positive id are skipped.
    if (InteiroDaCelula(itens, r, "NFPROD_ID") <= 0) continue;
    TItemRateio i;
    i.Id = TextoDaCelula(itens, r, "NFPROD_ID");
    i.CFOP = TextoDaCelula(itens, r, "NFPROD_CFOP");
    // A missing column leaves the default of 0.
    if (q) i.Quantidade = platform::ValueAsFloat(itens.Cell(r, static_cast<std::size_t>(q->Index())));
    if (v) i.ValorUnitario = platform::ValueAsFloat(itens.Cell(r, static_cast<std::size_t>(v->Index())));
    if (total) {
      const auto& celula = itens.Cell(r, static_cast<std::size_t>(total->Index()));
      // Only a null cell leaves ValorTotal unset; a stored 0 is kept and then, in ValoresItem,
      // survives only when the product is within a cent of it.
      if (!std::holds_alternative<std::monostate>(celula)) i.ValorTotal = platform::ValueAsFloat(celula);
    }
    lista.push_back(std::move(i));
  }
  return lista;
}

void TRateioCentroCustoControle::DeclaraRateiosItem(platform::TMemTable& t) {
  DeclaraGravacao(t);
  AcrescentaCampos(t, {{"CC_CODIGO", TFieldType::ftString, 20}, {"CC_DESCRICAO", TFieldType::ftString, 200}});
}

void TRateioCentroCustoControle::DeclaraRateiosNota(platform::TMemTable& t) {
  DeclaraRateiosItem(t);
  AcrescentaCampos(t, {{"NFPROD_ID", TFieldType::ftInteger}});
}

bool TRateioCentroCustoControle::CarregaCentroCustoItem(const std::string& idItem,
                                                        platform::TMemTable& destino) const {
  // Declared before the id check, so the destination has its columns even when false is returned.
  DeclaraRateiosItem(destino);
  if (!admin::IdValido(idItem)) return false;
  LeListaCentral(destino,
     "SELECT NFCC.*, C.CC_CODIGO,C.CC_DESCRICAO FROM dbo.NFE_PROD_CENTRO_CUSTO NFCC INNER JOIN dbo.CENTRO_CUSTO C "
     "ON(C.CC_ID = NFCC.NFPRODCC_FK_CENTRO_CUSTO) WHERE NFCC.NFPRODCC_FK_NFPROD = " +
         idItem);
  // The result is judged by the first row's NFPRODCC_ID being positive.
  return admin::PrimeiroInteiro(destino, "NFPRODCC_ID") > 0;
}

bool TRateioCentroCustoControle::CarregaCentroCustoNota(const std::string& idNota,
                                                        platform::TMemTable& destino) const {
  DeclaraRateiosNota(destino);
  // The active company is required because the join restricts cost centres to that company.
  if (!admin::IdValido(idNota) || !admin::IdValido(FDados.EmpresaAtivaID)) return false;
  // Shares whose cost centre belongs to another company are dropped by the join; rows come ordered
  // by NFPRODCC_VALOR.
  LeListaCentral(destino,
     "SELECT C.CC_CODIGO, C.CC_DESCRICAO,CP.*,NFPROD_ID FROM NFE_PROD_CENTRO_CUSTO CP  INNER JOIN NFE_PROD ON "
     "(NFPROD_ID = CP.NFPRODCC_FK_NFPROD) INNER JOIN CENTRO_CUSTO C ON (CC_ID = NFPRODCC_FK_CENTRO_CUSTO AND "
     "C.CC_FK_EMPRESA = " +
         FDados.EmpresaAtivaID + ") " + "WHERE NFPROD_FK_NFE = " + idNota + " " + "ORDER BY CP.NFPRODCC_VALOR ");
  if (destino.IsEmpty()) return false;
  destino.First();
  // Success means the first row has a non-empty cost-centre code.
  return !destino.FieldByName("CC_CODIGO").AsString().empty();
}

bool TRateioCentroCustoControle::VerificaCodigoCentroCusto(const std::string& codigo) const {
  platform::TMemTable t;
  DeclaraCentroCusto(t);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  // The code is quoted with QuotedStr, and the lookup covers only the active company's cost
  // centres.
  Le(t, "SELECT C.* FROM dbo.CENTRO_CUSTO C WHERE C.CC_FK_EMPRESA = " + FDados.EmpresaAtivaID +
            " AND CC_CODIGO = " + platform::QuotedStr(codigo));
  return admin::PrimeiroInteiro(t, "CC_ID") > 0;
}

TSomaRateios TRateioCentroCustoControle::Somas(const platform::TMemTable& rateios) {
  TSomaRateios s;
  // An inactive table gives all three sums as zero.
  if (!rateios.Active()) return s;
  const platform::TField* p = rateios.FindField("NFPRODCC_VALOR");
  const platform::TField* q = rateios.FindField("QTD_ITEM");
  const platform::TField* v = rateios.FindField("VLR_TOTAL_ITEM");
  // All three columns are added whatever the share kind; PoeValores writes zeros in the other
  // kind's columns, so those add nothing.
  for (int r = 0; r < rateios.RecordCount(); ++r) {
    s.Percentual += DecimalDaCelula(rateios, r, p, kCasasParte);
    s.Quantidade += DecimalDaCelula(rateios, r, q, kCasasParte);
    s.Valor += DecimalDaCelula(rateios, r, v, kCasasValor);
  }
  return s;
}

std::optional<double> TRateioCentroCustoControle::Total(const platform::TMemTable& rateios) {
  // nullopt separates "no shares" from "shares adding up to zero".
  if (!rateios.Active() || rateios.IsEmpty()) return std::nullopt;
  return Somas(rateios).Percentual.ParaDouble();
}

std::optional<double> TRateioCentroCustoControle::TotaQde(const platform::TMemTable& rateios) {
  if (!rateios.Active() || rateios.IsEmpty()) return std::nullopt;
  return Somas(rateios).Quantidade.ParaDouble();
}

TDecimal TRateioCentroCustoControle::Aberto(const TItemRateio& item, const platform::TMemTable& rateios) const {
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  // Shares recorded under the other kind cannot be added to.
  const char* proprio = percentual ? "P" : "V";
  // A closed table, or one missing either column, skips the kind check.
  const platform::TField* tipo = rateios.Active() ? rateios.FindField("NFPRODCC_TIPO") : nullptr;
  const platform::TField* id = rateios.Active() ? rateios.FindField("NFPRODCC_ID") : nullptr;
  if (tipo && id)
    for (int r = 0; r < rateios.RecordCount(); ++r)
      if (platform::ValueAsInt64(rateios.Cell(r, static_cast<std::size_t>(id->Index()))) > 0 &&
          rateios.CellText(r, static_cast<std::size_t>(tipo->Index())) != proprio)
        throw EVORuException(std::string("Já existem registros informados anteriormente, para trabalhar com outro "
                                         "tipo de centro de custo [ ") +
                             (percentual ? "VALOR" : "PERCENTUAL") +
                             " ].\rAcerte na configuração do sistema, ou exclua os centros de custos informados "
                             "anteriormente.");
  const TSomaRateios soma = Somas(rateios);
  // For percentage, shares of 60 and 39.9999 leave 0.0001 open; for quantity, the open amount is
  // the four-decimal quantity minus the shares. The result goes negative when the shares exceed
  // the whole.
  return percentual ? TDecimal::Unidades(100, 0) - soma.Percentual : ValoresItem(item).Quantidade - soma.Quantidade;
}

void TRateioCentroCustoControle::RecusaAcimaDoAberto(const TDecimal& aberto, const char* motivo) const {
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  if (aberto <= TDecimal() && !motivo) throw EVORuException(percentual ? kCompletoP : kCompletoV);
  // The amount shown is floored at zero and formatted Brazilian style to four decimals, with " %"
  // added for percentage.
  throw EVORuException(std::string(motivo ? motivo : percentual ? kSuperiorP : kSuperiorV) +
                       "\rEm aberto no item: " + std::max(aberto, TDecimal()).TextoBR(kCasasParte, kCasasParte) +
                       (percentual ? " %" : ""));
}

TEditorRateio TRateioCentroCustoControle::AbreEditor(const TItemRateio& item, const platform::TMemTable& rateios) {
  // Cleared first, so a refusal below leaves zero as the balance instead of a previous item's
  // value.
  FSaldo = TDecimal();
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  TEditorRateio e;
  // 1e13 only bounds the number box; the real limit is checked later by ValidaValor against
  // FSaldo.
  e.Maximo = percentual ? 100.0 : 1e13;
  e.Rotulo = percentual ? "Percentual do centro de custo" : "Informe a quantidade.";
  const TDecimal aberto = Aberto(item, rateios);
  // Nothing left (or, from shares written elsewhere, less than nothing).
  if (aberto <= TDecimal()) RecusaAcimaDoAberto(aberto, nullptr);
  FSaldo = aberto;
  // FSaldo is set only when something is open, because RecusaAcimaDoAberto always throws.
  e.Saldo = SaldoCentroCusto();
  return e;
}

void TRateioCentroCustoControle::ValidaValor(double valor) const {
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  // Both sides are at four decimals, so typing exactly the balance passes: with 33.3334 open, a
  // typed 33.3334 is accepted.
  if (ParteInformada(valor, percentual) > FSaldo) throw EVORuException(percentual ? kSuperiorP : kSuperiorV);
}

void TRateioCentroCustoControle::PoeValores(platform::TMemTable& t, const TItemRateio& item, int idCentro,
                                            const TDecimal& parte, const TDecimal& valor) const {
  t.FieldByName("NFPRODCC_FK_NFPROD").SetAsString(item.Id);
  t.FieldByName("NFPRODCC_FK_CENTRO_CUSTO").SetAsInteger(idCentro);
  // The company's kind code is written on each share, and Aberto later compares against it.
  t.FieldByName("NFPRODCC_TIPO").SetAsString(FDados.EmpresaAtivaTipoCC);
  // Each amount goes as the double nearest to its decimal, which the record
  // sends as that decimal's text.
  if (Tipo() == TTipoRateio::Percentual) {
    // Percentage shares zero the quantity columns, and quantity shares zero NFPRODCC_VALOR, so
    // Somas of each kind adds only its own amounts.
    t.FieldByName("NFPRODCC_VALOR").SetAsFloat(parte.ParaDouble());
    t.FieldByName("QTD_ITEM").SetAsFloat(0);
    t.FieldByName("VLR_UNIT_ITEM").SetAsFloat(0);
    t.FieldByName("VLR_TOTAL_ITEM").SetAsFloat(0);
  } else {
    t.FieldByName("QTD_ITEM").SetAsFloat(parte.ParaDouble());
    t.FieldByName("VLR_UNIT_ITEM").SetAsFloat(ValoresItem(item).ValorUnitario.ParaDouble());
    t.FieldByName("VLR_TOTAL_ITEM").SetAsFloat(valor.ParaDouble());
    t.FieldByName("NFPRODCC_VALOR").SetAsFloat(0);
  }
  t.FieldByName("NFPRODCC_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
}

bool TRateioCentroCustoControle::GravaCentroCustoItem(const TItemRateio& item, int idCentro, double valor) {
  // Without an item id or a cost centre, false is returned before any read.
  if (!admin::IdValido(item.Id) || idCentro <= 0) return false;
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  // A number that rounds to zero or less throws before the server is touched.
  const TDecimal parte = ParteInformada(valor, percentual);

  // What is open now, on the server.
  platform::TMemTable antes;
  if (!LeRateios(item.Id, antes)) return false;
  // Throws when the item already has shares of the other kind.
  const TDecimal aberto = Aberto(item, antes);
  // FSaldo follows the server's current state, so after a refusal the editor can show what is
  // really open.
  FSaldo = std::max(aberto, TDecimal());
  if (parte > aberto) RecusaAcimaDoAberto(aberto, nullptr);

  TDecimal valorDaParte;
  if (!percentual) {
    const TSomaRateios soma = Somas(antes);
    // Only quantity shares carry a value, priced from the sums of the shares read before the
    // insert.
    valorDaParte = ValorDaParte(ValoresItem(item), soma.Quantidade, soma.Valor, parte);
  }
  platform::TMemTable t;
  DeclaraGravacao(t);
  const int id = NovoId(kSequencia);
  // When no id comes from the sequence, false is returned with nothing written.
  if (id <= 0) return false;
  NovoRegistro(t);
  t.FieldByName(kChave).SetAsInteger(id);
  PoeValores(t, item, idCentro, parte, valorDaParte);
  t.Post();
  if (!Insere(kTabela, kChave, t)) return false;

  // Another workstation may have written a share of the item between the
  // read above and this write: this share then goes again, so that two
  // shares each within what was open never pass the whole together. (A
  // share kept was written with every other kept share in sight.)
  platform::TMemTable depois;
  // Once the row is written, a failed second read counts as success; only a foreign share seen
  // after the insert leads to withdrawal.
  if (!LeRateios(item.Id, depois) || !OutroGravouNoMeio(antes, depois, std::to_string(id))) return true;
  // When the withdrawal fails, the row stays and the user is told to check the item.
  if (!ExcluiLinha(t, FDados.UsuarioLogadoID))
    throw EVORuException(
        "Outro usuário informou um centro de custo para este item ao mesmo tempo, e o centro de custo gravado agora "
        "não pôde ser retirado.\rConfira os centros de custo do item.");
  // With its own id filtered out, what is open is worked out from the other shares alone.
  depois.SetFilter(std::string(kChave) + " <> " + std::to_string(id));
  depois.SetFiltered(true);
  const TDecimal restante = Aberto(item, depois);
  FSaldo = std::max(restante, TDecimal());
  // Always throws, carrying the concurrency reason and the remaining balance.
  RecusaAcimaDoAberto(restante, kAoMesmoTempo);
}

bool TRateioCentroCustoControle::ExcluiCentroCustoItem(const std::string& idRateio) const {
  if (!admin::IdValido(idRateio)) return false;
  platform::TMemTable t;
  DeclaraGravacao(t);
  if (!Le(t, "SELECT NFC.* FROM dbo.NFE_PROD_CENTRO_CUSTO NFC WHERE NFPRODCC_ID = " + idRateio) ||
      admin::PrimeiroInteiro(t, kChave) <= 0)
    return false;
  // ExcluiLinha works on the current record, so the cursor is placed on the single row read.
  t.First();
  return ExcluiLinha(t, FDados.UsuarioLogadoID);
}

void TRateioCentroCustoControle::ValidaNovoCentroCusto(const std::string& codigo, const std::string& nome) const {
  // The trimmed code is used for the empty check and for the lookup.
  const std::string c = platform::Trim(codigo);
  if (c.empty())
    throw EVORuException("Código não informado.\rPara adicionar um novo centro de custo, é preciso informar um código.");
  // Reads the server to find out whether the company already has this code.
  if (VerificaCodigoCentroCusto(c))
    throw EVORuException("O código informado, já está cadastrado na base de dados. \rPor favor digite um código novo!");
  if (platform::Trim(nome).empty())
    throw EVORuException("Nome não informado.Por favor, informe um nome para o Centro de Custo.");
}

bool TRateioCentroCustoControle::GravaCentroCusto(const std::string& descricao, const std::string& codigo) const {
  TCentroCusto c;
  c.Codigo = codigo;
  c.Descricao = descricao;
  c.Ativo = true;
  // The new centre is always created active.
  return InsereCentroCusto(FDados, c);
}

bool TRateioCentroCustoControle::RegraCFOPSemCentroCusto() const {
  // The client constants are loaded on every call and compared with the active company id.
  return FDados.EmpresaAtivaID == admin::TConstantesCliente::Load().EmpresaCFOPSemCentroCusto;
}

bool TRateioCentroCustoControle::TemItemSemCentroCusto(const std::vector<TItemRateio>& itens) const {
  if (!RegraCFOPSemCentroCusto()) return false;
  for (const auto& i : itens)
    if (CFOPTipoFixo(i.CFOP)) return true;
  return false;
}

TResultadoRateioTodos TRateioCentroCustoControle::GravaCentroCustoTodosItens(const std::vector<TItemRateio>& itens,
                                                                             int idCentro,
                                                                             const std::atomic<bool>* parar) const {
  TResultadoRateioTodos r;
  // Without a cost centre, every item counts as failed and nothing is read.
  if (idCentro <= 0) {
    r.Falhas = static_cast<int>(itens.size());
    return r;
  }
  const bool regra = RegraCFOPSemCentroCusto();
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  for (const auto& item : itens) {
    // The stop flag is checked only between items, so an item already started is finished.
    if (parar && *parar) {
      r.Interrompido = true;
      break;
    }
    // Under the company rule, items with a fixed-type CFOP are counted as skipped and left
    // untouched.
    if (regra && CFOPTipoFixo(item.CFOP)) {
      ++r.Ignorados;
      continue;
    }
    if (!admin::IdValido(item.Id)) {
      ++r.Falhas;
      continue;
    }
    platform::TMemTable t;
    if (!LeRateios(item.Id, t)) {
      ++r.Falhas;
      continue;
    }
    // Every share but the first goes; the first one becomes the whole item.
    bool removidas = true;
    // Deletes from the last row back until one row is left. Three shares lose the third, then the
    // second; a failed delete stops the loop and the item fails with the shares it still has.
    while (t.RecordCount() > 1 && removidas) {
      t.Last();
      removidas = ExcluiLinha(t, FDados.UsuarioLogadoID);
      // Removes the row locally too, so RecordCount shrinks and the next pass moves on.
      if (removidas) t.Delete();
    }
    if (!removidas) {
      ++r.Falhas;
      continue;
    }
    // The whole item: 100 %, or its whole quantity at its whole total.
    const TValoresItem valores = ValoresItem(item);
    const TDecimal inteiro = percentual ? TDecimal::Unidades(100, 0) : valores.Quantidade;
    bool gravado = false;
    std::string id;
    // With no share at all, a new one is inserted; otherwise the first share is overwritten in
    // place with the new centre and the whole amounts.
    if (t.IsEmpty()) {
      const int novo = NovoId(kSequencia);
      if (novo > 0) {
        id = std::to_string(novo);
        NovoRegistro(t);
        t.FieldByName(kChave).SetAsInteger(novo);
        // The item's whole total goes in as the value, so this one share covers the item.
        PoeValores(t, item, idCentro, inteiro, valores.ValorTotal);
        t.Post();
        gravado = Insere(kTabela, kChave, t);
      }
    } else {
      t.First();
      id = t.FieldByName(kChave).AsString();
      t.Edit();
      PoeValores(t, item, idCentro, inteiro, valores.ValorTotal);
      t.Post();
      gravado = Atualiza(kTabela, kChave, t, id);
    }
    if (!gravado) {
      ++r.Falhas;
      continue;
    }
    // Another workstation may have shared the item while it was made whole
    // here: the whole share then goes again (its user was told the other
    // share was saved), so the item never ends above the whole.
    platform::TMemTable depois;
    // The share is already written here, yet a failed re-read counts the item as failed.
    if (!LeRateios(item.Id, depois)) {
      ++r.Falhas;
      continue;
    }
    // (The write buffer holds this item's one share: any other is another's.)
    if (!OutroGravouNoMeio(t, depois, id)) {
      ++r.Gravados;
      continue;
    }
    t.First();
    // A successful withdrawal counts the item as AoMesmoTempo; a failed one counts it as a
    // failure.
    ExcluiLinha(t, FDados.UsuarioLogadoID) ? ++r.AoMesmoTempo : ++r.Falhas;
  }
  return r;
}

}  // namespace itens
