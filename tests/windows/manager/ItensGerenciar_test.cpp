// The item side of the management window, offscreen, against the real
// stand-in: a demo client user opens the items of a received note, relates
// an item to a product, goes back to the list, classifies the note under a
// category and filters the list by category.
#include "windows/manager/ItensGerenciar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <set>

#include "JanelaGerenciarTeste.h"
#include "support/CentralRows.h"
#include "windows/items/CategoriasNFe.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PainelProdutos.h"

using namespace gerenciar;
using apptest::EsperaAte;

namespace {

class ItensNaJanela : public gerenciarteste::JanelaGerenciar {
 protected:
  // Every NF-e of company 2 in the period, whatever its state.
  void PesquisaTodas(TfrmGerenciarDFe& j) {
    j.edtSituacaoManifestoNfe->setCurrentIndex(0);
    j.edtSituacaoNFe->setCurrentIndex(0);
    Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  }
  static std::set<std::string> Numeros(platform::TMemTable& t) {
    std::set<std::string> n;
    for (int r = 0; r < t.RecordCount(); ++r)
      n.insert(t.CellText(r, static_cast<std::size_t>(t.FieldByName("NFE_NUMERO").Index())));
    return n;
  }
  static void EsperaItens(itens::TPaginaItensNFe& p) { ASSERT_TRUE(EsperaAte([&] { return !p.Trabalhando(); })); }
};

TEST_F(ItensNaJanela, ClienteRelacionaItensDaNotaEVolta) {
  auto& j = Abre();
  itens::TPaginaItensNFe* pagina = PaginaItensDe(j);
  ASSERT_NE(pagina, nullptr);
  EXPECT_FALSE(pagina->btnEditarDadosItens->isHidden());  // a client of the firm
  EXPECT_TRUE(pagina->btnEditarDadosItens->isEnabled());  // the profile's edit right
  PesquisaTodas(j);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  j.btnItensNF->click();
  EXPECT_FALSE(j.recMenu->isEnabled());
  EsperaItens(*pagina);
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbItensNFe);
  EXPECT_FALSE(j.btnSair->isEnabled());
  EXPECT_EQ(pagina->lblNumeroNFe->text(), "4521");
  ASSERT_EQ(pagina->gridItensNFe->model()->rowCount(), 4);

  // Item OL-900 related to the company's product 1003 through the panels.
  pagina->gridItensNFe->selectRow(2);
  pagina->btnEditarDadosItensClick();
  EsperaItens(*pagina);
  ASSERT_TRUE(pagina->PopupDetalheProduto->Aberto());
  EXPECT_EQ(pagina->lblDetalheFornecedor->text().toStdString(), "ATACADISTA SERRANA DE ALIMENTOS LTDA");
  pagina->btnSelecioneProdutoClick();
  auto* painel = pagina->PopupRelacaoItens;
  painel->edtPesquisaProduto->setText("1003");
  painel->btnPesquisaProdutosClick();
  EsperaItens(*pagina);
  painel->ListViewListaProduto->selectRow(0);
  painel->btnRelacionarClick();
  EsperaItens(*pagina);
  EXPECT_EQ(dialogos_.Texts().back(), "Item relacionado com sucesso!");
  pagina->btnGravarItemClick();
  EsperaItens(*pagina);
  EXPECT_FALSE(pagina->PopupDetalheProduto->Aberto());
  EXPECT_EQ(testsupport::LeValor("SELECT * FROM NFE_PROD WHERE NFPROD_ID = 9103", "NFPROD_FK_PRODUTO"), "9403");
  EXPECT_EQ(testsupport::LeValor("SELECT * FROM NFE_PROD WHERE NFPROD_ID = 9103", "NFPROD_FK_TIPO_ITEM"), "1");
  EXPECT_EQ(pagina->gridItensNFe->model()->index(2, 7).data().toString().toStdString(),
            "1003  |  OLEO DE SOJA REFINADO 900 ML");
  // The supplier's code recorded for the product.
  EXPECT_EQ(testsupport::LeValor("SELECT COUNT(*) AS N FROM RELACAO_PROD_FORNEC WHERE RELPF_FK_PRODUTO = 9403 AND "
                                 "RELPF_FK_FORNECEDOR = 9451 AND RELPF_COD_PRODUTO = 'OL-900'",
                                 "N"),
            "1");

  // "Voltar": the NF-e list, the menu and "Sair" usable again.
  pagina->Rectangle7->click();
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_TRUE(j.recMenu->isEnabled());
  EXPECT_TRUE(j.btnSair->isEnabled());
}

TEST_F(ItensNaJanela, NotaSemItensFicaNaLista) {
  auto& j = Abre();
  PesquisaTodas(j);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", gerenciarteste::kNotaSemXML);
  j.btnItensNF->click();
  EsperaItens(*PaginaItensDe(j));
  EXPECT_EQ(TextoDoToast(), "Não há itens disponível para NF-e selecionada. ");
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  EXPECT_TRUE(j.recMenu->isEnabled());
  EXPECT_TRUE(j.gridNFe->isVisible());
}

TEST_F(ItensNaJanela, ClassificaEFiltraPorCategoria) {
  auto& j = Abre();
  PesquisaTodas(j);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9004);
  // The grid's menu entry (the third, after the two event entries): the
  // category list, then "Confirmar".
  auto acoes = j.PopupMenuNFe->actions();
  ASSERT_EQ(acoes.size(), 3);
  EXPECT_EQ(acoes[0]->text().toStdString(), "Atualizar Evento por Arquivo Gerado");
  EXPECT_EQ(acoes[2]->text().toStdString(), "Classificar Nota [ Selecionar Categoria ]");
  acoes[2]->trigger();
  auto* categorias = j.findChild<QPushButton*>("btnConfirmaSelCategoria");
  ASSERT_NE(categorias, nullptr);
  auto* combo = j.findChild<QComboBox*>("edtComboSelCategoria");
  ASSERT_TRUE(EsperaAte([&] { return combo->count() == 3 && combo->isVisible(); }));
  combo->setCurrentIndex(combo->findText("MANUTENÇÃO E REPAROS"));
  categorias->click();
  ASSERT_TRUE(EsperaAte([&] { return TextoDoToast() == "Classificação da NF-e efetuada com sucesso."; }));
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));  // searched again
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9004);
  EXPECT_EQ(j.Controle().CampoNotaAtual("CAT_DESCRICAO"), "MANUTENÇÃO E REPAROS");

  // The filter: the window's list of categories, two ticked; the list keeps their notes.
  j.btnFiltraCategoria->click();
  ASSERT_TRUE(EsperaAte([&] { return j.lstCategoria->count() == 3 && j.lstCategoria->isVisible(); }));
  j.lstCategoria->findItems("MANUTENÇÃO E REPAROS", Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
  j.lstCategoria->findItems("MATERIAL DE ESCRITÓRIO", Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
  j.findChild<QPushButton*>("btnConfirmaFiltroSelCategoria")->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));
  const auto filtradas = Numeros(j.Controle().tableNotaFiscal);
  EXPECT_TRUE(filtradas.count("1187"));   // 9004, classified just now
  EXPECT_TRUE(filtradas.count("18230"));  // 9002
  EXPECT_FALSE(filtradas.count("4521"));  // 9001: goods for resale
  j.findChild<QPushButton*>("btnCancelaFiltroCategoria")->click();
  // "Limpar Filtro": every note again.
  j.txtLimpaFiltro->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.gridNFe->isVisible(); }));
  EXPECT_TRUE(Numeros(j.Controle().tableNotaFiscal).count("4521"));
  EXPECT_EQ(j.lstCategoria->count(), 0);

  // "CATEGORIA": the register over the window.
  auto* btnCategoria = j.findChild<QPushButton*>("btnCategoria");
  ASSERT_NE(btnCategoria, nullptr);
  EXPECT_TRUE(btnCategoria->isEnabled());
  btnCategoria->click();
  auto* grade = j.findChild<QTableView*>("gridCategoria");
  ASSERT_TRUE(EsperaAte([&] { return grade->isVisible() && grade->model()->rowCount() == 3; }));
}

// The items page inside the window, to a picture kept in
// TRELVANO_CAPTURA_GERENCIAR as gerenciar-itens.png (see the README).
TEST_F(ItensNaJanela, CapturaDaPaginaDeItens) {
  auto& j = Abre();
  j.resize(1280, 800);
  PesquisaTodas(j);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);
  j.btnItensNF->click();
  EsperaItens(*PaginaItensDe(j));
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbItensNFe);
  const QImage imagem = j.grab().toImage();
  EXPECT_EQ(imagem.size(), QSize(1280, 800));
  if (const QByteArray pasta = qgetenv("TRELVANO_CAPTURA_GERENCIAR"); !pasta.isEmpty()) {
    EXPECT_TRUE(imagem.save(QString::fromLocal8Bit(pasta) + "/gerenciar-itens.png", "PNG"));
  }
  // On a shorter window (a maximised one on a 768-line screen) the items
  // grid gives up room and the bottom panel keeps its tabs and rows.
  auto* painel = PaginaItensDe(j)->tcItemDadosExtra;
  ASSERT_TRUE(painel->isVisible());
  j.resize(1280, 680);
  ASSERT_TRUE(EsperaAte([&] { return j.height() == 680; }));
  j.grab();  // lays the window out at its new size
  EXPECT_GE(painel->height(), 190);
  EXPECT_GE(PaginaItensDe(j)->gridItensNFe->height(), 150);
}

}  // namespace
