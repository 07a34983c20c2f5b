// The protocol consult of one NF-e by its access key, through the NF-e
// component's consult object, against the fake consult service.
#include <gtest/gtest.h>

#include "dfe/core/Exceptions.h"
#include "dfe/nfe/AmbienteEventosNFe.h"
#include "dfe/nfe/ConsSitNFe.h"
#include "dfe/nfe/ExceptionsNFe.h"
#include "support/Messages.h"

namespace {

using namespace dfe;
using namespace dfe::nfe;
using namespace testeventos;

// Each test builds a new AmbienteEventosNFe, so the fake services start with no recorded requests
// and no prepared answers.
class ConsultaNFe : public ::testing::Test {
 protected:
  // The same consult object is used for every call in a test, so a key set earlier stays until a
  // later key is accepted.
  TNFeConsulta& Consulta() { return amb.nfe.WebServices().Consulta(); }

  // Sets the key and then runs the exchange, returning Executar's result: in these tests that is
  // true for answers 100 and 101 and false for 110, 217 and 656.
  bool Consultar(const std::string& chave) {
    Consulta().SetNFeChave(chave);
    return Consulta().Executar();
  }

  AmbienteEventosNFe amb;
};

TEST_F(ConsultaNFe, NotaAutorizada) {
  amb.consulta.Autorizada(kChaveSP1, "135240000000010", "2024-05-03T08:00:10-03:00");
  ASSERT_TRUE(Consultar(kChaveSP1));

  const auto pedidos = amb.consulta.Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_TRUE(pedidos[0].erros.empty()) << pedidos[0].erros.front();
  EXPECT_EQ(pedidos[0].versao, "4.00");
  EXPECT_EQ(pedidos[0].tpAmb, "2");
  EXPECT_EQ(pedidos[0].chNFe, kChaveSP1);
  // The request is checked byte for byte: tpAmb 2 comes from the homologation setting, and xServ
  // is CONSULTAR.
  EXPECT_EQ(Consulta().DadosMsg(), "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2"
                                   "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + kChaveSP1 + "</chNFe></consSitNFe>");

  EXPECT_EQ(Consulta().cStat(), 100);
  EXPECT_EQ(Consulta().XMotivo(), "Autorizado o uso da NF-e");
  EXPECT_EQ(Consulta().cUF(), 35);
  EXPECT_EQ(Consulta().versao(), "4.00");
  EXPECT_EQ(Consulta().Protocolo(), "135240000000010");
  // The time "08:00:10-03:00" is read as 08:00:10; the offset does not shift the clock time.
  EXPECT_EQ(Consulta().DhRecbto(), platform::EncodeDateTime(2024, 5, 3, 8, 0, 10));
  EXPECT_EQ(Consulta().protNFe().dhRecbto, platform::EncodeDateTime(2024, 5, 3, 8, 0, 10));
  EXPECT_EQ(Consulta().protNFe().chNFe, kChaveSP1);
  EXPECT_EQ(Consulta().protNFe().digVal, "q1w2e3r4t5y6u7i8o9p0a1s2d3f=");
  EXPECT_EQ(Consulta().retCancNFe().cStat, 0);
  EXPECT_EQ(Consulta().procEventoNFe().Count(), 0);
  EXPECT_EQ(amb.nfe.Status(), TStatusVORuNFe::stIdle);
  // Both the request and the answer are saved in the save folder, named after the key.
  EXPECT_TRUE(std::filesystem::exists(amb.pastaSalvar / (kChaveSP1 + "-ped-sit.xml")));
  EXPECT_TRUE(std::filesystem::exists(amb.pastaSalvar / (kChaveSP1 + "-sit.xml")));
}

// In the 4.00 layout a cancelled note comes with its cancellation event,
// whose protocol and time replace those of the authorisation.
TEST_F(ConsultaNFe, NotaCanceladaPorEvento) {
  // The authorisation protocol is ...010 and the cancellation event's protocol is ...099.
  amb.consulta.Cancelada(kChaveSP1, "135240000000010", "135240000000099", "2024-05-04T09:30:00-03:00");
  ASSERT_TRUE(Consultar(kChaveSP1));
  EXPECT_EQ(Consulta().cStat(), 101);
  EXPECT_EQ(Consulta().Protocolo(), "135240000000099");
  EXPECT_EQ(Consulta().DhRecbto(), platform::EncodeDateTime(2024, 5, 4, 9, 30, 0));
  EXPECT_EQ(Consulta().Msg(), "Evento registrado e vinculado a NF-e");
  // protNFe keeps the authorisation protocol, while Protocolo() above reports the cancellation.
  EXPECT_EQ(Consulta().protNFe().nProt, "135240000000010");
  EXPECT_EQ(Consulta().retCancNFe().cStat, 0);
  ASSERT_EQ(Consulta().procEventoNFe().Count(), 1);
  const TRetEventoNFe& evento = Consulta().procEventoNFe().GetItem(0).RetEventoNFe;
  EXPECT_EQ(evento.InfEvento.tpEvento, TpcnTpEvento::teCancelamento);
  EXPECT_EQ(evento.InfEvento.detEvento.nProt, "135240000000010");
  ASSERT_EQ(evento.retEvento.Count(), 1);
  EXPECT_EQ(evento.retEvento.Items(0).RetInfEvento.nProt, "135240000000099");
  EXPECT_EQ(evento.XML.rfind("<procEventoNFe", 0), 0u);
}

TEST_F(ConsultaNFe, RespostasQueNaoSaoDeNotaProcessada) {
  amb.consulta.Denegada(kChaveSP2, "135240000000011");
  EXPECT_FALSE(Consultar(kChaveSP2));
  EXPECT_EQ(Consulta().cStat(), 110);
  // The error text is only shown when the assertion fails.
  EXPECT_EQ(Consulta().protNFe().cStat, 0) << "no protocol is read for a denied note";

  // This key was never prepared in the fake, and the fake answers with 217.
  EXPECT_FALSE(Consultar(kChaveSP3));
  EXPECT_EQ(Consulta().cStat(), 217);

  // From here on the fake answers every request with 656; the protocol, the receipt time and the
  // events come back empty or zero.
  amb.consulta.ConsumoIndevido();
  EXPECT_FALSE(Consultar(kChaveSP1));
  EXPECT_EQ(Consulta().cStat(), 656);
  EXPECT_EQ(Consulta().XMotivo(), "Rejeicao: Consumo Indevido");
  EXPECT_EQ(Consulta().Protocolo(), "");
  EXPECT_EQ(Consulta().DhRecbto(), 0);
  EXPECT_EQ(Consulta().procEventoNFe().Count(), 0);
}

// The key's state code 41 sends the request to the PR consult URL in the service table, even
// though SP is the configured state.
TEST_F(ConsultaNFe, ChaveDeOutroEstadoVaiAoSeuAutorizador) {
  amb.consultaPR.Autorizada(kChavePR, "141240000000001", "2024-05-03T08:00:10-03:00");
  ASSERT_TRUE(Consultar(kChavePR));
  EXPECT_EQ(amb.consultaPR.Pedidos().size(), 1u);
  EXPECT_TRUE(amb.consulta.Pedidos().empty());
  EXPECT_EQ(Consulta().cUF(), 41);
}

TEST_F(ConsultaNFe, ChaveInformada) {
  // Spaces and a dot inside the key are accepted and removed, leaving the 44 digits.
  const std::string comPontos = kChaveSP1.substr(0, 10) + " . " + kChaveSP1.substr(10);
  Consulta().SetNFeChave(comPontos);
  EXPECT_EQ(Consulta().NFeChave(), kChaveSP1);
  Consulta().SetNFeChave(kChaveSP1);
  EXPECT_EQ(Consulta().NFeChave(), kChaveSP1);

  std::string errada = kChaveSP1;
  // Changing the last digit breaks the check digit, so the key is refused with the message below.
  errada.back() = errada.back() == '0' ? '1' : '0';
  EXPECT_EQ(testsupport::MessageOf([&] { Consulta().SetNFeChave(errada); }), "Chave \"" + errada + "\" inválida.");
  EXPECT_THROW(Consulta().SetNFeChave("123"), EVORuNFeException);
  EXPECT_EQ(Consulta().NFeChave(), kChaveSP1) << "a refused key leaves the previous one";
  // Setting or refusing keys never sends a request.
  EXPECT_TRUE(amb.consulta.Pedidos().empty());
}

TEST(LeitorConsultaSituacao, RespostasIlegiveis) {
  // LerXml returns false both for an empty text and for malformed XML, and cStat stays 0.
  for (const std::string& xml : {std::string(), std::string("<<<")}) {
    TRetConsSitNFe r("4.00");
    r.XmlRetorno = xml;
    EXPECT_FALSE(r.LerXml());
    EXPECT_EQ(r.cStat, 0);
  }
}

}  // namespace
