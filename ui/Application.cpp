#include "ui/Application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <mutex>

#include "ui/Dialogs.h"
#include "ui/Synchronize.h"

namespace ui {

namespace {

std::mutex handlerMutex;
TExceptionHandler customHandler;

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
  return traducao != nullptr;
}

QWidget* JanelaDosDialogos() {
  if (QWidget* ativa = QApplication::activeWindow()) return ativa;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
      return w;
  return nullptr;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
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
