#pragma once
// A control that fades while the mouse is over it (menu tiles, the
// registers' buttons).
class QWidget;

namespace ui {

// `controle` turns to `opacidade` while the mouse is over it and back to 1
// when it leaves.
void OpacidadeAoPassar(QWidget* controle, double opacidade);

}  // namespace ui
