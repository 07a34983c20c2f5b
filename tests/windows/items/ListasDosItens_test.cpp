// The lists of the item windows and of the items page: a list that cannot be
// read because the stand-in has stopped is told with its cause, the window
// stays where it was with the rows it showed; every list is read-only and
// Esc inside one never closes its window.
#include <gtest/gtest.h>

#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include "JanelasItensTeste.h"
#include "support/FalhaLeitura.h"
#include "support/ListasDaJanela.h"
#include "windows/items/CadCentroCusto.h"
#include "windows/items/ControleEstoque.h"
#include "windows/items/RelacaoItens.h"

namespace {

using namespace itensteste;

class ListasDosItens : public JanelaItensFixture {
 protected:
  void SetUp() override {
    JanelaItensFixture::SetUp();
    perfil = Perfil();
  }
  // The stand-in stops; `acao` reads the list again: the failure is shown
  // once with its cause, and `grade` is shown with the rows it had.
  void FalhaComServidorParado(QAbstractItemView* grade, const std::function<void()>& acao,
                              const std::function<bool()>& trabalhando) {
    const int linhas = grade->model()->rowCount();
    ASSERT_GT(linhas, 0);
    ASSERT_EQ(Servidor().Stop(), 0);
    dialogos.Clear();
    acao();
    ASSERT_TRUE(EsperaAte([&] { return !trabalhando() && !dialogos.Texts().empty(); }));
    ASSERT_EQ(dialogos.Texts().size(), 1u);
    EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos.Texts()[0], testsupport::TFalhaEsperada::SemComunicacao,
                                              "localhost:" + std::to_string(Servidor().port())));
    EXPECT_TRUE(grade->isVisible());
    EXPECT_EQ(grade->model()->rowCount(), linhas);
  }

  ui::TDialogRecorder dialogos;
  std::unique_ptr<admin::TPerfilUsuario> perfil;
};

TEST_F(ListasDosItens, CentrosDeCustoComOServidorParado) {
  admin::TLigacaoCadastro l;
  l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
  itens::TfrmCadCentroCusto j(l);
  j.ChamaForm(Cliente());
  j.btnSearchClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaCentroCusto->isVisible(); }));
  FalhaComServidorParado(j.GridListaCentroCusto, [&] { j.btnSearchClick(); }, [&] { return j.Trabalhando(); });
  EXPECT_EQ(j.tcCentroCusto->currentWidget(), j.tbListagem);
  j.close();
  j.Aguarda();
}

TEST_F(ListasDosItens, RelacaoDeItensComOServidorParado) {
  itens::TfrmRelacaoItens j([this] { return perfil.get(); });
  j.ChamaForm(Cliente());
  j.btnSearchClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaItens->isVisible(); }));
  FalhaComServidorParado(j.GridListaItens, [&] { j.btnSearchClick(); }, [&] { return j.Trabalhando(); });
  // The product's suppliers cannot be read either: the register stays on its list.
  dialogos.Clear();
  j.GridListaItens->selectRow(0);
  j.btnEditarClick();
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && !dialogos.Texts().empty(); }));
  EXPECT_TRUE(testsupport::EhFalhaDeLeitura(dialogos.Texts()[0], testsupport::TFalhaEsperada::SemComunicacao,
                                            "localhost:"));
  EXPECT_EQ(j.tcRelacaoItens->currentWidget(), j.tbListagem);
  j.close();
}

TEST_F(ListasDosItens, ControleDeEstoqueComOServidorParado) {
  itens::TfrmControleEstoque j([this] { return perfil.get(); });
  j.Prepara(Cliente());
  j.show();  // runs "Atualizar"
  ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.ListView->isVisible(); }));
  FalhaComServidorParado(j.ListView, [&] { j.btnAtualizaDados->click(); }, [&] { return j.Trabalhando(); });
  j.close();
}

// The items of another note cannot be read: the management window is told
// the page did not open (its list and menu come back) and the page keeps
// the items it showed.
TEST_F(ListasDosItens, ItensDaNotaComOServidorParado) {
  auto* pagina = new itens::TPaginaItensNFe(janela.get(), janela.get());
  pagina->SetDadosBasicos(Cliente(), perfil.get());
  janela->show();
  int resposta = -1;
  pagina->btnItensNFClick(NotaHoje(), [&](bool ok) { resposta = ok; });
  ASSERT_TRUE(EsperaAte([&] { return resposta == 1 && !pagina->Trabalhando(); }));
  resposta = -1;
  FalhaComServidorParado(
      pagina->gridItensNFe, [&] { pagina->btnItensNFClick(NotaHoje(), [&](bool ok) { resposta = ok; }); },
      [&] { return pagina->Trabalhando(); });
  EXPECT_EQ(resposta, 0);
}

TEST_F(ListasDosItens, ListasSomenteLeituraEEscNaoFechaAJanela) {
  {
    admin::TLigacaoCadastro l;
    l.PerfilUsuario = [this]() -> const admin::TPerfilUsuario* { return perfil.get(); };
    itens::TfrmCadCentroCusto j(l);
    j.ChamaForm(Cliente());
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaCentroCusto->model()->rowCount() > 0; }));
    testsupport::VerificaListas(j);
    j.close();
    j.Aguarda();
  }
  {
    itens::TfrmRelacaoItens j([this] { return perfil.get(); });
    j.ChamaForm(Cliente());
    j.btnSearchClick();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.GridListaItens->model()->rowCount() > 0; }));
    testsupport::VerificaListas(j);
    j.GridListaItens->selectRow(0);
    j.btnEditarClick();  // the suppliers' grid is enabled while editing
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.tcRelacaoItens->currentWidget() == j.tbDados; }));
    ASSERT_TRUE(j.gridFornecedores->isEnabled());
    testsupport::VerificaListas(j);
    j.close();
  }
  {
    itens::TfrmControleEstoque j([this] { return perfil.get(); });
    j.Prepara(Cliente());
    j.show();
    ASSERT_TRUE(EsperaAte([&] { return !j.Trabalhando() && j.ListView->model()->rowCount() > 0; }));
    testsupport::VerificaListas(j);
    j.close();
  }
  EXPECT_TRUE(dialogos.Texts().empty());
}

}  // namespace
