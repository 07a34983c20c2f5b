// The São Paulo provider through the component against the fake service:
// the requests of its consults (exact text, signature checked by xmlsec1),
// the reading of its replies page after page, messages and alerts, empty
// replies, the checks before sending, and the RPS and cancellation
// signature texts.
#include <gtest/gtest.h>

#include <sstream>

#include "nfse/providers/AmbienteProvedores.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/RsaSign.h"
#include "platform/Text.h"
#include "support/Xmlsec1.h"

namespace proprios_ISSSaoPaulo_test {

namespace {

using namespace testnfse;
using nfse::TNFSe;

// SOAP actions of the three consults; each fake reply is chosen by path and action.
const std::string kAcaoRecebidas = Ns(nfse::kNameSpaceSaoPaulo) + "/ws/consultaNFeRecebidas";
const std::string kAcaoEmitidas = Ns(nfse::kNameSpaceSaoPaulo) + "/ws/consultaNFeEmitidas";
const std::string kAcaoNFe = Ns(nfse::kNameSpaceSaoPaulo) + "/ws/consultaNFe";

// A reply of the service: the reply document as escaped text in RetornoXML.
fakes::Reply Resposta(const std::string& operacao, const std::string& documento) {
  // The reply document, escaped, inside RetornoXML of a SOAP 1.1 response element; with ""
  // RetornoXML is left empty.
  return fakes::FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"" + Ns(nfse::kNameSpaceSaoPaulo) +
                                 "\"><RetornoXML>" + nfse::EscaparTextoXml(documento) + "</RetornoXML></" + operacao +
                                 "Response>");
}
fakes::Reply Recebidas(const std::string& fixture) {
  // Replies of the received-notes consult, taken from the saopaulo fixtures.
  return Resposta("ConsultaNFeRecebidas", Fixture("saopaulo/" + fixture));
}

// Dates in March 2024; Dia(1) to Dia(31) is the whole month.
platform::TDateTime Dia(int d) { return platform::EncodeDate(2024, 3, d); }

struct SaoPaulo : ::testing::Test {
  AmbienteProvedores a{kIbgeSaoPaulo};
  // The consults by period, by number and of services taken all read into ConsultaNFSe.
  const nfse::TNFSeConsultaNFSeResponse& R() { return a.nfse.WebService().ConsultaNFSe; }
  // The services-taken consult as the download window asks it: the
  // company's CNPJ as issuer and as taker.
  void ConsultarTomados(const std::string& cnpj = "11.222.333/0001-81") {
    // Asks from page 1 for 1 to 31 March; the CNPJ goes in punctuated, as typed.
    a.nfse.ConsultarNFSeServicoTomadoPorTomador(cnpj, "", 1, Dia(1), Dia(31));
  }
  std::vector<std::string> Numeros() { return a.Numeros(); }
};

TEST_F(SaoPaulo, ServicosTomadosLeTodasAsPaginasComPedidoExatoEAssinado) {
  // The IBGE code must select the São Paulo provider class; the casts in later tests depend on it.
  ASSERT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderISSSaoPaulo");
  // Three replies in order: two pages of notes, then one with none, which ends the paging.
  a.servico.ResponderSequencia(kPathSaoPaulo, kAcaoRecebidas,
                               {Recebidas("retorno-pagina1.xml"), Recebidas("retorno-pagina2.xml"),
                                Recebidas("retorno-sem-notas.xml")});
  ConsultarTomados();

  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  // Notes 101 and 102 come from the first page and 103 from the second.
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"101", "102", "103"}));
  // The suppliers' notes are named with their issuer's CNPJ in front.
  EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe),
            (std::vector<std::string>{"33444555000166-101-nfse.xml", "33444555000166-102-nfse.xml",
                                      "33444555000166-103-nfse.xml"}));
  // The alert of the first page stays; the one without description is not one.
  ASSERT_EQ(R().Alertas.Count(), 1);
  EXPECT_EQ(R().Alertas.Items(0).Codigo, "224");
  EXPECT_EQ(R().Alertas.Items(0).Descricao, "Consulta limitada a 50 notas por página.");
  // Pagina keeps the page asked first, 1, not the last one fetched.
  EXPECT_EQ(R().InfConsultaNFSe.Pagina, 1);

  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 3u);
  const std::string esperado = Fixture("saopaulo/pedido-recebidas.xml");
  for (std::size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reqs[i].path, kPathSaoPaulo);
    EXPECT_EQ(reqs[i].acao, kAcaoRecebidas);
    // A client certificate subject shows the exchange was made with the company certificate.
    EXPECT_FALSE(reqs[i].clientSubject.empty());
    const std::string msg = MensagemEnviada(reqs[i].body);
    // Each page's request is the fixture with only NumeroPagina changed: 1, then 2, then 3.
    EXPECT_EQ(SemAssinatura(msg), platform::ReplaceAll(esperado, "<NumeroPagina>1<",
                                                        "<NumeroPagina>" + std::to_string(i + 1) + "<"));
    if (!testsupport::Xmlsec1Disponivel()) FAIL() << testsupport::kXmlsec1Ausente;
    EXPECT_EQ(testsupport::VerificarComXmlsec1(msg, fakes::SharedPki().CaPem(), {}).veredicto,
              testsupport::VeredictoXmlsec1::Valida);
  }
  // The message travels escaped inside MensagemXML, after VersaoSchema 1.
  EXPECT_NE(reqs[0].body.find("<nfe:ConsultaNFeRecebidasRequest><nfe:VersaoSchema>1</nfe:VersaoSchema>"
                              "<nfe:MensagemXML>&lt;PedidoConsultaNFePeriodo xmlns=\""),
            std::string::npos);
}

TEST_F(SaoPaulo, PaginaRepetidaPeloServicoEncerraAConsulta) {
  // A service that ignores the page number answers page 1 again: nothing new
  // arrives, so no third page is asked.
  a.servico.Responder(kPathSaoPaulo, kAcaoRecebidas, Recebidas("retorno-pagina1.xml"));
  // Responder gives the same reply to every request, unlike ResponderSequencia.
  ConsultarTomados();
  EXPECT_TRUE(R().Sucesso);
  // Page 2 brings back 101 and 102, which are already held, so paging stops after two requests.
  EXPECT_EQ(a.servico.Requisicoes().size(), 2u);
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"101", "102"}));
}

TEST_F(SaoPaulo, ErroEAlertaDoRetornoENotasDoMesmoRetorno) {
  a.servico.Responder(kPathSaoPaulo, kAcaoRecebidas, Recebidas("retorno-erro-e-notas.xml"));
  ConsultarTomados();
  // A reply with an error fails the consult, and Situacao takes its header's Sucesso, "false".
  EXPECT_FALSE(R().Sucesso);
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "1057");
  EXPECT_EQ(R().Erros.Items(0).Descricao, "Data de emissão do RPS inválida.");
  // Correcao names the RPS of the error as number/series, 8/A.
  EXPECT_EQ(R().Erros.Items(0).Correcao, "Numero/Série Rps: 8/A");
  EXPECT_EQ(R().Situacao, "false");
  // The notes of a reply with errors are read too; no further page is asked.
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"101", "102"}));
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

TEST_F(SaoPaulo, RetornosSemNotasOuVazios) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    const char* codigo;
  };
  // X203 when a readable reply holds no note; X999 when no reply document can be read. The last
  // error is compared because others may come before it.
  const std::vector<Caso> casos{
      {"sem notas na primeira página", Recebidas("retorno-sem-notas.xml"), "X203"},
      // An empty body fails the exchange itself.
      {"corpo vazio", fakes::FakeNFSe::Vazia(), "X999"},
      // Without the reply document the element RetornoXML itself is read.
      {"RetornoXML vazio", Resposta("ConsultaNFeRecebidas", ""), "X203"},
      {"documento que não é XML", Resposta("ConsultaNFeRecebidas", "<RetornoConsulta><Cabecalho>"), "X999"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh environment per case keeps requests and notes from passing from one case to the
    // next.
    AmbienteProvedores b{kIbgeSaoPaulo};
    b.servico.Responder(kPathSaoPaulo, kAcaoRecebidas, c.resposta);
    b.nfse.ConsultarNFSeServicoTomadoPorTomador("11222333000181", "", 1, Dia(1), Dia(31));
    const auto& r = b.nfse.WebService().ConsultaNFSe;
    EXPECT_FALSE(r.Sucesso);
    ASSERT_GE(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(r.Erros.Count() - 1).Codigo, c.codigo) << r.Erros.Items(0).Descricao;
    // No case leaves a note behind or asks for a second page.
    EXPECT_EQ(b.nfse.NotasFiscais().Count(), 0);
    EXPECT_EQ(b.servico.Requisicoes().size(), 1u);
  }
}

TEST_F(SaoPaulo, ConferenciasAntesDeEnviar) {
  struct Caso {
    const char* cnpj;
    platform::TDateTime ini, fim;
    const char* codigo;
  };
  // An empty document gives X127, a zero start date X115 and a zero end date X116. Each call
  // replaces the previous errors, so each has exactly one.
  for (const Caso& c : {Caso{"", 0, 0, "X127"}, Caso{"11222333000181", 0, Dia(31), "X115"},
                        Caso{"11222333000181", Dia(1), 0, "X116"}}) {
    SCOPED_TRACE(c.codigo);
    a.nfse.ConsultarNFSeServicoTomadoPorTomador(c.cnpj, "", 1, c.ini, c.fim);
    ASSERT_EQ(R().Erros.Count(), 1);
    EXPECT_EQ(R().Erros.Items(0).Codigo, c.codigo);
    EXPECT_FALSE(R().Sucesso);
  }
  // None of the three calls reaches the service.
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST_F(SaoPaulo, DocumentosDoPedidoPorQuantidadeDeDigitos) {
  a.servico.Responder(kPathSaoPaulo, kAcaoRecebidas, Recebidas("retorno-sem-notas.xml"));
  // With Emitente.CNPJ cleared, the remitter goes out as an empty CPF element.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ = "";
  // The punctuated CPF is sent as its 11 digits under CPF.
  a.nfse.ConsultarNFSeServicoTomadoPorTomador("123.456.789-09", "", 1, Dia(1), Dia(31));
  // A 13-digit document is also sent under CPF.
  a.nfse.ConsultarNFSeServicoTomadoPorTomador("1234567890123", "", 1, Dia(1), Dia(31));
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  const std::string m1 = MensagemEnviada(reqs[0].body), m2 = MensagemEnviada(reqs[1].body);
  EXPECT_NE(m1.find("<CPFCNPJRemetente><CPF></CPF></CPFCNPJRemetente><CPFCNPJ><CPF>12345678909</CPF></CPFCNPJ>"),
            std::string::npos);
  EXPECT_NE(m2.find("<CPFCNPJ><CPF>1234567890123</CPF></CPFCNPJ>"), std::string::npos);
}

// The notes the company issued in a period: the service's consult of issued
// notes, with the company's own document, page after page.
TEST_F(SaoPaulo, NotasEmitidasPorPeriodoConsultadasNoServicoDeEmitidas) {
  a.servico.ResponderSequencia(
      kPathSaoPaulo, kAcaoEmitidas,
      {Resposta("ConsultaNFeEmitidas", Fixture("saopaulo/retorno-pagina1.xml")),
       Resposta("ConsultaNFeEmitidas", Fixture("saopaulo/retorno-sem-notas.xml"))});
  // The period consult uses the issued-notes action with the company's own document. Its first
  // request equals the received-notes fixture text.
  a.nfse.ConsultarNFSePorPeriodo(Dia(1), Dia(31));
  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"101", "102"}));
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].acao, kAcaoEmitidas);
  EXPECT_EQ(SemAssinatura(MensagemEnviada(reqs[0].body)), Fixture("saopaulo/pedido-recebidas.xml"));

  // Without Emitente.CNPJ the period consult is refused with X130 before sending.
  a.nfse.Configuracoes().Geral().Emitente.CNPJ.clear();
  a.nfse.ConsultarNFSePorPeriodo(Dia(1), Dia(31));
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "X130");
  EXPECT_EQ(R().Erros.Items(0).Descricao, "Emitente.CNPJ não informado.");
}

TEST_F(SaoPaulo, ConsultaPorNumeroEPorRps) {
  // Both consults get the same reply, which holds one cancelled note.
  a.servico.Responder(kPathSaoPaulo, kAcaoNFe,
                      Resposta("ConsultaNFe", "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>" +
                                                  Fixture("saopaulo/nfe-cancelada.xml") + "</RetornoConsulta>"));
  // By note number 4321: the request key is ChaveNFe, with provider IM 12345.
  a.nfse.ConsultarNFSePorNumero("4321");
  ASSERT_TRUE(R().Sucesso) << (R().Erros.Count() ? R().Erros.Items(0).Descricao : "");
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"4321"}));
  // By RPS 42, series B: the key is ChaveRPS with the series and number.
  a.nfse.ConsultarNFSePorRps("42", "B", "1");
  const auto& rps = a.nfse.WebService().ConsultaNFSeporRps;
  EXPECT_TRUE(rps.Sucesso);
  // The same note again: found by its RPS number, updated in place.
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(SemAssinatura(MensagemEnviada(reqs[0].body)),
            "<PedidoConsultaNFe xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
            "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente></Cabecalho><Detalhe xmlns=\"\">"
            "<ChaveNFe><InscricaoPrestador>12345</InscricaoPrestador><NumeroNFe>4321</NumeroNFe></ChaveNFe>"
            "</Detalhe></PedidoConsultaNFe>");
  EXPECT_EQ(SemAssinatura(MensagemEnviada(reqs[1].body)),
            "<PedidoConsultaNFe xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
            "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente></Cabecalho><Detalhe xmlns=\"\">"
            "<ChaveRPS><InscricaoPrestador>12345</InscricaoPrestador><SerieRPS>B</SerieRPS><NumeroRPS>42</NumeroRPS>"
            "</ChaveRPS></Detalhe></PedidoConsultaNFe>");
}

// Notes returned without an RPS key (the batch consult searches by RPS
// number) are notes of their own: the second one does not take the place
// of the first.
TEST_F(SaoPaulo, NotasSemChaveRpsNaConsultaDoLoteFicamTodas) {
  // Builds an NFe element with only ChaveNFe and status, and no ChaveRPS.
  auto nfe = [](const char* numero) {
    return std::string("<NFe xmlns=\"\"><ChaveNFe><InscricaoPrestador>12345</InscricaoPrestador><NumeroNFe>") + numero +
           "</NumeroNFe><CodigoVerificacao>CV" + numero + "</CodigoVerificacao></ChaveNFe><StatusNFe>N</StatusNFe></NFe>";
  };
  a.servico.Responder(kPathSaoPaulo, Ns(nfse::kNameSpaceSaoPaulo) + "/ws/consultaLote",
                      Resposta("ConsultaLote", "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>" +
                                                   nfe("701") + nfe("702") + "</RetornoConsulta>"));
  // Batch 991 goes in the second argument; the first is left empty.
  a.nfse.ConsultarLoteRps("", "991");
  const auto& r = a.nfse.WebService().ConsultaLoteRps;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  // Both notes stay, although neither has an RPS number to be matched by.
  EXPECT_EQ(Numeros(), (std::vector<std::string>{"701", "702"}));
}

// Values typed by the user are escaped in the request: an "&" in the RPS
// series reaches the service as the series, the request well formed and
// signed.
TEST_F(SaoPaulo, ValoresDoPedidoEscapados) {
  a.servico.Responder(kPathSaoPaulo, kAcaoNFe,
                      Resposta("ConsultaNFe", "<RetornoConsulta><Cabecalho><Sucesso>true</Sucesso></Cabecalho>" +
                                                  Fixture("saopaulo/nfe-cancelada.xml") + "</RetornoConsulta>"));
  // Series "A&B" must reach the service as A&amp;B inside the request XML.
  a.nfse.ConsultarNFSePorRps("42", "A&B", "1");
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(SemAssinatura(MensagemEnviada(reqs[0].body)).find("<SerieRPS>A&amp;B</SerieRPS>"), std::string::npos);
}

TEST_F(SaoPaulo, ConsultaPorPeriodoSemDatasNemNumeroNadaEnvia) {
  // A range consult with no numbers: X108.
  a.nfse.ConsultarNFSePorFaixa("", "");
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "X108");
  // A period consult with both dates zero: X115, the same start-date code as the services-taken
  // consult.
  a.nfse.ConsultarNFSePorPeriodo(0, 0);
  ASSERT_EQ(R().Erros.Count(), 1);
  EXPECT_EQ(R().Erros.Items(0).Codigo, "X115");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// ---- Signature texts --------------------------------------------------------------------------------

void NotaDeAssinatura(TNFSe& n) {
  // IM with spaces around it: the signature text trims it and pads it to 8 digits, giving
  // "03961692".
  n.Prestador.IdentificacaoPrestador.InscricaoMunicipal = " 3961692 ";
  n.IdentificacaoRps.Serie = "AB";
  n.IdentificacaoRps.Numero = "4105";
  n.DataEmissao = platform::EncodeDate(2024, 1, 20);
  n.TipoTributacaoRPS = nfse::TTipoTributacaoRPS::ttTribnoMun;
  n.SituacaoNfse = nfse::TStatusNFSe::snNormal;
  n.Servico.Valores.IssRetido = nfse::TnfseSituacaoTributaria::stNormal;
  n.Servico.Valores.ValorServicos = 20500.5;
  n.Servico.Valores.ValorDeducoes = 5;
  n.Servico.ItemListaServico = "7.02";
  n.Tomador.IdentificacaoTomador.CpfCnpj = "11.222.333/0001-81";
}

TEST_F(SaoPaulo, TextoDaAssinaturaDoRps) {
  // dynamic_cast to a reference throws if the provider were another class, so the test would stop
  // here.
  auto& p = dynamic_cast<nfse::TVORuNFSeProviderISSSaoPaulo&>(*a.nfse.Provider());
  struct Caso {
    const char* nome;
    // Captureless lambdas convert to this function pointer.
    void (*ajuste)(TNFSe&);
    const char* texto;
  };
  // Common note, 86 characters: IM 8 ("03961692"), series 5 ("AB   "), RPS number 12
  // ("000000004105"), date yyyymmdd, "TNN", then services 20500.50 and deductions 5.00 as 15-digit
  // cents ("000000002050050", "000000000000500"). Then item 5 ("00702") and indicator 2 with the
  // 14-digit CNPJ. Without a taker: indicator 3 and 14 zeros. A retaining intermediary adds 2, its
  // CNPJ and "S". A longer series is cut to "SERIE".
  const std::vector<Caso> casos{
      {"nota comum", [](TNFSe&) {},
       "03961692AB   00000000410520240120TNN00000000205005000000000000050000702211222333000181"},
      {"sem tomador", [](TNFSe& n) { n.Tomador.IdentificacaoTomador.CpfCnpj.clear(); },
       "03961692AB   00000000410520240120TNN00000000205005000000000000050000702300000000000000"},
      {"intermediário que retém", [](TNFSe& n) {
         n.Intermediario.Identificacao.CpfCnpj = "44555666000177";
         n.Intermediario.IssRetido = nfse::TnfseSituacaoTributaria::stRetencao;
       },
       "03961692AB   00000000410520240120TNN00000000205005000000000000050000702211222333000181244555666000177S"},
      {"Simples Nacional, cancelada, ISS retido", [](TNFSe& n) {
         n.TipoTributacaoRPS = nfse::TTipoTributacaoRPS::ttSimplesNacional;
         n.SituacaoNfse = nfse::TStatusNFSe::snCancelado;
         n.Servico.Valores.IssRetido = nfse::TnfseSituacaoTributaria::stRetencao;
         n.IdentificacaoRps.Serie = "SERIE-LONGA";
       },
       "03961692SERIE00000000410520240120CS00000000205005000000000000050000702211222333000181"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TNFSe n;
    NotaDeAssinatura(n);
    c.ajuste(n);
    EXPECT_EQ(p.TextoAssinaturaRps(n), c.texto);
  }
  TNFSe comum;
  NotaDeAssinatura(comum);
  EXPECT_EQ(p.TextoAssinaturaRps(comum).size(), 86u);
  // Cancellation text: IM padded to 8 digits and note number to 12, so "1234567" and "123" give
  // "01234567000000000123".
  EXPECT_EQ(nfse::TVORuNFSeProviderISSSaoPaulo::TextoAssinaturaCancelamento("1234567", "123"),
            "01234567000000000123");
}

TEST_F(SaoPaulo, AssinaturaDoRpsConfereComACertidaoDaEmpresa) {
  auto& p = dynamic_cast<nfse::TVORuNFSeProviderISSSaoPaulo&>(*a.nfse.Provider());
  a.nfse.NotasFiscais().New();
  nfse::TNotaFiscal& nota = a.nfse.NotasFiscais().Items(0);
  NotaDeAssinatura(nota.NFSe());
  // Computes the signature and stores it in the note's Assinatura.
  p.CalcularAssinaturaRps(nota);
  // Verified over the text converted to CP1252, the bytes that were signed.
  std::istringstream dados(platform::Utf8ToCp1252(p.TextoAssinaturaRps(nota.NFSe())));
  EXPECT_TRUE(platform::Verify(fakes::SharedPki().Client().certificate.PublicKey(), platform::DigestKind::SHA1, dados,
                               platform::DecodeBase64(nota.NFSe().Assinatura)));
}

}  // namespace

namespace {

// A second anonymous namespace in the same file, so the SaoPaulo fixture is still in scope.
TEST_F(SaoPaulo, CancelamentoAssinadoESituacaoDoLote) {
  const std::string ns = Ns(nfse::kNameSpaceSaoPaulo);
  // A reply with Sucesso true gives the cancellation Situacao "true".
  a.servico.Responder(kPathSaoPaulo, ns + "/ws/cancelamentoNFe",
                      Resposta("CancelamentoNFe", "<RetornoCancelamentoNFe><Cabecalho><Sucesso>true</Sucesso>"
                                                  "</Cabecalho></RetornoCancelamentoNFe>"));
  // A batch status reply with Sucesso FALSE is read as DescSituacao "Lote Processado com Erro",
  // while the consult itself succeeds.
  a.servico.Responder(kPathSaoPaulo, ns + "/ws/consultaInformacoesLote",
                      Resposta("ConsultaInformacoesLote",
                               "<RetornoInformacoesLote><Cabecalho><Sucesso>FALSE</Sucesso><InformacoesLote>"
                               "<NumeroLote>991</NumeroLote></InformacoesLote></Cabecalho></RetornoInformacoesLote>"));
  nfse::TInfCancelamento canc;
  canc.NumeroNFSe = "123";
  // Only the note number is set; the IM 12345 in the request does not come from canc.
  a.nfse.CancelarNFSe(canc);
  const auto& c = a.nfse.WebService().CancelaNFSe;
  ASSERT_TRUE(c.Sucesso) << (c.Erros.Count() ? c.Erros.Items(0).Descricao : "");
  EXPECT_EQ(c.Situacao, "true");

  a.nfse.ConsultarSituacao("", "991");
  const auto& s = a.nfse.WebService().ConsultaSituacao;
  ASSERT_TRUE(s.Sucesso) << (s.Erros.Count() ? s.Erros.Items(0).Descricao : "");
  EXPECT_EQ(s.Situacao, "FALSE");
  EXPECT_EQ(s.DescSituacao, "Lote Processado com Erro");
  EXPECT_EQ(s.NumeroLote, "991");

  // After the cancellation the component consults the note by its number.
  const auto reqs = a.servico.Requisicoes();
  // Three requests: the cancellation, the consult of the note made after it, and the batch status.
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[1].acao, kAcaoNFe);
  const std::string pedido = SemAssinatura(MensagemEnviada(reqs[0].body));
  const std::string prefixo =
      "<PedidoCancelamentoNFe xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
      "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><transacao>false</transacao></Cabecalho>"
      "<Detalhe xmlns=\"\"><ChaveNFe><InscricaoPrestador>12345</InscricaoPrestador><NumeroNFe>123</NumeroNFe>"
      "</ChaveNFe><AssinaturaCancelamento>";
  ASSERT_EQ(pedido.rfind(prefixo, 0), 0u) << pedido;
  // The signature value runs from the end of the prefix to the next '<'.
  const std::string assinatura = pedido.substr(prefixo.size(), pedido.find('<', prefixo.size()) - prefixo.size());
  // IM 12345 padded to 8 digits and note 123 padded to 12.
  std::istringstream texto("00012345000000000123");
  EXPECT_TRUE(platform::Verify(fakes::SharedPki().Client().certificate.PublicKey(), platform::DigestKind::SHA1, texto,
                               platform::DecodeBase64(assinatura)));
  // The batch status request carries the batch number and the provider IM in its header.
  EXPECT_EQ(SemAssinatura(MensagemEnviada(reqs[2].body)),
            "<PedidoInformacoesLote xmlns=\"http://www.prefeitura.sp.gov.br/nfe\"><Cabecalho xmlns=\"\" Versao=\"1\">"
            "<CPFCNPJRemetente><CNPJ>11222333000181</CNPJ></CPFCNPJRemetente><NumeroLote>991</NumeroLote>"
            "<InscricaoPrestador>12345</InscricaoPrestador></Cabecalho></PedidoInformacoesLote>");
}

}  // namespace

}  // namespace proprios_ISSSaoPaulo_test
