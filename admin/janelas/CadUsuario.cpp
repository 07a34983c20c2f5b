/*
 * Builds and drives the user register window. FormCreate lays out the shared register frame, a
 * grid over the controller's tbListaUsuario and a data group whose date and e-documents controls
 * stay hidden. Each button handler reads the controls on the UI thread, then passes a server step
 * and a follow-up to trabalho_.Inicia; results cross between the two through shared_ptr state that
 * both lambdas capture. "Novo" and "Editar" both call CarregaComboPerfil, MostraCampos,
 * AplicaRegraSenha and MostraDados in that order, so the profile list exists before a profile is
 * picked and the password rule sees the e-mail just shown. A successful save clears the form,
 * returns to the list and queues a new search.
 */
#include "admin/janelas/CadUsuario.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "platform/Text.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/MemTableModel.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace admin {
namespace {

using ui::Q;
using ui::S;

// Only the year, month and day parts reach the QDate, so any time of day in the value is dropped.
QDate DataDe(platform::TDateTime v) {
  int a, m, d;
  platform::DecodeDate(v, a, m, d);
  return QDate(a, m, d);
}

// Sentinel for "no date". It is also the date edit's minimum, and a QDateEdit shows its special
// value text (" ") at the minimum, so the field looks blank. LeCampos turns this date into 0 and
// MostraCampos turns 0 back into it.
const QDate kSemData(1900, 1, 1);

}  // namespace

// Everything is built in the constructor, so every widget pointer is valid before the first
// ChamaForm; trabalho_ gets this window as its owner.
TfrmCadUsuario::TfrmCadUsuario(TLigacaoCadastro ligacao, QWidget* parent)
    : ui::TForm(parent), ligacao_(std::move(ligacao)), trabalho_(this) {
  FormCreate();
}

// Waits on trabalho_ before controle_ and the widgets are destroyed, because the step lambdas
// capture this.
TfrmCadUsuario::~TfrmCadUsuario() { trabalho_.Aguarda(); }

void TfrmCadUsuario::FormCreate() {
  setObjectName("TfrmCadUsuario");
  SetCaption("Cadastro de Usuários");
  ui::TamanhoInicial(*this, QSize(1200, 720));
  // Menu[0] and Menu[1] follow the order of the button list given here. btnSearchClick maps index
  // 1 of the search-field combo to e-mail, which matches the order {"Nome", "E-Mail"}.
  const TMolduraCadastro m = MontaMoldura(this, 190, {{"btnNovo", "Novo"}, {"btnEditar", "Editar"}},
                                          {"Nome", "E-Mail"}, "GridListaUsuarios",
                                          [](QWidget* pai) { return new QComboBox(pai); });
  lblEmpresaAtiva = m.Titulo;
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  btnSair = m.btnSair;
  btnNovo = m.Menu[0];
  btnEditar = m.Menu[1];
  tcUsuarios = m.Paginas;
  tbListagem = m.tbListagem;
  tbDados = m.tbDados;
  edtCampoPesquisa = m.edtCampoPesquisa;
  edtPesquisa = m.edtPesquisa;
  btnSearch = m.btnSearch;
  edtOrdenar = m.edtOrdenar;
  GridListaUsuarios = m.Grade;
  btnGravar = m.btnGravar;
  btnVoltar = m.btnVoltar;
  lblCopyright = m.lblCopyright;

  // The model is built over controle_.tbListaUsuario, the same table that btnSearchClick fills and
  // FormClose empties.
  modelo_ = std::make_unique<ui::MemTableModel>(controle_.tbListaUsuario);
  // Each entry gives a field name, a column header and a width, in display order.
  PreparaGrade(GridListaUsuarios, modelo_.get(),
               {{"CTUSU_SITUACAO", "Situação", 80},
                {"CTUSU_ID", "ID", 100},
                {"CTUSU_EMAIL", "E-Mail", 350},
                {"CTUSU_NOME", "Nome", 450}});

  // Campo returns the label it creates. The two password labels are kept so that AplicaRegraSenha
  // can hide each label together with its edit.
  TGrupoCampos grupo(tbDados, m.Dados, " Dados do Usuário ");
  grupo.Grupo()->setMaximumWidth(720);
  edtID = new QLineEdit;
  edtID->setObjectName("edtID");
  edtID->setReadOnly(true);
  edtID->setMaximumWidth(160);
  grupo.Campo("ID", edtID);
  edtNome = new QLineEdit;
  edtNome->setObjectName("edtNome");
  edtNome->setMaxLength(40);
  EmMaiusculas(edtNome);
  grupo.Campo("Nome", edtNome);
  edtEmail = new QLineEdit;
  edtEmail->setObjectName("edtEmail");
  edtEmail->setMaxLength(100);
  grupo.Campo("E-Mail", edtEmail);
  edtSenha = new QLineEdit;
  edtSenha->setObjectName("edtSenha");
  edtSenha->setMaxLength(40);
  BotaoRevelarSenha(edtSenha);
  lblSenha = grupo.Campo("Senha", edtSenha);
  lblSenha->setObjectName("lblSenha");
  edtConfirmaSenha = new QLineEdit;
  edtConfirmaSenha->setObjectName("edtConfirmaSenha");
  edtConfirmaSenha->setMaxLength(40);
  BotaoRevelarSenha(edtConfirmaSenha);
  lblCOnfirmaSenha = grupo.Campo("Confirme sua senha", edtConfirmaSenha);
  lblCOnfirmaSenha->setObjectName("lblCOnfirmaSenha");
  edtSituacao = new QComboBox;
  edtSituacao->setObjectName("edtSituacao");
  // Index 0 means active. LeCampos and MostraCampos both rely on this order.
  edtSituacao->addItems({"Ativo", "Inativo"});
  edtSituacao->setMaximumWidth(200);
  grupo.Campo("Situação", edtSituacao);
  edtPerfil = new QComboBox;
  edtPerfil->setObjectName("edtPerfil");
  edtPerfil->setMaximumWidth(360);
  // Stays empty until CarregaComboPerfil fills it for a "Novo" or "Editar".
  grupo.Campo("Perfil Usuario", edtPerfil);
  // Kept hidden: they take part in loading and saving only.
  edtDataAcesso = new QDateEdit(grupo.Grupo());
  edtDataAcesso->setObjectName("edtDataAcesso");
  edtDataAcesso->setMinimumDate(kSemData);
  edtDataAcesso->setSpecialValueText(" ");
  edtDataAcesso->setDisplayFormat("dd/MM/yyyy");
  edtDataAcesso->hide();
  cbkArquivosDigitais = new QCheckBox(
      QString::fromUtf8("E - documentos  (Visualiza apenas arquivos enviados pelo usuário)"), grupo.Grupo());
  cbkArquivosDigitais->setObjectName("cbkArquivosDigitais");
  cbkArquivosDigitais->hide();
  m.Dados->addStretch();

  SemBotaoPadrao(this);
  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  // Runs last, so the hidden date edit starts at the blank sentinel instead of its own default
  // date.
  LimpaCampos();
}

bool TfrmCadUsuario::ChamaForm(const TDadosBasico& pDadosBasicos) {
  return AbreJanelaMantida(this, [&] {
    controle_.SetDadosBasicos(pDadosBasicos);
    // The old list is dropped and the list page selected only when the company changes. Reopening
    // for the same company keeps the last search and the page that was showing.
    if (controle_.TrocaEmpresa()) {
      controle_.tbListaUsuario.EmptyDataSet();
      tcUsuarios->setCurrentWidget(tbListagem);
    }
    // The header is refreshed on every call, whether or not the company changed.
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
  });
}

bool TfrmCadUsuario::ChamaForm(const TDadosBasico& pDadosBasicos, bool iDestroy) {
  (void)iDestroy;
  try {
    controle_.SetDadosBasicos(pDadosBasicos);
    controle_.TrocaEmpresa();
    // Unlike the other overload, this one selects the list page on every call and never empties
    // the list here; FormClose does that when the window closes.
    tcUsuarios->setCurrentWidget(tbListagem);
    lblEmpresaAtiva->setText(Q(controle_.Cabecalho()));
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    // Any std::exception, whatever its type, leaves as an EVORuException with "Erro. " placed
    // before its message.
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void TfrmCadUsuario::FormShow() {
  // Only code switches pages, so the user cannot open the data page without going through "Novo"
  // or "Editar".
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(false);
  btnEditar->setEnabled(false);
  // ligacao_.PerfilUsuario is unset in a default TLigacaoCadastro; in that case PodeEditar
  // receives nullptr.
  const TPerfilUsuario* perfil = ligacao_.PerfilUsuario ? ligacao_.PerfilUsuario() : nullptr;
  const bool pode = TCadUsuarioControle::PodeEditar(controle_.DadosBasicos(), perfil);
  btnNovo->setEnabled(pode);
  btnEditar->setEnabled(pode);
}

void TfrmCadUsuario::FormCloseQuery(bool& canClose) {
  // The overlay covers the window while a step runs; it closes afterwards.
  canClose = !trabalho_.EmExecucao();
}

// Runs on every close, so a reopened window never shows rows from an earlier search.
void TfrmCadUsuario::FormClose() { controle_.tbListaUsuario.EmptyDataSet(); }

void TfrmCadUsuario::btnSairClick() { close(); }

// With lista false the buttons are turned off but the current page stays. With lista true the
// window also returns to the list page.
void TfrmCadUsuario::Habilita(bool lista) {
  if (lista) tcUsuarios->setCurrentWidget(tbListagem);
  btnNovo->setEnabled(lista);
  btnEditar->setEnabled(lista);
}

// Perfil and the e-documents box are left alone here. CarregaComboPerfil resets the profile choice
// and MostraCampos sets the box.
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
  // Passes back the e-mail lock that MostraCampos set from the loaded record.
  d.EmailHabilitado = edtEmail->isEnabled();
  d.Senha = S(edtSenha->text());
  d.ConfirmaSenha = S(edtConfirmaSenha->text());
  d.Ativo = edtSituacao->currentIndex() == 0;
  // No selection (index -1, as CarregaComboPerfil leaves it) gives an empty profile name.
  d.Perfil = edtPerfil->currentIndex() >= 0 ? S(edtPerfil->currentText()) : std::string();
  const QDate data = edtDataAcesso->date();
  // The sentinel 1900-01-01 is read as 0; any other date is encoded as it stands.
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
  // An empty profile name, or one missing from the combo, leaves the current selection unchanged;
  // after CarregaComboPerfil that selection is none.
  if (!d.Perfil.empty()) {
    const int i = edtPerfil->findText(Q(d.Perfil));
    if (i >= 0) edtPerfil->setCurrentIndex(i);
  }
}

void TfrmCadUsuario::CarregaComboPerfil() {
  edtPerfil->clear();
  for (const auto& nome : controle_.CarregaComboPerfil()) edtPerfil->addItem(Q(nome));
  // No profile is preselected, so the user must choose one unless MostraCampos finds the record's
  // profile.
  edtPerfil->setCurrentIndex(-1);
}

// The controller decides from the e-mail now in the edit, so this has to run after MostraCampos.
// The labels and the edits are shown or hidden together.
void TfrmCadUsuario::AplicaRegraSenha(bool enderecoNovo) {
  const bool visivel = controle_.SenhaVisivel(S(edtEmail->text()), enderecoNovo);
  for (QWidget* w : {static_cast<QWidget*>(lblSenha), static_cast<QWidget*>(edtSenha),
                     static_cast<QWidget*>(lblCOnfirmaSenha), static_cast<QWidget*>(edtConfirmaSenha)})
    w->setVisible(visivel);
}

// The menu stays off while the data page is showing; Habilita(true) turns it back on.
void TfrmCadUsuario::MostraDados() {
  btnNovo->setEnabled(false);
  btnEditar->setEnabled(false);
  tcUsuarios->setCurrentWidget(tbDados);
}

void TfrmCadUsuario::btnSearchClick() {
  // Index 1 selects a search by e-mail; every other index, including -1, searches by name.
  const auto campo = edtCampoPesquisa->currentIndex() == 1 ? TCampoPesquisaUsuario::Email : TCampoPesquisaUsuario::Nome;
  const std::string texto = S(edtPesquisa->text());
  const int ordem = edtOrdenar->currentIndex();
  // The search values are read here and captured by value, so the server step never touches a
  // widget.
  trabalho_.CarregaLista(GridListaUsuarios, controle_.tbListaUsuario, [this, campo, texto, ordem](platform::TMemTable& t) {
    controle_.getDados(t, campo, texto, ordem);
  });
}

void TfrmCadUsuario::btnNovoClick() {
  LimpaCampos();
  const auto digitado = ui::InputQuery("Informe o E-mail do usuário.", "E-Mail do usuário.");
  if (!digitado) return;  // cancelled: nothing to do
  // The checked address goes to the server, while the text as typed fills a new record.
  const std::string email = TCadUsuarioControle::ValidaEmailNovo(*digitado);
  controle_.iState = TState::TInsert;
  // The server step writes the result into this shared value and the follow-up reads it. It starts
  // as Novo.
  auto achado = std::make_shared<TEmailNovo>(TEmailNovo::Novo);
  trabalho_.Inicia(
      "aguarde. verificando e-mail...", [this, achado, email] { *achado = controle_.VerificaEmail(email); },
      [this, achado, typed = *digitado] {
        // The profile combo is filled first, so MostraCampos can select the profile of an existing
        // user.
        CarregaComboPerfil();
        switch (*achado) {
          // The data page is not opened, and iState stays TInsert.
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
        // Only a new address, never an existing account, can make the password fields appear.
        AplicaRegraSenha(*achado == TEmailNovo::Novo);
        MostraDados();
      });
}

void TfrmCadUsuario::btnEditarClick() {
  LimpaCampos();
  // Thrown before iState changes, so an empty or closed list leaves the state as it was.
  if (!controle_.tbListaUsuario.Active() || controle_.tbListaUsuario.IsEmpty())
    throw EVORuException("Não há dados para serem editados!");
  controle_.iState = TState::TAlterando;
  trabalho_.Inicia("aguarde. carregando informação do usuario...", [this] { controle_.CarregaPerfis(); },
                   [this] {
                     CarregaComboPerfil();
                     MostraCampos(controle_.CarregaCampos());
                     // An edited address always counts as not new for the password rule.
                     AplicaRegraSenha(false);
                     MostraDados();
                   });
}

void TfrmCadUsuario::btnGravarClick() {
  const TDadosUsuario d = LeCampos();
  // Validation runs on the UI thread before any server step; a throw here writes nothing.
  TCadUsuarioControle::ValidaGravacao(d);
  // Only an insert gets an activation hash. An edit passes an empty one.
  const std::string hash = controle_.iState == TState::TInsert ? TCadUsuarioControle::GeraHashAtivacao() : "";
  struct TResultado {
    TGravacaoUsuario gravacao;
    bool enviado = false;
    std::string erroEmail;
  };
  // The server step fills r; the follow-up reads it after the step has ended.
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
        // There are three outcomes: an existing account updated, a new account whose e-mail went
        // out, or a new account whose e-mail failed, shown with the send error.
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
        // A zero-time timer defers the search, so its own step starts after this follow-up has
        // returned instead of from inside it.
        QTimer::singleShot(0, this, [this] { btnSearchClick(); });
      });
}

void TfrmCadUsuario::btnVoltarClick() {
  // When DescartaEdicao returns false, the data page stays open with what was typed.
  if (!DescartaEdicao()) return;
  LimpaCampos();
  Habilita(true);
}

TfrmCadUsuario& frmCadUsuario(const TLigacaoCadastro& ligacao) {
  auto& janela = ui::JanelaDoPrograma<TfrmCadUsuario>();
  // The ligacao argument is used only when the window is first made; later calls ignore it.
  if (!janela) janela = std::make_unique<TfrmCadUsuario>(ligacao);
  return *janela;
}

// Destroying the window runs its destructor, which first waits for any running step.
void LiberaFrmCadUsuario() { ui::JanelaDoPrograma<TfrmCadUsuario>().reset(); }

}  // namespace admin
