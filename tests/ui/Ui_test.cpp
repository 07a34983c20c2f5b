#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QTableView>
#include <QThread>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/MemTable.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Edicao.h"
#include "ui/Form.h"
#include "ui/Loading.h"
#include "ui/MemTableModel.h"
#include "ui/Synchronize.h"

using namespace ui;
using platform::TFieldType;
using platform::TMemTable;

namespace {

// One application object for the whole executable (offscreen platform).
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<TApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<TApplication> app_;
};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the event loop until done() holds or five seconds pass.
template <class Pred>
bool PumpUntil(Pred done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Raises from its event handler, as a slot of a window might.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("Erro. Falha ao gravar.");
    return QObject::event(e);
  }
};

}  // namespace

TEST(UiSynchronize, WorkerReachesWidgetOnUiThread) {
  QLabel label;
  std::atomic<bool> finished{false};
  bool ranOnUiThread = false;
  std::string workerError;
  std::thread worker([&] {
    Synchronize([&] {
      ranOnUiThread = IsMainThread();
      label.setText(QString::fromUtf8("Concluído"));
    });
    try {
      Synchronize([] { throw std::runtime_error("falhou na interface"); });
    } catch (const std::exception& e) {
      workerError = e.what();  // raised again in the calling thread
    }
    finished = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnUiThread);
  EXPECT_EQ(label.text(), QString::fromUtf8("Concluído"));
  EXPECT_EQ(workerError, "falhou na interface");

  bool direct = false;
  Synchronize([&] { direct = true; });  // on the UI thread: no event loop needed
  EXPECT_TRUE(direct);

  std::atomic<bool> queued{false};
  std::thread([&] { Queue([&] { queued = IsMainThread(); }); }).join();
  EXPECT_TRUE(PumpUntil([&] { return queued.load(); }));
}

TEST(UiSynchronize, QueuedWorkOnAnObjectGoesWithTheObject) {
  auto viva = std::make_unique<QObject>();
  auto desfeita = std::make_unique<QObject>();
  std::vector<std::string> feitas;  // written and read on the UI thread only
  std::thread([&] {
    ForceQueue(viva.get(), [&] { feitas.push_back("viva"); });
    ForceQueue(desfeita.get(), [&] { feitas.push_back("desfeita"); });
    ForceQueue([&] { feitas.push_back("sem objeto"); });
  }).join();
  desfeita.reset();  // gone before the UI thread gets to its call
  ASSERT_TRUE(PumpUntil([&] { return feitas.size() == 2; }));
  EXPECT_EQ(feitas, (std::vector<std::string>{"viva", "sem objeto"}));
}

TEST(UiDialogs, HookAnswersAndRecords) {
  TDialogRecorder recorder;
  recorder.Answer(TModalResult::mrNo);
  EXPECT_EQ(Dialogs::MessageDlg("Deseja excluir?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
            TModalResult::mrNo);
  // With no answer queued the default button is chosen.
  EXPECT_EQ(Dialogs::MessageDlg("Continuar?", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                TMsgDlgBtn::mbNo),
            TModalResult::mrNo);
  Dialogs::ShowMessage("Gravado com sucesso!");

  // A dialog asked from a worker is shown on the UI thread.
  std::atomic<bool> finished{false};
  TModalResult fromWorker = TModalResult::mrNone;
  std::thread worker([&] {
    fromWorker = Dialogs::MessageDlg("Do trabalho", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    finished = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(fromWorker, TModalResult::mrOk);

  const auto shown = recorder.Shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(shown[0].Buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}));
  EXPECT_EQ(shown[2].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(recorder.Texts(),
            (std::vector<std::string>{"Deseja excluir?", "Continuar?", "Gravado com sucesso!", "Do trabalho"}));
}

TEST(UiApplication, ExceptionInEventHandlerIsShownAsError) {
  TDialogRecorder recorder;
  Thrower target;
  QEvent event(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &event));
  // The same for an exception thrown by queued work.
  ForceQueue([] { throw std::runtime_error("Falha na fila."); });
  ASSERT_TRUE(PumpUntil([&] { return recorder.Shown().size() == 2; }));
  const auto shown = recorder.Shown();
  EXPECT_EQ(shown[0].Text, "Erro. Falha ao gravar.");
  EXPECT_EQ(shown[0].Type, TMsgDlgType::mtError);
  EXPECT_EQ(shown[1].Text, "Falha na fila.");
}

// The standard buttons and dialogs speak Portuguese (Qt's pt_BR translations,
// Debian's qt6-translations-l10n, loaded with the application), and no
// window closing ends the program on its own.
TEST(UiApplication, DialogosPadraoEmPortugues) {
  ASSERT_TRUE(ConfiguraInterface(*qApp)) << "Qt's Portuguese translations (qtbase_pt_BR.qm) are not installed";
  QMessageBox caixa;
  const QAbstractButton* sim = caixa.addButton(QMessageBox::Yes);
  const QAbstractButton* nao = caixa.addButton(QMessageBox::No);
  const QAbstractButton* cancelar = caixa.addButton(QMessageBox::Cancel);
  EXPECT_EQ(sim->text().remove('&').toStdString(), "Sim");
  EXPECT_EQ(nao->text().remove('&').toStdString(), "Não");
  EXPECT_EQ(cancelar->text().remove('&').toStdString(), "Cancelar");

  // The folder chooser of Qt's own (the one drawn when the desktop offers none).
  QFileDialog pasta(nullptr, "Pasta");
  pasta.setOption(QFileDialog::DontUseNativeDialog);
  pasta.setFileMode(QFileDialog::Directory);
  const auto* botoes = pasta.findChild<QDialogButtonBox*>();
  ASSERT_NE(botoes, nullptr);
  EXPECT_EQ(botoes->button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), "Cancelar");
  EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST(UiMemTableModel, FollowsTheTable) {
  TMemTable t;
  t.FieldDefs().Add("ID", TFieldType::ftInteger);
  t.FieldDefs().Add("NOME", TFieldType::ftString, 60);
  t.FieldDefs().Add("VALOR", TFieldType::ftCurrency);
  t.FieldDefs().Add("ATIVO", TFieldType::ftBoolean);
  t.Open();
  auto add = [&t](int id, const char* nome, double valor, bool ativo) {
    t.Append();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("NOME").SetAsString(nome);
    t.FieldByName("VALOR").SetAsCurrency(valor);
    t.FieldByName("ATIVO").SetAsBoolean(ativo);
    t.Post();
  };
  add(1, "Ana", 10.5, true);
  add(2, "Bruno", 3, false);

  MemTableModel model(t);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NOME");
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Ana");
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), "10,50");
  EXPECT_EQ(model.data(model.index(0, 3), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.data(model.index(1, 3), Qt::CheckStateRole).toInt(), Qt::Unchecked);

  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
  add(3, "Carla", 7.25, true);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(model.rowCount(), 3);
  t.SetIndexFieldNames("ID:D");
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Carla");

  model.SetColumns({{"NOME", "Nome do cliente"}, {"ID", ""}});
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nome do cliente");
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "ID");
  EXPECT_EQ(model.data(model.index(2, 0)).toString(), "Ana");

  // A change made off the UI thread reaches the model through the event loop.
  std::thread([&] { t.EmptyDataSet(); }).join();
  EXPECT_TRUE(PumpUntil([&] { return model.rowCount() == 0 && resets >= 4; }));

  // The view's current row and the table's cursor move together.
  add(1, "Ana", 1, true);
  add(2, "Bruno", 2, true);
  t.SetIndexFieldNames("");
  QTableView view;
  BindTableView(view, model);
  view.selectRow(1);
  EXPECT_EQ(t.FieldByName("NOME").AsString(), "Bruno");
  t.First();
  EXPECT_EQ(view.currentIndex().row(), 0);
}

namespace {

class AskingForm : public TForm {
 public:
  bool allowClose = false;
  int shows = 0, closes = 0;

 protected:
  void FormShow() override { ++shows; }
  void FormCloseQuery(bool& canClose) override { canClose = allowClose; }
  void FormClose() override { ++closes; }
};

}  // namespace

TEST(UiForm, CloseQueryGuardsEveryWayOfClosing) {
  AskingForm form;
  form.SetCaption("Cadastro de Usuários");
  EXPECT_EQ(form.Caption(), "Cadastro de Usuários");
  form.show();
  EXPECT_EQ(form.shows, 1);
  form.close();
  EXPECT_TRUE(form.isVisible());
  form.reject();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.closes, 0);
  form.allowClose = true;
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.closes, 1);
}

namespace {

// A window with a list grid over two rows, a grid whose cells the user
// edits, and a text box.
class JanelaComListas : public TForm {
 public:
  JanelaComListas() {
    tabela.FieldDefs().Add("NOME", TFieldType::ftString, 40);
    tabela.Open();
    for (const char* nome : {"Ana", "Bruno"}) {
      tabela.Append();
      tabela.FieldByName("NOME").SetAsString(nome);
      tabela.Post();
    }
    modelo = std::make_unique<MemTableModel>(tabela);
    editavel = std::make_unique<QStandardItemModel>(1, 1);
    editavel->setItem(0, 0, new QStandardItem("editar"));
    lista = new QTableView(this);
    lista->setObjectName("lista");
    BindTableView(*lista, *modelo);
    edicao = new QTableView(this);
    edicao->setObjectName("edicao");
    edicao->setModel(editavel.get());
    texto = new QLineEdit(this);
    auto* v = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(lista), static_cast<QWidget*>(edicao), static_cast<QWidget*>(texto)})
      v->addWidget(w);
    resize(400, 400);
  }
  TMemTable tabela;
  std::unique_ptr<MemTableModel> modelo;
  std::unique_ptr<QStandardItemModel> editavel;
  QTableView* lista;
  QTableView* edicao;
  QLineEdit* texto;
};

void Tecla(QWidget* w, int tecla) {
  QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

// A list grid is read-only: a double-click on a cell runs what the window
// connects to it and opens no editor. Esc inside a list, also inside the
// cell editor of a grid that edits, never closes the window; elsewhere it
// does, as a dialog's Esc.
TEST(UiForm, ListaSomenteLeituraEEscDentroDelaNaoFechaAJanela) {
  JanelaComListas j;
  j.show();
  ASSERT_TRUE(PumpUntil([&] { return j.isVisible(); }));
  int duplos = 0;
  QObject::connect(j.lista, &QAbstractItemView::doubleClicked, [&](const QModelIndex&) { ++duplos; });
  const QPoint celula = j.lista->visualRect(j.modelo->index(1, 0)).center();
  for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent e(tipo, celula, j.lista->viewport()->mapToGlobal(celula), Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(j.lista->viewport(), &e);
  }
  EXPECT_EQ(duplos, 1);
  EXPECT_TRUE(j.lista->viewport()->findChildren<QLineEdit*>().isEmpty()) << "a célula abriu para edição";
  EXPECT_EQ(j.lista->editTriggers(), QAbstractItemView::NoEditTriggers);
  j.lista->setFocus();
  Tecla(j.lista, Qt::Key_F2);
  EXPECT_TRUE(j.lista->viewport()->findChildren<QLineEdit*>().isEmpty()) << "F2 abriu a célula para edição";

  Tecla(j.lista, Qt::Key_Escape);
  EXPECT_TRUE(j.isVisible()) << "Esc na lista fechou a janela";
  j.edicao->setFocus();
  j.edicao->edit(j.editavel->index(0, 0));
  auto* editor = j.edicao->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  Tecla(editor, Qt::Key_Escape);
  Tecla(j.edicao, Qt::Key_Escape);
  EXPECT_TRUE(j.isVisible()) << "Esc na edição da célula fechou a janela";

  j.texto->setFocus();
  Tecla(j.texto, Qt::Key_Escape);
  EXPECT_FALSE(j.isVisible());
}

namespace {

// A window with its way out ("Sair"), a text box, a page that stands for a
// record being edited and a panel that opens over the whole window.
class JanelaComSaida : public TForm {
 public:
  JanelaComSaida() {
    sair = new QPushButton("Sair", this);
    texto = new QLineEdit(this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(sair);
    v->addWidget(texto);
    painel = new QWidget(this);
    painel->hide();
    connect(sair, &QPushButton::clicked, this, [this] {
      ++saidas;
      close();
    });
    SetBotaoSair(sair);
    SetEmEdicao([this] { return editando; });
    resize(400, 300);
  }
  void AbrePainel() {
    painel->setGeometry(rect());
    painel->show();
    painel->raise();
  }
  QPushButton* sair;
  QLineEdit* texto;
  QWidget* painel;
  bool editando = false;
  int saidas = 0;
};

}  // namespace

// Esc does what a click on "Sair" does, and only when the user could click
// it: not while it is disabled or hidden, nor while a panel covers it, nor
// while a record is being edited, whatever "Sair" allows then.
TEST(UiForm, EscFazOQueSairFazQuandoOUsuarioPoderiaClicarNele) {
  JanelaComSaida j;
  const struct {
    const char* caso;
    std::function<void()> prepara, desfaz;
  } casos[] = {
      {"Sair desabilitado", [&] { j.sair->setEnabled(false); }, [&] { j.sair->setEnabled(true); }},
      {"Sair escondido", [&] { j.sair->hide(); }, [&] { j.sair->show(); }},
      {"painel aberto sobre a janela", [&] { j.AbrePainel(); }, [&] { j.painel->hide(); }},
      {"registro em edição", [&] { j.editando = true; }, [&] { j.editando = false; }},
  };
  j.show();
  ASSERT_TRUE(PumpUntil([&] { return j.isVisible(); }));
  j.texto->setText("digitado");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    c.prepara();
    Tecla(j.texto, Qt::Key_Escape);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.saidas, 0);
    EXPECT_EQ(j.texto->text(), "digitado");
    c.desfaz();
  }
  // A toast passes clicks through: it covers nothing.
  auto* toast = new QWidget(&j);
  toast->setAttribute(Qt::WA_TransparentForMouseEvents);
  toast->setGeometry(j.rect());
  toast->show();
  Tecla(j.texto, Qt::Key_Escape);
  EXPECT_EQ(j.saidas, 1);
  EXPECT_FALSE(j.isVisible());
}

namespace {

// A window with an edit: the fields of a record on a page, a search box
// outside it, and "Sair".
class JanelaComEdicao : public TForm {
 public:
  JanelaComEdicao() {
    sair = new QPushButton("Sair", this);
    pesquisa = new QLineEdit(this);
    pagina = new QWidget(this);
    texto = new QLineEdit(pagina);
    escolha = new QComboBox(pagina);
    escolha->addItems({"Ativo", "Inativo"});
    marca = new QCheckBox("Marca", pagina);
    opcaoA = new QRadioButton("A", pagina);
    opcaoB = new QRadioButton("B", pagina);
    opcaoA->setChecked(true);
    data = new QDateEdit(QDate(2025, 1, 2), pagina);
    memo = new QPlainTextEdit(pagina);
    registro = new QPlainTextEdit(pagina);
    registro->setReadOnly(true);
    acao = new QPushButton("Acao", pagina);
    auto* v = new QVBoxLayout(this);
    v->addWidget(sair);
    v->addWidget(pesquisa);
    v->addWidget(pagina);
    auto* p = new QVBoxLayout(pagina);
    for (QWidget* w : std::initializer_list<QWidget*>{texto, escolha, marca, opcaoA, opcaoB, data, memo, registro, acao})
      p->addWidget(w);
    connect(sair, &QPushButton::clicked, this, [this] { close(); });
    SetBotaoSair(sair);
    edicao = new TEdicao(pagina, [this] { return aberta; });
    resize(400, 500);
  }
  QPushButton* sair;
  QLineEdit* pesquisa;
  QWidget* pagina;
  QLineEdit* texto;
  QComboBox* escolha;
  QCheckBox* marca;
  QRadioButton* opcaoA;
  QRadioButton* opcaoB;
  QDateEdit* data;
  QPlainTextEdit* memo;
  QPlainTextEdit* registro;
  QPushButton* acao;
  TEdicao* edicao;
  bool aberta = true;
};

}  // namespace

// What counts as a change of the edit: every kind of field under its area,
// changed since it started; a field put back as it was does not count,
// nor anything outside the area, a read-only text, an edit that is not
// open, or one that never started.
TEST(UiEdicao, UmaMudancaEmQualquerCampoDaAreaConta) {
  JanelaComEdicao j;
  j.show();
  EXPECT_FALSE(j.edicao->Alterada()) << "never started";
  j.texto->setText("carregado");
  j.edicao->Inicio();
  EXPECT_FALSE(j.edicao->Alterada());
  const struct {
    const char* campo;
    std::function<void()> muda, desfaz;
  } casos[] = {
      {"texto", [&] { j.texto->setText("digitado"); }, [&] { j.texto->setText("carregado"); }},
      {"escolha", [&] { j.escolha->setCurrentIndex(1); }, [&] { j.escolha->setCurrentIndex(0); }},
      {"marca", [&] { j.marca->setChecked(true); }, [&] { j.marca->setChecked(false); }},
      {"opção", [&] { j.opcaoB->setChecked(true); }, [&] { j.opcaoA->setChecked(true); }},
      {"data", [&] { j.data->setDate(QDate(2025, 2, 3)); }, [&] { j.data->setDate(QDate(2025, 1, 2)); }},
      {"memo", [&] { j.memo->setPlainText("justificativa"); }, [&] { j.memo->clear(); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.campo);
    c.muda();
    EXPECT_TRUE(j.edicao->Alterada());
    EXPECT_TRUE(j.EdicaoAlterada());
    j.aberta = false;
    EXPECT_FALSE(j.edicao->Alterada()) << "an edit that is not open holds nothing";
    j.aberta = true;
    c.desfaz();
    EXPECT_FALSE(j.edicao->Alterada());
  }
  j.pesquisa->setText("busca");
  j.registro->setPlainText("linha do registro");
  j.acao->setText("outro");
  EXPECT_FALSE(j.edicao->Alterada()) << "outside the area, read-only or no field";
  j.texto->setText("digitado");
  j.edicao->Fim();
  EXPECT_FALSE(j.edicao->Alterada()) << "ended";
}

// Every way out of the window asks while the edit holds changes: "Não"
// keeps the window and what was typed, "Sim" leaves; Esc does nothing then.
// Nothing typed: nothing asked. The program's end asks each window; the
// windows it then closes are not asked again.
TEST(UiForm, OsCaminhosDeSaidaPerguntamAntesDeDescartar) {
  TDialogRecorder dialogos;
  JanelaComEdicao j;
  j.show();
  ASSERT_TRUE(PumpUntil([&] { return j.isVisible(); }));
  j.edicao->Inicio();
  j.texto->setText("digitado");
  const std::vector<std::string> pergunta{TForm::kPerguntaDescarte};
  const struct {
    const char* caminho;
    std::function<void()> toma;
  } caminhos[] = {
      {"close", [&] { j.close(); }},
      {"reject", [&] { j.reject(); }},
      {"Sair", [&] { j.sair->click(); }},
  };
  for (const auto& c : caminhos) {
    SCOPED_TRACE(c.caminho);
    dialogos.Clear();
    dialogos.Answer(TModalResult::mrNo);
    c.toma();
    EXPECT_EQ(dialogos.Texts(), pergunta);
    EXPECT_EQ(dialogos.Shown().back().DefaultButton, TMsgDlgBtn::mbNo) << "Enter keeps what was typed";
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(j.texto->text(), "digitado");
  }
  dialogos.Clear();
  Tecla(j.texto, Qt::Key_Escape);
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_TRUE(j.isVisible()) << "Esc threw the edit away";

  // The program's end: kept, then given up; the question names the window.
  j.SetCaption("Janela de teste");
  const std::vector<std::string> aoEncerrar{
      "A janela \"Janela de teste\" tem dados digitados que ainda não foram gravados.\rDeseja descartá-los?"};
  dialogos.Answer(TModalResult::mrNo);
  EXPECT_FALSE(TForm::JanelasPermitemEncerrar());
  EXPECT_EQ(dialogos.Texts(), aoEncerrar);
  EXPECT_TRUE(j.isVisible());
  dialogos.Clear();
  dialogos.Answer(TModalResult::mrYes);
  EXPECT_TRUE(TForm::JanelasPermitemEncerrar());
  EXPECT_EQ(dialogos.Texts(), aoEncerrar);
  dialogos.Clear();
  TForm::FechaJanelas();
  EXPECT_FALSE(j.isVisible());
  EXPECT_TRUE(dialogos.Texts().empty());

  // "Sim" on a way out leaves; nothing typed leaves without a question.
  j.show();
  j.edicao->Inicio();
  j.marca->setChecked(true);
  dialogos.Answer(TModalResult::mrYes);
  j.sair->click();
  EXPECT_EQ(dialogos.Texts(), pergunta);
  EXPECT_FALSE(j.isVisible());
  dialogos.Clear();
  j.show();
  j.edicao->Inicio();
  j.sair->click();
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_FALSE(j.isVisible());
  // Saved or given up on purpose: nothing to ask.
  j.show();
  j.edicao->Inicio();
  j.texto->setText("gravado");
  j.EncerraEdicao();
  j.close();
  EXPECT_TRUE(dialogos.Texts().empty());
  EXPECT_FALSE(j.isVisible());
}

// The overlay's "Parar" (and Esc on the overlay) runs the stop once and
// says it is stopping.
// The question at the program's end names a window that may lie behind
// another (the main window): that window comes to the front, and the
// question comes up over it, not over the window that was active.
TEST(UiForm, APerguntaAoEncerrarTrazAJanelaQueNomeiaParaAFrente) {
  TDialogRecorder dialogos;
  QWidget principal;
  principal.setWindowTitle("principal");
  JanelaComEdicao j;
  j.SetCaption("Cadastro de Usuários");
  j.show();
  ASSERT_TRUE(PumpUntil([&] { return j.isVisible(); }));
  j.edicao->Inicio();
  j.texto->setText("digitado");
  // The main window comes over it and is the active one.
  principal.show();
  principal.raise();
  principal.activateWindow();
  PumpUntil([&] { return QApplication::activeWindow() == &principal; });
  j.showMinimized();
  QWidget* donoDaPergunta = nullptr;
  bool minimizada = true;
  const auto anterior = Dialogs::SetHook([&](const TDialogRequest&) {
    donoDaPergunta = JanelaDosDialogos();
    minimizada = j.isMinimized();
    return TModalResult::mrNo;
  });
  EXPECT_FALSE(TForm::JanelasPermitemEncerrar());
  Dialogs::SetHook(anterior);
  EXPECT_EQ(donoDaPergunta, &j) << "the question came up over another window";
  EXPECT_FALSE(minimizada);
  j.edicao->Fim();
  j.close();
}

TEST(UiLoading, PararNoAvisoDeEspera) {
  QWidget janela;
  janela.resize(400, 300);
  janela.show();
  TLoading::Show(&janela, "aguarde...");
  int paradas = 0;
  TLoading::BotaoParar([&] { ++paradas; });
  auto* parar = TLoading::Overlay()->findChild<QPushButton*>("btnPararEspera");
  ASSERT_NE(parar, nullptr);
  EXPECT_TRUE(parar->isVisible());
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(TLoading::Overlay(), &esc);
  EXPECT_EQ(paradas, 1);
  EXPECT_FALSE(parar->isEnabled());
  EXPECT_EQ(parar->text(), "Parando...");
  parar->click();
  QApplication::sendEvent(TLoading::Overlay(), &esc);
  EXPECT_EQ(paradas, 1);
  TLoading::Hide();
  // An overlay without a stop shows no button.
  TLoading::Show(&janela, "aguarde...");
  EXPECT_FALSE(TLoading::Overlay()->findChild<QPushButton*>("btnPararEspera")->isVisible());
  TLoading::Hide();
}
