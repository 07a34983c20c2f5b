/*
 * Tests the ModernizacaoPublica 2.02 dialect through the shared dialect harness, with every test
 * driven by the one case descriptor kModernizacao. The operation test expects each request to open
 * with a "def:" operation element holding the ABRASF header, escaped, in "Nfsecabecmsg". Each fake
 * reply wraps the answer, escaped, in an "<op>Return" element inside "ns1:<op>Response". The error
 * test turns the error list of a services-taken consult into "code|text|correction" rows. The
 * cancellation test checks that the refusal happens locally, with no request sent.
 */
#include "nfse/providers/abrasf2/ModernizacaoPublica.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Validated against "nfse_v202.xsd", no client certificate; the service's
// messages are the ABRASF items of its published schema (the harness's
// fixtures) and its own "Erro" elements.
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
  // For op "GerarNfse", the request must contain "<def:GerarNfse><Nfsecabecmsg>&lt;cabecalho
  // versao=\"2.02\"". The fake answers inside "<GerarNfseReturn>", with "{escapada}" marking where
  // the answer goes in the same escaped form that ErrosProprios builds by hand.
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<def:" + op + "><Nfsecabecmsg>&lt;cabecalho versao=\"2.02\""},
          .Modelo = "<ns1:" + op + "Response xmlns:ns1=\"http://DefaultNamespace\"><" + op + "Return>{escapada}</" + op +
                      "Return></ns1:" + op + "Response>"};
}

TEST(DialetoModernizacaoPublica, Operacoes) {
  // All nine operations use an empty SOAP action. The services-taken consult is not in this list
  // and is covered only by Falhas and ErrosProprios.
  testnfse::TestarOperacoes(
      kModernizacao,
      {LinhaDef(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaDef(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"),
       LinhaDef(TMetodo::tmGerar, "GerarNfse"), LinhaDef(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
       LinhaDef(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"), LinhaDef(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa"),
       LinhaDef(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaDef(TMetodo::tmCancelarNFSe, "CancelarNfse"),
       LinhaDef(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
}

TEST(DialetoModernizacaoPublica, Falhas) {
  // The failure checks run on the services-taken consult, again with an empty action.
  testnfse::TestarFalhas(kModernizacao, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// The service's own "Erro" elements, in the list or right under the answer,
// give their rows whatever their texts, before the ABRASF items of the same
// answer; a cancellation without its reason is refused before anything is
// sent.
TEST(DialetoModernizacaoPublica, ErrosProprios) {
  // "resposta" is the content placed under ConsultarNfseServicoTomadoResposta, and "linhas" is the
  // expected rows in order.
  struct Caso {
    std::string nome, resposta;
    std::vector<std::string> linhas;
  };
  // The second "Erro" has an empty ErroID and no message or solution, yet it still counts as a
  // row, which becomes "||".
  const std::string erros = "<Erro><ErroID>E5</ErroID><ErroMensagem>Falha</ErroMensagem>"
                            "<ErroSolucao>Tente de novo</ErroSolucao></Erro><Erro><ErroID></ErroID></Erro>";
  // Every case ends with the "X203" row after the service's own rows, so that row's place in the
  // order is part of what is checked.
  for (const Caso& c :
       {Caso{"na lista", "<ListaMensagemRetorno>" + erros + "</ListaMensagemRetorno>", {"E5|Falha|Tente de novo", "||", "X203||"}},
        Caso{"sob a resposta", erros, {"E5|Falha|Tente de novo", "||", "X203||"}},
        Caso{"com item ABRASF",
             "<ListaMensagemRetorno>" + erros +
                 "<MensagemRetorno><Codigo>E7</Codigo><Mensagem>Outra</Mensagem></MensagemRetorno></ListaMensagemRetorno>",
             {"E5|Falha|Tente de novo", "||", "E7|Outra|", "X203||"}}}) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kModernizacao);
    const std::string resposta = "<ConsultarNfseServicoTomadoResposta>" + c.resposta + "</ConsultarNfseServicoTomadoResposta>";
    // The whole answer is escaped into the Return element, the same wrapping that LinhaDef's model
    // describes.
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11("<ns1:ConsultarNfseServicoTomadoResponse xmlns:ns1=\"http://DefaultNamespace\">"
                                                "<ConsultarNfseServicoTomadoReturn>" + EscaparTextoXml(resposta) +
                                                "</ConsultarNfseServicoTomadoReturn></ns1:ConsultarNfseServicoTomadoResponse>"));
    a.Consultar();
    const auto& r = a.Resposta();
    std::vector<std::string> linhas;
    // X203's description is blanked before the comparison, so only its code and correction are
    // checked: the row always reads "X203||".
    for (int i = 0; i < r.Erros.Count(); ++i)
      linhas.push_back(r.Erros.Items(i).Codigo + "|" + (r.Erros.Items(i).Codigo == "X203" ? "" : r.Erros.Items(i).Descricao) +
                       "|" + r.Erros.Items(i).Correcao);
    EXPECT_EQ(linhas, c.linhas);
    // None of the service's messages are expected to land among the alerts.
    EXPECT_EQ(r.Alertas.Count(), 0);
  }
}

TEST(DialetoModernizacaoPublica, CancelamentoSemMotivo) {
  testnfse::AmbienteDialeto a(kModernizacao);
  auto& c = a.nfse.WebService().CancelaNFSe;
  // Clear drops any earlier cancellation data, so only the note number and the code are set, and
  // the reason stays empty.
  c.Clear();
  c.InfCancelamento.NumeroNFSe = "1001";
  c.InfCancelamento.CodCancelamento = "1";
  // The provider is called directly, with no fake reply registered, so only its own check can
  // produce an error.
  a.nfse.Provider()->CancelaNFSe();
  ASSERT_EQ(c.Erros.Count(), 1);
  EXPECT_EQ(c.Erros.Items(0).Codigo, "X110");
  // An empty request list proves the refusal "X110" came before any sending.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace
}  // namespace nfse
