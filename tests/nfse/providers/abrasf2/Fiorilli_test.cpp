#include "nfse/providers/abrasf2/Fiorilli.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kFiorilli{
    .Pasta = "fiorilli",
    .Provedor = "Fiorilli",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderFiorilli200",
    .Acao = "consultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"http://ws.issweb.fiorilli.com.br/\"",
};

NFSE_TESTES_DIALETO(Fiorilli, kFiorilli)

// The reply's line breaks become the provider's marker before the notes are
// read: the note is still kept as the service sent it.
TEST(DialetoFiorilli, NotaGuardadaComoOServicoEnviou) {
  testnfse::TestarNotaComoVeio(kFiorilli, [](const std::string& resposta) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<ns2:consultarNfseServicoTomadoResponse xmlns:ns2=\"http://ws.issweb.fiorilli.com.br/\">" +
           resposta.substr(resposta.find("<ConsultarNfse")) +
           "</ns2:consultarNfseServicoTomadoResponse></soap:Body></soap:Envelope>";
  });
}

// Assis is served by this provider in the embedded municipality table.
TEST(Fiorilli, AssisSelecionaOProvedor) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe componente;
  componente.Configuracoes().Geral().SetCodigoMunicipio(3504008);
  ASSERT_TRUE(componente.Provider());
  EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderFiorilli200");
  EXPECT_EQ(componente.Provider()->ConfigGeral().QuebradeLinha, "\\s\\n");
  EXPECT_TRUE(componente.Provider()->ConfigGeral().Autenticacao.RequerLogin);
}

// The user and password go, as configured, right after the message, as XML
// text (a password with "&" or "<" leaves the request XML); the range
// consult always sends its final number.
TEST(Fiorilli, UsuarioESenhaEFaixa) {
  struct Caso {
    std::string usuario, senha, enviados;
  };
  for (const Caso& c :
       {Caso{"usuario1", "s3nha", "<username>usuario1</username><password>s3nha</password>"},
        Caso{"ana&bia", "a<b>&c", "<username>ana&amp;bia</username><password>a&lt;b&gt;&amp;c</password>"}}) {
    SCOPED_TRACE(c.senha);
    testnfse::AmbienteDialeto a(kFiorilli);
    a.nfse.Configuracoes().Geral().Emitente.WSUser = c.usuario;
    a.nfse.Configuracoes().Geral().Emitente.WSSenha = c.senha;
    a.servico.Responder("/ws", "consultarNfsePorFaixa", testnfse::RespostaFixture("nfse/fiorilli/resposta-vazia.xml"));
    a.nfse.ConsultarNFSePorFaixa("15", "15");
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    EXPECT_NE(corpo.find("<NumeroNfseInicial>15</NumeroNfseInicial><NumeroNfseFinal>15</NumeroNfseFinal>"),
              std::string::npos)
        << corpo;
    EXPECT_NE(corpo.find("</ConsultarNfseFaixaEnvio>" + c.enviados + "</ws:consultarNfsePorFaixa>"), std::string::npos)
        << corpo;
  }
}

// Signing of the issue and cancellation messages is the provider's, unless
// the municipality says "NaoAssinar" or the configuration decides.
TEST(Fiorilli, AssinaturaPorParametro) {
  struct Caso {
    std::string params;
    TAssinaturas assinaturas;
    bool assina;
  };
  for (const Caso& c : {Caso{"", TAssinaturas::taConfigProvedor, true},
                        Caso{"Assinar:NaoAssinar", TAssinaturas::taConfigProvedor, false},
                        Caso{"", TAssinaturas::taNaoAssinar, false}}) {
    testsupport::ScopedAppHome home;
    RegistrarProvedoresNFSe();
    testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade\nUF=SP\nProvedor=Fiorilli\nVersao=2.00\n"
                                                  "Params=" + c.params + "\n");
    TVORuNFSe componente;
    componente.Configuracoes().Geral().Assinaturas = c.assinaturas;
    componente.Configuracoes().Geral().SetCodigoMunicipio(9999101);
    ASSERT_TRUE(componente.Provider());
    const TConfigAssinar& a = componente.Provider()->ConfigAssinar();
    EXPECT_EQ(a.Rps, c.assina) << c.params;
    EXPECT_EQ(a.CancelarNFSe, c.assina) << c.params;
    EXPECT_EQ(a.SubstituirNFSe, c.assina) << c.params;
    EXPECT_FALSE(a.ConsultarNFSeServicoTomado);
  }
}

}  // namespace
}  // namespace nfse
