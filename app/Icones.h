#pragma once
// Pictures the windows draw themselves (no image files): the eye of the
// password field, the download arrow and the tick of the update window.
#include <QColor>
#include <QPixmap>

namespace app {

QPixmap IconeOlho(int lado, const QColor& cor);
QPixmap IconeDownload(int lado, const QColor& cor);
QPixmap IconeCheck(int lado, const QColor& cor);

}  // namespace app
