// Two workstations save the same cost centre in the register: two processes
// of the program on one central stand-in (support/DuasEstacoesCadastro.h).
// An inactivation does not undo the other user's new description, and a
// field both changed is written only with the second user's word.
#include <gtest/gtest.h>

#include "support/CentralFixture.h"
#include "support/DuasEstacoesCadastro.h"

namespace {
namespace items_DuasEstacoesCentroCusto_test {

using testsupport::CasoDuasEstacoes;

// Each instance runs one CasoDuasEstacoes from the list below, with two workstation processes
// saving cost centre 9553 on the same central server.
class DuasEstacoesCentroCusto : public testsupport::CentralFixture,
                                public ::testing::WithParamInterface<CasoDuasEstacoes> {
 protected:
  // Puts row 9553 back to description 'LOGÍSTICA E EXPEDIÇÃO', situation 'A' and code 'LOG', so
  // every case starts from the same row whatever the previous case's stations wrote.
  void TearDown() override {
    testsupport::ExecutaNoBanco(Servidor().dataDir(),
                                "UPDATE CENTRO_CUSTO SET CC_DESCRICAO = 'LOGÍSTICA E EXPEDIÇÃO', CC_SITUACAO = 'A', "
                                "CC_CODIGO = 'LOG' WHERE CC_ID = 9553;");
  }
  // Command-line arguments for one workstation: company 2, the given user, the company's CNPJ and
  // state; the two stations differ only in the user.
  static std::vector<std::string> Argumentos(const char* usuario) {
    return {"empresa=2", std::string("usuario=") + usuario, "cnpj=11.444.777/0001-61", "uf=ES"};
  }
};

// Station one runs as user 3 and station two as user 1 on record "LOG". The query reads the three
// columns the cases' expected values name, and the last argument writes the client settings into
// each station's folder.
TEST_P(DuasEstacoesCentroCusto, NoSaveUndoesTheOthersWithoutTheUsersWord) {
  testsupport::ExecutaDuasEstacoes(
      GetParam(), "cc", "LOG", Argumentos("3"), Argumentos("1"), Servidor().dataDir(),
      "SELECT CC_DESCRICAO, CC_SITUACAO, CC_CODIGO FROM CENTRO_CUSTO WHERE CC_ID = 9553",
      [](const std::filesystem::path& pasta) { Servidor().WriteClientSettings(pasta); });
}

// The first two cases differ only in the flag their names tie to saving at the same time or one
// after the other; both keep the description and the inactivation. In the last two both stations
// change the description, answering "nao" or "sim" to the CC_DESCRICAO conflict. The row then
// keeps 'LOGÍSTICA E FROTA' or takes 'EXPEDIÇÃO', with code EXP either way.
INSTANTIATE_TEST_SUITE_P(
    Casos, DuasEstacoesCentroCusto,
    ::testing::Values(
        CasoDuasEstacoes{"DescricaoEInativacaoAoMesmoTempo", "descricao=LOGÍSTICA E FROTA", "situacao=I", true, "", "",
                         "gravado", {{"CC_DESCRICAO", "LOGÍSTICA E FROTA"}, {"CC_SITUACAO", "I"}}},
        CasoDuasEstacoes{"DescricaoEInativacaoUmaDepoisDaOutra", "descricao=LOGÍSTICA E FROTA", "situacao=I", false,
                         "", "", "gravado", {{"CC_DESCRICAO", "LOGÍSTICA E FROTA"}, {"CC_SITUACAO", "I"}}},
        CasoDuasEstacoes{"MesmaDescricaoMantemADoServidor", "descricao=LOGÍSTICA E FROTA",
                         "descricao=EXPEDIÇÃO\tcodigo=EXP", false, "", "nao", "conflito CC_DESCRICAO",
                         {{"CC_DESCRICAO", "LOGÍSTICA E FROTA"}, {"CC_CODIGO", "EXP"}}},
        CasoDuasEstacoes{"MesmaDescricaoGravaASua", "descricao=LOGÍSTICA E FROTA", "descricao=EXPEDIÇÃO\tcodigo=EXP",
                         false, "", "sim", "conflito CC_DESCRICAO",
                         {{"CC_DESCRICAO", "EXPEDIÇÃO"}, {"CC_CODIGO", "EXP"}}}),
    [](const ::testing::TestParamInfo<CasoDuasEstacoes>& i) { return i.param.nome; });

}  // namespace items_DuasEstacoesCentroCusto_test
}  // namespace
