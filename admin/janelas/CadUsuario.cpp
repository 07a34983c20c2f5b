#include "admin/janelas/CadUsuario.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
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

#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "platform/Text.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/MemTableModel.h"

namespace admin {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QDate DataDe(platform::TDateTime v) {
  int a, m, d;
  platform::DecodeDate(v, a, m, d);
  return QDate(a, m, d);
}

const QDate kSemData(1900, 1, 1);

}  // namespace

TfrmCadUsuario::TfrmCadUsuario(TLigacaoCadastro ligacao, QWidget* parent)
    : ui::TForm(parent), ligacao_(std::move(ligacao)), trabalho_(this) {
  FormCreate();
}

TfrmCadUsuario::~TfrmCadUsuario() { trabalho_.Aguarda(); }

void TfrmCadUsuario::FormCreate() {
  setObjectName("TfrmCadUsuario");
  SetCaption("Cadastro de Usuários");
  setStyleSheet(kEstiloCadastro);
  resize(1200, 720);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* topo = new QFrame(this);
  topo->setObjectName("barraTopo");
  auto* ht = new QHBoxLayout(topo);
  ht->setContentsMargins(16, 10, 16, 10);
  lblEmpresaAtiva = new QLabel(topo);
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  lblEmpresaAtiva->setTextFormat(Qt::PlainText);
  ht->addWidget(lblEmpresaAtiva, 1);
  btnSair = new QPushButton("Sair", topo);
  btnSair->setObjectName("btnSair");
  ht->addWidget(btnSair);
  raiz->addWidget(topo);

  auto* corpo = new QHBoxLayout;
  corpo->setSpacing(0);
  auto* menu = new QFrame(this);
  menu->setObjectName("menuLateral");
  menu->setFixedWidth(190);
  auto* vm = new QVBoxLayout(menu);
  vm->setContentsMargins(12, 16, 12, 16);
  btnNovo = new QPushButton("Novo", menu);
  btnNovo->setObjectName("btnNovo");
  btnEditar = new QPushButton("Editar", menu);
  btnEditar->setObjectName("btnEditar");
  for (auto* b : {btnNovo, btnEditar}) {
    vm->addWidget(b);
    TransparenciaAoPassar(b);
  }
  vm->addStretch();
  corpo->addWidget(menu);

  tcUsuarios = new QTabWidget(this);
  tcUsuarios->setObjectName("tcUsuarios");
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setDocumentMode(true);

  // List page.
  tbListagem = new QWidget;
  auto* vl = new QVBoxLayout(tbListagem);
  vl->setContentsMargins(16, 16, 16, 16);
  auto* busca = new QHBoxLayout;
  busca->addWidget(new QLabel("Pesquisar", tbListagem));
  edtCampoPesquisa = new QComboBox(tbListagem);
  edtCampoPesquisa->setObjectName("edtCampoPesquisa");
  edtCampoPesquisa->addItems({"Nome", "E-Mail"});
  busca->addWidget(edtCampoPesquisa);
  edtPesquisa = new QLineEdit(tbListagem);
  edtPesquisa->setObjectName("edtPesquisa");
  edtPesquisa->setPlaceholderText("Digite para pessquisa!");
  busca->addWidget(edtPesquisa, 1);
  btnSearch = new QPushButton("Pesquisar", tbListagem);
  btnSearch->setObjectName("btnSearch");
  busca->addWidget(btnSearch);
  busca->addSpacing(16);
  busca->addWidget(new QLabel("Ordernar", tbListagem));
  edtOrdenar = new QComboBox(tbListagem);
  edtOrdenar->setObjectName("edtOrdenar");
  edtOrdenar->addItems({"Nome", "E-Mail"});
  busca->addWidget(edtOrdenar);
  vl->addLayout(busca);
  GridListaUsuarios = new QTableView(tbListagem);
  GridListaUsuarios->setObjectName("GridListaUsuarios");
  modelo_ = std::make_unique<ui::MemTableModel>(controle_.tbListaUsuario);
  PreparaGrade(GridListaUsuarios, modelo_.get(),
               {{"CTUSU_SITUACAO", "Situação", 80},
                {"CTUSU_ID", "ID", 100},
                {"CTUSU_EMAIL", "E-Mail", 350},
                {"CTUSU_NOME", "Nome", 450}});
  vl->addWidget(GridListaUsuarios, 1);
  tcUsuarios->addTab(tbListagem, "Listagem");

  // Data page.
  tbDados = new QWidget;
  auto* vd = new QVBoxLayout(tbDados);
  vd->setContentsMargins(16, 16, 16, 16);
  auto* acoes = new QHBoxLayout;
  btnGravar = new QPushButton("Gravar", tbDados);
  btnGravar->setObjectName("btnGravar");
  btnVoltar = new QPushButton("Voltar", tbDados);
  btnVoltar->setObjectName("btnVoltar");
  acoes->addWidget(btnGravar);
  acoes->addWidget(btnVoltar);
  acoes->addStretch();
  vd->addLayout(acoes);
  auto* grupo = new QGroupBox(QString::fromUtf8(" Dados do Usuário "), tbDados);
  auto* g = new QGridLayout(grupo);
  g->setHorizontalSpacing(12);
  int linha = 0;
  auto campo = [&](const char* rotulo, QWidget* w, QLabel** lbl = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(rotulo), grupo);
    g->addWidget(l, linha, 0);
    g->addWidget(w, linha, 1);
    if (lbl) *lbl = l;
    ++linha;
  };
  edtID = new QLineEdit(grupo);
  edtID->setObjectName("edtID");
  edtID->setReadOnly(true);
  edtID->setMaximumWidth(160);
  campo("ID", edtID);
  edtNome = new QLineEdit(grupo);
  edtNome->setObjectName("edtNome");
  edtNome->setMaxLength(40);
  connect(edtNome, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtNome->cursorPosition();
    edtNome->setText(t.toUpper());
    edtNome->setCursorPosition(pos);
  });
  campo("Nome", edtNome);
  edtEmail = new QLineEdit(grupo);
  edtEmail->setObjectName("edtEmail");
  edtEmail->setMaxLength(100);
  campo("E-Mail", edtEmail);
  edtSenha = new QLineEdit(grupo);
  edtSenha->setObjectName("edtSenha");
  edtSenha->setMaxLength(40);
  BotaoRevelarSenha(edtSenha);
  campo("Senha", edtSenha, &lblSenha);
  lblSenha->setObjectName("lblSenha");
  edtConfirmaSenha = new QLineEdit(grupo);
  edtConfirmaSenha->setObjectName("edtConfirmaSenha");
  edtConfirmaSenha->setMaxLength(40);
  BotaoRevelarSenha(edtConfirmaSenha);
  campo("Confirme sua senha", edtConfirmaSenha, &lblCOnfirmaSenha);
  lblCOnfirmaSenha->setObjectName("lblCOnfirmaSenha");
  edtSituacao = new QComboBox(grupo);
  edtSituacao->setObjectName("edtSituacao");
  edtSituacao->addItems({"Ativo", "Inativo"});
  edtSituacao->setMaximumWidth(200);
  campo("Situação", edtSituacao);
  edtPerfil = new QComboBox(grupo);
  edtPerfil->setObjectName("edtPerfil");
  edtPerfil->setMaximumWidth(360);
  campo("Perfil Usuario", edtPerfil);
  // Kept hidden: they take part in loading and saving only.
  edtDataAcesso = new QDateEdit(grupo);
  edtDataAcesso->setObjectName("edtDataAcesso");
  edtDataAcesso->setMinimumDate(kSemData);
  edtDataAcesso->setSpecialValueText(" ");
  edtDataAcesso->setDisplayFormat("dd/MM/yyyy");
  edtDataAcesso->hide();
  cbkArquivosDigitais = new QCheckBox(
      QString::fromUtf8("E - documentos  (Visualiza apenas arquivos enviados pelo usuário)"), grupo);
  cbkArquivosDigitais->setObjectName("cbkArquivosDigitais");
  cbkArquivosDigitais->hide();
  g->setColumnStretch(1, 1);
  grupo->setMaximumWidth(720);
  vd->addWidget(grupo);
  vd->addStretch();
  tcUsuarios->addTab(tbDados, "Dados");
  corpo->addWidget(tcUsuarios, 1);
  raiz->addLayout(corpo, 1);

  lblCopyright = new QLabel(this);
  lblCopyright->setObjectName("lblCopyright");
  lblCopyright->setContentsMargins(16, 6, 16, 6);
  raiz->addWidget(lblCopyright);

  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  LimpaCampos();
}

bool TfrmCadUsuario::ChamaForm(const TDadosBasico& pDadosBasicos) {
  try {
    controle_.SetDadosBasicos(pDadosBasicos);
    if (controle_.TrocaEmpresa()) {
      controle_.tbListaUsuario.EmptyDataSet();
      tcUsuarios->setCurrentWidget(tbListagem);
    }
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
    show();
    raise();
    activateWindow();
    return true;
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

bool TfrmCadUsuario::ChamaForm(const TDadosBasico& pDadosBasicos, bool iDestroy) {
  (void)iDestroy;
  try {
    controle_.SetDadosBasicos(pDadosBasicos);
    controle_.TrocaEmpresa();
    tcUsuarios->setCurrentWidget(tbListagem);
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void TfrmCadUsuario::FormShow() {
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(false);
  btnEditar->setEnabled(false);
  const TPerfilUsuario* perfil = ligacao_.PerfilUsuario ? ligacao_.PerfilUsuario() : nullptr;
  const bool pode = TCadUsuarioControle::PodeEditar(controle_.DadosBasicos(), perfil);
  btnNovo->setEnabled(pode);
  btnEditar->setEnabled(pode);
}

void TfrmCadUsuario::FormCloseQuery(bool& canClose) {
  // The overlay covers the window while a step runs; it closes afterwards.
  canClose = !trabalho_.EmExecucao();
}

void TfrmCadUsuario::FormClose() { controle_.tbListaUsuario.EmptyDataSet(); }

void TfrmCadUsuario::btnSairClick() { close(); }

void TfrmCadUsuario::Habilita(bool lista) {
  if (lista) tcUsuarios->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(lista);
  btnEditar->setEnabled(lista);
}

void TfrmCadUsuario::LimpaCampos() {
  edtID->clear();
  edtNome->clear();
  edtEmail->clear();
  edtSenha->clear();
  edtConfirmaSenha->clear();
  edtSituacao->setCurrentIndex(0);
  edtDataAcesso->setDate(kSemData);
}

TDadosUsuario TfrmCadUsuario::LeCampos() const {
  TDadosUsuario d;
  d.ID = S(edtID->text());
  d.Nome = S(edtNome->text());
  d.Email = S(edtEmail->text());
  d.EmailHabilitado = edtEmail->isEnabled();
  d.Senha = S(edtSenha->text());
  d.ConfirmaSenha = S(edtConfirmaSenha->text());
  d.Ativo = edtSituacao->currentIndex() == 0;
  d.Perfil = edtPerfil->currentIndex() >= 0 ? S(edtPerfil->currentText()) : std::string();
  const QDate data = edtDataAcesso->date();
  d.DataAcesso = data == kSemData ? 0 : platform::EncodeDate(data.year(), data.month(), data.day());
  d.ArquivosDigitais = cbkArquivosDigitais->isChecked();
  return d;
}

void TfrmCadUsuario::MostraCampos(const TDadosUsuario& d) {
  edtID->setText(Q(d.ID));
  edtNome->setText(Q(d.Nome));
  edtEmail->setText(Q(d.Email));
  edtEmail->setEnabled(d.EmailHabilitado);
  edtSenha->setText(Q(d.Senha));
  edtConfirmaSenha->setText(Q(d.ConfirmaSenha));
  edtSituacao->setCurrentIndex(d.Ativo ? 0 : 1);
  edtDataAcesso->setDate(d.DataAcesso == 0 ? kSemData : DataDe(d.DataAcesso));
  cbkArquivosDigitais->setChecked(d.ArquivosDigitais);
  if (!d.Perfil.empty()) {
    const int i = edtPerfil->findText(Q(d.Perfil));
    if (i >= 0) edtPerfil->setCurrentIndex(i);
  }
}

void TfrmCadUsuario::CarregaComboPerfil() {
  edtPerfil->clear();
  for (const auto& nome : controle_.CarregaComboPerfil()) edtPerfil->addItem(Q(nome));
  edtPerfil->setCurrentIndex(-1);
}

void TfrmCadUsuario::AplicaRegraSenha(bool enderecoNovo) {
  const bool visivel = controle_.SenhaVisivel(S(edtEmail->text()), enderecoNovo);
  for (QWidget* w : {static_cast<QWidget*>(lblSenha), static_cast<QWidget*>(edtSenha),
                     static_cast<QWidget*>(lblCOnfirmaSenha), static_cast<QWidget*>(edtConfirmaSenha)})
    w->setVisible(visivel);
}

void TfrmCadUsuario::MostraDados() {
  btnNovo->setEnabled(false);
  btnEditar->setEnabled(false);
  tcUsuarios->setCurrentWidget(tbDados);
}

void TfrmCadUsuario::btnSearchClick() {
  const auto campo = edtCampoPesquisa->currentIndex() == 1 ? TCampoPesquisaUsuario::Email : TCampoPesquisaUsuario::Nome;
  const std::string texto = S(edtPesquisa->text());
  const int ordem = edtOrdenar->currentIndex();
  auto lido = std::make_shared<platform::TMemTable>();
  GridListaUsuarios->hide();
  const bool iniciado = trabalho_.Inicia(
      "aguarde. carregando dados...", [this, lido, campo, texto, ordem] { controle_.getDados(*lido, campo, texto, ordem); },
      [this, lido] {
        CopiaTabela(*lido, controle_.tbListaUsuario);
        GridListaUsuarios->show();
      });
  if (!iniciado) GridListaUsuarios->show();
}

void TfrmCadUsuario::btnNovoClick() {
  LimpaCampos();
  const auto digitado = ui::InputQuery("Informe o E-mail do usuário.", "E-Mail do usuário.");
  if (!digitado) return;  // cancelled: nothing to do
  const std::string email = TCadUsuarioControle::ValidaEmailNovo(*digitado);
  controle_.iState = TState::TInsert;
  auto achado = std::make_shared<TEmailNovo>(TEmailNovo::Novo);
  trabalho_.Inicia(
      "aguarde. verificando e-mail...", [this, achado, email] { *achado = controle_.VerificaEmail(email); },
      [this, achado, typed = *digitado] {
        CarregaComboPerfil();
        switch (*achado) {
          case TEmailNovo::Vinculado:
            ui::Dialogs::MessageDlg("O E-mail informado já foi disponibilizado para uso com a empresa ativa!",
                                    ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
            return;
          case TEmailNovo::Existente:
            MostraCampos(controle_.CarregaUsuarioExistente());
            break;
          case TEmailNovo::Novo:
            MostraCampos(TCadUsuarioControle::NovoEndereco(typed));
            break;
        }
        AplicaRegraSenha(*achado == TEmailNovo::Novo);
        MostraDados();
      });
}

void TfrmCadUsuario::btnEditarClick() {
  LimpaCampos();
  if (!controle_.tbListaUsuario.Active() || controle_.tbListaUsuario.IsEmpty())
    throw EVORuException("Não há dados para serem editados!");
  controle_.iState = TState::TAlterando;
  trabalho_.Inicia("aguarde. carregando informação do usuario...", [this] { controle_.CarregaPerfis(); },
                   [this] {
                     CarregaComboPerfil();
                     MostraCampos(controle_.CarregaCampos());
                     AplicaRegraSenha(false);
                     MostraDados();
                   });
}

void TfrmCadUsuario::btnGravarClick() {
  const TDadosUsuario d = LeCampos();
  TCadUsuarioControle::ValidaGravacao(d);
  const std::string hash = controle_.iState == TState::TInsert ? TCadUsuarioControle::GeraHashAtivacao() : "";
  struct TResultado {
    TGravacaoUsuario gravacao;
    bool enviado = false;
    std::string erroEmail;
  };
  auto r = std::make_shared<TResultado>();
  trabalho_.Inicia(
      "aguarde. gravando dados...",
      [this, r, d, hash] {
        r->gravacao = controle_.GravaUsuario(d, hash);
        // The activation e-mail goes out here, off the UI thread.
        if (r->gravacao.Gravado && r->gravacao.ContaNova)
          r->enviado = controle_.EnviaEmailAtivacao(d, r->gravacao.Hash, r->erroEmail);
      },
      [this, r] {
        const auto& g = r->gravacao;
        if (!g.Gravado) {
          // A new account written without its link: the next save links it.
          if (controle_.iState == TState::TInsert && !g.IDConta.empty()) edtID->setText(Q(g.IDConta));
          ui::Dialogs::MessageDlg("Houve um erro ao gravar os dados do usuário!", ui::TMsgDlgType::mtError,
                                  {ui::TMsgDlgBtn::mbOK});
          return;
        }
        if (!g.ContaNova)
          ui::Dialogs::MessageDlg("Dados atualizados com sucesso!", ui::TMsgDlgType::mtInformation,
                                  {ui::TMsgDlgBtn::mbOK});
        else if (r->enviado)
          ui::Dialogs::MessageDlg(
              "Conta registrada com sucesso.\rPor favor, verifique o e-mail para ativação da conta cadastrada.",
              ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        else
          ui::Dialogs::MessageDlg("Conta registrada com sucesso.\rNão foi possivel enviar e-mail para ativação da "
                                  "conta.\rPor favor, entre em contato com suporte da Pelm!\r\r" +
                                      r->erroEmail,
                                  ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        LimpaCampos();
        Habilita(true);
        QTimer::singleShot(0, this, [this] { btnSearchClick(); });
      });
}

void TfrmCadUsuario::btnVoltarClick() {
  LimpaCampos();
  Habilita(true);
}

TfrmCadUsuario& frmCadUsuario(const TLigacaoCadastro& ligacao) {
  auto& janela = ui::JanelaDoPrograma<TfrmCadUsuario>();
  if (!janela) janela = std::make_unique<TfrmCadUsuario>(ligacao);
  return *janela;
}

void LiberaFrmCadUsuario() { ui::JanelaDoPrograma<TfrmCadUsuario>().reset(); }

}  // namespace admin
