#include "nfse/providers/abrasf2/NotaInteligente.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf2_NotaInteligente_test {

// The municipality's namespace, one per environment.
const testnfse::TCasoDialeto kNotaInteligente{
    .Pasta = "notainteligente",
    .Provedor = "NotaInteligente",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderNotaInteligente200",
    .SecaoExtra = "ProNameSpace=http://nota.test/ws\nHomNameSpace=http://nota-hom.test/ws\n",
};

testnfse::TOperacaoDialeto LinhaBody(TMetodo o, const std::string& op) {
  return {.Metodo = o, .Acao = op, .Trechos = {"<" + op + "><Body>&lt;"}, .Modelo = "{resposta}"};
}

// Five operations, each answered with the answer itself as the SOAP body.
std::vector<testnfse::TOperacaoDialeto> Linhas() {
  return {LinhaBody(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaBody(TMetodo::tmGerar, "GerarNfse"),
          LinhaBody(TMetodo::tmConsultarLote, "ConsultarLoteRps"), LinhaBody(TMetodo::tmCancelarNFSe, "CancelarNfse"),
          LinhaBody(TMetodo::tmSubstituirNFSe, "SubstituirNfse")};
}

TEST(DialetoNotaInteligente, Operacoes) { testnfse::TestarOperacoes(kNotaInteligente, Linhas()); }

TEST(DialetoNotaInteligente, Falhas) { testnfse::TestarFalhas(kNotaInteligente, {.Operacao = Linhas()[0], .PaginaX999 = true}); }

// No consult of notes: each ends in "X999" with the client's refusal, and
// nothing is sent.
TEST(DialetoNotaInteligente, ConsultasDeNotasRecusadas) {
  testnfse::AmbienteDialeto a(kNotaInteligente);
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderNotaInteligente200");
  for (TMetodo o : {TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmConsultarNFSeServicoPrestado,
                             TMetodo::tmConsultarNFSePorFaixa, TMetodo::tmConsultarNFSePorRps}) {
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
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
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

}  // namespace abrasf2_NotaInteligente_test
}  // namespace
}  // namespace nfse

namespace nfse {
namespace {
namespace abrasf2_NotaInteligente_test {

// The cleaned reply is the answer itself, so a SOAP fault there, also under
// HTTP 200, is an error and not an answer without messages.
TEST(DialetoNotaInteligente, FalhaSoapComHttp200) {
  testnfse::AmbienteDialeto a(kNotaInteligente);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "RecepcionarLoteRps",
                      fakes::FakeNFSe::Soap11("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Lote recusado"
                                              "</faultstring></soap:Fault>"));
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Erro de Conexão: soap:Client - Lote recusado");
  EXPECT_FALSE(r.Sucesso);
}

}  // namespace abrasf2_NotaInteligente_test
}  // namespace
}  // namespace nfse
