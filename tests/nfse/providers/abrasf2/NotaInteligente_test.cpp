#include "nfse/providers/abrasf2/NotaInteligente.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// The municipality's namespace, one per environment.
const testnfse::TCasoDialeto kNotaInteligente{
    .Pasta = "notainteligente",
    .Provedor = "NotaInteligente",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderNotaInteligente200",
    .SecaoExtra = "ProNameSpace=http://nota.test/ws\nHomNameSpace=http://nota-hom.test/ws\n",
};

testnfse::TLinhaOperacao LinhaBody(TOperacaoDialeto o, const std::string& op) {
  return {.Operacao = o, .Acao = op, .Trecho = "<" + op + "><Body>&lt;", .Resposta = "{resposta}"};
}

// Five operations, each answered with the answer itself as the SOAP body.
std::vector<testnfse::TLinhaOperacao> Linhas() {
  using O = TOperacaoDialeto;
  return {LinhaBody(O::LoteAssincrono, "RecepcionarLoteRps"), LinhaBody(O::Unitario, "GerarNfse"),
          LinhaBody(O::ConsultaLote, "ConsultarLoteRps"), LinhaBody(O::Cancelamento, "CancelarNfse"),
          LinhaBody(O::Substituicao, "SubstituirNfse")};
}

TEST(DialetoNotaInteligente, Operacoes) { testnfse::TestarOperacoes(kNotaInteligente, Linhas()); }

TEST(DialetoNotaInteligente, Falhas) { testnfse::TestarFalhas(kNotaInteligente, Linhas()[0]); }

// No consult of notes: each ends in "X999" with the client's refusal, and
// nothing is sent.
TEST(DialetoNotaInteligente, ConsultasDeNotasRecusadas) {
  testnfse::AmbienteDialeto a(kNotaInteligente);
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderNotaInteligente200");
  for (TOperacaoDialeto o : {TOperacaoDialeto::ServicoTomado, TOperacaoDialeto::ServicoPrestado,
                             TOperacaoDialeto::Faixa, TOperacaoDialeto::ConsultaRps}) {
    testnfse::ExecutarOperacao(a.nfse, o);
    const auto& r = testnfse::RespostaDaOperacao(a.nfse, o);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao,
              "X999 Erro de Conexão: Serviço não implementado para este provedor.");
  }
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// A batch in homologation declares that environment's namespace as the
// envelope's default; the reply goes to the reading without its blanks and
// line breaks between tags, and undecoded.
TEST(DialetoNotaInteligente, LoteEmHomologacao) {
  testnfse::AmbienteDialeto a(kNotaInteligente);
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "RecepcionarLoteRps",
                      fakes::FakeNFSe::Soap11("\n  <EnviarLoteRpsResposta>\n    <Protocolo>P &amp; 9</Protocolo>\n  "
                                              "</EnviarLoteRpsResposta>\n"));
  testnfse::ExecutarOperacao(a.nfse, TOperacaoDialeto::LoteAssincrono);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.body.rfind("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "xmlns=\"http://nota-hom.test/ws\"><soapenv:Header/><soapenv:Body><RecepcionarLoteRps><Body>&lt;",
                         0),
            0u)
      << q.body;
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_EQ(r.ArquivoRetorno, "<EnviarLoteRpsResposta><Protocolo>P &amp; 9</Protocolo></EnviarLoteRpsResposta>");
  EXPECT_EQ(r.Protocolo, "P & 9");
}

}  // namespace
}  // namespace nfse

namespace nfse {
namespace {

// The cleaned reply is the answer itself, so a SOAP fault there, also under
// HTTP 200, is an error and not an answer without messages.
TEST(DialetoNotaInteligente, FalhaSoapComHttp200) {
  testnfse::AmbienteDialeto a(kNotaInteligente);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "RecepcionarLoteRps",
                      fakes::FakeNFSe::Soap11("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Lote recusado"
                                              "</faultstring></soap:Fault>"));
  testnfse::ExecutarOperacao(a.nfse, TOperacaoDialeto::LoteAssincrono);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: soap:Client - Lote recusado");
  EXPECT_FALSE(r.Sucesso);
}

}  // namespace
}  // namespace nfse
