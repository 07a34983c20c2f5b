#include "nfse/providers/abrasf2/Sistemas4R.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Procedures with the message in "Entrada", the answer in "Resposta"; only
// the batch and RPS consults, the synchronous batch and the cancellation.
const testnfse::TCasoDialeto kSistemas4R{
    .Pasta = "sistemas4r",
    .Provedor = "Sistemas4R",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProvider4R200",
    .Acao = "Abrasf2action/ACONSULTARNFSEPORRPS.Execute",
    .NameSpace = "<ConsultarNfsePorRps.Execute xmlns=\"Abrasf2\"><Entrada>",
    .Consulta = testnfse::TConsultaDialeto::PorRps,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(Sistemas4R, kSistemas4R)
NFSE_TESTES_FALHAS(Sistemas4R, kSistemas4R)


// A note whose texts hold escaped markup and ampersands reads as the
// service wrote them, and its XML as stored reads back as the same note
// (an ampersand is neither lost nor doubled on a second reading).
TEST(Sistemas4R, NotaGuardadaLidaDeNovoEAMesma) {
  testnfse::AmbienteDialeto a(kSistemas4R);
  a.Responder("resposta-rps.xml");
  a.Consultar();
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const char* const campos[] = {"OutrasInformacoes", "Prestador.RazaoSocial", "Discriminacao", "Numero"};
  std::vector<std::string> lidos;
  for (const char* campo : campos) lidos.push_back(testnfse::Campo(a.nfse.NotasFiscais().Items(0).NFSe(), campo));
  EXPECT_EQ(lidos[0], "Obra <Bloco A> & anexos;Ver contrato");
  EXPECT_EQ(lidos[1], "Construtora Alfa & Beta Ltda");
  const std::string xml = a.nfse.NotasFiscais().Items(0).XmlNfse();
  ASSERT_FALSE(xml.empty());
  a.nfse.NotasFiscais().Clear();
  ASSERT_TRUE(a.nfse.NotasFiscais().LoadFromString(xml, false));
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  for (std::size_t i = 0; i < std::size(campos); ++i)
    EXPECT_EQ(testnfse::Campo(a.nfse.NotasFiscais().Items(0).NFSe(), campos[i]), lidos[i]) << campos[i];
}

// The homologation twins ("h" element, "AH" action); the batch consult's
// own namespace and action.
TEST(Sistemas4R, HomologacaoEOutrasOperacoes) {
  testnfse::TCasoDialeto c = kSistemas4R;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  using enum TMetodo;
  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = tmConsultarNFSePorRps,
       .Acao = "Abrasf2action/AHCONSULTARNFSEPORRPS.Execute",
       .Trechos = {"<hConsultarNfsePorRps.Execute xmlns=\"Abrasf2\"><Entrada>&lt;ConsultarNfseRpsEnvio"}},
      {.Metodo = tmConsultarLote,
       .Acao = "AbrasfNFSeactionAHCONSULTARLOTERPS.Execute",
       .Trechos = {"<hConsultarLoteRps.Execute xmlns=\"AbrasfNFSe\">"}},
      {.Metodo = tmCancelarNFSe, .Acao = "Abrasf2action/AHCANCELARNFSE.Execute", .Trechos = {"<hCancelarNfse.Execute"}},
      {.Metodo = tmRecepcionarSincrono,
       .Acao = "Abrasf2action/AHRECEPCIONARLOTERPSSINCRONO.Execute",
       .Trechos = {"<hRecepcionarLoteRpsSincrono.Execute"}}};
  testnfse::TestarOperacoes(c, ops, testnfse::EmbrulhoResposta({"Resposta"}));
}

}  // namespace
}  // namespace nfse
