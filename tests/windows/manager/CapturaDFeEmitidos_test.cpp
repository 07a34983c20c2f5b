// Renders the issued-documents window with the demo company's notes to a
// picture. With TRELVANO_CAPTURA=<file.png> the picture is kept (see the
// README's development notes for the command that takes it under Xvfb).
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

#include "app/QtTeste.h"
#include "ui/Dialogs.h"
#include "windows/manager/DFeEmitidos.h"

namespace {

class CapturaDFeEmitidos : public apptest::JanelaComServidor {};

TEST_F(CapturaDFeEmitidos, JanelaComAsNotasEmitidas) {
  ui::TDialogRecorder dialogos;
  manager::TDFeEmitidosControle::EsqueceUltimaEmpresa();
  manager::TfrmDFeEmitidos janela;
  admin::TDadosBasico d;
  d.UsuarioLogadoID = "3";
  d.UsuarioClientePelm = true;
  d.EmpresaAtivaID = "2";
  d.EmpresaAtivaRazao = "COMERCIO EXEMPLO DE VILA VELHA LTDA";
  d.EmpresaAtivaCNPJ = "11.444.777/0001-61";
  d.EmpresaAtivaMunicipio = "Vila Velha";
  d.EmpresaAtivaUF = "ES";
  janela.lblCopyright->setText(QString::fromUtf8("© Trelvano"));
  janela.ChamaForm(d);
  janela.setWindowState(Qt::WindowNoState);  // opened maximized: the picture has a fixed size
  janela.resize(1280, 800);
  janela.edtSituacaoNFe->setCurrentText("Todas");
  janela.btnPesquisaNFe->click();
  ASSERT_TRUE(apptest::EsperaAte([&] { return !janela.Ocupada() && janela.GridNFe->isVisible(); }));
  ASSERT_EQ(janela.GridNFe->model()->rowCount(), 4);
  QAbstractItemModel* m = janela.GridNFe->model();
  m->setData(m->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  janela.GridNFe->selectRow(2);
  apptest::EsperaAte([] { return false; }, 200);  // let the window paint

  const QImage imagem = janela.grab().toImage();
  EXPECT_EQ(imagem.size(), QSize(1280, 800));
  EXPECT_EQ(imagem.pixelColor(5, 700), QColor(0x19, 0x28, 0x45));  // the side menu
  if (const QByteArray destino = qgetenv("TRELVANO_CAPTURA"); !destino.isEmpty()) {
    EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(destino), "PNG"));
  }
}

}  // namespace
