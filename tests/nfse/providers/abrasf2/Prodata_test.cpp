#include "nfse/providers/abrasf2/Prodata.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

const testnfse::TCasoDialeto kProdata{
    .Pasta = "prodata",
    .Provedor = "Prodata",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderProdata201",
    .Acao = "http://services.nfse/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ser=\"http://services.nfse\"",
};

NFSE_TESTES_DIALETO(Prodata, kProdata)

// The "ser:" operations of the standard binding under the provider's
// service; the range consult answers "ConsultarNfsePorFaixaResposta".
std::vector<testnfse::TOperacaoDialeto> Linhas() {
  auto linhas = testnfse::LinhasPadraoABRASFv2();
  for (auto& l : linhas) {
    l.Acao = platform::ReplaceAll(l.Acao, "http://nfse.abrasf.org.br", "http://services.nfse");
    l.Trechos = {platform::ReplaceAll(l.Trechos[0], "<nfse:", "<ser:")};
  }
  testnfse::Linha(linhas, TMetodo::tmConsultarNFSePorFaixa).ElementoResposta = "ConsultarNfsePorFaixaResposta";
  return linhas;
}

TEST(DialetoProdata, Operacoes) { testnfse::TestarOperacoes(kProdata, Linhas()); }

TEST(DialetoProdata, Falhas) {
  testnfse::TestarFalhas(kProdata, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kProdata.Acao}, .PaginaX999 = true});
}

// A range answer under the ABRASF name is not found by the response path:
// "outputXML" is read, and it holds no note list.
TEST(DialetoProdata, FaixaComONomeABRASFDaResposta) {
  testnfse::AmbienteDialeto a(kProdata);
  a.servico.Responder("/ws", "http://services.nfse/ConsultarNfsePorFaixa",
                      fakes::FakeNFSe::Soap11("<ns2:ConsultarNfsePorFaixaResponse xmlns:ns2=\"http://services.nfse\"><outputXML>" +
                                              EscaparTextoXml(testnfse::RespostaPadrao(TMetodo::tmConsultarNFSePorFaixa)) +
                                              "</outputXML></ns2:ConsultarNfsePorFaixaResponse>"));
  a.nfse.ConsultarNFSePorFaixa("1001", "1001");
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X202");
}

// Catalão and Morrinhos are Prodata municipalities of the embedded table
// (production addresses only): in homologation nothing is sent.
TEST(DialetoProdata, MunicipiosDaTabela) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  for (int ibge : {5205109, 5213806}) {
    TVORuNFSe c;
    c.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    c.Configuracoes().Geral().SetCodigoMunicipio(ibge);
    ASSERT_TRUE(c.Provider()) << ibge;
    EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderProdata201");
    c.Provider()->ConfigSchemas().Validar = false;
    c.ConsultarNFSeServicoTomadoPorPeriodo(platform::EncodeDate(2024, 3, 1), platform::EncodeDate(2024, 3, 31));
    const auto& r = c.WebService().ConsultaNFSe;
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Descricao,
              "Erro de Conexão: Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor.");
  }
}

}  // namespace
}  // namespace nfse
