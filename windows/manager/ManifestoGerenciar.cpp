/*
 * Drives the manifest feature of the management window: the two operation popups, the arming, the
 * send page with its justification and grid, and an overlay that shows either progress or a row's
 * return message. Arma filters tableNotaFiscal to the ticked rows and runs the refusals and the
 * limit check. It then gives a copy of the rows to janela_.Executa, whose completion calls
 * Continua to copy states back and open the send page. btnEnviarOPNFeClick builds a
 * TExecucaoEnvio, kept in envio_, and runs TEnvioManifesto over a private copy;
 * TAcompanhamentoJanela queues progress and per-row states back to the UI thread. The filter stays
 * on from arming until Voltar or an early exit removes it.
 */
#include "windows/manager/ManifestoGerenciar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/Text.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Edicao.h"
#include "ui/Loading.h"
#include "ui/MemTableModel.h"
#include "ui/Synchronize.h"
#include "windows/manager/EventosPorArquivo.h"
#include "windows/manager/GerenciarDFe.h"
#include "windows/manager/GradesGerenciar.h"
#include "windows/manager/ModeloGrade.h"
#include "windows/manager/ProgramaIrmao.h"
#include "ui/Texto.h"

namespace gerenciar {

namespace {

using ui::Q;
using ui::S;

// This overlay text is used by the arming check and by the first step of the event query.
constexpr const char* kVerificando = "aguarde. verificando informação...";
constexpr const char* kNenhumaNotaMarcada =
    "Nenhuma nota marcada. Marque na lista as notas que deseja manifestar. ";
constexpr const char* kNenhumConhecimentoMarcado =
    "Nenhum conhecimento marcado. Marque na lista os conhecimentos que deseja manifestar. ";

// Applied to the send page and the overlay. The selectors match the object names set in
// CriaPaginaEnvio and CriaPainel.
const char* const kEstilo = R"(
QFrame#recFundo { background: rgba(32, 32, 32, 200); }
QFrame#recCarregando, QFrame#PopupMensagemErro { background: #FFFFFF; border-radius: 10px; }
QLabel#lblTituloCarregando, QLabel#lblTituloMensagemErro { font-size: 13pt; font-weight: bold; color: #192845; }
QLabel#lblInfoEvento { color: #192845; }
QLabel#lblOperacao { font-size: 14pt; font-weight: bold; color: #192845; }
QFrame#recJustificativa { background: #FFFFFF; border: 1px solid #D5DCE8; border-radius: 8px; }
QPlainTextEdit { border: 1px solid #B8C3D6; border-radius: 5px; background: white; }
)";

// A failure of a handler is shown by the application's error handler.
void Protegido(const std::function<void()>& acao) {
  try {
    // catch(...) forwards any thrown type, so no exception leaves the Qt slot that called the
    // handler.
    acao();
  } catch (...) {
    ui::HandleException(std::current_exception());
  }
}

QAction* Entrada(QMenu* menu, const char* nome, const char* texto) {
  auto* a = menu->addAction(QString::fromUtf8(texto));
  // The object name is what the style sheet and lookups by name rely on.
  a->setObjectName(nome);
  return a;
}

}  // namespace

// A run of the send page: its set-up, its rows and its outcome, alive from
// the click to the last double click on its rows.
struct TManifestoGerenciar::TExecucaoEnvio {
  explicit TExecucaoEnvio(const admin::TDadosBasico& dados) : configurador(dados) {}
  TConfiguradorGerenciar configurador;
  std::unique_ptr<TAcompanhamentoJanela> acompanhamento;
  std::unique_ptr<TEnvioManifesto> envio;
  platform::TMemTable linhas;  // private copy of the ticked rows, worked on by the run
  // codigo is overwritten on the worker with the result of TEnvioManifesto::Executa and read by
  // AvisoFim in the completion.
  int codigo = kConfiguracaoPronta;

  // The stop (UI thread) and the pause between notes (run's thread) that it cuts short.
  void Interrompe() {
    {
      // The stop is set under the same mutex that Espera's predicate is checked under. Otherwise a
      // notification could fall between the check and the sleep and be lost.
      std::lock_guard<std::mutex> trava(mutex);
      envio->Interrompe();
    }
    parada.notify_all();
  }
  void Espera(int milissegundos) {
    std::unique_lock<std::mutex> trava(mutex);
    // Returns when the stop is set or the time runs out. The predicate also covers a stop set
    // before the wait began and spurious wakeups.
    parada.wait_for(trava, std::chrono::milliseconds(milissegundos), [this] { return envio->Interrompido(); });
  }
  std::mutex mutex;
  std::condition_variable parada;
};

// What the run shows, handed to the UI thread without waiting (a window
// closed meanwhile drops it); the pause is the feature's.
class TManifestoGerenciar::TAcompanhamentoJanela : public IAcompanhamentoEnvio {
 public:
  // pausa_ is taken from the window's Pausa at construction. When it is set, it is used instead of
  // the interruptible wait, so Parar does not cut that pause short.
  TAcompanhamentoJanela(TManifestoGerenciar& dono, TExecucaoEnvio& execucao)
      : dono_(&dono), execucao_(execucao), pausa_(dono.Pausa) {}

  void Status(const std::string& texto) override {
    // Called on the run's thread. The text is captured by value because this call returns before
    // the queued lambda runs.
    Entrega([texto](TManifestoGerenciar& d) { d.lblInfoEvento->setText(Q(texto)); });
  }
  void AvancaProgresso() override {
    // Each call adds one step. The bar's range was set from the row count before the run started.
    Entrega([](TManifestoGerenciar& d) { d.ProgressBar->setValue(d.ProgressBar->value() + 1); });
  }
  void SituacaoNota(int idNF, const std::string& situacao) override {
    Entrega([idNF, situacao](TManifestoGerenciar& d) {
      // A one-row table with no selecionar column. AplicaSituacoes therefore changes only the two
      // state columns of the row with that NFE_ID in the grid's table, keeping its filter and
      // cursor.
      platform::TMemTable um;
      um.FieldDefs().Add("NFE_ID", platform::TFieldType::ftInteger);
      um.FieldDefs().Add("Situacao_Temp", platform::TFieldType::ftString);
      um.FieldDefs().Add("NFSITUACAOENVIO", platform::TFieldType::ftString);
      um.Open();
      um.Append();
      um.FieldByName("NFE_ID").SetAsInteger(idNF);
      um.FieldByName("Situacao_Temp").SetAsString(situacao);
      um.FieldByName("NFSITUACAOENVIO").SetAsString(situacao);
      um.Post();
      AplicaSituacoes(um, d.janela_.Controle().tableNotaFiscal);
    });
  }
  void Pausa(int milissegundos) override {
    if (pausa_)
      pausa_(milissegundos);
    else
      execucao_.Espera(milissegundos);
  }

 private:
  template <class Fn>
  void Entrega(Fn fn) {
    // dono_ is both the context object for the queued call and its target. fn is copied into the
    // queued lambda.
    ui::ForceQueue(dono_, [dono = dono_, fn] { fn(*dono); });
  }

  TManifestoGerenciar* dono_;
  // A reference is enough here: the run owns this object through acompanhamento, so the run
  // outlives it.
  TExecucaoEnvio& execucao_;
  std::function<void(int)> pausa_;
};

// A child of the window, so that its tests find it; the window's list of
// features owns it and frees it first, which takes it off the children.
TManifestoGerenciar::TManifestoGerenciar(TfrmGerenciarDFe& janela)
    : QObject(&janela), janela_(janela), componentes_(std::make_unique<TComponentesGerenciar>()) {
  setObjectName("ManifestoGerenciar");

  PopupManifestar = new QMenu(janela.btnManifestar);
  PopupManifestar->setObjectName("PopupManifestar");
  btnConfirmar = Entrada(PopupManifestar, "btnConfirmar", DefinicaoOperacao(TOperacao::opConfirmacao).Entrada);
  btnDesconhecer = Entrada(PopupManifestar, "btnDesconhecer", DefinicaoOperacao(TOperacao::opDesconhecimento).Entrada);
  btnOperacaoNaoRealizada = Entrada(PopupManifestar, "btnOperacaoNaoRealizada",
                                    DefinicaoOperacao(TOperacao::opOperacaoNaoRealizada).Entrada);
  PopupManifestarCTe = new QMenu(janela.btnManifestarCTe);
  PopupManifestarCTe->setObjectName("PopupManifestarCTe");
  btnConfirmarCTe = Entrada(PopupManifestarCTe, "btnConfirmarCTe", DefinicaoOperacao(TOperacao::opConfirmacaoCTe).Entrada);
  btnDesacordo = Entrada(PopupManifestarCTe, "btnDesacordo", DefinicaoOperacao(TOperacao::opDesacordo).Entrada);
  // Each popup entry calls Arma with its own operation; op is copied into the lambda.
  const std::pair<QAction*, TOperacao> entradas[] = {{btnConfirmar, TOperacao::opConfirmacao},
                                                     {btnDesconhecer, TOperacao::opDesconhecimento},
                                                     {btnOperacaoNaoRealizada, TOperacao::opOperacaoNaoRealizada},
                                                     {btnConfirmarCTe, TOperacao::opConfirmacaoCTe},
                                                     {btnDesacordo, TOperacao::opDesacordo}};
  for (const auto& [acao, op] : entradas)
    connect(acao, &QAction::triggered, this, [this, op = op] { Protegido([&] { Arma(op); }); });
  // A click on either button toggles its popup instead of reopening it.
  janela.LigaAcao(janela.btnManifestar, [this] { btnManifestarClick(); });
  janela.LigaAcao(janela.btnManifestarCTe, [this] { btnManifestarCTeClick(); });

  // The NF-e grid's menu: these two come first, whatever other features added.
  QAction* primeira = janela.PopupMenuNFe->actions().value(0, nullptr);
  // Both actions are appended, then moved before the menu's previous first action when there was
  // one. An empty menu keeps them in the order they were added.
  acAtualizaEvento = Entrada(janela.PopupMenuNFe, "acAtualizaEvento", "Atualizar Evento por Arquivo Gerado");
  acConsultaEventos = Entrada(janela.PopupMenuNFe, "acConsultaEventos", "Consultar Eventos da Nota [ Vestra ]");
  if (primeira) {
    janela.PopupMenuNFe->removeAction(acAtualizaEvento);
    janela.PopupMenuNFe->removeAction(acConsultaEventos);
    janela.PopupMenuNFe->insertActions(primeira, {acAtualizaEvento, acConsultaEventos});
  }
  connect(acAtualizaEvento, &QAction::triggered, this, [this] { Protegido([&] { acAtualizaEventoExecute(); }); });
  connect(acConsultaEventos, &QAction::triggered, this, [this] { Protegido([&] { acConsultaEventosExecute(); }); });

  CriaPaginaEnvio();
  CriaPainel();
}

// Defaulted here, where the nested types are complete, so the smart-pointer members are destroyed
// with full definitions in sight.
TManifestoGerenciar::~TManifestoGerenciar() = default;

void TManifestoGerenciar::CriaPaginaEnvio() {
  QWidget* p = janela_.Pagina(TPagina::tbManifesto);
  p->setStyleSheet(kEstilo);
  // The static_cast assumes the tbManifesto page already has a QVBoxLayout.
  auto* v = static_cast<QVBoxLayout*>(p->layout());

  auto* cabecalho = new QHBoxLayout;
  lblOperacao = new QLabel(p);
  lblOperacao->setObjectName("lblOperacao");
  cabecalho->addWidget(lblOperacao);
  cabecalho->addStretch();
  btnCancelar = Botao(p, "btnCancelar", "Voltar", "secundario");
  btnEnviarOPNFe = Botao(p, "btnEnviarOPNFe", "Enviar", "acao");
  cabecalho->addWidget(btnCancelar);
  cabecalho->addWidget(btnEnviarOPNFe);
  v->addLayout(cabecalho);

  recJustificativa = new QFrame(p);
  recJustificativa->setObjectName("recJustificativa");
  auto* j = new QVBoxLayout(recJustificativa);
  j->setContentsMargins(12, 8, 12, 8);
  auto* rotulo = new QLabel("Justificativa (mínimo de 15 caracteres)", recJustificativa);
  rotulo->setProperty("class", "rotulo");
  edtJustificativaNFe = new QPlainTextEdit(recJustificativa);
  edtJustificativaNFe->setObjectName("edtJustificativaNFe");
  edtJustificativaNFe->setFixedHeight(70);
  // The memo holds at most 500 characters.
  connect(edtJustificativaNFe, &QPlainTextEdit::textChanged, this, [this] {
    const QString t = edtJustificativaNFe->toPlainText();
    // QString::size counts UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts twice toward the limit. setPlainText emits textChanged again, and that second pass
    // returns at once because the text now fits.
    if (t.size() <= kTamanhoJustificativa) return;
    edtJustificativaNFe->setPlainText(t.left(kTamanhoJustificativa));
    edtJustificativaNFe->moveCursor(QTextCursor::End);
  });
  j->addWidget(rotulo);
  j->addWidget(edtJustificativaNFe);
  v->addWidget(recJustificativa);
  // A justification typed and not sent is what the window's ways out ask
  // about while the send page shows it.
  edicaoJustificativa_ = new ui::TEdicao(recJustificativa, [this] {
    // True only while the send page is current and the box is shown, which is only for operations
    // with Justificativa set.
    return janela_.PaginaAtual() == TPagina::tbManifesto && recJustificativa->isVisibleTo(&janela_);
  });

  // The grid shows tableNotaFiscal itself. The filter of ticked rows and the states written by
  // AplicaSituacoes therefore appear here without a copy.
  modeloManifesto_ = new TModeloGrade(
      janela_.Controle().tableNotaFiscal, ColunasManifesto(),
      [](int, int coluna, const std::string& valor) { return DesenhoCelulaManifesto(coluna, valor); }, this);
  GridManifesto = new QTableView(p);
  GridManifesto->setObjectName("GridManifesto");
  ui::BindTableView(*GridManifesto, *modeloManifesto_);
  GridManifesto->verticalHeader()->hide();
  GridManifesto->verticalHeader()->setDefaultSectionSize(25);
  GridManifesto->setIconSize(QSize(20, 20));
  GridManifesto->setAlternatingRowColors(true);
  GridManifesto->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < static_cast<int>(ColunasManifesto().size()); ++i)
    GridManifesto->setColumnWidth(i, ColunasManifesto()[static_cast<std::size_t>(i)].Largura);
  v->addWidget(GridManifesto, 1);
  auto* dica = new QLabel("Clique 2x no registro para ver a mensagem de retorno.", p);
  dica->setProperty("class", "legenda");
  v->addWidget(dica);

  // Wrapped in Protegido so a thrown failure reaches the application's error handler.
  connect(btnEnviarOPNFe, &QPushButton::clicked, this, [this] { Protegido([&] { btnEnviarOPNFeClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido([&] { btnCancelarClick(); }); });
  connect(GridManifesto, &QTableView::doubleClicked, this,
          [this](const QModelIndex& i) { Protegido([&] { GridManifestoCellDblClick(i); }); });
}

void TManifestoGerenciar::CriaPainel() {
  recFundo = new QFrame(&janela_);
  recFundo->setObjectName("recFundo");
  recFundo->setStyleSheet(kEstilo);
  recFundo->hide();
  auto* centro = new QVBoxLayout(recFundo);
  centro->setAlignment(Qt::AlignCenter);

  recCarregando = new QFrame(recFundo);
  recCarregando->setObjectName("recCarregando");
  recCarregando->setFixedWidth(520);
  auto* c = new QVBoxLayout(recCarregando);
  c->setContentsMargins(20, 16, 20, 16);
  auto* titulo = new QLabel("aguarde...", recCarregando);
  titulo->setObjectName("lblTituloCarregando");
  ProgressBar = new QProgressBar(recCarregando);
  ProgressBar->setObjectName("ProgressBar");
  lblInfoEvento = new QLabel(recCarregando);
  lblInfoEvento->setObjectName("lblInfoEvento");
  lblInfoEvento->setMinimumHeight(40);
  lblInfoEvento->setTextFormat(Qt::PlainText);
  btnPararEnvio = Botao(recCarregando, "btnPararEnvio", "Parar", "secundario");
  btnPararEnvio->setToolTip("Interrompe o envio após a nota que está sendo enviada.");
  c->addWidget(titulo);
  c->addWidget(ProgressBar);
  c->addWidget(lblInfoEvento);
  c->addWidget(btnPararEnvio, 0, Qt::AlignRight);
  centro->addWidget(recCarregando);

  PopupMensagemErro = new QFrame(recFundo);
  PopupMensagemErro->setObjectName("PopupMensagemErro");
  PopupMensagemErro->setFixedSize(620, 300);
  auto* m = new QVBoxLayout(PopupMensagemErro);
  m->setContentsMargins(20, 16, 20, 16);
  auto* tituloErro = new QLabel("MENSAGEM DE RETORNO", PopupMensagemErro);
  tituloErro->setObjectName("lblTituloMensagemErro");
  edtMensagemErro = new QPlainTextEdit(PopupMensagemErro);
  edtMensagemErro->setObjectName("edtMensagemErro");
  edtMensagemErro->setReadOnly(true);
  edtMensagemErro->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edtMensagemErro->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  btnVoltaMensagemCancelar = Botao(PopupMensagemErro, "btnVoltaMensagemCancelar", "Voltar", "acao");
  m->addWidget(tituloErro);
  m->addWidget(edtMensagemErro, 1);
  m->addWidget(btnVoltaMensagemCancelar, 0, Qt::AlignRight);
  centro->addWidget(PopupMensagemErro);
  connect(btnVoltaMensagemCancelar, &QPushButton::clicked, this, [this] { btnVoltaMensagemCancelarClick(); });
  connect(btnPararEnvio, &QPushButton::clicked, this, [this] { btnPararEnvioClick(); });
}

void TManifestoGerenciar::MostraPainel(QFrame* painel) {
  // Only one of the two boxes is visible at a time. The backdrop has no layout, so it is resized
  // to the window each time it is shown.
  recCarregando->setVisible(painel == recCarregando);
  PopupMensagemErro->setVisible(painel == PopupMensagemErro);
  recFundo->setGeometry(janela_.rect());
  recFundo->raise();
  recFundo->show();
}

void TManifestoGerenciar::EscondePainel() { recFundo->hide(); }

void TManifestoGerenciar::Abertura(const TVisibilidadeGerenciar& visibilidade) {
  // The firm's own CT-e confirmation is offered to its clients.
  btnConfirmarCTe->setVisible(visibilidade.ConfirmarCTe);
}

void TManifestoGerenciar::Mostra(const std::vector<TAviso>& avisos) {
  std::string erros, sucessos;
  for (const auto& a : avisos) {
    switch (a.Tipo) {
      case TAviso::TTipo::Informacao:
        ui::Dialogs::MessageDlg(a.Texto, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        break;
      case TAviso::TTipo::ToastErro:
        // Toast texts are joined with newlines. Two errors and one success give a single error
        // toast of two lines and no success toast. Informacao notices open their modal dialogs
        // immediately, in order.
        erros += (erros.empty() ? "" : "\n") + a.Texto;
        break;
      case TAviso::TTipo::ToastSucesso:
        sucessos += (sucessos.empty() ? "" : "\n") + a.Texto;
        break;
    }
  }
  // One toast at a time: the failures go before a success.
  if (!erros.empty())
    janela_.ToastErro(erros);
  else if (!sucessos.empty())
    janela_.ToastSucesso(sucessos);
}

QTableView* TManifestoGerenciar::GradeDaLista(bool cte) const { return cte ? janela_.GridCTe : janela_.gridNFe; }

void TManifestoGerenciar::PesquisaLista(bool cte) {
  if (cte)
    janela_.btnPesquisaCTeClick();
  else
    janela_.btnPesquisaNFeClick();
}

void TManifestoGerenciar::btnManifestarClick() {
  // A second click while the popup is open closes it. Otherwise the popup opens under the button's
  // bottom-left corner.
  if (PopupManifestar->isVisible()) {
    PopupManifestar->hide();
    return;
  }
  PopupManifestar->popup(janela_.btnManifestar->mapToGlobal(QPoint(0, janela_.btnManifestar->height())));
}

void TManifestoGerenciar::btnManifestarCTeClick() {
  if (PopupManifestarCTe->isVisible()) {
    PopupManifestarCTe->hide();
    return;
  }
  PopupManifestarCTe->popup(janela_.btnManifestarCTe->mapToGlobal(QPoint(0, janela_.btnManifestarCTe->height())));
}

void TManifestoGerenciar::Arma(TOperacao op) {
  // Ignored while another job of the window is running.
  if (janela_.EmExecucao()) return;
  const auto& definicao = DefinicaoOperacao(op);
  auto& controle = janela_.Controle();
  auto& lista = controle.tableNotaFiscal;
  // Without an active list, only the operation's cancelled notice is shown and nothing is
  // filtered.
  if (!lista.Active()) {
    Mostra({definicao.Cancelada});
    return;
  }
  PopupManifestar->hide();
  PopupManifestarCTe->hide();
  // Read before the filter, so the current row is the one the user had, whether ticked or not.
  const TLinhaNota atual = LinhaAtual(lista);
  controle.FiltraNotasSelecionadas();
  // Nothing ticked: that is said first, and the list stays as it was.
  if (lista.RecordCount() == 0) {
    controle.RemoveFiltro();
    Mostra({{TAviso::TTipo::ToastErro, definicao.CTe ? kNenhumConhecimentoMarcado : kNenhumaNotaMarcada}});
    return;
  }
  // The current row and every ticked row must allow the operation.
  if (auto recusa = RecusaArmacao(definicao, atual, lista)) {
    controle.RemoveFiltro();
    Mostra({*recusa});
    return;
  }
  // Too many ticked: the list keeps its rows and ticks, to untick some.
  if (auto limite = AvisoLimite(definicao, lista.RecordCount())) {
    controle.RemoveFiltro();
    Mostra({*limite});
    return;
  }
  // The check reads the server for each ticked row on a worker, over a copy.
  auto marcadas = std::make_shared<platform::TMemTable>();
  // The worker edits only this copy. The grid's table is touched again only in the completion, on
  // the UI thread.
  CopiaLinhasVisiveis(lista, *marcadas);
  // Shared pointers keep the copy and the result alive for both lambdas, whichever one runs last.
  auto verificacao = std::make_shared<TVerificacao>();
  QTableView* grade = GradeDaLista(definicao.CTe);
  GridManifesto->hide();
  grade->hide();
  const std::string codigo = definicao.CodigoEvento;
  // When Executa reports that nothing started, the filter and the grid are restored below, as the
  // completion would have done.
  const bool iniciou = janela_.Executa(
      kVerificando, [marcadas, verificacao, codigo] { *verificacao = VerificaEventoExistente(*marcadas, codigo); },
      [this, op, marcadas, verificacao, grade](std::exception_ptr erro) {
        grade->show();
        // On a failed check the filter is removed before the error is rethrown, so the list shows
        // all its rows again.
        if (erro) {
          janela_.Controle().RemoveFiltro();
          std::rethrow_exception(erro);
        }
        // The definition is looked up again from op rather than captured by reference.
        Continua(DefinicaoOperacao(op), *verificacao, marcadas);
      });
  if (!iniciou) {
    controle.RemoveFiltro();
    grade->show();
  }
}

void TManifestoGerenciar::Continua(const TDefinicaoOperacao& op, const TVerificacao& verificacao,
                                   const std::shared_ptr<platform::TMemTable>& marcadas) {
  auto& controle = janela_.Controle();
  auto& lista = controle.tableNotaFiscal;
  // The rows the check dropped leave the selection; the others wait.
  AplicaSituacoes(*marcadas, lista);
  // The row count of the still-filtered list, taken after the states were applied, is what
  // ContinuaArmacao treats as the rows left to send.
  const auto continuacao = ContinuaArmacao(op, verificacao, lista.RecordCount());
  Mostra(continuacao.Avisos);
  if (!continuacao.Arma) {
    // Nothing was sent: the list keeps what it showed (the check only
    // unticked the notes that already carry the event).
    controle.RemoveFiltro();
    return;
  }
  // enviado_ stays false until a send starts, so leaving with Voltar without sending does not
  // search the list again.
  enviado_ = false;
  // iOperacao carries the chosen operation on to btnEnviarOPNFeClick and btnCancelarClick.
  controle.iOperacao = op.Operacao;
  lblOperacao->setText(QString::fromUtf8(op.TextoOperacao));
  recJustificativa->setVisible(op.Justificativa);
  btnEnviarOPNFe->setEnabled(true);
  lista.First();
  GridManifesto->show();
  janela_.ChangeTab(TPagina::tbManifesto);
  edicaoJustificativa_->Inicio();
}

void TManifestoGerenciar::btnEnviarOPNFeClick() {
  // The enabled check blocks a second send from the same arming. The button is disabled when a run
  // starts and enabled again only by a new arming, a failed start or Voltar.
  if (janela_.EmExecucao() || !btnEnviarOPNFe->isEnabled()) return;
  auto& controle = janela_.Controle();
  const TOperacao op = controle.iOperacao;
  const auto& definicao = DefinicaoOperacao(op);
  const std::string justificativa = S(edtJustificativaNFe->toPlainText());
  // The justification is required only for operations that show the box, but the text is passed to
  // the run in every case.
  if (definicao.Justificativa && !JustificativaValida(justificativa)) {
    janela_.ToastErro(kAvisoJustificativa);
    return;
  }
  auto& lista = controle.tableNotaFiscal;
  if (!lista.Active() || !controle.Dados()) return;
  btnEnviarOPNFe->setEnabled(false);
  // The maximum is at least 1, so an empty list still gives a valid range.
  ProgressBar->setRange(0, std::max(1, lista.RecordCount()));
  ProgressBar->setValue(0);
  lblInfoEvento->clear();

  // Each click builds one TExecucaoEnvio. envio_ keeps the latest one after the run ends, for
  // Parar and for the double-click messages.
  auto execucao = std::make_shared<TExecucaoEnvio>(*controle.Dados());
  // acompanhamento is created before envio, which takes a reference to it. Both hold references
  // into execucao, which the two lambdas keep alive by copying the shared pointer.
  execucao->acompanhamento = std::make_unique<TAcompanhamentoJanela>(*this, *execucao);
  execucao->envio = std::make_unique<TEnvioManifesto>(execucao->configurador, *componentes_, *execucao->acompanhamento);
  CopiaLinhasVisiveis(lista, execucao->linhas);
  envio_ = execucao;

  GridManifesto->hide();
  const bool iniciou = janela_.Executa(
      "aguarde...",
      [execucao, op, justificativa] {
        // Runs on the worker over the private copy, never over the grid's table.
        execucao->codigo = execucao->envio->Executa(op, execucao->linhas, justificativa);
      },
      [this, execucao](std::exception_ptr erro) {
        EscondePainel();
        // The final states of every row of the copy go to the grid's table, including rows the
        // progress callbacks have already updated.
        AplicaSituacoes(execucao->linhas, janela_.Controle().tableNotaFiscal);
        edtJustificativaNFe->clear();
        edicaoJustificativa_->Inicio();
        GridManifesto->show();
        // The page is reset before the rethrow, so even a failed run leaves the justification
        // cleared and the grid shown.
        if (erro) std::rethrow_exception(erro);
        Mostra({execucao->envio->AvisoFim(execucao->codigo)});
      });
  if (!iniciou) {
    btnEnviarOPNFe->setEnabled(true);
    GridManifesto->show();
    return;
  }
  // Set only when the run actually started, so Voltar then searches the list again.
  enviado_ = true;
  // The run shows its own progress box in place of the overlay.
  ui::TLoading::Hide();
  // Resets the button from a previous stop's "Parando..." state.
  btnPararEnvio->setEnabled(true);
  btnPararEnvio->setText("Parar");
  MostraPainel(recCarregando);
}

void TManifestoGerenciar::btnPararEnvioClick() {
  // Acts only while a job runs and a run exists. The button stays disabled until the next send
  // resets it.
  if (!janela_.EmExecucao() || !envio_ || !envio_->envio) return;
  envio_->Interrompe();
  btnPararEnvio->setEnabled(false);
  btnPararEnvio->setText("Parando...");
}

void TManifestoGerenciar::btnCancelarClick() {
  if (janela_.EmExecucao()) return;
  auto& controle = janela_.Controle();
  btnEnviarOPNFe->setEnabled(true);
  controle.RemoveFiltro();
  // The operation chosen at arming decides which list page Voltar returns to.
  const bool cte = DefinicaoOperacao(controle.iOperacao).CTe;
  janela_.ChangeTab(cte ? TPagina::tbCTe : TPagina::tbNFe);
  // After a send the list is read again (the notes' manifest changed);
  // without one it keeps what it showed.
  if (enviado_) PesquisaLista(cte);
}

// nullptr before the first send. Afterwards it points to the last run, which is kept after it
// ends.
const TEnvioManifesto* TManifestoGerenciar::UltimoEnvio() const { return envio_ ? envio_->envio.get() : nullptr; }

void TManifestoGerenciar::GridManifestoCellDblClick(const QModelIndex& indice) {
  const auto& lista = janela_.Controle().tableNotaFiscal;
  const auto* id = lista.Active() ? lista.FindField("NFE_ID") : nullptr;
  if (!id || !indice.isValid() || indice.row() >= lista.RecordCount()) return;
  // The row index of the clicked cell is used on the table directly to read that row's NFE_ID.
  const auto idNF = platform::ValueAsInt64(lista.Cell(indice.row(), static_cast<std::size_t>(id->Index())));
  edtMensagemErro->clear();
  // The message box is cleared even when there is nothing to show. A row with no message leaves
  // the overlay hidden.
  if (idNF <= 0 || !envio_ || !envio_->envio) return;
  const std::string mensagem = envio_->envio->MensagemErro(static_cast<int>(idNF));
  if (mensagem.empty()) return;
  edtMensagemErro->setPlainText(Q(mensagem));
  MostraPainel(PopupMensagemErro);
}

void TManifestoGerenciar::btnVoltaMensagemCancelarClick() { EscondePainel(); }

bool TManifestoGerenciar::NotaAtual(int& id, std::string& chave) const {
  auto& controle = janela_.Controle();
  id = controle.IdNotaAtual();
  chave = controle.CampoNotaAtual("NFE_CHAVE");
  // Returns false when there is no current note id or no basic data. id and chave are filled
  // either way.
  return id > 0 && controle.Dados();
}

void TManifestoGerenciar::acAtualizaEventoExecute() {
  int id = 0;
  std::string chave;
  if (janela_.EmExecucao() || !NotaAtual(id, chave)) return;
  // Built on the UI thread from the window's data and then used on the worker.
  auto configurador = std::make_shared<TConfiguradorGerenciar>(*janela_.Controle().Dados());
  auto resultado = std::make_shared<TResultadoEventosPorArquivo>();
  TComponentesGerenciar* componentes = componentes_.get();
  janela_.Executa(
      kAvisoLeituraEventos,
      [configurador, resultado, componentes, id, chave] {
        *resultado = TEventosPorArquivo(*configurador, *componentes).Executa(id, chave);
      },
      [this, resultado](std::exception_ptr erro) {
        // A failure is rethrown before the NF-e search runs. The search at the end runs whether
        // the update reported Ok or not.
        if (erro) std::rethrow_exception(erro);
        if (resultado->Ok)
          ui::Dialogs::MessageDlg(kProcessoConcluido, ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
        else
          janela_.MostraFalha("Não foi possível atualizar os eventos da nota pelos arquivos gerados.", resultado->Erro);
        janela_.btnPesquisaNFeClick();
      });
}

void TManifestoGerenciar::acConsultaEventosExecute() {
  int id = 0;
  std::string chave;
  if (janela_.EmExecucao() || !NotaAtual(id, chave)) return;
  auto irmao = std::make_shared<TProgramaIrmao>(*janela_.Controle().Dados());
  // Two jobs run in sequence: the second Executa starts from the first one's completion, and only
  // when registering the query succeeded.
  janela_.Executa(
      kVerificando, [irmao, id, chave] { irmao->RegistraConsulta(id, chave); },
      [this, irmao, id, chave](std::exception_ptr erro) {
        if (erro) {
          // A failed registration is shown as a failure and ends the flow without starting the
          // query.
          janela_.MostraFalha("Não foi possível registrar a consulta dos eventos da nota.", ui::ExceptionMessage(erro));
          return;
        }
        // The window takes no input while the program runs; it is reloaded afterwards.
        janela_.gridNFe->hide();
        janela_.Executa(
            "aguarde. consultando os eventos da nota no Vestra...",
            [irmao, id, chave] { irmao->ExecutaConsultaEventos(chave, id); },
            [this](std::exception_ptr fim) {
              // The grid is shown and the list searched again before any failure is rethrown, so
              // the window returns to its normal state either way.
              janela_.gridNFe->show();
              janela_.btnPesquisaNFeClick();
              if (fim) std::rethrow_exception(fim);
            });
      });
}

std::unique_ptr<IExtensaoGerenciar> CriaManifestoGerenciar(TfrmGerenciarDFe& janela) {
  return std::make_unique<TManifestoGerenciar>(janela);
}

}  // namespace gerenciar
