#include "nfse/providers/abrasf2/ISSDigital.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// The services-taken message goes as the ABRASF 2 base builds it, without
// credentials; no client certificate.
const testnfse::TCasoDialeto kISSDigital{
    .Pasta = "issdigital",
    .Provedor = "ISSDigital",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderISSDigital200",
    .Acao = "",
    .NameSpace = "xmlns:ws=\"http://ws.issdigital.com.br/\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(ISSDigital, kISSDigital)

testnfse::TLinhaOperacao LinhaWs(TOperacaoDialeto o, const std::string& op, const std::string& trecho = "&lt;",
                                 const std::string& elemento = {}) {
  return {.Operacao = o,
          .Acao = "",
          .Trecho = "<ws:" + op + "><xml>" + trecho,
          .Resposta = "<ns2:" + op + "Response xmlns:ns2=\"http://ws.issdigital.com.br/\"><return>{escapada}</return></ns2:" +
                      op + "Response>",
          .ElementoResposta = elemento};
}

// The batch, RPS, range and services-provided consults end their
// "Prestador" with the (empty) password and secret phrase.
TEST(DialetoISSDigital, Operacoes) {
  using O = TOperacaoDialeto;
  const std::string credenciais = "&lt;Senha&gt;&lt;/Senha&gt;&lt;FraseSecreta&gt;&lt;/FraseSecreta&gt;&lt;/Prestador&gt;";
  testnfse::TestarOperacoes(
      kISSDigital,
      {LinhaWs(O::LoteAssincrono, "RecepcionarLoteRps"), LinhaWs(O::LoteSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaWs(O::Unitario, "GerarNfse"), LinhaWs(O::ConsultaLote, "ConsultarLoteRps"),
       LinhaWs(O::ConsultaLote, "ConsultarLoteRps", "&lt;ConsultarLoteRpsEnvio"),
       LinhaWs(O::ConsultaRps, "ConsultarNfsePorRps"),
       LinhaWs(O::Faixa, "ConsultarNfseFaixa", "&lt;ConsultarNfseFaixaEnvio", "ConsultarNfsePorFaixaResposta"),
       LinhaWs(O::ServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaWs(O::Cancelamento, "CancelarNfse"),
       LinhaWs(O::Substituicao, "SubstituirNfse")});
  for (O o : {O::ConsultaLote, O::ConsultaRps, O::Faixa, O::ServicoPrestado}) {
    testnfse::AmbienteDialeto a(kISSDigital);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
    testnfse::ExecutarOperacao(a.nfse, o);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_NE(a.servico.Requisicoes()[0].body.find(credenciais), std::string::npos) << a.servico.Requisicoes()[0].body;
  }
}

TEST(DialetoISSDigital, Falhas) {
  testnfse::TestarFalhas(kISSDigital, {.Operacao = TOperacaoDialeto::ServicoTomado, .Acao = ""});
}

// Configured credentials go escaped like every value of a message; the
// services-taken consult never carries them.
TEST(DialetoISSDigital, CredenciaisEscapadas) {
  testnfse::AmbienteDialeto a(kISSDigital);
  a.nfse.Configuracoes().Geral().Emitente.WSSenha = "s<1>&";
  a.nfse.Configuracoes().Geral().Emitente.WSFraseSecr = "frase";
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.ConsultarNFSeServicoPrestadoPorNumero("10");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("&lt;Senha&gt;s&amp;lt;1&amp;gt;&amp;amp;&lt;/Senha&gt;&lt;FraseSecreta&gt;"
                                                 "frase&lt;/FraseSecreta&gt;&lt;/Prestador&gt;"),
            std::string::npos)
      << a.servico.Requisicoes()[0].body;
  EXPECT_EQ(a.servico.Requisicoes()[1].body.find("Senha"), std::string::npos);
  EXPECT_TRUE(a.nfse.Provider()->ConfigGeral().Autenticacao.RequerLogin);
  EXPECT_TRUE(a.nfse.Provider()->ConfigGeral().Autenticacao.RequerFraseSecreta);
}

}  // namespace
}  // namespace nfse
