#include "nfse/providers/abrasf2/Tributus.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// CDATA sections, the "xd" declaration of the consults, the key in the
// address's query.
const testnfse::TCasoDialeto kTributus{
    .Pasta = "tributus",
    .Provedor = "Tributus",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderTributus204",
    .Acao = "https://www.tributosmunicipais.com.br/nfse/api/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\"",
    .Preparar = [](TVORuNFSe& n) { n.Configuracoes().Geral().Emitente.WSChaveAutoriz = "  chave-1 "; },
};

NFSE_TESTES_DIALETO(Tributus, kTributus)
NFSE_TESTES_FALHAS(Tributus, kTributus)


// The trimmed key after "?tokenAuth="; the issues declare "api" alone.
TEST(Tributus, ChaveEDeclaracoes) {
  testnfse::AmbienteDialeto a(kTributus);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.servico.Requisicoes()[0].target, "/ws?tokenAuth=chave-1");

  // An address that already holds a key query (the municipality table's
  // placeholder) gets the configured key in its place.
  std::string& url = a.nfse.Provider()->ConfigWebServices().Producao.ConsultarNFSeServicoTomado;
  url += "?tokenAuth={MunicipioToken}";
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(a.servico.Requisicoes()[1].target, "/ws?tokenAuth=chave-1");

  // A key holding "&", "#" or a blank reaches the service whole, not cut
  // into another query parameter or a fragment.
  a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = " a&b=c #d ";
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 3u);
  EXPECT_EQ(a.servico.Requisicoes()[2].target, "/ws?tokenAuth=a%26b%3Dc%20%23d");

  using enum TMetodo;
  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = tmRecepcionarSincrono,
       .Acao = "https://www.tributosmunicipais.com.br/nfse/api/RecepcionarLoteRpsSincrono",
       .Trechos = {"<api:RecepcionarLoteRpsSincronoRequest><nfseCabecMsg><![CDATA[<cabecalho"}},
      {.Metodo = tmConsultarNFSePorFaixa,
       .Acao = "https://www.tributosmunicipais.com.br/nfse/api/ConsultarNfsePorFaixa",
       .Trechos = {"xmlns:xd=", "<api:ConsultarNfsePorFaixaRequest>"}}};
  testnfse::TestarOperacoes(kTributus, ops, testnfse::EmbrulhoResposta({"outputXML"}, testnfse::TFormaResposta::Xml));
  testnfse::AmbienteDialeto b(kTributus);
  b.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  b.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "7";
  b.nfse.WebService().Emite.NumeroLote = "1";
  b.nfse.WebService().Emite.ModoEnvio = TmodoEnvio::meLoteSincrono;
  b.nfse.Provider()->Emite();
  ASSERT_EQ(b.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(b.servico.Requisicoes()[0].body.find("xmlns:xd="), std::string::npos);
}

}  // namespace
}  // namespace nfse
