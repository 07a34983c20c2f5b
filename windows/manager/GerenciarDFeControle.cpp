/*
 * Turns the company and user data into what the management window shows and lets the user do, and
 * keeps the in-memory tables its lists read. TGerenciarDFeControle holds those tables; AbreEmpresa
 * must run before CarregaConfiguracao, which reads the stored company data pointer. Current-row
 * reads return 0 or an empty string instead of failing on an empty or closed table. Ticking,
 * filtering and category lookups all work on the NF-e and category tables in place.
 */
#include "windows/manager/GerenciarDFeControle.h"

#include "admin/ConstantesCliente.h"
#include "windows/manager/RepositorioGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"

namespace gerenciar {

using platform::TMemTable;

TVisibilidadeGerenciar Visibilidade(const admin::TDadosBasico& dados, bool usaCentroCusto) {
  const bool cliente = dados.UsuarioClientePelm;
  TVisibilidadeGerenciar v;
  v.LegendaCentroCusto = usaCentroCusto;
  v.LegendasCliente = cliente;
  // Centre-of-cost info for all items needs both a client user and a company with a cost-centre
  // type set.
  v.InfoCentroCustoTodosItens = cliente && !dados.EmpresaAtivaTipoCC.empty();
  v.EditarDadosItens = cliente;
  v.ColunaProdutoInterno = cliente;
  v.ColunasSinaisCliente = cliente;
  v.ColunaCategoria = dados.EmpresaAtivaID == admin::TConstantesCliente::Load().EmpresaColunaCategoria;
  v.ConfirmarCTe = cliente;
  return v;
}

THabilitacaoGerenciar Habilitacao(const admin::TDadosBasico& dados, const admin::TPerfilUsuario* perfil) {
  THabilitacaoGerenciar h;
  // A staff user ("S") skips the profile: the braced list sets its fields true.
  if (dados.UsuarioFuncionarioPelm == "S") return {true, true, true, true};
  if (!perfil) return h;
  h.Manifestar = h.ManifestarCTe = h.EditarDadosItens = perfil->GerenciarDFeEditar;
  h.NFSe = perfil->AcessoNFSe;
  return h;
}

// From today 15 March: date only, then 1 March, then one month back, 1 February.
platform::TDateTime InicioPeriodoPadrao(platform::TDateTime hoje) {
  return platform::IncMonth(platform::StartOfTheMonth(platform::DateOf(hoje)), -1);
}

std::string TextoEmpresaAtiva(const admin::TDadosBasico& d) {
  return d.EmpresaAtivaRazao + "\r " + d.EmpresaAtivaCNPJ + " - " + d.EmpresaAtivaMunicipio + " - " + d.EmpresaAtivaUF;
}

// Field structures are declared up front so the grids can bind to these tables before any list
// loads.
TGerenciarDFeControle::TGerenciarDFeControle() {
  DeclaraNotaFiscal(tableNotaFiscal);
  DeclaraNFSe(tableNFSe);
  DeclaraEventos(tableViewEvento);
}

// Static, so it outlives each window: it remembers the company across openings for the whole
// process.
std::string& TGerenciarDFeControle::UltimaEmpresaAtiva() {
  static std::string ultima;
  return ultima;
}

// True only when the company differs from the one seen at the previous call; the data pointer is
// stored either way.
bool TGerenciarDFeControle::AbreEmpresa(const admin::TDadosBasico& dados) {
  dados_ = &dados;
  if (dados.EmpresaAtivaID == UltimaEmpresaAtiva()) return false;
  UltimaEmpresaAtiva() = dados.EmpresaAtivaID;
  return true;
}

bool TGerenciarDFeControle::CarregaConfiguracao() {
  // Reset first, so a call without company data leaves cost centres off.
  usaCentroCusto_ = false;
  if (!dados_) return false;
  const bool certificado = CarregaConfiguracaoEmpresa(tableConfigEmpresa, dados_->EmpresaAtivaID);
  // Cost centres need both the company setting and a client user.
  usaCentroCusto_ = ConfiguracaoUsaCentroCusto(tableConfigEmpresa) && dados_->UsuarioClientePelm;
  return certificado;
}

void TGerenciarDFeControle::FechaListas() {
  // The filter is dropped before closing so the table does not reopen filtered.
  tableNotaFiscal.SetFiltered(false);
  tableNotaFiscal.Close();
  tableNFSe.SetFiltered(false);
  tableNFSe.Close();
}

namespace {

int IdAtual(const TMemTable& t, const char* campo) {
  const auto* f = t.FindField(campo);
  // Gives 0 for a missing field, an empty table, no current record or a null value.
  if (!f || t.RecordCount() < 1 || t.RecNo() < 1 || f->IsNull()) return 0;
  return f->AsInteger();
}

std::string TextoAtual(const TMemTable& t, const std::string& campo) {
  const auto* f = t.FindField(campo);
  if (!f || t.RecordCount() < 1 || t.RecNo() < 1) return {};
  return f->AsString();
}

}  // namespace

int TGerenciarDFeControle::IdNotaAtual() const { return IdAtual(tableNotaFiscal, "NFE_ID"); }
int TGerenciarDFeControle::IdNFSeAtual() const { return IdAtual(tableNFSe, "NFSTM_ID"); }

std::string TGerenciarDFeControle::CampoNotaAtual(const std::string& campo) const {
  return TextoAtual(tableNotaFiscal, campo);
}

std::string TGerenciarDFeControle::CampoNFSeAtual(const std::string& campo) const { return TextoAtual(tableNFSe, campo); }

void TGerenciarDFeControle::MarcaTodos(bool marcar) {
  TMemTable& t = tableNotaFiscal;
  if (!t.Active() || !t.FindField("selecionar")) return;
  const platform::TField& campo = t.FieldByName("selecionar");
  const auto coluna = static_cast<std::size_t>(campo.Index());
  // The target is converted to the field's own type so the cell comparison in `difere` matches how
  // values are stored.
  const platform::TFieldValue alvo = platform::CoerceValue(platform::TFieldValue(marcar), campo.DataType());
  auto difere = [&] {
    for (int r = 0; r < t.RecordCount(); ++r)
      if (t.Cell(r, coluna) != alvo) return true;
    return false;
  };
  // The catch re-enables controls before rethrowing, so the grids are never left frozen.
  t.DisableControls();
  try {
    // Every visible row at once: a row the new value takes out of a filtered
    // view leaves it, and the write repeats while a row shown differs.
    while (difere()) t.SetFieldOfVisibleRows("selecionar", marcar);
    t.First();
  } catch (...) {
    t.EnableControls();
    throw;
  }
  t.EnableControls();
}

bool TGerenciarDFeControle::FiltraNotasSelecionadas() {
  try {
    // When no row is ticked this returns false but leaves the filter on; only a failure removes
    // it.
    tableNotaFiscal.SetFilter("selecionar = True");
    tableNotaFiscal.SetFiltered(true);
    return tableNotaFiscal.RecordCount() > 0;
  } catch (...) {
    RemoveFiltro();
    return false;
  }
}

void TGerenciarDFeControle::RemoveFiltro() {
  try {
    tableNotaFiscal.SetFiltered(false);
  } catch (...) {
    // A table that cannot leave its filter is closed by the next list load.
  }
}

std::vector<std::string> TGerenciarDFeControle::CategoriasDoFiltro(const std::vector<std::string>& nomes) const {
  std::vector<std::string> ids;
  const TMemTable& t = tableViewCategoria;
  const auto* nome = t.Active() ? t.FindField("CAT_DESCRICAO") : nullptr;
  const auto* id = t.Active() ? t.FindField("CAT_ID") : nullptr;
  if (!nome || !id) return ids;
  // IDs follow the order of `nomes`; a name absent from the table is skipped, and each name takes
  // the first matching row only.
  for (const auto& marcado : nomes) {
    for (int r = 0; r < t.RecordCount(); ++r) {
      if (t.CellText(r, static_cast<std::size_t>(nome->Index())) != marcado) continue;
      ids.push_back(t.CellText(r, static_cast<std::size_t>(id->Index())));
      break;
    }
  }
  return ids;
}

}  // namespace gerenciar
