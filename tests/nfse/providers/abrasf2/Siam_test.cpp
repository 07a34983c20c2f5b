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


// Without the namespace in the municipality table no namespace is made up
// and no message goes without it: the consult is refused before sending,
// naming the value.
TEST(Siam, SemNameSpaceNaTabelaNenhumInventado) {
  testnfse::TCasoDialeto c = kSiam;
  c.SecaoExtra.clear();
  c.SchemaNameSpace.clear();
  testnfse::AmbienteDialeto a(c);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  const TNFSeWebserviceResponse& r = a.RespostaDaConsulta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao,
            "Erro de Conexão: Não informado \"ProXMLNameSpace\" na tabela de municípios para Cidade Teste/SP (IBGE "
            "9999101): o pedido precisa desse namespace e não foi enviado.");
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
