#pragma once
// Every window of the program opens within the available area of its screen
// (the screen less the desktop's panels): a window whose chosen size is
// larger is made smaller, down to what its controls need, and one that
// would stand partly outside the area is moved into it. Maximised and
// full-screen windows are left to the window system.
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;

namespace ui {

// Fits `janela` (a window) into `area`: its frame (the size with the window
// system's decorations, when known) not larger than the area, as far as the
// window's minimum size allows, and its top-left corner inside the area.
void PoeNaArea(QWidget& janela, const QRect& area);

// The size a window takes when it is built: `preferido`, made smaller to fit
// the available area of the primary screen (or `area`, when given). Used
// instead of a plain resize, before the window is shown (maximised or not).
void TamanhoInicial(QWidget& janela, QSize preferido, QRect area = QRect());

// Installs, once for the application, the watcher that fits each window
// into its screen's available area when it is first shown.
void InstalaJanelasNaTela(QApplication& app);

}  // namespace ui
