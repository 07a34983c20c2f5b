#pragma once
// Message dialogs. Every dialog of the program goes through ui::Dialogs, so
// tests answer them without a display by installing a hook (see
// TDialogRecorder) that sees what would be shown and chooses the button.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

enum class TModalResult { mrNone, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrYes, mrNo, mrClose, mrHelp, mrAll, mrNoToAll, mrYesToAll };

// The result a button gives.
TModalResult ModalResultOf(TMsgDlgBtn button);

// What a dialog would show.
struct TDialogRequest {
  TMsgDlgType Type = TMsgDlgType::mtInformation;
  std::string Text;
  TMsgDlgButtons Buttons;
  TMsgDlgBtn DefaultButton = TMsgDlgBtn::mbOK;
};

class Dialogs {
 public:
  // Answers dialogs in place of the screen; runs on the UI thread.
  using THook = std::function<TModalResult(const TDialogRequest&)>;

  // Information dialog with the single button OK.
  static void ShowMessage(const std::string& text);
  // A dialog of the given kind with the buttons in the order given; returns
  // the result of the button chosen (closing the dialog gives mrCancel when
  // there is a Cancel button, else the default button's result). May be
  // called from any thread: the dialog is shown on the UI thread.
  static TModalResult MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons);
  static TModalResult MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                                 TMsgDlgBtn defaultButton);

  // Installs a hook (nullptr removes it) and returns the previous one.
  static THook SetHook(THook hook);
};

// Test helper: answers every dialog while it lives, recording what was shown.
// Answers are taken from the queue given to Answer(); with the queue empty
// the default button is chosen.
class TDialogRecorder {
 public:
  TDialogRecorder();
  ~TDialogRecorder();
  TDialogRecorder(const TDialogRecorder&) = delete;
  TDialogRecorder& operator=(const TDialogRecorder&) = delete;

  void Answer(TModalResult result);
  std::vector<TDialogRequest> Shown() const;
  std::vector<std::string> Texts() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<TDialogRequest> shown_;
  std::deque<TModalResult> answers_;
  Dialogs::THook previous_;
};

}  // namespace ui
