/*
 * Shows a company notice read-only in a maximized dialog with a title bar, two close controls and
 * a "NÃO EXIBIR MAIS" button. Prepara puts the text in the editor and the link row id in the
 * button's "Tag" property. btnNaoExibeMaisClick reads that id back, loads the matching
 * COMUNICADO_EMP row into the owned memory table, sets CMEMP_EXIBE to "N" and posts the row back
 * through the REST entity. Prepara must run before the click: until then the tag is 0, and the
 * CMEMP_ID > 0 test lets nothing be written.
 */
#include "app/FormMensagemAviso.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "ui/Loading.h"

namespace app {

TfrmMensagemAviso::TfrmMensagemAviso(QWidget* parent)
    : QDialog(parent), tableAtualizaComunciado(std::make_unique<platform::TMemTable>()) {
  setObjectName("frmMensagemAviso");
  setWindowTitle("Aviso");
  setWindowState(Qt::WindowMaximized);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* barra = new QWidget(this);
  barra->setObjectName("barraTitulo");
  barra->setFixedHeight(64);
  barra->setStyleSheet(
      "QWidget#barraTitulo { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #192845, stop:1 #395997); }");
  auto* h = new QHBoxLayout(barra);
  auto* titulo = new QLabel("COMUNICADO", barra);
  titulo->setStyleSheet("color: #F89A9A; font-size: 24pt; background: transparent;");
  btnSair = new QToolButton(barra);
  btnSair->setObjectName("btnSair");
  btnSair->setText(QString::fromUtf8("\u2715"));
  btnSair->setStyleSheet("color: white; background: transparent; font-size: 16pt; border: none;");
  lblSair = new QLabel("Fechar", barra);
  lblSair->setObjectName("lblSair");
  lblSair->setStyleSheet("color: white; background: transparent;");
  lblSair->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the filter turns a mouse release on "Fechar" into close().
  lblSair->installEventFilter(this);
  h->addWidget(titulo);
  h->addStretch();
  h->addWidget(btnSair);
  h->addWidget(lblSair);
  v->addWidget(barra);

  edtComunicado = new QTextEdit(this);
  edtComunicado->setObjectName("edtComunicado");
  edtComunicado->setReadOnly(true);
  edtComunicado->setLineWrapMode(QTextEdit::WidgetWidth);
  edtComunicado->setStyleSheet("color: #072F89; font-size: 14pt;");
  v->addWidget(edtComunicado, 1);

  btnNaoExibeMais = new QPushButton(QString::fromUtf8("NÃO EXIBIR MAIS"), this);
  btnNaoExibeMais->setObjectName("btnNaoExibeMais");
  btnNaoExibeMais->setStyleSheet("color: #ED1818; font-weight: bold; padding: 12px;");
  // Starts at 0, so a click before Prepara finds no row that passes the id check.
  btnNaoExibeMais->setProperty("Tag", 0);
  v->addWidget(btnNaoExibeMais);

  connect(btnNaoExibeMais, &QPushButton::clicked, this, &TfrmMensagemAviso::btnNaoExibeMaisClick);
  connect(btnSair, &QToolButton::clicked, this, &QDialog::close);
}

TfrmMensagemAviso::~TfrmMensagemAviso() = default;

void TfrmMensagemAviso::Prepara(const std::string& texto, int cmempId) {
  // The notice as the firm stored it: plain text, never read as markup
  // ("<b>atenção</b>" keeps its tags).
  edtComunicado->setPlainText(QString::fromStdString(texto));
  btnNaoExibeMais->setProperty("Tag", cmempId);
}

bool TfrmMensagemAviso::eventFilter(QObject* o, QEvent* e) {
  // Only a release on lblSair is taken; every other event goes on to the base filter.
  if (o == lblSair && e->type() == QEvent::MouseButtonRelease) {
    close();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

void TfrmMensagemAviso::btnNaoExibeMaisClick() {
  btnNaoExibeMais->setEnabled(false);
  try {
    const std::string tag = std::to_string(btnNaoExibeMais->property("Tag").toInt());
    TRestEntityTrelvano rest("COMUNICADO_EMP", "CMEMP_ID", false);
    auto& t = *tableAtualizaComunciado;
    // The table is closed and its fields redefined on each click, so every get fills a fresh
    // structure; CMEMP_EXIBE is one character wide.
    t.Close();
    t.FieldDefs().Clear();
    t.FieldDefs().Add("CMEMP_ID", platform::TFieldType::ftInteger);
    t.FieldDefs().Add("CMEMP_FK_COMUNICADO", platform::TFieldType::ftInteger);
    t.FieldDefs().Add("CMEMP_FK_EMPRESA", platform::TFieldType::ftInteger);
    t.FieldDefs().Add("CMEMP_EXIBE", platform::TFieldType::ftString, 1);
    rest.get(t, "SELECT *   FROM COMUNICADO_EMP WHERE CMEMP_ID = " + tag);
    // Nothing is changed when the table did not open, came back empty or holds a non-positive id,
    // so an unknown tag writes nothing.
    if (t.Active() && !t.IsEmpty() && t.FieldByName("CMEMP_ID").AsInteger() > 0) {
      // The row is edited and posted locally first; rest.post then sends the table to the server
      // keyed by the same tag.
      t.Edit();
      t.FieldByName("CMEMP_EXIBE").SetAsString("N");
      t.Post();
      rest.post(t, tag);
      // The toast appears only when the row was found and sent.
      ui::TLoading::ToastMessage(this, "Aviso não será mais exibido!", Qt::AlignBottom, 0xFF22AF70,
                                 0xFFFFFFFF, 5);
    }
  } catch (const std::exception&) {
    // Ignored: no message and no toast.
  }
  btnNaoExibeMais->setEnabled(true);
}

}  // namespace app
