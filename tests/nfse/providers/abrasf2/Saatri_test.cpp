#include "nfse/providers/abrasf2/Saatri.h"

#include <gtest/gtest.h>


#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The standard binding under "/Infse/", a WS-Security header with the
// issuer's user and password (escaped), no client certificate.
const testnfse::TCasoDialeto kSaatri{
    .Pasta = "saatri",
    .Provedor = "Saatri",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderSaatri201",
    .Acao = "http://nfse.abrasf.org.br/Infse/ConsultarNfseServicoTomado",
    .NameSpace = "<soapenv:Header><wsse:Security soapenv:mustUnderstand=\"1\"",
    .CertificadoCliente = false,
    .Preparar =
        [](TVORuNFSe& n) {
          n.Configuracoes().Geral().Emitente.WSUser = "usuario";
          n.Configuracoes().Geral().Emitente.WSSenha = "s&nha<1>";
        },
};

NFSE_TESTES_DIALETO(Saatri, kSaatri)
NFSE_TESTES_FALHAS(Saatri, kSaatri)

// 2.03 has its own class and header; 2.02 gets no provider.
TEST(Saatri, Versoes) {
  testnfse::TCasoDialeto c = kSaatri;
  c.Versao = "2.03";
  c.Classe = "TVORuNFSeProviderSaatri203";
  testnfse::AmbienteDialeto a(c);
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), c.Classe);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("&lt;versaoDados&gt;2.03&lt;"), std::string::npos);

  c.Versao = "2.02";
  testnfse::AmbienteDialeto b(c);
  EXPECT_FALSE(b.nfse.Provider());
}

// With every file saved the password is in none of them, while the
// request carried it; the range consult answers in its own element.
TEST(Saatri, SenhaForaDosArquivosEFaixa) {
  testnfse::AmbienteDialeto a(kSaatri);
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  ASSERT_NE(a.servico.Requisicoes()[0].body.find("s&amp;nha&lt;1&gt;"), std::string::npos);
  int arquivos = 0;
  for (const auto& [caminho, texto] : a.ArquivosSalvos()) {
    if (texto.find("wsse:Password") != std::string::npos) {
      ++arquivos;
      EXPECT_NE(texto.find(">***<"), std::string::npos) << caminho;
    }
    EXPECT_EQ(texto.find("nha&lt;1"), std::string::npos) << caminho;
    EXPECT_EQ(texto.find("nha<1"), std::string::npos) << caminho;
  }
  EXPECT_GE(arquivos, 1);

  std::vector<testnfse::TOperacaoDialeto> ops{
      {.Metodo = TMetodo::tmConsultarNFSePorFaixa,
       .Acao = "http://nfse.abrasf.org.br/Infse/ConsultarNfsePorFaixa",
       .Trechos = {"UsernameToken-18", "<nfse:ConsultarNfsePorFaixaRequest>"},
       .Resposta = platform::ReplaceAll(testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSePorFaixa),
                                        "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta")}};
  testnfse::TestarOperacoes(kSaatri, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

}  // namespace
}  // namespace nfse
