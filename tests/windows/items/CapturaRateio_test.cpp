// Renders the cost-centre allocation of an item of a demo note to pictures:
// the item-data panel with the item's shares, and the share editor open over
// it. With TRELVANO_CAPTURA=<prefix> they are kept as <prefix>-painel.png
// and <prefix>-editor.png (see the README's development notes for the
// command that takes them under Xvfb).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>

#include "JanelasItensTeste.h"
#include "ui/Dialogs.h"
#include "windows/items/PaginaItensNFe.h"
#include "windows/items/RateioCentroCustoPainel.h"

namespace {

using namespace itensteste;

TEST_F(JanelaItensFixture, CapturaRateio) {
  ui::TDialogRecorder dialogos;
  const auto perfil = Perfil();
  Executa("INSERT INTO NFE_PROD_CENTRO_CUSTO (NFPRODCC_ID, NFPRODCC_FK_NFPROD, NFPRODCC_FK_CENTRO_CUSTO, NFPRODCC_TIPO,"
          " NFPRODCC_VALOR, QTD_ITEM, VLR_UNIT_ITEM, VLR_TOTAL_ITEM, NFPRODCC_FK_USUARIO) VALUES (9620, 9103, 9552, 'P',"
          " 60, 0, 0, 0, 3), (9621, 9103, 9553, 'P', 15.5, 0, 0, 0, 3)");
  auto* layout = new QVBoxLayout(janela.get());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pagina = new itens::TPaginaItensNFe(janela.get(), janela.get());
  layout->addWidget(pagina);
  auto* rateio = new itens::TRateioCentroCustoItens(*pagina, janela.get());
  auto d = Cliente();
  d.EmpresaAtivaUsaCC = true;
  d.EmpresaAtivaTipoCC = "P";
  pagina->SetDadosBasicos(d, perfil.get());
  rateio->SetDadosBasicos(d, true, true);
  janela->show();
  const auto pronto = [&] { return !pagina->Trabalhando() && !rateio->Trabalhando(); };
  bool aberto = false;
  pagina->btnItensNFClick(NotaHoje(), [&](bool ok) { aberto = ok; });
  ASSERT_TRUE(EsperaAte([&] { return aberto && pronto(); }));
  pagina->gridItensNFe->selectRow(2);
  pagina->btnEditarDadosItensClick();
  ASSERT_TRUE(EsperaAte([&] { return pronto() && pagina->PopupDetalheProduto->Aberto(); }));
  const auto guarda = [&](const char* nome) {
    QCoreApplication::processEvents();
    EXPECT_EQ(apptest::GuardaCaptura(*janela, nome).size(), QSize(1280, 800));
  };
  guarda("painel");
  rateio->btnAddProdCentroCustoClick();
  ASSERT_TRUE(EsperaAte([&] { return pronto() && rateio->PopupCentroCustoItem->Aberto(); }));
  rateio->edtListaCentroCusto->setCurrentText("ADMINISTRATIVO");
  guarda("editor");
  rateio->btnCancelaEditCentroCustoClick();
  pagina->btnCancelarItemClick();
}

}  // namespace
