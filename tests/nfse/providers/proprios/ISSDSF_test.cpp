/*
 * Checks the ISSDSF family of NFS-e providers (ISSDSF, ISSCampinas and Siat) through the dialect
 * harness. Each provider is described by a TCasoDialeto built by Caso, which shares the folder,
 * version and namespace settings and changes only the provider and class names. TestarOperacoes
 * runs each case in order: it sets up the component, calls an operation, checks that the request
 * body holds the expected fragments, answers with a canned reply and then checks the parsed
 * response. The remaining tests cover the Siat escaping, the RPS signature text, error items, and
 * reading notes from the fixture.
 */
#include "nfse/providers/proprios/ISSDSF.h"

#include <gtest/gtest.h>

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/TextoMensagem.h"

#include "nfse/framework/WebserviceNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace proprios_ISSDSF_test {

using testnfse::TConsultaPrograma;
using R = const TNFSeWebserviceResponse&;

// Namespace of the fake service. Caso puts it in both ProNameSpace and HomNameSpace, and Resposta
// uses it to qualify reply elements.
const std::string kNs = "http://dsf.teste/WsNFe2/LoteRps";
// Opening of the namespace and schemaLocation attributes that the family writes on each request
// root. Expected fragments append the schema file name and the closing quote to it, such as
// "ReqEnvioLoteRPS.xsd\"".
const std::string kRaiz =
    " xmlns:ns1=\"http://localhost:8080/WsNFe2/lote\" xmlns:tipos=\"http://localhost:8080/WsNFe2/tp\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://localhost:8080/WsNFe2/lote "
    "http://localhost:8080/WsNFe2/xsd/";

// Builds one provider case. The extra section sets both namespaces and lists municipality 3550308
// with its name and UF, which LeitorISSDSF.NotaCampoACampo expects to see on the taker's address.
testnfse::TCasoDialeto Caso(const std::string& AProvedor, const std::string& AClasse) {
  return {.Pasta = "dsf",
          .Provedor = AProvedor,
          .Versao = "1.00",
          .Classe = AClasse,
          .Acao = "",
          .SecaoExtra = "ProNameSpace=" + kNs + "\nHomNameSpace=" + kNs + "\n\n[3550308]\nNome=São Paulo\nUF=SP\n"};
}
// One case per provider of the family. The three cases differ only in provider and class name, so
// any difference in output between them comes from the provider class.
const testnfse::TCasoDialeto kDSF = Caso("ISSDSF", "TVORuNFSeProviderISSDSF");
const testnfse::TCasoDialeto kCampinas = Caso("ISSCampinas", "TVORuNFSeProviderISSCampinas");
const testnfse::TCasoDialeto kSiat = Caso("Siat", "TVORuNFSeProviderSiat");

// The fixture note, read fresh on each call. Replies embed it inside NotasConsultadas or Notas.
std::string Nota() { return testsupport::ReadFileBytes(testsupport::Fixture("nfse/dsf/nota.xml")); }

// The service's document escaped in the operation's return element.
std::string Resposta(const std::string& AOperacao, const std::string& ADocumento) {
  // The document is escaped as text inside the Return element, not nested as markup. The reader
  // must unescape it before parsing, just as the service would send it.
  return "<ns1:" + AOperacao + "Response xmlns:ns1=\"" + kNs + "\"><ns1:" + AOperacao + "Return>" +
         EscaparTextoXml(ADocumento) + "</ns1:" + AOperacao + "Return></ns1:" + AOperacao + "Response>";
}

// Adds a note to the component with a fixed series "NF" and one service item of 75 with no
// deductions. The batch totals in the request come from these values: two notes give 150.
TNotaFiscal& NovaNota(TVORuNFSe& n, const std::string& ANumero, TDateTime AData) {
  TNotaFiscal& nota = n.NotasFiscais().New();
  TNFSe& x = nota.NFSe();
  x.IdentificacaoRps.Numero = ANumero;
  x.IdentificacaoRps.Serie = "NF";
  x.DataEmissao = AData;
  // Only the item values are set. The batch totals are summed from items, so a note without items
  // would add nothing to ValorTotalServicos.
  TItemServicoCollectionItem& i = x.Servico.ItemServico.New();
  i.ValorTotal = 75;
  i.ValorDeducoes = 0;
  return nota;
}

// The four query kinds listed are refused by all three providers. The helper receives them as the
// set that must fail without a request.
TEST(DialetoISSDSF, ConsultasRecusadas) {
  for (const auto* c : {&kDSF, &kCampinas, &kSiat})
    testnfse::TestarConsultasRecusadas(*c, {TConsultaPrograma::Periodo, TConsultaPrograma::PrestadoPorNumero,
                                            TConsultaPrograma::ServicoTomado, TConsultaPrograma::TomadoPorTomador});
}

TEST(DialetoISSDSF, ClassePorVersao) {
  testnfse::TestarClassesPorVersao(kDSF, {{"1.00", "TVORuNFSeProviderISSDSF"}, {"2.03", "TVORuNFSeProviderISSDSF"}});
  // Campinas is the only case here with a versioned class, so its 2.03 writer can differ from the
  // 1.00 one.
  testnfse::TestarClassesPorVersao(kCampinas, {{"1.00", "TVORuNFSeProviderISSCampinas"},
                                               {"2.03", "TVORuNFSeProviderISSCampinas203"},
                                               {"2.00", ""}});
  testnfse::TestarClassesPorVersao(kSiat, {{"1.00", "TVORuNFSeProviderSiat"}});
}

// Every operation of the DSF client: the request in CDATA inside its "lot:"
// operation, the company's municipality by TOM code (none for the test
// municipality), and the reply read.
TEST(DialetoISSDSF, Operacoes) {
  // Read once and reused by the two query replies below.
  const std::string nota = Nota();
  testnfse::TestarOperacoes(
      kDSF,
      {{.Metodo = nfse::TMetodo::tmRecepcionar,
        .Nome = "lote síncrono",
        .Trechos = {"<lot:enviarSincrono><mensagemXml><![CDATA[<ns1:ReqEnvioLoteRPS" + kRaiz +
                    "ReqEnvioLoteRPS.xsd\"><Cabecalho><CodCidade></CodCidade><CPFCNPJRemetente>11222333000181"
                    "</CPFCNPJRemetente><RazaoSocialRemetente>Empresa Acao Ltda</RazaoSocialRemetente><transacao>false"
                    "</transacao><dtInicio>2024-03-10</dtInicio><dtFim>2024-03-12</dtFim><QtdRPS>2</QtdRPS>"
                    "<ValorTotalServicos>150</ValorTotalServicos><ValorTotalDeducoes>0</ValorTotalDeducoes><Versao>1"
                    "</Versao><MetodoEnvio>WS</MetodoEnvio></Cabecalho><Lote Id=\"Lote_7\"><RPS Id=\"rps:42\">"
                    "<Assinatura>"},
        .Executar =
            [](TVORuNFSe& n) {
              // The accented company name comes out without accents in the request: "Empresa Ação
              // Ltda" is sent as "Empresa Acao Ltda" in RazaoSocialRemetente.
              n.Configuracoes().Geral().Emitente.RazSocial = "Empresa Ação Ltda";
              // RPS 42 is added first, so it is item 0 and the first RPS in the batch, the one
              // whose Assinatura the fragment reaches.
              NovaNota(n, "42", platform::EncodeDate(2024, 3, 12));
              // dtInicio and dtFim in the header are the earliest and latest emission dates,
              // 2024-03-10 and 2024-03-12, not the order the notes were added in. QtdRPS is 2 and
              // ValorTotalServicos is 150 (2 × 75).
              NovaNota(n, "41", platform::EncodeDate(2024, 3, 10));
              // Batch number "7" becomes the Lote Id "Lote_7".
              n.Emitir("7");
            },
        .Retorno =
            Resposta("enviarSincrono",
                     "<RetornoEnvioLoteRPS><Cabecalho><NumeroLote>998</NumeroLote></Cabecalho><Alertas><Alerta>"
                     "<Codigo>A1</Codigo><Descricao>Lote recebido</Descricao></Alerta></Alertas><ChavesNFSeRPS>"
                     "<ChaveNFSeRPS><ChaveNFe><NumeroNFe>4455</NumeroNFe><CodigoVerificacao>ABCD</CodigoVerificacao>"
                     "</ChaveNFe><ChaveRPS><SerieRPS>NF</SerieRPS><NumeroRPS>41</NumeroRPS></ChaveRPS>"
                     "</ChaveNFSeRPS></ChavesNFSeRPS></RetornoEnvioLoteRPS>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The response is read by const reference through the R alias, so the checks see the
              // component's own state after the call.
              R r = n.WebService().Emite;
              EXPECT_TRUE(r.Sucesso);
              // The alert of the schema not found, then the service's.
              ASSERT_EQ(r.Alertas.Count(), 2);
              // The order is fixed: the locally raised X802 comes before the service's A1 alert.
              EXPECT_EQ(r.Alertas.Items(0).Codigo + "|" + r.Alertas.Items(1).Codigo, "X802|A1");
              // Protocolo comes from the reply header's NumeroLote (998), the note number from
              // ChaveNFe (4455), and the RPS number and series from ChaveRPS (41, NF).
              EXPECT_EQ(r.Protocolo + "|" + r.NumeroNota + "|" + r.NumeroRps + "|" + r.SerieRps, "998|4455|41|NF");
              // Signing happens while the batch is built, so the note kept in the list carries the
              // signature too.
              EXPECT_FALSE(n.NotasFiscais().Items(0).NFSe().Assinatura.empty());
            }},
       {.Nome = "lote assíncrono",
        .Trechos = {"<lot:enviar><mensagemXml><![CDATA[<ns1:ReqEnvioLoteRPS"},
        .Executar =
            [](TVORuNFSe& n) {
              // With the follow-up lot query off, the only exchange is the send, and Protocolo
              // reflects the send reply alone.
              n.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
              NovaNota(n, "43", platform::EncodeDate(2024, 3, 12));
              // Asynchronous mode selects the "enviar" operation instead of "enviarSincrono".
              n.Emitir("8", TmodoEnvio::meLoteAssincrono);
            },
        .Retorno = Resposta("enviar",
                            "<RetornoEnvioLoteRPS><Cabecalho><NumeroLote>999</NumeroLote></Cabecalho>"
                            "</RetornoEnvioLoteRPS>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().Emite;
              // An asynchronous reply with only a header still yields the lot number as the
              // protocol.
              EXPECT_EQ(r.Protocolo, "999");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarLote,
        .Nome = "consulta do lote",
        .Trechos =
            {"<lot:consultarLote><mensagemXml><![CDATA[<ns1:ReqConsultaLote" + kRaiz +
             "ReqConsultaLote.xsd\"><Cabecalho><CodCidade></CodCidade><CPFCNPJRemetente>11222333000181"
             "</CPFCNPJRemetente><Versao>1</Versao><NumeroLote>998</NumeroLote></Cabecalho></ns1:ReqConsultaLote>]]>"},
        .Executar = [](TVORuNFSe& n) { n.ConsultarLoteRps("998", "7"); },
        .Retorno = Resposta("consultarLote",
                            "<RetornoConsultaLote><Cabecalho><NumeroLote>998</NumeroLote><DataEnvioLote>"
                            "2024-03-12T10:00:00</DataEnvioLote></Cabecalho><ListaNFSe><ConsultaNFSe><NumeroNFe>1"
                            "</NumeroNFe><NumeroRPS>41</NumeroRPS></ConsultaNFSe><ConsultaNFSe><NumeroNFe>2</NumeroNFe>"
                            "</ConsultaNFSe><ConsultaNFSe><NumeroNFe>3</NumeroNFe><CodigoVerificacao>C3"
                            "</CodigoVerificacao><NumeroRPS>43</NumeroRPS><SerieRPS>NF</SerieRPS><URLNotaFiscal>"
                            "https://dsf.teste/n?a=3&amp;b=4</URLNotaFiscal></ConsultaNFSe></ListaNFSe>"
                            "</RetornoConsultaLote>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // This reply lists three notes of lot 998. The second has no verification code or
              // RPS.
              R r = n.WebService().ConsultaLoteRps;
              EXPECT_TRUE(r.Sucesso);
              // One summary per ConsultaNFSe item, including the sparse second one.
              ASSERT_EQ(r.Resumos.Count(), 3);
              // The reply holds "&amp;" twice: once in the fixture text and once more from
              // Resposta's escaping. After both layers are read, the link has a plain "&".
              EXPECT_EQ(r.Resumos.Items(2).Link, "https://dsf.teste/n?a=3&b=4");
              // NumeroNota, CodigoVerificacao and NumeroRps are expected from the third item
              // ("3|C3|43"), the last in the list, not the first.
              EXPECT_EQ(r.NumeroNota + "|" + n.WebService().ConsultaLoteRps.CodigoVerificacao + "|" + r.NumeroRps,
                        "3|C3|43");
              // DataEnvioLote from the reply header is parsed into r.Data, down to the minute.
              EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2024-03-12 10:00");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarNFSePorRps,
        .Nome = "consulta por RPS",
        .Trechos = {"<Cabecalho><CodCidade></CodCidade><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><transacao>"
                    "false</transacao><Versao>1</Versao></Cabecalho><Lote><RPSConsulta><RPS>"
                    "<InscricaoMunicipalPrestador>12345</InscricaoMunicipalPrestador><NumeroRPS>41</NumeroRPS>"
                    "<SeriePrestacao>NF</SeriePrestacao></RPS></RPSConsulta></Lote>"},
        .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("41", "NF", "1"); },
        .Retorno = Resposta("consultarNFSeRps", "<RetornoConsultaNFSeRPS><NotasConsultadas>" + nota +
                                                    "</NotasConsultadas>"
                                                    "</RetornoConsultaNFSeRPS>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The reply wraps the fixture note in NotasConsultadas, and the component loads it
              // into its list.
              R r = n.WebService().ConsultaNFSeporRps;
              EXPECT_TRUE(r.Sucesso);
              ASSERT_EQ(n.NotasFiscais().Count(), 1);
              // The number 4455 is expected from the fixture note, not from the request's RPS 41.
              EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "4455");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarNFSe,
        .Nome = "consulta de notas",
        .Trechos = {"<Cabecalho><CodCidade></CodCidade><CPFCNPJRemetente>11222333000181</CPFCNPJRemetente>"
                    "<InscricaoMunicipalPrestador>12345</InscricaoMunicipalPrestador><dtInicio>2024-03-01</dtInicio>"
                    "<dtFim>2024-03-31</dtFim><Versao>1</Versao></Cabecalho>"},
        .Executar =
            [](TVORuNFSe& n) {
              // The period and the initial number are set. The expected header carries the period
              // as dtInicio 2024-03-01 and dtFim 2024-03-31.
              TInfConsultaNFSe c;
              c.tpConsulta = TtpConsulta::tcPorNumero;
              c.NumeroIniNFSe = "1";
              c.DataInicial = platform::EncodeDate(2024, 3, 1);
              c.DataFinal = platform::EncodeDate(2024, 3, 31);
              // This goes through the generic query, which this provider sends as "consultarNota".
              n.ConsultarNFSeGenerico(c);
            },
        .Retorno = Resposta("consultarNota", "<RetornoConsultaNotas><Notas>" + nota +
                                                 "<Nota><NumeroNota>4456</NumeroNota></Nota></Notas>"
                                                 "</RetornoConsultaNotas>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The reply holds the fixture note and a second Nota with only NumeroNota 4456.
              R r = n.WebService().ConsultaNFSe;
              EXPECT_TRUE(r.Sucesso);
              // Both notes are loaded, so a note with just a number still counts as one.
              EXPECT_EQ(n.NotasFiscais().Count(), 2);
            }},
       {.Metodo = nfse::TMetodo::tmCancelarNFSe,
        .Nome = "cancelamento",
        .Trechos = {"<Lote><Nota><InscricaoMunicipalPrestador>12345</InscricaoMunicipalPrestador><NumeroNota>4455"
                    "</NumeroNota><CodigoVerificacao>ABCD</CodigoVerificacao><MotivoCancelamento>Duplicada"
                    "</MotivoCancelamento></Nota></Lote>"},
        .Executar =
            [](TVORuNFSe& n) {
              // The query after cancelling is turned off, so this case involves only the cancel
              // operation.
              n.Configuracoes().Geral().ConsultaAposCancelar = false;
              TInfCancelamento c;
              c.NumeroNFSe = "4455";
              c.CodVerificacao = "ABCD";
              c.MotCancelamento = "Duplicada";
              // The number, verification code and reason go into the Nota of the Lote in the
              // request, after the prestador's InscricaoMunicipalPrestador.
              n.CancelarNFSe(c);
            },
        .Retorno = Resposta("cancelar",
                            "<RetornoCancelamentoNFSe><NotasCanceladas><Nota><NumeroRPS>41</NumeroRPS>"
                            "<NumeroNFe>4455</NumeroNFe></Nota></NotasCanceladas></RetornoCancelamentoNFSe>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // The cancellation reply lists the note by RPS and note number.
              R r = n.WebService().CancelaNFSe;
              EXPECT_TRUE(r.Sucesso);
              // The list starts empty, so one note after cancelling means the reply's note was
              // added to the list.
              EXPECT_EQ(n.NotasFiscais().Count(), 1);
            }},
       {.Nome = "último RPS",
        .Trechos =
            {"<ns1:ConsultaSeqRps" + kRaiz +
             "ConsultaSeqRps.xsd\"><Cabecalho><CodCid></CodCid><IMPrestador>12345</IMPrestador><CPFCNPJRemetente>"
             "11222333000181</CPFCNPJRemetente><Versao>1</Versao></Cabecalho></ns1:ConsultaSeqRps>"},
        .Executar = [](TVORuNFSe& n) { n.ConsultarSeqRps(); },
        .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultarSeqRps; },
        .Retorno = Resposta("consultarSequencialRps",
                            "<RetornoConsultaSeqRps><Cabecalho><CodCid>6291</CodCid><IMPrestador>12345</IMPrestador>"
                            "<CPFCNPJRemetente>11222333000181</CPFCNPJRemetente><NroUltimoRps>41</NroUltimoRps>"
                            "</Cabecalho></RetornoConsultaSeqRps>"),
        .Verificar =
            [](TVORuNFSe& n) {
              // Read through the ConsultarSeqRps response that RespostaDe names for the harness.
              R r = n.WebService().ConsultarSeqRps;
              EXPECT_TRUE(r.Sucesso);
              const auto& s = n.WebService().ConsultarSeqRps;
              // The fields are read from the reply header: CodCid 6291 is read even though the
              // request's CodCid is empty, and NroUltimoRps 41 is converted to a number.
              EXPECT_EQ(s.CodCid + "|" + s.IMPrestador + "|" + std::to_string(s.NroUltimoRps), "6291|12345|41");
            }}});
}

// Siat: four operations, the message escaped (no CDATA); its batch is
// asynchronous, its synchronous batch has no operation of the client.
TEST(DialetoSiat, OperacoesEscapadas) {
  // Siat sends the message as escaped text inside mensagemXml, which is why the fragments begin
  // with "&lt;ns1:" where ISSDSF has a CDATA section.
  testnfse::TestarOperacoes(
      kSiat, {{.Nome = "lote",
               .Trechos = {"<lot:enviar><mensagemXml>&lt;ns1:ReqEnvioLoteRPS"},
               .Executar =
                   [](TVORuNFSe& n) {
                     // Without the lot query after sending, Protocolo is set by this reply alone.
                     n.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
                     NovaNota(n, "41", platform::EncodeDate(2024, 3, 10));
                     n.Emitir("7");
                   },
               .Retorno = "<enviarResponse><enviarReturn><RetornoEnvioLoteRPS><Cabecalho><NumeroLote>5</NumeroLote>"
                          "</Cabecalho></RetornoEnvioLoteRPS></enviarReturn></enviarResponse>",
               .Verificar =
                   [](TVORuNFSe& n) {
                     R r = n.WebService().Emite;
                     EXPECT_EQ(r.Protocolo, "5");
                   }},
              {.Nome = "notas",
               .Trechos = {"<lot:consultarNota><mensagemXml>&lt;ns1:ReqConsultaNotas"},
               .Executar =
                   [](TVORuNFSe& n) {
                     TInfConsultaNFSe c;
                     c.tpConsulta = TtpConsulta::tcPorNumero;
                     c.DataInicial = platform::EncodeDate(2024, 3, 1);
                     c.DataFinal = platform::EncodeDate(2024, 3, 31);
                     n.ConsultarNFSeGenerico(c);
                   },
               .Retorno = Resposta("consultarNota",
                                   "<RetornoConsultaNotas><Notas>" + Nota() + "</Notas></RetornoConsultaNotas>"),
               .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.NotasFiscais().Count(), 1); }}});
  // A separate environment runs outside TestarOperacoes to show what happens when an operation
  // does not exist.
  testnfse::AmbienteDialeto a(kSiat);
  NovaNota(a.nfse, "41", platform::EncodeDate(2024, 3, 10));
  // Siat has no synchronous batch operation, so this call must fail locally.
  a.nfse.Emitir("7", TmodoEnvio::meLoteSincrono);
  const auto& r = a.nfse.WebService().Emite;
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999") << r.Erros.Items(0).Descricao;
  // The description must contain the text shown. The assertion on the line above prints the full
  // description if the code does not match.
  EXPECT_NE(r.Erros.Items(0).Descricao.find("Serviço não implementado para este provedor."), std::string::npos);
  // No request reaches the fake service: the failure is raised before anything is sent.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// A value with "&" (and markup and quotes) reaches Siat's service intact:
// the batch, escaped whole as the text of "mensagemXml", is a well-formed
// document again once the service reads that text.
TEST(DialetoSiat, ValoresComEComercialChegamIntactos) {
  // The fake answers "/ws" with an empty SOAP 1.1 envelope. Only the request body matters here.
  testnfse::AmbienteDialeto a(kSiat);
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  // Without this answer, the component would have no reply to read after sending.
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(""));
  TNFSe& nota = NovaNota(a.nfse, "41", platform::EncodeDate(2024, 3, 10)).NFSe();
  // The taker's name holds "&", "<", ">" and quotes, and the item description holds "&". The
  // escaping of both must round-trip.
  nota.Tomador.RazaoSocial = "Tomador & Cia <Ltda> \"ação\"";
  nota.Servico.ItemServico.Items(0).Descricao = "Peças & serviços";
  a.nfse.Emitir("7");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  dfe::TVORuXmlDocument envelope;
  // The request body is parsed as a whole first. If the escaping were broken, the Body would not
  // be well formed.
  envelope.LoadFromXml(corpo);
  using mensagem::Filho;
  // Filho walks from the envelope root through Body and enviar to mensagemXml. A missing step
  // gives null, which the next assertion reports together with the body.
  const dfe::TVORuXmlNode* texto = Filho(Filho(Filho(envelope.Root(), "Body"), "enviar"), "mensagemXml");
  ASSERT_NE(texto, nullptr) << corpo;
  ASSERT_FALSE(texto->Content().empty()) << corpo;
  dfe::TVORuXmlDocument mensagem;
  // The text content is the unescaped message, and it must parse as a document on its own.
  mensagem.LoadFromXml(texto->Content());
  const std::string xml = mensagem.Root()->OuterXml();
  // Serialising the message again escapes "&", "<" and ">" once, so a single "&amp;" shows the
  // value arrived as "Tomador & Cia <Ltda>".
  EXPECT_NE(xml.find("Tomador &amp; Cia &lt;Ltda&gt;"), std::string::npos) << xml;
  EXPECT_NE(xml.find("Peças &amp; serviços"), std::string::npos) << xml;
}

// The signature texts of the family: Campinas takes the note's kind of
// taxation and puts the kind of the taker's document first.
TEST(DialetoISSDSF, TextoDaAssinaturaDoRps) {
  // A note built by hand, with no component, passed to both providers' TextoAssinaturaRps so their
  // outputs can be compared directly.
  TNFSe n;
  // The spaces are trimmed, and the registration is zero-padded to 11 digits, giving "00000012345"
  // at the start of comum.
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = " 12345 ";
  n.IdentificacaoRps.Serie = "NF";
  n.IdentificacaoRps.Numero = "41";
  n.DataEmissao = platform::EncodeDate(2024, 3, 10);
  n.Servico.Tributacao = TTributacao::ttTributavel;
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttTribforaMun;
  n.SituacaoNfse = TStatusNFSe::snNormal;
  n.Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  n.Servico.Valores.ValorServicos = 1500.5;
  n.Servico.Valores.ValorDeducoes = 10;
  n.Servico.CodigoCnae = "6209-1/00";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "123.456.789-09";
  // Traced from the note: the registration in 11 digits, the series "NF" padded with spaces to 5,
  // the RPS number "41" in 12 digits, then the date 2024-03-10 as 2024031. Its last digit, "0",
  // opens each tail below.
  const std::string comum = "00000012345NF   0000000000412024031";
  // Traced from the values: after "NN", 1500.5 as cents in 15 digits (000000000150050), 10 as
  // cents in 15 digits (000000000001000), and the CNAE "6209-1/00" as digits padded to 10
  // (0006209100).
  const std::string valores = "NN0000000001500500000000000010000006209100";
  testnfse::AmbienteDialeto d(kDSF);
  testnfse::AmbienteDialeto c(kCampinas);
  // The cast to the ISSDSF class reaches TextoAssinaturaRps from the provider of either case.
  // Campinas is used through the same interface.
  auto texto = [](testnfse::AmbienteDialeto& a, const TNFSe& x) {
    return dynamic_cast<TVORuNFSeProviderISSDSF&>(*a.nfse.Provider()).TextoAssinaturaRps(x);
  };
  // DSF puts "T" after the date and ends with the taker's CPF digits padded to 14
  // (00012345678909).
  EXPECT_EQ(texto(d, n), comum + "0T " + valores + "00012345678909");
  // Campinas puts "F" after the date, which differs from DSF for the same note, and puts "1"
  // before the same 14 digits.
  EXPECT_EQ(texto(c, n), comum + "0F " + valores + "100012345678909");
  // An empty taker document and Simples Nacional taxation change only the text after the date.
  n.Tomador.IdentificacaoTomador.CpfCnpj.clear();
  n.TipoTributacaoRPS = TTipoTributacaoRPS::ttSimplesNacional;
  // With no taker document, Campinas gives two spaces after the date's last digit, "3" before the
  // document field, and 14 zeros in place of the document.
  EXPECT_EQ(texto(c, n), comum + "0  " + valores + "300000000000000");
}

// An error item with only text: the family reports it, Campinas skips it.
TEST(DialetoISSDSF, ErroSemCodigoNemDescricao) {
  // Three error items: one with only text, one with a code and an RPS key but no description, and
  // one that is empty.
  const std::string retorno = Resposta(
      "consultarNFSeRps", "<RetornoConsultaNFSeRPS><Erros><Erro>Falha geral</Erro><Erro><Codigo>E2</Codigo>"
                          "<ChaveRPS><NumeroRPS>12</NumeroRPS></ChaveRPS></Erro><Erro/></Erros>"
                          "</RetornoConsultaNFSeRPS>");
  // The same reply is sent to both providers, so any difference comes from the provider classes.
  for (const auto* caso : {&kDSF, &kCampinas}) {
    SCOPED_TRACE(caso->Provedor);
    testnfse::AmbienteDialeto a(*caso);
    // EnvelopeSoap11 wraps the reply as the whole SOAP body of the fake's answer.
    a.ResponderTexto(fakes::FakeNFSe::EnvelopeSoap11(retorno));
    a.nfse.ConsultarNFSePorRps("41", "NF", "1");
    const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
    std::vector<std::string> erros;
    for (int i = 0; i < r.Erros.Count(); ++i)
      erros.push_back(r.Erros.Items(i).Codigo + "|" + r.Erros.Items(i).Descricao + "|" + r.Erros.Items(i).Correcao);
    // Both lists leave out the empty Erro. Only DSF keeps the text-only item, with its text as the
    // description and empty code and correction. The coded item gives "E2|E212|RPS 12" for both.
    if (caso == &kDSF)
      EXPECT_EQ(erros, (std::vector<std::string>{"|Falha geral|", "E2|E212|RPS 12"}));
    else
      EXPECT_EQ(erros, (std::vector<std::string>{"E2|E212|RPS 12"}));
  }
}

// A note of the layout, field by field, with its TOM codes read as IBGE
// codes and its derived values.
TEST(LeitorISSDSF, NotaCampoACampo) {
  // Only the reader is used: LoadFromString parses the fixture note without any request.
  testnfse::AmbienteDialeto a(kDSF);
  // Passing false to LoadFromString is the same call that the Lencois reader tests use.
  a.nfse.NotasFiscais().LoadFromString(Nota(), false);
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  // The fixture holds two service items and one deduction. The campos checks below index into
  // them.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  ASSERT_EQ(n.Servico.Deducao.Count(), 1);
  const auto& d = n.Servico.Deducao.Items(0);
  // Each pair joins several fields with "|", so one failure shows all related values together.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Numero + "|" + n.NumeroLote + "|" + n.CodigoVerificacao, "4455|123|ABCD1234"},
      {data(n.DataEmissaoRps) + "|" + data(n.Competencia) + "|" + data(n.DataEmissao),
       "2024-03-10 00:00|2024-03-10 00:00|2024-03-11 09:15"},
      {std::to_string(n.StatusRps == TStatusRPS::srCancelado), "1"},
      {n.Prestador.RazaoSocial + "|" + n.Prestador.IdentificacaoPrestador.InscricaoMunicipal + "|" +
           n.Prestador.Contato.Telefone,
       "Empresa Teste Ltda|12345|1932321000"},
      {n.IdentificacaoRps.Numero + "|" + n.IdentificacaoRps.Serie + "|" + n.InfID.ID + "|" + n.SeriePrestacao,
       "41|NF|41|99"},
      {n.Tomador.RazaoSocial + "|" + n.Tomador.IdentificacaoTomador.InscricaoMunicipal + "|" +
           n.Tomador.IdentificacaoTomador.CpfCnpj,
       "Cliente DSF|7788|33444555000166"},
      {n.Tomador.Endereco.TipoLogradouro + "|" + n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" +
           n.Tomador.Endereco.Complemento + "|" + n.Tomador.Endereco.TipoBairro + "|" + n.Tomador.Endereco.Bairro +
           "|" + n.Tomador.Endereco.CEP,
       "Rua|Augusta|200|3 andar|Bairro|Consolação|01305000"},
      {n.Tomador.Endereco.CodigoMunicipio + "|" + n.Tomador.Endereco.xMunicipio + "|" + n.Tomador.Endereco.UF,
       "3550308|São Paulo|SP"},
      {n.Tomador.Contato.Telefone + "|" + n.Tomador.Contato.Email, "1130001000|cliente@exemplo.com"},
      {n.TipoRecolhimento, "R"},
      {n.Servico.CodigoCnae + "|" + n.Servico.CodigoTributacaoMunicipio + "|" + n.Servico.CodigoMunicipio,
       "620910000|620910000|3509502"},
      {Dinheiro(v.Aliquota) + "|" + Dinheiro(v.AliquotaPis) + "|" + Dinheiro(v.AliquotaCofins) + "|" +
           Dinheiro(v.AliquotaInss) + "|" + Dinheiro(v.AliquotaIr) + "|" + Dinheiro(v.AliquotaCsll),
       "5.00|0.65|3.00|0.00|1.50|1.00"},
      {std::to_string(v.IssRetido == TnfseSituacaoTributaria::stRetencao), "1"},
      {std::to_string(n.Servico.Operacao == TOperacao::toComDeducaoMateriais) +
           std::to_string(n.DeducaoMateriais == TnfseSimNao::snSim) +
           std::to_string(n.NaturezaOperacao == TnfseNaturezaOperacao::no2),
       "111"},
      {std::to_string(n.Servico.Tributacao == TTributacao::ttTributavelSN) +
           std::to_string(n.OptanteSimplesNacional == TnfseSimNao::snSim) +
           std::to_string(n.RegimeEspecialTributacao == TnfseRegimeEspecialTributacao::retNenhum),
       "111"},
      {n.OutrasInformacoes, "Linha 1\r\nLinha 2"},
      {n.MotivoCancelamento + "|" + n.Intermediario.Identificacao.CpfCnpj, "Duplicada|98765432000110"},
      {n.Link, "https://dsf.teste/n?a=1&b=2"},
      {std::to_string(d.DeducaoPor == TDeducaoPor::dpValor) + std::to_string(d.TipoDeducao == TTipoDeducao::tdMateriais) +
           "|" + d.CpfCnpjReferencia + "|" + d.NumeroNFReferencia + "|" + Dinheiro(d.ValorTotalReferencia) + "|" +
           Dinheiro(d.PercentualDeduzir) + "|" + Dinheiro(d.ValorDeduzir),
       "11|11111111000191|55|30.00|0.00|30.00"},
      {n.Servico.ItemServico.Items(0).Descricao + "|" + Dinheiro(n.Servico.ItemServico.Items(1).Quantidade) + "|" +
           Dinheiro(n.Servico.ItemServico.Items(1).ValorUnitario) + "|" +
           std::to_string(n.Servico.ItemServico.Items(0).Tributavel == TnfseSimNao::snSim) +
           std::to_string(n.Servico.ItemServico.Items(1).Tributavel == TnfseSimNao::snSim),
       "Serviço A\r\ndetalhe|2.00|25.00|10"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.ValorDeducoes) + "|" + Dinheiro(v.ValorIss) + "|" +
           Dinheiro(v.ValorIssRetido) + "|" + Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.BaseCalculo) + "|" +
           Dinheiro(v.ValorTotalNotaFiscal),
       "150.00|30.00|7.50|7.50|112.50|120.00|150.00"},
  };
  // The index in the message identifies which pair of campos failed.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// The family's writer and reader agree on an RPS.
TEST(LeitorISSDSF, RpsDoGerador) {
  // Campinas generates the RPS, and the same provider's reader reads it back, so writer and reader
  // of the 1.00 layout are checked together.
  testnfse::AmbienteDialeto a(kCampinas);
  TNotaFiscal& nota = NovaNota(a.nfse, "41", platform::EncodeDate(2024, 3, 10));
  nota.NFSe().Tomador.RazaoSocial = "Cliente";
  nota.NFSe().Tomador.Endereco.CodigoMunicipio = "3550308";
  nota.NFSe().Servico.Valores.IssRetido = TnfseSituacaoTributaria::stNormal;
  // GerarXML fills nota.XmlRps, which is the text given to LerXML next.
  nota.GerarXML();
  TNFSe lida;
  TtpXML tipo{};
  std::string tratado;
  // LerXML returns false when it cannot read the text. Through tipo, it also reports what kind of
  // document it found.
  ASSERT_TRUE(a.nfse.Provider()->LerXML(nota.XmlRps, lida, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(lida.IdentificacaoRps.Numero + "|" + lida.IdentificacaoRps.Serie + "|" + lida.Tomador.RazaoSocial,
            "41|NF|Cliente");
  EXPECT_EQ(lida.Tomador.Endereco.CodigoMunicipio, "3550308");
  EXPECT_EQ(lida.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stNormal);
  // No cancellation was set on the generated RPS, so it must read back as a normal RPS.
  EXPECT_EQ(lida.StatusRps, TStatusRPS::srNormal);
}

}  // namespace proprios_ISSDSF_test
}  // namespace
}  // namespace nfse
