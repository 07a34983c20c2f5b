#include "nfse/providers/abrasf2/ModernizacaoPublica.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Validated against "nfse_v202.xsd", no client certificate; the service's
// "Erro" elements are its messages (an ABRASF item gives no row).
const testnfse::TCasoDialeto kModernizacao{
    .Pasta = "modernizacaopublica",
    .Provedor = "ModernizacaoPublica",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderModernizacaoPublica202",
    .Acao = "",
    .NameSpace = "xmlns:def=\"http://DefaultNamespace\"",
    .Schema = "ModernizacaoPublica/2.02/nfse_v202.xsd",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(ModernizacaoPublica, kModernizacao)

testnfse::TOperacaoDialeto LinhaDef(TMetodo o, const std::string& op) {
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<def:" + op + "><Nfsecabecmsg>&lt;cabecalho versao=\"2.02\""},
          .Modelo = "<ns1:" + op + "Response xmlns:ns1=\"http://DefaultNamespace\"><" + op + "Return>{escapada}</" + op +
                      "Return></ns1:" + op + "Response>"};
}

TEST(DialetoModernizacaoPublica, Operacoes) {
  testnfse::TestarOperacoes(
      kModernizacao,
      {LinhaDef(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaDef(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaDef(TMetodo::tmGerar, "GerarNfse"), LinhaDef(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
       LinhaDef(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"), LinhaDef(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"),
       LinhaDef(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaDef(TMetodo::tmCancelarNFSe, "CancelarNfse"),
       LinhaDef(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
}

TEST(DialetoModernizacaoPublica, Falhas) {
  testnfse::TestarFalhas(kModernizacao, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// "Erro" elements right under the answer give their rows too; a
// cancellation without its reason is refused before anything is sent.
TEST(DialetoModernizacaoPublica, ErrosSemListaEMotivo) {
  testnfse::AmbienteDialeto a(kModernizacao);
  const std::string resposta =
      "<ConsultarNfseServicoTomadoResposta><Erro><ErroID>E5</ErroID><ErroMensagem>Falha</ErroMensagem></Erro>"
      "<Erro><ErroID></ErroID></Erro></ConsultarNfseServicoTomadoResposta>";
  a.servico.Responder("/ws", "",
                      fakes::FakeNFSe::Soap11("<ns1:ConsultarNfseServicoTomadoResponse xmlns:ns1=\"http://DefaultNamespace\">"
                                              "<ConsultarNfseServicoTomadoReturn>" + EscaparTextoXml(resposta) +
                                              "</ConsultarNfseServicoTomadoReturn></ns1:ConsultarNfseServicoTomadoResponse>"));
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 3);
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "E5|Falha");
  EXPECT_EQ(r.Erros.Items(1).Codigo + "|" + r.Erros.Items(1).Descricao, "|");
  EXPECT_EQ(r.Erros.Items(2).Codigo, "X203");

  auto& c = a.nfse.WebService().CancelaNFSe;
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "1001";
  c.InfCancelamento.CodCancelamento = "1";
  a.nfse.Provider()->CancelaNFSe();
  ASSERT_EQ(c.Erros.Count(), 1);
  EXPECT_EQ(c.Erros.Items(0).Codigo, "X110");
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

}  // namespace
}  // namespace nfse
