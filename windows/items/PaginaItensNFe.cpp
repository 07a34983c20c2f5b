/*
 * Shows the items of one received NF-e in a grid and lets the user edit an item's product, type
 * and purchase order, set one type on every item, and relate all items to the supplier's products.
 * Each read and write goes through trabalho_: a work function fills tables and flags held by
 * shared pointers, and a completion function copies the result into tableViewNFProduto, which the
 * grid model shows through TDelegateItens. SetDadosBasicos gives the grid its columns and the
 * controllers their data, so it comes before a note is loaded. The extensions in extensoes_ are
 * told when a note is read and loaded, when an item is selected or read, and when the item panel
 * opens. produtoMudou_ ties the products panel's callbacks to one reload of the items when the
 * detail panel closes.
 */
#include "windows/items/PaginaItensNFe.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <atomic>

#include "admin/GravacaoCentral.h"
#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Icones.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"

namespace itens {
namespace {

using ui::Q;
using ui::S;

// Shown in both internal-product labels when an item has no product. The delegate also compares
// the PRODUTOINTERNO cell text with it to paint that cell red, so the cell text and this constant
// must match exactly.
const char* const kNaoRelacionado = "PRODUTO NÃO RELACIONADO";
// Blue is the text colour of the supplier code, the type and PRODUTOINTERNO before its own check.
// Green is used for the purchase-order check icon and for a related product in the detail panel.
const QColor kAzul(0x1E, 0x5B, 0xCF);
const QColor kVerde(0x1B, 0x95, 0x0C);

// The items grid: the purchase-order sign, the supplier's code and the type
// in blue, the related product in red while there is none, quantities and
// totals in the note's format, other texts wrapped.
class TDelegateItens : public QStyledItemDelegate {
 public:
  // The model maps a view column to its table field, which is how the delegate picks its
  // formatting by field name.
  TDelegateItens(ui::MemTableModel* modelo, QObject* pai) : QStyledItemDelegate(pai), modelo_(modelo) {}

 protected:
  // Gives an empty name when the column has no field behind it, so none of the branches below
  // match that column.
  std::string Campo(const QModelIndex& i) const {
    const platform::TField* f = modelo_->FieldAt(i.column());
    return f ? f->FieldName() : std::string();
  }

  // Reads the raw EditRole text, which has "." as its decimal point, and rewrites it in Brazilian
  // format: a quantity of "12.5" becomes "12,50000" and a total of "1234.5" becomes "1.234,50".
  // Text that does not parse is left as it is. TOTALPEDIDO loses its text because paint draws an
  // icon there. The three coloured columns do not wrap. HighlightedText gets the same colour, so
  // the colour is kept on a selected row.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    const std::string campo = Campo(i);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    o->features |= QStyleOptionViewItem::WrapText;
    if (campo == "NFPROD_QTDE" || campo == "NFPROD_VALOR_TOTAL") {
      bool ok = false;
      const double v = i.data(Qt::EditRole).toString().toDouble(&ok);
      if (ok) o->text = br.toString(v, 'f', campo == "NFPROD_QTDE" ? 5 : 2);
    } else if (campo == "TOTALPEDIDO") {
      o->text.clear();
    } else if (campo == "NFPROD_CODPROD_EMIT" || campo == "TP_DESCRICAO" || campo == "PRODUTOINTERNO") {
      o->features &= ~QStyleOptionViewItem::WrapText;
      o->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
      QColor cor = kAzul;
      if (campo == "PRODUTOINTERNO") cor = o->text == QString::fromUtf8(kNaoRelacionado) ? QColor(Qt::red) : QColor(Qt::black);
      o->palette.setColor(QPalette::Text, cor);
      o->palette.setColor(QPalette::HighlightedText, cor);
      if (campo == "TP_DESCRICAO") o->font.setBold(true);
    }
  }

  // Draws the normal cell first and then an 18-pixel icon 2 pixels inside TOTALPEDIDO. The value
  // "0" gets the orange alert and any other value gets the green check. These are the same icons
  // as the legend built in MontaPagina, so the two must change together.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
    QStyledItemDelegate::paint(p, option, i);
    if (Campo(i) != "TOTALPEDIDO") return;
    const bool semPedido = i.data(Qt::EditRole).toString() == "0";
    const QRect alvo(option.rect.left() + 2, option.rect.top() + 2, 18, 18);
    p->drawPixmap(alvo, semPedido ? ui::IconeAlerta(18, QColor(0xE0, 0x7D, 0x05)) : ui::IconeCheck(18, kVerde));
  }

 private:
  ui::MemTableModel* modelo_;
};

// One legend entry: an image followed by its text. The right margin of 12 keeps the entries apart
// in the row.
QWidget* Legenda(QWidget* pai, const QPixmap& imagem, const char* texto) {
  auto* w = new QWidget(pai);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 12, 0);
  auto* img = new QLabel(w);
  img->setPixmap(imagem);
  h->addWidget(img);
  h->addWidget(Rotulo(texto, w));
  return w;
}

}  // namespace

// The item and type tables get their fields before MontaPagina binds the grid model to
// tableViewNFProduto.
TPaginaItensNFe::TPaginaItensNFe(QWidget* janela, QWidget* parent)
    : QWidget(parent), janela_(janela), trabalho_(janela) {
  setObjectName("paginaItens");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(kEstiloItens);
  TItensNFeControle::DeclaraItens(tableViewNFProduto);
  DeclaraTipoItem(tableTipoItem);
  MontaPagina();
  MontaPainelItem();
  MontaPainelTipo();

  // Both callbacks set produtoMudou_, so closing the detail panel later reloads the grid with the
  // new relation.
  TLigacaoPainelProdutos ligacao;
  ligacao.AoGravarNovo = [this](const TProdutoDigitado& p, int) {
    MostraProdutoInterno(platform::Trim(p.Codigo), platform::Trim(p.Descricao));
    produtoMudou_ = true;
  };
  // A type is proposed only when the chosen product has one (IdTipo of 1 or more). Otherwise an
  // empty name is passed.
  ligacao.AoRelacionar = [this](const TProdutoEscolhido& p) {
    MostraProdutoInterno(p.Codigo, p.Descricao);
    // The product's type is proposed; the item takes it when the panel is saved.
    EscolheTipo(edtDetProdTipoItem, p.IdTipo >= 1 ? p.DescricaoTipo : std::string());
    produtoMudou_ = true;
  };
  // The products panel shares produtos_ with this page. It is also kept in painelProdutos_, so
  // that Trabalhando and Aguarda include its work.
  PopupRelacaoItens = new TPainelProdutos(janela_, produtos_, std::move(ligacao),
                                          QString::fromUtf8("Relacionando Produtos da NF-e"));
  PopupRelacaoItens->setObjectName("PopupRelacaoItens");
  painelProdutos_ = PopupRelacaoItens;
}

// Waits for work still running in this page's worker and in the products panel before the members
// are destroyed.
TPaginaItensNFe::~TPaginaItensNFe() { Aguarda(); }

// True while either this page's worker or the products panel has work running.
bool TPaginaItensNFe::Trabalhando() const {
  return trabalho_.EmExecucao() || (painelProdutos_ && painelProdutos_->Trabalhando());
}

void TPaginaItensNFe::Aguarda() {
  trabalho_.Aguarda();
  if (painelProdutos_) painelProdutos_->Aguarda();
}

void TPaginaItensNFe::MontaPagina() {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 12, 12, 12);

  auto* cab = new QHBoxLayout;
  auto* titulo = new QLabel("ITENS DA NF-E", this);
  titulo->setObjectName("tituloPagina");
  cab->addWidget(titulo);
  cab->addSpacing(24);
  lblNumeroNFe = Rotulo("", this, "valor");
  lblNumeroNFe->setObjectName("lblNumeroNFe");
  lblSerieNFe = Rotulo("", this, "valor");
  lblSerieNFe->setObjectName("lblSerieNFe");
  lblChaveNFe = Rotulo("", this, "valor");
  lblChaveNFe->setObjectName("lblChaveNFe");
  // Lets the access key be selected with the mouse and copied.
  lblChaveNFe->setTextInteractionFlags(Qt::TextSelectableByMouse);
  cab->addWidget(Rotulo("Número NF-e:", this));
  cab->addWidget(lblNumeroNFe);
  cab->addSpacing(16);
  cab->addWidget(Rotulo("Série:", this));
  cab->addWidget(lblSerieNFe);
  cab->addSpacing(16);
  cab->addWidget(Rotulo("Chave NF-e:", this));
  cab->addWidget(lblChaveNFe);
  cab->addStretch();
  v->addLayout(cab);

  auto* botoes = new QHBoxLayout;
  btnEditarDadosItens = Botao("btnEditarDadosItens", "Editar dados do item", this);
  btnInformaTipoItem = Botao("btnInformaTipoItem", "Informar utilização do item em todos produtos da NF.", this);
  botoes->addWidget(btnEditarDadosItens);
  botoes->addWidget(btnInformaTipoItem);
  botoes->addStretch();
  // The back button only calls Voltar, and only when a handler is set.
  Rectangle7 = Botao("Rectangle7", "Voltar", this, "voltar");
  botoes->addWidget(Rectangle7);
  v->addLayout(botoes);
  // The buttons of the features plugged in (cost centres, purchase orders)
  // go on a row of their own under these, so that the page still fits a
  // screen 1280 pixels wide; the row takes no room while they are hidden.
  layBotoesExtra = new QHBoxLayout;
  auto* extras = new QHBoxLayout;
  extras->addLayout(layBotoesExtra);
  extras->addStretch();
  v->addLayout(extras);

  gridItensNFe = new QTableView(this);
  gridItensNFe->setObjectName("gridItensNFe");
  // modelo_ owns the model. The delegate gets only a raw pointer and is parented to the grid.
  auto* modelo = new ui::MemTableGridModel(tableViewNFProduto);
  modelo->SetMarcavel(true);  // the tick column
  modelo_.reset(modelo);
  ui::BindTableView(*gridItensNFe, *modelo_);
  gridItensNFe->setItemDelegate(new TDelegateItens(modelo_.get(), gridItensNFe));
  gridItensNFe->setAlternatingRowColors(true);
  gridItensNFe->verticalHeader()->hide();
  gridItensNFe->verticalHeader()->setDefaultSectionSize(30);
  gridItensNFe->horizontalHeader()->setStretchLastSection(true);
  gridItensNFe->setWordWrap(true);
  // The grid is hidden while the items are read again; the page keeps its place.
  QSizePolicy politica = gridItensNFe->sizePolicy();
  politica.setRetainSizeWhenHidden(true);
  gridItensNFe->setSizePolicy(politica);
  v->addWidget(gridItensNFe, 1);
  // A move of the current row tells the extensions which item is now current.
  connect(gridItensNFe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { gridItensNFeSelChanged(); });

  recLegendaPedido = new QWidget(this);
  recLegendaPedido->setObjectName("recLegendaPedido");
  auto* leg = new QHBoxLayout(recLegendaPedido);
  leg->setContentsMargins(0, 0, 0, 0);
  leg->addWidget(Legenda(recLegendaPedido, ui::IconeAlerta(18, QColor(0xE0, 0x7D, 0x05)),
                         "Item não relacionado com Pedido de Compra"));
  leg->addWidget(Legenda(recLegendaPedido, ui::IconeCheck(18, kVerde), "Item relacionado com Pedido de Compra"));
  leg->addStretch();
  v->addWidget(recLegendaPedido);

  // Cost centre and purchase order tabs, both hidden at first. MostraExtra shows the tab widget
  // only while at least one tab is visible.
  tcItemDadosExtra = new QTabWidget(this);
  tcItemDadosExtra->setObjectName("tcItemDadosExtra");
  tbCentroCustoItem = new QWidget;
  tbCentroCustoItem->setObjectName("tbCentroCustoItem");
  new QVBoxLayout(tbCentroCustoItem);
  tbPedCompra = new QWidget;
  tbPedCompra->setObjectName("tbPedCompra");
  new QVBoxLayout(tbPedCompra);
  tcItemDadosExtra->addTab(tbCentroCustoItem, "Centro de Custo");
  tcItemDadosExtra->addTab(tbPedCompra, "Pedido de Compra");
  tcItemDadosExtra->setTabVisible(0, false);
  tcItemDadosExtra->setTabVisible(1, false);
  // The panel keeps room for its tabs, the header of its grid and a few
  // rows: on a shorter window the items grid above gives up its room (it
  // scrolls) instead of the panel shrinking to nothing.
  tcItemDadosExtra->setMinimumHeight(190);
  tcItemDadosExtra->setMaximumHeight(220);
  tcItemDadosExtra->hide();
  v->addWidget(tcItemDadosExtra);

  // Ctrl+Alt+R relates all items to the supplier's products. It is added to the page and fires
  // only while focus is inside the page.
  acRelacionaItemFornecedor = new QAction(this);
  acRelacionaItemFornecedor->setObjectName("acRelacionaItemFornecedor");
  acRelacionaItemFornecedor->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
  acRelacionaItemFornecedor->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(acRelacionaItemFornecedor);

  connect(btnEditarDadosItens, &QPushButton::clicked, this, [this] { btnEditarDadosItensClick(); });
  connect(btnInformaTipoItem, &QPushButton::clicked, this, [this] { btnInformaTipoItemClick(); });
  connect(Rectangle7, &QPushButton::clicked, this, [this] {
    if (Voltar) Voltar();
  });
  connect(acRelacionaItemFornecedor, &QAction::triggered, this, [this] { acRelacionaItemFornecedorExecute(); });
}

// The detail panel uses a grid layout: labels in column 0, values spanning columns 1 and 2, and
// column 1 stretching. The lambda advances linha by one per call, so the order of the calls is the
// order of the rows.
void TPaginaItensNFe::MontaPainelItem() {
  PopupDetalheProduto =
      new TPainelModal(janela_, QString::fromUtf8("PAINEL - DETALHE DO PRODUTO"), QSize(860, 420), false);
  PopupDetalheProduto->setObjectName("PopupDetalheProduto");
  recFundoDetalheProduto = PopupDetalheProduto;
  QWidget* p = PopupDetalheProduto;
  auto* f = new QGridLayout;
  f->setColumnStretch(1, 1);
  int linha = 0;
  auto linhaValor = [&](const char* rotulo, QLabel*& valor, const char* nome) {
    valor = Rotulo("", p, "valor");
    valor->setObjectName(nome);
    f->addWidget(Rotulo(rotulo, p), linha, 0);
    f->addWidget(valor, linha++, 1, 1, 2);
  };
  linhaValor("Fornecedor:", lblDetalheFornecedor, "lblDetalheFornecedor");
  linhaValor("Código Produto do Fornecedor", lblDetalheCodFornecedor, "lblDetalheCodFornecedor");
  linhaValor("Descrição do Produto Fornecedor", lblDetalheDescFornecedor, "lblDetalheDescFornecedor");
  lblDetalheCodInterno = Rotulo("", p, "valor");
  lblDetalheCodInterno->setObjectName("lblDetalheCodInterno");
  btnSelecioneProduto = Botao("btnSelecioneProduto", "...", p);
  btnSelecioneProduto->setToolTip(QString::fromUtf8("Selecionar ou cadastrar o produto interno do item"));
  // The internal code row puts the "..." selection button in column 2 beside the code.
  f->addWidget(Rotulo("Código Produto Interno", p), linha, 0);
  f->addWidget(lblDetalheCodInterno, linha, 1);
  f->addWidget(btnSelecioneProduto, linha++, 2);
  linhaValor("Descrição do Produto Interno", lblDetalheDescricaoProdInterno, "lblDetalheDescricaoProdInterno");
  edtDetProdTipoItem = new QComboBox(p);
  edtDetProdTipoItem->setObjectName("edtDetProdTipoItem");
  edtDetProdTipoItem->setMaxVisibleItems(12);
  f->addWidget(Rotulo("Utilização do item na empresa (Tipo do Item)", p), linha, 0);
  f->addWidget(edtDetProdTipoItem, linha++, 1, 1, 2);
  // The order number takes at most 15 characters and the order item at most 6. They share one row
  // in a 2:1 ratio.
  edtNumPedCompra = new QLineEdit(p);
  edtNumPedCompra->setObjectName("edtNumPedCompra");
  edtNumPedCompra->setMaxLength(15);
  edtNumPedCompra->setPlaceholderText(QString::fromUtf8("Número Pedido Compra"));
  edtNumItemPedCompra = new QLineEdit(p);
  edtNumItemPedCompra->setObjectName("edtNumItemPedCompra");
  edtNumItemPedCompra->setMaxLength(6);
  edtNumItemPedCompra->setPlaceholderText(QString::fromUtf8("Número Item Pedido Compra"));
  auto* pedido = new QHBoxLayout;
  pedido->addWidget(edtNumPedCompra, 2);
  pedido->addWidget(edtNumItemPedCompra, 1);
  f->addWidget(Rotulo("Informação Pedido de Compra", p), linha, 0);
  f->addLayout(pedido, linha++, 1, 1, 2);
  PopupDetalheProduto->Corpo()->addLayout(f);
  // This layout starts empty. Anything added to it sits between the fields and the buttons.
  layCentroCustoItem = new QVBoxLayout;
  PopupDetalheProduto->Corpo()->addLayout(layCentroCustoItem);
  PopupDetalheProduto->Corpo()->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnGravarItem = Botao("btnGravarItem", "Gravar", p);
  btnCancelarItem = Botao("btnCancelarItem", "Voltar", p, "voltar");
  botoes->addWidget(btnGravarItem);
  botoes->addWidget(btnCancelarItem);
  PopupDetalheProduto->Corpo()->addLayout(botoes);
  // Reloads the items only when a product was saved or related while the panel was open. The flag
  // is cleared first, so each change causes one reload.
  PopupDetalheProduto->AoFechar = [this] {
    if (!produtoMudou_) return;
    produtoMudou_ = false;
    RecarregaItens("aguarde. carregando itens...");
  };
  connect(btnSelecioneProduto, &QPushButton::clicked, this, [this] { btnSelecioneProdutoClick(); });
  connect(btnGravarItem, &QPushButton::clicked, this, [this] { btnGravarItemClick(); });
  connect(btnCancelarItem, &QPushButton::clicked, this, [this] { btnCancelarItemClick(); });
}

// A smaller panel with a single type combo, whose choice btnGravaTipoItemTodosProdutosClick
// applies to every item of the note.
void TPaginaItensNFe::MontaPainelTipo() {
  PopupInformaTipoItem = new TPainelModal(janela_, QString::fromUtf8("INFORMAÇÃO DO TIPO ITEM"), QSize(560, 230), false);
  PopupInformaTipoItem->setObjectName("PopupInformaTipoItem");
  QWidget* p = PopupInformaTipoItem;
  PopupInformaTipoItem->Corpo()->addWidget(Rotulo("Tipo do Item para Entrada no Estoque", p));
  edtTipoItemTodosProdutos = new QComboBox(p);
  edtTipoItemTodosProdutos->setObjectName("edtTipoItemTodosProdutos");
  edtTipoItemTodosProdutos->setMaxVisibleItems(12);
  PopupInformaTipoItem->Corpo()->addWidget(edtTipoItemTodosProdutos);
  PopupInformaTipoItem->Corpo()->addStretch();
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnGravaTipoItemTodosProdutos = Botao("btnGravaTipoItemTodosProdutos", "Gravar", p);
  Rectangle35 = Botao("Rectangle35", "Voltar", p, "voltar");
  botoes->addWidget(btnGravaTipoItemTodosProdutos);
  botoes->addWidget(Rectangle35);
  PopupInformaTipoItem->Corpo()->addLayout(botoes);
  connect(btnGravaTipoItemTodosProdutos, &QPushButton::clicked, this, [this] { btnGravaTipoItemTodosProdutosClick(); });
  connect(Rectangle35, &QPushButton::clicked, this, [this] { Rectangle35Click(); });
}

// Both controllers get the same data. A client user sees the edit button, the legend and the
// PRODUTOINTERNO column. Editing needs a staff user ("S") or a profile that allows it; a null
// profile allows nothing.
void TPaginaItensNFe::SetDadosBasicos(const admin::TDadosBasico& d, const admin::TPerfilUsuario* perfil) {
  controle_.SetDadosBasicos(d);
  produtos_.SetDadosBasicos(d);
  const bool cliente = d.UsuarioClientePelm;
  podeEditar_ = d.UsuarioFuncionarioPelm == "S" || (perfil && perfil->GerenciarDFeEditar);
  btnEditarDadosItens->setVisible(cliente);
  btnEditarDadosItens->setEnabled(podeEditar_);
  recLegendaPedido->setVisible(cliente);
  // Widths are set by position, so larguras must stay in the same order as colunas. For a client
  // there are 11 columns with widths 30, 30, 150, 250, 80, 110, 50, 360, 350, 150, 100. Otherwise
  // there are 10, and the supplier code gets 350.
  std::vector<ui::MemTableModel::Column> colunas = {{"selecionar", " "},
                                                    {"TOTALPEDIDO", " "},
                                                    {"NFPROD_CODPROD_EMIT", "Cod. Produto NF-e "},
                                                    {"NFPROD_DESCPROD_EMIT", "Descrição - Produto NF-e"},
                                                    {"NFPROD_QTDE", "Qtde"},
                                                    {"NFPROD_VALOR_TOTAL", "Valor Total"},
                                                    {"NFPROD_CFOP", "CFOP"}};
  std::vector<int> larguras = {30, 30, cliente ? 150 : 350, 250, 80, 110, 50};
  if (cliente) {
    colunas.push_back({"PRODUTOINTERNO", "Produto Interno a ser escriturado no livro fiscal"});
    larguras.push_back(360);
  }
  colunas.insert(colunas.end(), {{"TP_DESCRICAO", "Tipo Item"}, {"INFOPEDIDO", "Pedido de Compra"}, {"NFPROD_NCM", "NCM"}});
  larguras.insert(larguras.end(), {350, 150, 100});
  modelo_->SetColumns(colunas);
  for (std::size_t i = 0; i < larguras.size(); ++i) gridItensNFe->setColumnWidth(static_cast<int>(i), larguras[i]);
}

// Returns an item with an empty Id in these cases: the table is inactive or empty, there is no
// current record, or NFPROD_ID is 0 or below. Callers test Id.empty(). RecNo is 1-based, so record
// 1 is row 0. The supplier's CNPJ and name come from the loaded note, not from the row.
TItemNota TPaginaItensNFe::ItemAtual() {
  TItemNota item;
  auto& t = tableViewNFProduto;
  if (!t.Active() || t.IsEmpty() || t.RecNo() < 1) return item;
  const int linha = t.RecNo() - 1;
  if (InteiroDaCelula(t, linha, "NFPROD_ID") <= 0) return item;
  item.Id = TextoDaCelula(t, linha, "NFPROD_ID");
  item.IdProduto = InteiroDaCelula(t, linha, "NFPROD_FK_PRODUTO");
  item.CodigoFornecedor = TextoDaCelula(t, linha, "NFPROD_CODPROD_EMIT");
  item.DescricaoFornecedor = TextoDaCelula(t, linha, "NFPROD_DESCPROD_EMIT");
  item.NCM = TextoDaCelula(t, linha, "NFPROD_NCM");
  item.CNPJFornecedor = nota_.CNPJEmitente;
  item.RazaoFornecedor = nota_.RazaoEmitente;
  return item;
}

// Shows the tab widget only while at least one of its two tabs is visible.
void TPaginaItensNFe::MostraExtra() {
  const bool algum = tcItemDadosExtra->isTabVisible(0) || tcItemDadosExtra->isTabVisible(1);
  tcItemDadosExtra->setVisible(algum);
}

// An invalid id or "0" is refused at once, and mostrar(false) is called. The header labels change
// before the read. The grid stays hidden until the read ends.
void TPaginaItensNFe::btnItensNFClick(const TNotaItens& nota, std::function<void(bool)> mostrar) {
  if (!admin::IdValido(nota.Id) || nota.Id == "0") {
    Aviso(janela_, "Nenhuma NF-e selecionada. ");
    if (mostrar) mostrar(false);
    return;
  }
  nota_ = nota;
  lblNumeroNFe->setText(Q(nota.Numero));
  lblSerieNFe->setText(Q(nota.Serie));
  lblChaveNFe->setText(Q(nota.Chave));
  gridItensNFe->hide();
  auto lido = std::make_shared<platform::TMemTable>();
  auto ok = std::make_shared<bool>(false);
  auto falha = std::make_shared<std::exception_ptr>();
  const bool iniciado = trabalho_.Inicia(
      "aguarde. carregando itens...",
      [this, lido, ok, falha, nota] {
        try {
          *ok = controle_.CarregaItensNFe(nota.Id, *lido);
          for (auto* e : extensoes_) e->CarregaNota(nota);
        } catch (...) {
          *falha = std::current_exception();
        }
      },
      [this, lido, ok, falha, nota, mostrar] {
        // A failed read leaves the window where it was, and says why.
        if (*falha) {
          gridItensNFe->show();
          if (mostrar) mostrar(false);
          ui::HandleException(*falha);
          return;
        }
        // The table is replaced even when the note has no items. In that case the grid is not
        // shown again and mostrar gets false.
        admin::CopiaTabela(*lido, tableViewNFProduto);
        if (!*ok) {
          Aviso(janela_, "Não há itens disponível para NF-e selecionada. ");
          if (mostrar) mostrar(false);
          return;
        }
        gridItensNFe->show();
        // The extensions are told first, then the tab widget follows their tabs. The final
        // selection call sends them the current item.
        for (auto* e : extensoes_) e->NotaCarregada(*this, nota);
        MostraExtra();
        if (mostrar) mostrar(true);
        gridItensNFeSelChanged();
      });
  // When the work did not start, the grid comes back and the caller hears that nothing was shown.
  if (!iniciado) {
    gridItensNFe->show();
    if (mostrar) mostrar(false);
  }
}

// Does nothing when there is no valid current item.
void TPaginaItensNFe::gridItensNFeSelChanged() {
  const TItemNota item = ItemAtual();
  if (item.Id.empty()) return;
  for (auto* e : extensoes_) e->ItemSelecionado(*this, item.Id);
}

// The note id is captured by value when the call is made. The completion function replaces the
// table and then runs depois, if one was given.
void TPaginaItensNFe::RecarregaItens(const std::string& aviso, std::function<void()> depois) {
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(gridItensNFe);
  trabalho_.Inicia(aviso, [this, lido, id = nota_.Id] { controle_.CarregaItensNFe(id, *lido); },
                   [this, lido, depois] {
                     admin::CopiaTabela(*lido, tableViewNFProduto);
                     if (depois) depois();
                   });
}

// An empty code puts kNaoRelacionado in red into both labels and ignores the description. Any
// other code shows the code and description in green.
void TPaginaItensNFe::MostraProdutoInterno(const std::string& codigo, const std::string& descricao) {
  const bool tem = !codigo.empty();
  const QString cor = QString("color: %1;").arg(tem ? kVerde.name() : QString("#FF0000"));
  lblDetalheCodInterno->setText(Q(tem ? codigo : kNaoRelacionado));
  lblDetalheDescricaoProdInterno->setText(Q(tem ? descricao : kNaoRelacionado));
  lblDetalheCodInterno->setStyleSheet(cor);
  lblDetalheDescricaoProdInterno->setStyleSheet(cor);
}

// Reads the row's product, order and type before the worker starts, so the panel shows the values
// as they were at the click. The type name is used only when NFPROD_FK_TIPO_ITEM is above 0. The
// types are read again each time the panel opens, and the extensions read their item data in the
// same work function.
void TPaginaItensNFe::btnEditarDadosItensClick() {
  const TItemNota item = ItemAtual();
  if (item.Id.empty()) return;
  itemPainel_ = item;
  produtoMudou_ = false;
  lblDetalheCodInterno->clear();
  lblDetalheDescricaoProdInterno->clear();
  edtNumPedCompra->clear();
  edtNumItemPedCompra->clear();
  auto& t = tableViewNFProduto;
  const int linha = t.RecNo() - 1;
  const std::string codigo = TextoDaCelula(t, linha, "PROD_CODIGO");
  const std::string descricao = TextoDaCelula(t, linha, "PROD_DESCRICAO");
  const std::string pedido = TextoDaCelula(t, linha, "NFPROD_NUM_PED");
  const std::string itemPedido = TextoDaCelula(t, linha, "NFPROD_NUM_ITEM_PED");
  const std::string tipo = InteiroDaCelula(t, linha, "NFPROD_FK_TIPO_ITEM") > 0 ? TextoDaCelula(t, linha, "TP_DESCRICAO") : "";
  auto tipos = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      "aguarde...",
      [this, tipos, id = item.Id] {
        TItensNFeControle::CarregaTipoItem(*tipos);
        for (auto* e : extensoes_) e->CarregaItem(id);
      },
      [this, tipos, item, codigo, descricao, pedido, itemPedido, tipo] {
        admin::CopiaTabela(*tipos, tableTipoItem);
        PreencheTipos(edtDetProdTipoItem, DescricoesDosTipos(tableTipoItem), true);
        lblDetalheFornecedor->setText(Q(item.RazaoFornecedor));
        lblDetalheCodFornecedor->setText(Q(item.CodigoFornecedor));
        lblDetalheDescFornecedor->setText(Q(item.DescricaoFornecedor));
        MostraProdutoInterno(codigo, descricao);
        edtNumPedCompra->setText(Q(pedido));
        edtNumItemPedCompra->setText(Q(itemPedido));
        EscolheTipo(edtDetProdTipoItem, tipo);
        for (auto* e : extensoes_) e->PainelItemAberto(*this, item.Id);
        PopupDetalheProduto->Abre();
      });
}

// Opens the products panel for the item the detail panel was opened with, not for whatever row is
// current now.
void TPaginaItensNFe::btnSelecioneProdutoClick() { PopupRelacaoItens->Abre(itemPainel_); }

// The worker gets its own copy of the type table. The items are read again only when the save
// succeeded. On success produtoMudou_ is cleared before Fecha, so AoFechar does not reload a
// second time. On failure the panel stays open. AoTerminar brings the tab widget back either way.
void TPaginaItensNFe::btnGravarItemClick() {
  const TDadosItem dados{S(edtNumPedCompra->text()), S(edtNumItemPedCompra->text()), TipoEscolhido(edtDetProdTipoItem)};
  auto tipos = std::make_shared<platform::TMemTable>();
  admin::CopiaTabela(tableTipoItem, *tipos);
  auto lido = std::make_shared<platform::TMemTable>();
  auto ok = std::make_shared<bool>(false);
  trabalho_.Oculta(gridItensNFe);
  tcItemDadosExtra->hide();
  trabalho_.AoTerminar([this] { MostraExtra(); });
  trabalho_.Inicia(
      PopupDetalheProduto, "aguarde... gravando dados.",
      [this, dados, tipos, lido, ok, id = itemPainel_.Id, nota = nota_.Id] {
        *ok = controle_.GravaDadosItem(id, dados, *tipos);
        if (*ok) controle_.CarregaItensNFe(nota, *lido);
      },
      [this, lido, ok] {
        if (*ok) {
          admin::CopiaTabela(*lido, tableViewNFProduto);
          produtoMudou_ = false;
          PopupDetalheProduto->Fecha();
        } else {
          Aviso(janela_, "Ocorreu um erro ao gravar dados do produto. ");
        }
      });
}

// Closing the panel runs AoFechar, which may reload the items.
void TPaginaItensNFe::btnCancelarItemClick() { PopupDetalheProduto->Fecha(); }

// Does nothing when there are no items. Otherwise it reads the types again, fills the combo and
// then opens the panel.
void TPaginaItensNFe::btnInformaTipoItemClick() {
  if (tableViewNFProduto.IsEmpty()) return;
  auto tipos = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      "aguarde...", [tipos] { TItensNFeControle::CarregaTipoItem(*tipos); },
      [this, tipos] {
        admin::CopiaTabela(*tipos, tableTipoItem);
        PreencheTipos(edtTipoItemTodosProdutos, DescricoesDosTipos(tableTipoItem), true);
        PopupInformaTipoItem->Abre();
      });
}

void TPaginaItensNFe::Rectangle35Click() { PopupInformaTipoItem->Fecha(); }

// A type name that matches no id (0 or below) stops the save with a warning. The combo and button
// are disabled while the work runs, and AoTerminar enables them and shows the grid again.
void TPaginaItensNFe::btnGravaTipoItemTodosProdutosClick() {
  const std::string tipo = TipoEscolhido(edtTipoItemTodosProdutos);
  const int idTipo = IdDoTipo(tableTipoItem, tipo);
  if (idTipo <= 0) {
    Aviso(janela_, "Informe o tipo de item antes de gravar! ");
    return;
  }
  const auto itens = TItensNFeControle::ItensParaTipo(tableViewNFProduto);
  auto r = std::make_shared<TResultadoTipoTodos>();
  auto lido = std::make_shared<platform::TMemTable>();
  gridItensNFe->hide();
  tcItemDadosExtra->hide();
  edtTipoItemTodosProdutos->setEnabled(false);
  btnGravaTipoItemTodosProdutos->setEnabled(false);
  trabalho_.AoTerminar([this] {
    edtTipoItemTodosProdutos->setEnabled(true);
    btnGravaTipoItemTodosProdutos->setEnabled(true);
    MostraExtra();
    gridItensNFe->show();
  });
  trabalho_.Inicia(
      "aguarde. gravando dados...",
      [this, itens, idTipo, r, lido, nota = nota_.Id] {
        *r = controle_.GravaTipoItemTodosProdutos(itens, idTipo);
        // The items are read again whether or not the save succeeded, so the grid shows whatever
        // was written. Only a full success closes the panel.
        controle_.CarregaItensNFe(nota, *lido);
      },
      [this, r, lido] {
        admin::CopiaTabela(*lido, tableViewNFProduto);
        if (r->Sucesso()) {
          Aviso(janela_, "DADOS GRAVADO COM SUCESSO!", true);
          PopupInformaTipoItem->Fecha();
        } else {
          Aviso(janela_, "OCORREU UM ERRO AO GRAVAR OS DADOS. TENTE NOVAMENTE! ");
        }
      });
}

// Asks first. The worker relates its own copy of the items, and the note's items are then read
// again. Only a count of failures above zero is reported; a success passes without a message.
void TPaginaItensNFe::acRelacionaItemFornecedorExecute() {
  if (tableViewNFProduto.IsEmpty()) return;
  if (ui::Dialogs::MessageDlg("Relacionar todos os itens de entrada com os itens do fornecedor?",
                              ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    return;
  auto itens = std::make_shared<platform::TMemTable>();
  admin::CopiaTabela(tableViewNFProduto, *itens);
  auto r = std::make_shared<TResultadoRelacaoCodigo>();
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(gridItensNFe);
  trabalho_.Inicia(
      "aguarde...",
      [this, itens, r, lido, nota = nota_.Id] {
        *r = produtos_.RelacionaItenscomFornecedor(*itens);
        controle_.CarregaItensNFe(nota, *lido);
      },
      [this, r, lido] {
        admin::CopiaTabela(*lido, tableViewNFProduto);
        if (r->Falhas > 0) Aviso(janela_, "Ocorreu um erro ao relacionar os itens com o fornecedor. ");
      });
}

}  // namespace itens
