#include "nfse/providers/abrasf2/Link3.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// Named by no municipality of the embedded table: reached through the
// table the tests write in the application folder.
const testnfse::TCasoDialeto kLink3{
    .Pasta = "link3",
    .Provedor = "Link3",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderLink3200",
    .Acao = "consultarNfseServicoTomado",
    .NameSpace = "xmlns:tns=\"http://ws.link3.com.br/\"",
};

NFSE_TESTES_DIALETO(Link3, kLink3)

testnfse::TLinhaOperacao LinhaLink3(TOperacaoDialeto o, const std::string& op, const std::string& elemento = {}) {
  return {.Operacao = o,
          .Acao = op,
          .Trecho = "<tns:" + op + ">&lt;",
          .Resposta = "<ns2:" + op + "Response xmlns:ns2=\"http://ws.link3.com.br/\"><return><outputXML>{resposta}"
                      "</outputXML></return></ns2:" + op + "Response>",
          .ElementoResposta = elemento};
}

TEST(DialetoLink3, Operacoes) {
  using O = TOperacaoDialeto;
  testnfse::TestarOperacoes(
      kLink3, {LinhaLink3(O::LoteAssincrono, "recepcionarLoteRps"), LinhaLink3(O::LoteSincrono, "recepcionarLoteRpsSincrono"),
               LinhaLink3(O::Unitario, "gerarNfse"), LinhaLink3(O::ConsultaLote, "consultarLoteRps"),
               LinhaLink3(O::ConsultaRps, "consultarNfsePorRps"),
               LinhaLink3(O::Faixa, "consultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"),
               LinhaLink3(O::ServicoPrestado, "consultarNfseServicoPrestado"), LinhaLink3(O::Cancelamento, "cancelarNfse"),
               LinhaLink3(O::Substituicao, "substituirNfse")});
}

TEST(DialetoLink3, Falhas) {
  testnfse::TestarFalhas(kLink3, {.Operacao = TOperacaoDialeto::ServicoTomado, .Acao = kLink3.Acao});
}

// An answer sent as escaped text inside "return" is taken as it is: the
// "return" element, which holds no note.
TEST(DialetoLink3, RespostaEscapadaFicaTexto) {
  testnfse::AmbienteDialeto a(kLink3);
  a.servico.Responder("/ws", kLink3.Acao,
                      fakes::FakeNFSe::Soap11("<ns2:consultarNfseServicoTomadoResponse xmlns:ns2=\"http://ws.link3.com.br/\"><return>" +
                                              EscaparTextoXml(testnfse::RespostaPadrao(TOperacaoDialeto::ServicoTomado)) +
                                              "</return></ns2:consultarNfseServicoTomadoResponse>"));
  a.Consultar();
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

}  // namespace
}  // namespace nfse
