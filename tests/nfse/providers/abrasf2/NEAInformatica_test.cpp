#include "nfse/providers/abrasf2/NEAInformatica.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// The message in CDATA; the reply's "outputXML" read whole, holding the
// answer's children; "|" in a note text reads as a line break.
const testnfse::TCasoDialeto kNEA{
    .Pasta = "neainformatica",
    .Provedor = "NEAInformatica",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderNEAInformatica200",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(NEAInformatica, kNEA)

testnfse::TLinhaOperacao LinhaNEA(TOperacaoDialeto o, const std::string& op, const std::string& pedido,
                                  const std::string& mensagem = {}) {
  return {.Operacao = o,
          .Acao = "",
          .Trecho = "<nfse:" + op + "><" + pedido + "><![CDATA[<" + mensagem,
          .Resposta = "<ns2:" + op + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>{conteudo}</outputXML></ns2:" +
                      op + "Response>"};
}

// The request element of the range and RPS consults is named unlike their
// messages.
TEST(DialetoNEAInformatica, Operacoes) {
  using O = TOperacaoDialeto;
  testnfse::TestarOperacoes(
      kNEA, {LinhaNEA(O::LoteAssincrono, "RecepcionarLoteRps", "EnviarLoteRpsEnvio"),
             LinhaNEA(O::LoteSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio"),
             LinhaNEA(O::Unitario, "GerarNfse", "GerarNfseEnvio"),
             LinhaNEA(O::ConsultaLote, "ConsultarLoteRps", "ConsultarLoteRpsEnvio"),
             LinhaNEA(O::ConsultaRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", "ConsultarNfseRpsEnvio"),
             LinhaNEA(O::Faixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaEnvio", "ConsultarNfseFaixaEnvio"),
             LinhaNEA(O::ServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
             LinhaNEA(O::Cancelamento, "CancelarNfse", "CancelarNfseEnvio"),
             LinhaNEA(O::Substituicao, "SubstituirNfse", "SubstituirNfseEnvio")});
}

TEST(DialetoNEAInformatica, Falhas) {
  testnfse::TestarFalhas(kNEA, {.Operacao = TOperacaoDialeto::ServicoTomado, .Acao = ""});
}

}  // namespace
}  // namespace nfse
