#include "nfse/providers/abrasf2/Isaneto.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The message's children as XML, no header, no action; the reply's root
// read whole with its accents removed.
const testnfse::TCasoDialeto kIsaneto{
    .Pasta = "isaneto",
    .Provedor = "Isaneto",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderIsaneto203",
    .Acao = "",
    .NameSpace = "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"",
    .RespostaSemAcentos = true,
};

NFSE_TESTES_DIALETO(Isaneto, kIsaneto)

testnfse::TOperacaoDialeto LinhaIsaneto(TMetodo o, const std::string& op, const std::string& filho) {
  return {.Metodo = o, .Acao = "", .Trechos = {"<nfse:" + op + "Request><" + filho}, .Modelo = "{resposta}"};
}

// Only the batch's element declares the message namespaces itself.
TEST(DialetoIsaneto, Operacoes) {
  testnfse::TestarOperacoes(
      kIsaneto,
      {{.Metodo = TMetodo::tmRecepcionar,
        .Acao = "",
        .Trechos = {"<nfse:RecepcionarLoteRpsRequest xmlns=\"http://www.abrasf.org.br/nfse.xsd\" "
                  "xmlns:ns2=\"http://www.w3.org/2000/09/xmldsig#\"><LoteRps"},
        .Modelo = "{resposta}"},
       LinhaIsaneto(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "LoteRps"),
       LinhaIsaneto(TMetodo::tmGerar, "GerarNfse", "Rps"), LinhaIsaneto(TMetodo::tmConsultarLote, "ConsultarLoteRps", "Prestador"),
       LinhaIsaneto(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "IdentificacaoRps"),
       LinhaIsaneto(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "Prestador"),
       LinhaIsaneto(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "Prestador"),
       LinhaIsaneto(TMetodo::tmCancelarNFSe, "CancelarNfse", "Pedido"),
       LinhaIsaneto(TMetodo::tmSubstituirNFSe, "SubstituirNfse", "SubstituicaoNfse")});
}

TEST(DialetoIsaneto, Falhas) {
  testnfse::TestarFalhas(kIsaneto, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// The envelope of the batch declares the ABRASF service, the message
// namespace as "nfse1" and the signature's as "xd"; every other operation
// the service and the message namespace as default.
TEST(DialetoIsaneto, NamespacesDoEnvelope) {
  testnfse::AmbienteDialeto a(kIsaneto);
  a.nfse.Provider()->ConfigSchemas().Validar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmRecepcionar);
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarLote);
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
