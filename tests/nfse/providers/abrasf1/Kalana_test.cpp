/*
 * Tests the Kalana dialect, which sends no SOAP action and uses no client certificate. The shared
 * suites run on the period consult case, then five operations are matched by reply wrapper and
 * request fragments. The batch and three consults put the access key first inside the request
 * element. A key containing an ampersand is used, so the test sees it escaped as "CH&amp;1". The
 * cancellation instead uses escaped header and data parameters.
 */
#include "nfse/providers/abrasf1/Kalana.h"

#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// The notes issued in a period: header and message escaped in the ABRASF
// parameters of "wsn:ConsultarNfseRequest", no SOAP action, no client
// certificate.
const testnfse::TCasoDialeto kKalana{
    .Pasta = "kalana",
    .Provedor = "Kalana",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderKalana",
    .Acao = "",
    .NameSpace = "xmlns:wsn=\"http://ns.teste/kalana/wsnfe\"",
    .SecaoExtra = "ProNameSpace=http://ns.teste/kalana/wsnfe\nHomNameSpace=http://ns.teste/kalana/wsnfe\n",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

// Runs the shared dialect checks with the extra namespace section of kKalana.
NFSE_TESTES_DIALETO(Kalana, kKalana)

NFSE_TESTES_FALHAS(Kalana, kKalana)

// The batch and three consults: the key, then the message's children inside
// the request element; the consult by RPS answers in
// "ConsultarNfsePorRpsResposta".
TEST(DialetoKalana, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // The namespace declaration the batch and the cancellation requests must carry.
  const std::string ns = " xmlns:wsn=\"http://ns.teste/kalana/wsnfe\"";
  // Wraps an escaped answer in "outputXML" of a "wsn" element. Only the cancellation uses this
  // wrapper.
  auto resposta = [](const std::string& elemento) {
    return testnfse::Entre("<wsn:" + elemento + " xmlns:wsn=\"http://ns.teste/kalana/wsnfe\"><outputXML>",
                           "</outputXML></wsn:" + elemento + ">");
  };
  // The consult by RPS is answered unescaped under "ConsultarNfsePorRpsResposta". The standard
  // reply's "ConsultarNfseRpsResposta" is renamed to match, so the notes must be found under the
  // longer name.
  auto porRps = [](const std::string& r) {
    return "<wsn:ConsultarNfsePorRpsResposta xmlns:wsn=\"http://ns.teste/kalana/wsnfe\">" +
           platform::ReplaceAll(r, "ConsultarNfseRpsResposta", "ConsultarNfsePorRpsResposta") +
           "</wsn:ConsultarNfsePorRpsResposta>";
  };
  // The batch and two consults get the standard reply as it stands, with no envelope for the
  // operation.
  auto unica = [](const std::string& r) { return r; };
  testnfse::TCasoDialeto caso = kKalana;
  // Sets the access key; its "&" must appear as "&amp;" in every "<Chave>" fragment below.
  caso.Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAcesso = "CH&1"; };
  // No binding sets an action, matching the case's empty SOAP action.
  testnfse::TestarOperacoes(
      caso,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar,
           TLigacaoOperacao{.Envolver = unica,
                           .Trechos = {ns, "<wsn:EnviarLoteRpsEnvio><Chave>CH&amp;1</Chave><LoteRps Id=\"Lote_7\">",
                                      "</LoteRps></wsn:EnviarLoteRpsEnvio>"}}},
          {TMetodo::tmConsultarSituacao,
           TLigacaoOperacao{.Envolver = unica,
                           .Trechos = {"<wsn:ConsultarSituacaoLoteRpsEnvio><Chave>CH&amp;1</Chave><Prestador>",
                                      "<Protocolo>PROT-77</Protocolo></wsn:ConsultarSituacaoLoteRpsEnvio>"}}},
          {TMetodo::tmConsultarLote,
           TLigacaoOperacao{.Envolver = unica,
                           .Trechos = {"<wsn:ConsultarLoteRpsEnvio><Chave>CH&amp;1</Chave><Prestador>"}}},
          {TMetodo::tmConsultarNFSePorRps,
           TLigacaoOperacao{.Envolver = porRps,
                           .Trechos = {"<wsn:ConsultarNfsePorRpsEnvio><Chave>CH&amp;1</Chave><IdentificacaoRps>"}}},
          {TMetodo::tmCancelarNFSe,
           TLigacaoOperacao{.Envolver = resposta("CancelarNfseResponse"),
                           .Trechos = {ns, "<wsn:CancelarNfseRequest><nfseCabecMsg>&lt;cabecalho",
                                      "<nfseDadosMsg>&lt;CancelarNfseEnvio"}}},
      }));
}

}  // namespace
}  // namespace nfse
