// The NF-e event model, the envEvento writer and the event reply reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "dfe/core/ChaveAcesso.h"
#include "dfe/nfe/EventoNFe.h"
#include "dfe/nfe/InfEvento.h"
#include "dfe/nfe/RetEventoNFe.h"
#include "platform/DateTime.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace nfe_EventoNFe_test {

namespace {

using namespace dfe;
using namespace dfe::nfe;
using EV = TpcnTpEvento;

// ChaveAcessoValida is asserted on this key before the writer tests, so no key alert comes from it
// there.
const std::string kChave = "35240511222333000181550010000001231123456785";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

// Pins the process's time zone for one test and restores it afterwards.
class FusoFixo {
 public:
  // Saves any existing TZ and applies the new one. tzset makes the C library re-read TZ, so
  // local-time offsets follow it at once.
  explicit FusoFixo(const char* tz) {
    if (const char* atual = std::getenv("TZ")) FAnterior = atual;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Restores the saved TZ, or unsets it if there was none, and re-applies it with tzset.
  ~FusoFixo() {
    if (FAnterior)
      setenv("TZ", FAnterior->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was unset at construction.
  std::optional<std::string> FAnterior;
};

// Appends a new item to the batch and fills it with production environment, cOrgao 91, a
// punctuated CNPJ and a fixed local time. It returns a reference into the batch so callers can
// adjust fields before GerarXml.
TInfEvento& NovoEvento(TEventoNFe& lote, EV tipo, int nSeq = 1) {
  TInfEvento& ev = lote.Evento.New().InfEvento;
  ev.tpAmb = TpcnTipoAmbiente::taProducao;
  ev.SetcOrgao(91);
  // Written as digits only ("11222333000181") in the generated XML.
  ev.CNPJ = "11.222.333/0001-81";
  ev.chNFe = kChave;
  ev.dhEvento = platform::EncodeDateTime(2024, 3, 5, 14, 7, 9);
  ev.tpEvento = tipo;
  ev.nSeqEvento = nSeq;
  return ev;
}

std::string Envelope(const std::string& eventos) {
  // idLote is fixed at 1, so a batch compared against this envelope must set idLote to 1.
  return "<envEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>1</idLote>" + eventos + "</envEvento>";
}

TEST(ModeloEventoNFe, LeiturasDerivadasEDefinicoes) {
  TInfEvento ev;
  // With no key and no explicit value, cOrgao is 0.
  EXPECT_EQ(ev.cOrgao(), 0) << "sem chave";
  ev.chNFe = kChave;
  // Taken from the key's first two digits, "35".
  EXPECT_EQ(ev.cOrgao(), 35) << "o estado da chave";
  ev.SetcOrgao(91);
  // An explicit SetcOrgao overrides the key-derived value.
  EXPECT_EQ(ev.cOrgao(), 91);

  const struct {
    EV tipo;
    const char* codigo;
    const char* descricao;
  } casos[] = {
      {EV::teManifDestConfirmacao, "210200", "Confirmacao da Operacao"},
      {EV::teManifDestCiencia, "210210", "Ciencia da Operacao"},
      {EV::teManifDestDesconhecimento, "210220", "Desconhecimento da Operacao"},
      {EV::teManifDestOperNaoRealizada, "210240", "Operacao nao Realizada"},
      {EV::teEPEC, "", "EPEC"},
      {EV::teEPECNFe, "110140", "EPEC"},
      {EV::teCancConcFinanceira, "110751", "Cancelamento Conciliação Financeira"},
      {EV::teNaoMapeado, "-99999", ""},
      {EV::tePrestDesacordo, "", ""},
  };
  for (const auto& c : casos) {
    ev.tpEvento = c.tipo;
    SCOPED_TRACE(c.descricao);
    EXPECT_EQ(ev.DescEvento(), c.descricao);
    // An empty code skips the TipoEvento check for that kind.
    if (*c.codigo) {
      EXPECT_EQ(ev.TipoEvento(), c.codigo);
    }
  }

  TDetEvento det;
  // An empty text stores the default 525-character condition-of-use text.
  det.SetxCondUso("");
  EXPECT_EQ(det.xCondUso().size(), 525u);
  EXPECT_EQ(det.xCondUso().rfind("A Carta de Correcao e disciplinada", 0), 0u);
  det.SetxCondUso("outro texto");
  EXPECT_EQ(det.xCondUso(), "outro texto");

  TInfEventoCollection lote;
  TInfEventoCollectionItem& item = lote.New();
  EXPECT_EQ(lote.Count(), 1);
  EXPECT_EQ(item.RetInfEvento.cStat, 0);
  EXPECT_EQ(item.signature.URI(), "");
  // Index 1 of a one-item collection throws EVORuException.
  EXPECT_THROW(lote.GetItem(1), EVORuException);
  lote.Clear();
  EXPECT_EQ(lote.Count(), 0);
}

// The four recipient-manifest events, each with its Id, sequence, detail
// and the time-zone offset of the computer.
TEST(EscritorEventoNFe, EventosDeManifestacaoDoDestinatario) {
  ASSERT_TRUE(util::ChaveAcessoValida(kChave));
  const struct {
    EV tipo;
    const char* codigo;
    const char* detalhe;
  } casos[] = {
      {EV::teManifDestConfirmacao, "210200", "<descEvento>Confirmacao da Operacao</descEvento>"},
      {EV::teManifDestCiencia, "210210", "<descEvento>Ciencia da Operacao</descEvento>"},
      {EV::teManifDestDesconhecimento, "210220", "<descEvento>Desconhecimento da Operacao</descEvento>"},
      {EV::teManifDestOperNaoRealizada, "210240",
       "<descEvento>Operacao nao Realizada</descEvento><xJust>Mercadoria nao foi entregue</xJust>"},
  };
  const struct {
    const char* tz;
    const char* offset;
  } fusos[] = {{"BRT3", "-03:00"}, {"IST-5:30", "+05:30"}, {"UTC0", "+00:00"}};

  for (const auto& fuso : fusos) {
    FusoFixo fixo(fuso.tz);
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.codigo) + " " + fuso.tz);
      TEventoNFe lote;
      lote.idLote = 1;
      lote.Versao = "1.00";
      // Confirmation uses sequence 2 so that the sequence's effect on the Id is visible.
      TInfEvento& ev = NovoEvento(lote, c.tipo, c.tipo == EV::teManifDestConfirmacao ? 2 : 1);
      // Set on every kind; only 210240 writes it, trimmed of its surrounding spaces.
      ev.detEvento.xJust = "  Mercadoria nao foi entregue  ";  // written only for 210240
      ASSERT_TRUE(lote.GerarXml());

      const std::string seq = c.tipo == EV::teManifDestConfirmacao ? "2" : "1";
      // 2 ("ID") + 6 (code) + 44 (key) + 2 (sequence) = 54 characters.
      const std::string id = "ID" + std::string(c.codigo) + kChave + "0" + seq;
      EXPECT_EQ(lote.XmlEnvio(),
                Envelope("<evento xmlns=\"" + kNs + "\" versao=\"1.00\"><infEvento Id=\"" + id +
                         "\"><cOrgao>91</cOrgao><tpAmb>1</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + kChave +
                         "</chNFe><dhEvento>2024-03-05T14:07:09" + fuso.offset + "</dhEvento><tpEvento>" + c.codigo +
                         "</tpEvento><nSeqEvento>" + seq +
                         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">" + c.detalhe +
                         "</detEvento></infEvento></evento>"));
      EXPECT_EQ(ev.id, id);
      EXPECT_EQ(id.size(), 54u);
      EXPECT_TRUE(lote.ListaDeAlertas().empty()) << lote.ListaDeAlertas().front();
    }
  }
}

// A justification that names "CDATA" in its text goes as written.
TEST(EscritorEventoNFe, JustificativaComAPalavraCDATA) {
  FusoFixo fixo("BRT3");
  TEventoNFe lote;
  lote.Versao = "1.00";
  TInfEvento& ev = NovoEvento(lote, EV::teManifDestOperNaoRealizada, 1);
  // The word CDATA inside the text does not change how the text is written.
  ev.detEvento.xJust = "Sem o campo CDATA do pedido de compra";
  ASSERT_TRUE(lote.GerarXml());
  EXPECT_NE(lote.XmlEnvio().find("<xJust>Sem o campo CDATA do pedido de compra</xJust>"), std::string::npos)
      << lote.XmlEnvio();
  EXPECT_TRUE(lote.ListaDeAlertas().empty()) << lote.ListaDeAlertas().front();
}

TEST(EscritorEventoNFe, ConteudoForaDasRegrasViraAlertaEOEnvioEGerado) {
  FusoFixo fixo("BRT3");
  TEventoNFe lote;
  lote.Versao = "1.00";
  // Sequence 0, a 25-digit key and an empty justification, each outside the rules.
  TInfEvento& ev = NovoEvento(lote, EV::teManifDestOperNaoRealizada, 0);
  ev.chNFe = "3524051122233300018155001";
  ev.detEvento.xJust = "";
  // GerarXml still succeeds; each problem becomes an alert instead of a failure.
  ASSERT_TRUE(lote.GerarXml());

  // The Id is built from the short key anyway, with sequence "00".
  EXPECT_EQ(ev.id, "ID2102403524051122233300018155001" "00");
  const std::string xml = lote.XmlEnvio();
  EXPECT_NE(xml.find("<nSeqEvento>0</nSeqEvento>"), std::string::npos);
  EXPECT_NE(xml.find("<xJust></xJust>"), std::string::npos);
  std::string alertas;
  for (const auto& a : lote.ListaDeAlertas()) alertas += a + "\n";
  EXPECT_NE(alertas.find("ID de Evento inválido"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Chave de NF-e inválida"), std::string::npos) << alertas;
  EXPECT_NE(alertas.find("Nenhum valor informado"), std::string::npos) << alertas;
}

TEST(EscritorEventoNFe, AutorLoteELimites) {
  FusoFixo fixo("BRT3");
  // Without an author document the issuer's comes from the key.
  TEventoNFe semAutor;
  semAutor.Versao = "1.00";
  // With no CNPJ, the author document is the issuer's, taken from key digits 7 to 20.
  NovoEvento(semAutor, EV::teManifDestCiencia).CNPJ = "";
  semAutor.GerarXml();
  EXPECT_NE(semAutor.XmlEnvio().find("<CNPJ>11222333000181</CNPJ>"), std::string::npos);

  // An empty batch holds only idLote and raises no alert.
  TEventoNFe vazio;
  vazio.idLote = 1;
  vazio.Versao = "1.00";
  vazio.GerarXml();
  // The batch body holds only idLote.
  EXPECT_EQ(vazio.XmlEnvio(), Envelope(""));
  EXPECT_TRUE(vazio.ListaDeAlertas().empty());

  // 21 events: all written, one alert for the limit of 20.
  TEventoNFe grande;
  grande.Versao = "1.00";
  for (int i = 0; i < 21; ++i) NovoEvento(grande, EV::teManifDestCiencia);
  grande.GerarXml();
  const std::string& xml = grande.XmlEnvio();
  std::size_t n = 0;
  // Counts opening tags only; the trailing space keeps other element names from matching.
  for (auto p = xml.find("<evento "); p != std::string::npos; p = xml.find("<evento ", p + 1)) ++n;
  EXPECT_EQ(n, 21u);
  // All 21 events are written and a single alert reports the limit.
  ASSERT_EQ(grande.ListaDeAlertas().size(), 1u);
  EXPECT_NE(grande.ListaDeAlertas()[0].find("Número de ocorrências maior que o máximo permitido - Máximo 20"),
            std::string::npos);

  // An event kind without a detail writer has no detEvento.
  TEventoNFe semDetalhe;
  semDetalhe.Versao = "1.00";
  NovoEvento(semDetalhe, EV::teNaoMapeado);
  semDetalhe.GerarXml();
  // A kind with no detail writer gets no detEvento element at all.
  EXPECT_EQ(semDetalhe.XmlEnvio().find("detEvento"), std::string::npos);
}

// A CPF issuer (key series 920, the CPF in a 14-digit field with three
// leading zeros) signs its own events with the CPF; a manifest event keeps
// the 14 digits.
TEST(EscritorEventoNFe, AutorComCPFEDetalhesDeOutrosEventos) {
  FusoFixo fixo("BRT3");
  // A 43-digit key; its check digit is computed and appended below.
  const std::string chaveCPF = "3524050001234567890955920000000123112345678";
  int dv = 0;
  ASSERT_TRUE(util::CalcularDigitoChave(dv, chaveCPF));
  const std::string chave = chaveCPF + std::to_string(dv);

  const struct {
    EV tipo;
    const char* autor;
    const char* detalhe;
  } casos[] = {
      {EV::teManifDestConfirmacao, "<CNPJ>00012345678909</CNPJ>", "<descEvento>Confirmacao da Operacao</descEvento>"},
      {EV::teCCe, "<CPF>12345678909</CPF>",
       "<descEvento>Carta de Correcao</descEvento><xCorrecao>Corrige o endereco do destinatario</xCorrecao>"
       "<xCondUso>A Carta de Correcao e disciplinada"},
      {EV::teCancelamento, "<CPF>12345678909</CPF>",
       "<descEvento>Cancelamento</descEvento><nProt>135240000000010</nProt><xJust>Erro na emissao da nota</xJust>"
       "</detEvento>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.tipo));
    TEventoNFe lote;
    lote.Versao = "1.00";
    TInfEvento& ev = NovoEvento(lote, c.tipo);
    ev.chNFe = chave;
    // The CPF padded to 14 digits with three leading zeros, as the issuer field in this key holds
    // it.
    ev.CNPJ = "00012345678909";
    // Every detail field is filled, and each kind writes only its own.
    ev.detEvento.xCorrecao = "Corrige o endereco do destinatario";
    ev.detEvento.SetxCondUso("");
    ev.detEvento.nProt = "135240000000010";
    ev.detEvento.xJust = "Erro na emissao da nota";
    lote.GerarXml();
    EXPECT_NE(lote.XmlEnvio().find("<tpAmb>1</tpAmb>" + std::string(c.autor) + "<chNFe>"), std::string::npos)
        << lote.XmlEnvio();
    EXPECT_NE(lote.XmlEnvio().find("<detEvento versao=\"1.00\">" + std::string(c.detalhe)), std::string::npos)
        << lote.XmlEnvio();
  }
}

// The details of the other event kinds the writer passes through, in the
// order of the published layout.
TEST(EscritorEventoNFe, DetalhesDosDemaisEventos) {
  FusoFixo fixo("BRT3");
  struct Caso {
    EV tipo;
    std::function<void(TDetEvento&)> preencher;
    std::string detalhe;
  };
  const Caso casos[] = {
      {EV::teAtorInteressadoNFe,
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "Trelvano 1.0";
         d.autXML.New().CNPJCPF = "11.222.333/0001-81";
         // Written as tpAutor 1 and tpAutorizacao 1; the condition-of-use text follows.
         d.tpAutorizacao = TAutorizacao::taPermite;
       },
       "<descEvento>Ator interessado na NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
       "<verAplic>Trelvano 1.0</verAplic><autXML><CNPJ>11222333000181</CNPJ></autXML><tpAutorizacao>1"
       "</tpAutorizacao><xCondUso>O emitente ou destinatário da NF-e, declara"},
      {EV::teInsucessoEntregaNFe,
       [](TDetEvento& d) {
         d.cOrgaoAutor = 35;
         d.verAplic = "1.0";
         d.dhTentativaEntrega = platform::EncodeDateTime(2024, 3, 4, 10, 0, 0);
         // Written with three digits, "002".
         d.nTentativa = 2;
         // Written as tpMotivo 4.
         d.tpMotivo = TtpMotivo::tmOutro;
         d.xJustMotivo = "Portaria fechada no horario comercial";
         d.hashTentativaEntrega = "aGFzaGRhdGVudGF0aXZh";
         d.dhHashTentativaEntrega = platform::EncodeDateTime(2024, 3, 4, 10, 1, 0);
       },
       "<descEvento>Insucesso na Entrega da NF-e</descEvento><cOrgaoAutor>35</cOrgaoAutor><verAplic>1.0</verAplic>"
       "<dhTentativaEntrega>2024-03-04T10:00:00-03:00</dhTentativaEntrega><nTentativa>002</nTentativa>"
       "<tpMotivo>4</tpMotivo><xJustMotivo>Portaria fechada no horario comercial</xJustMotivo>"
       "<hashTentativaEntrega>aGFzaGRhdGVudGF0aXZh</hashTentativaEntrega><dhHashTentativaEntrega>"
       "2024-03-04T10:01:00-03:00</dhHashTentativaEntrega></detEvento>"},
      {EV::teConcFinanceira,
       [](TDetEvento& d) {
         d.verAplic = "1.0";
         TdetPagCollectionItem& p = d.detPag.New();
         // Written as tPag 17, with indPag 0 added even though it is never set here; 150.5 is
         // written with two decimals as "150.50".
         p.tPag = TpcnFormaPagamento::fpPagamentoInstantaneo;
         p.vPag = 150.5;
         p.dPag = platform::EncodeDate(2024, 3, 1);
       },
       "<descEvento>ECONF</descEvento><verAplic>1.0</verAplic><detPag><indPag>0</indPag><tPag>17</tPag>"
       "<vPag>150.50</vPag><dPag>2024-03-01</dPag></detPag></detEvento>"},
      {EV::teCanPedProrrog1,
       [](TDetEvento& d) {
         d.idPedidoCancelado = "ID111500" + kChave + "01";
         d.nProt = "135240000000010";
       },
       "<descEvento>Cancelamento de Pedido de Prorrogacao</descEvento><idPedidoCancelado>ID111500" + kChave +
           "01</idPedidoCancelado><nProt>135240000000010</nProt></detEvento>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.tipo));
    TEventoNFe lote;
    lote.Versao = "1.00";
    c.preencher(NovoEvento(lote, c.tipo).detEvento);
    lote.GerarXml();
    EXPECT_NE(lote.XmlEnvio().find("<detEvento versao=\"1.00\">" + c.detalhe), std::string::npos) << lote.XmlEnvio();
    EXPECT_TRUE(lote.ListaDeAlertas().empty()) << lote.ListaDeAlertas().front();
  }
}

// A stored processed event, as the event service saves it.
std::string ProcEvento(const std::string& assinatura = {}) {
  // The optional signature is placed between infEvento and the closing evento tag, where a signed
  // event carries it.
  return "<procEventoNFe versao=\"1.00\" xmlns=\"" + kNs + "\"><evento versao=\"1.00\"><infEvento Id=\"ID210240" +
         kChave + "01\"><cOrgao>91</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + kChave +
         "</chNFe><dhEvento>2024-03-05T14:07:09-03:00</dhEvento><tpEvento>210240</tpEvento><nSeqEvento>1"
         "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Operacao nao Realizada"
         "</descEvento><xJust>Mercadoria nao foi entregue</xJust></detEvento></infEvento>" + assinatura +
         "</evento><retEvento versao=\"1.00\"><infEvento Id=\"ID891240000000004\"><tpAmb>2</tpAmb><verAplic>AN_1.5"
         "</verAplic><cOrgao>91</cOrgao><cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
         "<chNFe>" + kChave + "</chNFe><tpEvento>210240</tpEvento><xEvento>Operacao nao Realizada</xEvento>"
         "<nSeqEvento>1</nSeqEvento><CPFDest>12345678909</CPFDest><dhRegEvento>2024-03-05T14:08:00-03:00"
         "</dhRegEvento><nProt>891240000000004</nProt></infEvento></retEvento></procEventoNFe>";
}

TEST(LeitorRetornoEventoNFe, LoteComResultadosEmOrdem) {
  TRetEventoNFe r;
  // Three retEvento elements, the middle one empty, with chNFePend repeated three times in the
  // first.
  r.XmlRetorno = "<retEnvEvento xmlns=\"" + kNs + "\" versao=\"1.00\"><idLote>42</idLote><tpAmb>2</tpAmb>"
                 "<verAplic>AN_1.5</verAplic><cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote de evento processado"
                 "</xMotivo><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat><xMotivo>A</xMotivo><chNFe>1"
                 "</chNFe><dhRegEvento>2024-03-05T14:08:00-03:00</dhRegEvento><nProt>891000000000001</nProt>"
                 "<chNFePend>K1</chNFePend><chNFePend>K2</chNFePend><chNFePend>K3</chNFePend></infEvento></retEvento>"
                 "<retEvento versao=\"1.00\"/><retEvento versao=\"1.00\"><infEvento><cStat>573</cStat><xMotivo>B"
                 "</xMotivo><chNFe>2</chNFe></infEvento></retEvento></retEnvEvento>";
  ASSERT_TRUE(r.LerXml());
  EXPECT_EQ(r.cStat, 128);
  EXPECT_EQ(r.idLote, 42);
  // tpAmb 2 reads as homologation.
  EXPECT_EQ(r.tpAmb, TpcnTipoAmbiente::taHomologacao);
  ASSERT_EQ(r.retEvento.Count(), 2) << "a retEvento without infEvento adds no item";
  const TRetInfEvento& a = r.retEvento.Items(0).RetInfEvento;
  EXPECT_EQ(a.cStat, 135);
  EXPECT_EQ(a.nProt, "891000000000001");
  EXPECT_EQ(a.dhRegEvento, platform::EncodeDateTime(2024, 3, 5, 14, 8, 0));
  ASSERT_EQ(a.chNFePend.Count(), 3);
  EXPECT_EQ(a.chNFePend.Items(2).ChavePend, "K3");
  // Each result keeps the XML of its own infEvento.
  EXPECT_EQ(a.XML.rfind("<infEvento>", 0), 0u);
  const TRetInfEvento& b = r.retEvento.Items(1).RetInfEvento;
  EXPECT_EQ(b.cStat, 573);
  EXPECT_EQ(b.chNFePend.Count(), 0);
}

TEST(LeitorRetornoEventoNFe, DocumentosGuardadosEFalhas) {
  TRetEventoNFe proc;
  proc.XmlRetorno = ProcEvento();
  ASSERT_TRUE(proc.LerXml());
  EXPECT_EQ(proc.versao, "1.00");
  // A stored procEventoNFe has no batch number or batch status, so both stay 0.
  EXPECT_EQ(proc.idLote, 0);
  EXPECT_EQ(proc.cStat, 0);
  EXPECT_EQ(proc.InfEvento.tpEvento, EV::teManifDestOperNaoRealizada);
  EXPECT_EQ(proc.InfEvento.detEvento.xJust, "Mercadoria nao foi entregue");
  ASSERT_EQ(proc.retEvento.Count(), 1);
  // CPFDest is read into CNPJDest.
  EXPECT_EQ(proc.retEvento.Items(0).RetInfEvento.CNPJDest, "12345678909") << "CPFDest in CNPJDest";
  EXPECT_EQ(proc.signature.URI(), "");

  const struct {
    const char* nome;
    std::string xml;
    bool resultado;
  } casos[] = {
      {"vazio", "", false},
      {"não é XML", "isto não é xml", false},
      {"procEventoNFe sem evento", "<procEventoNFe versao=\"1.00\"/>", false},
      {"outro documento", "<soap:Fault xmlns:soap=\"urn:x\"/>", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TRetEventoNFe r;
    r.XmlRetorno = c.xml;
    EXPECT_EQ(r.LerXml(), c.resultado);
    EXPECT_EQ(r.retEvento.Count(), 0);
  }
  // A sent batch: its first event and the batch number.
  TEventoNFe enviado;
  enviado.idLote = 9;
  enviado.Versao = "1.00";
  NovoEvento(enviado, EV::teManifDestDesconhecimento);
  NovoEvento(enviado, EV::teManifDestCiencia);
  enviado.GerarXml();
  TRetEventoNFe env;
  // Reading a sent envEvento takes the batch number and only its first event.
  env.XmlRetorno = enviado.XmlEnvio();
  ASSERT_TRUE(env.LerXml());
  EXPECT_EQ(env.idLote, 9);
  EXPECT_EQ(env.InfEvento.tpEvento, EV::teManifDestDesconhecimento);
  EXPECT_EQ(env.InfEvento.CNPJ, "11222333000181");
  EXPECT_EQ(env.InfEvento.dhEvento, platform::EncodeDateTime(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(env.InfEvento.detEvento.descEvento, "Desconhecimento da Operacao");

  TRetEventoNFe semEvento;
  semEvento.XmlRetorno = "<procEventoNFe versao=\"1.00\"/>";
  semEvento.LerXml();
  // Fields read before the failure are kept, not reset.
  EXPECT_EQ(semEvento.versao, "1.00") << "what was read before the failure stays";
}

TEST(EscritorEventoNFe, LeituraDeDocumentosGuardados) {
  TEventoNFe lote;
  // Fails on empty input but still leaves one item, holding the default condition-of-use text.
  EXPECT_FALSE(lote.LerXMLFromString(""));
  ASSERT_EQ(lote.Evento.Count(), 1);
  EXPECT_EQ(lote.Evento.Items(0).InfEvento.detEvento.xCondUso().size(), 525u);

  // A second read appends rather than replaces, so this result lands at index 1.
  EXPECT_TRUE(lote.LerXMLFromString(ProcEvento()));
  ASSERT_EQ(lote.Evento.Count(), 2);
  const TInfEventoCollectionItem& item = lote.Evento.Items(1);
  EXPECT_EQ(item.InfEvento.chNFe, kChave);
  EXPECT_EQ(item.InfEvento.cOrgao(), 91);
  EXPECT_EQ(item.InfEvento.versaoEvento, "1.00");
  EXPECT_EQ(item.RetInfEvento.cStat, 135);
  EXPECT_EQ(item.RetInfEvento.nProt, "891240000000004");
  EXPECT_EQ(item.RetInfEvento.dhRegEvento, platform::EncodeDateTime(2024, 3, 5, 14, 8, 0));
  EXPECT_EQ(item.signature.URI(), "") << "the signature sits inside evento";
  // The item keeps the whole document text it was read from.
  EXPECT_EQ(item.XML, ProcEvento());

  // From a file, and a signed evento keeps its signature and is written
  // back with it.
  const std::string assinatura =
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID210240" + kChave +
      "01\"><DigestValue>ZGln</DigestValue></Reference></SignedInfo><SignatureValue>c2ln</SignatureValue><KeyInfo>"
      "<X509Data><X509Certificate>Y2VydA==</X509Certificate></X509Data></KeyInfo></Signature>";
  std::string evento = ProcEvento(assinatura);
  // Cuts out the evento element; the 9 is the length of "</evento>".
  evento = evento.substr(evento.find("<evento "));
  evento = evento.substr(0, evento.find("</evento>") + 9);
  // Inserts the namespace after "<evento", which is 7 characters long.
  evento.insert(7, " xmlns=\"" + kNs + "\"");
  testsupport::TempDir dir;
  // Written with a UTF-8 byte order mark and a trailing newline, which the file reader must
  // accept.
  testsupport::WriteFileBytes(dir.path() / "evento.xml", "\xEF\xBB\xBF" + evento + "\n");
  TEventoNFe deArquivo;
  ASSERT_TRUE(deArquivo.LerXML((dir.path() / "evento.xml").string()));
  const TInfEventoCollectionItem& lido = deArquivo.Evento.Items(0);
  // The signature inside evento is read with its Reference URI and certificate.
  EXPECT_EQ(lido.signature.URI(), "#ID210240" + kChave + "01");
  EXPECT_EQ(lido.signature.X509Certificate(), "Y2VydA==");
  EXPECT_EQ(lido.RetInfEvento.cStat, 0);
  deArquivo.Versao = "1.00";
  deArquivo.GerarXml();
  // Writing the batch back places the stored signature right after infEvento.
  EXPECT_NE(deArquivo.XmlEnvio().find("</infEvento><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
            std::string::npos);
  // A missing file throws instead of returning false.
  EXPECT_THROW(deArquivo.LerXML((dir.path() / "nao-existe.xml").string()), EVORuException);
}

}  // namespace

}  // namespace nfe_EventoNFe_test
