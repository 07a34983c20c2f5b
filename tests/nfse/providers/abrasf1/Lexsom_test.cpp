#include "nfse/providers/abrasf1/Lexsom.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace abrasf1_Lexsom_test {

// The notes issued in a period: the message as XML in "xml" of
// "ConsultaNFSE"; the answer comes back as elements.
const testnfse::TCasoDialeto kLexsom{
    .Pasta = "lexsom",
    .Provedor = "Lexsom",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderLexsom",
    .Acao = "http://tempuri.org/ConsultaNFSE",
    .NameSpace = "<ConsultaNFSE xmlns=\"http://tempuri.org/\">",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Lexsom, kLexsom)

NFSE_TESTES_FALHAS(Lexsom, kLexsom)

// The answer as elements in the operation's result element.
std::function<std::string(const std::string&)> Resultado(const std::string& op) {
  return testnfse::Entre("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result>",
                         "</" + op + "Result></" + op + "Response>", false);
}

// Each operation under its own name, the message as XML in "xml"; the batch
// and the cancellation signed.
TEST(DialetoLexsom, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  auto ligacao = [](const std::string& op, std::vector<std::string> pedido) {
    return TLigacaoOperacao{.Acao = "http://tempuri.org/" + op, .Envolver = Resultado(op), .Trechos = std::move(pedido)};
  };
  testnfse::TestarOperacoes(
      kLexsom,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar, ligacao("RecebeLoteRPS", {"<RecebeLoteRPS xmlns=\"http://tempuri.org/\"><xml>"
                                                             "<EnviarLoteRpsEnvio",
                                                             "<LoteRps id=\"Lote_7\">", "<Signature",
                                                             "</EnviarLoteRpsEnvio></xml></RecebeLoteRPS>"})},
          {TMetodo::tmConsultarSituacao, ligacao("ConsultarSituacaoLoteRPS", {"<xml><ConsultarSituacaoLoteRpsEnvio"})},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRPS", {"<xml><ConsultarLoteRpsEnvio"})},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNFSEPorRPS", {"<xml><ConsultarNfseRpsEnvio"})},
          {TMetodo::tmCancelarNFSe,
           ligacao("CancelamentoNFSE", {"<xml><CancelarNfseEnvio", "<InfPedidoCancelamento id=\"Canc_", "<Signature"})},
      }));
}

// An answer the service escaped inside the result element is not read as
// elements: the consult finds no list (and reads nothing else).
TEST(DialetoLexsom, RespostaEscapadaNaoViraElementos) {
  testnfse::AmbienteDialeto a(kLexsom);
  a.servico.Responder("/ws", kLexsom.Acao,
                      fakes::FakeNFSe::Soap11(Resultado("ConsultaNFSE")(
                          nfse::mensagem::Escapar(testnfse::RespostaABRASFv1(TMetodo::tmConsultarLote)))));
  a.Consultar();
  EXPECT_EQ(testnfse::Linhas(a.Resposta().Erros),
            std::vector<std::string>{"X202: Lista de NFSe não encontrada! (ListaNfse)"});
}

}  // namespace abrasf1_Lexsom_test
}  // namespace
}  // namespace nfse
