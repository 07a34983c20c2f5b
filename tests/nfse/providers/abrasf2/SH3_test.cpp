#include "nfse/providers/abrasf2/SH3.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The answer under the municipality's "ResponseTag", in CDATA.
const testnfse::TCasoDialeto kSH3{
    .Pasta = "sh3",
    .Provedor = "SH3",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderSH3200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .SecaoExtra = "Params=ResponseTag:retornoXML\n",
};

NFSE_TESTES_DIALETO(SH3, kSH3)
NFSE_TESTES_FALHAS(SH3, kSH3)


// Without the parameter the whole body content is the answer; an answer
// escaped as text is not decoded (no notes).
TEST(SH3, SemParametroERespostaEscapada) {
  const std::string resposta = testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSeServicoTomado);
  testnfse::TCasoDialeto c = kSH3;
  c.SecaoExtra.clear();
  testnfse::AmbienteDialeto a(c);
  a.servico.Responder("/ws", c.Acao, fakes::FakeNFSe::Soap11("<?xml version=\"1.0\"?>" + resposta));
  a.Consultar();
  EXPECT_TRUE(a.Resposta().Sucesso);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  testnfse::AmbienteDialeto b(kSH3);
  b.servico.Responder("/ws", c.Acao, testnfse::EmbrulhoResposta({"retornoXML"})(TMetodo::tmConsultarNFSeServicoTomado, resposta));
  b.Consultar();
  EXPECT_FALSE(b.Resposta().Sucesso);
  EXPECT_EQ(b.nfse.NotasFiscais().Count(), 0);
}

}  // namespace
}  // namespace nfse
