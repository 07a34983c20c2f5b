/*
 * Tests the ISSSJP dialect. The shared dialect and failure suites run on the period consult case.
 * A second test matches the SOAP action, reply wrapper and request fragments of each other ABRASF
 * v1 operation. A last test checks which requests carry an identifier or a signature. Every check
 * is a substring search over request bodies recorded by a fake service. Schema paths and
 * namespaces are built from the same file names, so each file keeps its schema and namespace
 * paired.
 */
#include "nfse/providers/abrasf1/ISSSJP.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/framework/AmbienteNFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The notes issued in a period: the signed message with the company's CNPJ
// as its identifier, as CDATA in "arg1" behind the fixed header in "arg0".
const testnfse::TCasoDialeto kISSSJP{
    .Pasta = "isssjp",
    .Provedor = "ISSSJP",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderISSSJP",
    .Acao = "ConsultarNfseV3",
    .NameSpace = "xmlns:nfse=\"http://nfe.sjp.pr.gov.br\"",
    .Schema = "ISSSJP/1.00/servico_consultar_nfse_envio_v03.xsd",
    .SchemaNameSpace = "http://nfe.sjp.pr.gov.br/servico_consultar_nfse_envio_v03.xsd",
    .Assinado = true,
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

// Both shared suites take the same constant, so a change to kISSSJP reaches the dialect and the
// failure checks alike.
NFSE_TESTES_DIALETO(ISSSJP, kISSSJP)

NFSE_TESTES_FALHAS(ISSSJP, kISSSJP)

// The reply of an operation: the answer escaped in "return".
std::function<std::string(const std::string&)> Retorno(const std::string& op) {
  // The service answers in "nfse_<op>Response" under the ns2 prefix. For op "CancelarNfseV3" the
  // answer sits between "<ns2:nfse_CancelarNfseV3Response ...><return>" and
  // "</return></ns2:nfse_CancelarNfseV3Response>".
  return testnfse::Entre("<ns2:nfse_" + op + "Response xmlns:ns2=\"http://nfe.sjp.pr.gov.br\"><return>",
                         "</return></ns2:nfse_" + op + "Response>");
}

// Joins a file name to the schema folder, so "tipos_v03.xsd" gives "ISSSJP/1.00/tipos_v03.xsd".
std::string Schema(const std::string& arquivo) { return "ISSSJP/1.00/" + arquivo; }
// Joins the same file name to the base URL, so each schema path has a matching namespace ending in
// that file name.
std::string NameSpace(const std::string& arquivo) { return "http://nfe.sjp.pr.gov.br/" + arquivo; }

// The batch and the consults in their own namespaces; the batch as CDATA,
// the others escaped; the batch consult identified by the batch number, the
// situation signed without an identifier.
TEST(DialetoISSSJP, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // The header as it appears escaped ("&lt;" for "<"), in every operation whose message is escaped
  // rather than placed in CDATA.
  const std::string cabecalho = "&lt;ns2:cabecalho versao=\"3\"";
  // A copy, so adding the extra schemas leaves kISSSJP untouched for the suites above.
  testnfse::TCasoDialeto caso = kISSSJP;
  // Adds one schema and namespace pair per operation file: five files for the five operations
  // bound below.
  for (const char* arquivo : {"servico_enviar_lote_rps_envio_v03.xsd", "servico_consultar_situacao_lote_rps_envio_v03.xsd",
                              "servico_consultar_lote_rps_envio_v03.xsd", "servico_consultar_nfse_rps_envio_v03.xsd",
                              "servico_cancelar_nfse_envio_v03.xsd"})
    caso.OutrosSchemas.emplace_back(Schema(arquivo), NameSpace(arquivo));
  // The batch must hold its header as CDATA in arg0, batch number 7 under the "tipos" prefix, and
  // a signature before the CDATA closes in arg1. The consults carry the same kind of content
  // escaped. The batch consult must hold Id="7" and protocol PROT-77. The cancellation must hold
  // note 901 and close without a signature fragment.
  testnfse::TestarOperacoes(
      caso,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar,
           TLigacaoOperacao{.Acao = "RecepcionarLoteRpsV3",
                           .Envolver = Retorno("RecepcionarLoteRpsV3"),
                           .Trechos = {"<nfse:nfse_RecepcionarLoteRpsV3><arg0><![CDATA[<ns2:cabecalho versao=\"3\"",
                                      "<arg1><![CDATA[<EnviarLoteRpsEnvio xmlns=\"" +
                                          NameSpace("servico_enviar_lote_rps_envio_v03.xsd") + "\" xmlns:tipos=\"" +
                                          NameSpace("tipos_v03.xsd") + "\">",
                                      "<tipos:NumeroLote>7</tipos:NumeroLote>", "<Signature", "]]></arg1>"}}},
          {TMetodo::tmConsultarSituacao,
           TLigacaoOperacao{
               .Acao = "ConsultarSituacaoLoteRpsV3",
               .Envolver = Retorno("ConsultarSituacaoLoteRpsV3"),
               .Trechos = {"<arg0>" + cabecalho, "<arg1>&lt;ConsultarSituacaoLoteRpsEnvio xmlns=", "&lt;Signature"}}},
          {TMetodo::tmConsultarLote,
           TLigacaoOperacao{.Acao = "ConsultarLoteRpsV3",
                           .Envolver = Retorno("ConsultarLoteRpsV3"),
                           .Trechos = {"<arg0>" + cabecalho, "<arg1>&lt;ConsultarLoteRpsEnvio xmlns=", " Id=\"7\"&gt;",
                                      "&lt;Protocolo&gt;PROT-77&lt;/Protocolo&gt;", "&lt;Signature"}}},
          {TMetodo::tmConsultarNFSePorRps,
           TLigacaoOperacao{.Acao = "ConsultarNfsePorRpsV3",
                           .Envolver = Retorno("ConsultarNfsePorRpsV3"),
                           .Trechos = {"<arg1>&lt;ConsultarNfseRpsEnvio xmlns=", "&lt;Signature"}}},
          {TMetodo::tmCancelarNFSe,
           TLigacaoOperacao{
               .Acao = "CancelarNfseV3",
               .Envolver = Retorno("CancelarNfseV3"),
               .Trechos = {"<arg1>&lt;CancelarNfseEnvio xmlns=", "&lt;tipos:Numero&gt;901&lt;/tipos:Numero&gt;",
                          "&lt;/CancelarNfseEnvio&gt;</arg1>"}}},
      }));
}

// The situation's root carries no identifier, the cancellation no
// signature; a CNPJ written with its punctuation identifies the NFS-e
// consult by its digits.
TEST(DialetoISSSJP, IdentificadoresEAssinaturas) {
  // A fresh environment on the base case. The two schema files are written before any call, since
  // the requests below are built against them.
  testnfse::AmbienteDialeto a(kISSSJP);
  for (const char* arquivo :
       {"servico_consultar_situacao_lote_rps_envio_v03.xsd", "servico_cancelar_nfse_envio_v03.xsd"})
    testnfse::GravarTexto(
        a.pastaSchemas / Schema(arquivo),
        testnfse::SchemaAberto(NameSpace(arquivo), {"ConsultarSituacaoLoteRpsEnvio", "CancelarNfseEnvio"}));
  // A CNPJ with dots, slash and dash. The consult's identifier is expected as its 14 digits only,
  // 11222333000181.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ = "11.222.333/0001-81";
  // Turns off the consult after cancelling, so the cancellation adds only one request and the
  // count below is three.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  // One fixed reply for every call on "/ws", so each of the three calls gets an answer. Only the
  // request bodies are checked.
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<r/>"));
  // Situation of batch 7 under protocol PROT-77; this is the first request.
  a.nfse.ConsultarSituacao("PROT-77", "7");
  TInfCancelamento inf;
  inf.NumeroNFSe = "901";
  inf.CodCancelamento = "1";
  // Cancels note 901; this is the second request.
  a.nfse.CancelarNFSe(inf);
  // The period consult; this is the third request.
  a.Consultar();
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 3u);
  // The situation is signed (escaped "&lt;Signature"), yet no " Id=" appears anywhere in it.
  EXPECT_NE(reqs[0].body.find("&lt;Signature"), std::string::npos);
  EXPECT_EQ(reqs[0].body.find(" Id="), std::string::npos) << reqs[0].body;
  // The cancellation carries no "Signature" in any form, escaped or not.
  EXPECT_EQ(reqs[1].body.find("Signature"), std::string::npos) << reqs[1].body;
  // The period consult is identified by the CNPJ digits, with the punctuation removed.
  EXPECT_NE(reqs[2].body.find(" Id=\"11222333000181\""), std::string::npos) << reqs[2].body;
}

}  // namespace
}  // namespace nfse
