// The item-relation window's logic against the real stand-in: the product
// search, a product's suppliers' codes, the save, the removal of one
// supplier's code and the spreadsheet upload.
#include <gtest/gtest.h>

#include <fstream>

#include "ItensTeste.h"
#include "admin/janelas/JanelasTeste.h"
#include "platform/MemTable.h"
#include "server/RestEntityTrelvano.h"
#include "support/FalhaLeitura.h"
#include "support/TempDir.h"
#include "windows/items/RelacaoItensControle.h"

namespace {

using itens::TCampoPesquisaItens;
using itens::TDadosProduto;
using itens::TRelacaoItensControle;
using namespace itensteste;

// Each test gets a fresh controller, given the fixture's client data after the base SetUp.
class RelacaoItensControle : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    c.SetDadosBasicos(Cliente());
  }
  TRelacaoItensControle c;
};

// Field and order are passed separately. The same table `t` is reused, and each search replaces
// its rows, as the counts 3, then 1, then 11 show.
TEST_F(RelacaoItensControle, PesquisaPorCampoEOrdem) {
  platform::TMemTable t;
  // The spaces around 7318 do not stop the three NCM matches.
  c.PesquisaItens(TCampoPesquisaItens::NCM, " 7318 ", TCampoPesquisaItens::NCM, t);
  ASSERT_EQ(t.RecordCount(), 3);
  t.First();
  EXPECT_EQ(t.FieldByName("PROD_NCM").AsString(), "73181500");
  EXPECT_EQ(t.FieldByName("TipoItem").AsInteger(), 33);
  c.PesquisaItens(TCampoPesquisaItens::Codigo, "1004", TCampoPesquisaItens::Codigo, t);
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("TipoItem").AsInteger(), -1);  // a product without type
  c.PesquisaItens(TCampoPesquisaItens::Descricao, "", TCampoPesquisaItens::Descricao, t);
  // An empty description returns 11 products, and ordering by description puts ACUCAR CRISTAL 1 KG
  // first.
  EXPECT_EQ(t.RecordCount(), 11);
  t.First();
  EXPECT_EQ(t.FieldByName("PROD_DESCRICAO").AsString(), "ACUCAR CRISTAL 1 KG");
}

TEST_F(RelacaoItensControle, LeiturasQueFalhamLevantamAMensagem) {
  // From here the client settings point at an address with no server. Each of the three reads must
  // raise a message naming the communication failure and localhost:1, not return quietly.
  testsupport::ApontaParaServidorAusente(home.path());
  platform::TMemTable t;
  using testsupport::EhFalhaDeLeitura;
  constexpr auto kSemComunicacao = testsupport::TFalhaEsperada::SemComunicacao;
  EXPECT_TRUE(EhFalhaDeLeitura(
      janelasteste::Erro([&] { c.PesquisaItens(TCampoPesquisaItens::Codigo, "", TCampoPesquisaItens::Codigo, t); }),
      kSemComunicacao, "localhost:1"));
  EXPECT_TRUE(EhFalhaDeLeitura(janelasteste::Erro([&] { c.CarregaRelacionamento("9404", t); }), kSemComunicacao,
                               "localhost:1"));
  EXPECT_TRUE(EhFalhaDeLeitura(janelasteste::Erro([&] { c.CarregaTiposItem(t); }), kSemComunicacao, "localhost:1"));
}

TEST_F(RelacaoItensControle, CamposObrigatorios) {
  // TDadosProduto's fields are code, description, NCM, unit and type name, in the order GravaItem
  // below uses them; a code of only spaces counts as missing.
  EXPECT_EQ(janelasteste::Erro([] { TRelacaoItensControle::ValidaItem({" ", "D", "", "", ""}); }),
            "Erro. Informe o código do item.");
  EXPECT_EQ(janelasteste::Erro([] { TRelacaoItensControle::ValidaItem({"C", "  ", "", "", ""}); }),
            "Erro. Informe a descrição do item.");
  // Erro returns an empty text when the call raises nothing, so a filled code and description are
  // enough.
  EXPECT_EQ(janelasteste::Erro([] { TRelacaoItensControle::ValidaItem({"C", "D", "", "", ""}); }), "");
}

TEST_F(RelacaoItensControle, GravaComOuSemTipo) {
  platform::TMemTable tipos;
  // GravaItem takes this loaded list of 21 types to turn a chosen type name into its id, as the
  // save with OUTRAS ENTRADAS below shows.
  ASSERT_TRUE(c.CarregaTiposItem(tipos));
  EXPECT_EQ(tipos.RecordCount(), 21);
  // The texts go as typed; no type chosen keeps the stored one.
  ASSERT_TRUE(c.GravaItem("9404", TDadosProduto{"2001", "PARAFUSO M8 X 30 ", "7318.15.00", "CX", ""}, tipos));
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = 9404 AND PROD_DESCRICAO = 'PARAFUSO M8 X 30 ' AND PROD_NCM = "
                  "'7318.15.00' AND PROD_UNIDADE = 'CX' AND PROD_INTEGRADO = 'N' AND PROD_FK_TIPO_ITEM = 33 AND "
                  "PROD_FK_USUARIO = 3"),
            1);
  // A product without type saved without a choice stays without (no 0 stored).
  ASSERT_TRUE(c.GravaItem("9411", TDadosProduto{"1004", "ACUCAR", "17019900", "FD", ""}, tipos));
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = 9411 AND PROD_FK_TIPO_ITEM IS NULL"), 1);
  ASSERT_TRUE(c.GravaItem("9411", TDadosProduto{"1004", "ACUCAR", "17019900", "FD", "OUTRAS ENTRADAS"}, tipos));
  EXPECT_EQ(Valor("SELECT * FROM PRODUTOS WHERE PROD_ID = 9411", "PROD_FK_TIPO_ITEM"), "46");
  // An unknown product id updates no row and is reported as false.
  EXPECT_FALSE(c.GravaItem("99999", TDadosProduto{"X", "X", "", "", ""}, tipos));
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "PRODUTOS");
  EXPECT_FALSE(c.GravaItem("9404", TDadosProduto{"2001", "X", "", "", ""}, tipos));
}

TEST_F(RelacaoItensControle, ExcluiSoARelacaoEscolhida) {
  // Two codes of the same supplier for product 9404.
  Executa("INSERT INTO RELACAO_PROD_FORNEC (RELPF_ID, RELPF_FK_PRODUTO, RELPF_FK_FORNECEDOR, RELPF_FK_EMPRESA, "
          "RELPF_COD_PRODUTO, RELPF_DESCRICAO_PRODUTO) VALUES (8473, 9404, 9452, 2, 'PF-M8/30-B', 'OUTRO CODIGO')");
  platform::TMemTable rel;
  ASSERT_TRUE(c.CarregaRelacionamento("9404", rel));
  ASSERT_EQ(rel.RecordCount(), 2);
  // The second row of the grid is removed, not the first of the pair.
  ASSERT_TRUE(c.ExcluiRelacaoFornecedor("9404", "9452", "PF-M8/30-B"));
  // Only the row whose supplier code matches goes. Removal is keyed by product, supplier and code
  // together, not by product and supplier alone.
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 8473"), 0);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 9473"), 1);
  // Nothing left to remove is no success.
  EXPECT_FALSE(c.ExcluiRelacaoFornecedor("9404", "9452", "PF-M8/30-B"));
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "RELACAO_PROD_FORNEC");
  // With DELETE refused, the call reports false and row 9473 is left in place.
  EXPECT_FALSE(c.ExcluiRelacaoFornecedor("9404", "9452", "PF-M8X30"));
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 9473"), 1);
}

TEST_F(RelacaoItensControle, PlanilhaGravadaByteAByte) {
  testsupport::TempDir dir;
  // The content is 70,004 bytes, more than 65,535. Because 7 is odd, i*7 % 256 runs through every
  // byte value, zero included, so the AsBytes comparison fails if the upload cuts or alters any
  // byte.
  std::string bytes = "PK\x03\x04";
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 256);
  const auto arquivo = dir.path() / "itens.xlsx";
  std::ofstream(arquivo, std::ios::binary) << bytes;
  ASSERT_TRUE(c.EnviaPlanilha(arquivo.string()));

  platform::TMemTable t;
  // The columns, the binary one as ftBlob, are declared and the table opened before rest.get fills
  // it; the names are written exactly as the table has them.
  t.FieldDefs().Add("IMPI_ID", platform::TFieldType::ftInteger);
  t.FieldDefs().Add("IMPI_FK_EMPRESA", platform::TFieldType::ftInteger);
  t.FieldDefs().Add("IMPI_ARQ_BINARIO", platform::TFieldType::ftBlob);
  t.FieldDefs().Add("IPMI_SIT_PROCESSAMENTO", platform::TFieldType::ftString, 1);
  t.FieldDefs().Add("IMPI_DTHR_CAD_ARQ_BINARIO", platform::TFieldType::ftDateTime);
  t.Open();
  TRestEntityTrelvano rest("", "", false);
  rest.get(t, "SELECT * FROM IMPORTACAO_PLANILHA_ITEM");
  // One row: the successful upload inserted exactly once, with firm 2 and situation N.
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_EQ(t.FieldByName("IMPI_FK_EMPRESA").AsInteger(), 2);
  EXPECT_EQ(t.FieldByName("IPMI_SIT_PROCESSAMENTO").AsString(), "N");
  EXPECT_TRUE(t.FieldByName("IMPI_ARQ_BINARIO").AsBytes() == bytes);
  EXPECT_GT(t.FieldByName("IMPI_DTHR_CAD_ARQ_BINARIO").AsDateTime(), 45000);

  // A file that cannot be read, or a refused insert, stores nothing.
  EXPECT_FALSE(c.EnviaPlanilha((dir.path() / "nao-existe.xls").string()));
  testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "IMPORTACAO_PLANILHA_ITEM");
  EXPECT_FALSE(c.EnviaPlanilha(arquivo.string()));
  // Still only the row from the first upload.
  EXPECT_EQ(Conta("IMPORTACAO_PLANILHA_ITEM"), 1);
}

}  // namespace
