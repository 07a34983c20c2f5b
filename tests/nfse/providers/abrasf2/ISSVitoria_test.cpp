#include "nfse/providers/abrasf2/ISSVitoria.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// The reply's "A31" item, empty, is an alert; note texts keep their "<"
// and ">" through the removal of line breaks.
const testnfse::TCasoDialeto kISSVitoria{
    .Pasta = "issvitoria",
    .Provedor = "ISSVitoria",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderISSVitoria200",
    .Acao = "http://www.abrasf.org.br/nfse.xsd/ConsultarNfseServicoTomado",
    .NameSpace = "<ConsultarNfseServicoTomado xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><mensagemXML>",
};

NFSE_TESTES_DIALETO(ISSVitoria, kISSVitoria)

testnfse::TLinhaOperacao LinhaVitoria(TOperacaoDialeto o, const std::string& op) {
  return {.Operacao = o,
          .Acao = "http://www.abrasf.org.br/nfse.xsd/" + op,
          .Trecho = "<" + op + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><mensagemXML>&lt;",
          .Resposta = "<" + op + "Response xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><" + op + "Result>{escapada}</" + op +
                      "Result></" + op + "Response>"};
}

TEST(DialetoISSVitoria, Operacoes) {
  using O = TOperacaoDialeto;
  testnfse::TestarOperacoes(
      kISSVitoria,
      {LinhaVitoria(O::LoteAssincrono, "RecepcionarLoteRps"), LinhaVitoria(O::LoteSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaVitoria(O::Unitario, "GerarNfse"), LinhaVitoria(O::ConsultaLote, "ConsultarLoteRps"),
       LinhaVitoria(O::ConsultaRps, "ConsultarNfsePorRps"), LinhaVitoria(O::Faixa, "ConsultarNfseFaixa"),
       LinhaVitoria(O::ServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaVitoria(O::Cancelamento, "CancelarNfse"),
       LinhaVitoria(O::Substituicao, "SubstituirNfse")});
}

TEST(DialetoISSVitoria, Falhas) {
  testnfse::TestarFalhas(kISSVitoria, {.Operacao = TOperacaoDialeto::ServicoTomado, .Acao = kISSVitoria.Acao});
}

// Exactly "A31" is an alert, with or without text; "A310" follows the
// "L000" rule; the data version 2.01 reaches the batch, the header keeps
// "2.00".
TEST(DialetoISSVitoria, CodigoA31EVersoes) {
  testnfse::AmbienteDialeto a(kISSVitoria);
  auto& p = dynamic_cast<TVORuNFSeProviderABRASFv2&>(*a.nfse.Provider());
  EXPECT_TRUE(p.VerificarAlerta("A31", "", ""));
  EXPECT_FALSE(p.VerificarErro("A31", "texto", ""));
  EXPECT_FALSE(p.VerificarAlerta("A310", "texto", ""));
  EXPECT_TRUE(p.VerificarErro("A310", "texto", ""));
  EXPECT_TRUE(p.VerificarAlerta("xL000", "texto", ""));
  EXPECT_EQ(a.nfse.Provider()->ConfigWebServices().VersaoDados, "2.01");
  EXPECT_EQ(a.nfse.Provider()->ConfigWebServices().VersaoAtrib, "2.00");
}

}  // namespace
}  // namespace nfse
