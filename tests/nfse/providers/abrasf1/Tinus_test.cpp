/*
 * Checks the Tinus provider's three versions against a fake SOAP service, one case record each
 * fixing the action, namespace and schema of the period consult. The 1.00 case also runs the
 * failure tests and a per-operation check of actions, request pieces and reply wrapping. A
 * homologation test runs all three cases, switches the environment and inspects the one request
 * each sends.
 */
#include "nfse/providers/abrasf1/Tinus.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period, the message as XML in "tin:ConsultarNfse":
// 1.00 names its root "Arg", 1.01 keeps "ConsultarNfseEnvio", 1.02 speaks
// the ABRASF 2 namespace.
const testnfse::TCasoDialeto kTinus100{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderTinus",
    .Acao = "http://www.tinus.com.br/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.tinus.com.br\"",
    .Schema = "Tinus/1.00/nfsetinus.xsd",
    .SchemaNameSpace = "http://www.tinus.com.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
// Each version is registered under its own test name, so a failure in one version's shared checks
// is reported apart from the others.
NFSE_TESTES_DIALETO(Tinus100, kTinus100)

const testnfse::TCasoDialeto kTinus101{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.01",
    .Classe = "TVORuNFSeProviderTinus",
    .Acao = "http://www.tinus.com.br/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.tinus.com.br\"",
    .Schema = "Tinus/1.01/nfsetinus.xsd",
    .SchemaNameSpace = "http://www.tinus.com.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-101.xml",
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Tinus101, kTinus101)

const testnfse::TCasoDialeto kTinus102{
    .Pasta = "tinus",
    .Provedor = "Tinus",
    .Versao = "1.02",
    .Classe = "TVORuNFSeProviderTinus102",
    .Acao = "http://www.abrasf.org.br/nfse.xsd/WSNFSE.ConsultarNfse.ConsultarNfse",
    .NameSpace = "xmlns:tin=\"http://www.abrasf.org.br/nfse.xsd\"",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Envio = "envio-periodo-102.xml",
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Tinus102, kTinus102)

NFSE_TESTES_FALHAS(Tinus100, kTinus100)

// Each operation "tin:<op>" with the action "<prefix><op>.<op>", the answer
// as the children of "<op>Result". In 1.00 every message's root is "Arg".
TEST(DialetoTinus100, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  auto ligacao = [](const std::string& op, std::vector<std::string> pedido) {
    return TLigacaoOperacao{.Acao = "http://www.tinus.com.br/WSNFSE." + op + "." + op,
                           .Envolver =
                               [op](const std::string& r) {
                                 // For op "CancelarNfse" a reply becomes "<CancelarNfseResponse
                                 // xmlns=...><CancelarNfseResult>" plus what ConteudoDaRaiz gives,
                                 // then the two closing tags. The outer root is dropped, so the
                                 // reply sits one level below "Result".
                                 return "<" + op + "Response xmlns=\"http://www.tinus.com.br\"><" + op + "Result>" +
                                        testnfse::ConteudoDaRaiz(r) + "</" + op + "Result></" + op + "Response>";
                               },
                           .Trechos = std::move(pedido)};
  };
  // Only the batch and the cancellation must carry a "<Signature". The batch must also hold
  // "Lote_7" and close "Arg" inside the operation element. The three consults are only checked for
  // opening an "Arg" root.
  testnfse::TestarOperacoes(
      kTinus100,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar,
           ligacao("RecepcionarLoteRps", {"<tin:RecepcionarLoteRps><Arg xmlns=\"http://www.tinus.com.br\">",
                                          "<LoteRps id=\"Lote_7\">", "<Signature", "</Arg></tin:RecepcionarLoteRps>"})},
          {TMetodo::tmConsultarSituacao, ligacao("ConsultarSituacaoLoteRps", {"<tin:ConsultarSituacaoLoteRps><Arg "})},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", {"<tin:ConsultarLoteRps><Arg "})},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNfsePorRps", {"<tin:ConsultarNfsePorRps><Arg "})},
          {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", {"<tin:CancelarNfse><Arg ", "<Signature", "</Arg>"})},
      }));
}

// In homologation 1.00 and 1.01 declare the homologation host, in the
// envelope and in the message, and keep the production host in the SOAP
// action; 1.02 keeps the ABRASF 2 namespace in both environments.
TEST(DialetoTinus, Homologacao) {
  for (const testnfse::TCasoDialeto* c : {&kTinus100, &kTinus101, &kTinus102}) {
    SCOPED_TRACE(c->Versao);
    testnfse::AmbienteDialeto a(*c);
    a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    // The "<r/>" reply only has to be a valid envelope, since the test looks at the request alone.
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<r/>"));
    a.Consultar();
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const auto req = a.servico.Requisicoes()[0];
    EXPECT_EQ(req.acao, c->Acao);
    // For 1.02 both prefixed and default namespaces must be the ABRASF 2 one. For 1.00 and 1.01
    // they must be the homologation host "www2.tinus.com.br".
    const bool abrasf2 = c->Versao == "1.02";
    const std::string ns = abrasf2 ? "http://www.abrasf.org.br/nfse.xsd" : "http://www2.tinus.com.br";
    EXPECT_NE(req.body.find("xmlns:tin=\"" + ns + "\""), std::string::npos) << req.body;
    EXPECT_NE(req.body.find("xmlns=\"" + ns + "\""), std::string::npos) << req.body;
    EXPECT_EQ(req.body.find("www.tinus"), std::string::npos) << req.body;
  }
}

}  // namespace
}  // namespace nfse
