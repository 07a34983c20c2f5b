// Two workstations save the company's configuration ("Configuração"): two
// processes of the program on one central stand-in (support/DuasEstacoesCadastro.h).
// Neither save undoes the other's settings or the NSU a download stored,
// and a setting both changed is written only with the second user's word.
#include <gtest/gtest.h>

#include "CadastrosTeste.h"

#include "support/CentralFixture.h"
#include "support/DuasEstacoesCadastro.h"

namespace {
namespace admin_DuasEstacoesConfiguracao_test {

using testsupport::CasoDuasEstacoes;

constexpr int kEmpresa = 73;

class DuasEstacoesConfiguracao : public testsupport::CentralFixture,
                                 public ::testing::WithParamInterface<CasoDuasEstacoes> {
 protected:
  void SetUp() override {
    CentralFixture::SetUp();
    cadastrosteste::ConfiguracaoInicial(Servidor().dataDir(), kEmpresa);
  }
  static std::vector<std::string> Argumentos(const char* usuario) {
    return {"empresa=" + std::to_string(kEmpresa), std::string("usuario=") + usuario, "cnpj=11.444.777/0001-61",
            "uf=ES"};
  }
};

TEST_P(DuasEstacoesConfiguracao, NoSaveUndoesTheOthersWithoutTheUsersWord) {
  testsupport::ExecutaDuasEstacoes(
      GetParam(), "config", "", Argumentos("3"), Argumentos("1"), Servidor().dataDir(),
      "SELECT CONFIG_AMBIENTE_WEBSERVICE AS AMBIENTE, CAST(CONFIG_ULT_NSU AS INTEGER) AS NSU, "
      "CAST(CONFIG_UTL_NSU_CTE AS INTEGER) AS NSUCTE, CONFIG_USA_CERTIF_BD AS CERTIFICADO, "
      "CONFIG_PATH_GRAVAR_XML_ENT AS PASTA, CONFIG_FK_USUARIO AS USUARIO FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " +
          std::to_string(kEmpresa),
      [](const std::filesystem::path& pasta) { Servidor().WriteClientSettings(pasta); });
}

INSTANTIATE_TEST_SUITE_P(
    Casos, DuasEstacoesConfiguracao,
    ::testing::Values(
        // A turns the environment to production while B changes the folder, at once.
        CasoDuasEstacoes{"CamposDiferentesAoMesmoTempo", "ambiente=P", "pasta=/b/xml", true, "", "", "gravado",
                         {{"AMBIENTE", "P"}, {"PASTA", "/b/xml"}, {"NSU", "5"}, {"CERTIFICADO", "N"}}},
        // A download stores NSU 57 and CT-e 9 while B's window is open; B saves another setting.
        CasoDuasEstacoes{"DownloadGuardouONSU", "", "certificado=S", false,
                         "UPDATE CONFIGURACAO SET CONFIG_ULT_NSU = 57, CONFIG_UTL_NSU_CTE = 9 WHERE CONFIG_FK_EMP = 73",
                         "", "gravado", {{"NSU", "57"}, {"NSUCTE", "9"}, {"CERTIFICADO", "S"}, {"USUARIO", "1"}}},
        // Both type an NSU; B keeps the server's, and its other change goes.
        CasoDuasEstacoes{"MesmoCampoMantemODoServidor", "nsunfe=100", "nsunfe=200\tpasta=/b/xml", false, "", "nao",
                         "conflito CONFIG_ULT_NSU", {{"NSU", "100"}, {"PASTA", "/b/xml"}}},
        CasoDuasEstacoes{"MesmoCampoGravaOSeu", "nsunfe=100", "nsunfe=200\tpasta=/b/xml", false, "", "sim",
                         "conflito CONFIG_ULT_NSU", {{"NSU", "200"}, {"PASTA", "/b/xml"}}}),
    [](const ::testing::TestParamInfo<CasoDuasEstacoes>& i) { return i.param.nome; });

}  // namespace admin_DuasEstacoesConfiguracao_test
}  // namespace
