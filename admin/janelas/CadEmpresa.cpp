#include "admin/janelas/CadEmpresa.h"

#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/janelas/ComboBoxBusca.h"
#include "admin/GravacaoCentral.h"
#include "admin/janelas/ElementosCadastro.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"
#include "ui/JanelaDoPrograma.h"
#include "ui/MemTableModel.h"

namespace admin {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

const QDate kSemData(1900, 1, 1);

QDate DataDe(platform::TDateTime v) {
  if (v == 0) return kSemData;
  int a, m, d;
  platform::DecodeDate(v, a, m, d);
  return QDate(a, m, d);
}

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
  setStyleSheet(kEstiloCadastro);
  resize(1200, 760);

  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  auto* topo = new QFrame(this);
  topo->setObjectName("barraTopo");
  auto* ht = new QHBoxLayout(topo);
  ht->setContentsMargins(16, 10, 16, 10);
  auto* titulo = new QLabel("Cadastro de Empresa", topo);
  titulo->setObjectName("lblTitulo");
  ht->addWidget(titulo, 1);
  btnSair = new QPushButton("Sair", topo);
  btnSair->setObjectName("btnSair");
  ht->addWidget(btnSair);
  raiz->addWidget(topo);

  auto* corpo = new QHBoxLayout;
  corpo->setSpacing(0);
  auto* menu = new QFrame(this);
  menu->setObjectName("menuLateral");
  menu->setFixedWidth(240);
  auto* vm = new QVBoxLayout(menu);
  vm->setContentsMargins(12, 16, 12, 16);
  btnNovo = new QPushButton("Novo", menu);
  btnNovo->setObjectName("btnNovo");
  btnEditar = new QPushButton("Editar", menu);
  btnEditar->setObjectName("btnEditar");
  btnRelacaoUsuarioEmpresa = new QPushButton(QString::fromUtf8("Vincular usuário a empresa"), menu);
  btnRelacaoUsuarioEmpresa->setObjectName("btnRelacaoUsuarioEmpresa");
  for (auto* b : {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa}) {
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
  edtCampoPesquisa = new TCombobox(tbListagem);
  edtCampoPesquisa->setObjectName("edtCampoPesquisa");
  edtCampoPesquisa->addItems({QString::fromUtf8("Razão"), "CNPJ"});
  busca->addWidget(edtCampoPesquisa);
  edtPesquisa = new QLineEdit(tbListagem);
  edtPesquisa->setObjectName("edtPesquisa");
  edtPesquisa->setPlaceholderText("Digite para pessquisa!");
  connect(edtPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int pos = edtPesquisa->cursorPosition();
    edtPesquisa->setText(t.toUpper());
    edtPesquisa->setCursorPosition(pos);
  });
  busca->addWidget(edtPesquisa, 1);
  btnSearch = new QPushButton("Pesquisar", tbListagem);
  btnSearch->setObjectName("btnSearch");
  busca->addWidget(btnSearch);
  busca->addSpacing(16);
  busca->addWidget(new QLabel("Ordernar", tbListagem));
  edtOrdenar = new TCombobox(tbListagem);
  edtOrdenar->setObjectName("edtOrdenar");
  edtOrdenar->addItems({QString::fromUtf8("Razão"), "CNPJ"});
  busca->addWidget(edtOrdenar);
  vl->addLayout(busca);
  GridListaEmpresa = new QTableView(tbListagem);
  GridListaEmpresa->setObjectName("GridListaEmpresa");
  modelo_ = std::make_unique<ui::MemTableModel>(controle_.tableViewEmpresa);
  PreparaGrade(GridListaEmpresa, modelo_.get(),
               {{"EMP_SITUACAO", "Situação", 80},
                {"EMP_ID", "ID", 100},
                {"EMP_RAZAO", "Razão", 380},
                {"EMP_CNPJ", "CNPJ", 160},
                {"EMP_INSC_MUNICIPAL", "IM", 110},
                {"MI_NOME", "Município", 200}});
  vl->addWidget(GridListaEmpresa, 1);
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

  auto grupoCom = [&](const char* titulo, QGridLayout*& g) {
    auto* grupo = new QGroupBox(QString::fromUtf8(titulo), tbDados);
    g = new QGridLayout(grupo);
    g->setHorizontalSpacing(12);
    g->setColumnStretch(1, 1);
    grupo->setMaximumWidth(820);
    vd->addWidget(grupo);
    return grupo;
  };
  QGridLayout* g = nullptr;
  QGroupBox* dados = grupoCom(" Dados da Empresa ", g);
  int linha = 0;
  auto campo = [&](QGroupBox* grupo, const char* rotulo, QWidget* w) {
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), grupo), linha, 0);
    g->addWidget(w, linha, 1);
    ++linha;
  };
  auto edit = [&](QGroupBox* grupo, const char* nome) {
    auto* e = new QLineEdit(grupo);
    e->setObjectName(nome);
    return e;
  };
  auto combo = [&](QGroupBox* grupo, const char* nome) {
    auto* c = new TCombobox(grupo);
    c->setObjectName(nome);
    return c;
  };
  edtID = edit(dados, "edtID");
  edtID->setReadOnly(true);
  edtID->setMaximumWidth(160);
  campo(dados, "ID", edtID);
  edtRazao = edit(dados, "edtRazao");
  edtRazao->setMaxLength(60);
  campo(dados, "Razão", edtRazao);
  edtCNPJ = edit(dados, "edtCNPJ");
  edtCNPJ->setMaxLength(20);
  edtCNPJ->setMaximumWidth(260);
  campo(dados, "CNPJ", edtCNPJ);
  edtUF = combo(dados, "edtUF");
  edtUF->setMaximumWidth(120);
  campo(dados, "UF", edtUF);
  edtCidade = combo(dados, "edtCidade");
  campo(dados, "Cidade", edtCidade);
  edtSituacao = combo(dados, "edtSituacao");
  edtSituacao->addItems({"Ativo", "Inativo"});
  edtSituacao->setMaximumWidth(160);
  campo(dados, "Situação", edtSituacao);
  edtInscricaoMunicipal = edit(dados, "edtInscricaoMunicipal");
  edtInscricaoMunicipal->setMaxLength(18);
  edtInscricaoMunicipal->setMaximumWidth(260);
  campo(dados, "Inscrição Municipal", edtInscricaoMunicipal);

  QGroupBox* cert = grupoCom(" Certificado Digital ", g);
  linha = 0;
  edtSerieCertificado = edit(cert, "edtSerieCertificado");
  edtSerieCertificado->setReadOnly(true);
  campo(cert, "Número série certificado digital", edtSerieCertificado);
  edtArquivoCertificado = edit(cert, "edtArquivoCertificado");
  edtArquivoCertificado->setReadOnly(true);
  campo(cert, "Arquivo certificado", edtArquivoCertificado);
  edtSenha = edit(cert, "edtSenha");
  edtSenha->setMaxLength(30);
  edtSenha->setMaximumWidth(260);
  BotaoRevelarSenha(edtSenha);
  campo(cert, "Senha do Certificado", edtSenha);
  DateEdit1 = new QDateEdit(cert);
  DateEdit1->setObjectName("DateEdit1");
  DateEdit1->setReadOnly(true);
  DateEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
  DateEdit1->setMinimumDate(kSemData);
  DateEdit1->setSpecialValueText(" ");
  DateEdit1->setDisplayFormat("dd/MM/yyyy");
  DateEdit1->setMaximumWidth(160);
  campo(cert, "Data Vencimento", DateEdit1);
  auto* botoesCert = new QHBoxLayout;
  botoesCert->setSpacing(10);
  btnSelCertificado = new QPushButton("Selecionar Certificado", cert);
  btnSelCertificado->setObjectName("btnSelCertificado");
  btnSelArquivo = new QPushButton("Selecionar Arquivo", cert);
  btnSelArquivo->setObjectName("btnSelArquivo");
  botoesCert->addWidget(btnSelCertificado);
  botoesCert->addWidget(btnSelArquivo);
  botoesCert->addStretch();
  g->addLayout(botoesCert, linha, 0, 1, 2);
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
  connect(btnRelacaoUsuarioEmpresa, &QPushButton::clicked, this, [this] { btnRelacaoUsuarioEmpresaClick(); });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(edtPesquisa, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
  connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
  connect(btnSelCertificado, &QPushButton::clicked, this, [this] { btnSelCertificadoClick(); });
  connect(btnSelArquivo, &QPushButton::clicked, this, [this] { btnSelArquivoClick(); });
  connect(edtUF, &QComboBox::currentIndexChanged, this, [this] { edtUFChange(); });
  connect(tcUsuarios, &QTabWidget::currentChanged, this,
          [this] { btnSair->setEnabled(tcUsuarios->currentWidget() == tbListagem); });
  LimpaCampos();
  DateEdit1->setDate(kSemData);
}

bool TfrmCadEmpresa::ChamaForm(const TDadosBasico& pDadosBasicos) {
  try {
    controle_.SetDadosBasicos(pDadosBasicos);
    controle_.Certificado.CaminhoCertificado.clear();
    show();
    raise();
    activateWindow();
    return true;
  } catch (const std::exception& e) {
    throw EVORuException(std::string("Erro. ") + e.what());
  }
}

void TfrmCadEmpresa::FormShow() {
  if (ligacao_.MostraPrincipal) ligacao_.MostraPrincipal(false);
  tcUsuarios->tabBar()->hide();
  tcUsuarios->setCurrentWidget(tbListagem);
  btnSair->setEnabled(true);
  const TPerfilUsuario* perfil = ligacao_.PerfilUsuario ? ligacao_.PerfilUsuario() : nullptr;
  const bool pode = TCadEmpresaControle::PodeEditar(controle_.DadosBasicos(), perfil);
  for (auto* b : {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa}) {
    b->setEnabled(false);
    b->setEnabled(pode);
  }
}

void TfrmCadEmpresa::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

void TfrmCadEmpresa::FormClose() {
  edtPesquisa->clear();
  controle_.tableViewEmpresa.EmptyDataSet();
  if (ligacao_.MostraPrincipal) ligacao_.MostraPrincipal(true);
}

void TfrmCadEmpresa::btnSairClick() { close(); }

void TfrmCadEmpresa::Habilita(bool lista) {
  if (lista) tcUsuarios->setCurrentWidget(tbListagem);
  for (auto* b : {btnNovo, btnEditar, btnRelacaoUsuarioEmpresa}) b->setEnabled(lista);
}

void TfrmCadEmpresa::MostraDados() {
  Habilita(false);
  tcUsuarios->setCurrentWidget(tbDados);
}

void TfrmCadEmpresa::LimpaCampos() {
  for (auto* e : {edtID, edtRazao, edtCNPJ, edtSerieCertificado, edtArquivoCertificado, edtSenha}) e->clear();
  controle_.Certificado.CaminhoCertificado.clear();
}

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
  if (edtUF->currentIndex() < 0 || edtUF->currentText().trimmed().isEmpty()) return;
  controle_.CarregaCidades(S(edtUF->currentText()));
  PreencheCidades();
}

void TfrmCadEmpresa::btnSearchClick() {
  const auto campo =
      edtCampoPesquisa->currentIndex() == 1 ? TCampoPesquisaEmpresa::CNPJ : TCampoPesquisaEmpresa::Razao;
  const std::string texto = S(edtPesquisa->text());
  const int ordem = edtOrdenar->currentIndex();
  auto lido = std::make_shared<platform::TMemTable>();
  GridListaEmpresa->hide();
  const bool iniciado = trabalho_.Inicia(
      "aguarde. carregando dados...", [this, lido, campo, texto, ordem] { controle_.getDados(*lido, campo, texto, ordem); },
      [this, lido] {
        CopiaTabela(*lido, controle_.tableViewEmpresa);
        GridListaEmpresa->show();
      });
  if (!iniciado) GridListaEmpresa->show();
}

void TfrmCadEmpresa::btnNovoClick() {
  LimpaCampos();
  controle_.iState = TState::TInsert;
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
  GridListaEmpresa->hide();
  controle_.iState = TState::TAlterando;
  const std::string uf = controle_.UFDaLinha();
  const bool iniciado = trabalho_.Inicia(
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
        GridListaEmpresa->show();
      });
  if (!iniciado) GridListaEmpresa->show();
}

void TfrmCadEmpresa::btnGravarClick() {
  const TDadosEmpresa d = LeCampos();
  bool focoRazao = false;
  try {
    controle_.ValidaGravacao(d, focoRazao);
  } catch (...) {
    if (focoRazao) edtRazao->setFocus();
    throw;
  }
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
                         QTimer::singleShot(0, this, [this] { btnSearchClick(); });
                         return;
                     }
                   });
}

void TfrmCadEmpresa::btnVoltarClick() {
  LimpaCampos();
  Habilita(true);
}

void TfrmCadEmpresa::btnRelacaoUsuarioEmpresaClick() {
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
  if (!janela) janela = std::make_unique<TfrmCadEmpresa>(ligacao);
  return *janela;
}

void LiberaFrmCadEmpresa() { ui::JanelaDoPrograma<TfrmCadEmpresa>().reset(); }

}  // namespace admin
