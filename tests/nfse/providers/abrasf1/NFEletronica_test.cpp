/*
 * Tests the NFEletronica dialect, whose service takes plain parameters and answers with plain text
 * instead of ABRASF replies. TChamada bundles each operation's name, a call on the component and
 * the response that call fills. The request test and the reply test loop over the same four calls,
 * with a fresh environment per case. Further tests cover the link consult's local checks, an empty
 * consult reply, and the reader that fills a note from the service's own XML layout.
 */
#include "nfse/providers/abrasf1/NFEletronica.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace nfse {
namespace {
namespace abrasf1_NFEletronica_test {

// The namespace of the result elements and the base of every SOAP action. Each action is this
// value plus "/" and the operation name.
const std::string kServico = "http://www.nfeletronica.com.br/ws_nf/WS_NF_Serv.asmx";

// The notes issued in a period: "ws:numNota" with no number (the period is
// not part of the request) after the keys; the notes in the service's own
// layout.
const testnfse::TCasoDialeto kNFEletronica{
    .Pasta = "nfeletronica",
    .Provedor = "NFEletronica",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderNFEletronica",
    .Acao = kServico + "/ConsultaXmlNota",
    .NameSpace = "xmlns:ws=\"" + kServico + "\"",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

// Runs the shared dialect checks on the period consult, whose request sends an empty "ws:numNota".
NFSE_TESTES_DIALETO(NFEletronica, kNFEletronica)

NFSE_TESTES_FALHAS(NFEletronica, kNFEletronica)

// A result element of the service with its text.
std::string Resultado(const std::string& op, const std::string& texto) {
  // For ("Cancela_NFe", "1") this gives "<Cancela_NFeResponse
  // xmlns=...><Cancela_NFeResult>1</Cancela_NFeResult></Cancela_NFeResponse>". The text is
  // inserted as given, so an escape such as "&amp;" reaches the reader as written.
  return "<" + op + "Response xmlns=\"" + kServico + "\"><" + op + "Result>" + texto + "</" + op + "Result></" + op +
         "Response>";
}

// One operation of the service for the component: its request and the
// response it leaves.
struct TChamada {
  // The operation name, which is also the last part of its SOAP action.
  std::string Operacao;
  // Performs the call on the component, together with any setup the call needs.
  std::function<void(TVORuNFSe&)> Executar;
  // Selects the response object the call fills, so the tests can read its errors and values.
  std::function<const TNFSeWebserviceResponse&(TVORuNFSe&)> Resposta;
};

const TChamada kEmitir{"UploadArquivo",
                       [](TVORuNFSe& n) {
                         // Adds RPS "1" and sends it as batch 7. The request expected below
                         // carries 7 both as Id and as NumeroLote.
                         testnfse::AdicionarRps(n, "1");
                         n.Emitir("7", TmodoEnvio::meLoteAssincrono);
                       },
                       [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().Emite; }};
// Consults by RPS 41, series A, type 1. The expected request holds only "referencia" 41 before the
// keys.
const TChamada kPorRps{
    "Consulta_Ref_Detalhe", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("41", "A", "1"); },
    [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSeporRps; }};
// Needs both numbers. The request sends the RPS number as "referencia" and the note number as
// "num_NF".
const TChamada kLink{"Consulta_Link", [](TVORuNFSe& n) { n.ConsultarLinkNFSe({.NumeroNFSe = "901", .NumeroRps = 41}); },
                     [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaLinkNFSe; }};
const TChamada kCancelar{"Cancela_NFe",
                         [](TVORuNFSe& n) {
                           // No consult after cancelling, so the cancellation sends a single
                           // request.
                           n.Configuracoes().Geral().ConsultaAposCancelar = false;
                           TInfCancelamento inf;
                           inf.NumeroNFSe = "901";
                           inf.CodCancelamento = "1";
                           // A reason containing '<', '>', '&' and an accent. The expected request
                           // has it escaped and without the accent, as "digitacao".
                           inf.MotCancelamento = "Erro <de> & digitação";
                           n.CancelarNFSe(inf);
                         },
                         [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().CancelaNFSe; }};

// The requests: the parameters, then the keys escaped as text.
TEST(DialetoNFEletronica, PedidosDasOperacoes) {
  // The keys set in each case, escaped: "ch&ve" becomes "ch&amp;ve" and "<aut>" becomes
  // "&lt;aut&gt;".
  const std::string chaves = "<ws:token_nick>ch&amp;ve</ws:token_nick><ws:token_pass>&lt;aut&gt;</ws:token_pass>";
  // Each call with the fragment its body must contain. The batch's document opens inside "ws:doc",
  // and its keys are checked separately below.
  const std::pair<const TChamada*, std::string> casos[] = {
      {&kEmitir,
       "<ws:UploadArquivo><ws:doc><EnviarLoteRpsEnvio xmlns=\"http://www.nfeletronica.com.br/nfse\">"
       "<LoteRps Id=\"7\"><NumeroLote>7</NumeroLote>"},
      {&kPorRps, "<ws:Consulta_Ref_Detalhe><ws:referencia>41</ws:referencia>" + chaves + "</ws:Consulta_Ref_Detalhe>"},
      {&kLink, "<ws:Consulta_Link><ws:referencia>41</ws:referencia><ws:num_NF>901</ws:num_NF>" + chaves +
                   "</ws:Consulta_Link>"},
      {&kCancelar, "<ws:Cancela_NFe><ws:nNF>901</ws:nNF><ws:motivo>Erro &lt;de&gt; &amp; digitacao</ws:motivo>" +
                       chaves + "</ws:Cancela_NFe>"},
  };
  // Each case gets its own environment, so the single-request check counts only that call's
  // request.
  for (const auto& [chamada, esperado] : casos) {
    SCOPED_TRACE(chamada->Operacao);
    testnfse::AmbienteDialeto a(kNFEletronica);
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "ch&ve";
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "<aut>";
    // No consult after sending the batch, so the batch also sends one request only.
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    // Answers "1" on the call's own action; only the request body is checked here.
    a.servico.Responder("/ws", kServico + "/" + chamada->Operacao,
                        fakes::FakeNFSe::Soap11(Resultado(chamada->Operacao, "1")));
    chamada->Executar(a.nfse);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    EXPECT_NE(corpo.find(esperado), std::string::npos) << corpo;
    // In the batch the keys come after the closing "ws:doc", just before the operation closes. In
    // the other calls they follow the parameters.
    if (chamada == &kEmitir) {
      EXPECT_NE(corpo.find("</ws:doc>" + chaves + "</ws:UploadArquivo>"), std::string::npos) << corpo;
    }
  }
}

// What each reply step takes from the service's plain answers: a number, a
// text with "EMITIDA", a link; anything else is the service's message.
TEST(DialetoNFEletronica, RespostasSimples) {
  // One plain answer, the error lines it must leave, and an optional check of the response's
  // values.
  struct Caso {
    const TChamada* chamada;
    std::string resultado;
    std::vector<std::string> erros;
    std::function<void(const TNFSeWebserviceResponse&)> conferir;
  };
  // For the batch, "55" is taken as the note number. "0" is kept as the number but also reported
  // as an error with an empty code. An empty text gives "0" with no error. Text that is not a
  // number is unescaped once and reported, with "&amp;" reading as "&".
  const Caso casos[] = {
      {&kEmitir, "55", {}, [](const auto& r) { EXPECT_EQ(r.NumeroNota, "55"); }},
      {&kEmitir, "0", {": 0"}, [](const auto& r) { EXPECT_EQ(r.NumeroNota, "0"); }},
      {&kEmitir, "", {}, [](const auto& r) { EXPECT_EQ(r.NumeroNota, "0"); }},
      {&kEmitir, "Lote com erro &amp; recusado", {": Lote com erro & recusado"}, nullptr},
      {&kPorRps,
       "NFS-e 55 EMITIDA",
       {},
       [](const auto& r) {
         // The number 55 is taken from the text, while the whole text is kept as the situation.
         EXPECT_EQ(r.NumeroNota, "55");
         EXPECT_EQ(r.Situacao, "NFS-e 55 EMITIDA");
       }},
      {&kPorRps, "RPS 41 não encontrado", {": RPS 41 não encontrado"}, nullptr},
      {&kLink,
       "https://www.nfeletronica.com.br/ver.aspx?a=x&b=y",
       {},
       [](const auto& r) { EXPECT_EQ(r.Link, "https://www.nfeletronica.com.br/ver.aspx?a=x&b=y"); }},
      {&kLink, "ver 12345", {}, [](const auto& r) { EXPECT_EQ(r.Link, "ver 12345"); }},
      {&kLink, "Nota inexistente", {": Nota inexistente"}, nullptr},
      {&kCancelar, "Nota cancelada com sucesso", {": Nota cancelada com sucesso"}, nullptr},
  };
  // A fresh environment per case, so one case's errors never carry into the next.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chamada->Operacao + " " + c.resultado);
    testnfse::AmbienteDialeto a(kNFEletronica);
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.servico.Responder("/ws", kServico + "/" + c.chamada->Operacao,
                        fakes::FakeNFSe::Soap11(Resultado(c.chamada->Operacao, c.resultado)));
    c.chamada->Executar(a.nfse);
    // The response is read from the slot the call filled, after the call returns.
    const TNFSeWebserviceResponse& r = c.chamada->Resposta(a.nfse);
    EXPECT_EQ(testnfse::Linhas(r.Erros), c.erros);
    // Only cases that read a value carry a check; cases that only leave errors pass null.
    if (c.conferir) c.conferir(r);
  }
}

// The link consult needs the NFS-e number and the RPS number; a consult
// reply without its result reads nothing and adds nothing.
TEST(DialetoNFEletronica, ChecagensDoLinkEConsultaSemResultado) {
  testnfse::AmbienteDialeto a(kNFEletronica);
  // Without the note number, the link consult stops with X108.
  a.nfse.ConsultarLinkNFSe({.NumeroRps = 41});
  EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().ConsultaLinkNFSe.Erros),
            std::vector<std::string>{"X108: Número da NFSe não informado."});
  // Without the RPS number it stops with X102. The list holds only that line, so the earlier X108
  // is not kept.
  a.nfse.ConsultarLinkNFSe({.NumeroNFSe = "901"});
  EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().ConsultaLinkNFSe.Erros),
            std::vector<std::string>{"X102: Número do RPS não informado."});
  // Neither failed check sent a request to the service.
  EXPECT_TRUE(a.servico.Requisicoes().empty());

  // A result element with no content at all.
  a.servico.Responder("/ws", kNFEletronica.Acao,
                      fakes::FakeNFSe::Soap11("<ConsultaXmlNotaResponse xmlns=\"" + kServico + "\"/>"));
  a.Consultar();
  // An empty reply still counts as a success, and no note is added.
  EXPECT_TRUE(a.Resposta().Sucesso);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

// Every element of the reader's table into the note; the note is not
// cleared, so what the document does not carry stays.
TEST(DialetoNFEletronica, LeitorDaNota) {
  testnfse::AmbienteDialeto a(kNFEletronica);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // The note has values set in advance. Those the fixture does not carry must survive the read.
  TNFSe n;
  n.Competencia = platform::EncodeDate(2024, 3, 1);
  n.CodigoVerificacao = "de antes";
  // Starts as RPS; the reader must report the document as an NFS-e.
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  // Reads the fixture's bytes directly through the provider, without any request.
  p.LerXML(testsupport::ReadFileBytes(testsupport::Fixture("nfse/nfeletronica/nfse.xml")), n, tipo, tratado);
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  EXPECT_TRUE(p.ConfigGeral().DetalharServico);
  // The fixture carries no verification code, so the value set beforehand stays.
  EXPECT_EQ(n.CodigoVerificacao, "de antes");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.Competencia), "2024-03-01");
  EXPECT_EQ(n.Numero, "88");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao), "2024-03-07");
  EXPECT_EQ(n.IdentificacaoRps.Numero, "41");
  EXPECT_EQ(n.Servico.ItemListaServico, "14.01");
  EXPECT_FALSE(n.Servico.xItemListaServico.empty());
  const TValores& v = n.Servico.Valores;
  // Each amount and rate is read as a number from the fixture.
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1500);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 100);
  EXPECT_DOUBLE_EQ(v.ValorIss, 70);
  EXPECT_DOUBLE_EQ(v.Aliquota, 5);
  EXPECT_DOUBLE_EQ(v.AliquotaIr, 1.5);
  EXPECT_DOUBLE_EQ(v.AliquotaPis, 0.65);
  EXPECT_DOUBLE_EQ(v.AliquotaCofins, 3);
  EXPECT_DOUBLE_EQ(v.AliquotaCsll, 1);
  EXPECT_DOUBLE_EQ(v.AliquotaInss, 11);  // the "Retencao" block replaces "aliq_iss"
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 1400);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 1500);
  const TCondicaoPagamento& c = n.CondicaoPagamento;
  // The "&" in the payment text reads back as a plain character.
  EXPECT_EQ(c.InstrucaoPagamento, "Boleto & PIX");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", c.DataCriacao), "2024-03-07");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", c.DataVencimento), "2024-04-07");
  EXPECT_EQ(c.QtdParcela, 2);
  const TDadosPrestador& pr = n.Prestador;
  EXPECT_EQ(pr.RazaoSocial, "Empresa Teste & Filhos Ltda");
  EXPECT_EQ(pr.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(pr.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(pr.IdentificacaoPrestador.InscricaoEstadual, "ISENTO");
  EXPECT_EQ(pr.Endereco.Endereco, "Rua das Acácias");
  EXPECT_EQ(pr.Endereco.Numero, "10");
  EXPECT_EQ(pr.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(pr.Endereco.Bairro, "Centro");
  EXPECT_EQ(pr.Endereco.xMunicipio, "Cidade Teste");
  EXPECT_EQ(pr.Endereco.UF, "SP");
  EXPECT_EQ(pr.Contato.Email, "contato@empresa.test");
  const TDadosTomador& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Cliente <Ômega> S.A.");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoMunicipal, "998");
  EXPECT_EQ(t.IdentificacaoTomador.InscricaoEstadual, "110042490114");
  EXPECT_EQ(t.Endereco.Endereco, "Av. Brasil");
  EXPECT_EQ(t.Endereco.Numero, "200");
  EXPECT_EQ(t.Endereco.Complemento, "Bloco 1");
  EXPECT_EQ(t.Endereco.Bairro, "Jardim");
  EXPECT_EQ(t.Endereco.xMunicipio, "Rio de Janeiro");
  EXPECT_EQ(t.Endereco.UF, "RJ");
  EXPECT_EQ(t.Contato.Email, "fin@cliente.test");
  // Two items are read; only the first is checked in detail.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& item = n.Servico.ItemServico[0];
  EXPECT_DOUBLE_EQ(item.Quantidade, 2.5);
  EXPECT_EQ(item.Unidade, "H");
  // The description keeps its CR LF line break.
  EXPECT_EQ(item.Descricao, "Suporte\r\nremoto");
  EXPECT_DOUBLE_EQ(item.ValorUnitario, 400);
  // 1000 matches 2.5 × 400, the quantity times the unit value above.
  EXPECT_DOUBLE_EQ(item.ValorTotal, 1000);
  // The signature is kept as the text found in the document.
  EXPECT_EQ(n.Assinatura, "QUJDMTIz");

  // An empty document makes LerXML throw instead of leaving the note as it was.
  EXPECT_THROW(p.LerXML("", n, tipo, tratado), std::exception);
}

}  // namespace abrasf1_NFEletronica_test
}  // namespace
}  // namespace nfse
