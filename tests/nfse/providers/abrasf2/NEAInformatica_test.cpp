/*
 * Tests the NEAInformatica 2.00 dialect with the shared harness. Each operation's message travels
 * in CDATA inside a request element, and the fake answers put the answer's content, not escaped,
 * in "outputXML". The row builder pins the operation element, the request element and, when given,
 * the root of the message inside the CDATA. Failures are checked on the services-taken consult.
 */
#include "nfse/providers/abrasf2/NEAInformatica.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The message in CDATA; the reply's "outputXML" read whole, holding the
// answer's children; "|" in a note text reads as a line break.
const testnfse::TCasoDialeto kNEA{
    .Pasta = "neainformatica",
    .Provedor = "NEAInformatica",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderNEAInformatica200",
    .Acao = "",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(NEAInformatica, kNEA)

testnfse::TOperacaoDialeto LinhaNEA(TMetodo o, const std::string& op, const std::string& pedido,
                                  const std::string& mensagem = {}) {
  // With "mensagem" empty, the snippet stops at "<![CDATA[<" and accepts any message root. For the
  // RPS consult it becomes
  // "<nfse:ConsultarNfsePorRps><ConsultarNfsePorRpsEnvio><![CDATA[<ConsultarNfseRpsEnvio".
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<nfse:" + op + "><" + pedido + "><![CDATA[<" + mensagem},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"http://nfse.abrasf.org.br\"><outputXML>{conteudo}</outputXML></ns2:" +
                      op + "Response>"};
}

// The request element of the range and RPS consults is named unlike their
// messages.
TEST(DialetoNEAInformatica, Operacoes) {
  // Only the RPS and range consults pass a fourth argument, because only their message roots
  // differ from their request elements.
  testnfse::TestarOperacoes(
      kNEA, {LinhaNEA(TMetodo::tmRecepcionar, "RecepcionarLoteRps", "EnviarLoteRpsEnvio"),
             LinhaNEA(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio"),
             LinhaNEA(TMetodo::tmGerar, "GerarNfse", "GerarNfseEnvio"),
             LinhaNEA(TMetodo::tmConsultarLote, "ConsultarLoteRps", "ConsultarLoteRpsEnvio"),
             LinhaNEA(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps", "ConsultarNfsePorRpsEnvio", "ConsultarNfseRpsEnvio"),
             LinhaNEA(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaEnvio", "ConsultarNfseFaixaEnvio"),
             LinhaNEA(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio"),
             LinhaNEA(TMetodo::tmCancelarNFSe, "CancelarNfse", "CancelarNfseEnvio"),
             LinhaNEA(TMetodo::tmSubstituirNFSe, "SubstituirNfse", "SubstituirNfseEnvio")});
}

TEST(DialetoNEAInformatica, Falhas) {
  // The services-taken consult is the one operation left out of the list above.
  testnfse::TestarFalhas(kNEA, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

}  // namespace
}  // namespace nfse
