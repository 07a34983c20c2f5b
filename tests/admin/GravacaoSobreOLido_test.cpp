// The configuration's save reads the row, compares it with what the window
// read and writes: a change another workstation lands between that read and
// that write (put there by a relay in front of the real stand-in, just
// before the write reaches the server) is never overwritten unseen. The save
// finds its write refused, reads and compares again: a field both changed is
// asked about with nothing written, and the other changes go over the row as
// it now is.
#include <gtest/gtest.h>

#include "CadastrosTeste.h"

#include <map>
#include <string>

#include "admin/ConfigSistemaControle.h"
#include "support/BancoCentral.h"
#include "support/CentralComFalhas.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"

namespace {
namespace admin_GravacaoSobreOLido_test {

using testsupport::TFalhaCentral;

constexpr int kEmpresa = 74;

// The company's configuration opened as its window opens it, by user 3.
struct ConfiguracaoAberta {
  admin::TDadosBasico dados;
  admin::TConfigSistemaControle config{dados};
  admin::TCamposConfiguracao campos;

  ConfiguracaoAberta() {
    dados.EmpresaAtivaID = std::to_string(kEmpresa);
    dados.UsuarioLogadoID = "3";
    config.BuscaConfiguracao();
    campos = config.CarregaCampos();
  }
};

class GravacaoSobreOLido : public testsupport::CentralFixture {
 protected:
  void SetUp() override {
    CentralFixture::SetUp();
    cadastrosteste::ConfiguracaoInicial(Servidor().dataDir(), kEmpresa);
  }
  static std::string Coluna(const char* coluna) {
    return testsupport::LeValor("SELECT CAST(CONFIG_ULT_NSU AS INTEGER) AS NSU, CONFIG_PATH_GRAVAR_XML_ENT AS PASTA, "
                                "CONFIG_USA_CERTIF_BD AS CERTIFICADO FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " +
                                    std::to_string(kEmpresa),
                                coluna);
  }
};

TEST_F(GravacaoSobreOLido, AChangeLandingBetweenTheReadAndTheWriteIsNeverOverwrittenUnseen) {
  const struct {
    const char* nome;
    const char* outraEstacao;  // written on the server just before the save's first write
    const char* conflito;      // the field asked about ("" for none)
    std::map<std::string, std::string> esperado;
  } casos[] = {
      {"o mesmo campo", "UPDATE CONFIGURACAO SET CONFIG_ULT_NSU = 300 WHERE CONFIG_FK_EMP = 74", "CONFIG_ULT_NSU",
       {{"NSU", "300"}, {"PASTA", "/b/xml"}, {"CERTIFICADO", "N"}}},
      {"outro campo", "UPDATE CONFIGURACAO SET CONFIG_USA_CERTIF_BD = 'S' WHERE CONFIG_FK_EMP = 74", "",
       {{"NSU", "100"}, {"PASTA", "/b/xml"}, {"CERTIFICADO", "S"}}},
  };
  testsupport::CentralComFalhas falhas(Servidor());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    SetUp();
    falhas.WriteClientSettings(home.path());
    ConfiguracaoAberta aberta;
    auto& config = aberta.config;
    auto& campos = aberta.campos;
    campos.NSUNFe = "100";
    campos.DirXMLPorFornecedor = "/b/xml";
    int escritas = 0;
    falhas.Regra([&](const fakes::Request& r) {
      if (r.method == "POST" && r.path.find("CONFIGURACAO") != std::string::npos && escritas++ == 0)
        testsupport::ExecutaNoBanco(Servidor().dataDir(), c.outraEstacao);
      return TFalhaCentral::Nenhuma;
    });
    auto r = config.GravaConfiguracao(campos);
    if (*c.conflito) {
      EXPECT_FALSE(r.Ok);
      ASSERT_EQ(r.Conflitos.size(), 1u) << r.Erro;
      EXPECT_EQ(r.Conflitos[0], (admin::TCampoEmConflito{c.conflito, "5", "100", "300"}));
      EXPECT_EQ(Coluna("NSU"), "300") << "nothing written before the answer";
      EXPECT_EQ(Coluna("PASTA"), "/dados/xml");
      // The user keeps the server's value: the other change goes.
      admin::TDecisaoConflitos d;
      d.Escolha = admin::TDecisaoConflitos::TEscolha::ManterOsDoServidor;
      d.Vistos = r.Conflitos;
      r = config.GravaConfiguracao(campos, d);
    }
    EXPECT_TRUE(r.Ok) << r.Erro;
    EXPECT_EQ(escritas, 2) << "the first write found the row changed";
    for (const auto& [coluna, valor] : c.esperado) EXPECT_EQ(Coluna(coluna.c_str()), valor) << coluna;
    falhas.Regra({});
  }
}

// The program meets a stand-in of an earlier release, whose configuration
// has no revision yet (the column taken off the running stand-in's file, as
// that release's schema had it): the window opens the configuration, and
// its save tells the user that the central server must be updated first,
// not SQLite's text, and writes nothing.
class GravacaoNumServidorAnterior : public testsupport::CentralFixture {};

TEST_F(GravacaoNumServidorAnterior, TheSaveSaysTheCentralServerIsOfAnEarlierRelease) {
  cadastrosteste::ConfiguracaoInicial(Servidor().dataDir(), kEmpresa);
  testsupport::ExecutaNoBanco(Servidor().dataDir(),
                              "DROP TRIGGER TG_CONFIGURACAO_REVISAO; "
                              "ALTER TABLE CONFIGURACAO DROP COLUMN CONFIG_REVISAO;");
  ConfiguracaoAberta aberta;
  aberta.campos.NSUNFe = "100";
  const auto r = aberta.config.GravaConfiguracao(aberta.campos);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Erro.find("o servidor central é de uma versão anterior à deste programa (não conhece C.CONFIG_REVISAO): "
                        "atualize o servidor central antes das estações."),
            std::string::npos)
      << r.Erro;
  EXPECT_EQ(r.Erro.find("no such column"), std::string::npos) << r.Erro;
  EXPECT_EQ(testsupport::LeValor("SELECT CAST(CONFIG_ULT_NSU AS INTEGER) AS NSU FROM CONFIGURACAO WHERE CONFIG_FK_EMP = " +
                                     std::to_string(kEmpresa),
                                 "NSU"),
            "5");
}

}  // namespace admin_GravacaoSobreOLido_test
}  // namespace
