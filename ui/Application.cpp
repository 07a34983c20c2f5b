#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <utility>
#include <mutex>

#include "ui/Dialogs.h"
#include "ui/JanelaNaTela.h"
#include "ui/Synchronize.h"

namespace ui {

namespace {

std::mutex handlerMutex;
TExceptionHandler customHandler;

// Names of the file chooser that Qt's own Portuguese catalogue lacks (the
// kind of a folder, a drive, a file without a known kind).
class TTraducoesFaltantes : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* contexto, const char* texto, const char*, int) const override {
    if (std::strcmp(contexto, "QAbstractFileIconProvider") != 0 && std::strcmp(contexto, "QFileIconProvider") != 0)
      return {};
    static const std::pair<const char*, const char*> kTextos[] = {
        {"Folder", "Pasta"}, {"Drive", "Unidade"}, {"File", "Arquivo"}, {"%1 File", "Arquivo %1"}};
    for (const auto& [original, traducao] : kTextos)
      if (std::strcmp(texto, original) == 0) return QString::fromUtf8(traducao);
    return {};
  }
};

}  // namespace

std::string ExceptionMessage(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
  }
  return "Ocorreu um erro inesperado.";
}

void SetExceptionHandler(TExceptionHandler handler) {
  std::lock_guard lock(handlerMutex);
  customHandler = std::move(handler);
}

void HandleException(std::exception_ptr e) {
  const std::string message = ExceptionMessage(e);
  TExceptionHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = customHandler;
  }
  try {
    if (handler)
      handler(message);
    else
      Dialogs::MessageDlg(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
  } catch (...) {
    // Showing the error must never raise a second one out of the event loop.
  }
}

bool ConfiguraInterface(QApplication& app) {
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // Numbers, dates and the names Qt and the system's data give (the file
  // chooser's "Pasta", its file kinds and month names) in Portuguese (Brazil).
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  InstalaJanelasNaTela(app);
  // One translator for the program's life; loaded once.
  static QTranslator* traducao = [&app] {
    auto* t = new QTranslator(&app);
    if (!t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete t;
      return static_cast<QTranslator*>(nullptr);
    }
    QCoreApplication::installTranslator(t);
    return t;
  }();
  // Installed after Qt's catalogue, so asked first: it answers only the
  // few names that catalogue lacks.
  static QTranslator* faltantes = [&app] {
    auto* t = new TTraducoesFaltantes(&app);
    QCoreApplication::installTranslator(t);
    return t;
  }();
  (void)faltantes;
  return traducao != nullptr;
}

namespace {

// The window the dialogs belong to while a TDialogosDe names one (UI thread only).
QPointer<QWidget>& JanelaNomeada() {
  static QPointer<QWidget> janela;
  return janela;
}

}  // namespace

TDialogosDe::TDialogosDe(QWidget* janela) : anterior_(JanelaNomeada().data()) { JanelaNomeada() = janela; }

TDialogosDe::~TDialogosDe() { JanelaNomeada() = anterior_; }

QWidget* JanelaDosDialogos() {
  if (QWidget* nomeada = JanelaNomeada().data(); nomeada && nomeada->isVisible()) return nomeada;
  if (QWidget* ativa = QApplication::activeWindow()) return ativa;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
      return w;
  return nullptr;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The C library keeps the C conventions for numbers (the application
  // object set every category from the session's language, a Portuguese one
  // writing "1,5"): the program's own conversions read and write "1.5".
  std::setlocale(LC_NUMERIC, "C");
  setApplicationName("Trelvano");
  if (!ConfiguraInterface(*this))
    std::fprintf(stderr,
                 "Trelvano: as traduções do Qt para o português (pacote qt6-translations-l10n) não foram "
                 "encontradas; os diálogos padrão aparecerão em inglês.\n");
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
  }
  return false;
}

}  // namespace ui
