// Windows within the screen's available area, drop-down lists as wide as
// their entries, and the program's Portuguese (Brazil) locale.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <clocale>
#include <memory>
#include <string>

#include "ui/Application.h"
#include "ui/Entradas.h"
#include "ui/JanelaNaTela.h"

namespace janelanatelatest {
namespace {

// The available area of a 1366x768 screen with a desktop panel of 40 pixels.
const QRect kArea(0, 0, 1366, 728);

bool Dentro(const QWidget& janela, const QRect& area) { return area.contains(janela.frameGeometry()); }

TEST(JanelaNaTela, AJanelaMaiorQueATelaCabeNaArea) {
  QWidget janela;
  janela.resize(1280, 800);
  janela.move(0, 0);
  ui::PoeNaArea(janela, kArea);
  EXPECT_LE(janela.height(), kArea.height());
  EXPECT_EQ(janela.width(), 1280);
  EXPECT_TRUE(Dentro(janela, kArea)) << janela.frameGeometry().x() << "," << janela.frameGeometry().y();

  // A window the program placed partly outside the area is moved into it.
  QWidget dialogo;
  dialogo.resize(600, 400);
  dialogo.move(1200, 700);
  ui::PoeNaArea(dialogo, kArea);
  EXPECT_EQ(dialogo.size(), QSize(600, 400));
  EXPECT_TRUE(Dentro(dialogo, kArea));

  // What the controls need is kept: the window shrinks down to it, its top
  // at the top of the area.
  QWidget cheia;
  auto* v = new QVBoxLayout(&cheia);
  auto* conteudo = new QWidget(&cheia);
  conteudo->setMinimumSize(900, 760);
  v->addWidget(conteudo);
  cheia.resize(1280, 800);
  ui::PoeNaArea(cheia, kArea);
  EXPECT_EQ(cheia.height(), cheia.minimumSizeHint().height());
  EXPECT_EQ(cheia.frameGeometry().top(), kArea.top()) << "its top (and title) reachable";
  EXPECT_TRUE(kArea.contains(cheia.frameGeometry().topLeft()));
}

TEST(JanelaNaTela, TamanhoInicialLimitadoPelaArea) {
  QWidget janela;
  ui::TamanhoInicial(janela, QSize(1280, 800), kArea);
  EXPECT_EQ(janela.width(), 1280);
  EXPECT_LE(janela.height() + 40, kArea.height()) << "room for the title bar";
  QWidget pequena;
  ui::TamanhoInicial(pequena, QSize(1000, 700), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(pequena.size(), QSize(1000, 700));
}

// The open list of a narrow drop-down shows its longest entry whole.
TEST(JanelaNaTela, ListaAbertaMostraOTextoInteiro) {
  int argc = 1;
  char nome[] = "ui_tests";
  char* argv[] = {nome, nullptr};
  std::unique_ptr<ui::TApplication> app;
  if (!qApp) app = std::make_unique<ui::TApplication>(argc, argv);
  ui::ConfiguraInterface(*qApp);
  QWidget janela;
  auto* combo = new QComboBox(&janela);
  const QString longo = QString::fromUtf8("Sem Manifestação / Ciência da Operação");
  combo->addItems({"Todas", longo});
  combo->setCurrentIndex(1);
  combo->setFixedWidth(120);
  janela.resize(400, 200);
  janela.show();
  combo->showPopup();
  QWidget* lista = combo->view()->window();
  ASSERT_TRUE(lista->isVisible());
  EXPECT_GT(lista->width(), QFontMetrics(combo->view()->font()).horizontalAdvance(longo));
  combo->hidePopup();
}

// The open chooser: the detailed list, every title but the name's whole,
// about 900 pixels wide or as wide as the screen allows.
void Verifica(QFileDialog& caixa) {
  auto* lista = caixa.findChild<QTreeView*>("treeView");
  ASSERT_NE(lista, nullptr);
  EXPECT_TRUE(lista->isVisible());
  const QHeaderView* titulos = lista->header();
  ASSERT_EQ(titulos->count(), 4);
  for (int c = 1; c < titulos->count(); ++c) {
    const QString titulo = titulos->model()->headerData(c, Qt::Horizontal).toString();
    SCOPED_TRACE(titulo.toStdString());
    EXPECT_FALSE(titulos->isSectionHidden(c));
    EXPECT_GT(titulos->sectionSize(c), QFontMetrics(titulos->font()).horizontalAdvance(titulo));
  }
  EXPECT_GT(titulos->sectionSize(0), 100);
  EXPECT_LE(titulos->length(), lista->viewport()->width());
  const QRect area = caixa.screen()->availableGeometry();
  EXPECT_GE(caixa.width(), std::min(900, area.width()) - 20);  // less the window's frame
  EXPECT_LE(caixa.frameGeometry().width(), area.width());
  if (const QByteArray destino = qgetenv("TRELVANO_CAPTURA"); !destino.isEmpty()) {
    EXPECT_TRUE(caixa.grab().toImage().save(QString::fromLocal8Bit(destino), "PNG"));
  }
}

// The folder chooser (the XML export's among others) opens as a detailed
// list in which every column but the name shows its whole title, however
// small the screen. With TRELVANO_CAPTURA=<file.png> it is also saved as a
// picture (run under Xvfb with QT_QPA_PLATFORM=xcb to see it as a user does).
TEST(JanelaNaTela, EscolhaDePastaMostraOsTitulosInteiros) {
  int argc = 1;
  char nome[] = "ui_tests";
  char* argv[] = {nome, nullptr};
  std::unique_ptr<ui::TApplication> app;
  if (!qApp) app = std::make_unique<ui::TApplication>(argc, argv);
  ui::ConfiguraInterface(*qApp);
  bool visto = false;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] {
    auto* caixa = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!caixa || !caixa->isVisible()) return;
    relogio.stop();
    visto = true;
    Verifica(*caixa);
    caixa->reject();
  });
  relogio.start(20);
  EXPECT_FALSE(ui::EscolhePasta("Selecione a pasta onde será feito download do xml.").has_value());
  EXPECT_TRUE(visto);
}

// Qt's names and dates in Portuguese (Brazil): the default locale, the kinds
// of the file chooser (a folder, a text file); the C library keeps "1.5".
TEST(JanelaNaTela, LocalidadePortuguesBrasil) {
  int argc = 1;
  char nome[] = "ui_tests";
  char* argv[] = {nome, nullptr};
  std::unique_ptr<ui::TApplication> app;
  if (!qApp) app = std::make_unique<ui::TApplication>(argc, argv);
  ui::ConfiguraInterface(*qApp);
  EXPECT_EQ(QLocale().name().toStdString(), "pt_BR");
  EXPECT_EQ(QLocale().toString(QDate(2025, 12, 13), "d MMM").toStdString(), "13 dez.");
  EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())).toStdString(), "Pasta");
  EXPECT_EQ(QMimeDatabase().mimeTypeForName("text/plain").comment().toStdString(), "Documento de Texto");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(std::stod("1.5"), 1.5);
}

}  // namespace
}  // namespace janelanatelatest
