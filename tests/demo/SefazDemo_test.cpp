// The demonstration services of the run command, played in-process against
// a download run of the demo company over the real components and the real
// central stand-in with its demo data: what a person sees after
// `scripts/run` and a click on "Consultar DF-e".
#include "demo/SefazDemo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/HttpsClient.h"
#include "platform/IniFile.h"
#include "support/CentralFixture.h"
#include "support/CentralRows.h"
#include "support/ServicosNacionaisFalsos.h"
#include "windows/download/ComponentesVORu.h"
#include "windows/download/ConsultaDFeControle.h"

namespace {

struct VisaoMuda : download::IVisaoConsultaDFe {
  void SetProgresso(int, int) override {}
  void AvancaProgresso() override {}
  void SetBotoes(const download::TEstadoBotoes&) override {}
  void MostraJanela() override {}
  void SetConsultaNotas(bool) override {}
};

class SefazDemo : public testsupport::CentralFixture {
 protected:
  // The demo company as its activation leaves the login context.
  static admin::TDadosBasico EmpresaDemo() {
    admin::TDadosBasico d;
    d.EmpresaAtivaID = "1";
    d.EmpresaAtivaRazao = "EMPRESA DEMONSTRACAO LTDA";
    d.EmpresaAtivaCNPJ = "11.222.333/0001-81";
    d.EmpresaAtivaUF = "SP";
    d.EmpresaAtivaMunicipio = "SÃO PAULO";
    d.UsuarioLogadoID = "1";
    d.UsuarioLogadoNome = "FUNCIONARIO PELM";
    d.UsuarioFuncionarioPelm = "S";
    return d;
  }
  static int Linhas(const std::string& filtro) {
    platform::TMemTable t;
    TRestEntityTrelvano("", "", false).get(t, "SELECT NFPROC_ID FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1" + filtro);
    return t.FindField("NFPROC_ID") ? t.RecordCount() : 0;
  }
};

TEST_F(SefazDemo, TheDemoCompanysConsultDownloadsTheDemoDocuments) {
  demo::TSefazDemo sefaz;
  sefaz.EscreveTabelas(home.path());
  testsupport::ServicosNacionaisFalsos::EscreveSchemas(home.path());
  EXPECT_NE(platform::TMemIniFile(home.path() / "VORuNFeServicos.ini")
                .ReadString("NFe_AN_H", "NFeDistribuicaoDFe_1.01")
                .find(std::to_string(sefaz.Porta())),
            std::string::npos);

  VisaoMuda visao;
  download::TConsultaDFeControle controle(visao, download::CriaComponentesVORu(), {}, [] {});
  controle.ChamaForm(EmpresaDemo());
  auto consulta = [&] {
    download::TOpcoesConsulta o;
    EXPECT_TRUE(controle.ConsultarDFe(o));
    EXPECT_TRUE(controle.AguardaFim(std::chrono::seconds(120)));
    return controle.Log().Texto();
  };
  std::string log = consulta();

  const auto chaves = sefaz.ChavesNFe("11222333000181");
  ASSERT_EQ(chaves.size(), 2u);
  for (const auto& chave : chaves) {
    SCOPED_TRACE(chave);
    const std::string nota = " AND NFPROC_TIPO = 'N' AND NFPROC_CHAVE = '" + chave + "'";
    EXPECT_EQ(Linhas(nota), 1) << log;
    EXPECT_EQ(Linhas(nota + " AND NFPROC_REGISTRO_PROCESSADO = 'N' AND NFPROC_SITUACAO_MANIFESTO = 'C'"), 1) << log;
    EXPECT_FALSE(testsupport::LeValor("SELECT NFPROC_XML FROM NFE_PROCESSAMENTO WHERE NFPROC_FK_EMPRESA = 1" + nota,
                                      "NFPROC_XML")
                     .empty());
    EXPECT_EQ(Linhas(" AND NFPROC_TIPO = 'E' AND NFPROD_COD_EVENTO = '110110' AND NFPROC_CHAVE = '" + chave + "'"), 1)
        << log;
  }
  EXPECT_EQ(Linhas(" AND NFPROC_TIPO = 'C' AND NFPROC_CHAVE = '" + sefaz.ChaveCTe("11222333000181") + "'"), 1) << log;
  EXPECT_NE(log.find("PROCESSO CONCLUIDO..."), std::string::npos) << log;
  const std::string config = "SELECT * FROM CONFIGURACAO WHERE CONFIG_FK_EMP = 1";
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_ULT_NSU")), 4);
  EXPECT_EQ(std::stod(testsupport::LeValor(config, "CONFIG_UTL_NSU_CTE")), 1);

  // A second consult finds nothing new and queues nothing twice.
  const int antes = Linhas("");
  log = consulta();
  EXPECT_EQ(Linhas(""), antes) << log;
  EXPECT_EQ(log.find("ERRO"), std::string::npos) << log;
}

TEST_F(SefazDemo, TheServicesDemandAClientCertificate) {
  demo::TSefazDemo sefaz;
  platform::HttpsClient cliente;
  platform::HttpsRequest r;
  r.method = "POST";
  r.url = sefaz.Url() + "ws/nfe/distribuicao";
  r.body = "<a/>";
  r.timeoutMs = 5000;
  const auto res = cliente.Execute(r);
  EXPECT_FALSE(res.ok && res.status == 200);
}

}  // namespace
