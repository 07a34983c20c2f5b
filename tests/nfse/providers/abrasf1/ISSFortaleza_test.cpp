#include "nfse/providers/abrasf1/ISSFortaleza.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_ISSFortaleza_test {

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
    .NameSpace = "<ns1:ConsultarNfseV3 xmlns:ns1=\"http://producao.issfortaleza.com.br\"><Cabecalho>",
    // The production value of Fortaleza's row; the homologation one a test's.
    .SecaoExtra = "ProNameSpace=http://producao.issfortaleza.com.br\nHomNameSpace=http://ns.teste/fortaleza-homologacao\n",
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

// The names of the cancellation's signed element are the dialect table's,
// none set in code.
class ISSFortalezaComTabela : public TVORuNFSeProviderISSFortaleza {
 public:
  using TVORuNFSeProviderISSFortaleza::TVORuNFSeProviderISSFortaleza;
  using TVORuNFSeProviderISSFortaleza::Dialeto;
};
TEST(ISSFortaleza, CancelamentoNaTabela) {
  testnfse::TCasoDialeto c = kISSFortaleza;
  c.Criador = &CriadorDeProvedor<ISSFortalezaComTabela>;
  testnfse::AmbienteDialeto a(c);
  const auto* provedor = dynamic_cast<ISSFortalezaComTabela*>(a.nfse.Provider().get());
  ASSERT_TRUE(provedor);
  bool naTabela = false;
  for (const TElementoMensagem& e : provedor->Dialeto().Elementos)
    naTabela = naTabela || (e.Elemento == &TConfigMsgDados::CancelarNFSe && e.InfElemento == "Prestador" &&
                            e.DocElemento == "CancelarNfseEnvio");
  EXPECT_TRUE(naTabela);
  const TDocElement& cancelamento = a.nfse.Provider()->ConfigMsgDados().CancelarNFSe;
  EXPECT_EQ(cancelamento.InfElemento + "|" + cancelamento.DocElemento, "Prestador|CancelarNfseEnvio");
}

// Fortaleza is the provider's municipality in the embedded table: requests
// validated, the cancellation signed at "Prestador".
TEST(ISSFortaleza, Fortaleza) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(2304400);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderISSFortaleza");
  EXPECT_TRUE(c.Provider()->ConfigSchemas().Validar);
  EXPECT_EQ(c.Provider()->ConfigMsgDados().CancelarNFSe.InfElemento, "Prestador");
  EXPECT_EQ(c.Provider()->ConfigMsgDados().CancelarNFSe.DocElemento, "CancelarNfseEnvio");
}

// The "ns1" namespace follows the environment in use.
TEST(ISSFortaleza, NamespaceDoAmbiente) {
  EXPECT_NE(testnfse::CorpoEmHomologacao(kISSFortaleza)
                .find("<ns1:ConsultarNfseV3 xmlns:ns1=\"http://ns.teste/fortaleza-homologacao\">"),
            std::string::npos);
}

// A cancellation needs the NFS-e number only ("X108", nothing sent); a
// reply without "Sucesso" stores "False".
TEST(ISSFortaleza, Cancelamento) {
  testnfse::AmbienteDialeto a(kISSFortaleza);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento pedido;
  a.nfse.CancelarNFSe(pedido);
  ASSERT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X108");
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  a.servico.Responder(
      "/ws", "",
      fakes::FakeNFSe::Soap11("<ns2:CancelarNfseResposta xmlns:ns2=\"http://producao.issfortaleza.com.br\">"
                              "&lt;CancelarNfseResposta&gt;&lt;DataHora&gt;2024-04-01T10:05:00&lt;/DataHora"
                              "&gt;&lt;/CancelarNfseResposta&gt;</ns2:CancelarNfseResposta>"));
  pedido.NumeroNFSe = "7001";
  a.nfse.CancelarNFSe(pedido);
  const TNFSeCancelaNFSeResponse& r = a.nfse.WebService().CancelaNFSe;
  EXPECT_EQ(r.Erros.Count(), 0);
  EXPECT_EQ(r.RetCancelamento.Sucesso, "False");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.RetCancelamento.DataHora), "2024-04-01 10:05");
}

}  // namespace abrasf1_ISSFortaleza_test
}  // namespace
}  // namespace nfse
