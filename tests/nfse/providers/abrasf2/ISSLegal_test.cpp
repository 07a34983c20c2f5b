#include "nfse/providers/abrasf2/ISSLegal.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kISSLegal{
    .Pasta = "isslegal",
    .Provedor = "ISSLegal",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderISSLegal203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(ISSLegal, kISSLegal)

TEST(DialetoISSLegal, Operacoes) { testnfse::TestarOperacoes(kISSLegal, testnfse::LinhasPadraoABRASFv2()); }

TEST(DialetoISSLegal, Falhas) {
  testnfse::TestarFalhas(kISSLegal, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kISSLegal.Acao}, .PaginaX999 = true});
}

// Every request carries "Authorization" with the issuer's key, also when
// none is configured: the header then goes empty (the fake service's HTTP
// layer drops empty headers, so that case is read from the client's list).
TEST(DialetoISSLegal, ChaveDeAutorizacaoNoCabecalho) {
  for (const std::string chave : {"", "chave-123"}) {
    SCOPED_TRACE(chave);
    testnfse::AmbienteDialeto a(kISSLegal);
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = chave;
    a.Responder("resposta-vazia.xml");
    a.Consultar();
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_EQ(a.servico.Requisicoes()[0].authorization, chave);
    const auto linhas = a.nfse.SSL().SSLHttpClass().HeaderReq.Lines();
    EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "Authorization: " + chave), 1);
    EXPECT_TRUE(a.nfse.Provider()->ConfigGeral().Autenticacao.RequerChaveAutorizacao);
  }
}

}  // namespace
}  // namespace nfse
