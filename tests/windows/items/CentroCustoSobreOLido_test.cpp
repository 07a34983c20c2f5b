// A cost centre's save reads the row, compares it with what the data page
// showed and writes: another workstation's new description, landed between
// that read and that write (by a relay in front of the real stand-in, just
// before the write reaches the server), is asked about and never
// overwritten unseen.
#include <gtest/gtest.h>

#include <string>

#include "support/BancoCentral.h"
#include "support/CentralComFalhas.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"
#include "windows/items/CentroCusto.h"

namespace {
namespace items_CentroCustoSobreOLido_test {

using testsupport::TFalhaCentral;

class CentroCustoSobreOLido : public testsupport::CentralFixture {
 protected:
  void TearDown() override {
    testsupport::ExecutaNoBanco(Servidor().dataDir(),
                                "UPDATE CENTRO_CUSTO SET CC_DESCRICAO = 'LOGÍSTICA E EXPEDIÇÃO', CC_SITUACAO = 'A', "
                                "CC_CODIGO = 'LOG' WHERE CC_ID = 9553;");
  }
  static std::string Descricao() {
    return testsupport::LeValor("SELECT CC_DESCRICAO FROM CENTRO_CUSTO WHERE CC_ID = 9553", "CC_DESCRICAO");
  }
};

TEST_F(CentroCustoSobreOLido, AChangeLandingBetweenTheReadAndTheWriteIsAskedAbout) {
  testsupport::CentralComFalhas falhas(Servidor());
  falhas.WriteClientSettings(home.path());
  admin::TDadosBasico dados;
  dados.EmpresaAtivaID = "2";
  dados.UsuarioLogadoID = "3";
  const itens::TCentroCusto lido{"9553", "LOG", "LOGÍSTICA E EXPEDIÇÃO", true};
  itens::TCentroCusto digitado = lido;
  digitado.Descricao = "LOGÍSTICA E FROTA";
  int escritas = 0;
  falhas.Regra([&](const fakes::Request& r) {
    if (r.method == "POST" && r.path.find("CENTRO_CUSTO") != std::string::npos && escritas++ == 0)
      testsupport::ExecutaNoBanco(Servidor().dataDir(),
                                  "UPDATE CENTRO_CUSTO SET CC_DESCRICAO = 'LOGÍSTICA REGIONAL' WHERE CC_ID = 9553");
    return TFalhaCentral::Nenhuma;
  });
  auto r = itens::AtualizaCentroCusto(dados, digitado, &lido);
  EXPECT_FALSE(r.Ok);
  ASSERT_EQ(r.Conflitos.size(), 1u) << r.Erro;
  EXPECT_EQ(r.Conflitos[0],
            (admin::TCampoEmConflito{"CC_DESCRICAO", "LOGÍSTICA E EXPEDIÇÃO", "LOGÍSTICA E FROTA", "LOGÍSTICA REGIONAL"}));
  EXPECT_EQ(Descricao(), "LOGÍSTICA REGIONAL") << "nothing written before the answer";
  // The user writes theirs.
  admin::TDecisaoConflitos d;
  d.Escolha = admin::TDecisaoConflitos::TEscolha::GravarOsMeus;
  d.Vistos = r.Conflitos;
  r = itens::AtualizaCentroCusto(dados, digitado, &lido, d);
  EXPECT_TRUE(r.Ok) << r.Erro;
  EXPECT_EQ(Descricao(), "LOGÍSTICA E FROTA");
  EXPECT_EQ(escritas, 2);
  falhas.Regra({});
}

}  // namespace items_CentroCustoSobreOLido_test
}  // namespace
