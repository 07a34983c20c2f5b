// Renders the user and company registers (list and data pages) to pictures.
// With TRELVANO_CAPTURA=<prefix> the pictures are kept as <prefix>-usuarios-
// lista.png, -usuarios-dados.png, -empresas-lista.png and -empresas-dados.png
// (see the README's development notes for the command that takes them under
// Xvfb).
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

#include "JanelasTeste.h"
#include "admin/janelas/CadEmpresa.h"
#include "admin/janelas/CadUsuario.h"

namespace {

using janelasteste::Contexto;
using janelasteste::EsperaAte;

class CapturaCadastros : public apptest::JanelaComServidor {
 protected:
  static void Guarda(QWidget& janela, const char* nome) {
    EXPECT_EQ(apptest::GuardaCaptura(janela, nome).size(), QSize(1280, 800));
  }

};

TEST_F(CapturaCadastros, UsuariosEEmpresasDesenhados) {
  ui::TDialogRecorder dialogos;
  {
    admin::TfrmCadUsuario j;
    j.lblCopyright->setText("© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.");
    j.ChamaForm(Contexto(1));
    j.resize(1280, 800);
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaUsuarios->model()->rowCount() == 3; }));
    Guarda(j, "usuarios-lista");
    j.btnEditarClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcUsuarios->currentWidget() == j.tbDados; }));
    Guarda(j, "usuarios-dados");
    j.close();
  }
  {
    admin::TfrmCadEmpresa j;
    j.lblCopyright->setText("© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.");
    j.ChamaForm(Contexto(3));
    j.resize(1280, 800);
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaEmpresa->model()->rowCount() == 2; }));
    Guarda(j, "empresas-lista");
    j.btnEditarClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcUsuarios->currentWidget() == j.tbDados; }));
    Guarda(j, "empresas-dados");
    j.close();
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace
