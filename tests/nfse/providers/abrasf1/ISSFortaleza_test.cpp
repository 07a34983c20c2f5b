#include "nfse/providers/abrasf1/ISSFortaleza.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

constexpr const char* kSchemas = "http://www.ginfes.com.br";

std::pair<std::string, std::string> Schema(const std::string& arquivo, const std::string& caminho) {
  return {"ISSFortaleza/1.00/" + arquivo, kSchemas + caminho};
}

// The consult, signed and validated against its version-3 schema, in the
// "ns3"/"ns4" prefixes; the header in "Cabecalho" and the message in
// "ConsultarNfseEnvio" of "ns1:ConsultarNfseV3", both escaped. The reply
// arrives in Windows-1252.
const testnfse::TCasoDialeto kISSFortaleza{
    .Pasta = "issfortaleza",
    .Provedor = "ISSFortaleza",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSFortaleza",
    .Acao = "",
    .NameSpace = "<ns1:ConsultarNfseV3 xmlns:ns1=\"http://iss.fortaleza.ce.gov.br\"><Cabecalho>",
    .Schema = "ISSFortaleza/1.00/servico_consultar_nfse_envio_v03.xsd",
    .SchemaNameSpace = std::string(kSchemas) + "/servico_consultar_nfse_envio_v03.xsd",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .OutrosSchemas = {Schema("servico_enviar_lote_rps_envio_v03.xsd", "/servico_enviar_lote_rps_envio_v03.xsd"),
                      Schema("servico_consultar_situacao_lote_rps_envio_v03.xsd",
                             "/servico_consultar_situacao_lote_rps_envio_v03.xsd"),
                      Schema("servico_consultar_lote_rps_envio_v03.xsd", "/servico_consultar_lote_rps_envio_v03.xsd"),
                      Schema("servico_consultar_nfse_rps_envio_v03.xsd", "/servico_consultar_nfse_rps_envio_v03.xsd"),
                      Schema("servico_cancelar_nfse_envio_v02.xsd", "/servico_cancelar_nfse_envio")},
};

NFSE_TESTES_DIALETO(ISSFortaleza, kISSFortaleza)
NFSE_TESTES_FALHAS(ISSFortaleza, kISSFortaleza)
// The cancellation: no "Cabecalho", its own request and reply.
NFSE_TESTES_OPERACOES(ISSFortaleza, kISSFortaleza, testnfse::OperacoesABRASFv1())

}  // namespace
}  // namespace nfse
