// Renders the management window with the demo data: the NF-e list and the
// events page of a note. With TRELVANO_CAPTURA_GERENCIAR=<folder> the
// pictures are kept there (see the README for the command under Xvfb).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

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

}  // namespace
