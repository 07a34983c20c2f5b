#include "nfse/providers/abrasf2/Siam.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The batch consult only, the message in "tem:param" in the provider's
// namespace; no client certificate.
const testnfse::TCasoDialeto kSiam{
    .Pasta = "siam",
    .Provedor = "Siam",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderSiam200",
    .Acao = "http://tempuri.org/INfse/ConsultarLoteRpsEnvio",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    // The provider's message namespace is the municipality table's.
    .SecaoExtra = "ProXMLNameSpace=http://www.siam.test/siam/nfse.xsd\n",
    .SchemaNameSpace = "http://www.siam.test/siam/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Lote,
    .CertificadoCliente = false,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(Siam, kSiam)
NFSE_TESTES_FALHAS(Siam, kSiam)


// Without the namespace in the municipality table the messages carry none:
// no namespace is made up.
TEST(Siam, SemNameSpaceNaTabelaNenhumInventado) {
  testnfse::TCasoDialeto c = kSiam;
  c.SecaoExtra.clear();
  c.SchemaNameSpace.clear();
  testnfse::AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string& corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<tem:param>&lt;ConsultarLoteRpsEnvio"), std::string::npos) << corpo;
  EXPECT_EQ(corpo.find("ConsultarLoteRpsEnvio xmlns"), std::string::npos) << corpo;
}

TEST(Siam, OutrasOperacoes) {
  using enum TMetodo;
  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = tmRecepcionarSincrono,
       .Acao = "http://tempuri.org/INfse/EnviarLoteRpsSincronoEnvio",
       .Trechos = {"<tem:EnviarLoteRpsSincronoEnvio><tem:param>&lt;EnviarLoteRpsSincronoEnvio xmlns="
                   "\"http://www.siam.test/siam/nfse.xsd\""}},
      {.Metodo = tmCancelarNFSe,
       .Acao = "http://tempuri.org/INfse/CancelarNfseEnvio",
       .Trechos = {"<tem:CancelarNfseEnvio><tem:param>&lt;CancelarNfseEnvio"}}};
  testnfse::TestarOperacoes(kSiam, ops,
                            testnfse::EmbrulhoResposta({"return", "outputXML"}, testnfse::TFormaResposta::Xml));
}

}  // namespace
}  // namespace nfse
