#pragma once
// How the windows plug into the main window's menu. Each tile of the menu
// table (MenuPrincipal.h) opens the window registered for it here; a tile
// without a registered window stays disabled.
//
// A window plugs in with three hooks: Obtem gives the instance (making it
// when missing, without owner), Libera frees it (the next Obtem makes a new
// one), ChamaForm opens it with the login context. The menu decides from
// its table when to free the instance (after each opening, or only after a
// failed one) and what a failure does; before ChamaForm it fills the
// window's footer label "lblCopyright" with the copyright notice.
//
// A window class with a constructor and ChamaForm(TDadosBasico&) plugs in
// with JanelaDoMenu<T>(constructor arguments); a window that keeps its own
// program-wide instance gives its own Obtem and Libera. The registrations
// of the program's windows are in JanelasDoMenu.cpp.
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <tuple>

#include "admin/DadosBasico.h"
#include "app/MenuPrincipal.h"

namespace app {

class TfrmPrincipal;

struct TJanelaDoMenu {
  std::function<QWidget*()> Obtem;
  std::function<void()> Libera;
  std::function<void(QWidget& janela, admin::TDadosBasico& dados)> ChamaForm;

  bool Registrada() const { return Obtem && Libera && ChamaForm; }
};

// A window of class T held by the menu: made with `args` when missing and
// opened with T::ChamaForm.
template <class T, class... A>
TJanelaDoMenu JanelaDoMenu(A... args) {
  auto instancia = std::make_shared<std::unique_ptr<T>>();
  TJanelaDoMenu j;
  j.Obtem = [instancia, args = std::make_tuple(args...)]() -> QWidget* {
    if (!*instancia)
      *instancia = std::apply([](auto&&... a) { return std::make_unique<T>(a...); }, args);
    return instancia->get();
  };
  j.Libera = [instancia] { instancia->reset(); };
  j.ChamaForm = [](QWidget& janela, admin::TDadosBasico& dados) { static_cast<T&>(janela).ChamaForm(dados); };
  return j;
}

// A window of class T that keeps its own program-wide instance: `obtem`
// gives it (making it when missing) and `libera` frees it.
template <class T>
TJanelaDoMenu JanelaDoPrograma(std::function<T&()> obtem, std::function<void()> libera) {
  TJanelaDoMenu j;
  j.Obtem = [obtem = std::move(obtem)]() -> QWidget* { return &obtem(); };
  j.Libera = std::move(libera);
  j.ChamaForm = [](QWidget& janela, admin::TDadosBasico& dados) { static_cast<T&>(janela).ChamaForm(dados); };
  return j;
}

using TJanelasDoMenu = std::array<TJanelaDoMenu, kQuantidadeTelas>;

// The program's windows for the tiles of `principal`.
TJanelasDoMenu JanelasDoMenu(TfrmPrincipal& principal);

}  // namespace app
