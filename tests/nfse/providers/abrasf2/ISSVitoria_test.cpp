/*
 * Tests the ISSVitoria ABRASF 2.00 dialect with the shared harness. Each operation row expects a
 * SOAP action made of the ABRASF xsd URL and the operation name. The row also expects the
 * operation element in that default namespace, holding mensagemXML that begins with escaped
 * markup. Replies are built from a template that puts the escaped answer inside the operation's
 * Result element. A direct provider test checks the "A31" and "L000" code rules and the split
 * between the data version and the header version.
 */
#include "nfse/providers/abrasf2/ISSVitoria.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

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

testnfse::TOperacaoDialeto LinhaVitoria(TMetodo o, const std::string& op) {
  return {.Metodo = o,
          .Acao = "http://www.abrasf.org.br/nfse.xsd/" + op,
          .Trechos = {"<" + op + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><mensagemXML>&lt;"},
          .Modelo = "<" + op + "Response xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><" + op + "Result>{escapada}</" + op +
                      "Result></" + op + "Response>"};
}

TEST(DialetoISSVitoria, Operacoes) {
  // The nine rows cover every operation except the service-taken consult, which the failure test
  // and the case record cover.
  testnfse::TestarOperacoes(
      kISSVitoria,
      {LinhaVitoria(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaVitoria(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaVitoria(TMetodo::tmGerar, "GerarNfse"), LinhaVitoria(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
       LinhaVitoria(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"), LinhaVitoria(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa"),
       LinhaVitoria(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaVitoria(TMetodo::tmCancelarNFSe, "CancelarNfse"),
       LinhaVitoria(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
}

TEST(DialetoISSVitoria, Falhas) {
  testnfse::TestarFalhas(kISSVitoria, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kISSVitoria.Acao}, .PaginaX999 = true});
}

// Exactly "A31" is an alert, with or without text; "A310" follows the
// "L000" rule; the data version 2.01 reaches the batch, the header keeps
// "2.00".
TEST(DialetoISSVitoria, CodigoA31EVersoes) {
  testnfse::AmbienteDialeto a(kISSVitoria);
  // The reference dynamic_cast throws std::bad_cast if the provider is not an ABRASF v2 provider.
  // That base is needed to reach VerificarAlerta and VerificarErro.
  auto& p = dynamic_cast<TVORuNFSeProviderABRASFv2&>(*a.nfse.Provider());
  EXPECT_TRUE(p.VerificarAlerta("A31", "", ""));
  EXPECT_FALSE(p.VerificarErro("A31", "texto", ""));
  EXPECT_FALSE(p.VerificarAlerta("A310", "texto", ""));
  EXPECT_TRUE(p.VerificarErro("A310", "texto", ""));
  // A prefix before "L000" still counts as an alert, so that rule is not an exact match on the
  // code.
  EXPECT_TRUE(p.VerificarAlerta("xL000", "texto", ""));
  EXPECT_EQ(a.nfse.Provider()->ConfigWebServices().VersaoDados, "2.01");
  // VersaoAtrib stays "2.00" while VersaoDados is "2.01".
  EXPECT_EQ(a.nfse.Provider()->ConfigWebServices().VersaoAtrib, "2.00");
}

}  // namespace
}  // namespace nfse
