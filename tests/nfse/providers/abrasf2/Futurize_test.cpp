#include "nfse/providers/abrasf2/Futurize.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// No client certificate; the answer in a CDATA section of "outputXML".
const testnfse::TCasoDialeto kFuturize{
    .Pasta = "futurize",
    .Provedor = "Futurize",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderFuturize202",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Futurize, kFuturize)

// Every answer in CDATA; the synchronous batch answers as the asynchronous
// one.
TEST(DialetoFuturize, Operacoes) {
  auto linhas = testnfse::LinhasPadraoABRASFv2();
  for (auto& l : linhas) l.Modelo = platform::ReplaceAll(l.Modelo, "{escapada}", "<![CDATA[{resposta}]]>");
  testnfse::Linha(linhas, TMetodo::tmRecepcionarSincrono).ElementoResposta = "EnviarLoteRpsResposta";
  testnfse::TestarOperacoes(kFuturize, linhas);
}

TEST(DialetoFuturize, Falhas) {
  testnfse::TestarFalhas(kFuturize, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kFuturize.Acao}, .PaginaX999 = true});
}

// An answer escaped instead of wrapped in CDATA stays text: "outputXML" is
// read and holds no note.
TEST(DialetoFuturize, RespostaEscapadaNaoTrazNotas) {
  testnfse::AmbienteDialeto a(kFuturize);
  a.servico.Responder("/ws", kFuturize.Acao,
                      fakes::FakeNFSe::Soap11("<ns2:ConsultarNfseServicoTomadoResponse xmlns:ns2=\"http://nfse.abrasf.org.br\">"
                                              "<outputXML>" +
                                              EscaparTextoXml(testnfse::RespostaPadrao(TMetodo::tmConsultarNFSeServicoTomado)) +
                                              "</outputXML></ns2:ConsultarNfseServicoTomadoResponse>"));
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

// One RPS at a time, signed; the synchronous batch in the asynchronous
// batch's element.
TEST(DialetoFuturize, Configuracao) {
  testnfse::AmbienteDialeto a(kFuturize);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  EXPECT_EQ(p.ConfigGeral().ModoEnvio, TmodoEnvio::meUnitario);
  EXPECT_EQ(p.ConfigMsgDados().LoteRpsSincrono.DocElemento, "EnviarLoteRpsEnvio");
  EXPECT_TRUE(p.ConfigAssinar().Rps && p.ConfigAssinar().CancelarNFSe && p.ConfigAssinar().RpsGerarNFSe);
  EXPECT_FALSE(p.ConfigAssinar().LoteRps || p.ConfigAssinar().ConsultarNFSeServicoTomado);
}

}  // namespace
}  // namespace nfse
