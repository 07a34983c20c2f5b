#pragma once
// What the configuration window and the profile editor share: their look,
// the top bar with the active company and "Sair", the footer whose
// copyright line the opener fills, and the fading of buttons under the mouse.
#include <string>

class QAbstractButton;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace admin {

struct TMolduraJanela {
  QLabel* lblEmpresaAtiva = nullptr;
  QPushButton* btnSair = nullptr;
  QLabel* lblSair = nullptr;
  QVBoxLayout* Corpo = nullptr;  // where the window's own content goes
  QLabel* lblCopyright = nullptr;
};

// Builds the frame on `janela` (its style sheet included). A click on
// "Sair" (button or label) closes the window.
TMolduraJanela MontaMolduraJanela(QDialog* janela);

// The button turns to `opacidade` while the mouse is over it and back to 1
// when it leaves.
void OpacidadeAoPassar(QAbstractButton* botao, double opacidade);

}  // namespace admin
