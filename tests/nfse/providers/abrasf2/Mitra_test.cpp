/*
 * Tests the Mitra ABRASF 2.00 dialect with the shared harness. A single namespace constant feeds
 * the SOAP "ns2" prefix, the header's default namespace, the production and homologation XML
 * namespace settings, and the schema namespace. The case runs with no client certificate. Each
 * operation row expects the header escaped in nfseCabecMsg with version "2.00", and the replies
 * put the answer as markup in return and outputXML. One test replaces the schema so the consult
 * message is refused, and checks that validation stops the request before sending.
 */
#include "nfse/providers/abrasf2/Mitra.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The same value must appear in all five places that use it, or the sent header and the schema
// namespace would disagree.
constexpr const char* kNameSpaceMitra = "http://ns.teste/mitra/cruzeiro/nfse/xsd/rps_importacao_manual.xsd";

// Named by no municipality of the embedded table: reached through the
// table the tests write in the application folder. Messages and header in
// the provider's namespace, validated against its schema; no client
// certificate.
const testnfse::TCasoDialeto kMitra{
    .Pasta = "mitra",
    .Provedor = "Mitra",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderMitra200",
    .Acao = "",
    .NameSpace = std::string("xmlns:ns2=\"") + kNameSpaceMitra + "\"",
    .SecaoExtra = std::string("ProXMLNameSpace=") + kNameSpaceMitra + "\nHomXMLNameSpace=" + kNameSpaceMitra + "\n",
    .Schema = "Mitra/2.00/rps_importacao_manual.xsd",
    .SchemaNameSpace = kNameSpaceMitra,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Mitra, kMitra)

testnfse::TOperacaoDialeto LinhaMitra(TMetodo o, const std::string& op, const std::string& elemento = {}) {
  // The version in the expected header is "2.00", the same as the case's Versao.
  return {.Metodo = o,
          .Acao = "",
          .Trechos = {"<ns2:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.00\" xmlns=\"" + kNameSpaceMitra + "\""},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"" + kNameSpaceMitra + "\"><return><outputXML>{resposta}"
                      "</outputXML></return></ns2:" + op + "Response>",
          .ElementoResposta = elemento};
}

TEST(DialetoMitra, Operacoes) {
  // Only the range consult names its response element, ConsultarNfsePorFaixaResposta.
  testnfse::TestarOperacoes(
      kMitra, {LinhaMitra(TMetodo::tmRecepcionar, "RecepcionarLoteRps"), LinhaMitra(TMetodo::tmRecepcionarSincrono, "RecepcionarLoteRpsSincrono"),
               LinhaMitra(TMetodo::tmGerar, "GerarNfse"), LinhaMitra(TMetodo::tmConsultarLote, "ConsultarLoteRps"),
               LinhaMitra(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps"),
               LinhaMitra(TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixa", "ConsultarNfsePorFaixaResposta"),
               LinhaMitra(TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestado"), LinhaMitra(TMetodo::tmCancelarNFSe, "CancelarNfse"),
               LinhaMitra(TMetodo::tmSubstituirNFSe, "SubstituirNfse")});
}

TEST(DialetoMitra, Falhas) {
  testnfse::TestarFalhas(kMitra, {.Operacao = {.Metodo = TMetodo::tmConsultarNFSeServicoTomado, .Acao = ""}, .PaginaX999 = true});
}

// A message its schema refuses ends in one "X800" row and nothing is sent.
TEST(DialetoMitra, SchemaRecusaAMensagem) {
  testnfse::AmbienteDialeto a(kMitra);
  // The schema file in the test's schema folder is overwritten with one for the Mitra namespace
  // that names only "OutraMensagem". The consult's message therefore fails validation.
  testnfse::GravarTexto(a.pastaSchemas / "Mitra" / "2.00" / "rps_importacao_manual.xsd",
                        testnfse::SchemaAberto(kNameSpaceMitra, {"OutraMensagem"}));
  // A reply is registered anyway, so an empty request list below shows the request was never sent
  // rather than unanswered.
  a.Responder("resposta-servico-tomado.xml");
  a.Consultar();
  const auto& r = a.Resposta();
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X800");
  // rfind with position 0 returns 0 only when the description starts with "Erro de Validação: ",
  // making this a prefix check.
  EXPECT_EQ(r.Erros.Items(0).Descricao.rfind("Erro de Validação: ", 0), 0u) << r.Erros.Items(0).Descricao;
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

}  // namespace
}  // namespace nfse
