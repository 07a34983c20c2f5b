/*
 * Tests the 1.00 layout through the shared dialect and failure suites, then per operation, where
 * each lower-case operation name is both the element and part of the SOAP action. Further tests
 * cover batch routing by note count, send modes the service refuses, and direct reads through the
 * provider's LerCancelamento and LerXML. Retorno wraps a reply in the escaped return of the
 * operation's response. CompDoRps builds a returned note tied to an RPS number, so each RPS can be
 * matched to its note in the synchronous reply.
 */
#include "nfse/providers/abrasf1/Thema.h"

#include <gtest/gtest.h>

#include <tuple>

#include "dfe/core/XmlDocument.h"
#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace abrasf1_Thema_test {

// The notes issued in a period: the message escaped in "xml" of
// "consultarNfse", SOAP action "urn:consultarNfse".
const testnfse::TCasoDialeto kThema{
    .Pasta = "thema",
    .Provedor = "Thema",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderThema",
    .Acao = "urn:consultarNfse",
    .NameSpace = "<consultarNfse xmlns=\"http://server.nfse.thema.inf.br\">",
    .SchemaNameSpace = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};

NFSE_TESTES_DIALETO(Thema, kThema)

NFSE_TESTES_FALHAS(Thema, kThema)

// The answer escaped in the operation's "return".
std::function<std::string(const std::string&)> Retorno(const std::string& op) {
  // The response element and its return both use the ns prefix bound to the service namespace,
  // e.g. "cancelarNfse" gives ns:cancelarNfseResponse containing ns:return.
  return testnfse::Entre("<ns:" + op + "Response xmlns:ns=\"http://server.nfse.thema.inf.br\"><ns:return>",
                         "</ns:return></ns:" + op + "Response>");
}

// Each operation in lower case with the action "urn:<operation>"; a batch
// of one note goes to the limited operation.
TEST(DialetoThema, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  // Every binding expects the operation element in the service namespace, the escaped root inside
  // xml, and then the closing of xml and of the operation.
  auto ligacao = [](const std::string& op, const std::string& raiz) {
    return TLigacaoOperacao{
        .Acao = "urn:" + op,
        .Envolver = Retorno(op),
        .Trechos = {"<" + op + " xmlns=\"http://server.nfse.thema.inf.br\"><xml>&lt;" + raiz, "</xml></" + op + ">"}};
  };
  testnfse::TestarOperacoes(
      kThema, testnfse::OperacoesLigadasABRASFv1({
                  {TMetodo::tmRecepcionar, ligacao("recepcionarLoteRpsLimitado", "EnviarLoteRpsEnvio")},
                  {TMetodo::tmConsultarSituacao, ligacao("consultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsEnvio")},
                  {TMetodo::tmConsultarLote, ligacao("consultarLoteRps", "ConsultarLoteRpsEnvio")},
                  {TMetodo::tmConsultarNFSePorRps, ligacao("consultarNfsePorRps", "ConsultarNfseRpsEnvio")},
                  {TMetodo::tmCancelarNFSe, ligacao("cancelarNfse", "CancelarNfseEnvio")},
              }));
}

// The note number is the RPS number prefixed with 9, so RPS "3" gets note "93", which lets the
// later check tie each note to its RPS.
std::string CompDoRps(const std::string& rps) {
  return "<CompNfse><Nfse><InfNfse><Numero>9" + rps + "</Numero><IdentificacaoRps><Numero>" + rps +
         "</Numero></IdentificacaoRps></InfNfse></Nfse></CompNfse>";
}

// Up to three notes go to "recepcionarLoteRpsLimitado", four to
// "recepcionarLoteRps", in the asynchronous and the synchronous send. The
// synchronous batch is the asynchronous batch's message, signed, and its
// reply gives each RPS its note.
TEST(DialetoThema, LoteSincronoEOperacaoPelaQuantidade) {
  // Each tuple gives the note count, the send mode and the operation whose action the reply is
  // registered under, so the reply is tied to the operation the count should select.
  for (const auto& [notas, modo, operacao] : {std::tuple{3, TmodoEnvio::meLoteSincrono, "recepcionarLoteRpsLimitado"},
                                              std::tuple{4, TmodoEnvio::meLoteSincrono, "recepcionarLoteRps"},
                                              std::tuple{4, TmodoEnvio::meLoteAssincrono, "recepcionarLoteRps"}}) {
    SCOPED_TRACE(operacao);
    testnfse::AmbienteDialeto a(kThema);
    // The follow-up lot consult is switched off so that exactly one request is sent.
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    std::string lista;
    for (int i = 1; i <= notas; ++i) {
      testnfse::AdicionarRps(a.nfse, std::to_string(i));
      lista += CompDoRps(std::to_string(i));
    }
    // The reply lists one CompDoRps note for every RPS added above.
    a.servico.Responder(
        "/ws", std::string("urn:") + operacao,
        fakes::FakeNFSe::Soap11(Retorno(operacao)("<EnviarLoteRpsResposta><Protocolo>P8</Protocolo><ListaNfse>" +
                                                  lista + "</ListaNfse></EnviarLoteRpsResposta>")));
    a.nfse.Emitir("8", modo);
    const auto& r = a.nfse.WebService().Emite;
    EXPECT_EQ(testnfse::Linhas(r.Erros), std::vector<std::string>{});
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    // The batch id is "Lote_" plus the lot number given to Emitir, here "Lote_8", and the
    // signature must follow the closing LoteRps.
    EXPECT_NE(corpo.find("&lt;EnviarLoteRpsEnvio xmlns=\"http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd\"&gt;"
                         "&lt;LoteRps id=\"Lote_8\"&gt;"),
              std::string::npos)
        << corpo;
    EXPECT_NE(corpo.find("&lt;/LoteRps&gt;&lt;Signature"), std::string::npos) << corpo;
    // Notes are checked only for the synchronous send; with four RPS the last note must be "94".
    if (modo == TmodoEnvio::meLoteSincrono) {
      ASSERT_EQ(a.nfse.NotasFiscais().Count(), notas);
      EXPECT_EQ(a.nfse.NotasFiscais().Items(notas - 1).NFSe().Numero, "9" + std::to_string(notas));
    }
  }
}

// The reply of the synchronous batch without its list, with an empty list;
// the direct and the test sends, which the service does not take.
TEST(DialetoThema, RetornoDoLoteSincronoEEnviosNaoAceitos) {
  // A synchronous reply without ListaNfse must yield X202, and one with an empty list X203, as the
  // only error line.
  for (const auto& [resposta, linha] :
       {std::pair{"<EnviarLoteRpsResposta><Protocolo>P8</Protocolo></EnviarLoteRpsResposta>",
                  "X202: Lista de NFSe não encontrada! (ListaNfse)"},
        std::pair{"<EnviarLoteRpsResposta><ListaNfse></ListaNfse></EnviarLoteRpsResposta>",
                  "X203: Não foi retornado nenhuma NFSe."}}) {
    testnfse::AmbienteDialeto a(kThema);
    testnfse::AdicionarRps(a.nfse, "1");
    a.servico.Responder("/ws", "urn:recepcionarLoteRpsLimitado",
                        fakes::FakeNFSe::Soap11(Retorno("recepcionarLoteRpsLimitado")(resposta)));
    a.nfse.Emitir("8", TmodoEnvio::meLoteSincrono);
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().Emite.Erros), std::vector<std::string>{linha});
  }
  // The unitary and test modes are refused with X999 and nothing is posted, so no reply is
  // registered for them.
  for (TmodoEnvio modo : {TmodoEnvio::meUnitario, TmodoEnvio::meTeste}) {
    testnfse::AmbienteDialeto a(kThema);
    testnfse::AdicionarRps(a.nfse, "1");
    a.nfse.Emitir("8", modo);
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().Emite.Erros),
              std::vector<std::string>{"X999: Erro de Conexão: Serviço não implementado para este provedor."});
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

// The cancellation of a returned note is dated by "DataHoraCancelamento";
// the building work comes from "ContrucaoCivil"; the natures have the
// dialect's texts.
TEST(DialetoThema, CancelamentoObraENaturezas) {
  testnfse::AmbienteDialeto a(kThema);
  // The reference cast throws std::bad_cast if the case resolves to a class other than the 1.00
  // provider.
  auto& provedor = dynamic_cast<TVORuNFSeProviderThema&>(*a.nfse.Provider());
  for (const auto& [confirmacao, descricao] :
       {std::pair{"<Confirmacao><DataHoraCancelamento>2024-03-10T08:00:00</DataHoraCancelamento></Confirmacao>",
                  "Nota Cancelada"},
        std::pair{"<Confirmacao><DataHora>2024-03-10T08:00:00</DataHora></Confirmacao>", ""}}) {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(std::string("<CompNfse><NfseCancelamento>") + confirmacao + "</NfseCancelamento></CompNfse>");
    TNFSeConsultaNFSeResponse r;
    provedor.LerCancelamento(doc.Root(), r);
    EXPECT_EQ(r.DescSituacao, descricao);
    // SucessoCanc follows the description: true only in the case where "Nota Cancelada" was set.
    EXPECT_EQ(r.SucessoCanc, !std::string(descricao).empty());
  }
  // Only ContrucaoCivil fills CodigoObra; a ConstrucaoCivil element with the same content leaves
  // it empty.
  for (const auto& [elemento, obra] : {std::pair{"ContrucaoCivil", "OB-7"}, std::pair{"ConstrucaoCivil", ""}}) {
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    provedor.LerXML(std::string("<CompNfse><Nfse><InfNfse><Numero>1</Numero><") + elemento +
                        "><CodigoObra>OB-7</CodigoObra><Art>A1</Art></" + elemento + "></InfNfse></Nfse></CompNfse>",
                    n, tipo, tratado);
    EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, obra) << elemento;
  }
  // no59 has an empty text after its code, giving "5.9 - ", while no66 reads "6.6 - Imune".
  EXPECT_EQ(provedor.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no59), "5.9 - ");
  EXPECT_EQ(provedor.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no66), "6.6 - Imune");
}

}  // namespace abrasf1_Thema_test
}  // namespace
}  // namespace nfse
