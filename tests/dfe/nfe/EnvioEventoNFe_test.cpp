// Sending recipient-manifest events through the NF-e component to the fake
// event reception service, which verifies every signature with xmlsec1.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/AmbienteEventosNFe.h"
#include "dfe/nfe/ExceptionsNFe.h"
#include "support/Files.h"
#include "support/Messages.h"
#include "support/Xmlsec1.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;
using namespace testeventos;
namespace fs = std::filesystem;
using EV = TpcnTpEvento;

class EnvioEventoNFe : public ::testing::Test {
 protected:
  // The result written back into the i-th event of the component's own batch after sending, as
  // opposed to the raw reply list.
  const TRetInfEvento& Resultado(int i) { return amb.nfe.EventoNFe().Evento.Items(i).RetInfEvento; }

  // xmlsec1's verdict on a saved document (the authority as trusted root).
  testsupport::VeredictoXmlsec1 VerificarArquivo(const std::string& arquivo) {
    // Reads the saved bytes and checks them with xmlsec1, using the shared PKI's CA as the trusted
    // root.
    return testsupport::VerificarComXmlsec1(testsupport::ReadFileBytes(arquivo), fakes::SharedPki().CaPem()).veredicto;
  }

  // Holds the component, the fake event service and its HTTP server, and the save and event
  // folders.
  AmbienteEventosNFe amb;
};

TEST_F(EnvioEventoNFe, CienciaAssinadaAceitaEGuardadaComoProcEvento) {
  // Required for the processed event document to be written to the event folder.
  amb.nfe.Configuracoes().Arquivos().SalvarEvento = true;
  std::vector<TStatusVORuNFe> status;
  // The callback receives the base component, so it is cast to reach the NF-e status.
  amb.nfe.OnStatusChange = [&status](TVORuDFe& c) { status.push_back(static_cast<TVORuNFe&>(c).Status()); };
  amb.Manifestar(kChaveSP1, EV::teManifDestCiencia);

  // 7 is the batch number; it appears as idLote in the request and names the trace files
  // "7-ped-eve.xml" and "7-eve.xml".
  ASSERT_TRUE(amb.nfe.EnviarEvento(7));

  const auto pedidos = amb.eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  EXPECT_EQ(pedidos[0].idLote, "7");
  EXPECT_EQ(pedidos[0].versao, "1.00");
  ASSERT_EQ(pedidos[0].eventos.size(), 1u);
  const fakes::EventoRecebido& e = pedidos[0].eventos[0];
  EXPECT_TRUE(e.assinaturaValida) << e.saidaXmlsec;
  // Id is "ID", then the type code 210210, then the 44-digit key, then the two-digit sequence
  // "01".
  EXPECT_EQ(e.id, "ID210210" + kChaveSP1 + "01");
  EXPECT_EQ(e.cOrgao, "91");
  EXPECT_EQ(e.tpAmb, "2");
  EXPECT_EQ(e.CNPJ, kCNPJEmpresa);
  EXPECT_EQ(e.nSeqEvento, "1") << "sequence 0 is sent as 1";
  EXPECT_EQ(e.descEvento, "Ciencia da Operacao");
  EXPECT_EQ(status, (std::vector<TStatusVORuNFe>{TStatusVORuNFe::stNFeEvento, TStatusVORuNFe::stIdle}));
  // Request and reply files are named by the batch number.
  EXPECT_NE(testsupport::ReadFileBytes(amb.pastaSalvar / "7-ped-eve.xml").find(e.xml), std::string::npos);
  EXPECT_NE(testsupport::ReadFileBytes(amb.pastaSalvar / "7-eve.xml").find("<retEnvEvento"), std::string::npos);

  TNFeEnvEvento& env = amb.nfe.WebServices().EnvEvento();
  // The batch status (128) is distinct from the event's own status (135), which is checked on the
  // per-event result.
  EXPECT_EQ(env.cStat(), 128);
  ASSERT_EQ(env.EventoRetorno().retEvento.Count(), 1);
  const TRetInfEvento& r = Resultado(0);
  EXPECT_EQ(r.cStat, 135);
  EXPECT_EQ(r.nProt, "891000000000001");
  EXPECT_EQ(r.dhRegEvento, platform::EncodeDateTime(2024, 5, 6, 10, 20, 30));
  EXPECT_EQ(amb.nfe.EventoNFe().Evento.Items(0).InfEvento.id, e.id) << "the id goes back to the batch";

  // The processed document: the event as signed and the service's result.
  const std::string nome = "210210" + kChaveSP1 + "01-procEventoNFe.xml";
  // The file is named by type code, key and sequence, and it is placed in the event folder.
  ASSERT_EQ(fs::path(r.NomeArquivo).filename().string(), nome);
  EXPECT_EQ(fs::path(r.NomeArquivo).parent_path(), amb.pastaEvento);
  const std::string salvo = testsupport::ReadFileBytes(r.NomeArquivo);
  EXPECT_EQ(salvo, r.XML);
  EXPECT_EQ(env.EventoRetorno().retEvento.Items(0).RetInfEvento.XML, r.XML);
  // The saved document is the declaration, then procEventoNFe wrapping the signed evento exactly
  // as sent, then the service's retEvento.
  EXPECT_EQ(salvo.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" "
                        "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\"><infEvento Id=\"" +
                            e.id + "\">",
                        0),
            0u);
  EXPECT_NE(salvo.find("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"),
            std::string::npos);
  EXPECT_NE(salvo.find("</Signature></evento><retEvento versao=\"1.00\"><infEvento Id=\"ID891000000000001\">"),
            std::string::npos);
  // The signed evento is embedded unchanged, so xmlsec1 still validates its signature inside the
  // wrapper.
  EXPECT_EQ(VerificarArquivo(r.NomeArquivo), testsupport::VeredictoXmlsec1::Valida)
      << "the signature still holds inside procEventoNFe";

  // The management window re-reads the saved file.
  TEventoNFe relido;
  // The saved file is read back through the model reader, and the registration time survives the
  // round trip.
  ASSERT_TRUE(relido.LerXML(r.NomeArquivo));
  EXPECT_EQ(relido.Evento.Items(0).RetInfEvento.dhRegEvento, r.dhRegEvento);
  EXPECT_EQ(relido.Evento.Items(0).InfEvento.tpEvento, EV::teManifDestCiencia);
}

// Four events for three keys in one batch: each is signed on its own and
// takes the result of its key, type and sequence; a key without a result
// keeps its event untouched.
TEST_F(EnvioEventoNFe, LoteDeVariosEventosResultadosPorChave) {
  amb.nfe.Configuracoes().Arquivos().SalvarEvento = true;
  // The second key is rejected with 573 and the third gets no result, while the first key gets two
  // accepted events.
  amb.eventos.ResultadoPorChave(kChaveSP2, 573, "Rejeicao: Duplicidade de evento");
  amb.eventos.OmitirResultado(kChaveSP3);
  amb.Manifestar(kChaveSP1, EV::teManifDestConfirmacao);
  amb.Manifestar(kChaveSP2, EV::teManifDestDesconhecimento);
  amb.Manifestar(kChaveSP3, EV::teManifDestOperNaoRealizada);
  // A second event for the first key, told apart from the first one by type and sequence 2.
  amb.Manifestar(kChaveSP1, EV::teManifDestCiencia).nSeqEvento = 2;

  ASSERT_TRUE(amb.nfe.EnviarEvento(1));

  const auto pedidos = amb.eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  ASSERT_EQ(pedidos[0].eventos.size(), 4u);
  std::set<std::string> ids;
  for (const auto& e : pedidos[0].eventos) {
    SCOPED_TRACE(e.id);
    EXPECT_TRUE(e.assinaturaValida) << e.saidaXmlsec;
    // Each signature's Reference points at its own infEvento Id.
    EXPECT_NE(e.xml.find("<Reference URI=\"#" + e.id + "\">"), std::string::npos) << "each signs its own infEvento";
    ids.insert(e.id);
  }
  EXPECT_EQ(ids.size(), 4u);
  // The event at index 2 (type 210240) carries the justification supplied by Manifestar.
  EXPECT_EQ(pedidos[0].eventos[2].xJust, "Mercadoria devolvida ao emitente");
  EXPECT_EQ(pedidos[0].eventos[3].nSeqEvento, "2");

  EXPECT_EQ(Resultado(0).cStat, 135);
  EXPECT_EQ(Resultado(1).cStat, 573);
  EXPECT_EQ(Resultado(1).xMotivo, "Rejeicao: Duplicidade de evento");
  EXPECT_EQ(Resultado(1).XML, "") << "a rejected event has no processed document";
  EXPECT_EQ(Resultado(1).NomeArquivo, "");
  // An event with no matching result keeps cStat 0 and an empty protocol.
  EXPECT_EQ(Resultado(2).cStat, 0) << "no result for its key";
  EXPECT_EQ(Resultado(2).nProt, "");
  // The second event of the first key keeps its own result.
  EXPECT_EQ(Resultado(3).cStat, 135);
  EXPECT_NE(Resultado(3).nProt, Resultado(0).nProt);
  const TRetEventoNFe& retorno = amb.nfe.WebServices().EnvEvento().EventoRetorno();
  // The reply holds only three results because the third key has none. The fourth event takes
  // reply item 2, so results are matched by key, type and sequence, not by position.
  EXPECT_EQ(Resultado(3).nProt, retorno.retEvento.Items(2).RetInfEvento.nProt);
  EXPECT_NE(Resultado(3).NomeArquivo, Resultado(0).NomeArquivo) << "each file is named by its own event";
  for (int i : {0, 3}) {
    const std::string doc = testsupport::ReadFileBytes(Resultado(i).NomeArquivo);
    EXPECT_NE(doc.find("<infEvento Id=\"" + amb.nfe.EventoNFe().Evento.Items(i).InfEvento.id + "\">"),
              std::string::npos);
    // The opening tag sits before offset 60, so the first match after it must be the closing tag;
    // a nested copy would add a match in between.
    EXPECT_EQ(doc.find("procEventoNFe", 60), doc.rfind("procEventoNFe")) << "no document nested in another";
    EXPECT_EQ(VerificarArquivo(Resultado(i).NomeArquivo), testsupport::VeredictoXmlsec1::Valida);
  }
}

// The fake's signature check is real: the same request with one signed
// value changed is answered with 297 for that event.
TEST_F(EnvioEventoNFe, EventoAlteradoDepoisDeAssinadoERecusado) {
  amb.Manifestar(kChaveSP1, EV::teManifDestCiencia);
  ASSERT_TRUE(amb.nfe.EnviarEvento(1));
  // Copies the raw body of the first HTTP request so it can be altered and replayed.
  const fakes::Request pedido = amb.srv.Requests().at(0);
  std::string alterado = pedido.body;
  const std::string de = "<tpAmb>2</tpAmb>";
  ASSERT_NE(alterado.find(de), std::string::npos);
  // Changes a value inside the signed infEvento without re-signing it.
  alterado.replace(alterado.find(de), de.size(), "<tpAmb>1</tpAmb>");

  // Replays through the component's SSL layer with the same URL and SOAPAction, bypassing the
  // event writer and signer.
  const std::string resposta = amb.nfe.SSL().Enviar(alterado, amb.eventos.Url(), amb.eventos.Pedidos()[0].soapAction);
  const auto pedidos = amb.eventos.Pedidos();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_TRUE(pedidos[0].eventos.at(0).assinaturaValida);
  EXPECT_FALSE(pedidos[1].eventos.at(0).assinaturaValida);
  EXPECT_NE(resposta.find("<cStat>297</cStat>"), std::string::npos) << resposta;
}

TEST_F(EnvioEventoNFe, RespostasPorEventoNoLoteProcessado) {
  const struct {
    int cStat;
    const char* xMotivo;
    bool documento;
  } casos[] = {
      {135, "Evento registrado e vinculado a NF-e", true},
      {136, "Evento registrado, mas nao vinculado a NF-e", true},
      {573, "Rejeicao: Duplicidade de evento", false},
      {596, "Rejeicao: Evento apresentado apos o prazo permitido para o evento", false},
      {655, "Rejeicao: Evento de Ciencia da Operacao informado apos a manifestacao final do destinatario", false},
      {489, "Rejeicao: CNPJ informado invalido", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    // Sets the answer for this key before each round.
    amb.eventos.ResultadoPorChave(kChaveSP1, c.cStat, c.xMotivo);
    // Cleared so each round sends one event and Resultado(0) refers to it.
    amb.nfe.EventoNFe().Evento.Clear();
    amb.Manifestar(kChaveSP1, EV::teManifDestCiencia);
    ASSERT_TRUE(amb.nfe.EnviarEvento(1));
    EXPECT_EQ(Resultado(0).cStat, c.cStat);
    EXPECT_EQ(Resultado(0).xMotivo, c.xMotivo);
    // Only 135 and 136 yield a processed document; every rejection leaves XML empty.
    EXPECT_EQ(!Resultado(0).XML.empty(), c.documento);
    EXPECT_EQ(amb.nfe.WebServices().EnvEvento().EventoRetorno().retEvento.Items(0).RetInfEvento.cStat, c.cStat);
  }
  // SalvarEvento is not set in this test, so not even the folder is created.
  EXPECT_FALSE(fs::exists(amb.pastaEvento)) << "no event file with SalvarEvento off";
}

TEST_F(EnvioEventoNFe, LoteRecusadoFalhaComOMotivoDoServico) {
  // The whole batch is refused, so EnviarEvento throws with the service's xMotivo.
  amb.eventos.RecusarLote(215, "Rejeicao: Falha no schema XML");
  amb.Manifestar(kChaveSP1, EV::teManifDestCiencia);
  EXPECT_EQ(testsupport::MessageOf([&] { amb.nfe.EnviarEvento(1); }), "Rejeicao: Falha no schema XML");
  EXPECT_EQ(amb.nfe.WebServices().EnvEvento().cStat(), 215);
  // A refused batch writes nothing back to the events.
  EXPECT_EQ(Resultado(0).cStat, 0) << "no event result is touched";
  // The status returns to idle after the throw.
  EXPECT_EQ(amb.nfe.Status(), TStatusVORuNFe::stIdle);
}

// Failures found before anything is sent.
TEST_F(EnvioEventoNFe, FalhasAntesDoEnvio) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"lote vazio", [] {}, "ERRO: Nenhum Evento adicionado ao Lote"},
      {"21 eventos",
       [&] {
         // One more than the 20-event limit.
         for (int i = 0; i < 21; ++i) amb.Manifestar(kChaveSP1, EV::teManifDestCiencia);
       },
       "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21"},
      {"justificativa curta no detalhe",
       [&] { amb.Manifestar(kChaveSP1, EV::teManifDestOperNaoRealizada).detEvento.xJust = "curta"; },
       "Falha na validação dos dados do Evento: "},
      {"tipo sem schema de detalhe", [&] { amb.Manifestar(kChaveSP1, EV::teNaoMapeado); },
       "Falha na validação da Mensagem do Evento: Schema do Evento não foi definido"},
      {"mensagem inválida",
       [&] { amb.Manifestar("3524051122233300018155001", EV::teManifDestCiencia); },
       "Falha na validação da Mensagem do Evento: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case starts from an empty batch, so the cases do not accumulate events.
    amb.nfe.EventoNFe().Evento.Clear();
    c.preparar();
    const std::string msg = testsupport::MessageOf([&] { amb.nfe.EnviarEvento(1); });
    // Only the prefix is compared, since validation details follow it.
    EXPECT_EQ(msg.rfind(c.mensagem, 0), 0u) << msg;
  }
  EXPECT_TRUE(amb.eventos.Pedidos().empty()) << "nothing was sent";
}

TEST_F(EnvioEventoNFe, AmbienteESequenciaDoComponente) {
  // The event asks for production, but the request carries "2" from the configuration.
  amb.Manifestar(kChaveSP1, EV::teManifDestCiencia).tpAmb = TpcnTipoAmbiente::taProducao;
  amb.Manifestar(kChaveSP2, EV::teManifDestCiencia).nSeqEvento = 2;
  ASSERT_TRUE(amb.nfe.EnviarEvento(3));
  const auto e = amb.eventos.Pedidos().at(0).eventos;
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].tpAmb, "2") << "the configured environment wins";
  EXPECT_EQ(e[1].nSeqEvento, "2");

  // A batch of exactly 20 is sent.
  amb.nfe.EventoNFe().Evento.Clear();
  // Distinct sequences 1 to 20 give the 20 events distinct Ids.
  for (int i = 0; i < 20; ++i) amb.Manifestar(kChaveSP1, EV::teManifDestCiencia).nSeqEvento = i + 1;
  ASSERT_TRUE(amb.nfe.EnviarEvento(4));
  // The second request recorded by the fake (index 1) holds all 20.
  EXPECT_EQ(amb.eventos.Pedidos().at(1).eventos.size(), 20u);
}

}  // namespace
