#include "nfse/providers/abrasf2/Isaneto.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TOperacaoDialeto;

// The message's children as XML, no header, no action; the reply's root
// read whole with its accents removed.
const testnfse::TCasoDialeto kIsaneto{
    .Pasta = "isaneto",
    .Provedor = "Isaneto",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderIsaneto203",
    .Acao = "",
    .NameSpace = "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"",
};

NFSE_TESTES_DIALETO(Isaneto, kIsaneto)

testnfse::TLinhaOperacao LinhaIsaneto(TOperacaoDialeto o, const std::string& op, const std::string& filho) {
  return {.Operacao = o, .Acao = "", .Trecho = "<nfse:" + op + "Request><" + filho, .Resposta = "{resposta}"};
}

// Only the batch's element declares the message namespaces itself.
TEST(DialetoIsaneto, Operacoes) {
  using O = TOperacaoDialeto;
  testnfse::TestarOperacoes(
      kIsaneto,
      {{.Operacao = O::LoteAssincrono,
        .Acao = "",
        .Trecho = "<nfse:RecepcionarLoteRpsRequest xmlns=\"http://www.abrasf.org.br/nfse.xsd\" "
                  "xmlns:ns2=\"http://www.w3.org/2000/09/xmldsig#\"><LoteRps",
        .Resposta = "{resposta}"},
       LinhaIsaneto(O::LoteSincrono, "RecepcionarLoteRpsSincrono", "LoteRps"),
       LinhaIsaneto(O::Unitario, "GerarNfse", "Rps"), LinhaIsaneto(O::ConsultaLote, "ConsultarLoteRps", "Prestador"),
       LinhaIsaneto(O::ConsultaRps, "ConsultarNfsePorRps", "IdentificacaoRps"),
       LinhaIsaneto(O::Faixa, "ConsultarNfsePorFaixa", "Prestador"),
       LinhaIsaneto(O::ServicoPrestado, "ConsultarNfseServicoPrestado", "Prestador"),
       LinhaIsaneto(O::Cancelamento, "CancelarNfse", "Pedido"),
       LinhaIsaneto(O::Substituicao, "SubstituirNfse", "SubstituicaoNfse")});
}

TEST(DialetoIsaneto, Falhas) {
  testnfse::TestarFalhas(kIsaneto, {.Operacao = TOperacaoDialeto::ServicoTomado, .Acao = ""});
}

// The envelope of the batch declares the ABRASF service, the message
// namespace as "nfse1" and the signature's as "xd"; every other operation
// the service and the message namespace as default.
TEST(DialetoIsaneto, NamespacesDoEnvelope) {
  testnfse::AmbienteDialeto a(kIsaneto);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TOperacaoDialeto::LoteAssincrono);
  testnfse::ExecutarOperacao(a.nfse, TOperacaoDialeto::ConsultaLote);
  ASSERT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(a.servico.Requisicoes()[0].body.rfind(
                "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:nfse=\"http://nfse.abrasf.org.br\" "
                "xmlns:nfse1=\"http://www.abrasf.org.br/nfse.xsd\" xmlns:xd=\"http://www.w3.org/2000/09/xmldsig#\">",
                0),
            0u);
  EXPECT_EQ(a.servico.Requisicoes()[1].body.rfind(
                "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:nfse=\"http://nfse.abrasf.org.br\" "
                "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><soapenv:Header/><soapenv:Body><nfse:ConsultarLoteRpsRequest><Prestador>",
                0),
            0u);
}

// Letters of the code page as plain letters, its other characters outside
// printable ASCII (a degree sign, "Œ", "€") as blanks, and a character the
// code page lacks as "?".
TEST(DialetoIsaneto, AcentosRemovidos) {
  testnfse::AmbienteDialeto a(kIsaneto);
  const std::string resposta =
      "<ConsultarNfseServicoTomadoResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>E1</Codigo>"
      "<Mensagem>São Paulo: Serviço a 30° Œ € ☃ ÿ</Mensagem></MensagemRetorno></ListaMensagemRetorno>"
      "</ConsultarNfseServicoTomadoResposta>";
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(resposta));
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_GE(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Sao Paulo: Servico a 30" + std::string(6, ' ') + "? y");
}

}  // namespace
}  // namespace nfse
