/*
 * The profile register window: a list of the active company's profiles, searched by ID or
 * description, and a data page for editing a profile's name and its per-option rights. Loads and
 * saves go through trabalho_ as a job lambda followed by a completion lambda. The job gets copied
 * values and the raw TPerfilControle pointer; only the completion touches widgets. iState_ and
 * idSelecionado_, set by Novo or Editar, tell the save whether to insert or alter, and which
 * profile.
 */
#include "admin/janelas/Perfil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "admin/ConfirmacaoServidor.h"
#include "admin/GravacaoCentral.h"
#include "admin/janelas/FramePerfil.h"
#include "admin/janelas/ElementosCadastro.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/MemTableModel.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace admin {

namespace {

using ui::Q;
using ui::S;

// The company whose profiles the list showed last (kept across openings).
std::string& EmpresaDaLista() {
  // A function-local static, so it outlives each window; ChamaForm compares it with the active
  // company to decide whether the old list may stay.
  static std::string id;
  return id;
}

const char* const kEstiloPerfil = R"(
QListWidget#ListBoxPerfil { background: #EEF2F8; border: none; }
)";

}  // namespace

TfrmPerfil::TfrmPerfil(std::function<const TPerfilUsuario*()> perfil, QWidget* parent)
    : ui::TForm(parent), perfil_(std::move(perfil)), trabalho_(this) {
  controle_ = std::make_unique<TPerfilControle>(dados_);
  FormCreate();
}

// Waits for running work first, because the job lambdas hold a raw pointer to controle_, which is
// freed with the window.
TfrmPerfil::~TfrmPerfil() { trabalho_.Aguarda(); }

void TfrmPerfil::FormCreate() {
  setObjectName("TfrmPerfil");
  SetCaption("Perfil do Usuário");
  ui::TamanhoInicial(*this, QSize(1000, 700));
  // The menu order makes Menu[0] Novo and Menu[1] Editar. Combo item 0 is ID, which btnSearchClick
  // relies on.
  const TMolduraCadastro m = MontaMoldura(this, 170, {{"btnNovo", "Novo"}, {"btnEditar", "Editar"}},
                                          {"ID", QString::fromUtf8("Descrição")}, "GridLista",
                                          [](QWidget* pai) { return new QComboBox(pai); });
  // Appended, not set, so the shared sheet from MontaMoldura stays.
  setStyleSheet(styleSheet() + kEstiloPerfil);
  lblEmpresaAtiva = m.Titulo;
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  btnSair = m.btnSair;
  btnNovo = m.Menu[0];
  btnEditar = m.Menu[1];
  tcUsuarios = m.Paginas;
  tbListagem = m.tbListagem;
  tbDados = m.tbDados;
  edtCampoPesquisa = m.edtCampoPesquisa;
  // Searches by description unless the user picks ID.
  edtCampoPesquisa->setCurrentIndex(1);
  edtPesquisa = m.edtPesquisa;
  btnSearch = m.btnSearch;
  // The list is sorted by a click on a column's header only.
  m.lblOrdenar->hide();
  m.edtOrdenar->hide();
  GridLista = m.Grade;
  btnGravar = m.btnGravar;
  btnVoltar = m.btnVoltar;
  lblCopyright = m.lblCopyright;
  TransparenciaAoPassar(btnGravar);
  TransparenciaAoPassar(btnVoltar);

  TPerfilControle::DeclaraListaPerfil(tableListaPerfil);
  modelo_ = std::make_unique<ui::MemTableModel>(tableListaPerfil);
  GridLista->setModel(modelo_.get());
  // ID gets 100 pixels; Descrição is the last column and takes the rest.
  PreparaGrade(GridLista, modelo_.get(), {{"PERF_ID", "ID", 100}, {"PERF_DESCRICAO", "Descrição", 500}});

  auto* grupo = new QGroupBox("Perfil ", tbDados);
  auto* vg = new QVBoxLayout(grupo);
  vg->addWidget(new QLabel(QString::fromUtf8("Descrição"), grupo));
  edtDescricao = new QLineEdit(grupo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(50);
  vg->addWidget(edtDescricao);
  vg->addSpacing(8);
  vg->addWidget(new QLabel(QString::fromUtf8("Opções do Sistema"), grupo));
  ListBoxPerfil = new QListWidget(grupo);
  ListBoxPerfil->setObjectName("ListBoxPerfil");
  ListBoxPerfil->setSelectionMode(QAbstractItemView::NoSelection);
  vg->addWidget(ListBoxPerfil, 1);
  // Index 0 puts the group above the Gravar/Voltar row, and stretch 1 lets the option list grow.
  m.Dados->insertWidget(0, grupo, 1);
  // Called after every button exists, since it changes only the buttons present.
  SemBotaoPadrao(this);

  // Typed text turns to upper case.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& texto) {
    const int cursor = edtDescricao->cursorPosition();
    edtDescricao->setText(texto.toUpper());
    edtDescricao->setCursorPosition(cursor);
  });
  connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
  connect(btnSearch, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnSearchClick(); }); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { ui::Tratando([this] { btnSearchClick(); }); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnNovoClick(); }); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnEditarClick(); }); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnGravarClick(); }); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnVoltarClick(); }); });
}

bool TfrmPerfil::ChamaForm(const TDadosBasico& pDadosBasicos) {
  try {
    dados_ = pDadosBasicos;
    // When the company changes, the old list is emptied and the listing page is shown; for the
    // same company the last search stays.
    if (dados_.EmpresaAtivaID != EmpresaDaLista()) {
      EmpresaDaLista() = dados_.EmpresaAtivaID;
      tableListaPerfil.EmptyDataSet();
      tcUsuarios->setCurrentWidget(tbListagem);
    }
    lblEmpresaAtiva->setText(Q(CabecalhoEmpresa(dados_)));
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    const std::string m = e.what();
    // Adds the prefix only when it is missing: "falha" becomes "Erro. falha", and "Erro. falha"
    // passes unchanged.
    throw EVORuException(m.rfind("Erro. ", 0) == 0 ? m : "Erro. " + m);
  }
}

void TfrmPerfil::FormShow() {
  tcUsuarios->setCurrentWidget(tbListagem);
  // No exception for staff of the firm here: only the profile's edit flag counts.
  const bool pode = TPerfilControle::PodeEditar(perfil_ ? perfil_() : nullptr);
  btnNovo->setVisible(pode);
  btnEditar->setVisible(pode);
  btnNovo->setEnabled(true);
  btnEditar->setEnabled(true);
}

// Closing is refused while a load or save is running.
void TfrmPerfil::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

void TfrmPerfil::btnSearchClick() {
  const auto campo = edtCampoPesquisa->currentIndex() == 0 ? TCampoPesquisaPerfil::ID : TCampoPesquisaPerfil::Descricao;
  const std::string texto = S(edtPesquisa->text());
  auto* controle = controle_.get();
  // The field and the text are copied into the job, so the load does not read the widgets.
  trabalho_.CarregaLista(GridLista, tableListaPerfil,
                         [controle, campo, texto](platform::TMemTable& t) { controle->BuscaPerfis(campo, texto, t); });
}

void TfrmPerfil::LimpaTela() {
  edtDescricao->clear();
  ListBoxPerfil->clear();
}

std::vector<TFramePerfil*> TfrmPerfil::Opcoes() const {
  std::vector<TFramePerfil*> out;
  // Rows whose widget is not a TFramePerfil are skipped.
  for (int i = 0; i < ListBoxPerfil->count(); ++i)
    if (auto* f = qobject_cast<TFramePerfil*>(ListBoxPerfil->itemWidget(ListBoxPerfil->item(i)))) out.push_back(f);
  return out;
}

void TfrmPerfil::MontaListaOpcoes(const std::vector<TOpcaoPerfil>& opcoes) {
  // Repainting is held off while rows are added, so the list redraws once.
  ListBoxPerfil->setUpdatesEnabled(false);
  for (const auto& o : opcoes) {
    auto* item = new QListWidgetItem(ListBoxPerfil);
    item->setSizeHint(QSize(500, 60));
    item->setFlags(Qt::ItemIsEnabled);
    auto* frame = new TFramePerfil(ListBoxPerfil);
    frame->SetTag(o.OPP_ID);
    frame->lblDescricaoPerfil->setText(Q(o.OPP_DESCRICAO));
    frame->cbkAcessa->setChecked(o.Acessa);
    frame->cbkEditar->setChecked(o.Editar);
    ListBoxPerfil->setItemWidget(item, frame);
  }
  ListBoxPerfil->setUpdatesEnabled(true);
}

void TfrmPerfil::AbreDados(const std::string& idPerfil, const std::string& descricao) {
  trabalho_.Oculta(ListBoxPerfil);
  idSelecionado_ = idPerfil;
  auto opcoes = std::make_shared<platform::TMemTable>();
  auto dadoPerfil = std::make_shared<platform::TMemTable>();
  auto* controle = controle_.get();
  // The mode is copied now, so the job uses the one chosen by the click.
  const TState estado = iState_;
  trabalho_.Inicia(
      "aguarde. carregando dados...",
      [=] {
        // In insert mode the rights are asked for "-1" instead of a profile id.
        controle->BuscaDireitosPerfil(estado == TState::TInsert ? "-1" : idPerfil, *dadoPerfil);
        controle->BuscaOpcoes(*opcoes);
      },
      [this, opcoes, dadoPerfil, descricao, estado] {
        MontaListaOpcoes(TPerfilControle::MontaListaOpcoes(estado, *opcoes, *dadoPerfil));
        edtDescricao->setText(Q(descricao));
        tcUsuarios->setCurrentWidget(tbDados);
        btnNovo->setEnabled(false);
        btnEditar->setEnabled(false);
      });
}

void TfrmPerfil::btnNovoClick() {
  LimpaTela();
  iState_ = TState::TInsert;
  AbreDados("", "");
}

void TfrmPerfil::btnEditarClick() {
  LimpaTela();
  // Editing needs a current record: an inactive or empty table raises this error and the page does
  // not open.
  if (!tableListaPerfil.Active() || tableListaPerfil.IsEmpty())
    throw EVORuException("Não há dados para serem editados!");
  iState_ = TState::TAlterando;
  AbreDados(tableListaPerfil.FieldByName("PERF_ID").AsString(),
            tableListaPerfil.FieldByName("PERF_DESCRICAO").AsString());
}

void TfrmPerfil::VoltaParaLista() {
  LimpaTela();
  tcUsuarios->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(true);
  btnEditar->setEnabled(true);
}

void TfrmPerfil::btnVoltarClick() {
  // Returns to the list only when DescartaEdicao allows it; otherwise the page stays as typed.
  if (DescartaEdicao()) VoltaParaLista();
}

void TfrmPerfil::btnGravarClick() {
  const std::string descricao = S(edtDescricao->text());
  // A description of blanks only is refused before any work starts.
  if (platform::Trim(descricao).empty()) throw EVORuException("Informe uma descrição para o Perfil.");
  std::vector<TOpcaoPerfil> opcoes;
  for (auto* f : Opcoes()) {
    // Rows with a tag of 0 or less carry no option and are left out.
    if (f->Tag() <= 0) continue;
    TOpcaoPerfil o;
    o.OPP_ID = f->Tag();
    o.OPP_DESCRICAO = S(f->lblDescricaoPerfil->text());
    o.Acessa = f->cbkAcessa->isChecked();
    o.Editar = f->cbkEditar->isChecked();
    opcoes.push_back(o);
  }
  auto resultado = std::make_shared<TResultadoGravacaoPerfil>();
  auto* controle = controle_.get();
  const TState estado = iState_;
  // All values are taken here before the job starts, so edits made during the save do not enter
  // it.
  const std::string id = idSelecionado_;
  trabalho_.Inicia(
      "aguarde. gravando dados...", [=] { *resultado = controle->GravaPerfil(estado, id, descricao, opcoes); },
      [this, resultado] {
        if (!resultado->PerfilGravado) {
          // Nothing was written: the page stays as typed, to save again.
          ui::Dialogs::MessageDlg(ComResposta("Não foi possivel gravar os dados!", resultado->Erros),
                                  ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
          return;
        }
        // From here the profile was written, fully or in part. The page is left and the list is
        // searched again with the current search fields.
        VoltaParaLista();
        if (resultado->Sucesso)
          ui::Dialogs::MessageDlg("Dados gravado com sucesso!", ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        else
          ui::Dialogs::MessageDlg(ComResposta("O perfil foi gravado, mas nem todos os direitos:", resultado->Erros),
                                  ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
        btnSearchClick();
      });
}

}  // namespace admin
