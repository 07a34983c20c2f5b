/*
 * Checks how the CT-e event object writes its XML from a filled event list, and how the UTC offset
 * of an event time is chosen. Each event test fills the first list item with PreencherDesacordo,
 * sets Versao and calls GerarXml. It then reads XmlEnvio, ListaDeAlertas and the Id written back
 * into the item. Tests that compare offsets pin the process-wide time-zone mode with FusoDoTeste,
 * whose destructor puts back the previous setting when its scope ends.
 */
#include "dfe/cte/EventoCTe.h"

#include <gtest/gtest.h>

#include "dfe/core/FusoHorario.h"
#include "dfe/cte/EventoCTeTestes.h"

namespace {

using dfe::TpcnTpEvento;
using dfe::TTimeZoneModoDeteccao;
using dfe::cte::TEventoCTe;
using testcte::ChaveCTe;
using testcte::FusoDoTeste;
using testcte::PreencherDesacordo;

// Builds the full expected text for the event PreencherDesacordo fills. The Id is "ID" + type
// 610110 + the 44-digit key + the three-digit sequence 001. The accented observation of the fill
// is expected without accents. Only the key, cOrgao and the offset of dhEvento change between
// states.
std::string Esperado(const std::string& chave, const std::string& cOrgao, const std::string& fuso) {
  return "<eventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infEvento Id=\"ID610110" + chave +
         "001\"><cOrgao>" + cOrgao + "</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + chave +
         "</chCTe><dhEvento>2024-05-10T14:03:00" + fuso +
         "</dhEvento><tpEvento>610110</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\">"
         "<evPrestDesacordo><descEvento>Prestacao do Servico em Desacordo</descEvento>"
         "<indDesacordoOper>1</indDesacordoOper><xObs>Servico nao contratado pelo tomador</xObs>"
         "</evPrestDesacordo></detEvento></infEvento></eventoCTe>";
}

// The disagreement event is written whole; the offset of dhEvento follows
// the state of the authority (Mato Grosso keeps UTC-4, São Paulo UTC-3).
TEST(EventoCTe, DesacordoEscritoPorEstado) {
  // tzPCN chooses the offset by state, which is what makes the two cases below differ; the guard
  // restores the earlier mode after the loop.
  const FusoDoTeste fuso(TTimeZoneModoDeteccao::tzPCN);
  const struct {
    int uf;
    const char* cOrgao;
    const char* offset;
  } casos[] = {{51, "51", "-04:00"}, {35, "35", "-03:00"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.uf);
    TEventoCTe ev;
    const std::string chave = ChaveCTe(c.uf);
    PreencherDesacordo(ev.Evento.New().InfEvento, chave);
    ev.Versao = "4.00";
    // GerarXml returns true even when it records alerts, so the alert list is checked on its own
    // below.
    ASSERT_TRUE(ev.GerarXml());
    EXPECT_EQ(ev.XmlEnvio(), Esperado(chave, c.cOrgao, c.offset));
    // The streamed first alert is only evaluated when the expectation fails, so front() is never
    // reached on an empty list.
    EXPECT_TRUE(ev.ListaDeAlertas().empty()) << ev.ListaDeAlertas().front();
    // GerarXml writes the Id back into the item it wrote, so the Id is read from the list after
    // generation.
    EXPECT_EQ(ev.Evento[0].InfEvento.Id, "ID610110" + chave + "001");
    EXPECT_EQ(ev.VersaoDF(), dfe::cte::TVersaoCTe::ve400);
  }
}

// The sequence suffix of the Id depends on the version text. "4.00" gives three digits (001), for
// a length of 2 + 6 + 44 + 3 = 55. "3.00" and also "4.0" give two digits (01), for a length of 54.
// Both versao and versaoEvento repeat the version text exactly as it was given.
TEST(EventoCTe, SequenciaDoIdPelaVersao) {
  const struct {
    const char* versao;
    const char* fim;
    std::size_t tamanho;
  } casos[] = {{"4.00", "001", 55}, {"3.00", "01", 54}, {"4.0", "01", 54}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.versao);
    TEventoCTe ev;
    PreencherDesacordo(ev.Evento.New().InfEvento, ChaveCTe(35));
    ev.Versao = c.versao;
    // The return value is ignored; only the Id and the attributes matter here.
    ev.GerarXml();
    const std::string& id = ev.Evento[0].InfEvento.Id;
    EXPECT_EQ(id.size(), c.tamanho);
    EXPECT_EQ(id.substr(id.size() - std::string(c.fim).size()), c.fim);
    EXPECT_NE(ev.XmlEnvio().find(std::string("versao=\"") + c.versao + "\""), std::string::npos);
    EXPECT_NE(ev.XmlEnvio().find(std::string("versaoEvento=\"") + c.versao + "\""), std::string::npos);
  }
}

// Out-of-range values do not stop generation: GerarXml still returns true and writes the text, and
// each problem becomes an alert tagged with its field id.
TEST(EventoCTe, ValoresRuinsViramAlertasEOTextoSaiMesmoAssim) {
  TEventoCTe ev;
  auto& e = ev.Evento.New().InfEvento;
  PreencherDesacordo(e, ChaveCTe(35));
  e.detEvento.xOBS = "Curta demais";
  // A key cut to 40 characters makes both chCTe and the Id built from it invalid, so two separate
  // alerts appear (HP12 and HP07).
  e.chCTe = e.chCTe.substr(0, 40);
  ev.Versao = "4.00";
  ASSERT_TRUE(ev.GerarXml());
  EXPECT_NE(ev.XmlEnvio().find("<xObs>Curta demais</xObs>"), std::string::npos);
  const auto& alertas = ev.ListaDeAlertas();
  // Matches by substring, so an alert may carry more text and the alerts may come in any order.
  auto tem = [&](const std::string& trecho) {
    for (const auto& a : alertas)
      if (a.find(trecho) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(tem("ID:EP04/xObs() - Tamanho menor que o mínimo permitido [Curta demais]"));
  EXPECT_TRUE(tem("ID:HP07/ID() - ID de Evento inválido"));
  EXPECT_TRUE(tem("ID:HP12/chCTe() - Chave de CT-e inválida"));

  // An empty observation is still written as an empty element, and the length alert turns into a
  // "no value" alert.
  e.detEvento.xOBS.clear();
  ev.GerarXml();
  EXPECT_NE(ev.XmlEnvio().find("<xObs></xObs>"), std::string::npos);
  EXPECT_TRUE(tem("ID:EP04/xObs() - Nenhum valor informado"));
}

// With CNPJ empty and cOrgao 0, both come from the key. cOrgao is taken from its first two digits
// (43 here), and the author CNPJ is the issuer's CNPJ inside the key, which ChaveCTe builds from
// kCNPJEmitente.
TEST(EventoCTe, AutorECOrgaoVemDaChaveQuandoFaltam) {
  TEventoCTe ev;
  auto& e = ev.Evento.New().InfEvento;
  PreencherDesacordo(e, ChaveCTe(43));
  e.CNPJ.clear();
  e.SetcOrgao(0);
  ev.Versao = "4.00";
  ev.GerarXml();
  EXPECT_NE(ev.XmlEnvio().find("<cOrgao>43</cOrgao>"), std::string::npos);
  EXPECT_NE(ev.XmlEnvio().find("<CNPJ>" + testcte::kCNPJEmitente + "</CNPJ>"), std::string::npos);

  // When the state digits of the key are not numeric, the cOrgao() getter yields 0.
  e.chCTe = "XX" + e.chCTe.substr(2);
  EXPECT_EQ(e.cOrgao(), 0);
}

// Only item 0 is written even with two items. The first is given a type that has no detail group,
// so detEvento comes out empty, and the second item's Id stays empty because it was never
// generated.
TEST(EventoCTe, SoOPrimeiroEventoEhEscritoETipoSemDetalheFicaVazio) {
  TEventoCTe ev;
  auto& primeiro = ev.Evento.New().InfEvento;
  PreencherDesacordo(primeiro, ChaveCTe(35, 1));
  primeiro.tpEvento = TpcnTpEvento::teManifDestCiencia;
  PreencherDesacordo(ev.Evento.New().InfEvento, ChaveCTe(35, 2));
  ev.Versao = "4.00";
  ev.GerarXml();
  const std::string& xml = ev.XmlEnvio();
  // A single <infEvento means the second list item was skipped.
  EXPECT_EQ(xml.find("<infEvento"), xml.rfind("<infEvento"));
  EXPECT_NE(xml.find("<detEvento versaoEvento=\"4.00\"></detEvento>"), std::string::npos);
  // The text is one line and starts with <eventoCTe, with no XML declaration before it.
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  EXPECT_EQ(xml.rfind("<eventoCTe", 0), 0u);
  EXPECT_TRUE(ev.Evento[1].InfEvento.Id.empty());
}

// With no items, GerarXml throws EVORuException instead of returning false.
TEST(EventoCTe, ListaVaziaLevantaErroDeIndice) {
  TEventoCTe ev;
  ev.Versao = "4.00";
  EXPECT_THROW(ev.GerarXml(), EVORuException);
}

// There are three modes. tzPCN maps the state to a fixed offset, tzManual returns the given text
// for any state, and tzSistema uses the machine's local offset at that moment. GetUTCPorCodigoUF
// takes the numeric code, and here 91 gives -03:00. Each block's guard restores the mode at its
// closing brace.
TEST(FusoHorario, OffsetPeloModoDeDeteccao) {
  const platform::TDateTime momento = platform::EncodeDateTime(2024, 5, 10, 14, 3, 0);
  {
    const FusoDoTeste fuso(TTimeZoneModoDeteccao::tzPCN);
    EXPECT_EQ(dfe::GetUTC("AC", momento), "-05:00");
    EXPECT_EQ(dfe::GetUTC("AM", momento), "-04:00");
    EXPECT_EQ(dfe::GetUTC("SP", momento), "-03:00");
    EXPECT_EQ(dfe::GetUTCPorCodigoUF(91, momento), "-03:00");
    EXPECT_EQ(dfe::GetUTCPorCodigoUF(51, momento), "-04:00");
  }
  {
    const FusoDoTeste fuso(TTimeZoneModoDeteccao::tzManual, "-02:00");
    EXPECT_EQ(dfe::GetUTC("AC", momento), "-02:00");
  }
  {
    const FusoDoTeste fuso(TTimeZoneModoDeteccao::tzSistema);
    EXPECT_EQ(dfe::GetUTC("AC", momento), platform::UtcOffsetText(platform::LocalUtcOffsetMinutes(momento)));
  }
}

}  // namespace
