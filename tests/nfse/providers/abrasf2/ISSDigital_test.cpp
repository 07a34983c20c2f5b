/*
 * Tests the ISSDigital 2.00 dialect against a fake service through the shared dialect suite,
 * per-operation request and reply shapes, the failure suite and credential escaping. Each test
 * builds an AmbienteDialeto from kISSDigital, scripts the fake's reply on "/ws", runs one or more
 * operations and inspects the captured request bodies in the order they were sent.
 */
#include "nfse/providers/abrasf2/ISSDigital.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The services-taken message goes as the ABRASF 2 base builds it, without
// credentials; no client certificate.
const testnfse::TCasoDialeto kISSDigital{
    .Pasta = "issdigital",
    .Provedor = "ISSDigital",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderISSDigital200",
    .Acao = "",
    .NameSpace = "xmlns:ws=\"http://ns.teste/issdigital/\"",
    .SecaoExtra = "ProNameSpace=http://ns.teste/issdigital/\nHomNameSpace=http://ns.teste/issdigital/\n",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(ISSDigital, kISSDigital)

testnfse::TOperacaoDialeto LinhaWs(TMetodo o, const std::string& op, const std::string& trecho = "&lt;",
                                 const std::string& elemento = {}) {
  // Builds one expected operation. The request must contain "<ws:op><xml>" followed by trecho,
  // which defaults to "&lt;" so the message is shown to start escaped. The reply template puts the
  // escaped answer inside "return" of "opResponse". When elemento is given, it names the answer
  // element, as "ConsultarNfsePorFaixaResposta" for the range consult.
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<ws:" + op + "><xml>" + trecho},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://ns.teste/issdigital/\"><return>{escapada}</return></ns2:" +
                      op + "Response>",
          .ElementoResposta = elemento};
}

// The batch, RPS, range and services-provided consults end their
// "Prestador" with the (empty) password and secret phrase.
TEST(DialetoISSDigital, Operacoes) {
  // The needle as it appears in the body: the inner message is escaped once, so "<Senha>" shows as
  // "&lt;Senha&gt;". The values are empty because this environment configures no credentials.
  const std::string credenciais = "&lt;Senha&gt;&lt;/Senha&gt;&lt;FraseSecreta&gt;&lt;/FraseSecreta&gt;&lt;/Prestador&gt;";
  // "ConsultarLoteRps" is listed twice; the second line also checks that the escaped message opens
  // with "ConsultarLoteRpsEnvio".
  testnfse::TestarOperacoes(
      kISSDigital,
      {LinhaWs(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaWs(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaWs(TMetodo::tmGerar, "GerarNfse"), LinhaWs(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
       LinhaWs(TMetodo::tmConsultarLote, "ConsultarLoteRps", "&lt;ConsultarLoteRpsEnvio"),
       LinhaWs(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"),
       LinhaWs(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa", "&lt;ConsultarNfseFaixaEnvio", "ConsultarNfsePorFaixaResposta"),
       LinhaWs(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaWs(TMetodo::tmCancelarNFSe, "CancelarNfse"),
       LinhaWs(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
  for (TMetodo o : {TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSePorRps, TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSeServicoPrestado}) {
    // A fresh environment for each method, so the request list holds only that method's request;
    // validation is off so that only the sent body is checked.
    testnfse::AmbienteDialeto a(kISSDigital);
    a.nfse.Provider()->ConfigSchemas().Validar = false;
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
    testnfse::ExecutarOperacao(a.nfse, o);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    EXPECT_NE(a.servico.Requisicoes()[0].body.find(credenciais), std::string::npos) << a.servico.Requisicoes()[0].body;
  }
}

TEST(DialetoISSDigital, Falhas) {
  testnfse::TestarFalhas(kISSDigital, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// Configured credentials go escaped like every value of a message; the
// services-taken consult never carries them.
TEST(DialetoISSDigital, CredenciaisEscapadas) {
  testnfse::AmbienteDialeto a(kISSDigital);
  // The password holds characters that need escaping. As a value they are escaped once, and the
  // whole message is escaped again, so "s<1>&" becomes "s&lt;1&gt;&amp;" and then
  // "s&amp;lt;1&amp;gt;&amp;amp;" in the body.
  a.nfse.Configuracoes().Geral().Emitente.WSSenha = "s<1>&";
  a.nfse.Configuracoes().Geral().Emitente.WSFraseSecr = "frase";
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.nfse.ConsultarNFSeServicoPrestadoPorNumero("10");
  a.Consultar();
  // Index 0 is the services-provided consult by number; index 1 comes from Consultar and must
  // carry no "Senha" at all.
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
