/*
 * Checks how the event reply reader parses XmlRetorno in three shapes: a bare retEventoCTe from
 * the service, a procEventoCTe holding the signed event with its result, and a lone signed event.
 * Resultado and Evento build the inner pieces, so each test only varies the status, the root name,
 * the event type or the detail group. LerXml fills the top-level cStat, xMotivo, tpAmb and versao.
 * It also fills the InfEvento of the sent event, the signature, and the retEvento list from the
 * result found.
 */
#include "dfe/cte/RetEventoCTe.h"

#include <gtest/gtest.h>

#include "platform/DateTime.h"

namespace cte_RetEventoCTe_test {

namespace {

using dfe::TpcnTpEvento;
using dfe::cte::TRetEventoCTe;

const std::string kChave = "35240511444777000161570010000012341123456786";

// Builds one result infEvento for kChave and type 610110. Only cStat and xMotivo vary, so the same
// nProt, CNPJDest and dhRegEvento are checked in every case.
std::string Resultado(int cStat, const std::string& xMotivo) {
  return "<infEvento Id=\"ID135240000000101\"><tpAmb>2</tpAmb><verAplic>SP_CTE_PL_400</verAplic><cOrgao>35</cOrgao>"
         "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + xMotivo + "</xMotivo><chCTe>" + kChave +
         "</chCTe><tpEvento>610110</tpEvento><xEvento>Prestacao do Servico em Desacordo</xEvento>"
         "<nSeqEvento>1</nSeqEvento><CNPJDest>11222333000181</CNPJDest>"
         "<dhRegEvento>2024-05-10T14:03:05-03:00</dhRegEvento><nProt>135240000000101</nProt></infEvento>";
}

// Builds a signed event with root raiz and type tipo. The infEvento Id and the signature Reference
// share the text "ID" + tipo + key + "001", and the signature content is only read back here,
// never verified.
std::string Evento(const std::string& raiz, const std::string& tipo, const std::string& grupo) {
  return "<" + raiz + " versao=\"4.00\"><infEvento Id=\"ID" + tipo + kChave + "001\"><cOrgao>35</cOrgao>"
         "<tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chCTe>" + kChave +
         "</chCTe><dhEvento>2024-05-10T14:03:00-03:00</dhEvento><tpEvento>" + tipo +
         "</tpEvento><nSeqEvento>1</nSeqEvento><detEvento versaoEvento=\"4.00\">" + grupo +
         "</detEvento></infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
         "<Reference URI=\"#ID" + tipo + kChave + "001\"><DigestValue>ZGlnZXN0</DigestValue></Reference></SignedInfo>"
         "<SignatureValue>dmFsb3I=</SignatureValue><KeyInfo><X509Data><X509Certificate>Y2VydA==</X509Certificate>"
         "</X509Data></KeyInfo></Signature></" + raiz + ">";
}

const std::string kGrupoDesacordo =
    "<evPrestDesacordo><descEvento>Prestacao do Servico em Desacordo</descEvento>"
    "<indDesacordoOper>1</indDesacordoOper><xObs>Servico nao contratado pelo tomador</xObs></evPrestDesacordo>";

// An empty text and an unclosed one both make LerXml return false, and no result item is kept.
TEST(RetEventoCTe, TextoVazioOuInvalidoDaFalso) {
  TRetEventoCTe r;
  EXPECT_FALSE(r.LerXml());
  r.XmlRetorno = "<retEventoCTe><infEvento>";
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.retEvento.Count(), 0);
}

// Accepted statuses 134, 135 and 136 and rejection 631 all parse the same way. LerXml returns true
// for each, and the status and motive reach both the top level and the single retEvento item.
TEST(RetEventoCTe, RespostaDoServicoPorStatus) {
  const struct {
    int cStat;
    const char* xMotivo;
  } casos[] = {{134, "Evento registrado e vinculado ao CT-e com alerta para situacao do documento"},
               {135, "Evento registrado e vinculado a CT-e"},
               {136, "Evento registrado, mas nao vinculado a CT-e"},
               {631, "Rejeicao: Duplicidade de evento [nProt:135240000000099][dhRegEvento:2024-05-09T10:00:00-03:00]"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cStat);
    TRetEventoCTe r;
    r.XmlRetorno = "<retEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                   Resultado(c.cStat, c.xMotivo) + "</retEventoCTe>";
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.cStat, c.cStat);
    EXPECT_EQ(r.xMotivo, c.xMotivo);
    EXPECT_EQ(r.tpAmb, dfe::TpcnTipoAmbiente::taHomologacao);
    // A bare retEventoCTe leaves versao empty even though its root carries versao="4.00"; in the
    // later tests only a procEventoCTe root fills it.
    EXPECT_TRUE(r.versao.empty());
    ASSERT_EQ(r.retEvento.Count(), 1);
    const auto& ri = r.retEvento[0].RetInfEvento;
    EXPECT_EQ(ri.cStat, c.cStat);
    EXPECT_EQ(ri.chCTe, kChave);
    EXPECT_EQ(ri.tpEvento, TpcnTpEvento::tePrestDesacordo);
    EXPECT_EQ(ri.nProt, "135240000000101");
    EXPECT_EQ(ri.CNPJDest, "11222333000181");
    // dhRegEvento holds the date-time as written in the text, 14:03:05, with the -03:00 offset not
    // applied.
    EXPECT_EQ(ri.dhRegEvento, platform::EncodeDateTime(2024, 5, 10, 14, 3, 5));
    // RetInfEvento.XML keeps the raw text of the result, starting at its infEvento opening tag.
    EXPECT_EQ(ri.XML.rfind("<infEvento Id=\"ID135240000000101\">", 0), 0u);
  }
}

// The event is accepted under either root name, eventoCTe or evento, and the observation under
// xObs or xOBS. All four combinations fill the same detEvento.xOBS field.
TEST(RetEventoCTe, ProcEventoComEventoCTeOuEvento) {
  for (const std::string raiz : {"eventoCTe", "evento"}) {
    for (const std::string obs : {"xObs", "xOBS"}) {
      SCOPED_TRACE(raiz + "/" + obs);
      std::string grupo = kGrupoDesacordo;
      if (obs == "xOBS") grupo = "<evPrestDesacordo><descEvento>Prestacao do Servico em Desacordo</descEvento>"
                                 "<xOBS>Servico nao contratado pelo tomador</xOBS></evPrestDesacordo>";
      TRetEventoCTe r;
      r.XmlRetorno = "<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">" +
                     Evento(raiz, "610110", grupo) + "<retEventoCTe versao=\"4.00\">" +
                     Resultado(135, "Evento registrado e vinculado a CT-e") + "</retEventoCTe></procEventoCTe>";
      ASSERT_TRUE(r.LerXml());
      EXPECT_EQ(r.versao, "4.00");
      EXPECT_EQ(r.signature.URI(), "#ID610110" + kChave + "001");
      EXPECT_EQ(r.signature.X509Certificate(), "Y2VydA==");
      const auto& e = r.InfEvento;
      EXPECT_EQ(e.Id, "ID610110" + kChave + "001");
      EXPECT_EQ(e.CNPJ, "11222333000181");
      EXPECT_EQ(e.tpEvento, TpcnTpEvento::tePrestDesacordo);
      EXPECT_EQ(e.versaoEvento, "4.00");
      EXPECT_EQ(e.dhEvento, platform::EncodeDateTime(2024, 5, 10, 14, 3, 0));
      EXPECT_EQ(e.detEvento.descEvento, "Prestacao do Servico em Desacordo");
      EXPECT_EQ(e.detEvento.xOBS, "Servico nao contratado pelo tomador");
      ASSERT_EQ(r.retEvento.Count(), 1);
      EXPECT_EQ(r.cStat, 135);
    }
  }
}

// A procEventoCTe without an event gives false, but the root's versao has already been stored.
TEST(RetEventoCTe, ProcEventoSemEventoDaFalsoEMantemVersao) {
  TRetEventoCTe r;
  r.XmlRetorno = "<procEventoCTe versao=\"4.00\"><retEventoCTe/></procEventoCTe>";
  EXPECT_FALSE(r.LerXml());
  EXPECT_EQ(r.versao, "4.00");
}

// An event type outside the CT-e table still returns true and reads versaoEvento, but leaves the
// detail empty. With no result in the text, retEvento stays empty.
TEST(RetEventoCTe, TipoForaDaTabelaDeixaDetalheVazio) {
  TRetEventoCTe r;
  r.XmlRetorno = Evento("eventoCTe", "210210", "<evOutro><descEvento>Outro</descEvento></evOutro>");
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.InfEvento.versaoEvento, "4.00");
  EXPECT_TRUE(r.InfEvento.detEvento.descEvento.empty());
  EXPECT_EQ(r.retEvento.Count(), 0);
}

// Repeated infCorrecao groups become list items in document order. nroItemAlterado "01" is read as
// the number 1, and the second group, which lacks that field, still parses.
TEST(RetEventoCTe, DetalhesComListas) {
  TRetEventoCTe r;
  r.XmlRetorno = Evento("eventoCTe", "110110",
                        "<evCCeCTe><descEvento>Carta de Correcao</descEvento><infCorrecao><grupoAlterado>ide"
                        "</grupoAlterado><campoAlterado>cfop</campoAlterado><valorAlterado>6353</valorAlterado>"
                        "<nroItemAlterado>01</nroItemAlterado></infCorrecao><infCorrecao><grupoAlterado>rem"
                        "</grupoAlterado><campoAlterado>xNome</campoAlterado><valorAlterado>ACME</valorAlterado>"
                        "</infCorrecao><xCondUso>texto</xCondUso></evCCeCTe>");
  ASSERT_TRUE(r.LerXml());
  const auto& d = r.InfEvento.detEvento;
  ASSERT_EQ(d.infCorrecao.Count(), 2);
  EXPECT_EQ(d.infCorrecao[0].valorAlterado, "6353");
  EXPECT_EQ(d.infCorrecao[0].nroItemAlterado, 1);
  EXPECT_EQ(d.infCorrecao[1].campoAlterado, "xNome");
}

}  // namespace

}  // namespace cte_RetEventoCTe_test
