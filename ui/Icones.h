#pragma once
// Pictures the windows draw themselves (no image files): the eye of the
// password fields, the download arrow, the tick in a circle ("check-circle"),
// the cross in a circle ("close-circle") and the alert sign (a filled
// triangle with an exclamation mark in white).
#include <QColor>
#include <QPixmap>

namespace ui {

QPixmap IconeOlho(int lado, const QColor& cor);
QPixmap IconeDownload(int lado, const QColor& cor);
QPixmap IconeCheck(int lado, const QColor& cor);
QPixmap IconeFechar(int lado, const QColor& cor);
QPixmap IconeAlerta(int lado, const QColor& cor);

}  // namespace ui
