/*
 * Covers two layouts of the provider, 1.00 and 2.03, first through the shared dialect and failure
 * suites and then with per-operation checks built on TestarOperacoes. Each OutrasOperacoes test
 * maps a TMetodo to a TLigacaoOperacao that holds the expected SOAP action, the fragments the
 * request must contain, and an Envolver that wraps the harness reply the way the service would.
 * The remaining tests call the resolved provider directly: its special-regime conversions, LerXML
 * on crafted notes, and LerCancelamento on parsed documents.
 */
#include "nfse/providers/abrasf1/SimplISS.h"

#include <gtest/gtest.h>

#include "dfe/core/XmlDocument.h"
#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// 2.03 asks the services taken through the "INfseService" contract of the
// ABRASF service.
const testnfse::TCasoDialeto kSimplISS{
    .Pasta = "simpliss",
    .Provedor = "SimplISS",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderSimplISS203",
    .Acao = "http://nfse.abrasf.org.br/INfseService/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};
NFSE_TESTES_DIALETO(SimplISS, kSimplISS)

// 1.00 asks the notes issued in a period: "sis:ConsultarNfseEnvio" with the
// "nfse:" elements, followed by the user and password.
const testnfse::TCasoDialeto kSimplISS100{
    .Pasta = "simpliss100",
    .Provedor = "SimplISS",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSimplISS",
    .Acao = "http://www.sistema.com.br/Sistema.Ws.Nfse/INfseService/ConsultarNfse",
    .NameSpace = "xmlns:sis=\"http://www.sistema.com.br/Sistema.Ws.Nfse\"",
    .Schema = "SimplISS/1.00/nfse_3.xsd",
    .SchemaNameSpace = "http://www.sistema.com.br/Nfse/arquivos/nfse_3.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};
NFSE_TESTES_DIALETO(SimplISS100, kSimplISS100)

NFSE_TESTES_FALHAS(SimplISS, kSimplISS)
NFSE_TESTES_FALHAS(SimplISS100, kSimplISS100)

// 1.00: "sis:<op>" with the message's root moved into "sis:", its "nfse:"
// elements, and the user and password escaped as text.
TEST(DialetoSimplISS100, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // The credentials set in Preparar ("usu<a>" and "s&nh<a") must appear entity-escaped as
  // "usu&lt;a&gt;" and "s&amp;nh&lt;a", which shows they are written as text rather than markup.
  const std::string usuario =
      "<sis:pParam><sis1:P1>usu&lt;a&gt;</sis1:P1><sis1:P2>s&amp;nh&lt;a</sis1:P2></sis:pParam>";
  // The operation and root openings are put ahead of the per-operation fragments, and the root
  // closing followed by the credentials after them. usuario is captured by reference, and the
  // bindings are used within this test.
  auto ligacao = [&usuario](const std::string& op, const std::string& raiz, std::vector<std::string> pedido = {}) {
    pedido.insert(pedido.begin(), "<sis:" + op + "><sis:" + raiz + ">");
    pedido.push_back("</sis:" + raiz + ">" + usuario + "</sis:" + op + ">");
    // The action appends the operation name to the 1.00 contract prefix.
    return TLigacaoOperacao{.Acao = "http://www.sistema.com.br/Sistema.Ws.Nfse/INfseService/" + op,
                           .Envolver =
                               [op](const std::string& r) {
                                 // The harness reply is reduced to its root's content and placed
                                 // in <op>Result inside <op>Response, so for CancelarNfse the
                                 // content ends up in CancelarNfseResult within
                                 // CancelarNfseResponse.
                                 return "<" + op + "Response xmlns=\"http://www.sistema.com.br/Sistema.Ws.Nfse\"><" +
                                        op + "Result>" + testnfse::ConteudoDaRaiz(r) + "</" + op + "Result></" + op +
                                        "Response>";
                               },
                           .Trechos = std::move(pedido)};
  };
  // A copy is taken so Preparar can install credentials that need escaping without altering
  // kSimplISS100, which the suites above also use.
  testnfse::TCasoDialeto caso = kSimplISS100;
  caso.Preparar = [](TVORuNFSe& n) {
    n.Configuracoes().Geral().Emitente.WSUser = "usu<a>";
    n.Configuracoes().Geral().Emitente.WSSenha = "s&nh<a";
  };
  testnfse::TestarOperacoes(
      caso,
      testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar,
           ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio",
                   {"<nfse:LoteRps id=\"Lote_7\"><nfse:NumeroLote>7</nfse:NumeroLote>", "<nfse:Rps>", "</nfse:Rps>"})},
          {TMetodo::tmConsultarSituacao, ligacao("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsEnvio")},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio")},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNfsePorRps", "ConsultarNfseRpsEnvio")},
          {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio")},
      }));
}

// 2.03: the ABRASF service binding of "INfseService", no synchronous batch;
// the batch repeats its namespace.
TEST(DialetoSimplISS, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  auto ligacao = [](const std::string& op, const std::string& raiz, std::vector<std::string> pedido = {}) {
    // A 2.03 request carries two escaped parts, the header in nfseCabecMsg with version "2.03" and
    // then the data in nfseDadosMsg opening with the root. Inserting at begin() and begin()+1
    // keeps both ahead of the operation's own fragments.
    pedido.insert(pedido.begin(), "<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.03\"");
    pedido.insert(pedido.begin() + 1, "<nfseDadosMsg>&lt;" + raiz);
    return TLigacaoOperacao{
        .Acao = "http://nfse.abrasf.org.br/INfseService/" + op,
        .Envolver = testnfse::Entre("<" + op + "Response xmlns=\"http://nfse.abrasf.org.br\"><outputXML>",
                                    "</outputXML></" + op + "Response>"),
        .Trechos = std::move(pedido)};
  };
  // This map adds GerarNfse, the range and service-provided consults and SubstituirNfse, and has
  // no ConsultarSituacao entry. The batch fragments require the ABRASF namespace on LoteRps and
  // again on each Rps inside ListaRps.
  testnfse::TestarOperacoes(
      kSimplISS, testnfse::OperacoesLigadasABRASFv2({
                     {TMetodo::tmRecepcionar,
                      ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio",
                              {"&lt;LoteRps xmlns=\"http://www.abrasf.org.br/nfse.xsd\"",
                               "&lt;ListaRps&gt;&lt;Rps "
                               "xmlns=\"http://www.abrasf.org.br/nfse.xsd\"&gt;&lt;InfDeclaracaoPrestacaoServico"})},
                     {TMetodo::tmGerar, ligacao("GerarNfse", "GerarNfseEnvio")},
                     {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio")},
                     {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNfseRps", "ConsultarNfseRpsEnvio")},
                     {TMetodo::tmConsultarNFSePorFaixa, ligacao("ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio")},
                     {TMetodo::tmConsultarNFSeServicoPrestado,
                      ligacao("ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio")},
                     {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio")},
                     {TMetodo::tmSubstituirNFSe, ligacao("SubstituirNfse", "SubstituirNfseEnvio")},
                 }));
}

// The special tax regimes of the provider's table, in both layouts.
TEST(DialetoSimplISS, RegimesEspeciais) {
  // The same assertions run against both cases' providers, so the two layouts must share one
  // regime table.
  for (const testnfse::TCasoDialeto* c : {&kSimplISS, &kSimplISS100}) {
    testnfse::AmbienteDialeto a(*c);
    IVORuNFSeProvider& p = *a.nfse.Provider();
    bool ok = false;
    // The result comes back through ok: "7" maps to variable billing with ok true, while "13" is
    // outside the table, returns retNenhum and sets ok false.
    EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "7"), TnfseRegimeEspecialTributacao::retTribFaturamentoVariavel);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "13"), TnfseRegimeEspecialTributacao::retNenhum);
    EXPECT_FALSE(ok);
    // Going the other way, a regime absent from the table (retLucroReal) gives an empty code.
    // retNenhum also has an empty description, while retFixo reads "8 - Fixo".
    EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retLucroReal), "");
    EXPECT_EQ(p.RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao::retExigibSuspensaAdm), "12");
    EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retFixo), "8 - Fixo");
    EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao::retNenhum), "");
  }
}

// 2.03: a returned note's "OutrasInformacoes" of its service, with "<br>"
// and the line-break text as line breaks, when the note has none; the
// cancellation dated by "DataHoraCancelamento" only.
TEST(DialetoSimplISS, OutrasInformacoesECancelamento) {
  testnfse::AmbienteDialeto a(kSimplISS);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // ler parses a fixed note whose service carries OutrasInformacoes with an escaped "<br>" and a
  // ';' separator, optionally preceded by a note-level OutrasInformacoes, and returns what the
  // note ends up with.
  auto ler = [&p](const std::string& outras) {
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    p.LerXML("<CompNfse><Nfse><InfNfse><Numero>1</Numero>" + outras +
                 "<DeclaracaoPrestacaoServico>"
                 "<InfDeclaracaoPrestacaoServico><Servico><OutrasInformacoes>Linha 1&amp;lt;br&amp;gt;Linha 2;Linha 3"
                 "</OutrasInformacoes><Discriminacao>x</Discriminacao></Servico></InfDeclaracaoPrestacaoServico>"
                 "</DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>",
             n, tipo, tratado);
    return n.OutrasInformacoes;
  };
  // With no note-level value the service text is used: "Linha 1&amp;lt;br&amp;gt;Linha 2;Linha 3"
  // becomes three CRLF-separated lines, both the "<br>" and the ';' turning into line breaks.
  EXPECT_EQ(ler(""), "Linha 1\r\nLinha 2\r\nLinha 3");
  // A note-level value is taken as it stands and the service text is ignored.
  EXPECT_EQ(ler("<OutrasInformacoes>Da nota</OutrasInformacoes>"), "Da nota");

  // LerCancelamento is called on the concrete 2.03 class; this reference cast throws std::bad_cast
  // if the case resolves to another class.
  auto& provedor = dynamic_cast<TVORuNFSeProviderSimplISS203&>(p);
  for (const auto& [confirmacao, descricao] :
       {std::pair{"<Confirmacao><DataHoraCancelamento>2024-03-10T08:00:00</DataHoraCancelamento></Confirmacao>",
                  "Nota Cancelada"},
        std::pair{"<ConfirmacaoCancelamento><DataHoraCancelamento>2024-03-10T08:00:00</DataHoraCancelamento>"
                  "</ConfirmacaoCancelamento>",
                  ""}}) {
    // The same date is tried under Confirmacao and under ConfirmacaoCancelamento; only the first
    // sets DescSituacao.
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(std::string("<CompNfse><NfseCancelamento>") + confirmacao + "</NfseCancelamento></CompNfse>");
    TNFSeConsultaNFSeResponse r;
    provedor.LerCancelamento(doc.Root(), r);
    EXPECT_EQ(r.DescSituacao, descricao);
  }
}

}  // namespace
}  // namespace nfse
