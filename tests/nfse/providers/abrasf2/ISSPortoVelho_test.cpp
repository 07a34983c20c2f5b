/*
 * Tests the ISSPortoVelho ABRASF 2.00 dialect through the shared dialect harness. A case record
 * gives the harness its folder, provider, class, SOAP action and namespace. The standard ABRASF v2
 * operation rows and the failure cases then run against that record. A further test checks the
 * service's own special-tax-regime codes in both directions. It also checks that a consult reply's
 * code reaches the returned note.
 */
#include "nfse/providers/abrasf2/ISSPortoVelho.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Named by no municipality of the embedded table: reached through the
// table the tests write in the application folder.
const testnfse::TCasoDialeto kISSPortoVelho{
    .Pasta = "issportovelho",
    .Provedor = "ISSPortoVelho",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderISSPortoVelho200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(ISSPortoVelho, kISSPortoVelho)

TEST(DialetoISSPortoVelho, Operacoes) { testnfse::TestarOperacoes(kISSPortoVelho, testnfse::LinhasPadraoABRASFv2()); }

TEST(DialetoISSPortoVelho, Falhas) {
  // Failures are exercised on the service-taken consult, whose action is the case's own, with the
  // PaginaX999 option on.
  testnfse::TestarFalhas(kISSPortoVelho, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kISSPortoVelho.Acao}, .PaginaX999 = true});
}

// The service's own codes of the special tax regime, both ways, and the
// regime of a returned note read with them.
TEST(DialetoISSPortoVelho, RegimeEspecialTributacao) {
  using RE = TnfseRegimeEspecialTributacao;
  testnfse::AmbienteDialeto a(kISSPortoVelho);
  const IVORuNFSeProvider& p = *a.nfse.Provider();
  struct Leitura {
    const char* codigo;
    RE valor;
    bool ok;
  };
  // Codes "1", "7", "6" and "9" read to a regime, and an empty code reads to retNenhum with
  // success. Unmapped codes such as "5" or "12" also give retNenhum, but with ok false.
  for (const Leitura& l : {Leitura{"1", RE::retMovimentoMensal, true}, Leitura{"7", RE::retMicroempresarioIndividual, true},
                           Leitura{"6", RE::retMicroempresarioEmpresaPP, true}, Leitura{"9", RE::retISSQNSociedade, true},
                           Leitura{"", RE::retNenhum, true}, Leitura{"5", RE::retNenhum, false},
                           Leitura{"12", RE::retNenhum, false}}) {
    // ok starts as the opposite of the expected flag, so the next check only passes if the call
    // actually wrote it.
    bool ok = !l.ok;
    EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, l.codigo), l.valor) << l.codigo;
    EXPECT_EQ(ok, l.ok) << l.codigo;
  }
  // Regimes without a service code, such as retMicroempresaMunicipal and retNenhum, are written as
  // an empty string.
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retMicroempresaMunicipal), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retNenhum), "");
  EXPECT_EQ(p.RegimeEspecialTributacaoToStr(RE::retISSQNSociedade), "9");
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(RE::retMicroempresarioIndividual), "7 - Microempresário Individual (MEI)");
  // The description is empty for a regime the service has no code for.
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(RE::retLucroReal), "");

  // The note carries regime code "1", which the table above reads as retMovimentoMensal.
  const std::string nota =
      "<ConsultarNfseServicoTomadoResposta xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><ListaNfse><CompNfse><Nfse>"
      "<InfNfse><Numero>7</Numero><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<RegimeEspecialTributacao>1</RegimeEspecialTributacao></InfDeclaracaoPrestacaoServico>"
      "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse></ListaNfse></ConsultarNfseServicoTomadoResposta>";
  // The note goes escaped inside outputXML of a SOAP 1.1 reply, so the provider must unescape it
  // before reading the note.
  a.servico.Responder("/ws", kISSPortoVelho.Acao,
                      fakes::FakeNFSe::Soap11("<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\">"
                                              "<outputXML>" + EscaparTextoXml(nota) +
                                              "</outputXML></ns2:ConsultarNfseServicoTomadoResponse>"));
  a.Consultar();
  ASSERT_TRUE(a.Resposta().Sucesso);
  // Exactly one note must come out of the reply before its regime is checked.
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().RegimeEspecialTributacao, RE::retMovimentoMensal);
}

}  // namespace
}  // namespace nfse
