/*
 * Builds one card as a 7-pixel side bar followed by a line of date and supplier above the access
 * key. Preenche stores the company id in the card's "Tag" property and the position in the bar's,
 * and the getters read them back. The side bar's colour depends on whether a supplier was given.
 * One stylesheet on the card, rebuilt by AplicaEstilo from destacado_ and corBarra_, colours both
 * card and bar, so every change calls it again. Releases on the bar and key go to their callbacks
 * through the event filter; releases on the card go to OnClick.
 */
#include "app/FrameNotasPendentes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace app {

TFrameNotasPendentes::TFrameNotasPendentes(QWidget* parent)
    : QFrame(parent), corBarra_(QString::fromLatin1(CorComFornecedor)) {
  setObjectName("recFundo");
  setCursor(Qt::PointingHandCursor);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 8, 0);
  h->setSpacing(8);
  recBarraLateral = new QFrame(this);
  recBarraLateral->setObjectName("recBarraLateral");
  recBarraLateral->setFixedWidth(7);
  recBarraLateral->setToolTip("Clique para excluir o registro da nota");
  recBarraLateral->installEventFilter(this);
  h->addWidget(recBarraLateral);

  auto* v = new QVBoxLayout;
  v->setContentsMargins(0, 4, 0, 4);
  v->setSpacing(1);
  auto* linha = new QHBoxLayout;
  linha->setSpacing(12);
  lblDataDownload = new QLabel(this);
  lblDataDownload->setObjectName("lblDataDownload");
  lblNomeFornecedor = new QLabel(this);
  lblNomeFornecedor->setObjectName("lblNomeFornecedor");
  // Plain text keeps a supplier name such as "A<B" from being read as markup.
  lblNomeFornecedor->setTextFormat(Qt::PlainText);
  // A long name wraps onto a second line instead of being cut.
  lblNomeFornecedor->setWordWrap(true);
  linha->addWidget(lblDataDownload);
  linha->addWidget(lblNomeFornecedor, 1);
  lblChave = new QLabel(this);
  lblChave->setObjectName("lblChave");
  lblChave->setToolTip("Clique para copiar a chave");
  lblChave->installEventFilter(this);
  v->addLayout(linha);
  v->addWidget(lblChave);
  h->addLayout(v, 1);
  for (auto* l : {lblDataDownload, lblNomeFornecedor}) l->setStyleSheet("color: #4F9FF3; font-size: 10pt;");
  lblChave->setStyleSheet("color: #787878; font-size: 10pt;");
  AplicaEstilo();
}

void TFrameNotasPendentes::Preenche(int idEmpresa, int posicao, const std::string& chave,
                                    const std::string& fornecedor, const std::string& data) {
  // Read back by IdEmpresa(); the bar's tag is read back by Posicao().
  setProperty("Tag", idEmpresa);
  recBarraLateral->setProperty("Tag", posicao);
  lblChave->setText(QString::fromStdString(chave));
  if (!fornecedor.empty()) {
    lblNomeFornecedor->setText(QString::fromStdString(fornecedor));
    corBarra_ = QString::fromLatin1(CorComFornecedor);
  } else {
    // An empty supplier gets this upper-case placeholder and the CorSemFornecedor bar.
    lblNomeFornecedor->setText(QString::fromUtf8("Fornecedor não informado, chave incluída manualmente").toUpper());
    corBarra_ = QString::fromLatin1(CorSemFornecedor);
  }
  lblDataDownload->setText(QString::fromStdString(data));
  // Restyled because the bar colour may have changed.
  AplicaEstilo();
}

std::string TFrameNotasPendentes::Chave() const { return lblChave->text().toStdString(); }
int TFrameNotasPendentes::IdEmpresa() const { return property("Tag").toInt(); }
int TFrameNotasPendentes::Posicao() const { return recBarraLateral->property("Tag").toInt(); }

void TFrameNotasPendentes::Destaca(bool destacado) {
  destacado_ = destacado;
  AplicaEstilo();
}

void TFrameNotasPendentes::AplicaEstilo() {
  // The selectors match only the card and the bar by object name; for example Destaca(true) on a
  // card without supplier gives background CorSelecionado and bar CorSemFornecedor.
  setStyleSheet(QString("QFrame#recFundo { background: %1; border-radius: 10px; }"
                        "QFrame#recBarraLateral { background: %2; border-top-left-radius: 10px;"
                        " border-bottom-left-radius: 10px; }")
                    .arg(QString::fromLatin1(destacado_ ? CorSelecionado : CorFundo), corBarra_));
}

bool TFrameNotasPendentes::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    // The release is consumed only when a callback is set; otherwise it goes on to the base
    // filter.
    if (o == recBarraLateral && OnBarraClick) {
      OnBarraClick(this);
      return true;
    }
    if (o == lblChave && OnChaveClick) {
      OnChaveClick(this);
      return true;
    }
  }
  return QFrame::eventFilter(o, e);
}

void TFrameNotasPendentes::mouseReleaseEvent(QMouseEvent* e) {
  // The callback runs before the base handler.
  if (OnClick) OnClick(this);
  QFrame::mouseReleaseEvent(e);
}

}  // namespace app
