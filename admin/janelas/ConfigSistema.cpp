/*
 * Builds and runs the system configuration window: a settings panel, one tab per folder list (some
 * hidden), a hidden tab of product-code rules, and "Cancelar"/"Salvar". ChamaForm makes a new
 * TConfigSistemaControle for each call and shows the window modally. FormShow then loads the
 * settings, the two copy lists and the rules in one worker step and fills the controls when it
 * ends. podeEditar_, taken from perfil_, is applied to every editable control by AplicaPermissao.
 * Each list change and each rule edit writes on its own step and then shows what the server holds.
 * Salva writes the panel, first adding folders that were typed but never added, and on conflicts
 * asks the user and calls itself again.
 */
#include "admin/janelas/ConfigSistema.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "admin/ConfirmacaoServidor.h"
#include "admin/GravacaoCentral.h"
#include "admin/janelas/ConflitosGravacao.h"
#include "admin/janelas/ElementosCadastro.h"
#include "platform/Errors.h"
#include "server/LeituraLista.h"
#include "ui/Application.h"
#include "ui/DataOpcional.h"
#include "ui/Dialogs.h"
#include "ui/Edicao.h"
#include "ui/Entradas.h"
#include "ui/MemTableModel.h"
#include "ui/Texto.h"
#include "ui/JanelaNaTela.h"

namespace admin {

namespace {

using ui::Q;
using ui::S;

// Adds the prefix only once. For example, "falha" becomes "Erro. falha", while "Erro. falha" is
// returned unchanged.
std::string ComErro(const std::string& mensagem) {
  return mensagem.rfind("Erro. ", 0) == 0 ? mensagem : "Erro. " + mensagem;
}

// The controls of one folder list, as the window's design names them.
struct TNomesLista {
  // Aba is the tab caption; the other names become the widgets' object names.
  const char* Aba;
  const char* Grade;
  const char* Diretorio;
  const char* Procura;
  const char* Adiciona;
  const char* Remove;
  // Decides whether the list's tab is shown.
  bool Visivel;
  bool ProcuraAtiva;  // the CT-e copy list's folder is typed, its browse button does nothing
};

// Indexed by the value of TListaDiretorio, so the order must follow that enum. Aba is also used in
// Salva's error text for a folder that failed.
constexpr TNomesLista kNomes[kQuantidadeListas] = {
    {"Cópia XML NF-e", "gridCopiaNFe", "edtDirCopiaXMLNFe", "EllipsesEditButton3", "btnAddCopiaXMLNFe",
     "btnExcluiCopiaNFe", true, true},
    {"Cópia XML CT-e", "gridCopiaCTe", "edtDirCopiaXMLCTe", "EllipsesEditButton5", "btnAddCopiaCTe",
     "btnExcluiCopiaCte", true, false},
    {"Diretório arquivos XML NF-e saída", "GridXMLNFeSaida", "edtDirArquivoXMLNFeSaida", "EllipsesEditButton4",
     "btnAddNFeSaida", "btnDeleteNFeSaida", false, true},
    {"Diretório arquivos XML CT-e saída", "GridXMLCTeSaida", "edtDirArquivoXMLCTeSaida", "EllipsesEditButton1",
     "btnAddCTeSaida", "btnExcluirCTeSaida", false, true},
    {"Diretório arquivos XML Serviços prestados e tomados", "GridXMLServicos", "edtDirArquivoXMLServico",
     "EllipsesEditButton2", "btnAddServico", "btnExcluiServico", false, true},
};

constexpr const char* kTituloDiretorio = "Selecione um diretório";

// Beside the registers' look: the action buttons and the lists' small buttons.
const char* const kEstiloConfig = R"(
QGroupBox:disabled { color: #8A93A3; }
QTableWidget { background: #FFFFFF; alternate-background-color: #F4F7FC; gridline-color: #DDE3EC; }
QPushButton[class="acao"] { min-height: 32px; padding: 0 22px; border-radius: 6px; background: #2F6FD0; color: white;
  font-weight: bold; border: none; }
QPushButton[class="acao"]:disabled { background: #AAB4C3; }
QPushButton[class="secundaria"] { min-height: 32px; padding: 0 22px; border-radius: 6px; background: #5B6578;
  color: white; font-weight: bold; border: none; }
QPushButton[class="lista"] { min-width: 30px; min-height: 26px; border-radius: 6px; background: #395997; color: white;
  font-weight: bold; border: none; }
QPushButton[class="lista"]:disabled { background: #AAB4C3; }
)";

// Columns of the rules grid.
enum ColunaRegra { cTipo, cGera, cIdentificador, cSequencial };

// The prefix cell holds at most three characters.
class TDelegatePrefixo : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The limit is set only when the editor is a QLineEdit; any other editor is returned unchanged.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setMaxLength(3);
    return w;
  }
};

// An invalid QDate, which is how an empty optional date arrives, becomes 0. ParaQDate turns 0 back
// into an invalid QDate, so "no date" survives a load and save round trip.
platform::TDateTime DeQDate(const QDate& d) {
  return d.isValid() ? platform::EncodeDate(d.year(), d.month(), d.day()) : 0;
}

QDate ParaQDate(platform::TDateTime t) {
  if (t == 0) return {};
  int a = 0, m = 0, d = 0;
  platform::DecodeDate(t, a, m, d);
  return QDate(a, m, d);
}

// The "class" property is what the [class="..."] selectors in kEstiloConfig match.
QPushButton* Botao(QWidget* pai, const char* nome, const QString& texto, const char* classe) {
  auto* b = new QPushButton(texto, pai);
  b->setObjectName(nome);
  b->setProperty("class", classe);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

void TCloseParentFormHelper::OnClickClose(QObject* Sender) {
  // A sender that is null or not a widget closes nothing.
  if (auto* w = qobject_cast<QWidget*>(Sender)) w->window()->close();
}

TfrmConfigSistema::TfrmConfigSistema(std::function<const TPerfilUsuario*()> perfil, QWidget* parent)
    : ui::TForm(parent), perfil_(std::move(perfil)), trabalho_(this) {
  FormCreate();
}

// Waits for a running step first, because the step lambdas capture this.
TfrmConfigSistema::~TfrmConfigSistema() { trabalho_.Aguarda(); }

void TfrmConfigSistema::FormCreate() {
  setObjectName("TfrmConfigSistema");
  SetCaption("Configuração do Sistema");
  ui::TamanhoInicial(*this, QSize(1180, 800));
  // kEstiloConfig comes after the registers' sheet, so where the two set the same property, its
  // rules take effect.
  setStyleSheet(QString(kEstiloCadastro) + kEstiloConfig);
  auto* raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);
  const TBarraTopo topo = MontaBarraTopo(this, raiz);
  lblEmpresaAtiva = topo.Titulo;
  lblEmpresaAtiva->setObjectName("lblEmpresaAtiva");
  btnSair = topo.btnSair;
  auto* corpo = new QVBoxLayout;
  corpo->setContentsMargins(16, 12, 16, 12);
  raiz->addLayout(corpo, 1);
  lblCopyright = MontaRodape(this, raiz);

  MontaPainel(this);
  corpo->addWidget(recPersonalizacao);

  // The tab widget must exist before MontaListas and MontaRegras, which add their tabs to it. The
  // rules tab ends up last.
  tcConfiguracao = new QTabWidget(this);
  tcConfiguracao->setObjectName("tcConfiguracao");
  MontaListas();
  MontaRegras();
  corpo->addWidget(tcConfiguracao, 1);

  auto* acoes = new QHBoxLayout;
  btnExcluir = Botao(this, "btnExcluir", "Excluir", "secundaria");
  btnExcluir->hide();
  lblSomenteLeitura = new QLabel(
      QString::fromUtf8("Seu perfil permite apenas consultar a configuração: nada pode ser alterado nesta janela."),
      this);
  lblSomenteLeitura->setObjectName("lblSomenteLeitura");
  lblSomenteLeitura->setWordWrap(true);
  lblSomenteLeitura->hide();
  acoes->addWidget(lblSomenteLeitura, 1);
  btnCancelar = Botao(this, "btnCancelar", "Cancelar", "secundaria");
  btnSalvar = Botao(this, "btnSalvar", "Salvar", "acao");
  // Stays off until a load has read the company's row; AplicaPermissao enables it only then.
  btnSalvar->setEnabled(false);
  acoes->addWidget(btnExcluir);
  acoes->addStretch();
  acoes->setSpacing(8);
  acoes->addWidget(btnCancelar);
  acoes->addWidget(btnSalvar);
  corpo->addLayout(acoes);
  SemBotaoPadrao(this);

  // The settings and the folders typed for the lists are the window's edit:
  // leaving it with changes not saved asks first.
  edicao_ = new ui::TEdicao(this);
  // Closing goes through FormCloseQuery, which refuses while a step is running.
  connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
  connect(btnSalvar, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnSalvarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { ui::Tratando([this] { btnCancelarClick(); }); });
}

void TfrmConfigSistema::MontaPainel(QWidget* pai) {
  recPersonalizacao = new QGroupBox(QString::fromUtf8("Personalização"), pai);
  recPersonalizacao->setObjectName("recPersonalizacao");
  auto* grade = new QGridLayout(recPersonalizacao);
  grade->setHorizontalSpacing(24);
  // Creates the box, stores it in the given member and returns it so the call can go straight into
  // addWidget.
  auto caixa = [&](QCheckBox*& c, const char* nome, const char* texto) {
    c = new QCheckBox(QString::fromUtf8(texto), recPersonalizacao);
    c->setObjectName(nome);
    return c;
  };
  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(caixa(cbkAmbienteWebService, "cbkAmbienteWebService", "Ambiente webservice [ PRODUÇÃO ]"));
  esquerda->addWidget(caixa(cbkUsaCertificadoCadEmpresa, "cbkUsaCertificadoCadEmpresa",
                            "Usar certificado configurado no cadastro da empresa."));
  esquerda->addWidget(caixa(cbkTrabalharComCentroCusto, "cbkTrabalharComCentroCusto",
                            "Trabalhar com centro de custo nas entradas."));
  // Hidden at first. FormShow shows it only for a client user with the cost-centre box ticked.
  LayoutCentroCusto = new QWidget(recPersonalizacao);
  LayoutCentroCusto->setObjectName("LayoutCentroCusto");
  auto* radios = new QHBoxLayout(LayoutCentroCusto);
  radios->setContentsMargins(24, 0, 0, 0);
  rbCentroCustoValor = new QRadioButton("Centro custo valor", LayoutCentroCusto);
  rbCentroCustoValor->setObjectName("rbCentroCustoValor");
  rbCentroCustoPercentual = new QRadioButton("Centro custo percentual", LayoutCentroCusto);
  rbCentroCustoPercentual->setObjectName("rbCentroCustoPercentual");
  // A QButtonGroup is exclusive by default. MostraCampos lifts that for a moment so both buttons
  // can be left unchecked.
  auto* grupo = new QButtonGroup(LayoutCentroCusto);
  grupo->addButton(rbCentroCustoValor);
  grupo->addButton(rbCentroCustoPercentual);
  radios->addWidget(rbCentroCustoValor);
  radios->addWidget(rbCentroCustoPercentual);
  radios->addStretch();
  LayoutCentroCusto->hide();
  esquerda->addWidget(LayoutCentroCusto);
  esquerda->addWidget(caixa(cbkRelacionarProdutoFornecedor, "cbkRelacionarProdutoFornecedor",
                            "Relacionar Produto x Fornecedor usando  descrição item."));
  esquerda->addWidget(caixa(cbkNaoExibeMaisTelaReelacaoItens, "cbkNaoExibeMaisTelaReelacaoItens",
                            "Não exibir mais, tela relação de itens, na ativação da empresa."));
  esquerda->addWidget(caixa(cbkRelacionarProdFornecedor, "cbkRelacionarProdFornecedor",
                            "Relacionar Produto com o código do fornecedor."));
  esquerda->addWidget(caixa(cbkGeraCodProdAuto, "cbkGeraCodProdAuto", "Gera Codigo Produto automaticamente."));
  esquerda->addStretch();
  grade->addLayout(esquerda, 0, 0);

  auto* direita = new QGridLayout;
  direita->setVerticalSpacing(6);
  direita->setHorizontalSpacing(12);
  // Shared by the three NSU fields: up to 15 digits, and empty is allowed. For example, "123" is
  // accepted and "12a" is rejected.
  auto* nsu = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,15}"), recPersonalizacao);
  int linha = 0;
  auto campo = [&](QLineEdit*& e, const char* nome, const char* rotulo) {
    e = new QLineEdit(recPersonalizacao);
    e->setObjectName(nome);
    e->setValidator(nsu);
    e->setAlignment(Qt::AlignRight);
    direita->addWidget(new QLabel(QString::fromUtf8(rotulo), recPersonalizacao), linha, 0);
    // Each call takes the next grid row, and the date and folder rows come after these fields.
    direita->addWidget(e, linha++, 1);
  };
  campo(edtNSUNFe, "edtNSUNFe", "Ultimo NSU NF-e");
  campo(edtUltimoNSUCte, "edtUltimoNSUCte", "Ultimo NSU CT-e");
  campo(edtUltNSUServNacional, "edtUltNSUServNacional", "Ultimo NSU Serv. Nacional");
  edtDataInicio = new ui::TDataOpcional(recPersonalizacao);
  edtDataInicio->setObjectName("edtDataInicio");
  direita->addWidget(new QLabel("Data Inicio Consulta", recPersonalizacao), linha, 0);
  direita->addWidget(edtDataInicio, linha++, 1);
  direita->addWidget(
      new QLabel(QString::fromUtf8("Informe diretório para gravar xml separado por fornecedor"), recPersonalizacao),
      linha++, 0, 1, 2);
  auto* pasta = new QHBoxLayout;
  edtDirXMLPorFornecedor = new QLineEdit(recPersonalizacao);
  edtDirXMLPorFornecedor->setObjectName("edtDirXMLPorFornecedor");
  edtDirXMLPorFornecedor->setMaxLength(200);
  EllipsesEditButton6 = Botao(recPersonalizacao, "EllipsesEditButton6", "...", "lista");
  pasta->addWidget(edtDirXMLPorFornecedor, 1);
  pasta->addWidget(EllipsesEditButton6);
  direita->addLayout(pasta, linha++, 0, 1, 2);
  direita->setRowStretch(linha, 1);
  direita->setColumnStretch(1, 1);
  grade->addLayout(direita, 0, 1);
  grade->setColumnStretch(0, 1);
  grade->setColumnStretch(1, 1);

  // The cost-centre toggle only shows or hides a row. The code-generation toggle may start a
  // server read, so it runs inside ui::Tratando.
  connect(cbkTrabalharComCentroCusto, &QCheckBox::toggled, this, [this] { cbkTrabalharComCentroCustoChange(); });
  connect(cbkGeraCodProdAuto, &QCheckBox::toggled, this, [this] { ui::Tratando([this] { cbkGeraCodProdAutoChange(); }); });
  connect(EllipsesEditButton6, &QPushButton::clicked, this, [this] { EllipsesEditButton6Click(); });
}

void TfrmConfigSistema::MontaListas() {
  for (std::size_t i = 0; i < kQuantidadeListas; ++i) {
    const auto lista = static_cast<TListaDiretorio>(i);
    const auto& n = kNomes[i];
    auto& l = listas_[i];
    l.Aba = new QWidget;
    auto* v = new QVBoxLayout(l.Aba);
    auto* linha = new QHBoxLayout;
    l.Diretorio = new QLineEdit(l.Aba);
    l.Diretorio->setObjectName(n.Diretorio);
    l.Diretorio->setMaxLength(200);
    l.Procura = Botao(l.Aba, n.Procura, "...", "lista");
    // A list whose ProcuraAtiva is false starts with its browse button off, and
    // ProcuraDiretorioClick ignores it anyway.
    l.Procura->setEnabled(n.ProcuraAtiva);
    l.Adiciona = Botao(l.Aba, n.Adiciona, "+", "lista");
    l.Adiciona->setToolTip(QString::fromUtf8("Adicionar diretório para cópia xml nf-e"));
    l.Remove = Botao(l.Aba, n.Remove, QString::fromUtf8("\u2212"), "lista");
    l.Remove->setToolTip(QString::fromUtf8("Remover diretório nf-e"));
    linha->addWidget(l.Diretorio, 1);
    linha->addWidget(l.Procura);
    linha->addWidget(l.Adiciona);
    linha->addWidget(l.Remove);
    v->addLayout(linha);
    DeclaraLista(lista, l.Tabela);
    l.Modelo = std::make_unique<ui::MemTableModel>(l.Tabela);
    // The grid shows one column, the list's folder field as DefinicaoLista names it.
    l.Modelo->SetColumns({{DefinicaoLista(lista).CampoDiretorio, "Diretório"}});
    l.Grade = new QTableView(l.Aba);
    l.Grade->setObjectName(n.Grade);
    l.Grade->verticalHeader()->hide();
    // The first column is made wide and the last one stretches, so the folder path fills the grid.
    l.Grade->horizontalHeader()->resizeSection(0, 1000);
    l.Grade->horizontalHeader()->setStretchLastSection(true);
    ui::BindTableView(*l.Grade, *l.Modelo);
    v->addWidget(l.Grade, 1);
    const int aba = tcConfiguracao->addTab(l.Aba, QString::fromUtf8(n.Aba));
    tcConfiguracao->setTabVisible(aba, n.Visivel);
    // lista is captured by value, so each tab's buttons act on their own list.
    connect(l.Adiciona, &QPushButton::clicked, this, [this, lista] { ui::Tratando([=, this] { AdicionaDiretorioClick(lista); }); });
    connect(l.Remove, &QPushButton::clicked, this, [this, lista] { ui::Tratando([=, this] { RemoveDiretorioClick(lista); }); });
    connect(l.Procura, &QPushButton::clicked, this, [this, lista] { ProcuraDiretorioClick(lista); });
  }
  tcConfiguracao->setCurrentIndex(0);
}

void TfrmConfigSistema::MontaRegras() {
  tbRegrasCodigoProduto = new QWidget;
  tbRegrasCodigoProduto->setObjectName("tbRegrasCodigoProduto");
  auto* v = new QVBoxLayout(tbRegrasCodigoProduto);
  // Four columns, indexed by ColunaRegra; the rows come only from MostraRegras.
  GridRegaCodProduto = new QTableWidget(0, 4, tbRegrasCodigoProduto);
  GridRegaCodProduto->setObjectName("GridRegaCodProduto");
  GridRegaCodProduto->setHorizontalHeaderLabels(
      {"Tipo do Item", QString::fromUtf8("Gera Código"), "Identificador", "Sequencial"});
  GridRegaCodProduto->verticalHeader()->hide();
  GridRegaCodProduto->setAlternatingRowColors(true);
  GridRegaCodProduto->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridRegaCodProduto->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* h = GridRegaCodProduto->horizontalHeader();
  h->setSectionResizeMode(cTipo, QHeaderView::Stretch);
  for (int c : {cGera, cIdentificador, cSequencial}) h->resizeSection(c, 100);
  GridRegaCodProduto->setItemDelegateForColumn(cIdentificador, new TDelegatePrefixo(GridRegaCodProduto));
  GridRegaCodProduto->setEditTriggers(QAbstractItemView::AllEditTriggers);
  v->addWidget(GridRegaCodProduto);
  const int aba = tcConfiguracao->addTab(tbRegrasCodigoProduto, QString::fromUtf8("Regras código produto"));
  // Hidden until "Gera Codigo Produto automaticamente" is ticked.
  tcConfiguracao->setTabVisible(aba, false);
  // itemChanged also fires while MostraRegras fills the cells. mostrandoRegras_ makes sure that
  // filling never writes a rule back.
  connect(GridRegaCodProduto, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!mostrandoRegras_) ui::Tratando([=, this] { GridRegaCodProdutoEditingDone(item->column(), item->row()); });
  });
}

bool TfrmConfigSistema::ChamaForm(TDadosBasico& pDadosBasicos) {
  try {
    // A new controller for every call drops whatever the previous one held. The load itself starts
    // in FormShow.
    controle_ = std::make_unique<TConfigSistemaControle>(pDadosBasicos);
    lblEmpresaAtiva->setText(Q(CabecalhoEmpresa(pDadosBasicos)));
    ShowModal();
    return true;
  } catch (const std::exception& e) {
    throw EVORuException(ComErro(e.what()));
  }
}

void TfrmConfigSistema::FormShow() {
  // With no controller there is nothing to load or show.
  if (!controle_) return;
  edicao_->Inicio();
  BuscaDadosConfiguracao();
  // An unset perfil_ passes nullptr to PodeEditar.
  podeEditar_ = TConfigSistemaControle::PodeEditar(controle_->Dados(), perfil_ ? perfil_() : nullptr);
  AplicaPermissao();
  const bool cliente = controle_->Dados().UsuarioClientePelm;
  // These four options are shown only when the controller's data marks the user as a client.
  for (QWidget* w : std::initializer_list<QWidget*>{cbkRelacionarProdutoFornecedor, cbkTrabalharComCentroCusto,
                                                    cbkNaoExibeMaisTelaReelacaoItens, cbkRelacionarProdFornecedor})
    w->setVisible(cliente);
  LayoutCentroCusto->setVisible(cliente && cbkTrabalharComCentroCusto->isChecked());
  tcConfiguracao->setTabVisible(tcConfiguracao->indexOf(tbRegrasCodigoProduto), cbkGeraCodProdAuto->isChecked());
}

void TfrmConfigSistema::AplicaPermissao() {
  // Without the edit right the window only shows the configuration: every
  // field is locked (the settings, the folders typed and browsed for, the
  // lists' buttons, the rules), and there is no "Salvar", which would have
  // nothing to write; the window says why. "Salvar" waits for the company's
  // row to be read.
  recPersonalizacao->setEnabled(podeEditar_);
  for (std::size_t i = 0; i < kQuantidadeListas; ++i) {
    auto& l = listas_[i];
    // The folder edits are made both read-only and disabled, so nothing can be typed into them or
    // picked for them.
    l.Diretorio->setReadOnly(!podeEditar_);
    l.Diretorio->setEnabled(podeEditar_);
    // Browsing needs both the edit right and the list's ProcuraAtiva.
    l.Procura->setEnabled(podeEditar_ && kNomes[i].ProcuraAtiva);
    l.Adiciona->setEnabled(podeEditar_);
    l.Remove->setEnabled(podeEditar_);
  }
  GridRegaCodProduto->setEditTriggers(podeEditar_ ? QAbstractItemView::AllEditTriggers
                                                  : QAbstractItemView::NoEditTriggers);
  // The rule cells are rebuilt, because their checkable and editable flags depend on podeEditar_.
  MostraRegras();
  btnSalvar->setVisible(podeEditar_);
  // "Salvar" also needs a controller whose row has been read (Carregada).
  btnSalvar->setEnabled(podeEditar_ && controle_ && controle_->Carregada);
  lblSomenteLeitura->setVisible(!podeEditar_);
}

void TfrmConfigSistema::FormCloseQuery(bool& canClose) { canClose = !trabalho_.EmExecucao(); }

namespace {

// What the load reads on the worker, handed to the UI thread at its end.
struct TCarga {
  // Filled only by the worker step. The follow-up copies the tables into the window's own tables.
  platform::TMemTable CopiaNFe, CopiaCTe, TipoItem, Regras;
  std::string AvisoRegras;  // what went wrong with the rules, shown after the load
  std::exception_ptr FalhaRegras;  // the rules could not be read
};

}  // namespace

void TfrmConfigSistema::BuscaDadosConfiguracao() {
  for (auto& l : listas_) trabalho_.Oculta(l.Grade);
  trabalho_.Oculta(GridRegaCodProduto);
  auto carga = std::make_shared<TCarga>();
  auto* controle = controle_.get();
  trabalho_.Inicia(
      "carregando dados. aguarde...",
      [controle, carga] {
        try {
          const std::string empresa = controle->Dados().EmpresaAtivaID;
          controle->BuscaConfiguracao();
          LeLista(TListaDiretorio::CopiaNFe, empresa, carga->CopiaNFe, true);
          LeLista(TListaDiretorio::CopiaCTe, empresa, carga->CopiaCTe, true);
          LeTiposItem(carga->TipoItem);
          try {
            // When no rules exist, CriaRegrasCodigoProduto creates them from the item types just
            // read. The text it returns, when not empty, is shown once the load has ended.
            if (BuscaRegrasCodigoProduto(empresa, carga->Regras) == TRegrasLidas::Nenhuma)
              carga->AvisoRegras = CriaRegrasCodigoProduto(empresa, carga->TipoItem, carga->Regras);
          } catch (const EFalhaLeitura&) {
            // The settings and the folder lists were read: they are shown,
            // and then the failure of the rules.
            carga->FalhaRegras = std::current_exception();
          }
        } catch (const EFalhaLeitura&) {
          // A read failure keeps its own type. Any other exception is rethrown with the "Erro. "
          // prefix.
          throw;
        } catch (const std::exception& e) {
          throw EVORuException(ComErro(e.what()));
        }
      },
      [this, carga] {
        CopiaTabela(carga->CopiaNFe, Lista(TListaDiretorio::CopiaNFe).Tabela);
        CopiaTabela(carga->CopiaCTe, Lista(TListaDiretorio::CopiaCTe).Tabela);
        CopiaTabela(carga->Regras, tableConfigCodProduto);
        // Filling the boxes may fire their toggled handlers, which show the cost-centre row and
        // the rules tab.
        CarregaCampos();
        AplicaPermissao();  // shows the rules as this profile may touch them
        // Restarted after the fields are filled, so values set by the load are not counted as the
        // user's changes.
        edicao_->Inicio();
        if (carga->FalhaRegras) ui::HandleException(carga->FalhaRegras);
        if (!carga->AvisoRegras.empty())
          ui::Dialogs::MessageDlg(ComErro(carga->AvisoRegras), ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
      });
}

void TfrmConfigSistema::CarregaCampos() {
  // A configuration still in insert state has the controls cleared and the cost-centre row hidden
  // before the controller's values are shown.
  if (controle_->iState == TConfigSistemaControle::TState::tsInsert) {
    LimpaCampos();
    LayoutCentroCusto->hide();
  }
  MostraCampos(controle_->CarregaCampos());
}

TCamposConfiguracao TfrmConfigSistema::LeCampos() const {
  TCamposConfiguracao c;
  c.AmbienteProducao = cbkAmbienteWebService->isChecked();
  c.UsaCertificadoCadEmpresa = cbkUsaCertificadoCadEmpresa->isChecked();
  c.TrabalharComCentroCusto = cbkTrabalharComCentroCusto->isChecked();
  // Both kinds may be false when neither radio button is checked.
  c.CentroCustoValor = rbCentroCustoValor->isChecked();
  c.CentroCustoPercentual = rbCentroCustoPercentual->isChecked();
  c.RelacionarProdutoFornecedor = cbkRelacionarProdutoFornecedor->isChecked();
  c.NaoExibeTelaRelacaoItens = cbkNaoExibeMaisTelaReelacaoItens->isChecked();
  c.RelacionarProdFornecedor = cbkRelacionarProdFornecedor->isChecked();
  c.GeraCodProdAuto = cbkGeraCodProdAuto->isChecked();
  c.NSUNFe = S(edtNSUNFe->text());
  c.UltimoNSUCte = S(edtUltimoNSUCte->text());
  c.UltNSUServNacional = S(edtUltNSUServNacional->text());
  // An empty optional date is stored as 0.
  c.DataInicio = DeQDate(edtDataInicio->Data());
  c.DirXMLPorFornecedor = S(edtDirXMLPorFornecedor->text());
  return c;
}

void TfrmConfigSistema::MostraCampos(const TCamposConfiguracao& c) {
  edtNSUNFe->setText(Q(c.NSUNFe));
  edtUltimoNSUCte->setText(Q(c.UltimoNSUCte));
  edtUltNSUServNacional->setText(Q(c.UltNSUServNacional));
  cbkTrabalharComCentroCusto->setChecked(c.TrabalharComCentroCusto);
  cbkRelacionarProdutoFornecedor->setChecked(c.RelacionarProdutoFornecedor);
  // Neither kind may be selected (a row without one): the group lets both go.
  auto* grupo = rbCentroCustoValor->group();
  grupo->setExclusive(false);
  rbCentroCustoValor->setChecked(c.CentroCustoValor);
  rbCentroCustoPercentual->setChecked(c.CentroCustoPercentual);
  grupo->setExclusive(true);
  cbkNaoExibeMaisTelaReelacaoItens->setChecked(c.NaoExibeTelaRelacaoItens);
  cbkRelacionarProdFornecedor->setChecked(c.RelacionarProdFornecedor);
  cbkUsaCertificadoCadEmpresa->setChecked(c.UsaCertificadoCadEmpresa);
  cbkAmbienteWebService->setChecked(c.AmbienteProducao);
  edtDirXMLPorFornecedor->setText(Q(c.DirXMLPorFornecedor));
  // When its state changes, this fires cbkGeraCodProdAutoChange, which shows or hides the rules
  // tab and, once Carregada is set, reads the rules again.
  cbkGeraCodProdAuto->setChecked(c.GeraCodProdAuto);
  // A stored 0 gives an invalid QDate, which leaves the optional date empty.
  edtDataInicio->SetData(ParaQDate(c.DataInicio));
}

void TfrmConfigSistema::LimpaCampos() {
  edtNSUNFe->clear();
  edtUltimoNSUCte->clear();
  for (auto& l : listas_) l.Diretorio->clear();
  edtDirXMLPorFornecedor->clear();
  // Unticking a box that was ticked fires its toggled handler, so the cost-centre row and the
  // rules tab are hidden again.
  for (QCheckBox* c : {cbkAmbienteWebService, cbkUsaCertificadoCadEmpresa, cbkTrabalharComCentroCusto,
                       cbkRelacionarProdutoFornecedor, cbkNaoExibeMaisTelaReelacaoItens, cbkRelacionarProdFornecedor,
                       cbkGeraCodProdAuto})
    c->setChecked(false);
  // The date is reset to today, not to empty.
  edtDataInicio->SetData(QDate::currentDate());
}

void TfrmConfigSistema::cbkTrabalharComCentroCustoChange() {
  // This follows the checkbox alone; the client check happens only in FormShow.
  LayoutCentroCusto->setVisible(cbkTrabalharComCentroCusto->isChecked());
}

void TfrmConfigSistema::cbkGeraCodProdAutoChange() {
  const bool marcado = cbkGeraCodProdAuto->isChecked();
  tcConfiguracao->setTabVisible(tcConfiguracao->indexOf(tbRegrasCodigoProduto), marcado);
  // Unticking keeps the rules on the server; they are read again when shown.
  if (marcado && controle_ && controle_->Carregada) LeRegras(0);
}

void TfrmConfigSistema::EllipsesEditButton6Click() {
  // Cancelling the folder dialog leaves the current text unchanged.
  if (auto pasta = ui::EscolhePasta(kTituloDiretorio)) edtDirXMLPorFornecedor->setText(Q(*pasta));
}

void TfrmConfigSistema::ProcuraDiretorioClick(TListaDiretorio lista) {
  // Checked even though the button may be enabled, so a list whose browse is off never opens the
  // dialog.
  if (!kNomes[static_cast<std::size_t>(lista)].ProcuraAtiva) return;
  if (auto pasta = ui::EscolhePasta(kTituloDiretorio)) Lista(lista).Diretorio->setText(Q(*pasta));
}

// Common frame for a change to one list. The server step fills lido, and a failure is caught into
// erro, with read failures kept as they are and any other exception given the prefix. Afterwards
// the grid is shown again. On an error the list table is left as it was and depois does not run;
// otherwise lido replaces the table and depois runs.
void TfrmConfigSistema::TrabalhoNaLista(TListaDiretorio lista, const std::string& aviso,
                                        std::function<void(platform::TMemTable& lido)> trabalho,
                                        std::function<void()> depois) {
  auto lido = std::make_shared<platform::TMemTable>();
  auto erro = std::make_shared<std::exception_ptr>();
  Lista(lista).Grade->hide();
  trabalho_.Inicia(
      aviso,
      [trabalho = std::move(trabalho), lido, erro] {
        try {
          trabalho(*lido);
        } catch (const EFalhaLeitura&) {
          *erro = std::current_exception();
        } catch (const std::exception& e) {
          *erro = std::make_exception_ptr(EVORuException(ComErro(e.what())));
        }
      },
      [this, lista, lido, erro, depois = std::move(depois)] {
        auto& l = Lista(lista);
        l.Grade->show();
        if (*erro) return ui::HandleException(*erro);
        CopiaTabela(*lido, l.Tabela);
        if (depois) depois();
      });
}

void TfrmConfigSistema::AdicionaDiretorioClick(TListaDiretorio lista) {
  auto& l = Lista(lista);
  std::string diretorio;
  try {
    // Checked on the UI thread against the table as shown, before any step starts; a rejection
    // writes nothing.
    diretorio = DiretorioParaAdicionar(lista, S(l.Diretorio->text()), l.Tabela);
  } catch (const std::exception& e) {
    throw EVORuException(ComErro(e.what()));
  }
  // The basic data is copied, so the server step does not read the controller.
  const TDadosBasico dados = controle_->Dados();
  TrabalhoNaLista(
      lista, DefinicaoLista(lista).AvisoGravando,
      [lista, dados, diretorio](platform::TMemTable& lido) { AdicionaDiretorio(lista, dados, diretorio, lido); },
      [this, lista] { Lista(lista).Diretorio->clear(); });
}

void TfrmConfigSistema::RemoveDiretorioClick(TListaDiretorio lista) {
  if (ui::Dialogs::MessageDlg("Deseja realmente remover o diretório selecionado?", ui::TMsgDlgType::mtConfirmation,
                              {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}) != ui::TModalResult::mrYes)
    return;
  std::string id;
  try {
    // The id comes from the list table on the UI thread, after the user has confirmed.
    id = IdParaRemover(lista, Lista(lista).Tabela);
  } catch (const std::exception& e) {
    throw EVORuException(ComErro(e.what()));
  }
  const std::string empresa = controle_->Dados().EmpresaAtivaID;
  TrabalhoNaLista(
      lista, "excluíndo dados. aguarde...",
      [lista, empresa, id](platform::TMemTable& lido) { RemoveDiretorio(lista, empresa, id, lido); }, {});
}

void TfrmConfigSistema::MostraRegras() {
  // While this flag is set, the itemChanged handler ignores every cell set below.
  mostrandoRegras_ = true;
  auto& t = tableConfigCodProduto;
  // All rows are dropped first. An inactive table leaves the grid empty.
  GridRegaCodProduto->setRowCount(0);
  if (t.Active()) {
    GridRegaCodProduto->setRowCount(t.RecordCount());
    const auto celula = [&](int linha, const char* campo) { return Q(t.CellText(linha, t.FieldByName(campo).Index())); };
    for (int r = 0; r < t.RecordCount(); ++r) {
      auto* tipo = new QTableWidgetItem(celula(r, "TP_DESCRICAO"));
      tipo->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // The rule's CDA_ID is kept in the type cell. Edits read it to know which rule to write, and
      // reloads use it to find the row to select again.
      tipo->setData(Qt::UserRole, static_cast<qlonglong>(platform::ValueAsInt64(t.Cell(r, t.FieldByName("CDA_ID").Index()))));
      auto* gera = new QTableWidgetItem;
      // The "Gera Código" cell can be ticked only with the edit right.
      gera->setFlags(podeEditar_ ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      gera->setCheckState(platform::ValueAsBoolean(t.Cell(r, t.FieldByName("CDA_GERA_CODIGO").Index())) ? Qt::Checked
                                                                                                      : Qt::Unchecked);
      auto* prefixo = new QTableWidgetItem(celula(r, "CDA_TXT_INICIAL"));
      prefixo->setFlags(podeEditar_ ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // The sequence number is never editable here.
      auto* sequencial = new QTableWidgetItem(celula(r, "CDA_ULT_SEQUENCIAL"));
      sequencial->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      sequencial->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      GridRegaCodProduto->setItem(r, cTipo, tipo);
      GridRegaCodProduto->setItem(r, cGera, gera);
      GridRegaCodProduto->setItem(r, cIdentificador, prefixo);
      GridRegaCodProduto->setItem(r, cSequencial, sequencial);
    }
  }
  mostrandoRegras_ = false;
}

void TfrmConfigSistema::LeRegras(int manterCDA) {
  auto lidas = std::make_shared<platform::TMemTable>();
  const std::string empresa = controle_->Dados().EmpresaAtivaID;
  trabalho_.Oculta(GridRegaCodProduto);
  trabalho_.Inicia(
      "carregando dados. aguarde...", [lidas, empresa] { BuscaRegrasCodigoProduto(empresa, *lidas); },
      [this, lidas, manterCDA] {
        CopiaTabela(*lidas, tableConfigCodProduto);
        MostraRegras();
        // Selects again the row whose id is manterCDA, if it is still in the list.
        for (int r = 0; r < GridRegaCodProduto->rowCount(); ++r)
          if (GridRegaCodProduto->item(r, cTipo)->data(Qt::UserRole).toInt() == manterCDA)
            GridRegaCodProduto->selectRow(r);
      });
}

void TfrmConfigSistema::GridRegaCodProdutoEditingDone(int ACol, int ARow) {
  // Only the "Gera Código" and "Identificador" columns write, and only with the edit right.
  if (!podeEditar_ || (ACol != cGera && ACol != cIdentificador)) return;
  auto* tipo = GridRegaCodProduto->item(ARow, cTipo);
  auto* gera = GridRegaCodProduto->item(ARow, cGera);
  auto* prefixo = GridRegaCodProduto->item(ARow, cIdentificador);
  // Cells may still be missing while a row is being built.
  if (!tipo || !gera || !prefixo) return;
  const int cda = tipo->data(Qt::UserRole).toInt();
  // Rows without a positive id are never written.
  if (cda <= 0) return;
  const bool geraCodigo = gera->checkState() == Qt::Checked;
  // The prefix goes to the server as PrefixoRegra returns it, not as typed.
  const std::string texto = PrefixoRegra(S(prefixo->text()));
  auto lidas = std::make_shared<platform::TMemTable>();
  auto erro = std::make_shared<std::exception_ptr>();
  const std::string empresa = controle_->Dados().EmpresaAtivaID;
  trabalho_.Inicia(
      "gravando dados. aguarde...",
      [=] {
        try {
          // A write error is held until later, so the rules are still read and the grid still
          // shows the server's state before the error appears.
          GravaRegraCodigoProduto(cda, geraCodigo, texto);
        } catch (...) {
          *erro = std::current_exception();
        }
        // The grid shows what the server holds, written or not.
        BuscaRegrasCodigoProduto(empresa, *lidas);
      },
      [this, lidas, erro, cda] {
        CopiaTabela(*lidas, tableConfigCodProduto);
        MostraRegras();
        for (int r = 0; r < GridRegaCodProduto->rowCount(); ++r)
          if (GridRegaCodProduto->item(r, cTipo)->data(Qt::UserRole).toInt() == cda) GridRegaCodProduto->selectRow(r);
        // The error is shown only after the grid has been refreshed.
        if (*erro) ui::HandleException(*erro);
      });
}

void TfrmConfigSistema::btnCancelarClick() {
  // "Cancelar" says what to do with the changes: nothing to ask.
  EncerraEdicao();
  LimpaCampos();
  close();
}

// An empty decision marks the first attempt, before any conflict has been seen.
void TfrmConfigSistema::btnSalvarClick() { Salva({}); }

namespace {

// A folder typed in a list's edit and never added: "Salvar" adds it.
struct TPastaDigitada {
  TListaDiretorio Lista;
  std::string Diretorio;
  // Each typed folder gets its own table to receive its list as read after the add.
  std::shared_ptr<platform::TMemTable> Lido = std::make_shared<platform::TMemTable>();  // the list read after the add
};

}  // namespace

void TfrmConfigSistema::Salva(const TDecisaoConflitos& decisao) {
  // Does nothing without the edit right, while "Salvar" is off (for example before a load ends),
  // or with no controller.
  if (!podeEditar_ || !btnSalvar->isEnabled() || !controle_) return;
  const TCamposConfiguracao campos = LeCampos();
  // What the user typed is saved: a folder left in a list's edit goes into
  // its list first, as its "+" would have put it.
  auto pastas = std::make_shared<std::vector<TPastaDigitada>>();
  for (std::size_t i = 0; i < kQuantidadeListas; ++i) {
    const auto lista = static_cast<TListaDiretorio>(i);
    // An empty result means there is nothing to add for that list.
    const std::string pasta = DiretorioDigitado(lista, S(Lista(lista).Diretorio->text()), Lista(lista).Tabela);
    if (!pasta.empty()) pastas->push_back({lista, pasta});
  }
  auto resultado = std::make_shared<TResultadoGravacao>();
  auto erroPasta = std::make_shared<std::string>();
  auto* controle = controle_.get();
  const TDadosBasico dados = controle_->Dados();
  trabalho_.Inicia(
      "gravando dados. aguarde...",
      [=] {
        // Folders are added in list order. At the first failure the message is kept and the step
        // returns before GravaConfiguracao, so the configuration is not written.
        for (auto& p : *pastas) {
          try {
            AdicionaDiretorio(p.Lista, dados, p.Diretorio, *p.Lido);
          } catch (const std::exception& e) {
            *erroPasta = "O diretório \"" + p.Diretorio + "\" da lista \"" +
                              kNomes[static_cast<std::size_t>(p.Lista)].Aba + "\" não foi gravado: " + e.what();
            return;
          }
        }
        *resultado = controle->GravaConfiguracao(campos, decisao);
      },
      [this, resultado, erroPasta, pastas] {
        // The folders added are in their lists, whatever came after.
        for (auto& p : *pastas) {
          // A list whose add never ran has an inactive table and is skipped; only lists that were
          // written are refreshed and have their edits cleared.
          if (!p.Lido->Active()) continue;
          CopiaTabela(*p.Lido, Lista(p.Lista).Tabela);
          Lista(p.Lista).Diretorio->clear();
        }
        // A non-empty conflict list is handled before anything else, and the rest of the follow-up
        // is skipped.
        if (!resultado->Conflitos.empty()) {
          // Another workstation changed some of these settings meanwhile:
          // nothing was written, the user chooses (or keeps typing).
          if (auto resposta =
                  PerguntaSobreConflitos(resultado->Conflitos, TConfigSistemaControle::Apresentacao()))
            Salva(*resposta);
          return;
        }
        if (!resultado->Ok) {
          // The values stay as typed, so the user can correct and save again.
          ui::Dialogs::MessageDlg("Não foi possivel gravar os dados!" + (erroPasta->empty() ? "" : "\r" + *erroPasta),
                                  ui::TMsgDlgType::mtError, {ui::TMsgDlgBtn::mbOK});
          return;
        }
        // The edit is ended before the fields are cleared, so the close that follows does not ask
        // about unsaved changes.
        EncerraEdicao();
        LimpaCampos();
        // A message about nothing to save is shown only when no setting changed and no typed
        // folder was added.
        if (resultado->SemAlteracoes && pastas->empty()) {
          // Nothing was written: no "gravado".
          ui::Dialogs::MessageDlg("Nenhuma alteração a gravar: a configuração continua como estava.",
                                  ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
          fechar_.OnClickClose(btnSalvar);
          return;
        }
        // The context is refreshed only when something was written.
        controle_->AtualizaContexto();
        ui::Dialogs::MessageDlg("Dados gravado com sucesso!", ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        ui::Dialogs::MessageDlg("Para que as alterações tenha efeito, ative a empresa novamente!",
                                ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        fechar_.OnClickClose(btnSalvar);
      });
}

}  // namespace admin
