/*
 * Tests the NFSeBrasil dialect: the harness's row for it, issuing a batch and a test send, reading
 * the batch receipt, the batch and RPS consults, cancellation, the operations it refuses, and its
 * XML reader. Most tests build a fresh AmbienteDialeto, register a canned SOAP 1.1 reply on the
 * fake service at "/ws" under one SOAP action, call the component, and then check the response's
 * errors, alerts and fields together with the body of the one request sent. Replies are RPC
 * answers built by Retorno, which carries the service's text escaped inside "return". The reader
 * tests call LerXML directly, without any request.
 */
#include "nfse/providers/abrasf1/NFSeBrasil.h"

#include <gtest/gtest.h>

#include <tuple>

#include "fakes/FakeNFSe.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "platform/Text.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {
namespace abrasf1_NFSeBrasil_test {

// The notes issued in a period: the RPC operation "consultarNFSE" with an
// empty "numeroNFSE" (the period is not part of the request) and the user
// parameters.
const testnfse::TCasoDialeto kNFSeBrasil{
    .Pasta = "nfsebrasil",
    .Provedor = "NFSeBrasil",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderNFSeBrasil",
    .Acao = "urn:loterpswsdl#tm_lote_rps_service.consultarNFSE",
    .NameSpace = "xmlns:urn=\"urn:loterpswsdl\"",
    .SecaoExtra =
        "ProXMLNameSpace=http://www.nfsebrasil.net.br/nfse/rps.xsd\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\n",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .CertificadoCliente = false,
};

// The harness's consult, messages and empty list; every consult reaches the
// service (see Recusas below).
TEST(DialetoNFSeBrasil, PedidoEResposta) { testnfse::TestarPedidoEResposta(kNFSeBrasil); }
TEST(DialetoNFSeBrasil, MensagensDoServico) { testnfse::TestarMensagens(kNFSeBrasil); }
TEST(DialetoNFSeBrasil, ListaVazia) { testnfse::TestarListaVazia(kNFSeBrasil); }
NFSE_TESTES_FALHAS(NFSeBrasil, kNFSeBrasil)

// The reply of an RPC operation: its "return" holding the answer as text.
std::string Retorno(const std::string& op, const std::string& resposta) {
  // The answer is escaped because the service carries it as the text of "return", not as child
  // elements. The element name follows the operation, so "importarLoteRPS" yields
  // "importarLoteRPSResponse".
  return "<ns1:" + op + "Response xmlns:ns1=\"urn:loterpswsdl\"><return>" + mensagem::Escapar(resposta) +
         "</return></ns1:" + op + "Response>";
}

// The user parameters every request is expected to end with, after the operation's own parameter.
// The hash "abc&amp;1" is how the key "ABC&1" set in LoteETesteDeEnvio must appear in the request:
// lowercased and escaped.
const std::string kUsuario =
    "<codMunicipio xsi:type=\"xsd:string\">9999101</codMunicipio><cnpjPrestador xsi:type=\"xsd:string\">11222333000181"
    "</cnpjPrestador><hashValidador xsi:type=\"xsd:string\">abc&amp;1</hashValidador>";

// The full SOAP-encoded operation element for one operation: its own parameter first, then
// kUsuario, matching the order the requests are checked for.
std::string Operacao(const std::string& op, const std::string& parametro) {
  return "<urn:tm_lote_rps_service." + op + " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
         parametro + kUsuario + "</urn:tm_lote_rps_service." + op + ">";
}

// The batch (and the send test) of the dialect's own message, its receipt
// read from the service's envelope.
TEST(DialetoNFSeBrasil, LoteETesteDeEnvio) {
  // The namespaces the dialect's own message must open with. They are matched as escaped text
  // inside the request's "xml" parameter.
  const std::string ns =
      " xmlns:xs=\"http://www.nfsebrasil.net.br/nfse/rps.xsd\" xmlns=\"http://www.nfsebrasil.net.br/nfse/"
      "rps.xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  // Two rows. An asynchronous batch goes out as "importarLoteRPS" with a full LoteRps header. A
  // test send uses the element "testarLoteRPSRequest" under the action "testarLoteRPS", and its
  // "xs:"-prefixed root goes straight to Rps. In both rows the reply's Response element is named
  // after op, not acao.
  for (const auto& [modo, op, acao, inicio] :
       {std::tuple{
            TmodoEnvio::meLoteAssincrono, "importarLoteRPS", "importarLoteRPS",
            "&lt;EnviarLoteRpsEnvio" + ns +
                "&gt;&lt;LoteRps codMunicipio=\"9999101\" versao=\"1\" Id=\"7\"&gt;"
                "&lt;NumeroLote&gt;7&lt;/NumeroLote&gt;&lt;Cnpj&gt;11222333000181&lt;/Cnpj&gt;&lt;InscricaoMunicipal"
                "&gt;12345&lt;/InscricaoMunicipal&gt;&lt;QuantidadeRps&gt;1&lt;/"
                "QuantidadeRps&gt;&lt;ListaRps&gt;&lt;Rps"},
        std::tuple{TmodoEnvio::meTeste, "testarLoteRPSRequest", "testarLoteRPS",
                   "&lt;xs:EnviarLoteRpsEnvio" + ns + "&gt;&lt;Rps"}}) {
    SCOPED_TRACE(op);
    testnfse::AmbienteDialeto a(kNFSeBrasil);
    // Only this setting feeds the hashValidador checked by the last expectation below.
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "ABC&1";
    // Turned off so the issue makes one request; the assertion that exactly one request was sent
    // depends on it.
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    testnfse::AdicionarRps(a.nfse, "1");
    a.servico.Responder("/ws", std::string("urn:loterpswsdl#tm_lote_rps_service.") + acao,
                        fakes::FakeNFSe::Soap11(Retorno(op,
                                                        "<RespostaLoteRps><status>1</status><protocolo>PR-88"
                                                        "</protocolo><avisos><aviso>Lote em fila</aviso></avisos>"
                                                        "</RespostaLoteRps>")));
    a.nfse.Emitir("7", modo);
    const auto& r = a.nfse.WebService().Emite;
    EXPECT_EQ(testnfse::Linhas(r.Erros), std::vector<std::string>{});
    // An "aviso" becomes an alert with an empty code, hence the leading ": ".
    EXPECT_EQ(testnfse::Linhas(r.Alertas), std::vector<std::string>{": Lote em fila"});
    EXPECT_EQ(r.Situacao, "1");
    EXPECT_EQ(r.Protocolo, "PR-88");
    // ASSERT so that the body is never read from an empty request list.
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    // The message travels escaped as the string "xml" parameter, so "<" appears as "&lt;" in the
    // body.
    EXPECT_NE(corpo.find(
                  "<urn:tm_lote_rps_service." + std::string(op) +
                  " soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><xml xsi:type=\"xsd:string\">" +
                  inicio),
              std::string::npos)
        << corpo;
    // The "xml" parameter must close before the user parameters, and those must end the operation.
    EXPECT_NE(corpo.find("</xml>" + kUsuario + "</urn:tm_lote_rps_service." + op + ">"), std::string::npos) << corpo;
  }
}

// The receipt's protocol without a digit is none; a reply with the
// service's errors.
TEST(DialetoNFSeBrasil, ReciboDoLote) {
  testnfse::AmbienteDialeto a(kNFSeBrasil);
  a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
  testnfse::AdicionarRps(a.nfse, "1");
  // The protocol "sem protocolo" has no digit, so it must be read as no protocol. Each "erro"
  // becomes one error with an empty code.
  a.servico.Responder("/ws", "urn:loterpswsdl#tm_lote_rps_service.importarLoteRPS",
                      fakes::FakeNFSe::Soap11(Retorno("importarLoteRPS",
                                                      "<RespostaLoteRps><status>2</status><protocolo>sem protocolo"
                                                      "</protocolo><erros><erro>CNPJ inválido</erro><erro>Lote vazio"
                                                      "</erro></erros></RespostaLoteRps>")));
  a.nfse.Emitir("7", TmodoEnvio::meLoteAssincrono);
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_EQ(testnfse::Linhas(r.Erros), (std::vector<std::string>{": CNPJ inválido", ": Lote vazio"}));
  EXPECT_EQ(r.Protocolo, "");
  EXPECT_EQ(r.Situacao, "2");
}

// The batch and RPS consults send their number alone and read the notes of
// the service's envelope; a reply without the envelope is its error text.
TEST(DialetoNFSeBrasil, ConsultasDoLoteEDoRps) {
  // The fixture minus its XML declaration, wrapped as a "nota" whose "xml" holds the NFS-e.
  // Cutting by the declaration's length works only if the file begins with exactly that
  // declaration.
  const std::string nota = "<nota><xml>" +
                           testsupport::ReadFileBytes(testsupport::Fixture("nfse/nfsebrasil/nfse.xml"))
                               .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size()) +
                           "</xml></nota>";
  struct Caso {
    const char* nome;
    bool porRps;
    // Sent as the text of "return". A reply not starting with "<" is a bare error text, not an
    // envelope.
    std::string resposta;  // the text of "return"
    std::vector<std::string> erros;
    std::string situacao;
    int notas;
  } casos[] = {
      {"lote com nota",
       false,
       "<RespostaLoteRps><status>4</status><notas>" + nota + "</notas></RespostaLoteRps>",
       {},
       "4",
       1},
      {"lote com texto de erro",
       false,
       "Protocolo inexistente & expirado",
       {": Protocolo inexistente & expirado", "X202: Lista de NFSe não encontrada! (ListaNfse)"},
       "",
       0},
      {"lote com nota sem xml",
       false,
       "<RespostaLoteRps><status>4</status><notas>" + nota + "<nota/></notas></RespostaLoteRps>",
       {"X203: Não foi retornado nenhuma NFSe."},
       "4",
       1},
      {"lote sem notas",
       false,
       "<RespostaLoteRps><status>4</status><notas/></RespostaLoteRps>",
       {"X203: Não foi retornado nenhuma NFSe."},
       "4",
       0},
      {"RPS com nota",
       true,
       "<RespostaLoteRps><status>4</status><protocolo>P9</protocolo><notas>" + nota + "</notas></RespostaLoteRps>",
       {},
       "4",
       1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kNFSeBrasil);
    const std::string op = c.porRps ? "consultarRPS" : "consultarLoteRPS";
    // Both branches wrap the text in the same "<op>Response/return" shape, escaped. The action
    // matches whichever consult the case calls.
    a.servico.Responder(
        "/ws", "urn:loterpswsdl#tm_lote_rps_service." + op,
        fakes::FakeNFSe::Soap11(c.resposta.front() == '<'
                                    ? Retorno(op, c.resposta)
                                    : "<ns1:" + op + "Response xmlns:ns1=\"urn:loterpswsdl\"><return>" +
                                          mensagem::Escapar(c.resposta) + "</return></ns1:" + op + "Response>"));
    if (c.porRps)
      a.nfse.ConsultarNFSePorRps("77", "1", "1");
    else
      a.nfse.ConsultarLoteRps("PROT 9");
    // The two responses have different types, so the batch one is cast to the shared base to give
    // the conditional one type.
    const TNFSeWebserviceResponse& r =
        c.porRps ? static_cast<const TNFSeWebserviceResponse&>(a.nfse.WebService().ConsultaNFSeporRps)
                 : a.nfse.WebService().ConsultaLoteRps;
    EXPECT_EQ(testnfse::Linhas(r.Erros), c.erros);
    EXPECT_EQ(r.Situacao, c.situacao);
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), c.notas);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    // The batch consult sends the protocol as given, space included. The RPS consult sends only
    // the RPS number "77", without its series or type.
    EXPECT_NE(corpo.find(c.porRps ? "<numeroRPS>77</numeroRPS>" : "<protocolo>PROT 9</protocolo>"), std::string::npos)
        << corpo;
    if (c.porRps) {
      // These fields come from the note in the reply ("nfse3107" is its Id); the protocol comes
      // from the envelope's "protocolo".
      EXPECT_EQ(r.NumeroNota, "3107");
      EXPECT_EQ(r.idNota, "nfse3107");
      EXPECT_EQ(r.CodigoVerificacao, "A1B2-C3");
      EXPECT_EQ(r.Protocolo, "P9");
      EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", r.Data), "2024-03-15");
    }
  }
}

// The cancellation sends the NFS-e number and reads its answer where the
// NFS-e consult does ("ConsultarNfseResposta"); a batch of the synchronous or
// direct modes is refused; the batch situation is not bound.
TEST(DialetoNFSeBrasil, CancelamentoERecusas) {
  testnfse::AmbienteDialeto a(kNFSeBrasil);
  // Turned off so the cancellation makes exactly one request.
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  a.servico.Responder("/ws", "urn:loterpswsdl#tm_lote_rps_service.cancelarNFSE",
                      fakes::FakeNFSe::Soap11(Retorno(
                          "cancelarNFSE", platform::ReplaceAll(testnfse::RespostaABRASFv1(TMetodo::tmCancelarNFSe),
                                                               "CancelarNfseResposta", "ConsultarNfseResposta"))));
  TInfCancelamento inf;
  inf.NumeroNFSe = "901";
  a.nfse.CancelarNFSe(inf);
  EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().CancelaNFSe.Erros), std::vector<std::string>{});
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // Only the first 120 characters of the expected operation are matched.
  EXPECT_NE(
      a.servico.Requisicoes()[0].body.find(Operacao("cancelarNFSE", "<numeroNFSE>901</numeroNFSE>").substr(0, 120)),
      std::string::npos);

  // Neither mode sends a request: each ends in X001. The request count checked at the end stays 1,
  // the cancellation alone. The notes are cleared so each pass issues one RPS.
  for (TmodoEnvio modo : {TmodoEnvio::meLoteSincrono, TmodoEnvio::meUnitario}) {
    a.nfse.NotasFiscais().Clear();
    testnfse::AdicionarRps(a.nfse, "1");
    a.nfse.Emitir("7", modo);
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().Emite.Erros),
              std::vector<std::string>{"X001: Serviço não implementado pelo Provedor."});
  }
  a.nfse.ConsultarSituacao("PROT");
  EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().ConsultaSituacao.Erros),
            std::vector<std::string>{"X999: Erro de Conexão: Serviço não implementado para este provedor."});
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
  // Token generation throws instead of reporting an error in a response.
  EXPECT_THROW(a.nfse.GerarToken(), std::exception);
}

// The reader: every element of its table; amounts with "." as thousands
// separator; the RPS's series "1"; the observations as the note's other
// information.
TEST(DialetoNFSeBrasil, LeitorDaNota) {
  testnfse::AmbienteDialeto a(kNFSeBrasil);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  TNFSe n;
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  // tipo starts as RPS; the reader must switch it to NFSe after recognising the document.
  p.LerXML(testsupport::ReadFileBytes(testsupport::Fixture("nfse/nfsebrasil/nfse.xml")), n, tipo, tratado);
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "3107");
  EXPECT_EQ(n.CodigoVerificacao, "A1B2-C3");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao), "2024-03-15");
  EXPECT_EQ(n.NfseSubstituida, "3001");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "1");
  EXPECT_EQ(n.IdentificacaoRps.Tipo, TTipoRPS::trRPS);
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.DataEmissaoRps), "2024-03-14");
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no2);
  EXPECT_EQ(n.RegimeEspecialTributacao, TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP);
  EXPECT_EQ(n.OptanteSimplesNacional, TnfseSimNao::snSim);
  EXPECT_EQ(n.IncentivadorCultural, TnfseSimNao::snNao);
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.Competencia), "2024-03-01");
  // Observations keep their CRLF line breaks in the other information.
  EXPECT_EQ(n.OutrasInformacoes, "Pago via PIX\r\nObrigado");
  EXPECT_DOUBLE_EQ(n.ValorCredito, 12.34);
  const TDadosServico& s = n.Servico;
  EXPECT_EQ(s.ItemListaServico, "01.05");
  EXPECT_FALSE(s.xItemListaServico.empty());
  EXPECT_EQ(s.CodigoCnae, "6201501");
  EXPECT_EQ(s.CodigoTributacaoMunicipio, "10500");
  EXPECT_EQ(s.Discriminacao, "Licença anual\r\nSuporte <24h> & atualizações");
  EXPECT_EQ(s.CodigoMunicipio, "9999101");
  EXPECT_EQ(s.MunicipioPrestacaoServico, "Cidade Teste");
  // Amounts use "." only for thousands and "," as the decimal point (see ValorNFSeBrasil below).
  const TValores& v = s.Valores;
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1234.5);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 34.5);
  EXPECT_DOUBLE_EQ(v.ValorPis, 8.02);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 37.04);
  EXPECT_DOUBLE_EQ(v.ValorInss, 0);
  EXPECT_DOUBLE_EQ(v.ValorIr, 18.52);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 12.35);
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_DOUBLE_EQ(v.ValorIss, 60);
  EXPECT_DOUBLE_EQ(v.OutrasRetencoes, 1);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 1200);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1158.07);
  EXPECT_DOUBLE_EQ(v.ValorIssRetido, 0);
  EXPECT_DOUBLE_EQ(v.DescontoCondicionado, 0);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 10);
  // 75.93 equals PIS + COFINS + INSS + IR + CSLL above: 8.02 + 37.04 + 0 + 18.52 + 12.35.
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 75.93);
  // 1224.5 equals the services amount less the unconditional discount: 1234.5 − 10.
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1224.5);
  const TDadosPrestador& pr = n.Prestador;
  EXPECT_EQ(pr.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(pr.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(pr.RazaoSocial, "Empresa Teste & Cia Ltda");
  EXPECT_EQ(pr.NomeFantasia, "Teste");
  EXPECT_EQ(pr.Endereco.Endereco, "Rua das Palmeiras");
  EXPECT_EQ(pr.Endereco.Complemento, "Fundos");
  EXPECT_EQ(pr.Endereco.CEP, "01001000");
  EXPECT_EQ(pr.Contato.Telefone, "1133334444");
  EXPECT_EQ(pr.Contato.Email, "contato@empresa.test");
  const TDadosTomador& t = n.Tomador;
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "778");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoEstadual, "556");
  EXPECT_EQ(t.RazaoSocial, "Cliente Alfa Ltda");
  EXPECT_EQ(t.Endereco.Bairro, "Vila Nova");
  EXPECT_EQ(t.Contato.Email, "fin@cliente.test");
  EXPECT_EQ(n.Intermediario.RazaoSocial, "Intermediadora Beta");
  EXPECT_EQ(n.Intermediario.Identificacao.CpfCnpj, "55666777000188");
  EXPECT_EQ(n.OrgaoGerador.Uf, "SP");
  EXPECT_EQ(n.ConstrucaoCivil.CodigoObra, "OB-1");
  EXPECT_EQ(n.ConstrucaoCivil.Art, "ART-9");
}

// The reader's edges: amounts with "," as decimal separator; a note read
// from the root without "CompNfse", or without "Nfse"; no observations
// leave no other information; a competence that is not a year and month
// reads as none and the note is still read.
TEST(DialetoNFSeBrasil, LeitorCasosDeBorda) {
  // "," is the decimal separator and every "." is dropped, so "7.25" reads as 725 and
  // "1.234.567,89" as 1234567.89. Empty or non-numeric text reads as 0.
  EXPECT_DOUBLE_EQ(ValorNFSeBrasil("7,25"), 7.25);
  EXPECT_DOUBLE_EQ(ValorNFSeBrasil("7.25"), 725);
  EXPECT_DOUBLE_EQ(ValorNFSeBrasil("1.234.567,89"), 1234567.89);
  EXPECT_DOUBLE_EQ(ValorNFSeBrasil(""), 0);
  EXPECT_DOUBLE_EQ(ValorNFSeBrasil("abc"), 0);

  testnfse::AmbienteDialeto a(kNFSeBrasil);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // Each call reads into a fresh note, so nothing carries over between documents.
  auto ler = [&p](const std::string& xml) {
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    p.LerXML(xml, n, tipo, tratado);
    return n;
  };
  // The root is neither CompNfse nor Nfse, yet Nfse/InfNfse under it is still read. "2024-03" has
  // no day, so the competence is 0. OutrasInformacoes inside InfNfse is not used, so the other
  // information stays empty.
  TNFSe n =
      ler("<Nota><Nfse><InfNfse><Numero>5</Numero><Competencia>2024-03</Competencia><OutrasInformacoes>De "
          "InfNfse</OutrasInformacoes><Servico><Valores><ValorServicos>10,50</ValorServicos></Valores></Servico>"
          "</InfNfse></Nfse></Nota>");
  EXPECT_EQ(n.Numero, "5");
  EXPECT_EQ(n.Competencia, 0);
  EXPECT_EQ(n.OutrasInformacoes, "");
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 10.5);
  // InfNfse straight under CompNfse is not read, so the number stays empty. The cancellation block
  // is still found and marks the note cancelled.
  n =
      ler("<CompNfse><InfNfse><Numero>6</Numero></InfNfse><NfseCancelamento><Confirmacao><InfConfirmacaoCancelamento>"
          "<DataHora>2024-03-22T09:00:00</DataHora></InfConfirmacaoCancelamento></Confirmacao></NfseCancelamento>"
          "</CompNfse>");
  EXPECT_EQ(n.Numero, "");
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
}

}  // namespace abrasf1_NFSeBrasil_test
}  // namespace
}  // namespace nfse
