// The product register of the item screens against the real stand-in: the
// search, a new product for an item (the supplier, the supplier's code and
// the item's relation), the change of a product, the relation of an item to
// a chosen product, and the automatic relation by the supplier's code.
#include <gtest/gtest.h>

#include "ItensTeste.h"
#include "platform/MemTable.h"
#include "windows/items/ItensNFe.h"
#include "windows/items/Produtos.h"

namespace {

using itens::TGravacaoProduto;
using itens::TItemNota;
using itens::TProdutoDigitado;
using itens::TProdutoEscolhido;
using itens::TProdutosControle;
using namespace itensteste;

class Produtos : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    c.SetDadosBasicos(Cliente());
  }
  // An item as the screens hand it over: the item row and its note's supplier.
  static TItemNota ItemNota(int id) {
    TItemNota i;
    i.Id = std::to_string(id);
    const std::string p = Item(id, "NFPROD_FK_PRODUTO");
    i.IdProduto = p.empty() ? 0 : std::stoi(p);
    i.CodigoFornecedor = Item(id, "NFPROD_CODPROD_EMIT");
    i.DescricaoFornecedor = Item(id, "NFPROD_DESCPROD_EMIT");
    i.NCM = Item(id, "NFPROD_NCM");
    const std::string nota = "SELECT * FROM NFE WHERE NFE_ID = " + Item(id, "NFPROD_FK_NFE");
    i.CNPJFornecedor = Valor(nota, "NFE_CNPJ_EMIT");
    i.RazaoFornecedor = Valor(nota, "NFE_RAZAO_EMIT");
    return i;
  }
  static TProdutoEscolhido Escolhido(int id) {
    platform::TMemTable t;
    TProdutosControle p;
    p.SetDadosBasicos(Cliente());
    p.PesquisaProdutos("P.PROD_ID = " + std::to_string(id), t);
    return TProdutosControle::ProdutoAtual(t);
  }
  // The items of today's note, as the items page holds them.
  static void ItensDaNota(platform::TMemTable& t) {
    itens::TItensNFeControle i;
    i.SetDadosBasicos(Cliente());
    ASSERT_TRUE(i.CarregaItensNFe(std::to_string(ids::kNFeHoje), t));
  }
  TProdutosControle c;
};

TEST_F(Produtos, PesquisaPorCodigoDescricaoOuNenhum) {
  platform::TMemTable t;
  EXPECT_FALSE(c.PesquisaProdutos("1=2", t));
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(c.PesquisaProdutos("", t));
  EXPECT_EQ(t.RecordCount(), 11);
  EXPECT_TRUE(c.PesquisaProdutos(TProdutosControle::CondicaoPesquisa(0, "200"), t));
  EXPECT_EQ(t.RecordCount(), 3);
  EXPECT_TRUE(c.PesquisaProdutos(TProdutosControle::CondicaoPesquisa(1, "ACO"), t));
  EXPECT_EQ(t.RecordCount(), 5);
  const auto p = TProdutosControle::ProdutoAtual(t);
  EXPECT_EQ(p.Codigo, "2001");
  EXPECT_EQ(p.IdTipo, 33);
  EXPECT_EQ(p.DescricaoTipo, "MATERIAL DE MANUTENÇÃO");
  // A search text holding "/" or "%" reaches the server intact.
  EXPECT_FALSE(c.PesquisaProdutos(TProdutosControle::CondicaoPesquisa(0, "20/01%"), t));
  EXPECT_EQ(TProdutosControle::CondicaoPesquisa(2, "X"), "");
}

TEST_F(Produtos, CamposObrigatoriosNaOrdem) {
  struct Caso {
    TProdutoDigitado p;
    bool comTipo;
    bool novo;
    itens::TCampoProduto campo;
    const char* mensagem;
  } casos[] = {
      {{" ", "D", "1", "UN"}, false, true, itens::TCampoProduto::Codigo, "Código do produto é obrigatório."},
      {{"C", "", "", ""}, false, true, itens::TCampoProduto::Descricao, "Descrição do produto é obrigatório."},
      {{"C", "D", " ", "UN"}, false, true, itens::TCampoProduto::NCM, "NCM do produto é obrigatório."},
      {{"C", "D", "1", ""}, false, true, itens::TCampoProduto::Unidade, "Unidade do produto é obrigatório."},
      {{"C", "D", "1", "UN"}, true, true, itens::TCampoProduto::Tipo, "O Tipo de produto é obrigatório"},
      {{"C", "D", "1", "UN"}, true, false, itens::TCampoProduto::Tipo, "Tipo de produto é obrigatório."},
  };
  for (const auto& k : casos) {
    TProdutosControle p(k.comTipo);
    try {
      p.ValidaProduto(k.p, k.novo);
      ADD_FAILURE() << k.mensagem;
    } catch (const itens::EProdutoIncompleto& e) {
      EXPECT_EQ(std::string(e.what()), k.mensagem);
      EXPECT_EQ(e.Campo, k.campo);
    }
  }
  EXPECT_NO_THROW(TProdutosControle(false).ValidaProduto({"C", "D", "1", "UN"}, true));
}

TEST_F(Produtos, SalvarERelacionarItemSemProduto) {
  const TItemNota item = ItemNota(kItemOleo);
  ASSERT_EQ(item.IdProduto, 0);
  ASSERT_EQ(item.CNPJFornecedor, "27.345.678/0001-62");
  int novo = 0;
  ASSERT_EQ(c.GravaNovoProduto({" OL-900-INT ", " OLEO DE SOJA 900 ML ", "1507.90-11", " CX "}, item, novo),
            TGravacaoProduto::Gravado);
  ASSERT_GT(novo, 0);
  const std::string prod = "PRODUTOS WHERE PROD_ID = " + std::to_string(novo);
  EXPECT_EQ(Conta(prod + " AND PROD_CODIGO = 'OL-900-INT' AND PROD_DESCRICAO = 'OLEO DE SOJA 900 ML' AND PROD_NCM = "
                         "'15079011' AND PROD_UNIDADE = 'CX' AND PROD_INTEGRADO = 'N' AND PROD_FK_EMPRESA = 2 AND "
                         "PROD_FK_USUARIO = 3 AND PROD_FK_TIPO_ITEM IS NULL"),
            1);
  // The item now points at its new product (it had none).
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), std::to_string(novo));
  // The known supplier is reused and the supplier's code recorded once.
  EXPECT_EQ(Conta("FORNECEDOR WHERE FORNEC_FK_EMPRESA = 2"), 4);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_FK_PRODUTO = " + std::to_string(novo) +
                  " AND RELPF_FK_FORNECEDOR = 9451 AND RELPF_COD_PRODUTO = 'OL-900' AND RELPF_FK_EMPRESA = 2 AND "
                  "RELPF_INTEGRADO = 'N' AND RELPF_DESCRICAO_PRODUTO = 'OLEO DE SOJA REFINADO 900 ML CAIXA 20 UN'"),
            1);

  // The same code, trimmed, is refused in this company and nothing is written.
  const int produtos = Conta("PRODUTOS");
  EXPECT_EQ(c.GravaNovoProduto({"OL-900-INT  ", "X", "1", "UN"}, ItemNota(kItemAcucar), novo),
            TGravacaoProduto::CodigoDuplicado);
  EXPECT_EQ(Conta("PRODUTOS"), produtos);
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), "");
}

TEST_F(Produtos, NovoFornecedorEMesmoCodigoEmOutraEmpresa) {
  // A note of company 1 from a supplier company 1 does not know yet.
  Executa("INSERT INTO NFE (NFE_ID, NFE_FK_EMPRESA, NFE_NUMERO, NFE_SITUACAO, NFE_TIPO, NFE_CNPJ_EMIT, "
          "NFE_RAZAO_EMIT) VALUES (8001, 1, '77', 'A', 'N', '27.345.678/0001-62', 'ATACADISTA SERRANA DE ALIMENTOS "
          "LTDA');"
          "INSERT INTO NFE_PROD (NFPROD_ID, NFPROD_FK_NFE, NFPROD_CODPROD_EMIT, NFPROD_DESCPROD_EMIT, NFPROD_NCM) "
          "VALUES (8101, 8001, 'PF-1', 'PARAFUSO', '73181500');");
  auto empresa1 = Cliente();
  empresa1.EmpresaAtivaID = "1";
  TProdutosControle c1;
  c1.SetDadosBasicos(empresa1);
  int novo = 0;
  // "2001" is a code of company 2 only.
  ASSERT_EQ(c1.GravaNovoProduto({"2001", "PARAFUSO", "73181500", "CT"}, ItemNota(8101), novo),
            TGravacaoProduto::Gravado);
  EXPECT_EQ(Conta("FORNECEDOR WHERE FORNEC_FK_EMPRESA = 1 AND FORNEC_CNPJ = '27345678000162' AND FORNEC_RAZAO = "
                  "'ATACADISTA SERRANA DE ALIMENTOS LTDA'"),
            1);
  EXPECT_EQ(Item(8101, "NFPROD_FK_PRODUTO"), std::to_string(novo));
}

TEST_F(Produtos, NovoProdutoParaItemRelacionadoTiraSoOCodigoDoItem) {
  // Product 9401 has two codes of the same supplier: the item's and another.
  Executa("INSERT INTO RELACAO_PROD_FORNEC (RELPF_ID, RELPF_FK_PRODUTO, RELPF_FK_FORNECEDOR, RELPF_FK_EMPRESA, "
          "RELPF_COD_PRODUTO) VALUES (8471, 9401, 9451, 2, 'AR-5KG-B')");
  int novo = 0;
  ASSERT_EQ(c.GravaNovoProduto({"ARZ-5", "ARROZ 5 KG", "10063021", "FD"}, ItemNota(kItemArroz), novo),
            TGravacaoProduto::Gravado);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 9471"), 0);
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_ID = 8471"), 1);
  EXPECT_EQ(Item(kItemArroz, "NFPROD_FK_PRODUTO"), std::to_string(novo));
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_FK_PRODUTO = " + std::to_string(novo) +
                  " AND RELPF_COD_PRODUTO = 'AR-5KG'"),
            1);
}

TEST_F(Produtos, AlteracaoDoProduto) {
  const TProdutoEscolhido feijao = Escolhido(9402);
  ASSERT_EQ(feijao.Codigo, "1002");
  // Same code: no duplicate check; the NCM is stored as typed.
  EXPECT_EQ(c.GravaAlteracaoProduto(feijao, {"1002 ", " FEIJAO CARIOCA 1 KG ", "0713.33.19", "PC"}, nullptr),
            TGravacaoProduto::Gravado);
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = 9402 AND PROD_DESCRICAO = 'FEIJAO CARIOCA 1 KG' AND PROD_NCM = "
                  "'0713.33.19' AND PROD_UNIDADE = 'PC' AND PROD_INTEGRADO = 'N' AND PROD_FK_USUARIO = 3 AND "
                  "PROD_FK_TIPO_ITEM = 1"),
            1);
  // Another product's code is refused; nothing changes.
  EXPECT_EQ(c.GravaAlteracaoProduto(feijao, {"1003", "X", "1", "UN"}, nullptr), TGravacaoProduto::CodigoDuplicado);
  EXPECT_EQ(Valor("SELECT * FROM PRODUTOS WHERE PROD_ID = 9402", "PROD_CODIGO"), "1002");
  // A product that is gone is no success.
  TProdutoEscolhido sumido = feijao;
  sumido.Id = 99999;
  EXPECT_EQ(c.GravaAlteracaoProduto(sumido, {"1002", "X", "1", "UN"}, nullptr), TGravacaoProduto::Erro);
}

TEST_F(Produtos, RelacionarDuasVezesGravaUmaRelacao) {
  const TProdutoEscolhido cafe = Escolhido(9410);
  ASSERT_TRUE(c.RelacionaItemProduto(cafe, ItemNota(kItemOleo)));
  ASSERT_TRUE(c.RelacionaItemProduto(cafe, ItemNota(kItemOleo)));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), "9410");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_USUARIO"), "3");
  EXPECT_EQ(Conta("RELACAO_PROD_FORNEC WHERE RELPF_FK_PRODUTO = 9410 AND RELPF_COD_PRODUTO = 'OL-900'"), 1);
  EXPECT_FALSE(c.RelacionaItemProduto(TProdutoEscolhido{}, ItemNota(kItemOleo)));
}

TEST_F(Produtos, RelacaoAutomaticaPeloCodigoDoFornecedor) {
  // A product with the first unrelated item's code exists; the second
  // item's code holds characters the address escapes.
  Executa("INSERT INTO PRODUTOS (PROD_ID, PROD_CODIGO, PROD_DESCRICAO, PROD_FK_EMPRESA) VALUES (8401, 'OL-900', "
          "'OLEO', 2);"
          "UPDATE NFE_PROD SET NFPROD_CODPROD_EMIT = 'AC/1KG#%', NFPROD_FK_TIPO_ITEM = 5 WHERE NFPROD_ID = 9104;");
  platform::TMemTable itens;
  ItensDaNota(itens);
  const auto r = c.RelacionaItenscomFornecedor(itens);
  EXPECT_EQ(r.Relacionados, 2);
  EXPECT_EQ(r.ProdutosCriados, 1);
  EXPECT_EQ(r.Falhas, 0);
  EXPECT_EQ(Item(kItemOleo, "NFPROD_FK_PRODUTO"), "8401");
  const std::string criado = Item(kItemAcucar, "NFPROD_FK_PRODUTO");
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_ID = " + criado + " AND PROD_CODIGO = 'AC/1KG#%' AND PROD_DESCRICAO = "
                  "'ACUCAR CRISTAL PACOTE 1 KG FARDO 10 UN' AND PROD_NCM = '17019900' AND PROD_FK_TIPO_ITEM = 5"),
            1);
  // Related items are passed over; nothing new on a second run.
  EXPECT_EQ(Item(kItemArroz, "NFPROD_FK_PRODUTO"), "9401");
  ItensDaNota(itens);
  const auto de_novo = c.RelacionaItenscomFornecedor(itens);
  EXPECT_EQ(de_novo.Relacionados, 0);
  EXPECT_EQ(Conta("PRODUTOS WHERE PROD_CODIGO = 'AC/1KG#%'"), 1);
}

TEST_F(Produtos, GravacoesRecusadasOuSemIdNaoSeDizemDuplicadas) {
  int novo = 0;
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "RELACAO_PROD_FORNEC");
    EXPECT_EQ(c.GravaNovoProduto({"NOVO-1", "NOVO", "1", "UN"}, ItemNota(kItemOleo), novo), TGravacaoProduto::Erro);
    EXPECT_FALSE(c.RelacionaItemProduto(Escolhido(9410), ItemNota(kItemAcucar)));
    EXPECT_EQ(Item(kItemAcucar, "NFPROD_FK_PRODUTO"), "");
  }
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "PRODUTOS");
    EXPECT_EQ(c.GravaAlteracaoProduto(Escolhido(9402), {"1002", "X", "1", "UN"}, nullptr), TGravacaoProduto::Erro);
  }
  // Without the product sequence nothing is written under an invalid id.
  Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_PRODUTO'");
  const int produtos = Conta("PRODUTOS");
  EXPECT_EQ(c.GravaNovoProduto({"NOVO-2", "NOVO", "1", "UN"}, ItemNota(kItemAcucar), novo), TGravacaoProduto::Erro);
  EXPECT_EQ(novo, 0);
  EXPECT_EQ(Conta("PRODUTOS"), produtos);
}

}  // namespace
