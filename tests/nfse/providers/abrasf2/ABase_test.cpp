#include "nfse/providers/abrasf2/ABase.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// Operations of the service's own names ("nfs:ConsultaNfseRps" ...) in its
// namespace, without the client certificate; only the asynchronous batch,
// the batch and by-RPS consults and the cancellation are bound.
const testnfse::TCasoDialeto kABase{
    .Pasta = "abase",
    .Provedor = "ABase",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderABase201",
    .Acao = "http://ns.teste/abase/NFSeWS/ConsultaNfseRps",
    .NameSpace = "<nfs:ConsultaNfseRps xmlns:nfs=\"http://ns.teste/abase/NFSeWS\"><nfs:nfseCabecMsg>",
    .SecaoExtra = "ProNameSpace=http://ns.teste/abase/NFSeWS\nHomNameSpace=http://ns.teste/abase/NFSeWS\n"
                  "ProXMLNameSpace=http://ns.teste/abase/nfse.xsd\nHomXMLNameSpace=http://ns.teste/abase/nfse.xsd\n",
    .SchemaNameSpace = "http://ns.teste/abase/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .CertificadoCliente = false,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(ABase, kABase)
NFSE_TESTES_FALHAS(ABase, kABase, {.SempreX999 = true})

// The service's name of an operation.
std::string Nome(TMetodo m) {
  switch (m) {
    case TMetodo::tmConsultarLote: return "ConsultaLoteRps";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultaNfseRps";
    case TMetodo::tmCancelarNFSe: return "CancelaNfse";
    default: return "RecepcionarLoteRps";
  }
}

TEST(ABase, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (TMetodo m : {TMetodo::tmRecepcionar, TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorRps,
                    TMetodo::tmCancelarNFSe})
    ops.push_back({.Metodo = m,
                   .Acao = "http://ns.teste/abase/NFSeWS/" + Nome(m),
                   .Trechos = {"<nfs:" + Nome(m) + " xmlns:nfs=\"http://ns.teste/abase/NFSeWS\"><nfs:nfseCabecMsg>"
                               "&lt;cabecalho versao=\"2.01\" xmlns=\"http://ns.teste/abase/nfse.xsd\"&gt;"}});
  // Each RPS and the batch signed.
  ops[0].Trechos.push_back("&lt;/Signature&gt;&lt;/Rps&gt;");
  ops[0].Trechos.push_back("&lt;/Signature&gt;&lt;/EnviarLoteRpsEnvio&gt;");
  testnfse::TestarOperacoes(kABase, ops, [](TMetodo m, const std::string& resposta) {
    return testnfse::EmbrulhoResposta({Nome(m) + "Result"})(m, resposta);
  });
}

// The consult by RPS reads the cancellation itself; a note not yet in the
// list (no "IdentificacaoRps" in "InfNfse") becomes a new one; a
// cancellation without its confirmation leaves the situation untold.
TEST(ABase, ConsultaPorRps) {
  struct Caso {
    std::string nome, cancelamento, situacao;
  };
  for (const Caso& c : {Caso{"confirmada", "<NfseCancelamento><Confirmacao><DataHora>2024-03-10T11:00:00</DataHora>"
                                           "</Confirmacao></NfseCancelamento>", "Nota Cancelada"},
                        Caso{"sem data", "<NfseCancelamento><ConfirmacaoCancelamento><DataHora></DataHora>"
                                         "</ConfirmacaoCancelamento></NfseCancelamento>", ""},
                        Caso{"sem confirmação", "<NfseCancelamento/>", ""}}) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kABase);
    const std::string nota = platform::ReplaceAll(testnfse::NotaAbrasf2("300"), "</CompNfse>", c.cancelamento + "</CompNfse>");
    a.servico.Responder("/ws", "", testnfse::EmbrulhoResposta({"ConsultaNfseRpsResult"})(
                                       TMetodo::tmConsultarNFSePorRps,
                                       testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSePorRps, nota)));
    a.nfse.ConsultarNFSePorRps("7", "A", "1");
    const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
    EXPECT_TRUE(r.Sucesso);
    EXPECT_EQ(r.DescSituacao, c.situacao);
    EXPECT_EQ(r.NumeroNota, "300");
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "300");
  }
}

}  // namespace
}  // namespace nfse
