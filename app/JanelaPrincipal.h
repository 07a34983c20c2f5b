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
// window; the caller hides the main window afterwards, which the next login
// shows again (one main window for the program's life).
void TrocaUsuario();

// Ends the program: what closing the main window does (the program body
// sets it to leave the event loop; until then nothing happens).
void EncerraPrograma();
void SetEncerraPrograma(std::function<void()> encerra);

}  // namespace app
