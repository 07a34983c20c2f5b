/*
 * Routes every message dialog through one function that either calls the installed hook or builds
 * a QMessageBox on screen. A table ties each button kind to its Qt standard button and its result.
 * MessageDlg fills a TDialogRequest, with a lone OK button when none is given, and runs it inside
 * Synchronize; there the current hook is copied under a mutex and then called. TDialogRecorder
 * installs its own hook when it is built and puts back the one it replaced when it is destroyed.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <map>

#include "ui/Application.h"
#include "ui/Synchronize.h"

namespace ui {

namespace {

// Guards currentHook; SetHook and MessageDlg both take it.
std::mutex hookMutex;
// Empty means dialogs go to the screen.
Dialogs::THook currentHook;

struct ButtonInfo {
  TMsgDlgBtn button;
  QMessageBox::StandardButton standard;
  TModalResult result;
};

// One table for the buttons: the Qt button and the result of each.
constexpr ButtonInfo kButtons[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes, TModalResult::mrYes},
    {TMsgDlgBtn::mbNo, QMessageBox::No, TModalResult::mrNo},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok, TModalResult::mrOk},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel, TModalResult::mrCancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort, TModalResult::mrAbort},
    {TMsgDlgBtn::mbRetry, QMessageBox::Retry, TModalResult::mrRetry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore, TModalResult::mrIgnore},
    {TMsgDlgBtn::mbAll, QMessageBox::YesToAll, TModalResult::mrAll},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll, TModalResult::mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll, TModalResult::mrYesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help, TModalResult::mrHelp},
    {TMsgDlgBtn::mbClose, QMessageBox::Close, TModalResult::mrClose},
};

// Linear search over the rows of kButtons; the result is dereferenced directly.
const ButtonInfo& InfoOf(TMsgDlgBtn b) {
  return *std::find_if(std::begin(kButtons), std::end(kButtons), [b](const ButtonInfo& i) { return i.button == b; });
}

// mtCustom gets the application name as its title.
QString TitleOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QString::fromUtf8("Aviso");
    case TMsgDlgType::mtError: return QString::fromUtf8("Erro");
    case TMsgDlgType::mtInformation: return QString::fromUtf8("Informação");
    case TMsgDlgType::mtConfirmation: return QString::fromUtf8("Confirmação");
    default: return QApplication::applicationName();
  }
}

// mtCustom gets no icon.
QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return QMessageBox::Warning;
    case TMsgDlgType::mtError: return QMessageBox::Critical;
    case TMsgDlgType::mtInformation: return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

// The box starts with no buttons and gets them in the request's order, so the order on screen
// follows r.Buttons.
TModalResult ShowOnScreen(const TDialogRequest& r) {
  QMessageBox box(IconOf(r.Type), TitleOf(r.Type), QString::fromStdString(r.Text), QMessageBox::NoButton,
                  JanelaDosDialogos());
  // The text can be selected and copied (an address where a file can be had, an error to report).
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Keyed by the pushed button's pointer because clickedButton() reports the pointer, not the
  // kind.
  std::map<QAbstractButton*, TModalResult> results;
  for (TMsgDlgBtn b : r.Buttons) {
    const ButtonInfo& info = InfoOf(b);
    QPushButton* button = box.addButton(info.standard);
    if (b == TMsgDlgBtn::mbAll) button->setText("Todos");
    results[button] = info.result;
    // When DefaultButton is not among the buttons, no default is set on the box.
    if (b == r.DefaultButton) box.setDefaultButton(button);
  }
  box.exec();
  // There is no match when the box was closed without one of the added buttons being clicked.
  auto it = results.find(box.clickedButton());
  if (it != results.end()) return it->second;
  // Closing with buttons {OK, Cancel} gives mrCancel; with {Yes, No} and default No it gives mrNo.
  const bool hasCancel = std::count(r.Buttons.begin(), r.Buttons.end(), TMsgDlgBtn::mbCancel) > 0;
  return hasCancel ? TModalResult::mrCancel : ModalResultOf(r.DefaultButton);
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn button) { return InfoOf(button).result; }

// The swap leaves the old hook in the parameter, which is returned, so a caller can restore it
// later.
Dialogs::THook Dialogs::SetHook(THook hook) {
  std::lock_guard lock(hookMutex);
  std::swap(currentHook, hook);
  return hook;
}

void Dialogs::ShowMessage(const std::string& text) {
  MessageDlg(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK);
}

// The first button becomes the default; {Yes, No} defaults to Yes, and an empty list to OK.
TModalResult Dialogs::MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
  return MessageDlg(text, type, buttons, buttons.empty() ? TMsgDlgBtn::mbOK : buttons.front());
}

TModalResult Dialogs::MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                                 TMsgDlgBtn defaultButton) {
  // Only the button list is replaced when empty; defaultButton is kept as given.
  TDialogRequest request{type, text, buttons.empty() ? TMsgDlgButtons{TMsgDlgBtn::mbOK} : buttons, defaultButton};
  TModalResult result = TModalResult::mrNone;
  // result is captured by reference and read after Synchronize returns.
  Synchronize([&] {
    THook hook;
    {
      std::lock_guard lock(hookMutex);
      // The hook is copied under the lock and called after it is released, so a hook may itself
      // call SetHook without blocking.
      hook = currentHook;
    }
    result = hook ? hook(request) : ShowOnScreen(request);
  });
  return result;
}

// The hook captures this and locks mutex_, because Answer and Shown may be called from another
// thread.
TDialogRecorder::TDialogRecorder() {
  previous_ = Dialogs::SetHook([this](const TDialogRequest& r) {
    std::lock_guard lock(mutex_);
    shown_.push_back(r);
    // An empty queue answers with the default button's result.
    if (answers_.empty()) return ModalResultOf(r.DefaultButton);
    TModalResult a = answers_.front();
    answers_.pop_front();
    return a;
  });
}

// Restores the hook this recorder replaced.
TDialogRecorder::~TDialogRecorder() { Dialogs::SetHook(std::move(previous_)); }

void TDialogRecorder::Answer(TModalResult result) {
  std::lock_guard lock(mutex_);
  answers_.push_back(result);
}

// Returns a copy taken under the lock.
std::vector<TDialogRequest> TDialogRecorder::Shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::vector<std::string> TDialogRecorder::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& r : shown_) out.push_back(r.Text);
  return out;
}

// Both the record and any unused answers are dropped.
void TDialogRecorder::Clear() {
  std::lock_guard lock(mutex_);
  shown_.clear();
  answers_.clear();
}

}  // namespace ui
