/*
 * Paints each grid and legend sign with QPainter into a square transparent pixmap, choosing the
 * drawing by its TImagem index. Every coordinate, pen width and font size is a fraction of the
 * side `s`, so one drawing serves any size. The helpers share only the painter and the colour
 * constants, and each one sets its own pen and brush before drawing. The green, red and orange are
 * the same colours the grid's state texts use.
 */
#include "windows/manager/IconesGerenciar.h"

#include <QPainter>
#include <QPainterPath>

#include "windows/manager/GradesGerenciar.h"

namespace gerenciar {

namespace {

const QColor kVerde(0x21, 0xAC, 0x04);
const QColor kVermelho(0xDE, 0x25, 0x0F);
const QColor kLaranja(0xE0, 0x7D, 0x05);
const QColor kAzul(0x24, 0x89, 0xB5);

// Round caps make drawPoint with this pen produce a dot as wide as the stroke, which the alert and
// failure marks rely on.
QPen Traco(const QColor& cor, double s, double fracao) {
  return QPen(cor, s * fracao, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Alerta(QPainter& p, double s) {
  QPainterPath t;
  t.moveTo(s * 0.5, s * 0.06);
  t.lineTo(s * 0.96, s * 0.9);
  t.lineTo(s * 0.04, s * 0.9);
  t.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kLaranja);
  p.drawPath(t);
  p.setPen(Traco(Qt::white, s, 0.11));
  p.drawLine(QPointF(s * 0.5, s * 0.36), QPointF(s * 0.5, s * 0.6));
  p.drawPoint(QPointF(s * 0.5, s * 0.77));
}

void Check(QPainter& p, double s, const QColor& cor) {
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
  p.setPen(Traco(Qt::white, s, 0.12));
  p.drawPolyline(QPolygonF({QPointF(s * 0.27, s * 0.52), QPointF(s * 0.44, s * 0.68), QPointF(s * 0.74, s * 0.35)}));
}

void Caminhao(QPainter& p, double s) {
  p.setPen(Qt::NoPen);
  p.setBrush(kAzul);
  p.drawRoundedRect(QRectF(s * 0.02, s * 0.22, s * 0.58, s * 0.48), s * 0.05, s * 0.05);
  QPainterPath cabine;
  cabine.moveTo(s * 0.62, s * 0.36);
  cabine.lineTo(s * 0.84, s * 0.36);
  cabine.lineTo(s * 0.98, s * 0.54);
  cabine.lineTo(s * 0.98, s * 0.7);
  cabine.lineTo(s * 0.62, s * 0.7);
  cabine.closeSubpath();
  p.drawPath(cabine);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(s * 0.7, s * 0.42, s * 0.12, s * 0.1));
  p.setBrush(QColor(0x33, 0x33, 0x33));
  for (double x : {0.2, 0.78}) p.drawEllipse(QPointF(s * x, s * 0.78), s * 0.11, s * 0.11);
}

// A hand with the thumb up; `baixo` turns it upside down.
void Polegar(QPainter& p, double s, const QColor& cor, bool baixo) {
  // save and restore keep the flip from affecting later drawing on the same painter. Translating
  // by (s, s) before the half turn maps a point (x, y) to (s - x, s - y), so the hand stays inside
  // the square: the thumb tip at (0.48s, 0.1s) lands at (0.52s, 0.9s).
  p.save();
  if (baixo) {
    p.translate(s, s);
    p.rotate(180);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawRoundedRect(QRectF(s * 0.06, s * 0.44, s * 0.18, s * 0.5), s * 0.04, s * 0.04);
  QPainterPath mao;
  mao.moveTo(s * 0.3, s * 0.46);
  mao.lineTo(s * 0.48, s * 0.1);
  mao.quadTo(s * 0.62, s * 0.06, s * 0.6, s * 0.24);
  mao.lineTo(s * 0.56, s * 0.38);
  mao.lineTo(s * 0.86, s * 0.38);
  mao.quadTo(s * 0.98, s * 0.42, s * 0.92, s * 0.56);
  mao.lineTo(s * 0.82, s * 0.88);
  mao.quadTo(s * 0.78, s * 0.94, s * 0.7, s * 0.94);
  mao.lineTo(s * 0.3, s * 0.94);
  mao.closeSubpath();
  p.drawPath(mao);
  p.restore();
}

// "CC" on a rounded square.
void CentroCusto(QPainter& p, double s, const QColor& cor) {
  p.setPen(Qt::NoPen);
  p.setBrush(cor);
  p.drawRoundedRect(QRectF(s * 0.02, s * 0.1, s * 0.96, s * 0.8), s * 0.18, s * 0.18);
  QFont f = p.font();
  // The glyph size is truncated: at the default side of 18 it is 9.9, so 9 pixels.
  f.setPixelSize(static_cast<int>(s * 0.55));
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // The text is centred in the whole square rather than in the rounded box. The box spans 0.02s to
  // 0.98s across and 0.1s to 0.9s down, so its centre is the square's centre and the text sits in
  // the middle of both.
  p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, "CC");
}

// A box with a tick (done) or with an open corner and a dash (pending).
void Utilizacao(QPainter& p, double s, bool concluida) {
  const QColor cor = concluida ? kVerde : kLaranja;
  p.setPen(Traco(cor, s, 0.1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.14, s * 0.14);
  // The same choice of green tick or orange dash serves the NF-e item use and, through the same
  // indices, the regular and cancelled NFS-e signs.
  if (concluida)
    p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.5), QPointF(s * 0.44, s * 0.66), QPointF(s * 0.72, s * 0.34)}));
  else
    p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
}

// A red disc with an exclamation mark.
void Falha(QPainter& p, double s) {
  p.setPen(Qt::NoPen);
  p.setBrush(kVermelho);
  p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
  p.setPen(Traco(Qt::white, s, 0.12));
  p.drawLine(QPointF(s * 0.5, s * 0.24), QPointF(s * 0.5, s * 0.56));
  p.drawPoint(QPointF(s * 0.5, s * 0.76));
}

// A clock face: waiting.
void Relogio(QPainter& p, double s) {
  p.setPen(Traco(kAzul, s, 0.1));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
  // The hands use the outline pen, running from twelve o'clock to the centre and then towards the
  // lower right.
  p.drawPolyline(QPolygonF({QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.5), QPointF(s * 0.68, s * 0.62)}));
}

}  // namespace

QPixmap ImagemGerenciar(int indice, int lado) {
  QPixmap px(lado, lado);
  // Without this fill, the area outside each shape would keep whatever the new pixmap held.
  px.fill(Qt::transparent);
  QPainter p(&px);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = lado;
  switch (indice) {
    case icoAlerta: Alerta(p, s); break;
    case icoCheck: Check(p, s, kVerde); break;
    case icoCaminhao: Caminhao(p, s); break;
    case icoLikeUp: Polegar(p, s, kVerde, false); break;
    case icoLikeDown: Polegar(p, s, kVermelho, true); break;
    case icoCentroCustoErro: CentroCusto(p, s, kVermelho); break;
    case icoCentroCustoOK: CentroCusto(p, s, kVerde); break;
    case icoUtilizacao: Utilizacao(p, s, true); break;
    case icoUtilizacaoNaoConcluida: Utilizacao(p, s, false); break;
    case icoAlertaManifesto: Falha(p, s); break;
    // The recorded manifest reuses the same green check as icoCheck.
    case icoCheckManifesto: Check(p, s, kVerde); break;
    case icoAguardaManifesto: Relogio(p, s); break;
    // icoNenhum, the unused indices 0, 1 and 4, and any other number end painting and return an
    // empty pixmap.
    default: p.end(); return QPixmap();
  }
  return px;
}

}  // namespace gerenciar
