/*
 * Qt window for registering companies, with a listing page (search and grid) and a data page
 * (company fields and digital certificate). The pages are switched only through the buttons. The
 * window keeps no data itself: controle_ holds the tables, lists of states and cities, validation,
 * saving and certificate selection. LeCampos and MostraCampos carry values between the widgets and
 * TDadosEmpresa. Slow steps go through trabalho_ as a pair: a load step on the controller and a
 * step that fills widgets. While that work runs the window refuses to close. One instance is kept
 * per program through frmCadEmpresa and LiberaFrmCadEmpresa.
 */
#include "admin/janelas/CadEmpresa.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "admin/janelas/ComboBoxBusca.h"
#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "ui/Application.h"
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

// Sentinel for "no expiry": it is also the date edit's minimum, which setSpecialValueText shows as
// blank.
const QDate kSemData(1900, 1, 1);

// A zero date maps to the sentinel, and LeCampos maps the sentinel back to 0, so an unknown expiry
// survives a round trip.
QDate DataDe(platform::TDateTime v) {
  if (v == 0) return kSemData;
  int a, m, d;
  platform::DecodeDate(v, a, m, d);
  return QDate(a, m, d);
}

// Signals are blocked so clearing and refilling does not fire currentIndexChanged, which for edtUF
// would start edtUFChange. Index -1 leaves nothing selected.
void PreencheItens(QComboBox* combo, const std::vector<std::string>& itens) {
  QSignalBlocker bloqueio(combo);
  combo->clear();
  for (const auto& i : itens) combo->addItem(Q(i));
  combo->setCurrentIndex(-1);
}

}  // namespace

TfrmCadEmpresa::TfrmCadEmpresa(TLigacaoCadastro ligacao, QWidget* parent)
    : ui::TForm(parent), ligacao_(std::move(ligacao)), trabalho_(this) {
  FormCreate();
}

TfrmCadEmpresa::~TfrmCadEmpresa() { trabalho_.Aguarda(); }

void TfrmCadEmpresa::FormCreate() {
  setObjectName("TfrmCadEmpresa");
  SetCaption("Cadastro de Empresa");
  ui::TamanhoInicial(*this, QSize(1200, 760));
  // The menu buttons arrive in the order given, which the Menu[0..2] assignments below rely on.
  // The search-field combo lists Razão at index 0 and CNPJ at index 1, as btnSearchClick reads it.
  const TMolduraCadastro m =
      MontaMoldura(this, 240,
                   {{"btnNovo", "Novo"}, {"btnEditar", "Editar"}, {"btnRelacaoUsuarioEmpresa", "Vincular usuário a empresa"}},
                   {QString::fromUtf8("Razão"), "CNPJ"}, "GridListaEmpresa",
                   [](QWidget* pai) { return new TCombobox(pai); });
  m.Titulo->setText("Cadastro de Empresa");
  btnSair = m.btnSair;
  btnNovo = m.Menu[0];
  btnEditar = m.Menu[1];
  btnRelacaoUsuarioEmpresa = m.Menu[2];
  lblMotivoMenu = m.lblMotivoMenu;
  tcUsuarios = m.Paginas;
  tbListagem = m.tbListagem;
  tbDados = m.tbDados;
  edtCampoPesquisa = static_cast<TCombobox*>(m.edtCampoPesquisa);
  edtPesquisa = m.edtPesquisa;
  btnSearch = m.btnSearch;
  edtOrdenar = static_cast<TCombobox*>(m.edtOrdenar);
  GridListaEmpresa = m.Grade;
  btnGravar = m.btnGravar;
  btnVoltar = m.btnVoltar;
  lblCopyright = m.lblCopyright;

  EmMaiusculas(edtPesquisa);
  modelo_ = std::make_unique<ui::MemTableModel>(controle_.tableViewEmpresa);
  PreparaGrade(GridListaEmpresa, modelo_.get(),
               {{"EMP_SITUACAO", "Situação", 80},
                {"EMP_ID", "ID", 100},
                {"EMP_RAZAO", "Razão", 380},
                {"EMP_CNPJ", "CNPJ", 160},
                {"EMP_INSC_MUNICIPAL", "IM", 110},
                {"MI_NOME", "Município", 200}});

  // A zero maximum or width leaves that limit unset.
  auto edit = [](const char* nome, int maximo, int largura = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(nome);
    if (maximo > 0) e->setMaxLength(maximo);
    if (largura > 0) e->setMaximumWidth(largura);
    return e;
  };
  auto combo = [](const char* nome, int largura = 0) {
    auto* c = new TCombobox;
    c->setObjectName(nome);
    if (largura > 0) c->setMaximumWidth(largura);
    return c;
  };
  TGrupoCampos dados(tbDados, m.Dados, " Dados da Empresa ");
  dados.Grupo()->setMaximumWidth(820);
  // ID and the certificate fields are read-only; only loading a row or choosing a certificate
  // fills them.
  edtID = edit("edtID", 0, 160);
  edtID->setReadOnly(true);
  dados.Campo("ID", edtID);
  edtRazao = edit("edtRazao", 60);
  dados.Campo("Razão", edtRazao);
  edtCNPJ = edit("edtCNPJ", 20, 260);
  dados.Campo("CNPJ", edtCNPJ);
  edtUF = combo("edtUF", 120);
  dados.Campo("UF", edtUF);
  edtCidade = combo("edtCidade");
  dados.Campo("Cidade", edtCidade);
  edtSituacao = combo("edtSituacao", 160);
  edtSituacao->addItems({"Ativo", "Inativo"});
  dados.Campo("Situação", edtSituacao);
  edtInscricaoMunicipal = edit("edtInscricaoMunicipal", 18, 260);
  dados.Campo("Inscrição Municipal", edtInscricaoMunicipal);

  TGrupoCampos cert(tbDados, m.Dados, " Certificado Digital ");
  cert.Grupo()->setMaximumWidth(820);
  edtSerieCertificado = edit("edtSerieCertificado", 0);
  edtSerieCertificado->setReadOnly(true);
  cert.Campo("Número série certificado digital", edtSerieCertificado);
  edtArquivoCertificado = edit("edtArquivoCertificado", 0);
  edtArquivoCertificado->setReadOnly(true);
  cert.Campo("Arquivo certificado", edtArquivoCertificado);
  edtSenha = edit("edtSenha", 30, 260);
  BotaoRevelarSenha(edtSenha);
  cert.Campo("Senha do Certificado", edtSenha);
  // Read-only with no buttons: the expiry date changes only through MostraCertificado.
  DateEdit1 = new QDateEdit;
  DateEdit1->setObjectName("DateEdit1");
  DateEdit1->setReadOnly(true);
  DateEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
  DateEdit1->setMinimumDate(kSemData);
  DateEdit1->setSpecialValueText(" ");
  DateEdit1->setDisplayFormat("dd/MM/yyyy");
  DateEdit1->setMaximumWidth(160);
  cert.Campo("Data Vencimento", DateEdit1);
  auto* botoesCert = new QHBoxLayout;
  botoesCert->setSpacing(10);
  btnSelCertificado = new QPushButton("Selecionar Certificado", cert.Grupo());
  btnSelCertificado->setObjectName("btnSelCertificado");
  btnSelArquivo = new QPushButton("Selecionar Arquivo", cert.Grupo());
  btnSelArquivo->setObjectName("btnSelArquivo");
  botoesCert->addWidget(btnSelCertificado);
  botoesCert->addWidget(btnSelArquivo);
  botoesCert->addStretch();
  cert.Grade()->addLayout(botoesCert, cert.Linha(), 0, 1, 2);
  m.Dados->addStretch();

  SemBotaoPadrao(this);
  connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
  connect(btnNovo, &QPushButton::clicked, this, [this] { btnNovoClick(); });
  connect(btnEditar, &QPushButton::clicked, this, [this] { btnEditarClick(); });
  connect(btnRelacaoUsuarioEmpresa, &QPushButton::clicked, this, [this] { btnRelacaoUsuarioEmpresaClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  connect(btnSelCertificado, &QPushButton::clicked, this, [this] { btnSelCertificadoClick(); });
  connect(btnSelArquivo, &QPushButton::clicked, this, [this] { btnSelArquivoClick(); });
  // Picking a state loads that state's cities into edtCidade.
  connect(edtUF, &QComboBox::currentIndexChanged, this, [this] { edtUFChange(); });
  // Leaving is allowed only from the listing page, so the data page must be left through Voltar or
  // a save.
  connect(tcUsuarios, &QTabWidget::currentChanged, this,
          [this] { btnSair->setEnabled(tcUsuarios->currentWidget() == tbListagem); });
  LimpaCampos();
  DateEdit1->setDate(kSemData);
}

// The certificate path is cleared on each opening so a path chosen in an earlier session is not
// reused.
bool TfrmCadEmpresa::ChamaForm(const TDadosBasico& pDadosBasicos) {
  return AbreJanelaMantida(this, [&] {
    controle_.SetDadosBasicos(pDadosBasicos);
    controle_.Certificado.CaminhoCertificado.clear();
  });
}

void TfrmCadEmpresa::FormShow() {
  if (ligacao_.MostraPrincipal) ligacao_.MostraPrincipal(false);
  // With the tab bar hidden, pages switch only through Habilita and MostraDados.
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setCurrentWidget(tbListagem);
  btnSair->setEnabled(true);
  // PerfilUsuario is optional in the link; without it a null profile goes to the permission check.
  const TPerfilUsuario* perfil = ligacao_.PerfilUsuario ? ligacao_.PerfilUsuario() : nullptr;
  const bool pode = TCadEmpresaControle::PodeEditar(controle_.DadosBasicos(), perfil);
  for (auto* b : {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa}) {
    b->setEnabled(false);
    b->setEnabled(pode);
  }
  // Greyed buttons say why.
  MostraMotivoMenu(lblMotivoMenu, {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa},
                   TCadEmpresaControle::MotivoSemEdicao(controle_.DadosBasicos(), perfil));
}

// Refuses to close while trabalho_ reports work in progress.
void TfrmCadEmpresa::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

// Empties the search text and the listing so the next opening starts blank, then shows the main
// window again.
void TfrmCadEmpresa::FormClose() {
  edtPesquisa->clear();
  controle_.tableViewEmpresa.EmptyDataSet();
  if (ligacao_.MostraPrincipal) ligacao_.MostraPrincipal(true);
}

void TfrmCadEmpresa::btnSairClick() { close(); }

// Passing true returns to the listing and enables the menu; passing false only disables it.
void TfrmCadEmpresa::Habilita(bool lista) {
  if (lista) tcUsuarios->setCurrentWidget(tbListagem);
  for (auto* b : {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa}) b->setEnabled(lista);
}

void TfrmCadEmpresa::MostraDados() {
  Habilita(false);
  tcUsuarios->setCurrentWidget(tbDados);
}

// Only the six line edits and the certificate path are cleared. The combos, municipal registration
// and date keep their values until MostraCampos or btnNovoClick sets them.
void TfrmCadEmpresa::LimpaCampos() {
  for (auto* e : {edtID, edtRazao, edtCNPJ, edtSerieCertificado, edtArquivoCertificado, edtSenha}) e->clear();
  controle_.Certificado.CaminhoCertificado.clear();
}

// The UF and city ids are looked up by combo index, which holds because the combos are filled from
// the controller's own lists. Every Situação index except 1, including -1, counts as active.
TDadosEmpresa TfrmCadEmpresa::LeCampos() const {
  TDadosEmpresa d;
  d.ID = S(edtID->text());
  d.Razao = S(edtRazao->text());
  d.CNPJ = S(edtCNPJ->text());
  if (edtUF->currentIndex() >= 0) {
    d.UF = S(edtUF->currentText());
    d.UFID = controle_.IdUF(edtUF->currentIndex());
  }
  if (edtCidade->currentIndex() >= 0) {
    d.Cidade = S(edtCidade->currentText());
    d.CidadeID = controle_.IdCidade(edtCidade->currentIndex());
  }
  d.Ativo = edtSituacao->currentIndex() != 1;
  d.InscricaoMunicipal = S(edtInscricaoMunicipal->text());
  d.SerieCertificado = S(edtSerieCertificado->text());
  d.ArquivoCertificado = S(edtArquivoCertificado->text());
  d.Senha = S(edtSenha->text());
  const QDate data = DateEdit1->date();
  d.DataVencimento = data == kSemData ? 0 : platform::EncodeDate(data.year(), data.month(), data.day());
  return d;
}

// Writes only the fields that a certificate choice can change, so btnSel*Click can show its result
// without touching the address fields.
void TfrmCadEmpresa::MostraCertificado(const TDadosEmpresa& d) {
  edtID->setText(Q(d.ID));
  edtRazao->setText(Q(d.Razao));
  edtCNPJ->setText(Q(d.CNPJ));
  edtSerieCertificado->setText(Q(d.SerieCertificado));
  edtArquivoCertificado->setText(Q(d.ArquivoCertificado));
  edtSenha->setText(Q(d.Senha));
  DateEdit1->setDate(DataDe(d.DataVencimento));
}

void TfrmCadEmpresa::MostraCampos(const TDadosEmpresa& d) {
  MostraCertificado(d);
  edtSituacao->setCurrentIndex(d.Ativo ? 0 : 1);
  edtInscricaoMunicipal->setText(Q(d.InscricaoMunicipal));
  {
    QSignalBlocker bloqueio(edtUF);
    edtUF->setCurrentIndex(controle_.IndiceUF(d.UF));
  }
  if (edtUF->currentIndex() >= 0) edtCidade->setCurrentIndex(controle_.IndiceCidade(d.CidadeID));
}

void TfrmCadEmpresa::PreencheUF() { PreencheItens(edtUF, controle_.SiglasUF()); }

void TfrmCadEmpresa::PreencheCidades() { PreencheItens(edtCidade, controle_.NomesCidades()); }

void TfrmCadEmpresa::edtUFChange() {
  // Skips runs with no selection or blank text, such as those from refilling the list.
  if (edtUF->currentIndex() < 0 || edtUF->currentText().trimmed().isEmpty()) return;
  ui::Tratando([this] {
    try {
      controle_.CarregaCidades(S(edtUF->currentText()));
    } catch (...) {
      // The municipalities of the state chosen before must not stay on offer.
      PreencheItens(edtCidade, {});
      // Rethrown so ui::Tratando still reports the failure.
      throw;
    }
    PreencheCidades();
  });
}

// The search values are copied now, so the load uses what was on screen at the click. Any index
// other than 1, even -1, searches by Razão.
void TfrmCadEmpresa::btnSearchClick() {
  const auto campo =
      edtCampoPesquisa->currentIndex() == 1 ? TCampoPesquisaEmpresa::CNPJ : TCampoPesquisaEmpresa::Razao;
  const std::string texto = S(edtPesquisa->text());
  const int ordem = edtOrdenar->currentIndex();
  trabalho_.CarregaLista(GridListaEmpresa, controle_.tableViewEmpresa, [this, campo, texto, ordem](platform::TMemTable& t) {
    controle_.getDados(t, campo, texto, ordem);
  });
}

void TfrmCadEmpresa::btnNovoClick() {
  LimpaCampos();
  controle_.iState = TState::TInsert;
  // The first step loads the states; the second fills the UF combo, empties cities and opens the
  // data page.
  trabalho_.Inicia("aguarde...", [this] { controle_.CarregaUF(); },
                   [this] {
                     PreencheUF();
                     PreencheItens(edtCidade, {});
                     MostraDados();
                   });
}

void TfrmCadEmpresa::btnEditarClick() {
  if (!controle_.tableViewEmpresa.Active() || controle_.tableViewEmpresa.IsEmpty())
    throw EVORuException("Nenhum registro encontrado para alteração.");
  LimpaCampos();
  trabalho_.Oculta(GridListaEmpresa);
  controle_.iState = TState::TAlterando;
  // The row's state is read before the work starts; cities are loaded only when the row has one.
  const std::string uf = controle_.UFDaLinha();
  trabalho_.Inicia(
      "aguarde...",
      [this, uf] {
        controle_.CarregaUF();
        if (!uf.empty()) controle_.CarregaCidades(uf);
      },
      [this, uf] {
        PreencheUF();
        if (!uf.empty()) PreencheCidades();
        MostraCampos(controle_.CarregaCampos());
        MostraDados();
      });
}

void TfrmCadEmpresa::btnGravarClick() {
  const TDadosEmpresa d = LeCampos();
  // ValidaGravacao sets this when the failure concerns Razão, so focus goes there before the error
  // is rethrown.
  bool focoRazao = false;
  try {
    controle_.ValidaGravacao(d, focoRazao);
  } catch (...) {
    if (focoRazao) edtRazao->setFocus();
    throw;
  }
  // Shared so both steps reach it after this method returns. It starts as Erro, so it stays Erro
  // unless Grava returns a value.
  auto resultado = std::make_shared<TGravacaoEmpresa>(TGravacaoEmpresa::Erro);
  trabalho_.Inicia("aguarde. gravando dados...", [this, d, resultado] { *resultado = controle_.Grava(d); },
                   [this, resultado] {
                     switch (*resultado) {
                       case TGravacaoEmpresa::JaCadastrada:
                         ui::Dialogs::MessageDlg("Empresa já cadastrada no sistema!", ui::TMsgDlgType::mtWarning,
                                                 {ui::TMsgDlgBtn::mbOK});
                         return;
                       case TGravacaoEmpresa::Erro:
                         ui::Dialogs::MessageDlg("Ocorreu um erro ao gravar os dados.\rTente novamente mais tarde.",
                                                 ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
                         return;
                       case TGravacaoEmpresa::Gravada:
                         ui::Dialogs::MessageDlg("Dados gravado com sucesso!", ui::TMsgDlgType::mtInformation,
                                                 {ui::TMsgDlgBtn::mbOK});
                         LimpaCampos();
                         Habilita(true);
                         // Deferred through the event loop so the new search starts after this
                         // finishing step has returned.
                         QTimer::singleShot(0, this, [this] { btnSearchClick(); });
                         return;
                     }
                   });
}

void TfrmCadEmpresa::btnVoltarClick() {
  // If DescartaEdicao returns false, editing continues unchanged.
  if (!DescartaEdicao()) return;
  LimpaCampos();
  Habilita(true);
}

void TfrmCadEmpresa::btnRelacaoUsuarioEmpresaClick() {
  // The user window is released before and after each use, including on failure, so every call
  // gets a fresh window built with this ligacao_.
  std::unique_ptr<TDadosBasico> contexto = controle_.ContextoVinculo();
  try {
    LiberaFrmCadUsuario();
    TfrmCadUsuario& usuarios = frmCadUsuario(ligacao_);
    usuarios.lblCopyright->setText(lblCopyright->text());
    usuarios.ChamaForm(*contexto, true);
    LiberaFrmCadUsuario();
  } catch (const std::exception& e) {
    LiberaFrmCadUsuario();
    throw EVORuException(std::string("Erro. Não foi possível carregar dados usuário.\r") + e.what());
  }
}

void TfrmCadEmpresa::btnSelCertificadoClick() {
  TDadosEmpresa d = LeCampos();
  // SelecionaCertificado may update d. The callback asks whether to use an expired certificate.
  // Fields are refreshed only when a certificate was chosen.
  const bool escolhido = controle_.Certificado.SelecionaCertificado(d, controle_.iState, [] {
    return ui::Dialogs::MessageDlg(
               "Certificado digital selecionado está vencido!\rDeseja usá-lo para obter os dados da empresa?",
               ui::TMsgDlgType::mtConfirmation, {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) ==
           ui::TModalResult::mrYes;
  });
  if (escolhido) MostraCertificado(d);
}

void TfrmCadEmpresa::btnSelArquivoClick() {
  const auto caminho = ui::EscolheArquivo("Selecionar Arquivo", {{"Todos", "*.*"},
                                                                 {"JPG", "*.jpg"},
                                                                 {"JPEG", "*.jpeg"},
                                                                 {"PNG", "*.png"},
                                                                 {"BMP", "*.bmp"}});
  if (!caminho) return;
  TDadosEmpresa d = LeCampos();
  // The password is asked only after a file was chosen.
  const auto senha = ui::InputQuery("Informe a senha do certificad!.", "Senha do Certificado.", "", true);
  try {
    controle_.Certificado.SelecionaArquivo(d, *caminho, senha);
  } catch (...) {
    // File name and path stay chosen; the password field as the choice left it.
    MostraCertificado(d);
    throw;
  }
  MostraCertificado(d);
}

TfrmCadEmpresa& frmCadEmpresa(const TLigacaoCadastro& ligacao) {
  auto& janela = ui::JanelaDoPrograma<TfrmCadEmpresa>();
  // Built only on the first call; later calls return the same window and ignore the given ligacao.
  if (!janela) janela = std::make_unique<TfrmCadEmpresa>(ligacao);
  return *janela;
}

// Destroys the kept window; the next frmCadEmpresa builds a new one.
void LiberaFrmCadEmpresa() { ui::JanelaDoPrograma<TfrmCadEmpresa>().reset(); }

}  // namespace admin
