/*
 * Tests the NF-e web service base through TServicoTeste, which sends a fixed consultation message.
 * The transport is replaced by a callback that records the envelope and URL and can report an
 * internal failure. The fixture writes schema files for versions 4.00 and 3.10, turns saving off
 * and loads a parameter table with one URL per version. The tests check the URL, SOAP header and
 * body for each layout version. They also check that a failed send throws, restores the TLS type,
 * leaves the status idle and does not stop later runs, and that the header version is read from
 * the table.
 */
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/AmbienteDistribuicao.h"
#include "dfe/nfe/NFeWebService.h"
#include "support/TempDir.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;

// A service on the NF-e base that sends a fixed message and may change the
// TLS setting during its run, as some services do.
class TServicoTeste : public TNFeWebService {
 public:
  // The qualified call sets this service's status and layout at construction, the same values a
  // later Clear restores.
  explicit TServicoTeste(TVORuDFe& owner) : TNFeWebService(owner) { TServicoTeste::Clear(); }
  void Clear() override {
    TNFeWebService::Clear();
    FPStatus = TStatusVORuNFe::stNFeConsulta;
    FPLayout = TLayOut::LayNfeConsulta;
  }
  // When set, DefinirDadosMsg changes the owner's SSL type in the middle of a run, which lets the
  // failure test see whether the base puts it back.
  bool MudarTLS = false;

 protected:
  void DefinirServicoEAction() override {
    // The service name is appended to the WSDL base, and the body namespace the tests expect ends
    // in it for every version, because nothing here depends on the version.
    FPServico = ObterUrlWsdl() + "NFeConsultaProtocolo4";
    FPSoapAction = FPServico + "/nfeConsultaNF";
  }
  void DefinirDadosMsg() override {
    if (MudarTLS) FPDFeOwner->SSL().SSLType = TSSLType::LT_TLSv1;
    FPDadosMsg = "<consSitNFe/>";
  }
  bool TratarResposta() override {
    // The raw reply is kept unchanged, so Executar returns true whenever the transport does not
    // report a failure.
    FPRetWS = FPRetornoWS;
    return true;
  }
};

class NFeWebServiceBase : public ::testing::Test {
 protected:
  NFeWebServiceBase() {
    // A schema file for each version the tests use, found through the path set by SetPathSchemas
    // below.
    testdist::GravarArquivo(schemas.path() / "consSitNFe_v4.00.xsd", "<x/>");
    testdist::GravarArquivo(schemas.path() / "consSitNFe_v3.10.xsd", "<x/>");
    auto& c = comp.Conf();
    c.Arquivos().SetPathSchemas(schemas.str());
    c.Geral().Salvar = false;
    // The section header plus one key per version: layout 4.00 resolves to ws4 and 3.10 to ws3.
    c.WebServices().SetParams({"[NFe_SP_H]", "NfeConsultaProtocolo_4.00=https://sefaz.test/ws4",
                               "NfeConsultaProtocolo_3.10=https://sefaz.test/ws3"});
    // Setting the internal code to 1 when falhar is true is what makes Executar throw in the
    // failure test; the reply is the same either way.
    comp.OnTransmit = [this](const std::string& dados, const std::string& url, const std::string&,
                             const std::string&, std::string& resposta, int32_t&, int32_t& interno) {
      envelope = dados;
      endereco = url;
      if (falhar) interno = 1;
      resposta = "<ok/>";
    };
  }

  testsupport::TempDir schemas;
  testdist::TComponenteNFeTeste comp;
  // Built from comp, which declaration order constructs before it.
  TServicoTeste servico{comp};
  std::string envelope, endereco;
  bool falhar = false;
};

TEST_F(NFeWebServiceBase, Layout400SemCabecalho) {
  ASSERT_TRUE(servico.Executar());
  EXPECT_EQ(endereco, "https://sefaz.test/ws4");
  EXPECT_EQ(servico.VersaoServico(), "4.00");
  // With the default version 4.00 the envelope carries no SOAP header at all.
  EXPECT_EQ(envelope.find("Header"), std::string::npos);
  EXPECT_NE(envelope.find("<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                          "NFeConsultaProtocolo4\"><consSitNFe/></nfeDadosMsg></soap12:Body>"),
            std::string::npos)
      << envelope;
  // The status passes through the service's own status and then back to idle, in that order.
  EXPECT_EQ(comp.Status, (std::vector<TStatusVORuNFe>{TStatusVORuNFe::stNFeConsulta, TStatusVORuNFe::stIdle}));
}

TEST_F(NFeWebServiceBase, Layout310ComCabecalho) {
  comp.Conf().Geral().SetVersaoDF(TpcnVersaoDF::ve310);
  ASSERT_TRUE(servico.Executar());
  EXPECT_EQ(endereco, "https://sefaz.test/ws3");
  EXPECT_NE(envelope.find("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                          "NFeConsultaProtocolo4\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"
                          "</soap12:Header>"),
            std::string::npos)
      << envelope;
}

TEST_F(NFeWebServiceBase, FalhaNoEnvioRestauraTLSEStatus) {
  // Starting from TLSv1_1 keeps the restored value distinct from the TLSv1 that MudarTLS sets
  // during the run.
  comp.SSL().SSLType = TSSLType::LT_TLSv1_1;
  servico.MudarTLS = true;
  falhar = true;
  EXPECT_THROW(servico.Executar(), EVORuDFeException);
  EXPECT_EQ(comp.SSL().SSLType, TSSLType::LT_TLSv1_1);
  EXPECT_EQ(comp.Status.back(), TStatusVORuNFe::stIdle);
  // The header element the layout removed comes back for the next run.
  comp.Conf().Geral().SetVersaoDF(TpcnVersaoDF::ve310);
  falhar = false;
  // The run after the failure must succeed and carry the 3.10 header again.
  ASSERT_TRUE(servico.Executar());
  EXPECT_NE(envelope.find("<nfeCabecMsg"), std::string::npos);
}

TEST_F(NFeWebServiceBase, VersaoDoCabecalhoPelaTabela) {
  // With the default version the table yields 4.00; after switching to 3.10 the free function
  // returns 3.10.
  EXPECT_EQ(comp.LerVersaoDeParams(TLayOut::LayNfeConsulta), "4.00");
  comp.Conf().Geral().SetVersaoDF(TpcnVersaoDF::ve310);
  EXPECT_EQ(LerVersaoServicoNFe(comp, TLayOut::LayNfeConsulta), "3.10");
}

}  // namespace
