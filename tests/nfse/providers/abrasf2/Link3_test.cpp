/*
 * Tests the Link3 ABRASF 2.00 dialect with the shared harness. The case record sets a namespace
 * equal in production and homologation. Each operation row expects the lower-camel operation name
 * itself as the SOAP action and escaped markup right after the "tns" element. Replies from those
 * rows carry the answer as markup inside return and outputXML. A further test checks the other
 * shape, an escaped answer directly in return: it is not read for notes.
 */
#include "nfse/providers/abrasf2/Link3.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// Named by no municipality of the embedded table: reached through the
// table the tests write in the application folder.
const testnfse::TCasoDialeto kLink3{
    .Pasta = "link3",
    .Provedor = "Link3",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderLink3200",
    .Acao = "consultarNfseServicoTomado",
    .NameSpace = "xmlns:tns=\"http://ns.teste/link3/\"",
    .SecaoExtra = "ProNameSpace=http://ns.teste/link3/\nHomNameSpace=http://ns.teste/link3/\n",
};

NFSE_TESTES_DIALETO(Link3, kLink3)

testnfse::TOperacaoDialeto LinhaLink3(TMetodo o, const std::string& op, const std::string& elemento = {}) {
  // Unlike the other dialects, the action here is the bare operation name, such as "gerarNfse",
  // with no URL in front.
  return {.Metodo = o,
          .Acao = op,
          .Trechos = {"<tns:" + op + ">&lt;"},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://ns.teste/link3/\"><return><outputXML>{resposta}"
                      "</outputXML></return></ns2:" + op + "Response>",
          .ElementoResposta = elemento};
}

TEST(DialetoLink3, Operacoes) {
  // Only the range consult names its response element, ConsultarNfsePorFaixaResposta; the other
  // rows leave ElementoResposta empty.
  testnfse::TestarOperacoes(
      kLink3, {LinhaLink3(TMetodo::tmRecepcionar, "recepcionarLoteRps"), LinhaLink3(TMetodo::tmRecepcionarSincrono, "recepcionarLoteRpsSincrono"),
               LinhaLink3(TMetodo::tmGerar, "gerarNfse"), LinhaLink3(TMetodo::tmConsultarLote, "consultarLoteRps"),
               LinhaLink3(TMetodo::tmConsultarNFSePorRps, "consultarNfsePorRps"),
               LinhaLink3(TMetodo::tmConsultarNFSePorFaixa, "consultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"),
               LinhaLink3(TMetodo::tmConsultarNFSeServicoPrestado, "consultarNfseServicoPrestado"), LinhaLink3(TMetodo::tmCancelarNFSe, "cancelarNfse"),
               LinhaLink3(TMetodo::tmSubstituirNFSe, "substituirNfse")});
}

TEST(DialetoLink3, Falhas) {
  // The failure cases use the service-taken consult with the case's bare action
  // "consultarNfseServicoTomado".
  testnfse::TestarFalhas(kLink3, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kLink3.Acao}, .PaginaX999 = true});
}

// An answer sent as escaped text inside "return" is taken as it is: the
// "return" element, which holds no note.
TEST(DialetoLink3, RespostaEscapadaFicaTexto) {
  testnfse::AmbienteDialeto a(kLink3);
  // The standard answer is escaped straight into return with no outputXML element, the shape the
  // operation rows never send.
  a.servico.Responder("/ws", kLink3.Acao,
                      fakes::FakeNFSe::Soap11("<ns2:consultarNfseServicoTomadoResponse xmlns:ns2=\"http://ns.teste/link3/\"><return>" +
                                              EscaparTextoXml(testnfse::RespostaPadrao(TMetodo::tmConsultarNFSeServicoTomado)) +
                                              "</return></ns2:consultarNfseServicoTomadoResponse>"));
  a.Consultar();
  // That reply yields one "X203" row and no notes, showing the escaped text was not parsed as the
  // answer.
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

}  // namespace
}  // namespace nfse
