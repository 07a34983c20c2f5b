#include "ui/Application.h"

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

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("Trelvano");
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
