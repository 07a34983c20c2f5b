/*
 * Keeps the window that lists a company's items. A search fills the list grid, and Visualizar or
 * Editar copies the current row into the data page, loads that item's supplier relations and item
 * types, then switches pages. Gravar validates the fields, saves them, goes back to the list and
 * searches again. The suppliers grid's context action removes one relation, and Importar Planilha
 * sends a chosen spreadsheet. Each server step goes to trabalho_ with a wait message, a step and a
 * completion, and results pass between them through shared_ptr holders that both lambdas capture.
 * frmRelacaoItens keeps a single instance per program, and LiberaFrmRelacaoItens drops it.
 */
#include "windows/items/RelacaoItens.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "server/CNUtils.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/MemTableModel.h"
#include "windows/items/ElementosItens.h"
#include "windows/items/TiposItem.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace itens {
namespace {

using ui::Q;
using ui::S;

// Turns the chosen entry into a search field: index 1 gives Descricao and 2 gives NCM. Index 0,
// and -1 when nothing is chosen, fall to Codigo.
TCampoPesquisaItens Campo(const QComboBox* c) {
  switch (c->currentIndex()) {
    case 1: return TCampoPesquisaItens::Descricao;
    case 2: return TCampoPesquisaItens::NCM;
    default: return TCampoPesquisaItens::Codigo;
  }
}

// Builds a line edit with an object name and a length cap; edtNCM, for example, takes at most 12
// characters.
QLineEdit* Edit(const char* nome, int maximo) {
  auto* e = new QLineEdit;
  e->setObjectName(nome);
  e->setMaxLength(maximo);
  return e;
}

// The suppliers' grid shows the CNPJ with its mask.
class TDelegateFornecedores : public QStyledItemDelegate {
 public:
  TDelegateFornecedores(ui::MemTableModel* m, QObject* pai) : QStyledItemDelegate(pai), m_(m) {}

 protected:
  // Masks only the FORNEC_CNPJ column and only when the cell has text, so the table keeps the bare
  // digits and just the drawn text changes. FieldAt can return null for a column with no field,
  // which is why f is checked.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    const platform::TField* f = m_->FieldAt(i.column());
    if (f && f->FieldName() == "FORNEC_CNPJ" && !o->text.isEmpty())
      o->text = Q(TCNUtils::MascaraCNPJ(S(o->text), true));
  }

 private:
  ui::MemTableModel* m_;
};

// Shows texto with a single OK button; the icon is the error one unless tipo says otherwise.
void Erro(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError) {
  ui::Dialogs::MessageDlg(texto, tipo, {ui::TMsgDlgBtn::mbOK});
}

}  // namespace

// Builds every control at construction, so the widgets exist before ChamaForm or any handler runs.
TfrmRelacaoItens::TfrmRelacaoItens(std::function<const admin::TPerfilUsuario*()> perfil, QWidget* parent)
    : ui::TForm(parent), perfil_(std::move(perfil)), trabalho_(this) {
  FormCreate();
}

// Waits for a running step first, since step and completion lambdas capture this and use its
// tables and widgets.
TfrmRelacaoItens::~TfrmRelacaoItens() { trabalho_.Aguarda(); }

void TfrmRelacaoItens::FormCreate() {
  setObjectName("TfrmRelacaoItens");
  SetCaption("Relação de Itens da Empresa");
  ui::TamanhoInicial(*this, QSize(1280, 760));
  TRelacaoItensControle::DeclaraProdutos(tableProduto);
  TRelacaoItensControle::DeclaraRelacionamento(tableRelacionamento);
  DeclaraTipoItem(tableTipoItem);
  // The three menu buttons come back in m.Menu in the order given here, which the Menu[0], [1] and
  // [2] reads below depend on.
  const admin::TMolduraCadastro m = admin::MontaMoldura(
      this, 190, {{"btnEditar", "Editar"}, {"btnVisualizar", "Visualizar"}, {"btnImportarPlanilha", "Importar Planilha"}},
      {QString::fromUtf8("Código"), QString::fromUtf8("Descrição"), "NCM"}, "GridListaItens",
      [](QWidget* pai) { return new QComboBox(pai); });
  lblEmpresaAtiva = m.Titulo;
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  btnSair = m.btnSair;
  btnEditar = m.Menu[0];
  btnVisualizar = m.Menu[1];
  btnImportarPlanilha = m.Menu[2];
  tcRelacaoItens = m.Paginas;
  tcRelacaoItens->setObjectName("tcRelacaoItens");
  tbListagem = m.tbListagem;
  tbDados = m.tbDados;
  edtCampoPesquisa = m.edtCampoPesquisa;
  edtPesquisa = m.edtPesquisa;
  btnSearch = m.btnSearch;
  edtOrdenar = m.edtOrdenar;
  GridListaItens = m.Grade;
  btnGravar = m.btnGravar;
  btnVoltar = m.btnVoltar;
  lblCopyright = m.lblCopyright;
  auto* titulo = new QLabel(QString::fromUtf8("Relação de Itens"), tbListagem);
  titulo->setStyleSheet("color: #192845; font-size: 14pt; font-weight: bold;");
  // Assumes tbListagem's layout is a QVBoxLayout; index 0 puts the title above the frame's own
  // widgets.
  static_cast<QVBoxLayout*>(tbListagem->layout())->insertWidget(0, titulo);

  // The model reads tableProduto itself, so steps that refill that table change what the grid
  // shows.
  modeloLista_ = std::make_unique<ui::MemTableModel>(tableProduto);
  admin::PreparaGrade(GridListaItens, modeloLista_.get(),
                      {{"PROD_CODIGO", "Código", 300},
                       {"PROD_DESCRICAO", "Descrição", 450},
                       {"PROD_UNIDADE", "Und", 50},
                       {"PROD_NCM", "Ncm", 100},
                       {"TP_DESCRICAO", "Tipo Item", 200}});
  GridListaItens->setItemDelegate(new QStyledItemDelegate(GridListaItens));

  admin::TGrupoCampos dados(tbDados, m.Dados, " Dados do Item ");
  grpDadosItem = dados.Grupo();
  edtCodItem = Edit("edtCodItem", 60);
  dados.Campo("Código Item", edtCodItem);
  edtTipoItem = new QComboBox;
  edtTipoItem->setObjectName("edtTipoItem");
  edtTipoItem->setMaxVisibleItems(12);
  dados.Campo("Tipo de Item", edtTipoItem);
  edtDescricao = Edit("edtDescricao", 60);
  dados.Campo("Descrição Item", edtDescricao);
  edtNCM = Edit("edtNCM", 12);
  dados.Campo("NCM", edtNCM);
  edtUnidade = Edit("edtUnidade", 6);
  dados.Campo("Unidade", edtUnidade);

  grpFornecedores = new QGroupBox(QString::fromUtf8(" Fornecedores relacionados "), tbDados);
  auto* vf = new QVBoxLayout(grpFornecedores);
  gridFornecedores = new QTableView(grpFornecedores);
  gridFornecedores->setObjectName("gridFornecedores");
  modeloFornecedores_ = std::make_unique<ui::MemTableModel>(tableRelacionamento);
  admin::PreparaGrade(gridFornecedores, modeloFornecedores_.get(),
                      {{"RELPF_COD_PRODUTO", "Cod. Produto Fornecedor", 200},
                       {"RELPF_DESCRICAO_PRODUTO", "Descrição Produto Fornecedor", 350},
                       {"FORNEC_CNPJ", "CNPJ Forencedor", 150},
                       {"FORNEC_RAZAO", "Razão Fornecedor", 250}});
  // The delegate gets the suppliers model so it can map a column back to its table field and find
  // the CNPJ column.
  gridFornecedores->setItemDelegate(new TDelegateFornecedores(modeloFornecedores_.get(), gridFornecedores));
  acDeleteRelacaoFornecedor = new QAction(QString::fromUtf8("Excluir relação com fornecedor"), gridFornecedores);
  acDeleteRelacaoFornecedor->setObjectName("acDeleteRelacaoFornecedor");
  gridFornecedores->addAction(acDeleteRelacaoFornecedor);
  // With ActionsContextMenu, a right click on the grid offers the delete action added just above.
  gridFornecedores->setContextMenuPolicy(Qt::ActionsContextMenu);
  vf->addWidget(gridFornecedores);
  m.Dados->addWidget(grpFornecedores, 1);

  admin::SemBotaoPadrao(this);
  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnImportarPlanilha, &QPushButton::clicked, this, [this] { btnImportarPlanilhaClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  // Pressing Enter in the search box runs the same search as the button.
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  connect(acDeleteRelacaoFornecedor, &QAction::triggered, this, [this] { acDeleteRelacaoFornecedorExecute(); });
}

// On each opening the new context is set first. When TrocaEmpresa reports a company change, the
// item list is declared again, the item fields are cleared and the list page shows, so the
// previous company's items are not left on screen.
bool TfrmRelacaoItens::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  return admin::AbreJanelaMantida(this, [&] {
    controle_.SetDadosBasicos(pDadosBasicos);
    if (controle_.TrocaEmpresa()) {
      TRelacaoItensControle::DeclaraProdutos(tableProduto);
      LimpaCamposItem();
      tcRelacaoItens->setCurrentWidget(tbListagem);
    }
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
  });
}

void TfrmRelacaoItens::FormShow() {
  tcRelacaoItens->setCurrentWidget(tbListagem);
  // Whether Editar is enabled comes from PodeEditar; when no profile function was given, it gets
  // nullptr.
  btnEditar->setEnabled(TRelacaoItensControle::PodeEditar(controle_.DadosBasicos(), perfil_ ? perfil_() : nullptr));
  btnVisualizar->setEnabled(true);
  btnImportarPlanilha->setEnabled(true);
}

// Closing is refused while a step is running.
void TfrmRelacaoItens::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

void TfrmRelacaoItens::btnSairClick() { close(); }

// Editing enables both groups and shows Gravar; viewing disables them and hides Gravar.
void TfrmRelacaoItens::SetiState(TState s) {
  FState = s;
  const bool editando = s == TState::TEditando;
  grpDadosItem->setEnabled(editando);
  grpFornecedores->setEnabled(editando);
  btnGravar->setVisible(editando);
}

void TfrmRelacaoItens::LimpaCamposItem() {
  edtCodItem->clear();
  edtNCM->clear();
  edtUnidade->clear();
  edtDescricao->clear();
  FProdutoID.clear();
}

// Search field, order and text are read here, before the step starts, so the step never touches a
// widget.
void TfrmRelacaoItens::btnSearchClick() {
  const auto campo = Campo(edtCampoPesquisa);
  const auto ordem = Campo(edtOrdenar);
  const std::string texto = S(edtPesquisa->text());
  trabalho_.CarregaLista(GridListaItens, tableProduto, [this, campo, ordem, texto](platform::TMemTable& t) {
    controle_.PesquisaItens(campo, texto, ordem, t);
  });
}

// Does nothing if the data page already shows. Throws semDados when the list is empty or the
// current PROD_ID is below 1. Text fields fill at once from the current row, and the tab switches
// only after relations and types have loaded.
void TfrmRelacaoItens::Mostra(TState estado, const char* semDados) {
  if (tcRelacaoItens->currentWidget() == tbDados) return;
  auto& t = tableProduto;
  if (t.IsEmpty() || t.FieldByName("PROD_ID").AsInteger() < 1) throw EVORuException(semDados);
  LimpaCamposItem();
  // RecNo counts from 1 and the cell readers from 0, so RecNo 3 reads row 2.
  const int linha = t.RecNo() - 1;
  FProdutoID = TextoDaCelula(t, linha, "PROD_ID");
  edtCodItem->setText(Q(TextoDaCelula(t, linha, "PROD_CODIGO")));
  edtDescricao->setText(Q(TextoDaCelula(t, linha, "PROD_DESCRICAO")));
  edtNCM->setText(Q(TextoDaCelula(t, linha, "PROD_NCM")));
  edtUnidade->setText(Q(TextoDaCelula(t, linha, "PROD_UNIDADE")));
  // The row's TipoItem is read now, so the completion can pick the type of the row that was shown,
  // whatever the list holds by then.
  const int tipo = InteiroDaCelula(t, linha, "TipoItem");
  auto relacoes = std::make_shared<platform::TMemTable>();
  auto tipos = std::make_shared<platform::TMemTable>();
  auto erro = std::make_shared<std::exception_ptr>();
  auto achouTipos = std::make_shared<bool>(false);
  trabalho_.Inicia(
      "aguarde. carregando dados...",
      [this, relacoes, tipos, erro, achouTipos, id = FProdutoID] {
        // Failures are kept in erro instead of escaping the step; the completion clears the fields
        // and reports them, and the page stays on the list.
        try {
          controle_.CarregaRelacionamento(id, *relacoes);
          *achouTipos = controle_.CarregaTiposItem(*tipos);
        } catch (...) {
          *erro = std::current_exception();
        }
      },
      [this, relacoes, tipos, erro, achouTipos, estado, tipo] {
        if (*erro) {
          LimpaCamposItem();
          ui::HandleException(*erro);
          return;
        }
        admin::CopiaTabela(*relacoes, tableRelacionamento);
        admin::CopiaTabela(*tipos, tableTipoItem);
        // The types list is only refilled when CarregaTiposItem answered true; otherwise it keeps
        // its earlier entries.
        if (*achouTipos) {
          PreencheTipos(edtTipoItem, DescricoesDosTipos(tableTipoItem), false);
          EscolheTipo(edtTipoItem, DescricaoDoTipo(tableTipoItem, tipo));
        }
        SetiState(estado);
        tcRelacaoItens->setCurrentWidget(tbDados);
      });
}

void TfrmRelacaoItens::btnVisualizarClick() { Mostra(TState::TVisualizando, "Não há dados para ser exibidos."); }

void TfrmRelacaoItens::btnEditarClick() { Mostra(TState::TEditando, "Não há dados para editar."); }

// When DescartaEdicao declines, the data page and its fields stay as they are.
void TfrmRelacaoItens::btnVoltarClick() {
  if (!DescartaEdicao()) return;
  LimpaCamposItem();
  tcRelacaoItens->setCurrentWidget(tbListagem);
}

TDadosProduto TfrmRelacaoItens::LeCampos() const {
  return TDadosProduto{S(edtCodItem->text()), S(edtDescricao->text()), S(edtNCM->text()), S(edtUnidade->text()),
                       TipoEscolhido(edtTipoItem)};
}

// ValidaItem runs before any step starts, so a failed validation leaves nothing running.
void TfrmRelacaoItens::btnGravarClick() {
  const TDadosProduto d = LeCampos();
  TRelacaoItensControle::ValidaItem(d);
  auto tipos = std::make_shared<platform::TMemTable>();
  // Types are copied on the UI thread into a holder, so the step reads its own copy and not
  // tableTipoItem.
  admin::CopiaTabela(tableTipoItem, *tipos);
  auto ok = std::make_shared<bool>(false);
  trabalho_.Inicia(
      "gravando dados...", [this, d, tipos, ok, id = FProdutoID] { *ok = controle_.GravaItem(id, d, *tipos); },
      [this, ok] {
        // On failure the page stays in editing, with the typed values still there.
        if (!*ok) {
          Erro("Ocorreu um erro ao gravar os dados do produto. ");
          return;
        }
        EncerraEdicao();
        btnVoltarClick();
        // After this step has handed over: the search starts its own.
        QTimer::singleShot(0, this, [this] { btnSearchClick(); });
      });
}

void TfrmRelacaoItens::acDeleteRelacaoFornecedorExecute() {
  auto& t = tableRelacionamento;
  // Does nothing when there is no current row.
  if (t.IsEmpty() || t.RecNo() < 1) return;
  const int linha = t.RecNo() - 1;
  const std::string fornecedor = TextoDaCelula(t, linha, "FORNEC_ID");
  // A row whose FORNEC_ID reads as 0 is skipped, so no delete is sent for it.
  if (InteiroDaCelula(t, linha, "FORNEC_ID") == 0) return;
  const std::string codigo = TextoDaCelula(t, linha, "RELPF_COD_PRODUTO");
  auto ok = std::make_shared<bool>(false);
  auto relacoes = std::make_shared<platform::TMemTable>();
  trabalho_.Oculta(gridFornecedores);
  trabalho_.Inicia(
      "aguarde. excluindo registro.",
      [this, ok, relacoes, fornecedor, codigo, id = FProdutoID] {
        *ok = controle_.ExcluiRelacaoFornecedor(id, fornecedor, codigo);
        // Relations are read again only after a successful delete; on failure the grid keeps its
        // rows and a warning shows.
        if (*ok) controle_.CarregaRelacionamento(id, *relacoes);
      },
      [this, ok, relacoes] {
        if (!*ok) {
          Erro("Erro. Não foi possivel excluir a relação do item com o fornecedor.", ui::TMsgDlgType::mtWarning);
          return;
        }
        admin::CopiaTabela(*relacoes, tableRelacionamento);
      });
}

// The column-order warning always shows first; cancelling the file choice ends things with nothing
// sent.
void TfrmRelacaoItens::btnImportarPlanilhaClick() {
  ui::Dialogs::MessageDlg(
      "Para importação dos itens por planilha, é necessário que as colunas esteja de acordo com sequencia "
      "definida!\rCaso tenha dúvida sobre a sequencia correta, favor entrar em contato com o suporte.",
      ui::TMsgDlgType::mtWarning, {ui::TMsgDlgBtn::mbOK});
  const auto arquivo =
      ui::EscolheArquivo("Importar Planilha", {{"Arquivo Excel 2003", "*.xls"}, {"Arquivos Excel ", "*.xlsx"}});
  if (!arquivo) return;
  auto ok = std::make_shared<bool>(false);
  trabalho_.Inicia(
      "aguarde. gravando arquivo...", [this, ok, arquivo = *arquivo] { *ok = controle_.EnviaPlanilha(arquivo); },
      [ok] {
        // Success only means the file was sent; the message tells the user to check the items
        // again later.
        if (*ok)
          ui::Dialogs::MessageDlg("Seu arquivo foi gravado com sucesso! \rNossos servidores logo irá processar os "
                                  "dados de entrada. Dentro de alguns minutos consulte os itens.",
                                  ui::TMsgDlgType::mtConfirmation, {ui::TMsgDlgBtn::mbOK});
        else
          Erro("Ocorreu um erro ao gravar os dados do produto. ");
      });
}

// Creates the window on first use. perfil is only kept by that first construction, and later
// calls' functions are dropped.
TfrmRelacaoItens& frmRelacaoItens(std::function<const admin::TPerfilUsuario*()> perfil) {
  auto& janela = ui::JanelaDoPrograma<TfrmRelacaoItens>();
  if (!janela) janela = std::make_unique<TfrmRelacaoItens>(std::move(perfil));
  return *janela;
}

void LiberaFrmRelacaoItens() { ui::JanelaDoPrograma<TfrmRelacaoItens>().reset(); }

// A null context or one with no active company throws before any window is made. Any failure while
// creating or opening frees the window and rethrows, so the next call builds a fresh one.
void AbreRelacaoItens(const admin::TDadosBasico* pDadosBasicos,
                      std::function<const admin::TPerfilUsuario*()> perfil, const std::string& copyright) {
  if (!pDadosBasicos) throw EVORuException("Erro.");
  if (pDadosBasicos->EmpresaAtivaID.empty()) throw EVORuException("Ative uma empresa antes de continuar!");
  try {
    auto& janela = frmRelacaoItens(std::move(perfil));
    janela.lblCopyright->setText(Q(copyright));
    janela.ChamaForm(*pDadosBasicos);
  } catch (...) {
    LiberaFrmRelacaoItens();
    throw;
  }
}

}  // namespace itens
