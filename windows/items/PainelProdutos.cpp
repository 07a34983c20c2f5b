/*
 * Builds and runs the product panel of an item. The constructor lays out the supplier header and a
 * stacked widget with three pages (the product list, the new product and the change of a product),
 * and Abre resets the panel for an item and shows the list page. Searches, type-list loads, saves
 * and relations each go through trabalho_.Inicia: a worker lambda fills a shared result, and a UI
 * lambda applies it and reports to the owner through ligacao_. When controle_.ComTipo() is true,
 * the new and edit pages get a type combo, and refusals are thrown as EVORuException rather than
 * shown.
 */
#include "windows/items/PainelProdutos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "ui/Edicao.h"
#include "platform/Text.h"
#include "ui/Dialogs.h"
#include "windows/items/ControleEstoqueControle.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"

namespace itens {
namespace {

using ui::Q;
using ui::S;

// A line edit limited to `maximo` characters, whose placeholder `aviso` is read as UTF-8.
QLineEdit* Edit(int maximo, const char* aviso, QWidget* pai) {
  auto* e = new QLineEdit(pai);
  e->setMaxLength(maximo);
  e->setPlaceholderText(QString::fromUtf8(aviso));
  return e;
}

// A modal dialog with a single OK button, used for successful saves and relations.
void Informa(const std::string& texto) {
  ui::Dialogs::MessageDlg(texto, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
}

// Same as Informa but warning-typed by default; the save and relate paths pass mtError when the
// server step fails.
void Adverte(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtWarning) {
  ui::Dialogs::MessageDlg(texto, tipo, {ui::TMsgDlgBtn::mbOK});
}

// Shown by both save paths when the result is TGravacaoProduto::Erro.
const char* const kErroGravacao = "Ocorreu um erro ao gravar os dados do produto.";

}  // namespace

TPainelProdutos::TPainelProdutos(QWidget* janela, TProdutosControle& controle, TLigacaoPainelProdutos ligacao,
                                 const QString& titulo)
    : TPainelModal(janela, titulo, QSize(980, 620)),
      controle_(controle),
      ligacao_(std::move(ligacao)),
      trabalho_(janela) {
  setObjectName("painelModal");
  // btnFechar() is checked because it may return null, and renaming a missing button would crash.
  if (btnFechar()) btnFechar()->setObjectName("btnVoltarRelacaoItens");
  // Both tables are declared before any model is built on them; tableProduto gets its model
  // further down.
  TProdutosControle::DeclaraProdutos(tableProduto);
  DeclaraTipoItem(tableTipoProduto);

  auto* cab = new QFormLayout;
  lblFornecedor = Rotulo("", this, "valor");
  lblFornecedor->setObjectName("lblFornecedor");
  lblCodigoFornecedor = Rotulo("", this, "valor");
  lblCodigoFornecedor->setObjectName("lblCodigoFornecedor");
  lblDescricaoFornecedor = Rotulo("", this, "valor");
  lblDescricaoFornecedor->setObjectName("lblDescricaoFornecedor");
  cab->addRow(Rotulo("Fornecedor:", this), lblFornecedor);
  cab->addRow(Rotulo("Código Produto do Fornecedor:", this), lblCodigoFornecedor);
  cab->addRow(Rotulo("Descrição do Produto Fornecedor:", this), lblDescricaoFornecedor);
  Corpo()->addLayout(cab);

  tbcRelacaoItens = new QStackedWidget(this);
  tbcRelacaoItens->setObjectName("tbcRelacaoItens");
  Corpo()->addWidget(tbcRelacaoItens, 1);

  // The product list.
  tbListaProdutos = new QWidget;
  tbListaProdutos->setObjectName("tbListaProdutos");
  auto* vl = new QVBoxLayout(tbListaProdutos);
  vl->setContentsMargins(0, 8, 0, 0);
  auto* busca = new QHBoxLayout;
  busca->addWidget(Rotulo("Pesquisar", tbListaProdutos));
  edtPesquisaCampoProdutos = new QComboBox(tbListaProdutos);
  edtPesquisaCampoProdutos->setObjectName("edtPesquisaCampoProdutos");
  edtPesquisaCampoProdutos->addItems({QString::fromUtf8("Código"), QString::fromUtf8("Descrição")});
  busca->addWidget(edtPesquisaCampoProdutos);
  edtPesquisaProduto = new QLineEdit(tbListaProdutos);
  edtPesquisaProduto->setObjectName("edtPesquisaProduto");
  admin::EmMaiusculas(edtPesquisaProduto);
  busca->addWidget(edtPesquisaProduto, 1);
  btnPesquisaProdutos = Botao("btnPesquisaProdutos", "Pesquisar", tbListaProdutos);
  busca->addWidget(btnPesquisaProdutos);
  vl->addLayout(busca);
  ListViewListaProduto = new QTableView(tbListaProdutos);
  ListViewListaProduto->setObjectName("ListViewListaProduto");
  // The model reads tableProduto itself, so the later re-declarations in Abre and after a save
  // empty the grid without rebinding it.
  modelo_ = std::make_unique<ui::MemTableModel>(tableProduto);
  modelo_->SetColumns({{"PROD_CODIGO", "Código"},
                       {"PROD_DESCRICAO", "Descrição"},
                       {"PROD_NCM", "NCM"},
                       {"TP_DESCRICAO", "Tipo Item"}});
  ui::BindTableView(*ListViewListaProduto, *modelo_);
  ListViewListaProduto->setAlternatingRowColors(true);
  ListViewListaProduto->verticalHeader()->hide();
  ListViewListaProduto->verticalHeader()->setDefaultSectionSize(38);
  ListViewListaProduto->horizontalHeader()->setStretchLastSection(true);
  // Only the first three columns get fixed widths; the last one ("Tipo Item") takes the rest
  // because the last section stretches.
  ListViewListaProduto->setColumnWidth(0, 180);
  ListViewListaProduto->setColumnWidth(1, 380);
  ListViewListaProduto->setColumnWidth(2, 110);
  vl->addWidget(ListViewListaProduto, 1);
  auto* acoes = new QHBoxLayout;
  btnRelacionar = Botao("btnRelacionar", "Relacionar", tbListaProdutos);
  btnNovoProduto = Botao("btnNovoProduto", "Novo Produto", tbListaProdutos);
  btnAlterarProduto = Botao("btnAlterarProduto", "Alterar Produto", tbListaProdutos);
  acoes->addWidget(btnRelacionar);
  acoes->addWidget(btnNovoProduto);
  acoes->addWidget(btnAlterarProduto);
  acoes->addStretch();
  vl->addLayout(acoes);
  // The pages are added as list, new, edit, and every switch selects by widget pointer, so the
  // order here matters only for which page shows first.
  tbcRelacaoItens->addWidget(tbListaProdutos);

  // The new and the edit pages.
  tbNovoProduto = new QWidget;
  tbNovoProduto->setObjectName("tbNovoProduto");
  // PaginaProduto assigns the four line edits, and with type also the combo, through its reference
  // parameters, and it returns the button row that the page's buttons are added to.
  QWidget* botoesNovo = PaginaProduto(tbNovoProduto, " Adicionando novo produto ", edtCodigoProduto,
                                      edtDescricaoProduto, edtNCMProduto, edtUnidade, edtNewTipoProduto,
                                      "edtNewTipoProduto");
  btnSalvarProdutoNovo = Botao("btnSalvarProdutoNovo", "Salvar e Relacionar", botoesNovo);
  btnCancelarProdutoNovo = Botao("btnCancelarProdutoNovo", "Cancelar", botoesNovo, "voltar");
  botoesNovo->layout()->addWidget(btnSalvarProdutoNovo);
  botoesNovo->layout()->addWidget(btnCancelarProdutoNovo);
  tbcRelacaoItens->addWidget(tbNovoProduto);

  tbEditProduto = new QWidget;
  tbEditProduto->setObjectName("tbEditProduto");
  QWidget* botoesEdit = PaginaProduto(tbEditProduto, " Alterando Produto ", edtEditProdCodigo, edtEditProdDescricao,
                                      edtEditProdNCM, edtEditProdUnidade, edtAlteracaoTipoProduto,
                                      "edtAlteracaoTipoProduto");
  Rectangle22 = Botao("Rectangle22", "Salvar", botoesEdit);
  Rectangle26 = Botao("Rectangle26", "Cancelar", botoesEdit, "voltar");
  botoesEdit->layout()->addWidget(Rectangle22);
  botoesEdit->layout()->addWidget(Rectangle26);
  tbcRelacaoItens->addWidget(tbEditProduto);
  // The object names are set only here because the edit pointers exist only after both
  // PaginaProduto calls.
  edtCodigoProduto->setObjectName("edtCodigoProduto");
  edtEditProdCodigo->setObjectName("edtEditProdCodigo");
  edtDescricaoProduto->setObjectName("edtDescricaoProduto");
  edtNCMProduto->setObjectName("edtNCMProduto");
  edtUnidade->setObjectName("edtUnidade");
  edtEditProdDescricao->setObjectName("edtEditProdDescricao");
  edtEditProdNCM->setObjectName("edtEditProdNCM");
  edtEditProdUnidade->setObjectName("edtEditProdUnidade");

  connect(btnPesquisaProdutos, &QPushButton::clicked, this, [this] { btnPesquisaProdutosClick(); });
  // Return in the search box runs the same search as the button.
  connect(edtPesquisaProduto, &QLineEdit::returnPressed, this, [this] { btnPesquisaProdutosClick(); });
  connect(btnNovoProduto, &QPushButton::clicked, this, [this] { btnNovoProdutoClick(); });
  connect(btnCancelarProdutoNovo, &QPushButton::clicked, this, [this] { btnCancelarProdutoNovoClick(); });
  connect(btnSalvarProdutoNovo, &QPushButton::clicked, this, [this] { btnSalvarProdutoNovoClick(); });
  connect(btnAlterarProduto, &QPushButton::clicked, this, [this] { btnAlterarProdutoClick(); });
  connect(Rectangle22, &QPushButton::clicked, this, [this] { Rectangle22Click(); });
  connect(Rectangle26, &QPushButton::clicked, this, [this] { Rectangle26Click(); });
  connect(btnRelacionar, &QPushButton::clicked, this, [this] { btnRelacionarClick(); });
  // Closing clears only the search text; the product list itself is emptied the next time Abre
  // runs.
  AoFechar = [this] { edtPesquisaProduto->clear(); };
  // A product typed on the new or the edit page, not saved, is what the
  // window's ways out and the panel's close ask about ("Cancelar" gives it up).
  edicaoNovo_ = new ui::TEdicao(tbNovoProduto, [this] { return Aberto() && tbcRelacaoItens->currentWidget() == tbNovoProduto; });
  edicaoAlteracao_ =
      new ui::TEdicao(tbEditProduto, [this] { return Aberto() && tbcRelacaoItens->currentWidget() == tbEditProduto; });
}

// Waits for a running worker, because its lambdas capture `this` and must not touch a destroyed
// panel.
TPainelProdutos::~TPainelProdutos() { trabalho_.Aguarda(); }

QWidget* TPainelProdutos::PaginaProduto(QWidget* pagina, const char* titulo, QLineEdit*& codigo,
                                        QLineEdit*& descricao, QLineEdit*& ncm, QLineEdit*& unidade,
                                        QComboBox*& tipo, const char* nomeTipo) {
  // The returned button row uses an HBox with zero margins, which is why callers add their buttons
  // through botoes->layout().
  auto* v = new QVBoxLayout(pagina);
  v->setContentsMargins(0, 8, 0, 0);
  auto* t = Rotulo(titulo, pagina, "valor");
  v->addWidget(t);
  auto* f = new QFormLayout;
  codigo = Edit(60, "Código do Produto Interno", pagina);
  descricao = Edit(60, "Descrição do Produto Interno", pagina);
  ncm = Edit(12, "NCM do Produto Interno", pagina);
  unidade = Edit(6, "Unidade de Compra", pagina);
  f->addRow(Rotulo("Código do Produto Interno", pagina), codigo);
  f->addRow(Rotulo("Descrição do Produto Interno", pagina), descricao);
  f->addRow(Rotulo("NCM do Produto Interno", pagina), ncm);
  f->addRow(Rotulo("Unidade de Compra", pagina), unidade);
  // Without type the combo is never created, so edtNewTipoProduto and edtAlteracaoTipoProduto keep
  // their nullptr initial values; the code below either checks them or reads them only when
  // ComTipo() is true.
  if (controle_.ComTipo()) {
    tipo = new QComboBox(pagina);
    tipo->setObjectName(nomeTipo);
    tipo->setMaxVisibleItems(12);
    f->addRow(Rotulo("Tipo Produto Entrada *", pagina), tipo);
  }
  v->addLayout(f);
  v->addStretch();
  auto* botoes = new QWidget(pagina);
  auto* h = new QHBoxLayout(botoes);
  h->setContentsMargins(0, 0, 0, 0);
  v->addWidget(botoes);
  return botoes;
}

// The item is copied into item_, which the later saves and relations read; the product list and
// all line edits are reset before the base class opens the panel on the list page.
void TPainelProdutos::Abre(const TItemNota& item) {
  item_ = item;
  lblFornecedor->setText(Q(item.RazaoFornecedor));
  lblCodigoFornecedor->setText(Q(item.CodigoFornecedor));
  lblDescricaoFornecedor->setText(Q(item.DescricaoFornecedor));
  TProdutosControle::DeclaraProdutos(tableProduto);  // the list starts empty
  LimpaCamposProduto();
  tbcRelacaoItens->setCurrentWidget(tbListaProdutos);
  TPainelModal::Abre();
}

void TPainelProdutos::Recusa(const std::string& msg) {
  // With type the refusal is thrown to the caller; without type it becomes a notice over the
  // parent widget.
  if (controle_.ComTipo()) throw EVORuException(msg);
  Aviso(parentWidget(), msg);
}

void TPainelProdutos::LimpaCamposProduto() {
  // Only the line edits of the new and edit pages are cleared; the type combos keep their entries
  // until MostraPaginaProduto refills them.
  for (QLineEdit* e : {edtCodigoProduto, edtDescricaoProduto, edtNCMProduto, edtUnidade, edtEditProdCodigo,
                       edtEditProdDescricao, edtEditProdNCM, edtEditProdUnidade})
    e->clear();
}

void TPainelProdutos::btnPesquisaProdutosClick() {
  const std::string texto = S(edtPesquisaProduto->text());
  std::string condicao;
  // An empty or whitespace-only search asks before loading every product with an empty condition;
  // answering No returns before any worker starts.
  if (platform::Trim(texto).empty()) {
    if (ui::Dialogs::MessageDlg("Deseja carregar todos os itens?", ui::TMsgDlgType::mtConfirmation,
                                {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
      return;
  } else {
    // The combo index picks the field searched: 0 is "Código" and 1 is "Descrição".
    condicao = TProdutosControle::CondicaoPesquisa(edtPesquisaCampoProdutos->currentIndex(), texto);
  }
  // The worker fills a separate table held by a shared_ptr that both lambdas keep alive;
  // tableProduto, which the view reads, is replaced only on the UI thread by the copy.
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(ListViewListaProduto);
  trabalho_.Inicia(
      this, "aguarde. carregando produtos...", [this, lido, condicao] { controle_.PesquisaProdutos(condicao, *lido); },
      [this, lido] { admin::CopiaTabela(*lido, tableProduto); });
}

void TPainelProdutos::MostraPaginaProduto(QWidget* pagina, std::function<void()> depois) {
  // The page's fields as the program filled them are where its edit starts.
  const auto inicia = [this, pagina] { (pagina == tbNovoProduto ? edicaoNovo_ : edicaoAlteracao_)->Inicio(); };
  // Without type there is no server step, and the page is shown at once and synchronously.
  if (!controle_.ComTipo()) {
    tbcRelacaoItens->setCurrentWidget(pagina);
    if (depois) depois();
    inicia();
    return;
  }
  auto lido = std::make_shared<platform::TMemTable>();
  trabalho_.Inicia(
      this, "aguarde...", [lido] { TControleEstoqueControle::CarregaTiposProduto(*lido); },
      [this, lido, pagina, depois, inicia] {
        admin::CopiaTabela(*lido, tableTipoProduto);
        // Both combos are refilled from the same freshly read type list each time either page
        // opens.
        const auto tipos = DescricoesDosTipos(tableTipoProduto);
        PreencheTipos(edtNewTipoProduto, tipos, false);
        PreencheTipos(edtAlteracaoTipoProduto, tipos, false);
        tbcRelacaoItens->setCurrentWidget(pagina);
        if (depois) depois();
        inicia();
      });
}

void TPainelProdutos::btnNovoProdutoClick() {
  // A new product starts with every field cleared except the NCM, which is taken from the item.
  LimpaCamposProduto();
  edtNCMProduto->setText(Q(item_.NCM));
  MostraPaginaProduto(tbNovoProduto, [this] { edtCodigoProduto->setFocus(); });
}

void TPainelProdutos::btnCancelarProdutoNovoClick() {
  LimpaCamposProduto();
  tbcRelacaoItens->setCurrentWidget(tbListaProdutos);
}

void TPainelProdutos::Rectangle26Click() { btnCancelarProdutoNovoClick(); }

void TPainelProdutos::btnAlterarProdutoClick() {
  // ProdutoAtual reads the current row of the list; an Id of 0 or less means no product is chosen.
  const TProdutoEscolhido p = TProdutosControle::ProdutoAtual(tableProduto);
  if (p.Id <= 0) {
    Recusa("Selecione um produto para alteração! ");
    return;
  }
  LimpaCamposProduto();
  // The code is trimmed before it is shown for editing; the other fields are shown as stored.
  edtEditProdCodigo->setText(Q(platform::Trim(p.Codigo)));
  edtEditProdDescricao->setText(Q(p.Descricao));
  edtEditProdNCM->setText(Q(p.NCM));
  edtEditProdUnidade->setText(Q(p.Unidade));
  MostraPaginaProduto(tbEditProduto, [this, p] {
    // The combo exists only with type, and EscolheTipo matches by description against the list
    // just loaded by MostraPaginaProduto.
    if (edtAlteracaoTipoProduto) EscolheTipo(edtAlteracaoTipoProduto, p.DescricaoTipo);
    edtEditProdCodigo->setFocus();
  });
}

TProdutoDigitado TPainelProdutos::Digitado(bool novo) const {
  TProdutoDigitado p;
  p.Codigo = S((novo ? edtCodigoProduto : edtEditProdCodigo)->text());
  p.Descricao = S((novo ? edtDescricaoProduto : edtEditProdDescricao)->text());
  p.NCM = S((novo ? edtNCMProduto : edtEditProdNCM)->text());
  p.Unidade = S((novo ? edtUnidade : edtEditProdUnidade)->text());
  // IdTipo is filled only with type, by mapping the chosen description through tableTipoProduto;
  // otherwise it keeps its default.
  if (controle_.ComTipo()) p.IdTipo = IdDoTipo(tableTipoProduto, TipoEscolhido(novo ? edtNewTipoProduto : edtAlteracaoTipoProduto));
  return p;
}

// Only EProdutoIncompleto is translated here: its field gets the focus and its text is rethrown as
// EVORuException. Other exceptions pass through unchanged.
void TPainelProdutos::Valida(const TProdutoDigitado& p, bool novo) {
  try {
    controle_.ValidaProduto(p, novo);
  } catch (const EProdutoIncompleto& e) {
    QWidget* foco = nullptr;
    switch (e.Campo) {
      case TCampoProduto::Codigo: foco = novo ? edtCodigoProduto : edtEditProdCodigo; break;
      case TCampoProduto::Descricao: foco = novo ? edtDescricaoProduto : edtEditProdDescricao; break;
      case TCampoProduto::NCM: foco = novo ? edtNCMProduto : edtEditProdNCM; break;
      case TCampoProduto::Unidade: foco = novo ? edtUnidade : edtEditProdUnidade; break;
      // Without type the combo pointers are null, so foco stays null and no widget gets the focus.
      case TCampoProduto::Tipo: foco = novo ? edtNewTipoProduto : edtAlteracaoTipoProduto; break;
    }
    if (foco) foco->setFocus();
    throw EVORuException(e.what());
  }
}

void TPainelProdutos::btnSalvarProdutoNovoClick() {
  const TProdutoDigitado p = Digitado(true);
  // A failed validation throws here, before any worker starts, so nothing is saved.
  Valida(p, true);
  struct TResultado {
    // The result starts as Erro; the worker replaces it with what GravaNovoProduto returns and
    // writes the new id into `id`.
    TGravacaoProduto gravacao = TGravacaoProduto::Erro;
    int id = 0;
  };
  auto r = std::make_shared<TResultado>();
  trabalho_.Inicia(
      this, "aguarde. gravando dados...", [this, r, p, item = item_] { r->gravacao = controle_.GravaNovoProduto(p, item, r->id); },
      [this, r, p] {
        switch (r->gravacao) {
          case TGravacaoProduto::Gravado:
            Informa("Dados gravado com sucesso!");
            // After a save the list is emptied, the owner gets the typed product and its new id,
            // and the panel closes; a duplicate code or an error leaves the new page open with its
            // fields intact.
            TProdutosControle::DeclaraProdutos(tableProduto);
            if (ligacao_.AoGravarNovo) ligacao_.AoGravarNovo(p, r->id);
            Fecha();
            break;
          case TGravacaoProduto::CodigoDuplicado:
            Adverte("Já existe um produto cadastrado com o código informado.\rPor favor verifique ou informe outro "
                    "código.");
            break;
          case TGravacaoProduto::Erro: Adverte(kErroGravacao, ui::TMsgDlgType::mtError); break;
        }
      });
}

void TPainelProdutos::Rectangle22Click() {
  const TProdutoDigitado p = Digitado(false);
  Valida(p, false);
  // The product being changed is the list row that is current when "Salvar" is pressed; the list
  // is hidden while the edit page shows, so this stays the row whose edit was opened.
  const TProdutoEscolhido escolhido = TProdutosControle::ProdutoAtual(tableProduto);
  auto r = std::make_shared<TGravacaoProduto>(TGravacaoProduto::Erro);
  trabalho_.Inicia(
      this, "aguarde. gravando dados...",
      [this, r, p, escolhido, item = item_] { *r = controle_.GravaAlteracaoProduto(escolhido, p, &item); },
      [this, r] {
        switch (*r) {
          case TGravacaoProduto::Gravado:
            Informa("Dados gravado com sucesso!");
            // Unlike a new product, a changed product returns the panel to an emptied list page
            // and keeps the panel open.
            TProdutosControle::DeclaraProdutos(tableProduto);
            LimpaCamposProduto();
            tbcRelacaoItens->setCurrentWidget(tbListaProdutos);
            if (ligacao_.AoAlterar) ligacao_.AoAlterar();
            break;
          case TGravacaoProduto::CodigoDuplicado:
            Adverte("O Código informado já está sendo usando em outro produto.");
            break;
          case TGravacaoProduto::Erro: Adverte(kErroGravacao, ui::TMsgDlgType::mtError); break;
        }
      });
}

void TPainelProdutos::btnRelacionarClick() {
  const TProdutoEscolhido p = TProdutosControle::ProdutoAtual(tableProduto);
  // Both refusals are thrown before any server step: first when no product row is chosen, then,
  // with type, when the product has no type (IdTipo of 0 or less).
  if (p.Id <= 0) throw EVORuException("Não há itens para serem relacionados.");
  if (controle_.ComTipo() && p.IdTipo <= 0)
    throw EVORuException("Antes de relacionar o item, altere o mesmo, para informar o tipo de produto!");
  auto ok = std::make_shared<bool>(false);
  trabalho_.Inicia(
      this, "aguarde. carregando produtos...",
      [this, ok, p, item = item_] { *ok = controle_.RelacionaItemProduto(p, item); },
      [this, ok, p] {
        // On failure the panel stays open on the list; on success the owner's AoRelacionar runs
        // before the panel closes.
        if (!*ok) {
          Adverte("Ocorreu um erro ao relacionar item!", ui::TMsgDlgType::mtError);
          return;
        }
        Informa("Item relacionado com sucesso!");
        if (ligacao_.AoRelacionar) ligacao_.AoRelacionar(p);
        Fecha();
      });
}

}  // namespace itens
