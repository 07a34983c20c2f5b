#include "nfse/providers/abrasf2/RLZ.h"

#include <gtest/gtest.h>

#include <functional>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf2_RLZ_test {

const std::string kAcoes = "http://nfse.abrasf.org.br/";

// No client certificate on the connection.
const testnfse::TCasoDialeto kRLZ203{
    .Pasta = "rlz203",
    .Provedor = "RLZ",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderRLZ203",
    .Acao = kAcoes + "ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(RLZ203, kRLZ203)
TEST(DialetoRLZ203, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kRLZ203); }

// The four consults of the program reach the service: the period and the
// number as services-provided consults (the period's dates sent), the
// services taken with and without a taker; the header and the message
// escaped under the request element alone.
TEST(DialetoRLZ203, ConsultasDoPrograma) {
  using enum testnfse::TConsultaPrograma;
  testnfse::TestarConsultasDoPrograma(kRLZ203, {{Periodo, kAcoes + "ConsultarNfseServicoPrestado"},
                                                {PrestadoPorNumero, kAcoes + "ConsultarNfseServicoPrestado"},
                                                {ServicoTomado, kAcoes + "ConsultarNfseServicoTomado"},
                                                {TomadoPorTomador, kAcoes + "ConsultarNfseServicoTomado"}});
}

TEST(DialetoRLZ203, RespostasInvalidas) {
  testnfse::TestarRespostasInvalidas(kRLZ203, testnfse::OperacaoConsulta(kRLZ203));
}

// A range from 10 to 12 writes both numbers; from 10 to 10 only the first.
TEST(DialetoRLZ203, FaixaDeNumeros) {
  for (const auto& [fim, final] : std::vector<std::pair<std::string, bool>>{{"12", true}, {"10", false}}) {
    SCOPED_TRACE(fim);
    testnfse::AmbienteDialeto a(kRLZ203);
    a.servico.Responder("/ws", "", testnfse::RespostaFixture("nfse/rlz203/resposta-vazia.xml"));
    a.nfse.ConsultarNFSePorFaixa("10", fim);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find("&lt;NumeroNfseInicial&gt;10&lt;/NumeroNfseInicial&gt;"), std::string::npos);
    EXPECT_EQ(reqs[0].body.find("&lt;NumeroNfseFinal&gt;" + fim) != std::string::npos, final) << reqs[0].body;
  }
}

// Every other operation goes out through its request element alone (no
// operation element around it) and its action; the batch is signed.
TEST(DialetoRLZ203, OutrasOperacoes) {
  struct Caso {
    const char* nome;
    std::function<void(TVORuNFSe&)> executar;
    std::string acao;
  };
  const std::vector<Caso> casos{
      {"lote", [](TVORuNFSe& n) { n.ConsultarLoteRps("998877"); }, "ConsultarLoteRps"},
      {"rps", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("41", "E1", "1"); }, "ConsultarNfsePorRps"},
      {"cancelamento",
       [](TVORuNFSe& n) {
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento c;
         c.NumeroNFSe = "3001";
         c.CodCancelamento = "1";
         n.CancelarNFSe(c);
       },
       "CancelarNfse"},
      {"lote síncrono",
       [](TVORuNFSe& n) {
         n.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
         n.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
         n.Emitir("5", TmodoEnvio::meLoteSincrono);
       },
       "RecepcionarLoteRpsSincrono"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kRLZ203);
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
    c.executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].acao, kAcoes + c.acao);
    EXPECT_NE(reqs[0].body.find("<soapenv:Body><nfse:" + c.acao + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.03\""),
              std::string::npos)
        << reqs[0].body;
    EXPECT_TRUE(reqs[0].clientSubject.empty());
  }
}

// The own layout for the municipality without a version; no provider for a
// version RLZ does not serve.
TEST(DialetoRLZ203, ClassePorVersao) {
  testnfse::TestarClassesPorVersao(
      kRLZ203, {{"2.03", "TVORuNFSeProviderRLZ203"}, {"1.00", "TVORuNFSeProviderRLZ"}, {"2.04", ""}});
}

}  // namespace abrasf2_RLZ_test
}  // namespace
}  // namespace nfse
