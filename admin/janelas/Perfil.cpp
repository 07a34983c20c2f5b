#include "admin/janelas/Perfil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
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
#include "admin/janelas/MolduraJanela.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/MemTableModel.h"

namespace admin {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& q) { return q.toStdString(); }

template <class F>
void Trata(F&& f) {
  try {
    f();
  } catch (...) {
    ui::HandleException(std::current_exception());
  }
}

// The company whose profiles the list showed last (kept across openings).
std::string& EmpresaDaLista() {
  static std::string id;
  return id;
}

const char* const kEstiloPerfil = R"(
QFrame#menuLateral { background: #FFFFFF; border-right: 1px solid #D5DCE8; }
QFrame#menuLateral QPushButton { text-align: left; padding: 12px 10px; border: none; border-radius: 8px;
  background: #F2F5FA; color: #192845; font-weight: bold; }
QFrame#menuLateral QPushButton:disabled { color: #A7B0BF; background: #F7F8FA; }
QListWidget#ListBoxPerfil { background: #EEF2F8; border: none; }
)";

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* classe) {
  auto* b = new QPushButton(QString::fromUtf8(texto), pai);
  b->setObjectName(nome);
  if (classe) b->setProperty("class", classe);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

TfrmPerfil::TfrmPerfil(std::function<const TPerfilUsuario*()> perfil, QWidget* parent)
    : ui::TForm(parent), perfil_(std::move(perfil)), trabalho_(this) {
  controle_ = std::make_unique<TPerfilControle>(dados_);
  FormCreate();
}

TfrmPerfil::~TfrmPerfil() { trabalho_.Aguarda(); }

void TfrmPerfil::FormCreate() {
  setObjectName("TfrmPerfil");
  SetCaption("Perfil do Usuário");
  resize(1000, 700);
  const TMolduraJanela m = MontaMolduraJanela(this);
  setStyleSheet(styleSheet() + kEstiloPerfil);
  lblEmpresaAtiva = m.lblEmpresaAtiva;
  btnSair = m.btnSair;
  lblCopyright = m.lblCopyright;
  m.Corpo->setContentsMargins(0, 0, 0, 0);

  auto* corpo = new QHBoxLayout;
  corpo->setSpacing(0);
  auto* lateral = new QFrame(this);
  lateral->setObjectName("menuLateral");
  lateral->setFixedWidth(170);
  auto* vm = new QVBoxLayout(lateral);
  vm->setContentsMargins(12, 16, 12, 16);
  btnNovo = Botao(lateral, "btnNovo", "Novo", nullptr);
  btnEditar = Botao(lateral, "btnEditar", "Editar", nullptr);
  vm->addWidget(btnNovo);
  vm->addWidget(btnEditar);
  vm->addStretch();
  corpo->addWidget(lateral);

  tcUsuarios = new QTabWidget(this);
  tcUsuarios->setObjectName("tcUsuarios");
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setDocumentMode(true);

  tbListagem = new QWidget;
  tbListagem->setObjectName("tbListagem");
  auto* vl = new QVBoxLayout(tbListagem);
  vl->setContentsMargins(16, 16, 16, 16);
  auto* busca = new QHBoxLayout;
  busca->addWidget(new QLabel("Pesquisar", tbListagem));
  edtCampoPesquisa = new QComboBox(tbListagem);
  edtCampoPesquisa->setObjectName("edtCampoPesquisa");
  edtCampoPesquisa->addItems({"ID", QString::fromUtf8("Descrição")});
  edtCampoPesquisa->setCurrentIndex(1);
  busca->addWidget(edtCampoPesquisa);
  edtPesquisa = new QLineEdit(tbListagem);
  edtPesquisa->setObjectName("edtPesquisa");
  edtPesquisa->setPlaceholderText("Digite para pessquisa!");
  busca->addWidget(edtPesquisa, 1);
  btnSearch = Botao(tbListagem, "btnSearch", "Pesquisar", "acao");
  busca->addWidget(btnSearch);
  vl->addLayout(busca);
  TPerfilControle::DeclaraListaPerfil(tableListaPerfil);
  modelo_ = std::make_unique<ui::MemTableModel>(tableListaPerfil);
  modelo_->SetColumns({{"PERF_ID", "ID"}, {"PERF_DESCRICAO", "Descrição"}});
  GridLista = new QTableView(tbListagem);
  GridLista->setObjectName("GridLista");
  GridLista->setModel(modelo_.get());
  GridLista->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridLista->setSelectionMode(QAbstractItemView::SingleSelection);
  GridLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridLista->setAlternatingRowColors(true);
  GridLista->verticalHeader()->hide();
  GridLista->horizontalHeader()->resizeSection(0, 100);
  GridLista->horizontalHeader()->resizeSection(1, 500);
  GridLista->horizontalHeader()->setSectionsClickable(true);
  ui::BindTableView(*GridLista, *modelo_);
  vl->addWidget(GridLista, 1);
  tcUsuarios->addTab(tbListagem, "Listagem");

  tbDados = new QWidget;
  tbDados->setObjectName("tbDados");
  auto* vd = new QVBoxLayout(tbDados);
  vd->setContentsMargins(16, 16, 16, 16);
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
  vd->addWidget(grupo, 1);
  auto* acoes = new QHBoxLayout;
  acoes->addStretch();
  btnGravar = Botao(tbDados, "btnGravar", "Gravar", "acao");
  btnVoltar = Botao(tbDados, "btnVoltar", "Voltar", "secundaria");
  acoes->addWidget(btnVoltar);
  acoes->addWidget(btnGravar);
  vd->addLayout(acoes);
  tcUsuarios->addTab(tbDados, "Dados");
  corpo->addWidget(tcUsuarios, 1);
  m.Corpo->addLayout(corpo, 1);

  for (QPushButton* b : {btnNovo, btnEditar, btnGravar, btnVoltar}) OpacidadeAoPassar(b, 0.2);

  // Typed text turns to upper case.
  connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& texto) {
    const int cursor = edtDescricao->cursorPosition();
    edtDescricao->setText(texto.toUpper());
    edtDescricao->setCursorPosition(cursor);
  });
  connect(btnSearch, &QPushButton::clicked, this, [this] { Trata([this] { btnSearchClick(); }); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { Trata([this] { btnSearchClick(); }); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { Trata([this] { btnNovoClick(); }); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { Trata([this] { btnEditarClick(); }); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { Trata([this] { btnGravarClick(); }); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { Trata([this] { btnVoltarClick(); }); });
  connect(GridLista->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { GridListaHeaderClick(c); });
}

bool TfrmPerfil::ChamaForm(const TDadosBasico& pDadosBasicos) {
  try {
    dados_ = pDadosBasicos;
    if (dados_.EmpresaAtivaID != EmpresaDaLista()) {
      EmpresaDaLista() = dados_.EmpresaAtivaID;
      tableListaPerfil.EmptyDataSet();
      tcUsuarios->setCurrentWidget(tbListagem);
    }
    lblEmpresaAtiva->setText(Q(CabecalhoEmpresaAtiva(dados_)));
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    const std::string m = e.what();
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

void TfrmPerfil::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

void TfrmPerfil::btnSearchClick() {
  const auto campo = edtCampoPesquisa->currentIndex() == 0 ? TCampoPesquisaPerfil::ID : TCampoPesquisaPerfil::Descricao;
  const std::string texto = S(edtPesquisa->text());
  auto* controle = controle_.get();
  trabalho_.CarregaLista(GridLista, tableListaPerfil,
                         [controle, campo, texto](platform::TMemTable& t) { controle->BuscaPerfis(campo, texto, t); });
}

void TfrmPerfil::GridListaHeaderClick(int coluna) {
  const auto* campo = modelo_->FieldAt(coluna);
  if (!campo) return;
  tableListaPerfil.DisableControls();
  tableListaPerfil.SetIndexFieldNames(campo->FieldName());
  tableListaPerfil.EnableControls();
}

void TfrmPerfil::LimpaTela() {
  edtDescricao->clear();
  ListBoxPerfil->clear();
}

std::vector<TFramePerfil*> TfrmPerfil::Opcoes() const {
  std::vector<TFramePerfil*> out;
  for (int i = 0; i < ListBoxPerfil->count(); ++i)
    if (auto* f = qobject_cast<TFramePerfil*>(ListBoxPerfil->itemWidget(ListBoxPerfil->item(i)))) out.push_back(f);
  return out;
}

void TfrmPerfil::MontaListaOpcoes(const std::vector<TOpcaoPerfil>& opcoes) {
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
  ListBoxPerfil->hide();
  idSelecionado_ = idPerfil;
  auto opcoes = std::make_shared<platform::TMemTable>();
  auto dadoPerfil = std::make_shared<platform::TMemTable>();
  auto* controle = controle_.get();
  const TState estado = iState_;
  trabalho_.Inicia(
      "aguarde. carregando dados...",
      [=] {
        controle->BuscaDireitosPerfil(estado == TState::TInsert ? "-1" : idPerfil, *dadoPerfil);
        controle->BuscaOpcoes(*opcoes);
      },
      [this, opcoes, dadoPerfil, descricao, estado] {
        MontaListaOpcoes(TPerfilControle::MontaListaOpcoes(estado, *opcoes, *dadoPerfil));
        edtDescricao->setText(Q(descricao));
        tcUsuarios->setCurrentWidget(tbDados);
        btnNovo->setEnabled(false);
        btnEditar->setEnabled(false);
        ListBoxPerfil->show();
      });
}

void TfrmPerfil::btnNovoClick() {
  LimpaTela();
  iState_ = TState::TInsert;
  AbreDados("", "");
}

void TfrmPerfil::btnEditarClick() {
  LimpaTela();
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

void TfrmPerfil::btnVoltarClick() { VoltaParaLista(); }

void TfrmPerfil::btnGravarClick() {
  const std::string descricao = S(edtDescricao->text());
  if (platform::Trim(descricao).empty()) throw EVORuException("Informe uma descrição para o Perfil.");
  std::vector<TOpcaoPerfil> opcoes;
  for (auto* f : Opcoes()) {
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
