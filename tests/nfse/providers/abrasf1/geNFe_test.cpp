#include "nfse/providers/abrasf1/geNFe.h"

#include <gtest/gtest.h>

#include "nfse/bases/TextoMensagem.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using enum TMetodo;

// No municipality of the embedded table names geNFe: the harness's table,
// read from a file in the application folder, does. The consult goes
// unsigned and without the client certificate, escaped in "inputXML"; the
// answer is plain XML inside "outputXML".
const testnfse::TCasoDialeto kgeNFe{
    .Pasta = "genfe",
    .Provedor = "geNFe",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProvidergeNFe",
    .Acao = "urn:NFSE#ConsultarNfse",
    .NameSpace = "xmlns:ns1=\"urn:NFSE\"",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(geNFe, kgeNFe)
NFSE_TESTES_FALHAS(geNFe, kgeNFe)
// The batch, situation, batch and by-RPS consults and the cancellation
// signed; the batch's and the by-RPS operations' own names.
NFSE_TESTES_OPERACOES(geNFe, kgeNFe,
                      testnfse::OperacoesABRASFv1({
                          {tmRecepcionar, "urn:NFSE#RecepcionarLoteRPS"},
                          {tmConsultarSituacao, "urn:NFSE#ConsultarSituacaoLoteRps"},
                          {tmConsultarLote, "urn:NFSE#ConsultarLoteRps"},
                          {tmConsultarNFSePorRps, "urn:NFSE#ConsultarNfseRps"},
                          {tmCancelarNFSe, "urn:NFSE#CancelarNfse"},
                      }))

// An answer the service sends escaped inside "outputXML" is not decoded:
// the exchange hands on "outputXML" itself, which holds no list of notes.
TEST(geNFe, RespostaEscapadaNaoEhLida) {
  testnfse::AmbienteDialeto a(kgeNFe);
  const std::string resposta = testsupport::ReadFileBytes(testsupport::Fixture("nfse/genfe/resposta-periodo.xml"));
  const std::size_t de = resposta.find("<outputXML>") + 11, ate = resposta.find("</outputXML>");
  a.servico.Responder("/ws", kgeNFe.Acao,
                      fakes::FakeNFSe::Soap11("<ns1:ConsultarNfseResponse xmlns:ns1=\"urn:NFSE\"><outputXML>" +
                                              mensagem::Escapar(resposta.substr(de, ate - de)) +
                                              "</outputXML></ns1:ConsultarNfseResponse>"));
  a.Consultar();
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X202");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

}  // namespace
}  // namespace nfse
