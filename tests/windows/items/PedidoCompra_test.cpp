// Purchase orders and issued notes related to items of received notes,
// against the real stand-in with the demo data: the order search, the order
// items with what is open of each, the relation and a new relation of the
// same item, the company rule of the refused product, and the relation to an
// issued note by the return CFOPs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ItensTeste.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "windows/items/NotaSaidaRelacao.h"
#include "windows/items/PedidoCompra.h"

namespace {

using itens::TCampoNotaSaida;
using itens::TItemPedidoEscolhido;
using itens::TNotaSaidaRelacaoControle;
using itens::TPedidoCompraControle;
using namespace itensteste;

// The note's supplier as the note stores it, and as the issued notes store it.
const char* const kAtacadista = "27.345.678/0001-";

class Pedidos : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    pedidos.SetDadosBasicos(Cliente());
    saidas.SetDadosBasicos(Cliente());
  }
  static std::string CNPJEmitente(int nota) {
    return Valor("SELECT NFE_CNPJ_EMIT FROM NFE WHERE NFE_ID = " + std::to_string(nota), "NFE_CNPJ_EMIT");
  }
  static std::vector<std::string> Coluna(platform::TMemTable& t, const char* campo) {
    std::vector<std::string> v;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName(campo).AsString());
    return v;
  }
  static TItemPedidoEscolhido ItemPedido(int id) {
    const std::string sql = "SELECT * FROM PED_COMPRA_PRODUTO INNER JOIN PED_COMPRA ON (PCPROD_FK_PC = PC_ID) WHERE "
                            "PCPROD_ID = " + std::to_string(id);
    return {std::to_string(id), Valor(sql, "PC_NUMERO"), Valor(sql, "PCPROD_NUM_ITEM_PC_PROTHEUS"),
            Valor(sql, "PCPROD_COD_PRODUTO")};
  }
  static std::vector<std::string> Relacoes(int item) {
    platform::TMemTable t;
    TRestEntityTrelvano rest("", "", false);
    rest.get(t, "SELECT * FROM PED_COMPRA_REL WHERE PCREL_FK_NFEPROD = " + std::to_string(item) +
                    " ORDER BY PCREL_ID");
    std::vector<std::string> v;
    if (!t.Active() || !t.FindField("PCREL_FK_PCPROD")) return v;
    return Coluna(t, "PCREL_FK_PCPROD");
  }

  TPedidoCompraControle pedidos;
  TNotaSaidaRelacaoControle saidas;
};

TEST_F(Pedidos, PesquisaDosPedidosEmAbertoDoFornecedor) {
  const std::string cnpj = CNPJEmitente(ids::kNFeHoje);
  ASSERT_EQ(cnpj.rfind(kAtacadista, 0), 0u) << cnpj;
  platform::TMemTable t;
  // Orders "A" and "P" of the supplier, by issue date; not the one in "E",
  // nor the other supplier's.
  ASSERT_TRUE(pedidos.PesquisaPedidoCompra(cnpj, "", t));
  EXPECT_EQ(Coluna(t, "PC_NUMERO"), (std::vector<std::string>{"PC-2025-014", "PC-2025-019"}));
  ASSERT_TRUE(pedidos.PesquisaPedidoCompra(cnpj, "019", t));
  EXPECT_EQ(Coluna(t, "PC_NUMERO"), (std::vector<std::string>{"PC-2025-019"}));
  EXPECT_FALSE(pedidos.PesquisaPedidoCompra(cnpj, "002", t));
  // Typed text with a quote, a slash or a percent sign is searched as text.
  EXPECT_FALSE(pedidos.PesquisaPedidoCompra(cnpj, "' OR ''='", t));
  EXPECT_FALSE(pedidos.PesquisaPedidoCompra(cnpj, "2025/%#", t));
  EXPECT_EQ(pedidos.SqlPesquisaPedidoCompra("X", " 14 "),
            "SELECT * FROM PED_COMPRA WHERE   PC_CNPJ_FORNECEDOR = 'X' AND   PC_FK_EMPRESA = 2 AND   PC_NUMERO "
            "LIKE '% 14 %' AND   ((PC_SITUACAO = 'A') OR (PC_SITUACAO = 'P')) ORDER BY PC_DATA_EMISSAO, PC_NUMERO ");
  // Another company sees none of them.
  auto outra = Cliente();
  outra.EmpresaAtivaID = "1";
  TPedidoCompraControle p1;
  p1.SetDadosBasicos(outra);
  EXPECT_FALSE(p1.PesquisaPedidoCompra(cnpj, "", t));
}

TEST_F(Pedidos, RelacaoENovaRelacaoDoMesmoItem) {
  const std::string oleo = std::to_string(kItemOleo);
  // Items of order PC-2025-019 with what is open of each.
  platform::TMemTable itensPedido;
  ASSERT_TRUE(pedidos.CarregaItensPedidoCompra("9652", itensPedido));
  EXPECT_EQ(Coluna(itensPedido, "PCPROD_ID"), (std::vector<std::string>{"9663", "9664"}));
  EXPECT_EQ(Coluna(itensPedido, "SALDO"), (std::vector<std::string>{"20", "24"}));
  ASSERT_TRUE(pedidos.CarregaItensPedidoCompra("9651", itensPedido));
  EXPECT_EQ(Coluna(itensPedido, "SALDO"), (std::vector<std::string>{"20", "15"}));

  platform::TMemTable doItem;
  EXPECT_FALSE(pedidos.CarregaPedidosItem(oleo, doItem));
  EXPECT_TRUE(Relacoes(kItemOleo).empty());

  // Related to the order's first item.
  ASSERT_TRUE(pedidos.RelacionaItemPedido(oleo, ItemPedido(9663)));
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663"}));
  EXPECT_TRUE(pedidos.VerificaRelacaoPedido(oleo, "9663"));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_PED"), "PC-2025-019");
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_ITEM_PED"), "0001");
  ASSERT_TRUE(pedidos.CarregaPedidosItem(oleo, doItem));
  EXPECT_EQ(Coluna(doItem, "PC_NUMERO"), (std::vector<std::string>{"PC-2025-019"}));
  // The same order item again: still one relation.
  ASSERT_TRUE(pedidos.RelacionaItemPedido(oleo, ItemPedido(9663)));
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663"}));

  // Related to another order item: a second relation row, the first one kept;
  // the item's order number and order item follow the latest relation.
  ASSERT_TRUE(pedidos.RelacionaItemPedido(oleo, ItemPedido(9664)));
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663", "9664"}));
  EXPECT_TRUE(pedidos.VerificaRelacaoPedido(oleo, "9663"));
  EXPECT_TRUE(pedidos.VerificaRelacaoPedido(oleo, "9664"));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_ITEM_PED"), "0002");
  // To an item of another order: a third row, and the item shows both orders.
  ASSERT_TRUE(pedidos.RelacionaItemPedido(oleo, ItemPedido(9662)));
  EXPECT_EQ(Relacoes(kItemOleo), (std::vector<std::string>{"9663", "9664", "9662"}));
  ASSERT_TRUE(pedidos.CarregaPedidosItem(oleo, doItem));
  auto pedidosDoItem = Coluna(doItem, "PC_NUMERO");
  std::sort(pedidosDoItem.begin(), pedidosDoItem.end());
  EXPECT_EQ(pedidosDoItem, (std::vector<std::string>{"PC-2025-014", "PC-2025-019", "PC-2025-019"}));
  EXPECT_EQ(Item(kItemOleo, "NFPROD_NUM_PED"), "PC-2025-014");
  // The other items' relations stay, and what is open of each order item is
  // what the company's system recorded.
  EXPECT_EQ(Relacoes(kItemArroz), (std::vector<std::string>{"9661"}));
  EXPECT_EQ(Relacoes(kItemFeijao), (std::vector<std::string>{"9662"}));
  ASSERT_TRUE(pedidos.CarregaItensPedidoCompra("9651", itensPedido));
  EXPECT_EQ(Coluna(itensPedido, "SALDO"), (std::vector<std::string>{"20", "15"}));
  EXPECT_EQ(Conta("PED_COMPRA_REL"), 7);
}

TEST_F(Pedidos, RelacaoRecusadaNaoMexeNoItem) {
  const std::string acucar = std::to_string(kItemAcucar);
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "PED_COMPRA_REL");
    EXPECT_FALSE(pedidos.RelacionaItemPedido(acucar, ItemPedido(9664)));
  }
  EXPECT_TRUE(Relacoes(kItemAcucar).empty());
  EXPECT_EQ(Item(kItemAcucar, "NFPROD_NUM_PED"), "");

  // Nothing is ever removed: with removals refused the second relation is
  // still written, beside the first.
  ASSERT_TRUE(pedidos.RelacionaItemPedido(acucar, ItemPedido(9663)));
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "DELETE", "PED_COMPRA_REL");
    EXPECT_TRUE(pedidos.RelacionaItemPedido(acucar, ItemPedido(9664)));
  }
  EXPECT_EQ(Relacoes(kItemAcucar), (std::vector<std::string>{"9663", "9664"}));
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD");
    EXPECT_FALSE(pedidos.RelacionaItemPedido(acucar, ItemPedido(9664)));
  }
  // Without an id nothing is written.
  Executa("DELETE FROM PED_COMPRA_REL WHERE PCREL_FK_NFEPROD = 9104;"
          "DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_PED_COMPRA_REL'");
  EXPECT_FALSE(pedidos.RelacionaItemPedido(acucar, ItemPedido(9664)));
  EXPECT_TRUE(Relacoes(kItemAcucar).empty());
  // An item that does not exist.
  EXPECT_FALSE(pedidos.RelacionaItemPedido("999999", ItemPedido(9664)));
}

TEST_F(Pedidos, ProdutoRecusadoDeUmaEmpresa) {
  auto d = Cliente();
  d.EmpresaAtivaID = "61";
  pedidos.SetDadosBasicos(d);
  EXPECT_TRUE(pedidos.ProdutoRecusado("90010001530"));
  EXPECT_TRUE(pedidos.ProdutoRecusado("  90010001530 "));
  EXPECT_FALSE(pedidos.ProdutoRecusado("90010001531"));
  d.EmpresaAtivaID = "62";
  pedidos.SetDadosBasicos(d);
  EXPECT_FALSE(pedidos.ProdutoRecusado("90010001530"));
  // The company and the product are client settings.
  platform::TMemIniFile ini(home.path() / "cliente.ini");
  ini.WriteString("CLIENTE", "EMPRESA_PRODUTO_PEDIDO", "62");
  ini.WriteString("CLIENTE", "PRODUTO_PEDIDO_RECUSADO", "1003");
  ini.UpdateFile();
  EXPECT_TRUE(pedidos.ProdutoRecusado("1003"));
  EXPECT_FALSE(pedidos.ProdutoRecusado("90010001530"));
}

TEST(NotaSaidaRelacao, CFOPDeRetornoExato) {
  for (const char* cfop : {"5902", "6902", "5925", "6925", "5903", "6903"})
    EXPECT_TRUE(TNotaSaidaRelacaoControle::RelacionaComNotaSaida(cfop)) << cfop;
  for (const char* cfop : {"5102", " 5902", "5902 ", "5901", "", "6124"})
    EXPECT_FALSE(TNotaSaidaRelacaoControle::RelacionaComNotaSaida(cfop)) << cfop;
  EXPECT_EQ(TNotaSaidaRelacaoControle::CNPJDestinatario("27.987.654/0001-12"), "27987654000112");
}

TEST(NotaSaidaRelacao, EntradasDoMemo) {
  TNotaSaidaRelacaoControle c;
  auto d = Cliente();
  c.SetDadosBasicos(d);
  const std::string base =
      "SELECT  NFSAIDA_ID, NFSAIDA_CHAVE,  NFSAIDA_CNPJ_DEST, NFSAIDA_DATA_EMISSAO,  NFSAIDA_NUMERO, "
      "NFSAIDA_FK_EMPRESA,   NFSAIDA_RAZAO_DEST, NFSAIDA_SITUACAO,   NFSAIDA_VALOR  FROM NF_SAIDA WHERE "
      "NFSAIDA_FK_EMPRESA = 2 AND NFSAIDA_CNPJ_DEST = '123'";
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", "123;456", TCampoNotaSaida::Numero),
            base + " AND NFSAIDA_NUMERO IN( '123','456') ORDER BY NFSAIDA_DATA_EMISSAO");
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", ";123;456", TCampoNotaSaida::Numero),
            c.SqlPesquisaNFSaida("123", "123;456", TCampoNotaSaida::Numero));
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", " 123 \r\n456;\n", TCampoNotaSaida::Numero),
            c.SqlPesquisaNFSaida("123", "123;456", TCampoNotaSaida::Numero));
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", "K1;", TCampoNotaSaida::Chave),
            base + " AND NFSAIDA_CHAVE IN( 'K1') ORDER BY NFSAIDA_DATA_EMISSAO");
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", " \n ", TCampoNotaSaida::Chave), base + " ORDER BY NFSAIDA_DATA_EMISSAO");
  EXPECT_EQ(c.SqlPesquisaNFSaida("123", "1'2", TCampoNotaSaida::Numero),
            base + " AND NFSAIDA_NUMERO IN( '1''2') ORDER BY NFSAIDA_DATA_EMISSAO");
}

TEST_F(Pedidos, RelacaoComNotaEmitidaPelasReferencias) {
  // The return note references the shipment the company issued to the supplier.
  platform::TMemTable refs;
  ASSERT_TRUE(saidas.CarregaNFeReferenciadas(std::to_string(ids::kNFeRetorno), refs));
  ASSERT_EQ(refs.RecordCount(), 1);
  const std::string chave = Valor("SELECT NFSAIDA_CHAVE FROM NF_SAIDA WHERE NFSAIDA_ID = 9001", "NFSAIDA_CHAVE");
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(TNotaSaidaRelacaoControle::MemoReferencias(refs), chave + ";");
  EXPECT_FALSE(saidas.CarregaNFeReferenciadas(std::to_string(ids::kNFeHoje), refs));
  EXPECT_EQ(TNotaSaidaRelacaoControle::MemoReferencias(refs), "");

  const std::string cnpj = TNotaSaidaRelacaoControle::CNPJDestinatario(CNPJEmitente(ids::kNFeRetorno));
  platform::TMemTable notas;
  ASSERT_TRUE(saidas.PesquisaNFSaida(cnpj, chave + ";", TCampoNotaSaida::Chave, notas));
  EXPECT_EQ(Coluna(notas, "NFSAIDA_ID"), (std::vector<std::string>{"9001"}));
  ASSERT_TRUE(saidas.PesquisaNFSaida(cnpj, "1546", TCampoNotaSaida::Numero, notas));
  EXPECT_EQ(notas.RecordCount(), 1);
  EXPECT_FALSE(saidas.PesquisaNFSaida(cnpj, "1547", TCampoNotaSaida::Numero, notas));
  // Notes issued to the supermarket, oldest first, without a memo.
  const std::string super = Valor("SELECT NFSAIDA_CNPJ_DEST FROM NF_SAIDA WHERE NFSAIDA_ID = 9002", "NFSAIDA_CNPJ_DEST");
  ASSERT_TRUE(saidas.PesquisaNFSaida(super, "", TCampoNotaSaida::Chave, notas));
  EXPECT_EQ(Coluna(notas, "NFSAIDA_NUMERO"), (std::vector<std::string>{"1544", "1547", "1549", "1548"}));

  platform::TMemTable itensSaida;
  ASSERT_TRUE(saidas.CarregaItensNFSaida("9003", itensSaida));
  EXPECT_EQ(Coluna(itensSaida, "NFSPROD_COD_ITEM"), (std::vector<std::string>{"1003", "1004", "1005"}));
  ASSERT_TRUE(saidas.CarregaItensNFSaida("9001", itensSaida));
  itensSaida.First();
  const std::string codigo = itensSaida.FieldByName("NFSPROD_COD_ITEM").AsString();
  EXPECT_EQ(codigo, "BR-1045-25");

  // The received item takes the company's product of the issued item's code.
  Executa("UPDATE NFE_PROD SET NFPROD_NUM_PED = 'X', NFPROD_NUM_ITEM_PED = '1' WHERE NFPROD_ID = 9131");
  ASSERT_TRUE(saidas.RelacionaItemNFSaida(std::to_string(kItemRetorno), " " + codigo + " "));
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_FK_PRODUTO"), "9407");
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_NUM_PED"), "");
  EXPECT_EQ(Item(kItemRetorno, "NFPROD_NUM_ITEM_PED"), "");
  // A code that is no product of the company: nothing written.
  EXPECT_FALSE(saidas.RelacionaItemNFSaida(std::to_string(kItemUsinagem), "SEM-PRODUTO"));
  EXPECT_EQ(Item(kItemUsinagem, "NFPROD_FK_PRODUTO"), "");
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "NFE_PROD");
    EXPECT_FALSE(saidas.RelacionaItemNFSaida(std::to_string(kItemUsinagem), "EIX-25"));
  }
  EXPECT_FALSE(saidas.RelacionaItemNFSaida("999999", codigo));
}

}  // namespace
