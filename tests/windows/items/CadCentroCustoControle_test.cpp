// The cost-centre register's work against the real stand-in with the demo
// data (company 2): the list and its search, new and edited cost centres
// (the creation moment kept), and who may edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItensTeste.h"
#include "platform/DateTime.h"
#include "platform/MemTable.h"
#include "windows/items/CadCentroCustoControle.h"

namespace {

using itens::TCadCentroCustoControle;
using itens::TCampoPesquisaCC;
using itens::TCentroCusto;
using itens::TSituacaoPesquisaCC;
using namespace itensteste;

// Each test starts from a fresh controller bound to the demo client, company 2, whose user is 3,
// as the saved rows below show.
class CadCentroCusto : public ItensFixture {
 protected:
  void SetUp() override {
    ItensFixture::SetUp();
    // The searches filter by this company id and the saves record it and the user id, so it must
    // be set before any search or save.
    c.SetDadosBasicos(Cliente());
  }
  // Lista fails the test if the search reports failure, and returns the codes in the table's
  // order, so each case checks both which rows come back and how they are sorted.
  std::vector<std::string> Lista(TSituacaoPesquisaCC s, TCampoPesquisaCC campo, const std::string& texto,
                                 TCampoPesquisaCC ordem) {
    platform::TMemTable t;
    EXPECT_TRUE(c.PesquisaCentroCusto(t, s, campo, texto, ordem));
    std::vector<std::string> v;
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName("CC_CODIGO").AsString());
    return v;
  }
  // Reads a column straight through SQL, so the test sees what was written to the table and not
  // the controller's in-memory list.
  static std::string Campo(const std::string& codigo, const char* campo) {
    return Valor("SELECT * FROM CENTRO_CUSTO WHERE CC_CODIGO = '" + codigo + "'", campo);
  }
  TCadCentroCustoControle c;
};

TEST_F(CadCentroCusto, PesquisaPorSituacaoCampoEOrdem) {
  using S = TSituacaoPesquisaCC;
  using F = TCampoPesquisaCC;
  // Each case gives the situation filter, the field searched, the typed text, the field to order
  // by and the expected codes in that order.
  struct Caso {
    S situacao;
    F campo;
    const char* texto;
    F ordem;
    std::vector<std::string> codigos;
  } casos[] = {
      {S::Ativo, F::Codigo, "", F::Codigo, {"ADM", "COM", "LOG", "MAN"}},
      {S::Todos, F::Codigo, "", F::Codigo, {"ADM", "COM", "LOG", "MAN", "PRJ"}},
      {S::Inativo, F::Codigo, "", F::Codigo, {"PRJ"}},
      {S::Todos, F::Descricao, "ão", F::Descricao, {"LOG", "MAN"}},
      {S::Ativo, F::Codigo, " o ", F::Codigo, {"COM", "LOG"}},  // trimmed
      {S::Todos, F::Descricao, "ia", F::Descricao, {"COM", "PRJ"}},
      {S::Todos, F::Codigo, "m", F::Descricao, {"ADM", "COM", "MAN"}},
      {S::Todos, F::Descricao, "", F::Descricao, {"ADM", "COM", "LOG", "MAN", "PRJ"}},
      {S::Todos, F::Codigo, "'/%#", F::Codigo, {}},
  };
  // The search text is printed with a failure so the failing case can be told apart.
  for (const auto& k : casos) EXPECT_EQ(Lista(k.situacao, k.campo, k.texto, k.ordem), k.codigos) << k.texto;
  EXPECT_EQ(c.SqlLista(S::Todos, F::Descricao, " ab ", F::Codigo),
            "SELECT *  FROM CENTRO_CUSTO   WHERE CC_FK_EMPRESA = 2 AND CC_DESCRICAO LIKE '%ab%' ORDER BY CC_CODIGO");
  EXPECT_EQ(c.SqlLista(S::Ativo, F::Codigo, "", F::Descricao),
            "SELECT *  FROM CENTRO_CUSTO   WHERE CC_FK_EMPRESA = 2 AND CC_SITUACAO = 'A' ORDER BY CC_DESCRICAO");
  // Another company has none of them.
  auto outra = Cliente();
  // The same search under company 1 returns nothing, since the company comes from the data given
  // to SetDadosBasicos.
  outra.EmpresaAtivaID = "1";
  c.SetDadosBasicos(outra);
  EXPECT_TRUE(Lista(S::Todos, F::Codigo, "", F::Codigo).empty());
}

TEST_F(CadCentroCusto, NovoEEdicaoMantemADataDeCadastro) {
  // New: trimmed, with the moment and the user.
  c.iState = admin::TState::TInsert;
  // Code and description are stored trimmed: "  QUA " becomes QUA.
  ASSERT_TRUE(c.GravaCadastro(TCentroCusto{"", "  QUA ", "  QUALIDADE ", true}));
  EXPECT_EQ(Campo("QUA", "CC_DESCRICAO"), "QUALIDADE");
  EXPECT_EQ(Campo("QUA", "CC_SITUACAO"), "A");
  EXPECT_EQ(Campo("QUA", "CC_FK_EMPRESA"), "2");
  EXPECT_EQ(Campo("QUA", "CC_FK_USUARIO"), "3");
  // Only the date part is compared with today, because the stored time cannot match the test's own
  // clock.
  EXPECT_EQ(Campo("QUA", "CC_DATA_CADASTRO").substr(0, 10), platform::FormatDateTime("yyyy-mm-dd", platform::Now()));
  // The register takes a code the company has already.
  ASSERT_TRUE(c.GravaCadastro(TCentroCusto{"", "ADM", "ADMINISTRATIVO 2", true}));
  // The second ADM is written, so there are 2 rows with that code.
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO = 'ADM'"), 2);

  // Edit of a listed one, by another user: code, description, situation and
  // user change, the creation moment stays.
  const std::string criado = Campo("LOG", "CC_DATA_CADASTRO");
  ASSERT_FALSE(criado.empty());
  // The search leaves LOG as the current row of tableListaCentroCusto, which CarregaCampos reads.
  ASSERT_TRUE(c.PesquisaCentroCusto(c.tableListaCentroCusto, TSituacaoPesquisaCC::Todos, TCampoPesquisaCC::Codigo,
                                    "LOG", TCampoPesquisaCC::Codigo));
  const TCentroCusto lido = c.CarregaCampos();
  EXPECT_EQ(lido.Id, "9553");
  EXPECT_EQ(lido.Descricao, "LOGÍSTICA E EXPEDIÇÃO");
  EXPECT_TRUE(lido.Ativo);
  auto outro = Cliente();
  outro.UsuarioLogadoID = "1";
  c.SetDadosBasicos(outro);
  // TAlterando makes the next save update row 9553 instead of inserting a new one.
  c.iState = admin::TState::TAlterando;
  ASSERT_TRUE(c.GravaCadastro(TCentroCusto{lido.Id, "LGX", "LOGÍSTICA", false}));
  EXPECT_EQ(Campo("LGX", "CC_DESCRICAO"), "LOGÍSTICA");
  EXPECT_EQ(Campo("LGX", "CC_SITUACAO"), "I");
  EXPECT_EQ(Campo("LGX", "CC_FK_USUARIO"), "1");
  EXPECT_EQ(Campo("LGX", "CC_DATA_CADASTRO"), criado);
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_ID = 9553"), 1);
  // Inactive, it leaves the choice lists; its shares stay.
  platform::TMemTable ativos;
  // CarregaCentrosCusto lists only active cost centres, so the now inactive 9553 is not found.
  ASSERT_TRUE(itens::CarregaCentrosCusto(c.DadosBasicos(), ativos));
  EXPECT_FALSE(ativos.Locate("CC_ID", platform::TFieldValue(std::int64_t{9553})));
  EXPECT_EQ(Conta("NFE_PROD_CENTRO_CUSTO WHERE NFPRODCC_FK_CENTRO_CUSTO = 9553"), 1);

  // Refused writes and a missing id report failure.
  {
    // While recusa lives, UPDATE on CENTRO_CUSTO is refused; GravaCadastro returns false instead
    // of throwing.
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "UPDATE", "CENTRO_CUSTO");
    EXPECT_FALSE(c.GravaCadastro(TCentroCusto{lido.Id, "LGY", "LOG", true}));
  }
  // An id with no row updates nothing, and that is reported as failure.
  EXPECT_FALSE(c.GravaCadastro(TCentroCusto{"999999", "LGY", "LOG", true}));
  // A cost centre of another company is not edited through this one.
  Executa("INSERT INTO CENTRO_CUSTO (CC_ID, CC_FK_EMPRESA, CC_CODIGO, CC_DESCRICAO, CC_SITUACAO) VALUES "
          "(9590, 1, 'OUT', 'OUTRA EMPRESA', 'A')");
  // Id 9590 belongs to company 1 while company 2 is active, so the save fails and the row keeps
  // its description.
  EXPECT_FALSE(c.GravaCadastro(TCentroCusto{"9590", "OUX", "TOMADO", true}));
  EXPECT_EQ(Campo("OUT", "CC_DESCRICAO"), "OUTRA EMPRESA");
  c.iState = admin::TState::TInsert;
  {
    testsupport::RecusaNoBanco recusa(Servidor().dataDir(), "INSERT", "CENTRO_CUSTO");
    EXPECT_FALSE(c.GravaCadastro(TCentroCusto{"", "REC", "RECUSADO", true}));
  }
  // Without its sequence row no id can be drawn, so the insert fails.
  Executa("DELETE FROM SEQUENCIA_ID WHERE SEQ_NOME = 'GERA_ID_CENTRO_CUSTO'");
  EXPECT_FALSE(c.GravaCadastro(TCentroCusto{"", "SID", "SEM ID", true}));
  // None of the refused codes reached the table.
  EXPECT_EQ(Conta("CENTRO_CUSTO WHERE CC_CODIGO IN ('REC', 'SID', 'LGY')"), 0);
}

TEST_F(CadCentroCusto, ValidacaoEdicaoSemLinhaEPermissao) {
  // Turns ValidaGravacao's exception into its message, or an empty string when the record passes.
  auto erro = [](const TCentroCusto& cc) {
    try {
      TCadCentroCustoControle::ValidaGravacao(cc);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(erro({"", "X", "  ", true}), "Informe uma descrição para o centro de custo! ");
  // The description is checked before the code: with both blank the description message wins.
  EXPECT_EQ(erro({"", " ", "", true}), "Informe uma descrição para o centro de custo! ");
  EXPECT_EQ(erro({"", " ", "D", true}), "Informe um código para o centro de custo! ");
  EXPECT_EQ(erro({"", "C", "D", true}), "");
  try {
    // A fresh fixture has no current row, so CarregaCampos throws instead of returning an empty
    // record.
    c.CarregaCampos();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Selecione um centro de custo para editar. ");
  }

  // The cost-centre option's edit flag decides, not the user register's.
  admin::TPerfilUsuario perfil("2", "2");
  perfil.CentroCustoEditar = true;
  perfil.UsuarioEditar = false;
  EXPECT_TRUE(TCadCentroCustoControle::PodeEditar(Cliente(), &perfil));
  perfil.CentroCustoEditar = false;
  perfil.UsuarioEditar = true;
  EXPECT_FALSE(TCadCentroCustoControle::PodeEditar(Cliente(), &perfil));
  auto staff = Cliente();
  staff.UsuarioFuncionarioPelm = "S";
  // With no profile, only the staff flag "S" grants editing.
  EXPECT_TRUE(TCadCentroCustoControle::PodeEditar(staff, nullptr));
  EXPECT_FALSE(TCadCentroCustoControle::PodeEditar(Cliente(), nullptr));

  // A new company empties the list once.
  EXPECT_TRUE(c.TrocaEmpresa());
  EXPECT_FALSE(c.TrocaEmpresa());
  // The header is the legal name, then a line with CNPJ, city and state.
  EXPECT_EQ(c.Cabecalho(), "COMERCIO EXEMPLO DE VILA VELHA LTDA\n11.444.777/0001-61 - VILA VELHA - ES");
}

}  // namespace
