#include "nfse/providers/abrasf2/Fisco.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

constexpr const char* kProducao = "http://ns.teste/fisco/ServicosNFSEAbrasf.asmx";
constexpr const char* kHomologacao = "http://ns.teste/fisco/ServicosNFSEAbrasfHomologacao.asmx";

// SOAP 1.2 (the action in the content type), the message in CDATA without
// the ABRASF namespace and without header; dates of the reply DD/MM/YYYY.
const testnfse::TCasoDialeto kFisco{
    .Pasta = "fisco",
    .Provedor = "Fisco",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderFisco203",
    .Acao = std::string(kProducao) + "/consultarNfseServicoTomado",
    .NameSpace = std::string("xmlns:nfse=\"") + kProducao + "\"",
    .SecaoExtra = std::string("ProNameSpace=") + kProducao + "\nHomNameSpace=" + kHomologacao + "\n",
    .Soap12 = true,
};

NFSE_TESTES_DIALETO(Fisco, kFisco)

testnfse::TOperacaoDialeto LinhaFisco(TMetodo o, const std::string& op, const std::string& elemento = {}) {
  return {.Metodo = o,
          .Acao = std::string(kProducao) + "/" + op,
          .Trechos = {"<nfse:" + op + "><nfse:xml><![CDATA[<"},
          .Modelo = "<" + op + "Response xmlns=\"" + kProducao + "\"><" + op + "Result>{escapada}</" + op + "Result></" + op +
                      "Response>",
          .ElementoResposta = elemento,
          .Trocas = {{"2024-04-01T10:00:00", "01/04/2024"}, {"2024-04-02T09:30:00", "02/04/2024"}}};
}

// The answers' dates written DD/MM/YYYY; the synchronous batch answers as
// the asynchronous one.
TEST(DialetoFisco, Operacoes) {
  testnfse::TestarOperacoes(
      kFisco,
      {LinhaFisco(TMetodo::tmRecepcionar, "recepcionarLoteRps"),
       LinhaFisco(TMetodo::tmRecepcionarSincrono, "recepcionarLoteRpsSincrono", "EnviarLoteRpsResposta"),
       LinhaFisco(TMetodo::tmGerar, "gerarNfse"), LinhaFisco(TMetodo::tmConsultarLote, "consultarLoteRps"),
       LinhaFisco(TMetodo::tmConsultarNFSePorRps, "consultarNfsePorRps"), LinhaFisco(TMetodo::tmConsultarNFSePorFaixa, "consultarNfsePorFaixa"),
       LinhaFisco(TMetodo::tmConsultarNFSeServicoPrestado, "consultarNfseServicoPrestado"), LinhaFisco(TMetodo::tmCancelarNFSe, "cancelarNfse"),
       LinhaFisco(TMetodo::tmSubstituirNFSe, "substituirNfse")});
}

TEST(DialetoFisco, Falhas) {
  testnfse::TestarFalhas(kFisco, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kFisco.Acao}, .PaginaX999 = true});
}

// In homologation the action and the namespace are the homologation
// service's; no declaration of the ABRASF namespace is left in the message,
// also where it stood on two elements (the cancellation); no SOAPAction
// header.
TEST(DialetoFisco, HomologacaoSemNameSpaceABRASF) {
  testnfse::AmbienteDialeto a(kFisco);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmCancelarNFSe);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, std::string(kHomologacao) + "/cancelarNfse");
  EXPECT_FALSE(q.temSoapActionHeader);
  EXPECT_EQ(q.contentType, "application/soap+xml;action=\"" + std::string(kHomologacao) + "/cancelarNfse\"");
  EXPECT_NE(q.body.find("xmlns:nfse=\"" + std::string(kHomologacao) + "\""), std::string::npos) << q.body;
  EXPECT_NE(q.body.find("<![CDATA[<CancelarNfseEnvio><Pedido><InfPedidoCancelamento Id="), std::string::npos) << q.body;
  EXPECT_EQ(q.body.find("www.abrasf.org.br"), std::string::npos) << q.body;
}

}  // namespace
}  // namespace nfse
