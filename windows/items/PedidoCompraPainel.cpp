/*
 * Adds a tab to the NF-e items page listing the purchase orders of the current item. It also adds
 * two modal panels that relate the item either to a purchase-order item or to an item of an issued
 * note, chosen by the item's CFOP. Reads and writes go to the trabalho_ and releitura_ runners as
 * a work step and a closing step. The per-item order read runs on its own std::thread and hands
 * its result back through ui::Queue. Work steps fill shared_ptr tables, and closing steps copy
 * them into the member tables the grid models are built on. Aguarda and the destructor wait for
 * all three.
 */
#include "windows/items/PedidoCompraPainel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "admin/GravacaoCentral.h"
#include "platform/DateTime.h"
#include "platform/Decimal.h"
#include "ui/Loading.h"
#include "ui/Synchronize.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/ControlesItens.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"

namespace itens {
namespace {

using TFormato = ui::MemTableGridModel::TFormato;

using ui::Q;
using ui::S;

// Brazilian formatting: comma decimals and dot thousands, so 1234.5 becomes "1.234,50" through
// Valor.
const QLocale kBR(QLocale::Portuguese, QLocale::Brazil);

// Always exactly two decimals, as for totals and currency values.
QString Valor(double v) { return kBR.toString(v, 'f', 2); }
// A quantity or a unit value of the note with the decimals it has, at least
// two and at most `maxCasas` (the four of a quantity, the ten of a unit value).
QString ComDecimais(double v, int maxCasas) {
  try {
    return Q(platform::TDecimal::DeDouble(v).TextoBR(2, maxCasas));
  } catch (const std::exception&) {
    return Valor(v);
  }
}

// "dd/mm/yyyy" of a date cell; empty when there is none.
QString Data(const platform::TMemTable& t, int linha, const char* campo) {
  const platform::TField* f = t.FindField(campo);
  // A missing field or no current row gives an empty text rather than reading row -1.
  if (!f || linha < 0) return {};
  const auto& v = t.Cell(linha, static_cast<std::size_t>(f->Index()));
  return ui::MemTableGridModel::Formata(v, f->DataType(), TFormato::Data);
}

double Numero(const platform::TMemTable& t, int linha, const char* campo) {
  const platform::TField* f = t.FindField(campo);
  // A missing field, no row, or a cell that ValueAsFloat cannot convert all give 0, so the labels
  // show 0,00 instead of the handler failing.
  if (!f || linha < 0) return 0;
  try {
    return platform::ValueAsFloat(t.Cell(linha, static_cast<std::size_t>(f->Index())));
  } catch (const std::exception&) {
    return 0;
  }
}

// The current row of a table (0-based), -1 when none.
int LinhaAtual(const platform::TMemTable& t) { return t.Active() && !t.IsEmpty() ? t.RecNo() - 1 : -1; }

// Holds the item's quantity and values for display; the user sees them but cannot edit them.
QLineEdit* SoLeitura(const char* nome, QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setObjectName(nome);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(160);
  return e;
}

QLabel* Valorado(const char* nome, QWidget* pai) {
  // A label in the "valor" style, named so it can be found by object name.
  QLabel* l = Rotulo("", pai, "valor");
  l->setObjectName(nome);
  return l;
}

// A double click on any cell of `grade` runs `acao`.
void AoDuploClique(QTableView* grade, QObject* dono, std::function<void()> acao) {
  // The clicked index is ignored; the handlers work from the table's current row through
  // LinhaAtual.
  QObject::connect(grade, &QTableView::doubleClicked, dono, [acao = std::move(acao)](const QModelIndex&) { acao(); });
}

// The toasts of a relation: dark green on light green for success.
void AvisoRelacao(QWidget* janela, const std::string& msg, bool sucesso) {
  // Failures use the plain Aviso, while success shows a toast at the bottom of the window.
  if (sucesso)
    ui::TLoading::ToastMessage(janela, msg, Qt::AlignBottom, 0xFF32CD32u, 0xFF006400u, 5);
  else
    Aviso(janela, msg);
}

}  // namespace

TPedidoCompraItens::TPedidoCompraItens(TPaginaItensNFe& pagina, QWidget* janela)
    : QObject(&pagina), pagina_(pagina), janela_(janela), trabalho_(janela), releitura_(janela) {
  setObjectName("pedidoCompra");
  // The six tables get their columns before the Monta calls build grid models on them, so each
  // model starts with its columns.
  TPedidoCompraControle::DeclaraPedidos(tableListaPedidoCompra);
  TPedidoCompraControle::DeclaraItensPedido(tableItemPedCompra);
  TPedidoCompraControle::DeclaraPedidosItem(tableViewPedCompra);
  TNotaSaidaRelacaoControle::DeclaraNotasSaida(tableNFSaida);
  TNotaSaidaRelacaoControle::DeclaraItensNotaSaida(tableItensNFeSaida);
  TNotaSaidaRelacaoControle::DeclaraReferencias(tableNFRef);
  MontaPagina();
  MontaPainelPedidos();
  MontaPainelNotas();
  // The page is registered with this extension last, once every widget exists.
  pagina.AdicionaExtensao(this);
}

TPedidoCompraItens::~TPedidoCompraItens() {
  // Waits for both runners and joins the item-read thread so that no running step outlives the
  // members it uses.
  trabalho_.Aguarda();
  releitura_.Aguarda();
  if (leitura_.joinable()) leitura_.join();
}

void TPedidoCompraItens::Aguarda() {
  trabalho_.Aguarda();
  releitura_.Aguarda();
  while (leituraAtiva_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (leitura_.joinable()) leitura_.join();
}

void TPedidoCompraItens::MontaPagina() {
  btnSelPedidoNotas = Botao("btnSelPedidoNotas", "Selecionar - Pedido / NF Ref.", &pagina_);
  // Starts hidden; SetDadosBasicos shows it only when cliente_ is set.
  btnSelPedidoNotas->hide();
  pagina_.layBotoesExtra->addWidget(btnSelPedidoNotas);
  connect(btnSelPedidoNotas, &QPushButton::clicked, this, [this] { btnSelPedidoNotasClick(); });

  // The grid on the page's tbPedCompra tab shows the orders of the current item from
  // tableViewPedCompra.
  gridDadosPedCompraRel = new QTableView(pagina_.tbPedCompra);
  gridDadosPedCompraRel->setObjectName("gridDadosPedCompraRel");
  modeloRel_ = std::make_unique<ui::MemTableGridModel>(tableViewPedCompra);
  PreparaGradeItens(gridDadosPedCompraRel, modeloRel_.get(),
                    {{"PC_NUMERO", "Número Pedido", 200},
                     {"PC_DATA_EMISSAO", "Data de Emissão", 140, TFormato::Data},
                     {"PC_VALOR_TOTAL", "Valor Pedido", 160, TFormato::Moeda}});
  pagina_.tbPedCompra->layout()->addWidget(gridDadosPedCompraRel);
}

void TPedidoCompraItens::MontaPainelPedidos() {
  // The panel belongs to the window rather than the page, sized 980 by 620.
  PopupPedCompra = new TPainelModal(janela_, QString(), QSize(980, 620));
  PopupPedCompra->setObjectName("PopupPedCompra");
  PopupPedCompra->btnFechar()->setObjectName("Rectangle45");
  lblTituloPedidoCompra = PopupPedCompra->Titulo();
  lblTituloPedidoCompra->setObjectName("lblTituloPedidoCompra");
  QWidget* p = PopupPedCompra;
  tbcPedCompra = new QStackedWidget(p);
  tbcPedCompra->setObjectName("tbcPedCompra");
  PopupPedCompra->Corpo()->addWidget(tbcPedCompra, 1);

  // The orders.
  QVBoxLayout* vl = nullptr;
  // vl receives the layout of the new stack page; the widgets below are added to it.
  tbListaPedido = PaginaDaPilha(tbcPedCompra, "tbListaPedido", vl);
  auto* g = GrupoItens(" Pesquisa - Número do Pedido ", tbListaPedido);
  auto* hb = new QHBoxLayout(g);
  edtPesquisaPedidoCompra = new QLineEdit(g);
  edtPesquisaPedidoCompra->setObjectName("edtPesquisaPedidoCompra");
  btnPesqPedidoCompra = Botao("btnPesqPedidoCompra", "Pesquisar", g);
  hb->addWidget(edtPesquisaPedidoCompra, 1);
  hb->addWidget(btnPesqPedidoCompra);
  vl->addWidget(g);
  GridPedCompra = new QTableView(tbListaPedido);
  GridPedCompra->setObjectName("GridPedCompra");
  modeloPedidos_ = std::make_unique<ui::MemTableGridModel>(tableListaPedidoCompra);
  PreparaGradeItens(GridPedCompra, modeloPedidos_.get(),
                    {{"PC_NUMERO", "Número Pedido", 260},
                     {"PC_DATA_EMISSAO", "Data Emissão", 160, TFormato::Data},
                     {"PC_VALOR_TOTAL", "Valor Total", 160, TFormato::Moeda}});
  vl->addWidget(GridPedCompra, 1);
  // Double click is the only way to open an order's items.
  vl->addWidget(Rotulo("Clique duas vezes no pedido para ver os seus itens.", tbListaPedido));

  // The items of the chosen order.
  QVBoxLayout* vi = nullptr;
  tbItensPedido = PaginaDaPilha(tbcPedCompra, "tbItensPedido", vi);
  auto* gp = GrupoItens(" - Dados do Pedido Compra Selecionado", tbItensPedido);
  auto* hp = new QHBoxLayout(gp);
  lblNumeroPedido = Valorado("lblNumeroPedido", gp);
  lblDataPedido = Valorado("lblDataPedido", gp);
  lblValorPedido = Valorado("lblValorPedido", gp);
  hp->addWidget(Rotulo("Número:", gp));
  hp->addWidget(lblNumeroPedido);
  hp->addSpacing(20);
  hp->addWidget(Rotulo("Data de Emissão:", gp));
  hp->addWidget(lblDataPedido);
  hp->addSpacing(20);
  hp->addWidget(Rotulo("Valor Total:", gp));
  hp->addWidget(lblValorPedido);
  hp->addStretch();
  vi->addWidget(gp);
  auto* gi = GrupoItens(" - Item da Nota Selecionado", tbItensPedido);
  auto* fi = new QGridLayout(gi);
  lblItemNotaPedido = Valorado("lblItemNotaPedido", gi);
  edtQtdeItemPedido = SoLeitura("edtQtdeItemPedido", gi);
  edtVrUnitItemPedido = SoLeitura("edtVrUnitItemPedido", gi);
  edtVrTotalItemPedido = SoLeitura("edtVrTotalItemPedido", gi);
  fi->addWidget(lblItemNotaPedido, 0, 0, 1, 6);
  fi->addWidget(Rotulo("Qtde NF-e", gi), 1, 0);
  fi->addWidget(edtQtdeItemPedido, 1, 1);
  fi->addWidget(Rotulo("Valor Unit.", gi), 1, 2);
  fi->addWidget(edtVrUnitItemPedido, 1, 3);
  fi->addWidget(Rotulo("Valor Total", gi), 1, 4);
  fi->addWidget(edtVrTotalItemPedido, 1, 5);
  vi->addWidget(gi);
  gridItemPedCompra = new QTableView(tbItensPedido);
  gridItemPedCompra->setObjectName("gridItemPedCompra");
  modeloItensPedido_ = std::make_unique<ui::MemTableGridModel>(tableItemPedCompra);
  // The order item number column and SALDO stay in the table without a grid column; the confirm
  // step reads the item number straight from the table.
  PreparaGradeItens(gridItemPedCompra, modeloItensPedido_.get(),
                    {{"PCPROD_ID", "PCPROD_ID", 90},
                     {"PCPROD_FK_PC", "PCPROD_FK_PC", 100},
                     {"PCPROD_COD_PRODUTO", "PCPROD_COD_PRODUTO", 150},
                     {"PCPROD_DESC_PRODUTO", "PCPROD_DESC_PRODUTO", 240},
                     {"PCPROD_QTDE", "Quantidade", 90, TFormato::Milhar},
                     {"PCPROD_VALOR_UNITARIO", "PCPROD_VALOR_UNITARIO", 130, TFormato::Moeda},
                     {"PCPROD__VALOR_TOTAL", "PCPROD__VALOR_TOTAL", 130, TFormato::Moeda}});
  vi->addWidget(gridItemPedCompra, 1);
  // The confirm and back buttons come back in that order.
  std::tie(btnConfirmaItemPedido, btnVoltar) =
      BotoesDoRodape(tbItensPedido, vi, {"btnConfirmaItemPedido", "Confirmar"}, {"btnVoltar", "Voltar"});

  // Closing clears the search text, so the next opening searches every open order of the supplier.
  PopupPedCompra->AoFechar = [this] { edtPesquisaPedidoCompra->clear(); };
  connect(btnPesqPedidoCompra, &QPushButton::clicked, this, [this] { btnPesqPedidoCompraClick(); });
  // Enter in the search box runs the same search as the button.
  connect(edtPesquisaPedidoCompra, &QLineEdit::returnPressed, this, [this] { btnPesqPedidoCompraClick(); });
  AoDuploClique(GridPedCompra, this, [this] { GridPedCompraCellDblClick(); });
  connect(btnConfirmaItemPedido, &QPushButton::clicked, this, [this] { btnConfirmaItemPedidoClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
}

void TPedidoCompraItens::MontaPainelNotas() {
  PopupNotasSaida = new TPainelModal(janela_, QString(), QSize(1000, 640));
  PopupNotasSaida->setObjectName("PopupNotasSaida");
  PopupNotasSaida->btnFechar()->setObjectName("Rectangle50");
  lblTituloNotasEmitidas = PopupNotasSaida->Titulo();
  lblTituloNotasEmitidas->setObjectName("lblTituloNotasEmitidas");
  QWidget* p = PopupNotasSaida;
  tbcNotasSaida = new QStackedWidget(p);
  tbcNotasSaida->setObjectName("tbcNotasSaida");
  PopupNotasSaida->Corpo()->addWidget(tbcNotasSaida, 1);

  // The issued notes.
  QVBoxLayout* vl = nullptr;
  tbListaNotasSaida = PaginaDaPilha(tbcNotasSaida, "tbListaNotasSaida", vl);
  auto* g = GrupoItens(" Pesquisa Notas Emitidas ", tbListaNotasSaida);
  auto* hb = new QHBoxLayout(g);
  edtPesqNotaSaida = new QPlainTextEdit(g);
  edtPesqNotaSaida->setObjectName("edtPesqNotaSaida");
  edtPesqNotaSaida->setMaximumHeight(70);
  // At most 1000 characters.
  connect(edtPesqNotaSaida, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = edtPesqNotaSaida->toPlainText();
    // Longer text is cut to its first 1000 characters; setPlainText raises textChanged again,
    // which then finds 1000 and stops.
    if (t.size() > 1000) edtPesqNotaSaida->setPlainText(t.left(1000));
  });
  edtCampoPesqNotasSaidas = new QComboBox(g);
  edtCampoPesqNotasSaidas->setObjectName("edtCampoPesqNotasSaidas");
  // Index 0 searches by number and index 1 by access key; btnPesqNotaSaidaClick maps the index to
  // TCampoNotaSaida.
  edtCampoPesqNotasSaidas->addItems({QString::fromUtf8("Número NF-e"), QString::fromUtf8("Chave NF-e")});
  btnPesqNotaSaida = Botao("btnPesqNotaSaida", "Pesquisar", g);
  hb->addWidget(edtPesqNotaSaida, 1);
  hb->addWidget(edtCampoPesqNotasSaidas);
  hb->addWidget(btnPesqNotaSaida);
  vl->addWidget(g);
  gridNotaEmitida = new QTableView(tbListaNotasSaida);
  gridNotaEmitida->setObjectName("gridNotaEmitida");
  modeloNotas_ = std::make_unique<ui::MemTableGridModel>(tableNFSaida);
  PreparaGradeItens(gridNotaEmitida, modeloNotas_.get(),
                    {{"NFSAIDA_NUMERO", "Número NF-e", 120},
                     {"NFSAIDA_CHAVE", "Chave NF-e", 380},
                     {"NFSAIDA_DATA_EMISSAO", "Data de Emissão", 140, TFormato::Data},
                     {"NFSAIDA_VALOR", "Valor NF-e", 150, TFormato::Moeda}});
  vl->addWidget(gridNotaEmitida, 1);
  vl->addWidget(Rotulo("Clique duas vezes na nota para ver os seus itens.", tbListaNotasSaida));

  // The items of the chosen note.
  QVBoxLayout* vi = nullptr;
  tbItensNotaSaida = PaginaDaPilha(tbcNotasSaida, "tbItensNotaSaida", vi);
  auto* gn = GrupoItens(" - Dados da NF-e Emitida", tbItensNotaSaida);
  auto* fn = new QGridLayout(gn);
  lblNumeroNotaSaida = Valorado("lblNumeroNotaSaida", gn);
  lblDataNotaSaida = Valorado("lblDataNotaSaida", gn);
  lblValorNotaSaida = Valorado("lblValorNotaSaida", gn);
  lblChaveNotaSaida = Valorado("lblChaveNotaSaida", gn);
  // The access key can be selected with the mouse so it can be copied.
  lblChaveNotaSaida->setTextInteractionFlags(Qt::TextSelectableByMouse);
  fn->addWidget(Rotulo("Número:", gn), 0, 0);
  fn->addWidget(lblNumeroNotaSaida, 0, 1);
  fn->addWidget(Rotulo("Data de Emissão:", gn), 0, 2);
  fn->addWidget(lblDataNotaSaida, 0, 3);
  fn->addWidget(Rotulo("Valor Total:", gn), 0, 4);
  fn->addWidget(lblValorNotaSaida, 0, 5);
  fn->addWidget(Rotulo("Chave NF-e:", gn), 1, 0);
  fn->addWidget(lblChaveNotaSaida, 1, 1, 1, 5);
  vi->addWidget(gn);
  auto* gi = GrupoItens(" - Item da Nota Entrada Selecionado", tbItensNotaSaida);
  auto* fi = new QGridLayout(gi);
  lblItemNotaSaida = Valorado("lblItemNotaSaida", gi);
  edtQtdeItemSaida = SoLeitura("edtQtdeItemSaida", gi);
  edtVrUnitItemSaida = SoLeitura("edtVrUnitItemSaida", gi);
  edtVrTotalItemSaida = SoLeitura("edtVrTotalItemSaida", gi);
  fi->addWidget(lblItemNotaSaida, 0, 0, 1, 6);
  fi->addWidget(Rotulo("Qtde NF-e", gi), 1, 0);
  fi->addWidget(edtQtdeItemSaida, 1, 1);
  fi->addWidget(Rotulo("Valor Unit.", gi), 1, 2);
  fi->addWidget(edtVrUnitItemSaida, 1, 3);
  fi->addWidget(Rotulo("Valor Total", gi), 1, 4);
  fi->addWidget(edtVrTotalItemSaida, 1, 5);
  vi->addWidget(gi);
  gridItemNFSaida = new QTableView(tbItensNotaSaida);
  gridItemNFSaida->setObjectName("gridItemNFSaida");
  modeloItensNota_ = std::make_unique<ui::MemTableGridModel>(tableItensNFeSaida);
  PreparaGradeItens(gridItemNFSaida, modeloItensNota_.get(),
                    {{"NFSPROD_COD_ITEM", "Cod. Produto", 130},
                     {"NFSPROD_DESC_ITEM", "Descrição Produto", 280},
                     {"NFSPROD_QTDE", "Quantidade", 90, TFormato::Milhar},
                     {"NFSPROD_VR_UNIT", "Vr. Unitário", 110, TFormato::Moeda},
                     {"NFSPROD_VR_TOTAL", "Vr. Total", 110, TFormato::Moeda},
                     {"NFSPROD_CFOP", "CFOP", 60},
                     {"NFSPROD_NCM", "NCM", 90},
                     {"NFSPROD_SEQ_XML", "Seq. XML", 70}});
  vi->addWidget(gridItemNFSaida, 1);
  std::tie(btnConfirmaRelacaoItemNFSaida, btnVoltaListaNotasEntrada) =
      BotoesDoRodape(tbItensNotaSaida, vi, {"btnConfirmaRelacaoItemNFSaida", "Confirmar"},
                     {"btnVoltaListaNotasEntrada", "Voltar"});

  // Closing clears the memo, including any referenced keys prefilled into it.
  PopupNotasSaida->AoFechar = [this] { edtPesqNotaSaida->clear(); };
  connect(btnPesqNotaSaida, &QPushButton::clicked, this, [this] { btnPesqNotaSaidaClick(); });
  AoDuploClique(gridNotaEmitida, this, [this] { gridNotaEmitidaCellDblClick(); });
  connect(btnConfirmaRelacaoItemNFSaida, &QPushButton::clicked, this, [this] { btnConfirmaRelacaoItemNFSaidaClick(); });
  connect(btnVoltaListaNotasEntrada, &QPushButton::clicked, this, [this] { btnVoltaListaNotasEntradaClick(); });
}

void TPedidoCompraItens::SetDadosBasicos(const admin::TDadosBasico& d, bool podeEditar) {
  // Both controllers get the same basic data. cliente_ drives the button's visibility here and the
  // tab's in NotaCarregada, while podeEditar only enables the button.
  pedidos_.SetDadosBasicos(d);
  saidas_.SetDadosBasicos(d);
  cliente_ = d.UsuarioClientePelm;
  btnSelPedidoNotas->setVisible(cliente_);
  btnSelPedidoNotas->setEnabled(podeEditar);
}

// --- The page ---

void TPedidoCompraItens::CarregaNota(const TNotaItens& nota) { saidas_.CarregaNFeReferenciadas(nota.Id, lidoRef_); }

void TPedidoCompraItens::NotaCarregada(TPaginaItensNFe& pagina, const TNotaItens& nota) {
  nota_ = nota;
  // lidoRef_ holds the referenced notes read by CarregaNota; copied here, they later fill the
  // notes search memo.
  admin::CopiaTabela(lidoRef_, tableNFRef);
  // The orders tab is visible only for a client user.
  pagina.tcItemDadosExtra->setTabVisible(pagina.tcItemDadosExtra->indexOf(pagina.tbPedCompra), cliente_);
}

void TPedidoCompraItens::ItemSelecionado(TPaginaItensNFe&, const std::string& idItem) {
  // Order reads follow the cursor only for client users.
  if (cliente_) LePedidosItem(idItem);
}

void TPedidoCompraItens::LePedidosItem(const std::string& idItem) {
  // While a read runs, only the latest requested item is kept and earlier requests are dropped.
  if (leituraAtiva_) {
    leituraPendente_ = idItem;
    return;
  }
  // A thread that cleared the flag has already queued its last step, so the join only waits for it
  // to return.
  if (leitura_.joinable()) leitura_.join();
  leituraAtiva_ = true;
  leituraPendente_.clear();
  // Stays hidden until the read ends, and also when it fails or finds no order.
  gridDadosPedCompraRel->hide();
  // guarda becomes null if this object is destroyed, so the queued step then does nothing.
  QPointer<QObject> guarda(this);
  leitura_ = std::thread([this, guarda, idItem] {
    auto lido = std::make_shared<platform::TMemTable>();
    bool tem = false;
    std::string falha;
    try {
      // Exceptions are caught inside the thread, since one escaping a std::thread function would
      // call std::terminate.
      tem = pedidos_.CarregaPedidosItem(idItem, *lido);
    } catch (const std::exception& e) {
      falha = e.what();
    }
    ui::Queue([this, guarda, lido, tem, idItem, falha] {
      if (!guarda) return;
      leituraAtiva_ = false;
      // If another item was asked for meanwhile, this result is dropped and that item is read
      // instead; a request for the same item keeps this result.
      const std::string pendente = std::exchange(leituraPendente_, std::string());
      if (!pendente.empty() && pendente != idItem) {
        LePedidosItem(pendente);
        return;
      }
      // The read follows the cursor through the items: its failure is told
      // without stopping the user (no dialog at each row), and no order is
      // shown for the item as if it had none.
      if (!falha.empty()) {
        Aviso(janela_, falha);
        return;
      }
      // Copied only on success, on the UI thread, into the table behind modeloRel_.
      admin::CopiaTabela(*lido, tableViewPedCompra);
      gridDadosPedCompraRel->setVisible(tem);
    });
  });
}

void TPedidoCompraItens::btnSelPedidoNotasClick() {
  // Without a selected item neither panel opens.
  const TItemNota atual = pagina_.ItemAtual();
  if (atual.Id.empty()) {
    Aviso(janela_, "Nenhum item selecionado!.\r");
    return;
  }
  // The item is the one current now, whatever happens to the grid meanwhile.
  const auto& t = pagina_.tableViewNFProduto;
  const int linha = LinhaAtual(t);
  item_.Id = atual.Id;
  item_.CFOP = TextoDaCelula(t, linha, "NFPROD_CFOP");
  item_.Codigo = atual.CodigoFornecedor;
  item_.Descricao = atual.DescricaoFornecedor;
  item_.Quantidade = Numero(t, linha, "NFPROD_QTDE");
  item_.ValorUnitario = Numero(t, linha, "NFPROD_VALOR_UNITARIO");
  item_.ValorTotal = Numero(t, linha, "NFPROD_VALOR_TOTAL");
  // The CFOP chooses the target: an item of an issued note, or a purchase-order item.
  if (TNotaSaidaRelacaoControle::RelacionaComNotaSaida(item_.CFOP)) {
    lblTituloNotasEmitidas->setText(Q("[ NOTAS EMITIDAS PARA: " + nota_.RazaoEmitente + " ]"));
    // Issued notes are searched by the recipient CNPJ derived from this note's emitter.
    cnpjDestinatario_ = TNotaSaidaRelacaoControle::CNPJDestinatario(nota_.CNPJEmitente);
    // The memo is prefilled with the referenced notes, and index 1 makes the search use the access
    // key.
    edtPesqNotaSaida->setPlainText(Q(TNotaSaidaRelacaoControle::MemoReferencias(tableNFRef)));
    edtCampoPesqNotasSaidas->setCurrentIndex(1);
    tbcNotasSaida->setCurrentWidget(tbListaNotasSaida);
    PopupNotasSaida->Abre();
    // The search runs as soon as the panel opens.
    btnPesqNotaSaidaClick();
  } else {
    lblTituloPedidoCompra->setText(Q("PEDIDO COMPRA - [ " + nota_.RazaoEmitente + " ]"));
    tbcPedCompra->setCurrentWidget(tbListaPedido);
    PopupPedCompra->Abre();
    // The search runs on opening with whatever text the box holds, empty after a close.
    btnPesqPedidoCompraClick();
  }
  // The page's items are re-read at each opening; MostraItens puts the cursor back on item_.
  AtualizaItens();
}

void TPedidoCompraItens::MostraItem(QLabel* rotulo, QLineEdit* qtde, QLineEdit* unitario, QLineEdit* total) {
  // Quantity keeps up to four decimals and the unit value up to ten, both at least two; the total
  // always shows two, so a quantity of 2.5 shows as "2,50".
  rotulo->setText(Q(item_.Codigo + " - " + item_.Descricao));
  qtde->setText(ComDecimais(item_.Quantidade, 4));
  unitario->setText(ComDecimais(item_.ValorUnitario, 10));
  total->setText(Valor(item_.ValorTotal));
}

void TPedidoCompraItens::AtualizaItens() {
  // One re-read at a time: the one running ends with the latest item made current.
  if (releitura_.EmExecucao()) return;
  auto lidos = std::make_shared<platform::TMemTable>();
  auto ok = std::make_shared<bool>(false);
  // The items grid stays hidden under the loading panel until FimAtualizaItens, whether the read
  // succeeds, fails or never starts.
  pagina_.gridItensNFe->hide();
  avisoItens_ = std::make_unique<ui::TLoadingPanel>(&pagina_);
  avisoItens_->Show("aguarde. atualizando itens...");
  const bool iniciado = releitura_.Inicia(
      nullptr, "",
      [this, lidos, ok, id = nota_.Id] {
        try {
          *ok = pagina_.Controle().CarregaItensNFe(id, *lidos);
        } catch (const std::exception&) {
          // A read that fails leaves the grid as it was.
        }
      },
      [this, lidos, ok] {
        // The grid is replaced only by a successful read.
        if (*ok) MostraItens(*lidos);
        FimAtualizaItens();
      });
  // When the runner refuses to start, its closing step is not run here, so the grid is restored
  // directly.
  if (!iniciado) FimAtualizaItens();
}

void TPedidoCompraItens::MostraItens(const platform::TMemTable& lidos) {
  auto& t = pagina_.tableViewNFProduto;
  admin::CopiaTabela(lidos, t);
  // This restores the cursor on the item the panel works on; std::stoll needs a numeric item_.Id,
  // and an empty one is skipped.
  if (!item_.Id.empty()) t.Locate("NFPROD_ID", platform::TFieldValue(static_cast<std::int64_t>(std::stoll(item_.Id))));
}

void TPedidoCompraItens::FimAtualizaItens() {
  // Dropping the panel removes the loading notice.
  avisoItens_.reset();
  pagina_.gridItensNFe->show();
}

void TPedidoCompraItens::Relacionado(bool ok, const char* erro, TPainelModal* painel, QPushButton* confirmar,
                                     int atrasoMs) {
  // Re-enables confirm and schedules the panel to close after atrasoMs, on success and failure
  // alike. The timer uses the panel as its context, so it is dropped if the panel is destroyed
  // first.
  AvisoRelacao(janela_, ok ? "Produto relacionado com sucesso!" : erro, ok);
  confirmar->setEnabled(true);
  QTimer::singleShot(atrasoMs, painel, [painel] { painel->Fecha(); });
}

// --- Purchase orders ---

void TPedidoCompraItens::btnPesqPedidoCompraClick() {
  auto lido = std::make_shared<platform::TMemTable>();
  // The search text is read now, on the UI thread; the supplier is the CNPJ of the loaded note's
  // emitter.
  const std::string numero = S(edtPesquisaPedidoCompra->text());
  // The grid is hidden while the work runs.
  trabalho_.Oculta(GridPedCompra);
  trabalho_.Inicia(
      PopupPedCompra, "aguarde. carregando dados...",
      [this, lido, numero] { pedidos_.PesquisaPedidoCompra(nota_.CNPJEmitente, numero, *lido); },
      [this, lido] { admin::CopiaTabela(*lido, tableListaPedidoCompra); });
}

void TPedidoCompraItens::GridPedCompraCellDblClick() {
  const auto& t = tableListaPedidoCompra;
  const int linha = LinhaAtual(t);
  // Rows without a positive PC_ID are ignored.
  if (linha < 0 || InteiroDaCelula(t, linha, "PC_ID") <= 0) return;
  // The header labels are set before the items load; btnConfirmaItemPedidoClick later reads the
  // order number back from lblNumeroPedido.
  lblNumeroPedido->setText(Q(TextoDaCelula(t, linha, "PC_NUMERO")));
  lblDataPedido->setText(Data(t, linha, "PC_DATA_EMISSAO"));
  lblValorPedido->setText(Valor(Numero(t, linha, "PC_VALOR_TOTAL")));
  MostraItem(lblItemNotaPedido, edtQtdeItemPedido, edtVrUnitItemPedido, edtVrTotalItemPedido);
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      PopupPedCompra, "aguarde. carregando dados...",
      [this, lido, id = TextoDaCelula(t, linha, "PC_ID")] { pedidos_.CarregaItensPedidoCompra(id, *lido); },
      [this, lido] {
        // Confirm is enabled and the page switched only once the items have arrived.
        admin::CopiaTabela(*lido, tableItemPedCompra);
        btnConfirmaItemPedido->setEnabled(true);
        tbcPedCompra->setCurrentWidget(tbItensPedido);
      });
}

void TPedidoCompraItens::btnConfirmaItemPedidoClick() {
  const auto& t = tableItemPedCompra;
  const int linha = LinhaAtual(t);
  if (linha < 0 || InteiroDaCelula(t, linha, "PCPROD_ID") <= 0) {
    Aviso(janela_, "Nenhum item selecionado!.\r");
    return;
  }
  // The order number comes from the label set on double click, which is the order whose items are
  // listed.
  const TItemPedidoEscolhido escolhido{TextoDaCelula(t, linha, "PCPROD_ID"), S(lblNumeroPedido->text()),
                                       TextoDaCelula(t, linha, "PCPROD_NUM_ITEM_PC_PROTHEUS"),
                                       TextoDaCelula(t, linha, "PCPROD_COD_PRODUTO")};
  // A refused product stops here, before any write.
  if (pedidos_.ProdutoRecusado(escolhido.CodigoProduto)) {
    Aviso(janela_, "Item não disponível, aguardando alteração do pedido de compra no Protheus.\r");
    return;
  }
  // Disabled while the write runs so a second click cannot start another; Relacionado or a refused
  // start enables it again.
  btnConfirmaItemPedido->setEnabled(false);
  auto ok = std::make_shared<bool>(false);
  const bool iniciado = trabalho_.Inicia(
      PopupPedCompra, "aguarde. gravando dados...",
      [this, ok, escolhido, id = item_.Id] { *ok = pedidos_.RelacionaItemPedido(id, escolhido); },
      [this, ok] {
        // The orders panel closes 500 ms after the message.
        Relacionado(*ok, "Erro ao relacionar o pedido com o item da NF-e.\r", PopupPedCompra, btnConfirmaItemPedido,
                    500);
      });
  if (!iniciado) btnConfirmaItemPedido->setEnabled(true);
}

void TPedidoCompraItens::btnVoltarClick() {
  // Clearing the box means the list is searched unfiltered next time; the current list stays until
  // then.
  edtPesquisaPedidoCompra->clear();
  tbcPedCompra->setCurrentWidget(tbListaPedido);
}

void TPedidoCompraItens::Rectangle45Click() { PopupPedCompra->Fecha(); }

// --- Issued notes ---

void TPedidoCompraItens::btnPesqNotaSaidaClick() {
  auto lido = std::make_shared<platform::TMemTable>();
  const std::string memo = S(edtPesqNotaSaida->toPlainText());
  // Index 0 is the number and any other index the access key.
  const auto campo = edtCampoPesqNotasSaidas->currentIndex() == 0 ? TCampoNotaSaida::Numero : TCampoNotaSaida::Chave;
  trabalho_.Oculta(gridNotaEmitida);
  trabalho_.Inicia(
      PopupNotasSaida, "aguarde. carregando notas...",
      [this, lido, memo, campo] { saidas_.PesquisaNFSaida(cnpjDestinatario_, memo, campo, *lido); },
      [this, lido] { admin::CopiaTabela(*lido, tableNFSaida); });
}

void TPedidoCompraItens::gridNotaEmitidaCellDblClick() {
  const auto& t = tableNFSaida;
  const int linha = LinhaAtual(t);
  // Rows without a positive NFSAIDA_ID are ignored.
  if (linha < 0 || InteiroDaCelula(t, linha, "NFSAIDA_ID") <= 0) return;
  lblNumeroNotaSaida->setText(Q(TextoDaCelula(t, linha, "NFSAIDA_NUMERO")));
  lblChaveNotaSaida->setText(Q(TextoDaCelula(t, linha, "NFSAIDA_CHAVE")));
  lblDataNotaSaida->setText(Data(t, linha, "NFSAIDA_DATA_EMISSAO"));
  lblValorNotaSaida->setText(Valor(Numero(t, linha, "NFSAIDA_VALOR")));
  MostraItem(lblItemNotaSaida, edtQtdeItemSaida, edtVrUnitItemSaida, edtVrTotalItemSaida);
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      PopupNotasSaida, "aguarde. carregando notas...",
      [this, lido, id = TextoDaCelula(t, linha, "NFSAIDA_ID")] { saidas_.CarregaItensNFSaida(id, *lido); },
      [this, lido] {
        // Confirm is enabled and the page switched only after the note's items arrive.
        admin::CopiaTabela(*lido, tableItensNFeSaida);
        btnConfirmaRelacaoItemNFSaida->setEnabled(true);
        tbcNotasSaida->setCurrentWidget(tbItensNotaSaida);
      });
}

void TPedidoCompraItens::btnConfirmaRelacaoItemNFSaidaClick() {
  const auto& t = tableItensNFeSaida;
  const int linha = LinhaAtual(t);
  // A relation needs an item of the issued note with a positive NFSPROD_ID.
  if (linha < 0 || InteiroDaCelula(t, linha, "NFSPROD_ID") <= 0) {
    Aviso(janela_, "Nenhum item selecionado!.\r");
    return;
  }
  // Disabled during the write; Relacionado or a refused start enables it again.
  btnConfirmaRelacaoItemNFSaida->setEnabled(false);
  auto ok = std::make_shared<bool>(false);
  const bool iniciado = trabalho_.Inicia(
      PopupNotasSaida, "aguarde. gravando dados...",
      [this, ok, codigo = TextoDaCelula(t, linha, "NFSPROD_COD_ITEM"), id = item_.Id] {
        *ok = saidas_.RelacionaItemNFSaida(id, codigo);
      },
      [this, ok] {
        // This panel closes after 100 ms, against 500 for the orders panel.
        Relacionado(*ok, "Erro ao relacionar item NF-e saída com item da NF-e Entrada.\r", PopupNotasSaida,
                    btnConfirmaRelacaoItemNFSaida, 100);
      });
  if (!iniciado) btnConfirmaRelacaoItemNFSaida->setEnabled(true);
}

void TPedidoCompraItens::btnVoltaListaNotasEntradaClick() {
  // Going back clears the memo and its prefilled keys; the list of notes stays until the next
  // search.
  edtPesqNotaSaida->clear();
  tbcNotasSaida->setCurrentWidget(tbListaNotasSaida);
}

void TPedidoCompraItens::Rectangle50Click() { PopupNotasSaida->Fecha(); }

}  // namespace itens
