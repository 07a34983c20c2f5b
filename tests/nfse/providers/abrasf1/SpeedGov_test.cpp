/*
 * Tests the 1.00 layout through the shared dialect and failure suites and then per operation. The
 * per-operation test checks that each message is escaped in parameters after the fixed header and
 * validated against the schema file named for it. Building the bindings also extends a copy of the
 * case with each message's schema. For that reason every binding must exist before the case is
 * handed to TestarOperacoes.
 */
#include "nfse/providers/abrasf1/SpeedGov.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// The notes issued in a period: "p:ConsultarNfseEnvio" with "p1:" typed
// elements, escaped in "parameters" behind the fixed header in "header",
// validated against its own schema file.
const testnfse::TCasoDialeto kSpeedGov{
    .Pasta = "speedgov",
    .Provedor = "SpeedGov",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSpeedGov",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"",
    .Schema = "SpeedGov/1.00/consultar_nfse_envio_v1.xsd",
    .SchemaNameSpace = "http://ws.speedgov.com.br/consultar_nfse_envio_v1.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(SpeedGov, kSpeedGov)

NFSE_TESTES_FALHAS(SpeedGov, kSpeedGov)

// Each message in its own namespace under "p:", typed elements under "p1:",
// validated against its own schema file; the batch's answer named after
// its operation.
TEST(DialetoSpeedGov, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // The extra schemas are collected in this copy, which ligacao appends to by reference, so
  // kSpeedGov itself stays unchanged.
  testnfse::TCasoDialeto caso = kSpeedGov;
  auto ligacao = [&caso](const std::string& op, const std::string& raiz, const std::string& arquivo,
                         const std::string& resposta = {}) {
    // The message namespace is the provider's namespace joined by "/" to the schema file name. The
    // same file and namespace are registered in OutrosSchemas, so each message has its own schema
    // entry.
    const std::string ns = std::string(TVORuNFSeProviderSpeedGov::kNameSpaceSpeedGov) + "/" + arquivo;
    caso.OutrosSchemas.emplace_back("SpeedGov/1.00/" + arquivo, ns);
    auto envolver = testnfse::Entre("<ns2:" + op +
                                        "Response xmlns:ns2=\"http://www.abrasf.org.br/ABRASF/arquivos/"
                                        "nfse.xsd\"><return>",
                                    "</return></ns2:" + op + "Response>");
    return TLigacaoOperacao{
        .Envolver =
            [envolver, resposta](const std::string& r) {
              // When a reply name is given, the harness's EnviarLoteRpsResposta is renamed before
              // wrapping, so the batch reply arrives as RecepcionarLoteRpsResposta; every other
              // operation passes the reply through unchanged.
              return envolver(resposta.empty() ? r : platform::ReplaceAll(r, "EnviarLoteRpsResposta", resposta));
            },
        .Trechos = {"<nfse:" + op + "><header>&lt;p:cabecalho versao=\"1\"",
                   "<parameters>&lt;p:" + raiz + " xmlns:p=\"" + ns + "\""}};
  };
  // All five calls to ligacao run here and fill caso.OutrosSchemas before caso reaches
  // TestarOperacoes below.
  const auto operacoes = testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar, ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio", "enviar_lote_rps_envio_v1.xsd",
                                           "RecepcionarLoteRpsResposta")},
          {TMetodo::tmConsultarSituacao, ligacao("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsEnvio",
                                                 "consultar_situacao_lote_rps_envio_v1.xsd")},
          {TMetodo::tmConsultarLote,
           ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio", "consultar_lote_rps_envio_v1.xsd")},
          {TMetodo::tmConsultarNFSePorRps,
           ligacao("ConsultarNfsePorRps", "ConsultarNfseRpsEnvio", "consultar_nfse_rps_envio_v1.xsd")},
          {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio", "cancelar_nfse_envio_v1.xsd")},
  });
  testnfse::TestarOperacoes(caso, operacoes);
}

}  // namespace
}  // namespace nfse
