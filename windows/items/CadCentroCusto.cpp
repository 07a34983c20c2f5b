/*
 * Builds and drives the cost-center register window: the list tab searches through the controller
 * into its table, shown by a grid model, and the data tab edits one record that Grava saves as a
 * background step. FormCreate builds every widget from the shared register frame and must run
 * before anything else touches them; ChamaForm sets the company data and FormShow sets the buttons
 * from the user's profile. One window instance lives in the program's registry, created on first
 * request and dropped by LiberaFrmCadCentroCusto.
 */
#include "windows/items/CadCentroCusto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/janelas/ConflitosGravacao.h"
#include "admin/janelas/ElementosCadastro.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/Loading.h"
#include "ui/MemTableGridModel.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace itens {
namespace {

using ui::Q;
using ui::S;

// The choices of the list's search, in their order.
TSituacaoPesquisaCC SituacaoEscolhida(const QComboBox* c) {
  switch (c->currentIndex()) {
    case 0:
      return TSituacaoPesquisaCC::Todos;
    case 2:
      return TSituacaoPesquisaCC::Inativo;
    default:
      return TSituacaoPesquisaCC::Ativo;
  }
}
// Index 1 means description and any other index means code; the same mapping serves both the
// search field and the sort field.
TCampoPesquisaCC CampoEscolhido(const QComboBox* c) {
  return c->currentIndex() == 1 ? TCampoPesquisaCC::Descricao : TCampoPesquisaCC::Codigo;
}

}  // namespace

TfrmCadCentroCusto::TfrmCadCentroCusto(admin::TLigacaoCadastro ligacao, QWidget* parent)
    : ui::TForm(parent), ligacao_(std::move(ligacao)), trabalho_(this) {
  FormCreate();
}

// Waits for a running step before the members its callbacks reach through this are destroyed.
TfrmCadCentroCusto::~TfrmCadCentroCusto() { trabalho_.Aguarda(); }

void TfrmCadCentroCusto::FormCreate() {
  setObjectName("TfrmCadCentroCusto");
  SetCaption("Cadastro de Centro de Custo");
  ui::TamanhoInicial(*this, QSize(1100, 680));
  const admin::TMolduraCadastro m =
      admin::MontaMoldura(this, 170, {{"btnNovo", "Novo"}, {"btnEditar", "Editar"}, {"btnExcluir", "Excluir"}},
                          {"Código", "Descrição"}, "GridListaCentroCusto",
                          [](QWidget* pai) { return new QComboBox(pai); });
  lblEmpresaAtiva = m.Titulo;
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  btnSair = m.btnSair;
  btnNovo = m.Menu[0];
  btnEditar = m.Menu[1];
  btnExcluir = m.Menu[2];
  // Hidden, though FormShow still sets its enabled state along with the other menu buttons.
  btnExcluir->hide();
  tcCentroCusto = m.Paginas;
  tcCentroCusto->setObjectName("tcCentroCusto");
  tbListagem = m.tbListagem;
  tbDados = m.tbDados;
  edtCampoPesquisa = m.edtCampoPesquisa;
  edtPesquisa = m.edtPesquisa;
  btnSearch = m.btnSearch;
  edtOrdenar = m.edtOrdenar;
  GridListaCentroCusto = m.Grade;
  btnGravar = m.btnGravar;
  btnVoltar = m.btnVoltar;
  lblCopyright = m.lblCopyright;

  // The situation choice goes first in the search bar.
  edtSituacaoPesquisa = new QComboBox(tbListagem);
  edtSituacaoPesquisa->setObjectName("edtSituacaoPesquisa");
  edtSituacaoPesquisa->addItems({"Todos", "Ativo", "Inativo"});
  // Index 1 is Ativo, so a first search lists active cost centers only.
  edtSituacaoPesquisa->setCurrentIndex(1);
  // The situation choice is added only when the frame's first layout item is a horizontal layout;
  // inserting both at 0 puts the label first, then the combo, with a 12-pixel gap at position 2.
  if (auto* barra = qobject_cast<QHBoxLayout*>(tbListagem->layout()->itemAt(0)->layout())) {
    barra->insertWidget(0, edtSituacaoPesquisa);
    barra->insertWidget(0, new QLabel(QString::fromUtf8("Situação"), tbListagem));
    barra->insertSpacing(2, 12);
  }

  modelo_ = std::make_unique<ui::MemTableGridModel>(controle_.tableListaCentroCusto);
  admin::PreparaGrade(GridListaCentroCusto, modelo_.get(),
                      {{"CC_SITUACAO", "Situação", 80},
                       {"CC_CODIGO", "Código", 160},
                       {"CC_DESCRICAO", "Descrição Centro Custo", 480},
                       {"CC_DATA_CADASTRO", "Data de Cadastro", 160}});
  // Column 3 is CC_DATA_CADASTRO in the column order given just above, shown as date and time.
  modelo_->SetFormato(3, ui::MemTableGridModel::TFormato::DataHora);

  admin::TGrupoCampos grupo(tbDados, m.Dados, " Dados do Centro de Custo ");
  grupo.Grupo()->setMaximumWidth(720);
  edtID = new QLineEdit;
  edtID->setObjectName("edtID");
  edtID->setReadOnly(true);
  edtID->setMaximumWidth(160);
  grupo.Campo("ID", edtID);
  edtCodigo = new QLineEdit;
  edtCodigo->setObjectName("edtCodigo");
  edtCodigo->setMaxLength(20);
  edtCodigo->setMaximumWidth(260);
  admin::EmMaiusculas(edtCodigo);
  grupo.Campo("Código", edtCodigo);
  edtDescricao = new QLineEdit;
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(200);
  grupo.Campo("Descrição", edtDescricao);
  edtSituacao = new QComboBox;
  edtSituacao->setObjectName("edtSituacao");
  edtSituacao->addItems({"Ativo", "Inativo"});
  edtSituacao->setMaximumWidth(200);
  grupo.Campo("Situação", edtSituacao);
  m.Dados->addStretch();

  admin::SemBotaoPadrao(this);
  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  // Starts with empty fields and Ativo chosen in the data tab.
  LimpaCampos();
}

bool TfrmCadCentroCusto::ChamaForm(const admin::TDadosBasico& pDadosBasicos) {
  return admin::AbreJanelaMantida(this, [&] {
    controle_.SetDadosBasicos(pDadosBasicos);
    // Only a company change empties the cached list and returns to the list tab; reopening for the
    // same company keeps the last search on screen.
    if (controle_.TrocaEmpresa()) {
      controle_.tableListaCentroCusto.EmptyDataSet();
      tcCentroCusto->setCurrentWidget(tbListagem);
    }
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
  });
}

void TfrmCadCentroCusto::FormShow() {
  tcCentroCusto->tabBar()->hide();
  tcCentroCusto->setCurrentWidget(tbListagem);
  // PerfilUsuario is an optional callback; without it the permission check receives a null
  // profile.
  const admin::TPerfilUsuario* perfil = ligacao_.PerfilUsuario ? ligacao_.PerfilUsuario() : nullptr;
  const bool pode = TCadCentroCustoControle::PodeEditar(controle_.DadosBasicos(), perfil);
  btnNovo->setEnabled(pode);
  btnEditar->setEnabled(pode);
  btnExcluir->setEnabled(pode);
}

void TfrmCadCentroCusto::FormCloseQuery(bool& canClose) {
  // The overlay covers the window while a step runs; it closes afterwards.
  canClose = !trabalho_.EmExecucao();
}

void TfrmCadCentroCusto::btnSairClick() { close(); }

void TfrmCadCentroCusto::Toast(const std::string& msg, bool sucesso) {
  ui::TLoading::ToastMessage(this, msg, Qt::AlignTop, sucesso ? 0xFF06BE58 : 0xFFF83939, 0xFFF9F9F9, 5);
}

// True goes back to the list and enables Novo and Editar; false, used while the data tab is open,
// disables them so another edit cannot start over the current one.
void TfrmCadCentroCusto::Habilita(bool lista) {
  if (lista) tcCentroCusto->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(lista);
  btnEditar->setEnabled(lista);
}

void TfrmCadCentroCusto::LimpaCampos() {
  edtID->clear();
  edtCodigo->clear();
  edtDescricao->clear();
  edtSituacao->setCurrentIndex(0);
}

TCentroCusto TfrmCadCentroCusto::LeCampos() const {
  // The situation is true only for index 0 (Ativo), the same mapping CarregaCampos uses when it
  // fills the combo.
  return {S(edtID->text()), S(edtCodigo->text()), S(edtDescricao->text()), edtSituacao->currentIndex() == 0};
}

void TfrmCadCentroCusto::CarregaCampos(const TCentroCusto& c) {
  edtID->setText(Q(c.Id));
  edtCodigo->setText(Q(c.Codigo));
  edtDescricao->setText(Q(c.Descricao));
  edtSituacao->setCurrentIndex(c.Ativo ? 0 : 1);
}

void TfrmCadCentroCusto::btnSearchClick() {
  // The choices are read now and captured by value, so the query runs with what was on screen at
  // the click.
  const auto situacao = SituacaoEscolhida(edtSituacaoPesquisa);
  const auto campo = CampoEscolhido(edtCampoPesquisa);
  const auto ordem = CampoEscolhido(edtOrdenar);
  const std::string texto = S(edtPesquisa->text());
  trabalho_.CarregaLista(GridListaCentroCusto, controle_.tableListaCentroCusto,
                         [this, situacao, campo, texto, ordem](platform::TMemTable& t) {
                           controle_.PesquisaCentroCusto(t, situacao, campo, texto, ordem);
                         });
}

void TfrmCadCentroCusto::btnNovoClick() {
  LimpaCampos();
  controle_.iState = admin::TState::TInsert;
  Habilita(false);
  tcCentroCusto->setCurrentWidget(tbDados);
  edtCodigo->setFocus();
}

void TfrmCadCentroCusto::btnEditarClick() {
  TCentroCusto c;
  try {
    // The controller supplies the record for the selected row; when it cannot, a red toast shows
    // and the form stays on the list.
    c = controle_.CarregaCampos();
  } catch (const std::exception& e) {
    Toast(e.what(), false);
    return;
  }
  LimpaCampos();
  controle_.iState = admin::TState::TAlterando;
  CarregaCampos(c);
  Habilita(false);
  tcCentroCusto->setCurrentWidget(tbDados);
}

void TfrmCadCentroCusto::btnGravarClick() {
  const TCentroCusto c = LeCampos();
  try {
    // Validation runs before any step starts; a rejected record stays on screen with its message.
    TCadCentroCustoControle::ValidaGravacao(c);
  } catch (const std::exception& e) {
    Toast(e.what(), false);
    return;
  }
  // An empty decision marks the first attempt, before any conflict has been shown to the user.
  Grava(c, {});
}

void TfrmCadCentroCusto::Grava(const TCentroCusto& c, const admin::TDecisaoConflitos& decisao) {
  // Shared so that the step, which fills it, and the completion, which reads it, see the same
  // result.
  auto gravado = std::make_shared<admin::TResultadoGravacao>();
  trabalho_.Inicia(
      "aguarde. gravando dados...", [this, c, decisao, gravado] { *gravado = controle_.Grava(c, decisao); },
      [this, c, gravado] {
        if (!gravado->Conflitos.empty()) {
          // Another workstation changed some of these fields meanwhile:
          // nothing was written, the user chooses (or keeps typing).
          if (auto resposta = admin::PerguntaSobreConflitos(gravado->Conflitos, ApresentacaoCentroCusto()))
            Grava(c, *resposta);
          return;
        }
        if (!gravado->Ok) {
          // The typed data stays for another try.
          Toast("OCORREU EU ERRO AO GRAVAR OS DADOS. ", false);
          return;
        }
        // Nothing of the user's changed: nothing was written, and no "gravado".
        Toast(gravado->SemAlteracoes ? "NENHUMA ALTERAÇÃO A GRAVAR: O CENTRO DE CUSTO CONTINUA COMO ESTAVA."
                                     : "DADOS GRAVADO COM SUCESSO!",
              true);
        LimpaCampos();
        Habilita(true);
        // Queued on a zero timer so the list reload starts after this completion callback has
        // returned.
        QTimer::singleShot(0, this, [this] { btnSearchClick(); });
      });
}

void TfrmCadCentroCusto::btnVoltarClick() {
  // When DescartaEdicao refuses, the edited data stays in the data tab.
  if (!DescartaEdicao()) return;
  LimpaCampos();
  Habilita(true);
}

TfrmCadCentroCusto& frmCadCentroCusto(const admin::TLigacaoCadastro& ligacao) {
  auto& janela = ui::JanelaDoPrograma<TfrmCadCentroCusto>();
  // Built once, with the first ligacao; later calls return the same window and ignore the ligacao
  // they pass.
  if (!janela) janela = std::make_unique<TfrmCadCentroCusto>(ligacao);
  return *janela;
}

// Destroys the window, whose destructor waits for any running step; the next frmCadCentroCusto
// call builds a new one.
void LiberaFrmCadCentroCusto() { ui::JanelaDoPrograma<TfrmCadCentroCusto>().reset(); }

}  // namespace itens
