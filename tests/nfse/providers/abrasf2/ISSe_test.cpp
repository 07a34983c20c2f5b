/*
 * Tests the ISSe ABRASF 2.01 dialect with the shared harness. The case record's extra section
 * gives separate production and homologation SOAP-action bases. Each operation row expects the
 * action as that base, "#" and the operation name. The message is expected escaped inside an xml
 * element under the "ws" prefix. The recepcionar row also names the synchronous response element,
 * because both batch operations are read from it. A homologation test checks that the action and
 * namespace switch bases and that a one-number range keeps its final number.
 */
#include "nfse/providers/abrasf2/ISSe.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The municipality's SOAP-action values, one per environment.
const testnfse::TCasoDialeto kISSe{
    .Pasta = "isse",
    .Provedor = "ISSe",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderISSe201",
    .Acao = "http://isse.test/ws#ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:ws=\"http://isse.test/ws\"",
    .SecaoExtra = "ProSoapAction=http://isse.test/ws\nHomSoapAction=http://isse-hom.test/ws\n",
};

// "\s\n" in a note text reads as a line break.
NFSE_TESTES_DIALETO(ISSe, kISSe)

testnfse::TOperacaoDialeto LinhaISSe(TMetodo o, const std::string& op, const std::string& elemento = {}) {
  return {.Metodo = o,
          .Acao = "http://isse.test/ws#" + op,
          .Trechos = {"<ws:" + op + "><xml>&lt;"},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://isse.test/ws\"><return>{escapada}</return></ns2:" + op +
                      "Response>",
          .ElementoResposta = elemento};
}

// Both batches answer "EnviarLoteRpsSincronoResposta".
TEST(DialetoISSe, Operacoes) {
  testnfse::TestarOperacoes(
      kISSe, {LinhaISSe(TMetodo::tmRecepcionar, "EnviarLoteRps", "EnviarLoteRpsSincronoResposta"),
              LinhaISSe(TMetodo::tmRecepcionarSincrono, "EnviarLoteRpsSincrono"), LinhaISSe(TMetodo::tmGerar, "GerarNfse"),
              LinhaISSe(TMetodo::tmConsultarLote, "ConsultarLoteRps"), LinhaISSe(TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRps"),
              LinhaISSe(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfseFaixa"), LinhaISSe(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"),
              LinhaISSe(TMetodo::tmCancelarNFSe, "CancelarNfse"), LinhaISSe(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
}

TEST(DialetoISSe, Falhas) {
  // The failure cases use the service-taken consult, with the case's production action.
  testnfse::TestarFalhas(kISSe, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = kISSe.Acao}, .PaginaX999 = true});
}

// In homologation the action and the namespace come from the homologation
// value; a range whose numbers are equal still sends the final number.
TEST(DialetoISSe, HomologacaoEFaixa) {
  testnfse::AmbienteDialeto a(kISSe);
  // Switching to homologation makes the HomSoapAction base in SecaoExtra apply in place of
  // ProSoapAction.
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  // Initial and final numbers are both 15, the edge case where a final number could be dropped as
  // redundant.
  a.nfse.ConsultarNFSePorFaixa("15", "15");
  // Exactly one request must go out before its action and body are inspected.
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, "http://isse-hom.test/ws#ConsultarNfseFaixa");
  EXPECT_NE(q.body.find("xmlns:ws=\"http://isse-hom.test/ws\""), std::string::npos) << q.body;
  // The message travels escaped inside the envelope, so its tags are matched as &lt; and &gt;.
  EXPECT_NE(q.body.find("&lt;NumeroNfseInicial&gt;15&lt;/NumeroNfseInicial&gt;&lt;NumeroNfseFinal&gt;15"),
            std::string::npos)
      << q.body;
}

}  // namespace
}  // namespace nfse
