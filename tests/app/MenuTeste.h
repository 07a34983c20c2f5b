#pragma once
// A stand-in window for the menu tests: it counts how often it is made,
// opened and freed, can fail its next openings, and lets a test look at
// the main window while it is open.
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/JanelasDoMenu.h"

namespace apptest {

struct TJanelaFalsa {
  int Criadas = 0;
  int Aberturas = 0;
  int Liberadas = 0;
  int Falhas = 0;                  // openings still to fail
  std::string Mensagem = "falhou ao abrir";
  std::function<void()> Durante;   // runs inside each opening
  QWidget* Atual = nullptr;        // the instance that exists, if any
  std::unique_ptr<QWidget> instancia;

  // The hooks of the menu over this stand-in.
  app::TJanelaDoMenu Janela() {
    app::TJanelaDoMenu j;
    j.Obtem = [this]() -> QWidget* {
      if (!instancia) {
        instancia = std::make_unique<QWidget>();
        ++Criadas;
      }
      Atual = instancia.get();
      return Atual;
    };
    j.Libera = [this] {
      if (instancia) ++Liberadas;
      instancia.reset();
      Atual = nullptr;
    };
    j.ChamaForm = [this](QWidget&, admin::TDadosBasico&) {
      ++Aberturas;
      if (Durante) Durante();
      if (Falhas > 0) {
        --Falhas;
        throw std::runtime_error(Mensagem);
      }
    };
    return j;
  }
};

}  // namespace apptest
