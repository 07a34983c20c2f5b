#include "windows/items/RateioCentroCusto.h"

#include <cfenv>
#include <cmath>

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

using platform::TFieldType;

const char* const kTabela = "NFE_PROD_CENTRO_CUSTO";
const char* const kChave = "NFPRODCC_ID";
const char* const kSequencia = "GERA_ID_NFPROD_CENTRO_CUSTO";

// The columns this program writes, in the write buffer.
void DeclaraGravacao(platform::TMemTable& t) {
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

std::optional<double> Soma(const platform::TMemTable& t, const char* campo) {
  const platform::TField* f = t.Active() ? t.FindField(campo) : nullptr;
  if (!f || t.IsEmpty()) return std::nullopt;
  double soma = 0;
  for (int r = 0; r < t.RecordCount(); ++r) soma += platform::ValueAsFloat(t.Cell(r, static_cast<std::size_t>(f->Index())));
  return soma;
}

// A share row of the write buffer removed: its user set to the logged one,
// then deleted.
bool ExcluiLinha(platform::TMemTable& t, const std::string& usuario) {
  const std::string id = t.FieldByName(kChave).AsString();
  t.Edit();
  t.FieldByName("NFPRODCC_FK_USUARIO").SetAsString(usuario);
  t.Post();
  return Atualiza(kTabela, kChave, t, id) && Exclui(kTabela, kChave, t, id);
}

}  // namespace

TTipoRateio TipoRateio(const std::string& tipoCC) {
  return tipoCC == "V" ? TTipoRateio::Quantidade : TTipoRateio::Percentual;
}

double ArredondaPar(double v) {
  // The scaled value is rounded in the current rounding mode, which the
  // program never leaves from "to nearest, halves to even".
  return std::nearbyint(v * 100.0) / 100.0;
}

double ArredondaLonge(double v) { return std::round(v * 100.0) / 100.0; }

std::int64_t Centesimos(double v) { return static_cast<std::int64_t>(std::nearbyint(v * 100.0)); }

std::vector<TItemRateio> TRateioCentroCustoControle::ItensRateio(const platform::TMemTable& itens) {
  std::vector<TItemRateio> lista;
  if (!itens.Active() || !itens.FindField("NFPROD_ID")) return lista;
  for (int r = 0; r < itens.RecordCount(); ++r) {
    if (InteiroDaCelula(itens, r, "NFPROD_ID") <= 0) continue;
    TItemRateio i;
    i.Id = TextoDaCelula(itens, r, "NFPROD_ID");
    i.CFOP = TextoDaCelula(itens, r, "NFPROD_CFOP");
    const auto* q = itens.FindField("NFPROD_QTDE");
    const auto* v = itens.FindField("NFPROD_VALOR_UNITARIO");
    if (q) i.Quantidade = platform::ValueAsFloat(itens.Cell(r, static_cast<std::size_t>(q->Index())));
    if (v) i.ValorUnitario = platform::ValueAsFloat(itens.Cell(r, static_cast<std::size_t>(v->Index())));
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
  // What the firm works out of each share, shown on the items page.
  AcrescentaCampos(t, {{"NFPROD_ID", TFieldType::ftInteger},
                       {"NFPRODCC_QTD", TFieldType::ftFloat},
                       {"NFPRODCC_VLR_UNIT", TFieldType::ftFloat},
                       {"NFPRODCC_VLR_TOTAL", TFieldType::ftFloat}});
}

bool TRateioCentroCustoControle::CarregaCentroCustoItem(const std::string& idItem,
                                                        platform::TMemTable& destino) const {
  DeclaraRateiosItem(destino);
  if (!admin::IdValido(idItem)) return false;
  LeListaCentral(destino,
     "SELECT NFCC.*, C.CC_CODIGO,C.CC_DESCRICAO FROM dbo.NFE_PROD_CENTRO_CUSTO NFCC INNER JOIN dbo.CENTRO_CUSTO C "
     "ON(C.CC_ID = NFCC.NFPRODCC_FK_CENTRO_CUSTO) WHERE NFCC.NFPRODCC_FK_NFPROD = " +
         idItem);
  return admin::PrimeiroInteiro(destino, "NFPRODCC_ID") > 0;
}

bool TRateioCentroCustoControle::CarregaCentroCustoNota(const std::string& idNota,
                                                        platform::TMemTable& destino) const {
  DeclaraRateiosNota(destino);
  if (!admin::IdValido(idNota) || !admin::IdValido(FDados.EmpresaAtivaID)) return false;
  LeListaCentral(destino,
     "SELECT C.CC_CODIGO, C.CC_DESCRICAO,CP.*,NFPROD_ID FROM NFE_PROD_CENTRO_CUSTO CP  INNER JOIN NFE_PROD ON "
     "(NFPROD_ID = CP.NFPRODCC_FK_NFPROD) INNER JOIN CENTRO_CUSTO C ON (CC_ID = NFPRODCC_FK_CENTRO_CUSTO AND "
     "C.CC_FK_EMPRESA = " +
         FDados.EmpresaAtivaID + ") " + "WHERE NFPROD_FK_NFE = " + idNota + " " + "ORDER BY CP.NFPRODCC_VALOR ");
  if (destino.IsEmpty()) return false;
  destino.First();
  return !destino.FieldByName("CC_CODIGO").AsString().empty();
}

bool TRateioCentroCustoControle::VerificaCodigoCentroCusto(const std::string& codigo) const {
  platform::TMemTable t;
  DeclaraCentroCusto(t);
  if (!admin::IdValido(FDados.EmpresaAtivaID)) return false;
  Le(t, "SELECT C.* FROM dbo.CENTRO_CUSTO C WHERE C.CC_FK_EMPRESA = " + FDados.EmpresaAtivaID +
            " AND CC_CODIGO = " + platform::QuotedStr(codigo));
  return admin::PrimeiroInteiro(t, "CC_ID") > 0;
}

std::optional<double> TRateioCentroCustoControle::Total(const platform::TMemTable& rateios) {
  return Soma(rateios, "NFPRODCC_VALOR");
}

std::optional<double> TRateioCentroCustoControle::TotaQde(const platform::TMemTable& rateios) {
  return Soma(rateios, "QTD_ITEM");
}

TEditorRateio TRateioCentroCustoControle::AbreEditor(const TItemRateio& item, const platform::TMemTable& rateios) {
  FSaldo = 0;
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  TEditorRateio e;
  e.Maximo = percentual ? 100.0 : 1e13;
  e.Rotulo = percentual ? "Percentual do centro de custo" : "Informe a quantidade.";
  // Shares recorded under the other kind cannot be added to.
  const char* proprio = percentual ? "P" : "V";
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
  if (percentual) {
    const auto total = Total(rateios);
    FSaldo = 10000 - (total ? Centesimos(*total) : 0);
  } else {
    const auto total = TotaQde(rateios);
    FSaldo = Centesimos(item.Quantidade) -
             (total ? static_cast<std::int64_t>(std::llround(ArredondaLonge(*total) * 100.0)) : 0);
  }
  // Nothing left (or, from shares written elsewhere, less than nothing).
  if (FSaldo <= 0)
    throw EVORuException(percentual ? "O percentual do centro de custo já foi completado."
                                    : "A quantidade centro de custo já foi completada.");
  e.Saldo = SaldoCentroCusto();
  return e;
}

void TRateioCentroCustoControle::ValidaValor(double valor) const {
  const bool percentual = Tipo() == TTipoRateio::Percentual;
  // A number that rounds to no hundredth at all is no share either.
  if (Centesimos(valor) <= 0)
    throw EVORuException(percentual ? "Percentual não informado!" : "Quantidade não informada!");
  // The number as typed counts: 2.125 does not fit in an open 2.12, even
  // though the share written would be rounded to it.
  if (valor * 100.0 > static_cast<double>(FSaldo) + 1e-6)
    throw EVORuException(percentual ? "O percentual informado, é superior ao permitido. \rO percentual permitid "
                                      "é:\r100 - soma dos percentuais informados anteriormente."
                                    : "A quantidade informada, é superior ao permitido. ");
}

void TRateioCentroCustoControle::PoeValores(platform::TMemTable& t, const TItemRateio& item, int idCentro,
                                            double valor, bool inteiro) const {
  t.FieldByName("NFPRODCC_FK_NFPROD").SetAsString(item.Id);
  t.FieldByName("NFPRODCC_FK_CENTRO_CUSTO").SetAsInteger(idCentro);
  t.FieldByName("NFPRODCC_TIPO").SetAsString(FDados.EmpresaAtivaTipoCC);
  if (Tipo() == TTipoRateio::Percentual) {
    t.FieldByName("NFPRODCC_VALOR").SetAsFloat(inteiro ? 100.0 : ArredondaPar(valor));
    t.FieldByName("QTD_ITEM").SetAsFloat(0);
    t.FieldByName("VLR_UNIT_ITEM").SetAsFloat(0);
    t.FieldByName("VLR_TOTAL_ITEM").SetAsFloat(0);
  } else {
    const double quantidade = inteiro ? item.Quantidade : valor;
    t.FieldByName("QTD_ITEM").SetAsFloat(inteiro ? quantidade : ArredondaPar(quantidade));
    t.FieldByName("VLR_UNIT_ITEM").SetAsFloat(item.ValorUnitario);
    t.FieldByName("VLR_TOTAL_ITEM").SetAsFloat(ArredondaPar(item.ValorUnitario * quantidade));
    t.FieldByName("NFPRODCC_VALOR").SetAsFloat(0);
  }
  t.FieldByName("NFPRODCC_FK_USUARIO").SetAsString(FDados.UsuarioLogadoID);
}

bool TRateioCentroCustoControle::GravaCentroCustoItem(const TItemRateio& item, int idCentro, double valor) const {
  if (!admin::IdValido(item.Id) || idCentro <= 0) return false;
  platform::TMemTable t;
  DeclaraGravacao(t);
  const int id = NovoId(kSequencia);
  if (id <= 0) return false;
  NovoRegistro(t);
  t.FieldByName(kChave).SetAsInteger(id);
  PoeValores(t, item, idCentro, valor, false);
  t.Post();
  return Insere(kTabela, kChave, t);
}

bool TRateioCentroCustoControle::ExcluiCentroCustoItem(const std::string& idRateio) const {
  if (!admin::IdValido(idRateio)) return false;
  platform::TMemTable t;
  DeclaraGravacao(t);
  if (!Le(t, "SELECT NFC.* FROM dbo.NFE_PROD_CENTRO_CUSTO NFC WHERE NFPRODCC_ID = " + idRateio) ||
      admin::PrimeiroInteiro(t, kChave) <= 0)
    return false;
  t.First();
  return ExcluiLinha(t, FDados.UsuarioLogadoID);
}

void TRateioCentroCustoControle::ValidaNovoCentroCusto(const std::string& codigo, const std::string& nome) const {
  const std::string c = platform::Trim(codigo);
  if (c.empty())
    throw EVORuException("Código não informado.\rPara adicionar um novo centro de custo, é preciso informar um código.");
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
  return InsereCentroCusto(FDados, c);
}

bool TRateioCentroCustoControle::RegraCFOPSemCentroCusto() const {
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
  if (idCentro <= 0) {
    r.Falhas = static_cast<int>(itens.size());
    return r;
  }
  const bool regra = RegraCFOPSemCentroCusto();
  for (const auto& item : itens) {
    if (parar && *parar) {
      r.Interrompido = true;
      break;
    }
    if (regra && CFOPTipoFixo(item.CFOP)) {
      ++r.Ignorados;
      continue;
    }
    if (!admin::IdValido(item.Id)) {
      ++r.Falhas;
      continue;
    }
    platform::TMemTable t;
    DeclaraGravacao(t);
    if (!Le(t, "SELECT NFC.* FROM dbo.NFE_PROD_CENTRO_CUSTO NFC WHERE NFPRODCC_FK_NFPROD = " + item.Id +
                   " ORDER BY NFC.NFPRODCC_ID")) {
      ++r.Falhas;
      continue;
    }
    // Every share but the first goes; the first one becomes the whole item.
    bool removidas = true;
    while (t.RecordCount() > 1 && removidas) {
      t.Last();
      removidas = ExcluiLinha(t, FDados.UsuarioLogadoID);
      if (removidas) t.Delete();
    }
    if (!removidas) {
      ++r.Falhas;
      continue;
    }
    bool gravado = false;
    if (t.IsEmpty()) {
      const int id = NovoId(kSequencia);
      if (id > 0) {
        NovoRegistro(t);
        t.FieldByName(kChave).SetAsInteger(id);
        PoeValores(t, item, idCentro, 0, true);
        t.Post();
        gravado = Insere(kTabela, kChave, t);
      }
    } else {
      t.First();
      const std::string id = t.FieldByName(kChave).AsString();
      t.Edit();
      PoeValores(t, item, idCentro, 0, true);
      t.Post();
      gravado = Atualiza(kTabela, kChave, t, id);
    }
    gravado ? ++r.Gravados : ++r.Falhas;
  }
  return r;
}

}  // namespace itens
