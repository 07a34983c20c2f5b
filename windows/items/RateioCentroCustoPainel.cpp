/*
 * Qt side of the cost-centre shares on the NF-e items page: adds a page button, a detail-grid tab,
 * a section in the item-data panel and two modal editors, and drives TRateioCentroCustoControle
 * from them. Server work runs through trabalho_, which takes a first function that reads or writes
 * into shared_ptr tables and a second that copies the results into the member tables the grid
 * models show. CarregaNota and CarregaItem read into lidoNota_ and lidoItem_; NotaCarregada and
 * PainelItemAberto copy those into the shown tables. usaCC_, set by SetDadosBasicos, gates every
 * read and whether the section is visible.
 */
#include "windows/items/RateioCentroCustoPainel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "ui/Dialogs.h"
#include "windows/items/CentroCusto.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/ControlesItens.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"

namespace itens {
namespace {

using TFormato = ui::MemTableGridModel::TFormato;

using ui::Q;
using ui::S;

// Shown when a share or cost-centre write fails without a message from the controller.
const char* const kErroGravacao = "Ocorreu um erro ao gravar o centro de custo!";

// The warning of the company whose fixed-type CFOP items take no cost centre.
const char* const kAvisoCFOP =
    "Foi identificado alguns itens com CFOP, que não permite inclusão de centro de custo.\n\r\n\r Abaixo a "
    "listagem do CFOP que não permitem inclusão centro de custo.\n\r [ 5902, 6902, 5925, 6925, 5909, 6909, 5916, "
    "6916, 5124 ]\n\r [ 6124, 5125, 6125, 5901, 6901, 5903, 6903, 5915, 6915 ]\n\r [ 5924, 6924, 5903, 6903, 5915, "
    "6915, 5924, 6924, 5554 ]\n\r [ 6554, 5920, 6920, 5921, 6921, 5919, 6919, 5949, 6949 ]\n\r [ 5923, 6923, 5910, "
    "6910, 5908, 6908, 5911, 6911, 5914, 6914]";

}  // namespace

// The QObject parent is the page, and the worker is tied to the window that its busy notices
// cover.
TRateioCentroCustoItens::TRateioCentroCustoItens(TPaginaItensNFe& pagina, QWidget* janela)
    : QObject(&pagina), pagina_(pagina), janela_(janela), trabalho_(janela) {
  setObjectName("rateioCentroCusto");
  // The three tables get their columns before the Monta steps build grid models over them.
  DeclaraCentroCusto(tableCentroCusto);
  TRateioCentroCustoControle::DeclaraRateiosItem(tableViewNFProdCentroCusto);
  TRateioCentroCustoControle::DeclaraRateiosNota(tableExibeCentroCusto);
  MontaPagina();
  MontaSecaoItem();
  MontaEditor();
  MontaTodosItens();
  // Registers with the page, which then calls back CarregaNota, NotaCarregada, ItemSelecionado and
  // the item-panel hooks.
  pagina.AdicionaExtensao(this);
}

// Waits for any running worker task, since its closures use this object's tables and controller.
TRateioCentroCustoItens::~TRateioCentroCustoItens() { trabalho_.Aguarda(); }

void TRateioCentroCustoItens::MontaPagina() {
  btnInfoCentroCustoTodosItens =
      Botao("btnInfoCentroCustoTodosItens", "Informar um centro de custo para todos os itens.", &pagina_);
  // Stays hidden until SetDadosBasicos decides whether the company offers the button.
  btnInfoCentroCustoTodosItens->hide();
  pagina_.layBotoesExtra->addWidget(btnInfoCentroCustoTodosItens);
  connect(btnInfoCentroCustoTodosItens, &QPushButton::clicked, this, [this] { btnInfoCentroCustoTodosItensClick(); });

  gridDetalheCentroCusto = new QTableView(pagina_.tbCentroCustoItem);
  gridDetalheCentroCusto->setObjectName("gridDetalheCentroCusto");
  // The model shows tableExibeCentroCusto, which holds the whole note's shares and is narrowed to
  // one item by FiltraDetalhe.
  modeloDetalhe_ = std::make_unique<ui::MemTableGridModel>(tableExibeCentroCusto);
  PreparaGradeItens(gridDetalheCentroCusto, modeloDetalhe_.get(),
                    {{"CC_CODIGO", "Código", 140},
                     {"CC_DESCRICAO", "Descrição", 320},
                     {"QTD_ITEM", "Qtde", 110, TFormato::Milhar4},
                     {"VLR_UNIT_ITEM", "Valor Unitário", 140, TFormato::Unitario},
                     {"VLR_TOTAL_ITEM", "Valor Total", 130, TFormato::Moeda},
                     {"NFPRODCC_VALOR", "Percentual", 100, TFormato::Milhar4}});
  pagina_.tbCentroCustoItem->layout()->addWidget(gridDetalheCentroCusto);
}

void TRateioCentroCustoItens::MontaSecaoItem() {
  QWidget* painel = pagina_.PopupDetalheProduto;
  grpCentroCustoItem = GrupoItens(" Centro de Custo ", painel);
  grpCentroCustoItem->setObjectName("grpCentroCustoItem");
  auto* v = new QVBoxLayout(grpCentroCustoItem);
  auto* barra = new QHBoxLayout;
  btnAddProdCentroCusto = Botao("btnAddProdCentroCusto", "Adicionar", grpCentroCustoItem);
  btnAddProdCentroCusto->setToolTip(QString::fromUtf8("Informar um centro de custo para o item"));
  btnDetProdRemoveCentroCusto = Botao("btnDetProdRemoveCentroCusto", "Remover", grpCentroCustoItem, "voltar");
  btnDetProdRemoveCentroCusto->setToolTip(QString::fromUtf8("Excluir o centro de custo selecionado do item"));
  lblTotalCentroCusto = Rotulo("", grpCentroCustoItem, "valor");
  lblTotalCentroCusto->setObjectName("lblTotalCentroCusto");
  barra->addWidget(btnAddProdCentroCusto);
  barra->addWidget(btnDetProdRemoveCentroCusto);
  barra->addStretch();
  barra->addWidget(lblTotalCentroCusto);
  v->addLayout(barra);
  gridCentroCustoProduto = new QTableView(grpCentroCustoItem);
  gridCentroCustoProduto->setObjectName("gridCentroCustoProduto");
  gridCentroCustoProduto->setMinimumHeight(130);
  // This grid shows tableViewNFProdCentroCusto, the shares of the item open in the item-data
  // panel.
  modeloItem_ = std::make_unique<ui::MemTableGridModel>(tableViewNFProdCentroCusto);
  PreparaGradeItens(gridCentroCustoProduto, modeloItem_.get(),
                    {{"CC_CODIGO", "Cód. Centro Custo", 140},
                     {"CC_DESCRICAO", "Descrição", 210},
                     {"NFPRODCC_VALOR", "Percentual", 95, TFormato::Milhar4},
                     {"QTD_ITEM", "Qtde", 95, TFormato::Milhar4},
                     {"VLR_UNIT_ITEM", "Valor Unitário", 120, TFormato::Unitario},
                     {"VLR_TOTAL_ITEM", "Valor Total", 120, TFormato::Moeda}});
  v->addWidget(gridCentroCustoProduto);
  pagina_.layCentroCustoItem->addWidget(grpCentroCustoItem);
  // Hidden until SetDadosBasicos or PainelItemAberto finds that the company uses cost centres.
  grpCentroCustoItem->hide();
  connect(btnAddProdCentroCusto, &QPushButton::clicked, this, [this] { btnAddProdCentroCustoClick(); });
  connect(btnDetProdRemoveCentroCusto, &QPushButton::clicked, this, [this] { btnDetProdRemoveCentroCustoClick(); });
}

void TRateioCentroCustoItens::MontaEditor() {
  // One modal with two stacked pages: the share editor and the form for a new cost centre.
  PopupCentroCustoItem = new TPainelModal(janela_, QString::fromUtf8("Informando Centro de Custo"), QSize(640, 330));
  PopupCentroCustoItem->setObjectName("PopupCentroCustoItem");
  PopupCentroCustoItem->btnFechar()->setObjectName("btnFechaPopupCentroCustoItem");
  QWidget* p = PopupCentroCustoItem;
  auto* cab = new QGridLayout;
  cab->setColumnStretch(1, 1);
  lblFornecedorCentroCusto = Rotulo("", p, "valor");
  lblFornecedorCentroCusto->setObjectName("lblFornecedorCentroCusto");
  lblProdutoCentroCusto = Rotulo("", p, "valor");
  lblProdutoCentroCusto->setObjectName("lblProdutoCentroCusto");
  lblProdutoCentroCusto->setWordWrap(true);
  cab->addWidget(Rotulo("Fornecedor:", p), 0, 0);
  cab->addWidget(lblFornecedorCentroCusto, 0, 1);
  cab->addWidget(Rotulo("Produto:", p), 1, 0);
  cab->addWidget(lblProdutoCentroCusto, 1, 1);
  PopupCentroCustoItem->Corpo()->addLayout(cab);

  tbcCentroCusto = new QStackedWidget(p);
  tbcCentroCusto->setObjectName("tbcCentroCusto");
  PopupCentroCustoItem->Corpo()->addWidget(tbcCentroCusto, 1);

  // The share.
  QVBoxLayout* vr = nullptr;
  // The page for the share: choose a centre, then type a percentage or quantity.
  tbRateioCentroCusto = PaginaDaPilha(tbcCentroCusto, "tbRateioCentroCusto", vr);
  auto* g = GrupoItens(" Centro de Custo", tbRateioCentroCusto);
  auto* f = new QGridLayout(g);
  f->setColumnStretch(0, 1);
  f->addWidget(Rotulo("Centro de custo disponíveis", g), 0, 0, 1, 2);
  edtListaCentroCusto = new QComboBox(g);
  edtListaCentroCusto->setObjectName("edtListaCentroCusto");
  edtListaCentroCusto->setMaxVisibleItems(12);
  edtListaCentroCusto->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  btnAddCentroCusto = Botao("btnAddCentroCusto", "+", g);
  btnAddCentroCusto->setFixedWidth(40);
  btnAddCentroCusto->setToolTip(QString::fromUtf8("Adicionar um novo centro de custo"));
  f->addWidget(edtListaCentroCusto, 1, 0);
  f->addWidget(btnAddCentroCusto, 1, 1);
  lblValorCentroCusto = Rotulo("", g);
  lblValorCentroCusto->setObjectName("lblValorCentroCusto");
  f->addWidget(lblValorCentroCusto, 2, 0, 1, 2);
  edtVrCentroCusto = new QDoubleSpinBox(g);
  edtVrCentroCusto->setObjectName("edtVrCentroCusto");
  edtVrCentroCusto->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
  // Four decimals, matching the rounding of ParteInformada; the Brazilian locale gives a comma as
  // decimal separator.
  edtVrCentroCusto->setDecimals(4);
  edtVrCentroCusto->setMinimum(0);
  edtVrCentroCusto->setMaximumWidth(220);
  edtVrCentroCusto->setAlignment(Qt::AlignRight);
  f->addWidget(edtVrCentroCusto, 3, 0);
  vr->addWidget(g);
  vr->addStretch();
  // Salvar and Cancelar at the foot of the share page.
  std::tie(btnSalvaCentroCusto, btnCancelaEditCentroCusto) = BotoesDoRodape(
      tbRateioCentroCusto, vr, {"btnSalvaCentroCusto", "Salvar"}, {"btnCancelaEditCentroCusto", "Cancelar"});

  // A new cost centre.
  QVBoxLayout* vn = nullptr;
  // The page for a new cost centre, reached through the "+" button.
  tbNovoCentroCusto = PaginaDaPilha(tbcCentroCusto, "tbNovoCentroCusto", vn);
  auto* gn = GrupoItens(" Adicionando um novo centro de custo ", tbNovoCentroCusto);
  auto* fn = new QGridLayout(gn);
  fn->setColumnStretch(1, 1);
  edtCodCC = new QLineEdit(gn);
  edtCodCC->setObjectName("edtCodCC");
  // Code up to 20 characters, the width of CC_CODIGO in the share tables; name up to 40.
  edtCodCC->setMaxLength(20);
  edtNomeCC = new QLineEdit(gn);
  edtNomeCC->setObjectName("edtNomeCC");
  edtNomeCC->setMaxLength(40);
  fn->addWidget(Rotulo("Código", gn), 0, 0);
  fn->addWidget(edtCodCC, 0, 1);
  fn->addWidget(Rotulo("Nome", gn), 1, 0);
  fn->addWidget(edtNomeCC, 1, 1);
  vn->addWidget(gn);
  vn->addStretch();
  // Rectangle28 saves the new centre; Rectangle29 returns to the share page.
  std::tie(Rectangle28, Rectangle29) =
      BotoesDoRodape(tbNovoCentroCusto, vn, {"Rectangle28", "Salvar"}, {"Rectangle29", "Cancelar"});

  connect(btnSalvaCentroCusto, &QPushButton::clicked, this, [this] { btnSalvaCentroCustoClick(); });
  connect(btnCancelaEditCentroCusto, &QPushButton::clicked, this, [this] { btnCancelaEditCentroCustoClick(); });
  connect(btnAddCentroCusto, &QPushButton::clicked, this, [this] { btnAddCentroCustoClick(); });
  connect(Rectangle28, &QPushButton::clicked, this, [this] { Rectangle28Click(); });
  connect(Rectangle29, &QPushButton::clicked, this, [this] { Rectangle29Click(); });
}

void TRateioCentroCustoItens::MontaTodosItens() {
  PopupCentroCustoUnico = new TPainelModal(
      janela_, QString::fromUtf8("INFORMAR UM ÚNICO CENTRO DE CUSTO PARA TODOS ITENS."), QSize(600, 230), false);
  PopupCentroCustoUnico->setObjectName("PopupCentroCustoUnico");
  QWidget* p = PopupCentroCustoUnico;
  PopupCentroCustoUnico->Corpo()->addWidget(Rotulo("Centro de Custo", p));
  edtCentroCustoUnico = new QComboBox(p);
  edtCentroCustoUnico->setObjectName("edtCentroCustoUnico");
  edtCentroCustoUnico->setMaxVisibleItems(12);
  PopupCentroCustoUnico->Corpo()->addWidget(edtCentroCustoUnico);
  PopupCentroCustoUnico->Corpo()->addStretch();
  // Rectangle39 writes the chosen centre to every item; Rectangle40 closes the modal.
  std::tie(Rectangle39, Rectangle40) =
      BotoesDoRodape(p, PopupCentroCustoUnico->Corpo(), {"Rectangle39", "Gravar"}, {"Rectangle40", "Voltar"});
  connect(Rectangle39, &QPushButton::clicked, this, [this] { Rectangle39Click(); });
  connect(Rectangle40, &QPushButton::clicked, this, [this] { Rectangle40Click(); });
}

void TRateioCentroCustoItens::SetDadosBasicos(const admin::TDadosBasico& d, bool todosItensVisivel, bool podeEditar) {
  // Must run before any read, since the controller takes the company, its allocation kind and the
  // logged user from these data.
  controle_.SetDadosBasicos(d);
  usaCC_ = d.EmpresaAtivaUsaCC;
  podeEditar_ = podeEditar;
  btnInfoCentroCustoTodosItens->setVisible(todosItensVisivel);
  // Without edit permission the buttons stay visible but disabled.
  btnInfoCentroCustoTodosItens->setEnabled(podeEditar);
  btnAddProdCentroCusto->setEnabled(podeEditar);
  btnDetProdRemoveCentroCusto->setEnabled(podeEditar);
  // The item-data panel makes room for the shares.
  pagina_.PopupDetalheProduto->SetTamanho(usaCC_ ? QSize(900, 590) : QSize(860, 420));
  grpCentroCustoItem->setVisible(usaCC_);
}

void TRateioCentroCustoItens::Falha(const std::string& msg) const {
  ui::Dialogs::MessageDlg(msg, ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
}

// --- The page ---

void TRateioCentroCustoItens::CarregaNota(const TNotaItens& nota) {
  // With cost centres off, the table is only declared, so NotaCarregada copies an empty table that
  // still has the right columns.
  if (usaCC_)
    controle_.CarregaCentroCustoNota(nota.Id, lidoNota_);
  else
    TRateioCentroCustoControle::DeclaraRateiosNota(lidoNota_);
}

void TRateioCentroCustoItens::NotaCarregada(TPaginaItensNFe& pagina, const TNotaItens& nota) {
  nota_ = nota;
  // The filter is cleared before copying, so the whole note's shares land in the table.
  tableExibeCentroCusto.SetFiltered(false);
  admin::CopiaTabela(lidoNota_, tableExibeCentroCusto);
  // The detail tab is shown only when the company uses cost centres.
  pagina.tcItemDadosExtra->setTabVisible(pagina.tcItemDadosExtra->indexOf(pagina.tbCentroCustoItem), usaCC_);
}

void TRateioCentroCustoItens::FiltraDetalhe(const std::string& idItem) {
  auto& t = tableExibeCentroCusto;
  // Cleared first; an invalid id returns here with the whole note unfiltered.
  t.SetFiltered(false);
  if (!admin::IdValido(idItem)) return;
  t.SetFilter("NFPROD_ID = " + idItem);
  t.SetFiltered(true);
  // The detail grid is shown only when the item has shares.
  gridDetalheCentroCusto->setVisible(usaCC_ && t.RecordCount() > 0);
}

void TRateioCentroCustoItens::ItemSelecionado(TPaginaItensNFe&, const std::string& idItem) {
  if (usaCC_) FiltraDetalhe(idItem);
}

// --- The item-data panel ---

void TRateioCentroCustoItens::CarregaItem(const std::string& idItem) {
  // The read fills lidoItem_, which PainelItemAberto later copies into the shown table.
  if (usaCC_) controle_.CarregaCentroCustoItem(idItem, lidoItem_);
}

void TRateioCentroCustoItens::PainelItemAberto(TPaginaItensNFe& pagina, const std::string& idItem) {
  // Reset first, so an id missing from the product table leaves an empty item, which the Adicionar
  // button then ignores.
  item_ = TItemRateio{};
  for (const auto& i : TRateioCentroCustoControle::ItensRateio(pagina.tableViewNFProduto))
    if (i.Id == idItem) item_ = i;
  grpCentroCustoItem->setVisible(usaCC_);
  if (!usaCC_) return;
  // The shares read by CarregaItem go into the panel's grid.
  admin::CopiaTabela(lidoItem_, tableViewNFProdCentroCusto);
  MostraRateiosItem();
}

void TRateioCentroCustoItens::MostraRateiosItem() {
  // The totals label is recomputed from the shown shares after every load or write.
  const auto soma = TRateioCentroCustoControle::Somas(tableViewNFProdCentroCusto);
  if (controle_.Tipo() == TTipoRateio::Percentual) {
    // For example, shares of 60 and 15.5 show as "Total informado: 75,5000 %".
    lblTotalCentroCusto->setText(Q("Total informado: " + soma.Percentual.TextoBR(4, 4) + " %"));
  } else {
    const auto item = ValoresItem(item_);
    // By quantity, the label shows quantity and value against the item's whole quantity and total
    // as ValoresItem fixes them.
    lblTotalCentroCusto->setText(Q("Quantidade informada: " + soma.Quantidade.TextoBR(4, 4) + " de " +
                                   item.Quantidade.TextoBR(4, 4) + " (R$ " + soma.Valor.TextoBR(2, 2) + " de R$ " +
                                   item.ValorTotal.TextoBR(2, 2) + ")"));
  }
}

void TRateioCentroCustoItens::GravaERecarrega(QWidget* sobre, const char* aviso, std::function<bool()> grava,
                                              std::function<void(bool)> depois) {
  // The results are held in shared_ptrs, so the worker function and the follow-up, which run at
  // different times, reach the same objects.
  auto ok = std::make_shared<bool>(false);
  auto item = std::make_shared<platform::TMemTable>();
  auto nota = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      sobre, aviso,
      [this, ok, item, nota, grava = std::move(grava)] {
        *ok = grava();
        controle_.CarregaCentroCustoItem(item_.Id, *item);
        controle_.CarregaCentroCustoNota(nota_.Id, *nota);
      },
      [this, ok, item, nota, depois = std::move(depois)] {
        // After the worker, the grids, the label and the detail filter are refreshed before the
        // caller's follow-up gets the write's result.
        admin::CopiaTabela(*item, tableViewNFProdCentroCusto);
        admin::CopiaTabela(*nota, tableExibeCentroCusto);
        MostraRateiosItem();
        FiltraDetalhe(item_.Id);
        depois(*ok);
      });
}

void TRateioCentroCustoItens::PreencheCentros(QComboBox* lista) {
  // Combo rows match tableCentroCusto rows one to one; CentroEscolhido relies on this.
  lista->clear();
  auto& t = tableCentroCusto;
  const platform::TField* f = t.Active() ? t.FindField("CC_DESCRICAO") : nullptr;
  if (f)
    for (int r = 0; r < t.RecordCount(); ++r) lista->addItem(Q(t.CellText(r, static_cast<std::size_t>(f->Index()))));
  // Nothing chosen yet: the list says what to do instead of showing a blank line.
  lista->setPlaceholderText(QString::fromUtf8(t.Active() && t.RecordCount() > 0 ? "Selecione o centro de custo"
                                                                               : "Nenhum centro de custo cadastrado"));
  // With no selection, the placeholder text shows instead of a first centre picked silently.
  lista->setCurrentIndex(-1);
}

int TRateioCentroCustoItens::CentroEscolhido(const QComboBox* lista) const {
  const int i = lista->currentIndex();
  const platform::TField* f = tableCentroCusto.Active() ? tableCentroCusto.FindField("CC_ID") : nullptr;
  // No selection, or an index beyond the table, gives 0, which callers refuse.
  if (i < 0 || !f || i >= tableCentroCusto.RecordCount()) return 0;
  return static_cast<int>(platform::ValueAsInt64(tableCentroCusto.Cell(i, static_cast<std::size_t>(f->Index()))));
}

void TRateioCentroCustoItens::btnAddProdCentroCustoClick() {
  // Does nothing when the panel has no item.
  if (item_.Id.empty()) return;
  TEditorRateio e;
  try {
    // AbreEditor's refusals (shares of the other kind, nothing open) are shown here, and the
    // editor stays closed.
    e = controle_.AbreEditor(item_, tableViewNFProdCentroCusto);
  } catch (const std::exception& ex) {
    Falha(ex.what());
    return;
  }
  edtVrCentroCusto->setMaximum(e.Maximo);
  // The number box starts at what is open, so saving without typing shares the rest.
  edtVrCentroCusto->setValue(e.Saldo);
  lblValorCentroCusto->setText(Q(e.Rotulo));
  lblFornecedorCentroCusto->setText(Q(nota_.RazaoEmitente));
  const auto& t = pagina_.tableViewNFProduto;
  std::string produto;
  // The product label takes code and description from the product table row with this item's id.
  for (int r = 0; r < t.RecordCount(); ++r)
    if (TextoDaCelula(t, r, "NFPROD_ID") == item_.Id)
      produto = TextoDaCelula(t, r, "NFPROD_CODPROD_EMIT") + " - " + TextoDaCelula(t, r, "NFPROD_DESCPROD_EMIT");
  lblProdutoCentroCusto->setText(Q(produto));
  auto lido = std::make_shared<platform::TMemTable>();
  // The cost centres are read by the worker; the modal opens only once the list is filled.
  trabalho_.Inicia(
      pagina_.PopupDetalheProduto, "aguarde. carregando centro de custo.",
      [this, lido] { CarregaCentrosCusto(controle_.DadosBasicos(), *lido); },
      [this, lido] {
        // An empty list still opens the editor: a cost centre can be created there.
        admin::CopiaTabela(*lido, tableCentroCusto);
        PreencheCentros(edtListaCentroCusto);
        tbcCentroCusto->setCurrentWidget(tbRateioCentroCusto);
        PopupCentroCustoItem->Abre();
        edtListaCentroCusto->setFocus();
      });
}

void TRateioCentroCustoItens::btnSalvaCentroCustoClick() {
  edtListaCentroCusto->setFocus();
  const double valor = edtVrCentroCusto->value();
  try {
    // Checks locally against FSaldo: nothing typed, or more than was open when the editor opened.
    controle_.ValidaValor(valor);
  } catch (const std::exception& ex) {
    // An amount above the balance is replaced by the balance, so a second Salvar can accept it.
    if (valor > controle_.SaldoCentroCusto()) edtVrCentroCusto->setValue(controle_.SaldoCentroCusto());
    edtVrCentroCusto->setFocus();
    Falha(ex.what());
    return;
  }
  const int centro = CentroEscolhido(edtListaCentroCusto);
  // A missing choice is refused before anything is written.
  if (centro <= 0) {
    edtListaCentroCusto->setFocus();
    Falha("Informe um centro de custo antes de gravar!");
    return;
  }
  // A share the server no longer has room for (another workstation shared
  // the item meanwhile) is refused with what is open: the editor then stays,
  // showing that, unless nothing is left.
  auto recusa = std::make_shared<std::string>();
  // item_ is copied into the closure, so the write uses the item shown when Salvar was pressed.
  GravaERecarrega(
      PopupCentroCustoItem, "aguarde. gravando dados...",
      [this, centro, valor, recusa, rateado = item_] {
        try {
          // Only EVORuException is turned into refusal text; false without text means the write
          // failed.
          return controle_.GravaCentroCustoItem(rateado, centro, valor);
        } catch (const EVORuException& e) {
          *recusa = e.what();
          return false;
        }
      },
      [this, recusa](bool ok) {
        // On a refusal with something still open, the editor stays with the new balance; otherwise
        // it closes.
        if (!recusa->empty()) {
          Falha(*recusa);
          if (controle_.SaldoCentroCusto() > 0) {
            edtVrCentroCusto->setValue(controle_.SaldoCentroCusto());
            edtVrCentroCusto->setFocus();
            return;
          }
        } else if (!ok) {
          Falha(kErroGravacao);
        }
        // The editor closes after success, after a write error, or after a refusal that leaves
        // nothing open.
        btnCancelaEditCentroCustoClick();
      });
}

void TRateioCentroCustoItens::btnCancelaEditCentroCustoClick() { btnFechaPopupCentroCustoItemClick(); }

void TRateioCentroCustoItens::btnFechaPopupCentroCustoItemClick() { PopupCentroCustoItem->Fecha(); }

void TRateioCentroCustoItens::btnDetProdRemoveCentroCustoClick() {
  auto& t = tableViewNFProdCentroCusto;
  // RecNo counts from 1, hence the minus one; an empty table gives -1.
  const int linha = t.IsEmpty() ? -1 : t.RecNo() - 1;
  if (linha < 0 || InteiroDaCelula(t, linha, "NFPRODCC_ID") <= 0) {
    Falha("Não há dados para serem excluídos!");
    return;
  }
  const std::string id = TextoDaCelula(t, linha, "NFPRODCC_ID");
  // Nothing is removed unless the user answers Yes.
  if (ui::Dialogs::MessageDlg("Deseja realmente excluir o centro de custo relacionado ao item da NF-e?",
                              ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    return;
  // Removes on the worker, then reloads the item's and note's shares before reporting.
  GravaERecarrega(
      pagina_.PopupDetalheProduto, "aguarde...", [this, id] { return controle_.ExcluiCentroCustoItem(id); },
      [this](bool ok) {
        if (ok)
          Aviso(janela_, "Registro excluido com sucesso!", true);
        else
          Aviso(janela_, "Erro. Ocorreu um erro ao excuir centro de custo no produto da NF-e! ");
      });
}

// --- A new cost centre ---

void TRateioCentroCustoItens::btnAddCentroCustoClick() {
  edtCodCC->clear();
  edtNomeCC->clear();
  // Switches the stack to the new-centre page with empty fields.
  tbcCentroCusto->setCurrentWidget(tbNovoCentroCusto);
  edtCodCC->setFocus();
}

void TRateioCentroCustoItens::Rectangle29Click() {
  edtCodCC->clear();
  edtNomeCC->clear();
  // Back to the share page; the typed fields are cleared so the next visit starts empty.
  tbcCentroCusto->setCurrentWidget(tbRateioCentroCusto);
}

void TRateioCentroCustoItens::Rectangle28Click() {
  // Code and name go to the controller untrimmed; ValidaNovoCentroCusto trims them for its checks.
  const std::string codigo = S(edtCodCC->text());
  const std::string nome = S(edtNomeCC->text());
  auto ok = std::make_shared<bool>(false);
  auto lido = std::make_shared<platform::TMemTable>();
  // The checks read the server (a code the company has): they run on the
  // worker, and a refusal reaches the user through the error dialog.
  trabalho_.Inicia(
      PopupCentroCustoItem, "aguarde. gravando dados...",
      [this, ok, lido, codigo, nome] {
        // A refusal throws here, before the insert and the reload run.
        controle_.ValidaNovoCentroCusto(codigo, nome);
        *ok = controle_.GravaCentroCusto(nome, codigo);
        CarregaCentrosCusto(controle_.DadosBasicos(), *lido);
      },
      [this, ok, lido, codigo] {
        // The list is rebuilt from a fresh read whatever the result.
        admin::CopiaTabela(*lido, tableCentroCusto);
        PreencheCentros(edtListaCentroCusto);
        if (*ok) {
          // The new cost centre is the one chosen.
          auto& t = tableCentroCusto;
          // Selects the new centre by its trimmed code, relying on list rows matching table rows.
          for (int r = 0; r < t.RecordCount(); ++r)
            if (TextoDaCelula(t, r, "CC_CODIGO") == platform::Trim(codigo)) edtListaCentroCusto->setCurrentIndex(r);
        }
        // Returns to the share page in every case, success or failure.
        Rectangle29Click();
        if (!*ok) Falha(kErroGravacao);
      });
}

// --- One cost centre for all items ---

void TRateioCentroCustoItens::btnInfoCentroCustoTodosItensClick() {
  const auto itens = TRateioCentroCustoControle::ItensRateio(pagina_.tableViewNFProduto);
  // A note with no items does nothing.
  if (itens.empty()) return;
  auto lido = std::make_shared<platform::TMemTable>();
  auto ha = std::make_shared<bool>(false);
  auto semCC = std::make_shared<bool>(false);
  trabalho_.Inicia(
      "aguarde... verificando dados.",
      [this, lido, ha, semCC, itens] {
        *ha = CarregaCentrosCusto(controle_.DadosBasicos(), *lido);
        if (*ha) *semCC = controle_.TemItemSemCentroCusto(itens);
      },
      [this, lido, ha, semCC] {
        // No active cost centre: nothing to choose from.
        if (!*ha) return;
        admin::CopiaTabela(*lido, tableCentroCusto);
        PreencheCentros(edtCentroCustoUnico);
        // The CFOP warning appears first; the modal still opens after it.
        if (*semCC) Falha(kAvisoCFOP);
        PopupCentroCustoUnico->Abre();
      });
}

void TRateioCentroCustoItens::Rectangle39Click() {
  const int centro = CentroEscolhido(edtCentroCustoUnico);
  // A missing choice is refused before any item is touched.
  if (centro <= 0) {
    Falha("Informe um centro de custo antes de gravar!");
    return;
  }
  const auto itens = TRateioCentroCustoControle::ItensRateio(pagina_.tableViewNFProduto);
  auto r = std::make_shared<TResultadoRateioTodos>();
  auto nota = std::make_shared<platform::TMemTable>();
  // The items grid and the extra-data tabs are hidden during the bulk write; AoTerminar shows them
  // again.
  pagina_.gridItensNFe->hide();
  pagina_.tcItemDadosExtra->hide();
  trabalho_.AoTerminar([this] {
    pagina_.gridItensNFe->show();
    // The tab widget comes back only when one of its first two tabs is visible.
    pagina_.tcItemDadosExtra->setVisible(pagina_.tcItemDadosExtra->isTabVisible(0) ||
                                         pagina_.tcItemDadosExtra->isTabVisible(1));
  });
  trabalho_.Inicia(
      PopupCentroCustoUnico, "aguarde. gravando dados...",
      [this, r, nota, itens, centro] {
        *r = controle_.GravaCentroCustoTodosItens(itens, centro);
        controle_.CarregaCentroCustoNota(nota_.Id, *nota);
      },
      [this, r, nota] {
        admin::CopiaTabela(*nota, tableExibeCentroCusto);
        const auto atual = pagina_.ItemAtual();
        // The detail grid is filtered again to the item now selected on the page.
        if (!atual.Id.empty()) FiltraDetalhe(atual.Id);
        // Success requires no failures, no withdrawals and no interruption.
        if (r->Sucesso())
          ui::Dialogs::MessageDlg("Centro de custo gravado com sucesso!", ui::TMsgDlgType::mtInformation,
                                  {ui::TMsgDlgBtn::mbOK});
        else if (r->Falhas == 0 && r->AoMesmoTempo > 0)
          Falha("Outro usuário informou centros de custo ao mesmo tempo em " + std::to_string(r->AoMesmoTempo) +
                (r->AoMesmoTempo == 1 ? " item; nele" : " itens; neles") +
                " este centro de custo não foi gravado.\rConfira os centros de custo desses itens.");
        else
          Falha(kErroGravacao);
        // The modal closes after every outcome.
        PopupCentroCustoUnico->Fecha();
      });
}

void TRateioCentroCustoItens::Rectangle40Click() { PopupCentroCustoUnico->Fecha(); }

}  // namespace itens
