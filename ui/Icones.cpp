/*
 * Draws the program's icons in code, each on a square transparent pixmap. Each public function
 * hands Desenha a lambda that strokes or fills shapes at coordinates given as fractions of the
 * side, so one picture scales to any size. Pen widths are fractions of the side too, so lines
 * thicken as the icon grows.
 */
#include "ui/Icones.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace ui {

namespace {

// Makes a `lado` by `lado` pixmap cleared to transparency and turns on antialiasing. It then lets
// `pinta` draw with the side passed as a double, so fractions such as 0.08 of a 24-pixel side stay
// 1.92 rather than being truncated.
QPixmap Desenha(int lado, const std::function<void(QPainter&, double)>& pinta) {
  QPixmap px(lado, lado);
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  pinta(p, lado);
  return px;
}

}  // namespace

QPixmap IconeOlho(int lado, const QColor& cor) {
  return Desenha(lado, [&](QPainter& p, double s) {
    p.setPen(QPen(cor, s / 12));
    QPainterPath olho;
    // The almond outline is two quadratic curves between the corners at 0.08 and 0.92 of the
    // width. The upper curve bends through a control point at 0.1 of the height and the lower one
    // through 0.9.
    olho.moveTo(s * 0.08, s * 0.5);
    olho.quadTo(s * 0.5, s * 0.1, s * 0.92, s * 0.5);
    olho.quadTo(s * 0.5, s * 0.9, s * 0.08, s * 0.5);
    p.drawPath(olho);
    p.setBrush(cor);
    // The pupil has a radius of 0.13 of the side; on a 24-pixel icon that is about 3.1 pixels.
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.13, s * 0.13);
  });
}

QPixmap IconeDownload(int lado, const QColor& cor) {
  return Desenha(lado, [&](QPainter& p, double s) {
    p.setPen(QPen(cor, s / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft runs from 0.12 to 0.64 of the height, and the arrowhead's tip sits at 0.66, just
    // below the shaft's end, so the round caps join. The tray line lies at 0.86.
    p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.64));
    p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.44), QPointF(s * 0.5, s * 0.66), QPointF(s * 0.72, s * 0.44)}));
    p.drawLine(QPointF(s * 0.18, s * 0.86), QPointF(s * 0.82, s * 0.86));
  });
}

QPixmap IconeCheck(int lado, const QColor& cor) {
  return Desenha(lado, [&](QPainter& p, double s) {
    p.setPen(QPen(cor, s / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The circle is inset by 0.08 of the side so that half the pen (s/18) stays inside the pixmap.
    // For s = 18 the inset is 1.44 and half the pen is 1.
    p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    p.drawPolyline(QPolygonF({QPointF(s * 0.3, s * 0.52), QPointF(s * 0.45, s * 0.67), QPointF(s * 0.72, s * 0.36)}));
  });
}

QPixmap IconeFechar(int lado, const QColor& cor) {
  return Desenha(lado, [&](QPainter& p, double s) {
    p.setPen(QPen(cor, s / 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    p.drawLine(QPointF(s * 0.35, s * 0.35), QPointF(s * 0.65, s * 0.65));
    p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.35, s * 0.65));
  });
}

QPixmap IconeAlerta(int lado, const QColor& cor) {
  return Desenha(lado, [&](QPainter& p, double s) {
    QPainterPath triangulo;
    triangulo.moveTo(s * 0.5, s * 0.06);
    triangulo.lineTo(s * 0.96, s * 0.9);
    triangulo.lineTo(s * 0.04, s * 0.9);
    triangulo.closeSubpath();
    // The triangle is filled, not stroked, so no pen is set for it. The white pen then draws the
    // exclamation stroke, and with a round cap drawPoint gives a dot of diameter s/9.
    p.fillPath(triangulo, cor);
    p.setPen(QPen(Qt::white, s / 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.5, s * 0.38), QPointF(s * 0.5, s * 0.6));
    p.drawPoint(QPointF(s * 0.5, s * 0.76));
  });
}

}  // namespace ui
