/*
 * Tests the ISSSalvador dialect, where each operation has its own tempuri.org interface and the
 * message travels as CDATA inside a parameter. The shared suites run on the period consult case.
 * One test matches the action, reply wrapper and request fragments of four further operations and
 * checks the receipt date read from the batch reply. Another test checks that a cancellation is
 * refused locally, without any request.
 */
#include "nfse/providers/abrasf1/ISSSalvador.h"

#include <gtest/gtest.h>

#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {

// The notes issued in a period: the message as CDATA in "tem:consultaxml"
// of the interface "IConsultaNfse".
const testnfse::TCasoDialeto kISSSalvador{
    .Pasta = "isssalvador",
    .Provedor = "ISSSalvador",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSSalvador",
    .Acao = "http://tempuri.org/IConsultaNfse/ConsultarNfse",
    .NameSpace = "xmlns:tem=\"http://tempuri.org/\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

// Runs the shared dialect checks on the period consult.
NFSE_TESTES_DIALETO(ISSSalvador, kISSSalvador)

NFSE_TESTES_FALHAS(ISSSalvador, kISSSalvador)

// The answer escaped in the operation's result element.
std::function<std::string(const std::string&)> Resultado(const std::string& op) {
  // For "ConsultarLoteRPS", the answer goes inside "ConsultarLoteRPSResult" within
  // "ConsultarLoteRPSResponse", in the tempuri.org namespace.
  return testnfse::Entre("<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result>",
                         "</" + op + "Result></" + op + "Response>");
}

// Each operation in its interface, the message as CDATA in its parameter;
// the batch's receipt dated "DD/MM/YYYY".
TEST(DialetoISSSalvador, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // Rewrites the standard reply's "2024-03-05T10:00:00" into "25/03/2024" before wrapping it. The
  // date read back can then only be 2024-03-25 if it was parsed as day/month/year.
  auto recibo = [](const std::string& r) {
    return Resultado("EnviarLoteRPS")(platform::ReplaceAll(r, "2024-03-05T10:00:00", "25/03/2024"));
  };
  // The batch expects "id" in lower case ("Lote_7"), a signature inside the batch before
  // "</LoteRps>", and a second one after it. The consults only need their root at the start of the
  // CDATA.
  auto operacoes = testnfse::OperacoesLigadasABRASFv1({
      {TMetodo::tmRecepcionar,
       TLigacaoOperacao{.Acao = "http://tempuri.org/IEnvioLoteRPS/EnviarLoteRPS",
                       .Envolver = recibo,
                       .Trechos = {"<tem:EnviarLoteRPS><tem:loteXML><![CDATA[<EnviarLoteRpsEnvio",
                                  "<LoteRps id=\"Lote_7\">", "<Rps>", "<Signature", "</LoteRps>", "<Signature",
                                  "</EnviarLoteRpsEnvio>]]></tem:loteXML></tem:EnviarLoteRPS>"}}},
      {TMetodo::tmConsultarSituacao,
       TLigacaoOperacao{.Acao = "http://tempuri.org/IConsultaSituacaoLoteRPS/ConsultarSituacaoLoteRPS",
                       .Envolver = Resultado("ConsultarSituacaoLoteRPS"),
                       .Trechos = {"<tem:ConsultarSituacaoLoteRPS><tem:loteXML><![CDATA[<ConsultarSituacaoLoteRpsEnvio",
                                  "<Protocolo>PROT-77</Protocolo>"}}},
      {TMetodo::tmConsultarLote,
       TLigacaoOperacao{.Acao = "http://tempuri.org/IConsultaLoteRPS/ConsultarLoteRPS",
                       .Envolver = Resultado("ConsultarLoteRPS"),
                       .Trechos = {"<tem:ConsultarLoteRPS><tem:loteXML><![CDATA[<ConsultarLoteRpsEnvio"}}},
      {TMetodo::tmConsultarNFSePorRps,
       TLigacaoOperacao{.Acao = "http://tempuri.org/IConsultaNfseRPS/ConsultarNfseRPS",
                       .Envolver = Resultado("ConsultarNfseRPS"),
                       .Trechos = {"<tem:ConsultarNfseRPS><tem:consultaxml><![CDATA[<ConsultarNfseRpsEnvio"}}},
  });
  // Wraps the batch entry's own verification instead of replacing it: the captured check runs
  // first, then the date is checked.
  operacoes[0].Verificar = [conferir = operacoes[0].Verificar](TVORuNFSe& n) {
    conferir(n);
    // The receipt date comes from the rewritten "25/03/2024", not from the 5 March value of the
    // unmodified reply.
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.WebService().Emite.Data), "2024-03-25");
  };
  testnfse::TestarOperacoes(kISSSalvador, operacoes);
}

// A cancellation is not offered: one "X001", nothing sent, the component idle.
TEST(DialetoISSSalvador, CancelamentoNaoOferecido) {
  // No cancellation is bound for this provider, unlike the operations above.
  testnfse::AmbienteDialeto a(kISSSalvador);
  TInfCancelamento inf;
  inf.NumeroNFSe = "901";
  inf.CodCancelamento = "1";
  // With the consult after cancelling off, no follow-up request can be sent. An empty request list
  // therefore shows the cancellation itself sent nothing.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  a.nfse.CancelarNFSe(inf);
  // Exactly one line, X001, in the cancellation's errors.
  EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().CancelaNFSe.Erros),
            std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  // After the refusal the component is idle again, not left busy.
  EXPECT_EQ(a.nfse.Status(), TStatusVORuNFSe::stNFSeIdle);
}

}  // namespace
}  // namespace nfse
