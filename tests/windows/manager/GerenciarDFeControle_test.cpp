// The management window's rules without a display: what a user and company
// see, what the profile enables, the opening per company, the tick on every
// row, the selection filter, sorting, and how the grids draw their cells.
#include "windows/manager/GerenciarDFeControle.h"

#include <gtest/gtest.h>

#include "platform/MemTableJson.h"
#include "windows/manager/GradesGerenciar.h"
#include "windows/manager/TabelasGerenciar.h"

using namespace gerenciar;

namespace {

// Builds the user and company data from the four fields the cases vary: the employee text is the
// "S"/"N" the cases pass, the client flag is a bool, and the company id and cost-centre type
// default to "2" and empty.
admin::TDadosBasico Dados(const char* funcionario, bool cliente, const char* empresa = "2", const char* tipoCC = "") {
  admin::TDadosBasico d;
  d.UsuarioFuncionarioPelm = funcionario;
  d.UsuarioClientePelm = cliente;
  d.EmpresaAtivaID = empresa;
  d.EmpresaAtivaTipoCC = tipoCC;
  return d;
}

// The cases are checked against `Visibilidade`. The company cases show that the category column
// appears for "61" but not for "610" or "6", so it is decided by the whole id and not by a prefix.
// In the two client cases, the cost-centre flag and the cost-centre type change together, so these
// cases do not show which of the two turns on the cost-centre legend and the all-items info.
TEST(GerenciarDFeControle, VisibilidadePorTipoDeUsuarioEEmpresa) {
  const struct {
    const char* caso;
    admin::TDadosBasico dados;
    bool usaCC;
    TVisibilidadeGerenciar esperado;
  } casos[] = {
      // CC legend, client legends, all-items CC, item data, product column, client signs, category, CT-e confirm
      {"cliente com centro de custo", Dados("N", true, "2", "P"), true, {true, true, true, true, true, true, false, true}},
      {"cliente sem tipo de rateio", Dados("N", true, "2", ""), false, {false, true, false, true, true, true, false, true}},
      {"não cliente", Dados("S", false, "2", "P"), false, {false, false, false, false, false, false, false, false}},
      {"empresa 61", Dados("S", false, "61"), false, {false, false, false, false, false, false, true, false}},
      {"empresa 610", Dados("S", true, "610"), false, {false, true, false, true, true, true, false, true}},
      {"empresa 6", Dados("N", false, "6"), false, {false, false, false, false, false, false, false, false}},
  };
  // Each field is compared on its own, so a failing case names the field that went wrong and not
  // just the struct.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto v = Visibilidade(c.dados, c.usaCC);
    EXPECT_EQ(v.LegendaCentroCusto, c.esperado.LegendaCentroCusto);
    EXPECT_EQ(v.LegendasCliente, c.esperado.LegendasCliente);
    EXPECT_EQ(v.InfoCentroCustoTodosItens, c.esperado.InfoCentroCustoTodosItens);
    EXPECT_EQ(v.EditarDadosItens, c.esperado.EditarDadosItens);
    EXPECT_EQ(v.ColunaProdutoInterno, c.esperado.ColunaProdutoInterno);
    EXPECT_EQ(v.ColunasSinaisCliente, c.esperado.ColunasSinaisCliente);
    EXPECT_EQ(v.ColunaCategoria, c.esperado.ColunaCategoria);
    EXPECT_EQ(v.ConfirmarCTe, c.esperado.ConfirmarCTe);
  }
}

// An employee ("S") gets all four buttons whether or not a profile is given. A non-employee with
// no profile gets none, even when that case's edit and NFS-e flags are set. A non-employee with a
// profile gets the three editing buttons from the edit right and the NFS-e button from the NFS-e
// right.
TEST(GerenciarDFeControle, BotoesPeloPerfil) {
  const struct {
    const char* caso;
    const char* funcionario;
    bool temPerfil, editar, nfse;
    THabilitacaoGerenciar esperado;
  } casos[] = {
      {"funcionário sem perfil", "S", false, false, false, {true, true, true, true}},
      {"funcionário com perfil só de consulta", "S", true, false, false, {true, true, true, true}},
      {"usuário que edita, sem NFS-e", "N", true, true, false, {true, true, true, false}},
      {"usuário só de consulta com NFS-e", "N", true, false, true, {false, false, false, true}},
      {"usuário sem perfil", "N", false, true, true, {false, false, false, false}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // The profile is built from a rights table; a declared, opened, empty one is enough here
    // because the two rights under test are set directly afterwards.
    platform::TMemTable vazio;
    admin::TPerfilUsuario::DeclaraTabelaDireitos(vazio);
    vazio.Open();
    admin::TPerfilUsuario perfil(vazio);
    perfil.GerenciarDFeEditar = c.editar;
    perfil.AcessoNFSe = c.nfse;
    // The profile pointer is null when `temPerfil` is false, so the `editar` and `nfse` values of
    // those cases never reach `Habilitacao`.
    const auto h = Habilitacao(Dados(c.funcionario, true), c.temPerfil ? &perfil : nullptr);
    EXPECT_EQ(h.Manifestar, c.esperado.Manifestar);
    EXPECT_EQ(h.ManifestarCTe, c.esperado.ManifestarCTe);
    EXPECT_EQ(h.EditarDadosItens, c.esperado.EditarDadosItens);
    EXPECT_EQ(h.NFSe, c.esperado.NFSe);
  }
}

// The default period starts on the first day of the month before the given date, and the time of
// day is dropped. For example, 31 March 2025 at 17:05 gives 1 February 2025, and 1 January 2025
// crosses the year to 1 December 2024.
TEST(GerenciarDFeControle, PeriodoPadraoECabecalho) {
  EXPECT_EQ(InicioPeriodoPadrao(platform::EncodeDateTime(2025, 3, 31, 17, 5, 0)), platform::EncodeDate(2025, 2, 1));
  EXPECT_EQ(InicioPeriodoPadrao(platform::EncodeDate(2025, 1, 1)), platform::EncodeDate(2024, 12, 1));
  admin::TDadosBasico d;
  d.EmpresaAtivaRazao = "COMERCIO EXEMPLO";
  d.EmpresaAtivaCNPJ = "11.444.777/0001-61";
  d.EmpresaAtivaMunicipio = "VILA VELHA";
  d.EmpresaAtivaUF = "ES";
  // The header puts the company name, a carriage return, a space, and then CNPJ, city and state
  // joined by " - ".
  EXPECT_EQ(TextoEmpresaAtiva(d), "COMERCIO EXEMPLO\r 11.444.777/0001-61 - VILA VELHA - ES");
}

// The last opened company is held in `UltimaEmpresaAtiva`, which outlives each controller. It is
// cleared first so earlier tests cannot decide the outcome. `AbreEmpresa` returns true only when
// the company differs from the last one opened: the sequence a, a, b, a gives true, false, true,
// true and leaves "2" stored.
TEST(GerenciarDFeControle, SegundaAberturaDaMesmaEmpresaNaoRecomecaALista) {
  TGerenciarDFeControle::UltimaEmpresaAtiva().clear();
  const auto a = Dados("S", false, "2");
  const auto b = Dados("S", false, "1");
  EXPECT_TRUE(TGerenciarDFeControle().AbreEmpresa(a));
  EXPECT_FALSE(TGerenciarDFeControle().AbreEmpresa(a));
  EXPECT_TRUE(TGerenciarDFeControle().AbreEmpresa(b));
  EXPECT_TRUE(TGerenciarDFeControle().AbreEmpresa(a));
  EXPECT_EQ(TGerenciarDFeControle::UltimaEmpresaAtiva(), "2");
}

// Four notes as the list read gives them.
void CarregaNotas(TGerenciarDFeControle& c) {
  // The rows are deliberately out of id order. Note 4 has a null tick, and the values 10, 20, 30.5
  // and 40 let the later filter on "> 15" keep three of them.
  platform::MemTableFromJson(c.tableNotaFiscal, R"([
    {"NFE_ID":3,"NFE_NUMERO":"300","NFE_RAZAO_EMIT":"CARLOS","selecionar":"0","NFE_VALOR":30.5},
    {"NFE_ID":1,"NFE_NUMERO":"100","NFE_RAZAO_EMIT":"ANA","selecionar":"0","NFE_VALOR":10},
    {"NFE_ID":4,"NFE_NUMERO":"400","NFE_RAZAO_EMIT":"BRUNO","selecionar":null,"NFE_VALOR":40},
    {"NFE_ID":2,"NFE_NUMERO":"200","NFE_RAZAO_EMIT":"DORA","selecionar":"0","NFE_VALOR":20}])");
}

// Counts the ticked rows by walking positions up to `RecordCount` and reading the "selecionar"
// cell by its field index.
int Marcadas(platform::TMemTable& t) {
  int n = 0;
  for (int r = 0; r < t.RecordCount(); ++r)
    if (platform::ValueAsBoolean(t.Cell(r, static_cast<std::size_t>(t.FieldByName("selecionar").Index())))) ++n;
  return n;
}

TEST(GerenciarDFeControle, MarcarTodosEFiltrarAsMarcadas) {
  TGerenciarDFeControle c;
  // An empty (closed) list: nothing happens.
  c.tableNotaFiscal.Close();
  c.MarcaTodos(true);
  EXPECT_FALSE(c.FiltraNotasSelecionadas());
  EXPECT_EQ(c.IdNotaAtual(), 0);
  c.RemoveFiltro();  // the filter stays until it is turned off

  // The table was closed above, so it is declared again before it is reloaded.
  DeclaraNotaFiscal(c.tableNotaFiscal);
  CarregaNotas(c);
  // The current note is the first row as loaded (id 3), not the lowest id.
  EXPECT_EQ(c.IdNotaAtual(), 3);
  EXPECT_FALSE(c.FiltraNotasSelecionadas());  // nothing ticked
  c.RemoveFiltro();
  // Ticking all reaches every row, including note 4 whose tick started as null.
  c.MarcaTodos(true);
  EXPECT_EQ(Marcadas(c.tableNotaFiscal), 4);
  c.MarcaTodos(false);
  EXPECT_EQ(Marcadas(c.tableNotaFiscal), 0);

  // Ticking two rows by hand, then the filter shows only those.
  auto& t = c.tableNotaFiscal;
  // `Locate` moves the cursor to the note; `Edit` and `Post` then write the tick into that row.
  for (int id : {1, 4}) {
    ASSERT_TRUE(t.Locate("NFE_ID", platform::TFieldValue(std::int64_t{id})));
    t.Edit();
    t.FieldByName("selecionar").SetAsBoolean(true);
    t.Post();
  }
  // The filter reports true only when at least one row is ticked; here it leaves notes 1 and 4.
  ASSERT_TRUE(c.FiltraNotasSelecionadas());
  EXPECT_EQ(t.RecordCount(), 2);
  // Unticking every visible row of the filtered list reaches all of them,
  // though each leaves the view as it is unticked.
  c.MarcaTodos(false);
  EXPECT_EQ(t.RecordCount(), 0);
  c.RemoveFiltro();
  EXPECT_EQ(t.RecordCount(), 4);
  EXPECT_EQ(Marcadas(t), 0);

  // On a list filtered by other means only the visible rows are ticked.
  t.SetFilter("NFE_VALOR > 15");
  t.SetFiltered(true);
  c.MarcaTodos(true);
  c.RemoveFiltro();
  EXPECT_EQ(Marcadas(t), 3);
}

// Sorting by the Emitente field gives ANA (1), BRUNO (4), CARLOS (3), DORA (2), and sorting by
// Valor gives 10, 20, 30.5, 40, that is ids 1, 2, 3, 4. Setting the same field a second time does
// not reverse the order.
TEST(GerenciarDFeControle, OrdemPelaColunaClicada) {
  TGerenciarDFeControle c;
  CarregaNotas(c);
  auto& t = c.tableNotaFiscal;
  // Walks the table from `First` to `Eof`, so the cursor ends past the last row.
  const auto ids = [&] {
    std::vector<int> v;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName("NFE_ID").AsInteger());
    return v;
  };
  // The header click sets the column's field as the order, ascending.
  t.SetIndexFieldNames(ColunasNFe()[10].Campo);  // Emitente
  EXPECT_EQ(ids(), (std::vector<int>{1, 4, 3, 2}));
  t.SetIndexFieldNames(ColunasNFe()[11].Campo);  // Valor
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
  t.SetIndexFieldNames(ColunasNFe()[11].Campo);  // clicking again keeps the order
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
}

// Descriptions are turned into ids in the order they are asked for, names not in the table are
// dropped, and a table that is not open gives an empty result.
TEST(GerenciarDFeControle, CategoriasMarcadasViramIds) {
  TGerenciarDFeControle c;
  EXPECT_TRUE(c.CategoriasDoFiltro({"REVENDA"}).empty());  // table not open
  platform::MemTableFromJson(c.tableViewCategoria, R"([{"CAT_ID":9501,"CAT_DESCRICAO":"REVENDA"},
                                                     {"CAT_ID":9502,"CAT_DESCRICAO":"MANUTENÇÃO"}])");
  EXPECT_EQ(c.CategoriasDoFiltro({"MANUTENÇÃO", "APAGADA", "REVENDA"}), (std::vector<std::string>{"9502", "9501"}));
  EXPECT_TRUE(c.CategoriasDoFiltro({"APAGADA"}).empty());
}

// The named column constants must point at these fields, because the drawing rules pick their
// cells by position.
TEST(GradesGerenciar, ColunasNasPosicoesDasRegras) {
  EXPECT_EQ(ColunasNFe().size(), 30u);
  EXPECT_STREQ(ColunasNFe()[kColunaRelProdNFe].Campo, "NFE_REL_PROD");
  EXPECT_STREQ(ColunasNFe()[kColunaCentroCustoNFe].Campo, "CENTROCUSTO");
  EXPECT_STREQ(ColunasNFe()[kColunaTipoItemNFe].Campo, "TIPOITEM");
  EXPECT_STREQ(ColunasNFe()[kColunaSituacaoNFe].Campo, "NFSITUACAO");
  EXPECT_STREQ(ColunasNFe()[kColunaManifestoNFe].Campo, "NFATUAL");
  EXPECT_STREQ(ColunasNFe()[kColunaPelmNFe].Campo, "NFE_SIT_NF_PELM");
  EXPECT_STREQ(ColunasNFe()[kColunaCategoriaNFe].Campo, "CAT_DESCRICAO");
  EXPECT_STREQ(ColunasCTe()[kColunaTomadorCTe].Campo, "NFE_TOMADOR_CTE");
  EXPECT_STREQ(ColunasCTe()[kColunaSituacaoCTe].Campo, "NFSITUACAO");
  EXPECT_STREQ(ColunasCTe()[kColunaManifestoCTe].Campo, "NFATUAL");
  EXPECT_STREQ(ColunasNFSe()[kColunaSituacaoNFSe].Campo, "NFSTM_SITUACAO");
  // Every column the visual order names is a shown one, each once.
  for (const auto* par : {&ColunasNFe(), &ColunasCTe()}) {
    const auto& ordem = par == &ColunasNFe() ? OrdemVisualNFe() : OrdemVisualCTe();
    std::size_t visiveis = 0;
    for (const auto& c : *par) visiveis += c.Oculta ? 0 : 1;
    EXPECT_EQ(ordem.size(), visiveis);
    for (int i : ordem) EXPECT_FALSE((*par)[static_cast<std::size_t>(i)].Oculta) << i;
  }
  // Every field a grid shows is a field of its table.
  platform::TMemTable nf, nfse, ev;
  DeclaraNotaFiscal(nf);
  DeclaraNFSe(nfse);
  DeclaraEventos(ev);
  for (const auto& c : ColunasNFe()) EXPECT_NE(nf.FindField(c.Campo), nullptr) << c.Campo;
  for (const auto& c : ColunasCTe()) EXPECT_NE(nf.FindField(c.Campo), nullptr) << c.Campo;
  for (const auto& c : ColunasNFSe()) EXPECT_NE(nfse.FindField(c.Campo), nullptr) << c.Campo;
  for (const auto& c : ColunasEventos()) EXPECT_NE(ev.FindField(c.Campo), nullptr) << c.Campo;
}

// The relation-to-product and Pelm icons are drawn only for a client. The cost-centre icon needs
// both the client and the cost-centre flags, with "0" shown as the error and any other value as
// OK. The item-type icon does not depend on either flag. The situation and manifest columns get a
// colour but no icon. Column 5 gets no drawing. Colours carry a full alpha byte (0xFF).
TEST(GradesGerenciar, DesenhoDasCelulas) {
  const struct {
    int coluna;
    const char* valor;
    bool cliente, cc;
    int imagem;
    std::uint32_t cor;
  } nfe[] = {
      {kColunaRelProdNFe, "S", true, false, icoLikeUp, 0},
      {kColunaRelProdNFe, "N", true, false, icoLikeDown, 0},
      {kColunaRelProdNFe, "", true, false, icoNenhum, 0},
      {kColunaRelProdNFe, "S", false, false, icoNenhum, 0},
      {kColunaCentroCustoNFe, "0", true, true, icoCentroCustoErro, 0},
      {kColunaCentroCustoNFe, "3", true, true, icoCentroCustoOK, 0},
      {kColunaCentroCustoNFe, "3", true, false, icoNenhum, 0},
      {kColunaCentroCustoNFe, "0", false, true, icoNenhum, 0},
      {kColunaTipoItemNFe, "0", false, false, icoUtilizacao, 0},
      {kColunaTipoItemNFe, "2", false, false, icoUtilizacaoNaoConcluida, 0},
      {kColunaSituacaoNFe, "Autorizada", false, false, icoNenhum, 0xFF000000},
      {kColunaSituacaoNFe, "Cancelada", false, false, icoNenhum, 0xFFDE250F},
      {kColunaSituacaoNFe, "Denegada", false, false, icoNenhum, 0xFFE07D05},
      {kColunaManifestoNFe, "Não Manifestada", false, false, icoNenhum, 0xFFB56DF8},
      {kColunaManifestoNFe, "Ciência Operação", false, false, icoNenhum, 0xFF21AC04},
      {kColunaManifestoNFe, "Desconhecimento", false, false, icoNenhum, 0xFFDE250F},
      {kColunaManifestoNFe, "Operação não Realizada", false, false, icoNenhum, 0xFF000000},
      {kColunaManifestoNFe, "Confirmada", false, false, icoNenhum, 0xFF2677EB},
      {kColunaPelmNFe, "P", true, false, icoAlerta, 0},
      {kColunaPelmNFe, "C", true, false, icoCheck, 0},
      {kColunaPelmNFe, "C", false, false, icoNenhum, 0},
      {5, "4521", true, true, icoNenhum, 0},
  };
  for (const auto& c : nfe) {
    const auto d = DesenhoCelulaNFe(c.coluna, c.valor, c.cliente, c.cc);
    EXPECT_EQ(d.Imagem, c.imagem) << c.coluna << " " << c.valor;
    EXPECT_EQ(d.CorTexto, c.cor) << c.coluna << " " << c.valor;
    // Only the two state columns are bold and centred; every other column keeps the default
    // alignment.
    const bool estado = c.coluna == kColunaSituacaoNFe || c.coluna == kColunaManifestoNFe;
    EXPECT_EQ(d.Negrito, estado);
    EXPECT_EQ(d.Alinhamento, estado ? TAlinhamento::Centro : TAlinhamento::Padrao);
  }
  EXPECT_EQ(DesenhoCelulaNFe(kColunaPelmNFe, "P", true, false).Legenda, "Notas pendentes de validação - Pelm");
  EXPECT_EQ(DesenhoCelulaNFe(kColunaCentroCustoNFe, "0", true, true).Legenda, "CC não Informado");

  // For CT-e, the taker column shows the truck only for "S", and the manifest column is aligned to
  // the end. For NFS-e, only the situation column draws anything, so column 1 with the same "R"
  // gets no icon.
  EXPECT_EQ(DesenhoCelulaCTe(kColunaTomadorCTe, "S").Imagem, icoCaminhao);
  EXPECT_EQ(DesenhoCelulaCTe(kColunaTomadorCTe, "N").Imagem, icoNenhum);
  EXPECT_EQ(DesenhoCelulaCTe(kColunaSituacaoCTe, "Denegado").CorTexto, 0xFF616161u);
  EXPECT_EQ(DesenhoCelulaCTe(kColunaSituacaoCTe, "Cancelado").CorTexto, 0xFFDE250Fu);
  const auto manifesto = DesenhoCelulaCTe(kColunaManifestoCTe, "Desacordo CT-e");
  EXPECT_EQ(manifesto.CorTexto, 0xFF21AC04u);
  EXPECT_EQ(manifesto.Alinhamento, TAlinhamento::Fim);
  EXPECT_EQ(DesenhoCelulaCTe(kColunaManifestoCTe, "Confirmado CT-e Pelm").CorTexto, 0xFF2677EBu);
  EXPECT_EQ(DesenhoCelulaNFSe(kColunaSituacaoNFSe, "R").Imagem, icoUtilizacao);
  EXPECT_EQ(DesenhoCelulaNFSe(kColunaSituacaoNFSe, "C").Legenda, "NFS-e Cancelada");
  EXPECT_EQ(DesenhoCelulaNFSe(1, "R").Imagem, icoNenhum);
}

}  // namespace
