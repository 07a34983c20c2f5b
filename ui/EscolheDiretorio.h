#pragma once
// The folder dialog. Like the message dialogs it goes through a hook, so
// tests answer it without a display.
#include <functional>
#include <optional>
#include <string>

namespace ui {

// A folder chosen by the user in a dialog titled `titulo`; nothing when he
// cancels. Runs on the UI thread.
std::optional<std::string> EscolheDiretorio(const std::string& titulo);

// Answers in place of the screen (nullptr removes); returns the previous hook.
using TGanchoDiretorio = std::function<std::optional<std::string>(const std::string& titulo)>;
TGanchoDiretorio SetGanchoDiretorio(TGanchoDiretorio gancho);

}  // namespace ui
