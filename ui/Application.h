#pragma once
// The application object with the program's one error handler: an exception
// that escapes an event handler (a click, a timer, a queued hand-off) ends up
// here and its message is shown in an error dialog; the program goes on.
#include <QApplication>
#include <exception>
#include <functional>
#include <string>

namespace ui {

// The text shown for an exception: its message, or a generic text for
// exceptions that carry none.
std::string ExceptionMessage(std::exception_ptr e);

// Shows the exception through the error handler (see SetExceptionHandler).
// Safe to call from any thread: the dialog is shown on the UI thread.
void HandleException(std::exception_ptr e);

// Runs `acao`; what it raises is shown through HandleException, so a click
// handler never lets an exception into the event loop.
template <class F>
void Tratando(F&& acao) {
  try {
    acao();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

// Replaces how HandleException shows a message (nullptr restores the default,
// an error dialog with the button OK through ui::Dialogs).
using TExceptionHandler = std::function<void(const std::string& message)>;
void SetExceptionHandler(TExceptionHandler handler);

// Program-wide settings of the interface, applied by TApplication:
// - the program ends only when its main form ends it (the login window while
//   no one is logged in, then the main window): a warning or a dialog that
//   closes while the main window is hidden behind a modal window never ends
//   the program, as Qt's "quit on last window closed" would;
// - the standard buttons and dialogs (Yes/No, the file and folder choosers)
//   speak Portuguese: Qt's own pt_BR translations are loaded.
// - the default locale is Portuguese (Brazil): numbers, dates, month names
//   and the file kinds and dates of the file chooser read in Portuguese
//   (TApplication keeps the C library's number conventions whatever the
//   session's language);
// - every window opens within its screen's available area (JanelaNaTela.h).
// Answers false when those translations are not installed (the dialogs then
// keep Qt's English texts).
bool ConfiguraInterface(QApplication& app);

// The window a dialog belongs to: the window a question is about while a
// TDialogosDe names one, else the active window, else the modal window
// open, else a visible window of the program; nullptr when none is shown.
QWidget* JanelaDosDialogos();

// While it lives (UI thread), the dialogs shown belong to `janela`: they
// come up over it, whichever window the system still holds active (a
// window just raised becomes the active one only later), so the window a
// question names is in view beside it.
class TDialogosDe {
 public:
  explicit TDialogosDe(QWidget* janela);
  ~TDialogosDe();
  TDialogosDe(const TDialogosDe&) = delete;
  TDialogosDe& operator=(const TDialogosDe&) = delete;

 private:
  QWidget* anterior_;
};

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  // Delivers every event; an exception thrown while handling one is shown
  // by HandleException and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
