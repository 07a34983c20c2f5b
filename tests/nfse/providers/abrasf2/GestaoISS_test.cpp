#include "nfse/providers/abrasf2/GestaoISS.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kGestaoISS{
    .Pasta = "gestaoiss",
    .Provedor = "GestaoISS",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderGestaoISS202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

// The reply's blanks and line breaks between tags go; the "2.02" header
// goes with every operation.
NFSE_TESTES_DIALETO(GestaoISS, kGestaoISS)

TEST(DialetoGestaoISS, Operacoes) { testnfse::TestarOperacoes(kGestaoISS, testnfse::LinhasPadraoABRASFv2()); }

TEST(DialetoGestaoISS, Falhas) {
  testnfse::TestarFalhas(kGestaoISS, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kGestaoISS.Acao}, .PaginaX999 = true});
}

// The issue and its RPS, the batch, the cancellation and both parts of a
// substitution are signed; the consults are not.
TEST(DialetoGestaoISS, Assinaturas) {
  testnfse::AmbienteDialeto a(kGestaoISS);
  const TConfigAssinar& s = a.nfse.Provider()->ConfigAssinar();
  EXPECT_TRUE(s.Rps && s.LoteRps && s.CancelarNFSe && s.RpsGerarNFSe && s.RpsSubstituirNFSe && s.SubstituirNFSe);
  EXPECT_FALSE(s.ConsultarNFSeServicoTomado || s.ConsultarNFSeServicoPrestado || s.ConsultarNFSePorFaixa ||
               s.ConsultarLote || s.ConsultarNFSeRps);
}

}  // namespace
}  // namespace nfse
