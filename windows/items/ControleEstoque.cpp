/*
 * A stock-control window built in code. It shows NF-e items that have no product in a list drawn
 * by its own delegate. Refresh loads on the worker into a separate table, then copies the result
 * into tableListaProdutos, which both the model and the delegate read. A click on a row's sign
 * passes through ListViewItemClickEx and the profile check, moves the current record and opens the
 * product panel. The panel's callbacks either patch that row or reload the whole list.
 */
#include "windows/items/ControleEstoque.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "platform/Text.h"
#include "ui/MemTableModel.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/PainelProdutos.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace itens {
namespace {

using ui::Q;

// The fixed height fits both text lines: the first at +6 and the second at +29, each 20 high, so
// the second ends at 49 of 55.
constexpr int kAlturaLinha = 55;
constexpr int kLarguraSinal = 44;

// The sign at the end of a row that opens the product panel.
QRect AreaDoSinal(const QRect& linha) {
  // Example: a row with left 0 and width 1000 has right() 999, so the sign spans x 955 to 998.
  return QRect(linha.right() - kLarguraSinal, linha.top(), kLarguraSinal, linha.height());
}

// Each row: a bar, seven label and value pairs on two lines, and the sign.
class TDelegateEstoque : public QStyledItemDelegate {
 public:
  // The delegate keeps a reference to the window's table and reads cells from it by row number.
  // The table is a member of the window and outlives the list that owns the delegate.
  TDelegateEstoque(platform::TMemTable& t, std::function<void(int, bool)> clique, QListView* lista)
      : QStyledItemDelegate(lista), t_(t), clique_(std::move(clique)), lista_(lista) {}

  // A row is as wide as the list.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The width follows the viewport, with a floor of 200. With uniform item sizes set, this hint
    // serves every row.
    return QSize(std::max(200, lista_->viewport()->width() - 2), kAlturaLinha);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const int r = i.row();
    p->save();
    const bool selecionada = o.state & QStyle::State_Selected;
    // The selection colour overrides the stripes; odd rows are tinted and even rows are white.
    p->fillRect(o.rect, selecionada ? QColor(0xD6, 0xE4, 0xFA) : (r % 2 ? QColor(0xF4, 0xF7, 0xFC) : Qt::white));
    p->fillRect(QRect(o.rect.left() + 4, o.rect.top() + 6, 5, o.rect.height() - 12), QColor(0x2F, 0x6F, 0xD0));
    // The value comes from the table at the model row, not from the model's data, which shows only
    // NFPROD_ID.
    const auto valor = [&](const char* campo) { return Q(TextoDaCelula(t_, r, campo)); };
    struct Par {
      const char* rotulo;
      QString valor;
      int largura;
    };
    const Par linha1[] = {{"NF-e", valor("NFE_NUMERO"), 110},
                          {"Fornecedor", valor("NFE_RAZAO_EMIT"), 330},
                          {"Descrição Prod. Fornecedor", valor("NFPROD_DESCPROD_EMIT"), 420},
                          {"Código Prod. Fornecedor", valor("NFPROD_CODPROD_EMIT"), 240}};
    const Par linha2[] = {{"Código Produto [ Entrada ] ", valor("PROD_CODIGO"), 270},
                          {"Descrição Produto", valor("PROD_DESCRICAO"), 450},
                          {"Tipo do Item Compra", valor("TP_DESCRICAO"), 380}};
    QFont rotulo = o.font;
    rotulo.setPointSizeF(rotulo.pointSizeF() * 0.85);
    QFont negrito = o.font;
    negrito.setBold(true);
    const int limite = AreaDoSinal(o.rect).left() - 8;
    auto desenha = [&](const auto& pares, int y) {
      int x = o.rect.left() + 18;
      for (const auto& par : pares) {
        // A pair that would start at or past the limit is skipped, and so is every pair after it.
        if (x >= limite) break;
        // The last pair that fits is clipped to the width left, so no text runs under the sign.
        const int w = std::min(par.largura, limite - x);
        p->setFont(rotulo);
        p->setPen(QColor(0x5B, 0x65, 0x78));
        const QString r1 = QString::fromUtf8(par.rotulo) + ":";
        p->drawText(QRect(x, y, w, 20), Qt::AlignLeft | Qt::AlignVCenter, r1);
        // The label width plus 4 px of gap. The value gets the rest of the slot less 8 px, elided
        // on the right, and never less than zero.
        const int dx = p->fontMetrics().horizontalAdvance(r1) + 4;
        p->setFont(negrito);
        p->setPen(QColor(0x19, 0x28, 0x45));
        p->drawText(QRect(x + dx, y, std::max(0, w - dx - 8), 20), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(par.valor, Qt::ElideRight, std::max(0, w - dx - 8)));
        // x moves by the whole slot width, so the columns line up from row to row whatever the
        // text length.
        x += w;
      }
    };
    desenha(linha1, o.rect.top() + 6);
    desenha(linha2, o.rect.top() + 29);
    // The sign: a chevron in a circle.
    const QRect s = AreaDoSinal(o.rect);
    const QRectF c(s.center().x() - 12, s.center().y() - 12, 24, 24);
    // Antialiasing is set only for the circle and the chevron; p->restore resets it for the next
    // row.
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(0x2F, 0x6F, 0xD0), 2));
    p->drawEllipse(c);
    p->drawPolyline(QPolygonF({QPointF(c.center().x() - 3, c.center().y() - 6), QPointF(c.center().x() + 4, c.center().y()),
                               QPointF(c.center().x() - 3, c.center().y() + 6)}));
    p->restore();
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o, const QModelIndex& i) override {
    if (e->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(e);
      // Only a left-button release counts. The callback gets the row and whether the point fell
      // inside the sign, and the event still goes on to the base class.
      if (me->button() == Qt::LeftButton && clique_) clique_(i.row(), AreaDoSinal(o.rect).contains(me->pos()));
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

 private:
  platform::TMemTable& t_;
  std::function<void(int, bool)> clique_;
  QListView* lista_;
};

}  // namespace

TfrmControleEstoque::TfrmControleEstoque(std::function<const admin::TPerfilUsuario*()> perfil, QWidget* parent)
    : ui::TForm(parent), perfil_(std::move(perfil)), trabalho_(this) {
  FormCreate();
}

// Waits for the window's work and the panel's work before members are destroyed, so that no worker
// lambda still running uses this or its tables.
TfrmControleEstoque::~TfrmControleEstoque() {
  trabalho_.Aguarda();
  PopupPesquisaItens->Aguarda();
}

void TfrmControleEstoque::FormCreate() {
  setObjectName("janelaItens");
  SetCaption("Controle de Estoque - Código Interno");
  setStyleSheet(QString::fromUtf8(admin::kEstiloCadastro) + QString::fromUtf8(kEstiloItens));
  ui::TamanhoInicial(*this, QSize(1280, 760));
  // The table gets its columns before the model is built on it.
  TControleEstoqueControle::DeclaraItensSemProduto(tableListaProdutos);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  auto* topo = new QFrame(this);
  topo->setObjectName("barraTopo");
  auto* ht = new QVBoxLayout(topo);
  ht->setContentsMargins(16, 10, 16, 10);
  auto* titulo = new QLabel(QString::fromUtf8("INFORMAÇÃO DO CÓDIGO DO PRODUTO DE ENTRADA"), topo);
  titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
  ht->addWidget(titulo);
  ht->addWidget(new QLabel(QString::fromUtf8("* A INFORMAÇÃO DO CÓDIGO INTERNO, É NECESSÁRIO PARA FINALIZAR A ESCRITA FISCAL"), topo));
  lblEmpresaAtiva = new QLabel(topo);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  ht->addWidget(lblEmpresaAtiva);
  raiz->addWidget(topo);

  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(16, 12, 16, 12);
  auto* acoes = new QHBoxLayout;
  btnAtualizaDados = Botao("btnAtualizaDados", "Atualizar", this);
  acoes->addWidget(btnAtualizaDados);
  acoes->addStretch();
  corpo->addLayout(acoes);
  ListView = new QListView(this);
  ListView->setObjectName("ListView");
  modelo_ = std::make_unique<ui::MemTableModel>(tableListaProdutos);
  // The model exposes one column only; the delegate draws every field itself.
  modelo_->SetColumns({{"NFPROD_ID", ""}});
  ListView->setModel(modelo_.get());
  ListView->setItemDelegate(new TDelegateEstoque(
      tableListaProdutos, [this](int linha, bool sinal) { ListViewItemClickEx(linha, sinal); }, ListView));
  ListView->setUniformItemSizes(true);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setMouseTracking(true);
  corpo->addWidget(ListView, 1);
  auto* rodape = new QHBoxLayout;
  lblCopyright = new QLabel(this);
  lblCopyright->setObjectName("lblCopyright");
  rodape->addWidget(lblCopyright, 1);
  btnCancelarProdutoNovo = Botao("btnCancelarProdutoNovo", "Voltar", this, "voltar");
  rodape->addWidget(btnCancelarProdutoNovo);
  corpo->addLayout(rodape);
  raiz->addLayout(corpo, 1);

  TLigacaoPainelProdutos ligacao;
  // After the panel saves a new product, the matching list row is patched in place. std::stoll
  // needs the panel item's Id to be numeric text. If Locate finds no row, the list is left as it
  // is.
  ligacao.AoGravarNovo = [this](const TProdutoDigitado& p, int id) {
    // The row shows its new product until the next refresh.
    auto& t = tableListaProdutos;
    const std::string item = PopupPesquisaItens->Item().Id;
    if (!t.Locate("NFPROD_ID", platform::TFieldValue(static_cast<std::int64_t>(std::stoll(item))))) return;
    t.Edit();
    t.FieldByName("PROD_CODIGO").SetAsString(platform::Trim(p.Codigo));
    t.FieldByName("PROD_DESCRICAO").SetAsString(platform::Trim(p.Descricao));
    t.FieldByName("NFPROD_FK_PRODUTO").SetAsInteger(id);
    t.FieldByName("PROD_ID").SetAsInteger(id);
    t.FieldByName("NFPROD_FK_TIPO_ITEM").SetAsInteger(p.IdTipo);
    t.FieldByName("TP_DESCRICAO").SetAsString(TipoEscolhido(PopupPesquisaItens->edtNewTipoProduto));
    t.Post();
  };
  // A related item now has a product, so it no longer meets the select; a full reload drops it
  // from the list.
  ligacao.AoRelacionar = [this](const TProdutoEscolhido&) { btnAtualizaDadosClick(); };
  // The panel works on controle_.Produtos, which gets the login context whenever Prepara runs.
  PopupPesquisaItens = new TPainelProdutos(this, controle_.Produtos, std::move(ligacao), "Pesquisa Itens");
  PopupPesquisaItens->setObjectName("PopupPesquisaItens");

  // Runs after the panel is created, so it covers every push button found under the window at that
  // point.
  for (QPushButton* b : findChildren<QPushButton*>()) admin::TransparenciaAoPassar(b);
  admin::SemBotaoPadrao(this);
  connect(btnAtualizaDados, &QPushButton::clicked, this, [this] { btnAtualizaDadosClick(); });
  connect(btnCancelarProdutoNovo, &QPushButton::clicked, this, [this] { btnCancelarProdutoNovoClick(); });
  SetBotaoSair(btnCancelarProdutoNovo);
}

// The window counts as busy while either its own work or the panel's work is running.
bool TfrmControleEstoque::Trabalhando() const { return trabalho_.EmExecucao() || PopupPesquisaItens->Trabalhando(); }

void TfrmControleEstoque::Prepara(const admin::TDadosBasico& pDadosBasicos) {
  controle_.SetDadosBasicos(pDadosBasicos);
  lblEmpresaAtiva->setText(Q(admin::CabecalhoEmpresa(pDadosBasicos)));
}

bool TfrmControleEstoque::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  try {
    Prepara(pDadosBasicos);
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    // Any std::exception from Prepara or the modal run comes back as "Erro. " followed by its
    // message.
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

// Each showing reloads the list.
void TfrmControleEstoque::FormShow() { btnAtualizaDadosClick(); }

// Closing is refused while any work is running.
void TfrmControleEstoque::FormCloseQuery(bool& canClose) { canClose = !Trabalhando(); }

// Closing redeclares the table, which leaves the list empty for the next showing.
void TfrmControleEstoque::FormClose() { TControleEstoqueControle::DeclaraItensSemProduto(tableListaProdutos); }

void TfrmControleEstoque::btnCancelarProdutoNovoClick() { close(); }

// The worker fills a fresh table, and the visible one is replaced only when the work completes.
// The shared_ptr keeps that fresh table alive in both lambdas.
void TfrmControleEstoque::btnAtualizaDadosClick() {
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(ListView);
  trabalho_.Inicia(
      "aguarde. carregando dados..", [this, lido] { controle_.CarregaItensSemProduto(*lido); },
      [this, lido] { admin::CopiaTabela(*lido, tableListaProdutos); });
}

void TfrmControleEstoque::ListViewItemClickEx(int linha, bool noSinal) {
  // Only a click on the sign of a row inside the table's range goes on.
  if (!noSinal || linha < 0 || linha >= tableListaProdutos.RecordCount()) return;
  // An empty profile callback counts as no profile, and no profile means the click is refused.
  if (!TControleEstoqueControle::PodeRelacionar(perfil_ ? perfil_() : nullptr)) return;
  // RecNo counts from 1, while the list rows count from 0.
  tableListaProdutos.SetRecNo(linha + 1);
  PopupPesquisaItens->Abre(TControleEstoqueControle::ItemAtual(tableListaProdutos));
}

void AbreControleEstoque(const admin::TDadosBasico* pDadosBasicos,
                         std::function<const admin::TPerfilUsuario*()> perfil, const std::string& copyright) {
  // A null context fails before any window is made.
  if (!pDadosBasicos) throw EVORuException("Erro.");
  if (pDadosBasicos->EmpresaAtivaID.empty()) throw EVORuException("Ative uma empresa antes de continuar!");
  // The window lives on the stack, so it is freed when this function returns after the modal run.
  TfrmControleEstoque janela(std::move(perfil));
  janela.lblCopyright->setText(Q(copyright));
  janela.ChamaForm(*pDadosBasicos);
}

}  // namespace itens
