#pragma once
// The window the login opens after a successful login. The login asks for
// it through CriaJanelaPrincipal(); the program's main window registers
// itself with SetFabricaJanelaPrincipal(). Until one is registered, a
// simple form showing the logged user is opened.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace app {

// Creates the main window (not yet shown), or returns the one that exists.
QWidget* CriaJanelaPrincipal();

using TFabricaJanelaPrincipal = std::function<QWidget*()>;
// Replaces the factory (empty: back to the simple form); returns the previous one.
TFabricaJanelaPrincipal SetFabricaJanelaPrincipal(TFabricaJanelaPrincipal fabrica);

// The main window while it exists.
QWidget* frmPrincipal();

// Frees the login context and the permission object and opens a new login
// window; the caller closes (hides) the main window afterwards. The main
// window is kept: the next login shows it again.
void TrocaUsuario();

}  // namespace app
