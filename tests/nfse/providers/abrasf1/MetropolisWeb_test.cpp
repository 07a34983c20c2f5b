/*
 * Tests the MetropolisWeb dialect, which sends no SOAP action and uses no client certificate. The
 * shared suites run on the period consult case. All five other operations are then matched through
 * one builder that nests both the request and the reply twice.
 */
#include "nfse/providers/abrasf1/MetropolisWeb.h"

#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: "end:ConsultarNfse" holding
// "ConsultarNfseRequest" with the escaped parameters, no SOAP action.
const testnfse::TCasoDialeto kMetropolisWeb{
    .Pasta = "metropolisweb",
    .Provedor = "MetropolisWeb",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderMetropolisWeb",
    .Acao = "",
    .NameSpace = "xmlns:end=\"http://endpoint.nfse.ws.webservicenfse.edza.com.br/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

// Runs the shared dialect checks on the period consult.
NFSE_TESTES_DIALETO(MetropolisWeb, kMetropolisWeb)

NFSE_TESTES_FALHAS(MetropolisWeb, kMetropolisWeb)

// Each operation wrapped twice ("end:<op>" and "<op>Request"), header and
// message escaped, no SOAP action; the batch and the cancellation signed.
TEST(DialetoMetropolisWeb, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // For op "CancelarNfse", the request must hold
  // "<end:CancelarNfse><CancelarNfseRequest><nfseCabecMsg>&lt;cabecalho", and the data message
  // must start with raiz escaped. The reply goes inside "ns2:CancelarNfseResponse", then an
  // unprefixed "CancelarNfseResponse", then "outputXML".
  auto ligacao = [](const std::string& op, const std::string& raiz) {
    return TLigacaoOperacao{.Envolver = testnfse::Entre("<ns2:" + op + "Response xmlns:ns2=\"" +
                                                           TVORuNFSeProviderMetropolisWeb::kNameSpaceServico + "\"><" +
                                                           op + "Response><outputXML>",
                                                       "</outputXML></" + op + "Response></ns2:" + op + "Response>"),
                           .Trechos = {"<end:" + op + "><" + op + "Request><nfseCabecMsg>&lt;cabecalho",
                                      "<nfseDadosMsg>&lt;" + raiz, "</" + op + "Request></end:" + op + ">"}};
  };
  // No binding sets an action, matching the case's empty SOAP action.
  testnfse::TestarOperacoes(
      kMetropolisWeb,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar, ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio")},
          {TMetodo::tmConsultarSituacao, ligacao("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsEnvio")},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio")},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNfsePorRps", "ConsultarNfseRpsEnvio")},
          {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio")},
      }));
}

}  // namespace
}  // namespace nfse
