// Renders the configuration window and the profile editor (its data page)
// to pictures. With TRELVANO_CAPTURA=<prefix> they are kept as
// <prefix>-configuracao.png, -configuracao-regras.png and -perfil.png (see the README's
// development notes for the command that takes them under Xvfb).
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "AdministracaoTeste.h"
#include "admin/janelas/ConfigSistema.h"
#include "admin/janelas/Perfil.h"

namespace {

using administracaoteste::Contexto;
using administracaoteste::DuranteModal;
using administracaoteste::EsperaAte;

constexpr const char* kCopyright = "© 2025 Trelvano Sistemas Fiscais. Todos os direitos reservados.";

class CapturaAdministracao : public administracaoteste::JanelaAdministracao {
 protected:
  static void Guarda(QWidget& janela, const char* nome) {
    EXPECT_EQ(apptest::GuardaCaptura(janela, nome).size(), QSize(1280, 800));
  }

};

TEST_F(CapturaAdministracao, ConfiguracaoEPerfilDesenhados) {
  Executa("UPDATE CONFIGURACAO SET CONFIG_GERA_COD_AUT = 'S', CONFIG_PATH_GRAVAR_XML_ENT = '/srv/xml/fornecedores' "
          "WHERE CONFIG_FK_EMP = 2;"
          "INSERT OR REPLACE INTO CONFIGURACAO_DIR_NFE VALUES (901, 2, '/srv/xml/copia-nfe', 3);"
          "INSERT OR REPLACE INTO CONFIGURACAO_DIR_NFE VALUES (902, 2, '/mnt/contabilidade/entradas', 3);");
  auto dados = Contexto(3, 2);
  // The master user's profile: every right, as the demo data gives it.
  const admin::TPerfilUsuario perfil("2", "2");
  const auto doPerfil = [&perfil] { return &perfil; };
  {
    admin::TfrmConfigSistema j(doPerfil);
    j.lblCopyright->setText(kCopyright);
    j.resize(1280, 800);
    ASSERT_TRUE(DuranteModal<admin::TfrmConfigSistema>(j, dados, [&](admin::TfrmConfigSistema& c) {
      c.resize(1280, 800);
      EXPECT_EQ(c.Lista(admin::TListaDiretorio::CopiaNFe).Tabela.RecordCount(), 2);
      Guarda(c, "configuracao");
      c.tcConfiguracao->setCurrentWidget(c.tbRegrasCodigoProduto);
      Guarda(c, "configuracao-regras");
    }));
  }
  {
    admin::TfrmPerfil j(doPerfil);
    j.lblCopyright->setText(kCopyright);
    j.resize(1280, 800);
    ASSERT_TRUE(DuranteModal<admin::TfrmPerfil>(j, dados, [&](admin::TfrmPerfil& p) {
      p.resize(1280, 800);
      p.btnSearchClick();
      EsperaAte([&] { return !p.Trabalhando(); });
      p.btnEditarClick();
      EsperaAte([&] { return !p.Trabalhando() && p.tcUsuarios->currentWidget() == p.tbDados; });
      Guarda(p, "perfil");
      // The side bar is drawn white beside the page.
      const QImage imagem = p.grab().toImage();
      EXPECT_EQ(imagem.pixelColor(50, 400), QColor(0xFF, 0xFF, 0xFF));
    }));
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace
