// Every message the program sends to the national NF-e and CT-e services,
// built by the real components and sent to the fakes, checked against the
// official schemas the program ships: the distribution requests (NF-e by
// last NSU, by one NSU and by key; CT-e by last NSU and by one NSU), the
// four recipient manifest events, the NF-e protocol consult and the CT-e
// disagreement event (610110). The components themselves validate the
// events against the same folder before sending.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dfe/core/SchemasOficiais.h"
#include "dfe/cte/EventoCTeTestes.h"
#include "dfe/cte/VORuCTe.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "dfe/nfe/VORuNFe.h"
#include "fakes/DFeSSLFacade.h"
#include "fakes/FakeDistribuicao.h"
#include "fakes/FakeEventosCTe.h"
#include "fakes/FakeEventosNFe.h"
#include "fakes/TestPki.h"
#include "fakes/TlsServer.h"
#include "support/TempDir.h"

namespace cte_MensagensSchemasOficiais_test {

namespace {

namespace fs = std::filesystem;
using dfe::TpcnTipoAmbiente;
using dfe::TpcnTpEvento;

const std::string kCNPJ = "11222333000181";
const std::string kChaveNFe = "35240511222333000181550010000001231123456785";

class MensagensSchemasOficiais : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dfe::InstalarSchemasOficiais(home.path()).empty());
    testdist::GravarArquivo(home.path() / "VORuNFeServicos.ini",
                            "[NFe_AN_H]\nNFeDistribuicaoDFe_1.01=" + distNFe.Url() + "\nRecepcaoEvento_4.00=" +
                                eventos.Url() + "\n[NFe_SP_H]\nRecepcaoEvento_4.00=" + eventos.Url() +
                                "\nNfeConsultaProtocolo_4.00=" + consulta.Url() + "\n");
    testdist::GravarArquivo(home.path() / "VORuCTeServicos.ini",
                            "[CTe_AN_H]\nCTeDistribuicaoDFe_1.00=" + distCTe.Url() + "\n" +
                                eventosCTe.SecaoServicos("SP"));
    fakes::SharedPki().WriteCaFile((home.path() / "ca.pem").string());
    Configurar(nfe, nfe.Configuracoes(), "NFe");
    Configurar(cte, cte.Configuracoes(), "CTe");
    distNFe.Responder({});
    distCTe.Responder({});
  }

  void Configurar(dfe::TVORuDFe& componente, dfe::TConfiguracoes& conf, const std::string& familia) {
    fakes::ConfigurarCertificadoDeTeste(conf);
    conf.WebServices().SetUF("SP");
    conf.WebServices().SetAmbiente(TpcnTipoAmbiente::taHomologacao);
    conf.Arquivos().SetPathSchemas((home.path() / "Schemas" / familia).string());
    conf.Arquivos().SetPathSalvar((home.path() / "Salvar").string());
    componente.SSL().ArquivoCA = (home.path() / "ca.pem").string();
  }

  // Empty when the text is valid against the official schema of that
  // family; otherwise the validator's message.
  std::string Erros(const std::string& xml, const std::string& familia, const std::string& schema) {
    const fs::path arquivo = home.path() / "Schemas" / familia / schema;
    if (!fs::exists(arquivo)) return "schema não instalado: " + arquivo.string();
    std::string msg;
    return nfe.SSL().Validar(xml, arquivo.string(), msg) ? std::string() : msg + "\n" + xml;
  }

  // The distribution request inside the SOAP body element the service
  // writes around it.
  static std::string PedidoDist(const std::string& dadosMsg) {
    const auto de = dadosMsg.find("<distDFeInt ");
    const auto ate = dadosMsg.find("</distDFeInt>");
    return de == std::string::npos || ate == std::string::npos ? dadosMsg : dadosMsg.substr(de, ate + 13 - de);
  }

  // The element `tag` of the text, with the NF-e namespace declared on it.
  static std::string GrupoNFe(const std::string& xml, const std::string& tag) {
    const auto de = xml.find("<" + tag + " ");
    const auto ate = xml.find("</" + tag + ">", de);
    std::string grupo = xml.substr(de, ate + tag.size() + 3 - de);
    return grupo.insert(tag.size() + 1, " xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
  }

  testsupport::ScopedAppHome home;
  fakes::TlsServer srv{fakes::SharedPki()};
  fakes::FakeDistribuicao distNFe{srv, fakes::FamiliaDist::NFe, "/ws/nfe/distribuicao"};
  fakes::FakeDistribuicao distCTe{srv, fakes::FamiliaDist::CTe, "/ws/cte/distribuicao"};
  fakes::FakeEventosNFe eventos{srv, fakes::SharedPki()};
  fakes::FakeConsultaProtocolo consulta{srv};
  fakes::FakeEventosCTe eventosCTe{srv};
  dfe::nfe::TVORuNFe nfe;
  dfe::cte::TVORuCTe cte;
};

TEST_F(MensagensSchemasOficiais, PedidosDeDistribuicao) {
  auto& nfeDist = nfe.WebServices().DistribuicaoDFe();
  ASSERT_TRUE(nfe.DistribuicaoDFePorUltNSU(35, kCNPJ, "123"));
  EXPECT_EQ(Erros(PedidoDist(nfeDist.DadosMsg()), "NFe", "distDFeInt_v1.01.xsd"), "") << "NF-e, último NSU";
  ASSERT_TRUE(nfe.DistribuicaoDFePorChaveNFe(35, kCNPJ, kChaveNFe));
  EXPECT_EQ(Erros(PedidoDist(nfeDist.DadosMsg()), "NFe", "distDFeInt_v1.01.xsd"), "") << "NF-e, chave";
  nfeDist.chNFe.clear();
  nfeDist.ultNSU.clear();
  nfeDist.NSU = "77";
  ASSERT_TRUE(nfeDist.Executar());
  EXPECT_EQ(Erros(PedidoDist(nfeDist.DadosMsg()), "NFe", "distDFeInt_v1.01.xsd"), "") << "NF-e, um NSU";

  auto& cteDist = cte.WebServices().DistribuicaoDFe();
  ASSERT_TRUE(cte.DistribuicaoDFePorUltNSU(35, kCNPJ, "123"));
  EXPECT_EQ(Erros(PedidoDist(cteDist.DadosMsg()), "CTe", "distDFeInt_v1.00.xsd"), "") << "CT-e, último NSU";
  cteDist.ultNSU.clear();
  cteDist.NSU = "77";
  ASSERT_TRUE(cteDist.Executar());
  EXPECT_EQ(Erros(PedidoDist(cteDist.DadosMsg()), "CTe", "distDFeInt_v1.00.xsd"), "") << "CT-e, um NSU";
  // The CT-e component never asks by key, and the official CT-e request has
  // no such form: only the NSU forms are sent.

  // Each request reached the fakes in the published layout.
  for (const auto& p : distNFe.Pedidos()) EXPECT_TRUE(p.erros.empty()) << p.erros.front();
  for (const auto& p : distCTe.Pedidos()) EXPECT_TRUE(p.erros.empty()) << p.erros.front();
  EXPECT_EQ(distNFe.Pedidos().size(), 3u);
  EXPECT_EQ(distCTe.Pedidos().size(), 2u);
}

TEST_F(MensagensSchemasOficiais, EventosDeManifestacaoDoDestinatario) {
  const struct {
    TpcnTpEvento tipo;
    const char* schema;
  } casos[] = {
      {TpcnTpEvento::teManifDestConfirmacao, "e210200_v1.00.xsd"},
      {TpcnTpEvento::teManifDestCiencia, "e210210_v1.00.xsd"},
      {TpcnTpEvento::teManifDestDesconhecimento, "e210220_v1.00.xsd"},
      {TpcnTpEvento::teManifDestOperNaoRealizada, "e210240_v1.00.xsd"},
  };
  int lote = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.schema);
    nfe.EventoNFe().Evento.Clear();
    dfe::nfe::TInfEvento& ev = nfe.EventoNFe().Evento.New().InfEvento;
    ev.tpAmb = TpcnTipoAmbiente::taHomologacao;
    ev.chNFe = kChaveNFe;
    ev.CNPJ = kCNPJ;
    ev.dhEvento = platform::IncMinute(platform::Now(), -1);
    ev.tpEvento = c.tipo;
    ev.SetcOrgao(91);
    if (c.tipo == TpcnTpEvento::teManifDestOperNaoRealizada) ev.detEvento.xJust = "Mercadoria devolvida ao emitente";

    // The component validates the batch and the detail against the
    // official folder before it sends.
    ASSERT_TRUE(nfe.EnviarEvento(++lote)) << nfe.WebServices().EnvEvento().Msg();
    const std::string enviado = nfe.WebServices().EnvEvento().DadosMsg();
    EXPECT_EQ(Erros(enviado, "NFe", "envEvento_v1.00.xsd"), "");
    EXPECT_EQ(Erros(enviado, "NFe", "envConfRecebto_v1.00.xsd"), "");
    EXPECT_EQ(Erros(GrupoNFe(enviado, "detEvento"), "NFe", c.schema), "");

    const auto pedidos = eventos.Pedidos();
    ASSERT_EQ(pedidos.size(), static_cast<std::size_t>(lote));
    EXPECT_TRUE(pedidos.back().erros.empty()) << pedidos.back().erros.front();
    ASSERT_EQ(pedidos.back().eventos.size(), 1u);
    EXPECT_TRUE(pedidos.back().eventos[0].assinaturaValida) << pedidos.back().eventos[0].saidaXmlsec;
  }
}

TEST_F(MensagensSchemasOficiais, ConsultaDeProtocoloDaNFe) {
  consulta.Autorizada(kChaveNFe, "135240000000010", "2024-05-03T08:00:10-03:00");
  auto& c = nfe.WebServices().Consulta();
  c.SetNFeChave(kChaveNFe);
  ASSERT_TRUE(c.Executar());
  EXPECT_EQ(Erros(c.DadosMsg(), "NFe", "consSitNFe_v4.00.xsd"), "");
  ASSERT_EQ(consulta.Pedidos().size(), 1u);
  EXPECT_TRUE(consulta.Pedidos()[0].erros.empty()) << consulta.Pedidos()[0].erros.front();
}

TEST_F(MensagensSchemasOficiais, EventoDePrestacaoEmDesacordoDoCTe) {
  eventosCTe.Responder(fakes::RespostaEventoCTe::Aceita(135));
  cte.EventoCTe().Evento.Clear();
  testcte::PreencherDesacordo(cte.EventoCTe().Evento.Add().InfEvento, testcte::ChaveCTe(35));

  // The component validates the event and its group against the official
  // folder before it sends.
  ASSERT_TRUE(cte.EnviarEvento(1)) << cte.WebServices().EnvEvento().Msg();
  const std::string enviado = cte.WebServices().EnvEvento().DadosMsg();
  EXPECT_EQ(Erros(enviado, "CTe", "eventoCTe_v4.00.xsd"), "");
  const auto de = enviado.find("<evPrestDesacordo");
  const auto ate = enviado.find("</evPrestDesacordo>");
  ASSERT_NE(ate, std::string::npos) << enviado;
  std::string grupo = enviado.substr(de, ate + 19 - de);
  if (grupo.find("xmlns=") == std::string::npos)
    grupo.insert(17, " xmlns=\"http://www.portalfiscal.inf.br/cte\"");
  EXPECT_EQ(Erros(grupo, "CTe", "evPrestDesacordo_v4.00.xsd"), "");

  const auto pedidos = eventosCTe.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  std::string erro;
  EXPECT_TRUE(cte.SSL().VerificarAssinatura(pedidos[0].eventoCTe, erro, "infEvento")) << erro;
}

}  // namespace

}  // namespace cte_MensagensSchemasOficiais_test
