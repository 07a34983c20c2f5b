/*
 * Runs the shared dialect suite against the SigCorp 2.04 provider, then checks how the row's
 * Params and ProSoapAction shape each services-taken request. kSigCorp describes the provider case
 * to NFSE_TESTES_DIALETO. FormasPorSubVersao builds a municipality row for each case, configures a
 * component for it, answers with an empty reply, runs the consult and compares the sent action,
 * the "ws" declaration and the start of the SOAP body.
 */
#include "nfse/providers/SigCorp.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kSigCorp{
    .Pasta = "sigcorp",
    .Provedor = "SigCorp",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSigCorp204",
    .Acao = "#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"\"",
};

NFSE_TESTES_DIALETO(SigCorp, kSigCorp)

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// "SubVersao:1" sends the escaped header and message in "ws:<op>Request";
// other values send the CDATA form. The actions take the table's SOAP
// action when it has one, else its namespace, and the "ws" declaration is
// always the namespace.
TEST(SigCorp204, FormasPorSubVersao) {
  // params is the row's Params, soapAction its ProSoapAction (empty for none), acao the action the
  // request must carry, and inicio the text expected right after "<soapenv:Body>".
  struct Caso {
    std::string params, soapAction, acao, inicio;
  };
  for (const Caso& c : {Caso{"SubVersao:1", "", "http://sig.test/ws#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomadoRequest><nfseCabecMsg>&lt;cabecalho versao=\"2.04\""},
                        Caso{"SubVersao:2", "", "http://sig.test/ws#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomado><xml><![CDATA[<ConsultarNfseServicoTomadoEnvio"},
                        Caso{"SubVersao:x", "http://acao.test/", "http://acao.test/#ConsultarNfseServicoTomado",
                             "<ws:ConsultarNfseServicoTomado><xml><![CDATA["}}) {
    SCOPED_TRACE(c.params);
    // A new environment for each case keeps the request list to this case's single request.
    testnfse::AmbienteDialeto a(kSigCorp);
    testnfse::GravarTabelaMunicipios(a.home.path(),
                                     "[9999101]\nNome=A\nUF=SP\nProvedor=SigCorp\nVersao=2.04\nParams=" + c.params +
                                         "\nProRecepcionar=" + a.servico.Url("/ws") +
                                         "\nProNameSpace=http://sig.test/ws\nProSoapAction=" + c.soapAction + "\n");
    TVORuNFSe nfse;
    a.Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    // The reply is registered under the expected action.
    a.servico.Responder("/ws", c.acao, fakes::FakeNFSe::Vazia());
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto q = a.servico.Requisicoes()[0];
    EXPECT_EQ(q.acao, c.acao);
    EXPECT_NE(q.body.find("xmlns:ws=\"http://sig.test/ws\""), std::string::npos) << q.body;
    EXPECT_NE(q.body.find("<soapenv:Body>" + c.inicio), std::string::npos) << q.body;
  }
}

}  // namespace
}  // namespace nfse
