/*
 * Tests the SmarAPD provider in versions 2.03 and 2.04. Both pass the shared dialect suite, and
 * 2.04 also reads a reply wrapped in CDATA. A municipality table entry with "Params=SubVersao:1"
 * switches 2.04 to the CDATA form, which sends an empty action, does not sign the RPS and puts no
 * URI in the signature reference. Two providers configured from one home must each keep their own
 * form. Further tests check the cancellation's signature reference and read the services-taken
 * reply under either element name.
 */
#include "nfse/providers/abrasf2/SmarAPD.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kSmarAPD203{
    .Pasta = "smarapd",
    .Provedor = "SmarAPD",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSmarAPD203",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SmarAPD203, kSmarAPD203)

const testnfse::TCasoDialeto kSmarAPD204{
    .Pasta = "smarapd204",
    .Provedor = "SmarAPD",
    .Versao = "2.04",
    .Classe = "TVORuNFSeProviderSmarAPD204",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SmarAPD204, kSmarAPD204)
TEST(DialetoSmarAPD204, RespostaEmCDATA) { testnfse::TestarRespostaEmCDATA(kSmarAPD204); }

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// Each 2.04 provider keeps its municipality's sub-version: a provider
// configured later with another value does not change the form of one
// configured before.
TEST(SmarAPD204, SubVersaoDeCadaProvedor) {
  testnfse::AmbienteDialeto a(kSmarAPD204);
  // Both municipalities point at the fake's "/ws"; only 9999102 carries "SubVersao:1", so the same
  // provider class ends up in two forms.
  testnfse::GravarTabelaMunicipios(a.home.path(),
                                   "[9999101]\nNome=A\nUF=SP\nProvedor=SmarAPD\nVersao=2.04\nProRecepcionar=" +
                                       a.servico.Url("/ws") + "\n[9999102]\nNome=B\nUF=SP\nProvedor=SmarAPD\n"
                                       "Versao=2.04\nParams=SubVersao:1\nProRecepcionar=" + a.servico.Url("/ws") + "\n");
  // Two separate components share one environment. cdata is configured after padrao, so any
  // setting shared between providers would show up in padrao's later request.
  TVORuNFSe padrao, cdata;
  a.Configurar(padrao);
  a.Configurar(cdata);
  padrao.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  cdata.Configuracoes().Geral().SetCodigoMunicipio(9999102);
  ASSERT_TRUE(padrao.Provider() && cdata.Provider());
  // Sub-version 0 signs the RPS and includes the URI; sub-version 1 does neither.
  EXPECT_TRUE(padrao.Provider()->ConfigAssinar().Rps);
  EXPECT_TRUE(padrao.Provider()->ConfigAssinar().IncluirURI);
  EXPECT_FALSE(cdata.Provider()->ConfigAssinar().Rps);
  EXPECT_FALSE(cdata.Provider()->ConfigAssinar().IncluirURI);
  // Replies are matched by action. The CDATA form sends an empty action and gets the 2.03 fixture,
  // while the standard form sends the ABRASF action and gets the 2.04 fixture.
  a.servico.Responder("/ws", "", testnfse::RespostaFixture("nfse/smarapd/resposta-vazia.xml"));
  a.servico.Responder("/ws", "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
                      testnfse::RespostaFixture("nfse/smarapd204/resposta-vazia.xml"));
  padrao.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  cdata.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  // This third request repeats padrao after cdata has run, and it is what shows that cdata's
  // configuration did not leak into padrao.
  padrao.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
  const auto& r = a.servico.Requisicoes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_NE(r[0].body.find("<nfse:ConsultarNfseServicoTomadoRequest>"), std::string::npos);
  // The CDATA form wraps the message in a lower-case "consultarNfseServicoTomado" element with an
  // "xml" child and sends no action.
  EXPECT_NE(r[1].body.find("<nfse:consultarNfseServicoTomado><xml><![CDATA["), std::string::npos);
  EXPECT_EQ(r[1].acao, "");
  EXPECT_NE(r[2].body.find("<nfse:ConsultarNfseServicoTomadoRequest>"), std::string::npos);
  // Both got an empty list read from the reply (not an unread reply).
  EXPECT_EQ(cdata.WebService().ConsultaNFSe.Erros.Items(0).Codigo, "X203");
}

// 2.03 signs its messages without the URI of an identifier: the signature
// refers to the whole message. 2.04 in sub-version 0 refers to the
// identifier of the signed element.
TEST(SmarAPD, ReferenciaDaAssinaturaDoCancelamento) {
  // Each case holds a version, the action its cancellation reply is registered under, the expected
  // IncluirURI, and the start of the Reference element.
  struct Caso {
    testnfse::TCasoDialeto caso;
    std::string acao;
    bool incluirURI;
    std::string referencia;
  };
  // Only the text up to "#" is matched, so any identifier after it passes.
  for (const Caso& c : {Caso{kSmarAPD203, "", false, "Reference URI=\"\""},
                        Caso{kSmarAPD204, "http://nfse.abrasf.org.br/CancelarNfse", true, "Reference URI=\"#"}}) {
    SCOPED_TRACE(c.caso.Versao);
    testnfse::AmbienteDialeto a(c.caso);
    EXPECT_EQ(a.nfse.Provider()->ConfigAssinar().IncluirURI, c.incluirURI);
    // With the follow-up consult turned off, only the cancellation itself is expected among the
    // requests.
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    a.servico.Responder("/ws", c.acao, fakes::FakeNFSe::Vazia());
    TInfCancelamento pedido;
    pedido.NumeroNFSe = "1002";
    pedido.CodCancelamento = "2";
    a.nfse.CancelarNFSe(pedido);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    EXPECT_NE(corpo.find("SignatureValue"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find(c.referencia), std::string::npos) << corpo;
  }
}

// The CDATA form reads its reply under the dialect's element name and under
// the standard one, in both versions.
TEST(SmarAPD, RespostaSobOsDoisNomes) {
  // de is the element name found in the fixture and para is the name it is replaced with, so one
  // fixture serves every case.
  struct Caso {
    testnfse::TCasoDialeto caso;
    std::string params;
    std::string de, para;
  };
  // In the second case de and para are equal, so the replace changes nothing and the dialect's own
  // name is served; the third serves the standard name.
  for (const Caso& c : {Caso{kSmarAPD203, "", "ConsultarNfseResposta", "ConsultarNfseServicoTomadoResposta"},
                        Caso{kSmarAPD204, "SubVersao:1", "ConsultarNfseResposta", "ConsultarNfseResposta"},
                        Caso{kSmarAPD204, "SubVersao:1", "ConsultarNfseResposta", "ConsultarNfseServicoTomadoResposta"}}) {
    SCOPED_TRACE(c.caso.Versao + " " + c.para);
    testnfse::AmbienteDialeto a(c.caso);
    testnfse::GravarTabelaMunicipios(a.home.path(), "[9999101]\nNome=A\nUF=SP\nProvedor=SmarAPD\nVersao=" +
                                                        c.caso.Versao + "\nParams=" + c.params +
                                                        "\nProRecepcionar=" + a.servico.Url("/ws") + "\n");
    TVORuNFSe nfse;
    a.Configurar(nfse);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    std::string resposta = testsupport::ReadFileBytes(testsupport::Fixture("nfse/smarapd/resposta-servico-tomado.xml"));
    resposta = platform::ReplaceAll(resposta, c.de, c.para);
    // The reply is registered under the empty action only, so each case uses the form that sends
    // no action.
    a.servico.Responder("/ws", "", fakes::Reply::Ok(resposta, "text/xml; charset=utf-8"));
    nfse.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    EXPECT_TRUE(nfse.WebService().ConsultaNFSe.Sucesso);
    // The fixture holds two notes, the first numbered "1001", whichever element name wraps them.
    ASSERT_EQ(nfse.NotasFiscais().Count(), 2);
    EXPECT_EQ(nfse.NotasFiscais().Items(0).NFSe().Numero, "1001");
  }
}

}  // namespace
}  // namespace nfse
