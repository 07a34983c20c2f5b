// Esc in the management window: on the items and events pages, which lock
// the menu and "Sair", and under the panels that open over the items page,
// it does nothing and what was typed stays; on a list it does what "Sair"
// does.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "JanelaGerenciarTeste.h"
#include "support/EscDaJanela.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/PainelProdutos.h"
#include "windows/manager/ItensGerenciar.h"

namespace manager_EscDoGerenciar_test {

using apptest::EsperaAte;
using gerenciar::TPagina;

class EscDoGerenciar : public gerenciarteste::JanelaGerenciar {};

TEST_F(EscDoGerenciar, PaginasQueTravamSairEPaineisSobreOsItens) {
  auto& j = Abre();
  itens::TPaginaItensNFe* pagina = gerenciar::PaginaItensDe(j);
  ASSERT_NE(pagina, nullptr);
  j.edtSituacaoManifestoNfe->setCurrentIndex(0);
  j.edtSituacaoNFe->setCurrentIndex(0);
  Pesquisa(j, j.btnPesquisaNFe, j.gridNFe);
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9001);

  // The items of the note, then the panel of an item's product with a
  // search typed in it.
  j.btnItensNF->click();
  ASSERT_TRUE(EsperaAte([&] { return !pagina->Trabalhando() && j.PaginaAtual() == TPagina::tbItensNFe; }));
  testsupport::EscNaoSaiDaEdicao(j);
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbItensNFe);
  pagina->gridItensNFe->selectRow(2);
  pagina->btnEditarDadosItensClick();
  ASSERT_TRUE(EsperaAte([&] { return !pagina->Trabalhando() && pagina->PopupDetalheProduto->Aberto(); }));
  pagina->btnSelecioneProdutoClick();
  auto* painel = pagina->PopupRelacaoItens;
  ASSERT_TRUE(painel->Aberto());
  painel->edtPesquisaProduto->setText("1003");
  testsupport::EscNaoSaiDaEdicao(j);
  EXPECT_TRUE(painel->Aberto());
  EXPECT_EQ(painel->edtPesquisaProduto->text(), "1003");
  painel->Fecha();
  pagina->PopupDetalheProduto->Fecha();
  pagina->Rectangle7->click();
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbNFe);

  // The events of a note.
  Seleciona(j.Controle().tableNotaFiscal, "NFE_ID", 9003);
  j.btnEventos->click();
  ASSERT_TRUE(EsperaAte([&] { return !j.EmExecucao() && j.PaginaAtual() == TPagina::tbEventos; }));
  testsupport::EscNaoSaiDaEdicao(j);
  EXPECT_EQ(j.PaginaAtual(), TPagina::tbEventos);
  j.btnVoltarEventosNFe->click();

  // Back on the NF-e list: Esc is "Sair".
  ASSERT_EQ(j.PaginaAtual(), TPagina::tbNFe);
  testsupport::EscFazOQueSairFaz(j, *j.btnSair);
  EXPECT_FALSE(j.isVisible());
  EXPECT_TRUE(dialogos_.Texts().empty());
}

}  // namespace manager_EscDoGerenciar_test
