#pragma once
// The input box, the file chooser and the folder dialog. Like the message dialogs they go
// through hooks, so tests answer them without a display.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One input box with a caption, one prompt and a starting value. The typed
// text when the user confirms with OK; nothing when he cancels or closes it.
// `oculto` masks the typed text (passwords). Runs on the UI thread.
std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                      const std::string& valor = {}, bool oculto = false);

// One entry of a file chooser's type list.
struct TFiltroArquivo {
  std::string Nome;      // "Todos"
  std::string Padroes;   // "*.*" or "*.jpg;*.jpeg"
};

// A file to open, chosen by the user; nothing when he cancels. The first
// filter is the one shown first.
std::optional<std::string> EscolheArquivo(const std::string& titulo, const std::vector<TFiltroArquivo>& filtros);

// Several files to open, chosen at once; nothing when the user cancels.
std::optional<std::vector<std::string>> EscolheArquivos(const std::string& titulo,
                                                        const std::vector<TFiltroArquivo>& filtros);

// A folder, chosen by the user; nothing when he cancels.
std::optional<std::string> EscolhePasta(const std::string& titulo);

// Hooks that answer in place of the screen (nullptr removes); each returns
// the previous hook.
struct TPedidoEntrada {
  std::string Caption, Prompt, Valor;
  bool Oculto = false;
};
using TGanchoEntrada = std::function<std::optional<std::string>(const TPedidoEntrada&)>;
using TGanchoArquivo =
    std::function<std::optional<std::string>(const std::string& titulo, const std::vector<TFiltroArquivo>&)>;
using TGanchoArquivos = std::function<std::optional<std::vector<std::string>>(
    const std::string& titulo, const std::vector<TFiltroArquivo>&)>;
using TGanchoPasta = std::function<std::optional<std::string>(const std::string& titulo)>;
TGanchoEntrada SetGanchoEntrada(TGanchoEntrada gancho);
TGanchoArquivo SetGanchoArquivo(TGanchoArquivo gancho);
TGanchoArquivos SetGanchoArquivos(TGanchoArquivos gancho);
TGanchoPasta SetGanchoPasta(TGanchoPasta gancho);

}  // namespace ui
