#include "nfse/providers/abrasf2/EL.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf2_EL_test {

const std::string kAcoes = "http://nfse.abrasf.org.br/";

const testnfse::TCasoDialeto kEL204{
    .Pasta = "el204",
    .Provedor = "EL",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderEL204",
    .Acao = kAcoes + "ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(EL204, kEL204)
TEST(DialetoEL204, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kEL204); }

// The four consults of the program reach the service: the period and the
// number as services-provided consults (the period's dates sent), the
// services taken with and without a taker; each request element inside its
// operation element, the header and the message in CDATA sections.
TEST(DialetoEL204, ConsultasDoPrograma) {
  using enum testnfse::TConsultaPrograma;
  testnfse::TestarConsultasDoPrograma(kEL204, {{Periodo, kAcoes + "ConsultarNfseServicoPrestado"},
                                               {PrestadoPorNumero, kAcoes + "ConsultarNfseServicoPrestado"},
                                               {ServicoTomado, kAcoes + "ConsultarNfseServicoTomado"},
                                               {TomadoPorTomador, kAcoes + "ConsultarNfseServicoTomado"}});
}

TEST(DialetoEL204, RespostasInvalidas) {
  testnfse::TestarRespostasInvalidas(kEL204, testnfse::OperacaoConsulta(kEL204));
}

// Every other operation goes out through its own operation element and
// action; the batch carries the company in "Prestador" and is signed.
TEST(DialetoEL204, OutrasOperacoes) {
  struct Caso {
    const char* nome;
    std::function<void(TVORuNFSe&)> executar;
    std::string acao;
    std::string elemento;
  };
  const std::vector<Caso> casos{
      {"lote", [](TVORuNFSe& n) { n.ConsultarLoteRps("998877"); }, "ConsultarLoteRps",
       "<nfse:ConsultarLoteRps><nfse:ConsultarLoteRpsRequest>"},
      {"rps", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("41", "E1", "1"); }, "ConsultarNfsePorRps",
       "<nfse:ConsultarNfsePorRps><nfse:ConsultarNfsePorRpsRequest>"},
      {"cancelamento",
       [](TVORuNFSe& n) {
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento c;
         c.NumeroNFSe = "3001";
         c.CodCancelamento = "1";
         n.CancelarNFSe(c);
       },
       "CancelarNfse", "<nfse:CancelarNfse><nfse:CancelarNfseRequest>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kEL204);
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
    c.executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, kAcoes + c.acao);
    EXPECT_NE(reqs[0].body.find(c.elemento + "<nfseCabecMsg><![CDATA[<cabecalho versao=\"2.04\""), std::string::npos)
        << reqs[0].body;
  }
}

// The own layout for the municipalities without a version; no provider for
// a version EL does not serve.
TEST(DialetoEL204, ClassePorVersao) {
  testnfse::TestarClassesPorVersao(
      kEL204, {{"2.04", "TVORuNFSeProviderEL204"}, {"1.00", "TVORuNFSeProviderEL"}, {"2.03", ""}});
}

}  // namespace abrasf2_EL_test
}  // namespace
}  // namespace nfse
