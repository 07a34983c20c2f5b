// Renders the management window with the demo data: the NF-e list and the
// events page of a note. With TRELVANO_CAPTURA_GERENCIAR=<folder> the
// pictures are kept there (see the README for the command under Xvfb).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include "JanelaGerenciarTeste.h"

using gerenciarteste::JanelaGerenciar;

namespace {

void Guarda(const QImage& imagem, const char* nome) {
  const QByteArray pasta = qgetenv("TRELVANO_CAPTURA_GERENCIAR");
  if (!pasta.isEmpty()) {
    EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(pasta) + "/" + nome, "PNG"));
  }
}

TEST_F(JanelaGerenciar, CapturaDaListaDeNFeEDosEventos) {
  auto& j = Abre();
  j.resize(1280, 800);
  // Every manifest state and situation of the last two months.
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  j.edtSituacaoNFe->setCurrentIndex(0);
  j.edtDe->setDate(QDate::currentDate().addDays(-60));
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  ASSERT_GE(j.Controle().tableNotaFiscal.RecordCount(), 7);
  ASSERT_TRUE(apptest::EsperaAte([&] { return ui::TLoading::Overlay() == nullptr; }));
  const QImage lista = j.grab().toImage();
  EXPECT_EQ(lista.size(), QSize(1280, 800));
  // The side menu in the window's dark blue.
  EXPECT_EQ(lista.pixelColor(6, 500), QColor(0x19, 0x28, 0x45));
  Guarda(lista, "gerenciar-nfe.png");

  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9002);
  j.btnEventos->click();
  ASSERT_TRUE(apptest::EsperaAte([&] { return !j.EmExecucao(); }));
  ASSERT_EQ(j.PaginaAtual(), gerenciar::TPagina::tbEventos);
  const QImage eventos = j.grab().toImage();
  EXPECT_EQ(eventos.size(), QSize(1280, 800));
  Guarda(eventos, "gerenciar-eventos.png");
}

// No list cuts a column's title: each visible column is at least as wide
// as its header asks for its title (the CT-e list's "Tomador" was cut).
TEST_F(JanelaGerenciar, TitulosDasColunasInteiros) {
  auto& j = Abre();
  j.resize(1280, 800);
  for (QTableView* grade : {j.gridNFe, j.GridCTe, j.GridNFSe, j.gridEventosNFe}) {
    QHeaderView* cabecalho = grade->horizontalHeader();
    cabecalho->ensurePolished();
    for (int c = 0; c < cabecalho->count(); ++c) {
      if (grade->isColumnHidden(c) || (cabecalho->stretchLastSection() && c == cabecalho->count() - 1)) continue;
      const QString titulo = grade->model()->headerData(c, Qt::Horizontal).toString();
      if (titulo.isEmpty()) continue;
      EXPECT_GE(grade->columnWidth(c), cabecalho->sectionSizeHint(c))
          << grade->objectName().toStdString() << ": " << titulo.toStdString();
    }
  }
}

// An open drop-down list shows every item, the current one too: its row
// holds dark text on its highlight, not a blank white bar.
TEST_F(JanelaGerenciar, CapturaDaListaSuspensaComOItemAtual) {
  auto& j = Abre();
  j.resize(1280, 800);
  QComboBox* lista = j.edtSituacaoManifestoNfe;
  lista->setCurrentIndex(2);
  lista->showPopup();
  QAbstractItemView* itens = lista->view();
  ASSERT_TRUE(apptest::EsperaAte([&] { return itens->isVisible(); }));
  const QImage aberta = itens->window()->grab().toImage();
  Guarda(aberta, "gerenciar-lista-suspensa.png");
  const QRect linha = itens->visualRect(itens->model()->index(2, 0)).translated(itens->mapTo(itens->window(), QPoint()));
  int escuros = 0;
  for (int y = linha.top() + 3; y <= linha.bottom() - 3; ++y)
    for (int x = linha.left() + 3; x <= linha.right() - 3; ++x)
      if (aberta.pixelColor(x, y).lightness() < 110) ++escuros;
  EXPECT_GT(escuros, 20) << "the current item's text is not drawn";
  EXPECT_NE(aberta.pixelColor(linha.left() + 2, linha.center().y()), QColor(Qt::white));
  lista->hidePopup();
}

}  // namespace
