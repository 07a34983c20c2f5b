// Conam through the fake service: the program's consults refused, every
// operation once with the login of the configuration (which never reaches a
// saved request file), the service's messages by their Id, the checks
// before sending, and the reader over a note with every field.
#include <gtest/gtest.h>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "platform/Text.h"

namespace proprios_Conam_test {

namespace {

using namespace testnfse;
using nfse::TVORuNFSe;

// The ProLinkURL template is filled with the note number, municipal registration and check code.
// For example, 7001, 12345 and AB7001 give "...stubimprimenfe.aspx?7001_12345_AB7001", the link
// checked below.
const TCasoDialeto kConam{
    .Pasta = "conam",
    .Provedor = "Conam",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderConam",
    .SecaoExtra = "ProLinkURL=https://nfse.example/sp.teste/nfe/stubimprimenfe.aspx?%NumeroNFSe%_%InscMunic%_%CodVerif%\n",
    .CertificadoCliente = false,
};

// Each environment starts without a login, so every operation sets it; the password travels as
// CodigoContribuinte.
void Login(TVORuNFSe& n) {
  n.Configuracoes().Geral().Emitente.WSUser = "usuario7";
  n.Configuracoes().Geral().Emitente.WSSenha = "contribuinte9";
}

// Picks the situation consult's response; Situacao and the shared checks read results from it.
const nfse::TNFSeWebserviceResponse& RespostaSituacao(TVORuNFSe& n) { return n.WebService().ConsultaSituacao; }

// The situation consult by protocol P123; the answer's situation 2 is expected to be described as
// "Em Processamento".
TOperacaoDialeto Situacao() {
  return {.Nome = "situacao",
          .Acao = "NFeaction/AWS_NFE.CONSULTAPROTOCOLO",
          .Executar =
              [](TVORuNFSe& n) {
                Login(n);
                n.ConsultarSituacao("P123");
              },
          .RespostaDe = RespostaSituacao,
          .Verificar =
              [](TVORuNFSe& n) {
                const auto& r = n.WebService().ConsultaSituacao;
                EXPECT_EQ(r.Protocolo, "P123");
                EXPECT_EQ(r.Situacao, "2");
                EXPECT_EQ(r.DescSituacao, "Em Processamento");
              }};
}

// A valid cancellation request; ChecagensAntesDeEnviar zeroes its value to get X113.
nfse::TInfCancelamento PedidoCancelamento() {
  nfse::TInfCancelamento pedido;
  pedido.NumeroNFSe = "7001";
  pedido.SerieNFSe = "E";
  pedido.NumeroRps = 10;
  pedido.SerieRps = "A";
  pedido.ValorNFSe = 1234.5;
  pedido.MotCancelamento = "Erro de digitação";
  return pedido;
}

// The operations given to TestarOperacoes, each with its SOAP action, its call and its checks on
// the result. Only the situation and link consults name the response they fill.
std::vector<TOperacaoDialeto> OperacoesConam() {
  return {
      Situacao(),
      {.Metodo = nfse::TMetodo::tmConsultarLote,
       .Nome = "lote",
       .Acao = "NFeaction/AWS_NFE.CONSULTANOTASPROTOCOLO",
       .Executar =
           [](TVORuNFSe& n) {
             Login(n);
             // The component's note carries RPS 10, which the answer matches to note 7001. The
             // answer's RPS 11 has no match and is added as a second, cancelled note.
             NotaDeEmissao(n);
             n.ConsultarLoteRps("P123");
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().ConsultaLoteRps;
             ASSERT_EQ(r.Resumos.Count(), 2);
             EXPECT_EQ(r.Resumos.Items(0).NumeroNota, "7001");
             EXPECT_EQ(r.Resumos.Items(0).CodigoVerificacao, "AB7001");
             EXPECT_EQ(r.Resumos.Items(0).Link,
                       "https://nfse.example/sp.teste/nfe/stubimprimenfe.aspx?7001_12345_AB7001");
             EXPECT_EQ(DataHora(r.Resumos.Items(0).Data), "2024-03-05 00:00:00");
             // The component's RPS 10 took its note; RPS 11 came as a new one.
             ASSERT_EQ(n.NotasFiscais().Count(), 2);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
             EXPECT_EQ(n.NotasFiscais().Items(1).NFSe().SituacaoNfse, nfse::TStatusNFSe::snCancelado);
           }},
      {.Nome = "link",
       .Acao = "NFeaction/AWS_NFE.IMPRESSAOLINKNFSE",
       .Executar =
           [](TVORuNFSe& n) {
             Login(n);
             nfse::TInfConsultaLinkNFSe pedido;
             pedido.Competencia = platform::EncodeDate(2024, 3, 1);
             pedido.NumeroNFSe = "7001";
             pedido.SerieNFSe = "E";
             pedido.NumeroRps = 10;
             pedido.SerieRps = "A";
             n.ConsultarLinkNFSe(pedido);
           },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
         return n.WebService().ConsultaLinkNFSe;
       },
       .Verificar =
           [](TVORuNFSe& n) {
             EXPECT_EQ(n.WebService().ConsultaLinkNFSe.Link,
                       "https://nfse.example/sp.teste/nfe/stubimprimenfe.aspx?7001_12345_AB7001");
           }},
      {.Metodo = nfse::TMetodo::tmCancelarNFSe,
       .Nome = "cancelamento",
       .Acao = "NFeaction/AWS_NFE.CANCELANOTAELETRONICA",
       .Executar =
           [](TVORuNFSe& n) {
             Login(n);
             nfse::TInfCancelamento pedido = PedidoCancelamento();
             n.CancelarNFSe(pedido);
           },
       .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.WebService().CancelaNFSe.Protocolo, "C77"); }},
      {.Metodo = nfse::TMetodo::tmRecepcionar,
       .Nome = "emissao",
       .Acao = "NFeaction/AWS_NFE.PROCESSARPS",
       .Executar =
           [](TVORuNFSe& n) {
             Login(n);
             NotaDeEmissao(n);
             // Two notes for one asynchronous batch; the second is given RPS 11, its own date and
             // different values.
             NotaDeEmissao(n);
             auto& segunda = n.NotasFiscais().Items(1).NFSe();
             segunda.IdentificacaoRps.Numero = "11";
             segunda.DataEmissao = platform::EncodeDateTime(2024, 2, 28, 9, 0, 0, 0);
             segunda.Servico.Valores.ValorServicos = 234.5;
             segunda.Servico.Valores.AliquotaPis = 0.65;
             segunda.Servico.Valores.ValorPis = 1.52;
             n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().Emite;
             EXPECT_EQ(r.Protocolo, "P123");
             ASSERT_EQ(r.Alertas.Count(), 1);
             // "Arquivo Aceito" comes back as an alert, not as an error.
             EXPECT_EQ(r.Alertas.Items(0).Codigo, "Arquivo Aceito");
           }},
  };
}

TEST(DialetoConam, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kConam); }
TEST(DialetoConam, OutrasOperacoes) { TestarOperacoes(kConam, OperacoesConam()); }
// The failure checks run on the situation consult.
TEST(DialetoConam, ServicoComFalha) { testnfse::TestarFalhas(kConam, {.Operacao = Situacao()}); }

TEST(DialetoConam, MensagensPorId) {
  AmbienteDialeto a(kConam);
  Login(a.nfse);
  // The answer carries error E204 alongside the accepted-file message, which is read as an alert.
  a.servico.Responder("/ws", "NFeaction/AWS_NFE.CONSULTAPROTOCOLO", RespostaFixture("nfse/conam/resposta-erro.xml"));
  a.nfse.ConsultarSituacao("P9");
  const auto& r = a.nfse.WebService().ConsultaSituacao;
  EXPECT_EQ(Codigos(r.Erros), (std::vector<std::string>{"E204"}));
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Protocolo inexistente");
  EXPECT_EQ(Codigos(r.Alertas), (std::vector<std::string>{"Arquivo Aceito"}));
  EXPECT_FALSE(r.Sucesso);
  // A code outside the table of situations.
  EXPECT_EQ(r.DescSituacao, "Aguardando Processamento");
}

TEST(DialetoConam, ChecagensAntesDeEnviar) {
  AmbienteDialeto a(kConam);
  // The checks run one at a time in this order: no user gives X119, a user without a password
  // X120, an empty protocol X101, a zero cancellation value X113 and an empty link request X131.
  // None of these sends a request.
  a.nfse.ConsultarSituacao("P1");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaSituacao.Erros), (std::vector<std::string>{"X119"}));
  a.nfse.Configuracoes().Geral().Emitente.WSUser = "usuario7";
  a.nfse.ConsultarSituacao("P1");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaSituacao.Erros), (std::vector<std::string>{"X120"}));
  Login(a.nfse);
  a.nfse.ConsultarSituacao("");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaSituacao.Erros), (std::vector<std::string>{"X101"}));
  nfse::TInfCancelamento semValor = PedidoCancelamento();
  semValor.ValorNFSe = 0;
  a.nfse.CancelarNFSe(semValor);
  EXPECT_EQ(Codigos(a.nfse.WebService().CancelaNFSe.Erros), (std::vector<std::string>{"X113"}));
  nfse::TInfConsultaLinkNFSe link;
  a.nfse.ConsultarLinkNFSe(link);
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaLinkNFSe.Erros), (std::vector<std::string>{"X131"}));
  // The consult by RPS is flagged but not offered.
  EXPECT_THROW(a.nfse.ConsultarNFSePorRps("10", "A", "1"), std::exception);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// The login codes travel in every request but are written as "***" in the
// saved request files, message and envelope.
TEST(DialetoConam, LoginForaDosArquivosSalvos) {
  AmbienteDialeto a(kConam);
  Login(a.nfse);
  // Saving is on for both the messages and the web service exchange.
  a.nfse.Configuracoes().Geral().Salvar = true;
  a.nfse.Configuracoes().WebServices().Salvar = true;
  a.servico.Responder("/ws", "NFeaction/AWS_NFE.CONSULTAPROTOCOLO", RespostaFixture("nfse/conam/resposta-situacao.xml"));
  a.nfse.ConsultarSituacao("P123");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // The real password must still reach the service in the request body.
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("<CodigoContribuinte>contribuinte9</CodigoContribuinte>"),
            std::string::npos);
  int enviados = 0;
  for (const auto& [arquivo, texto] : a.ArquivosSalvos()) {
    EXPECT_EQ(texto.find("contribuinte9"), std::string::npos) << arquivo;
    EXPECT_EQ(texto.find("usuario7"), std::string::npos) << arquivo;
    if (texto.find("<CodigoContribuinte>***</CodigoContribuinte>") != std::string::npos) ++enviados;
  }
  EXPECT_EQ(enviados, 2);  // the message and its envelope

  // The print link carries the login escaped inside "Xml_entrada".
  AmbienteDialeto l(kConam);
  Login(l.nfse);
  // Only the web service saving is on here, so the one saved file expected is the envelope.
  l.nfse.Configuracoes().WebServices().Salvar = true;
  // An empty action for the link consult's answer.
  l.servico.Responder("/ws", "", RespostaFixture("nfse/conam/resposta-link.xml"));
  nfse::TInfConsultaLinkNFSe pedido;
  pedido.Competencia = platform::EncodeDate(2024, 3, 1);
  pedido.NumeroNFSe = "7001";
  pedido.SerieNFSe = "E";
  pedido.NumeroRps = 10;
  pedido.SerieRps = "A";
  l.nfse.ConsultarLinkNFSe(pedido);
  ASSERT_EQ(l.servico.Requisicoes().size(), 1u);
  int envelopes = 0;
  for (const auto& [arquivo, texto] : l.ArquivosSalvos()) {
    EXPECT_EQ(texto.find("contribuinte9"), std::string::npos) << arquivo;
    if (texto.find("&lt;CodigoContribuinte&gt;***&lt;/CodigoContribuinte&gt;") != std::string::npos) ++envelopes;
  }
  EXPECT_EQ(envelopes, 1);
}

TEST(LeitorConam, NotaCampoACampo) {
  AmbienteDialeto a(kConam);
  // Conferir takes a label, the value read and the value expected for each field.
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("conam/nota.xml"));
  const auto& v = n.Servico.Valores;
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // DataEmissao and Competencia both come from DtEmiNf, while the RPS number "R-10" differs from
  // the note's InfID "10A". ISS is retained, so ValorIss reads 0.00 beside ValorIssRetido 5.00.
  // RetencoesFederais 3.65 is PIS 0.65 plus COFINS 3.00, with the ISS of that record left out.
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlNFSe), "1"},
      {"Numero/Serie", n.Numero + "/" + n.SeriePrestacao, "7001/E"},
      {"cancelada", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"MotivoCancelamento", n.MotivoCancelamento, "Erro de digitação"},
      {"DataEmissao de DtEmiNf", DataHora(n.DataEmissao) + "|" + DataHora(n.Competencia),
       "2024-03-05 00:00:00|2024-03-05 00:00:00"},
      {"DataEmissaoRps", DataHora(n.DataEmissaoRps), "2024-03-04 00:00:00"},
      {"dhRecebimento", DataHora(n.dhRecebimento), "2024-03-05 10:30:00"},
      {"Rps", n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie + "|" + n.InfID.ID, "R-10/A|10A"},
      {"CodigoVerificacao", n.CodigoVerificacao, "AB7001"},
      {"Simples Nacional", std::to_string(n.OptanteSimplesNacional == nfse::TnfseSimNao::snSim) + "|" +
                               DataHora(n.DataOptanteSimplesNacional), "1|2020-01-01 00:00:00"},
      {"Prestador", p.RazaoSocial + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoEstadual +
                        "|" + p.IdentificacaoPrestador.InscricaoMunicipal, "Empresa Teste Ltda|11222333000181|1111|12345"},
      {"Prestador endereço", p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" +
                                 p.Endereco.Complemento + "|" + p.Endereco.xMunicipio + "|" + p.Endereco.CEP + "|" + p.Endereco.UF,
       "Rua A|1|Centro|Sala 1|Bebedouro|14700000|SP"},
      {"Discriminacao", n.Servico.Discriminacao, "Reforma\r\ntelhado"},
      {"ItemListaServico", n.Servico.ItemListaServico, "07.02"},
      {"ValoresNfse", Num(n.ValoresNfse.ValorLiquidoNfse) + "|" + Num(n.ValoresNfse.BaseCalculo) + "|" +
                          Num(n.ValoresNfse.Aliquota) + "|" + Num(n.ValoresNfse.ValorIss), "95.00|100.00|5.00|5.00"},
      {"ISS retido", Num(v.ValorServicos) + "|" + Num(v.ValorIssRetido) + "|" + Num(v.ValorIss) + "|" +
                         std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "95.00|5.00|0.00|1"},
      {"Deduções", Num(v.ValorDeducoes) + "|" + v.JustificativaDeducao, "2.00|Material"},
      {"Tomador", t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj, "Construtora Alfa Ltda|33444555000166"},
      {"Tomador endereço", t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" +
                               t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
       "Rua B|2|Casa|Jardim|Caieiras|SP|07700000"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "95.00"},
      {"Reg30 (ISS ignorado)", Num(v.AliquotaPis) + "|" + Num(v.ValorPis) + "|" + Num(v.AliquotaCofins) + "|" +
                                   Num(v.ValorCofins) + "|" + Num(v.RetencoesFederais), "0.65|0.65|3.00|3.00|3.65"},
      {"Link pelo modelo", n.Link, "https://nfse.example/sp.teste/nfe/stubimprimenfe.aspx?7001_12345_AB7001"},
  });
}

}  // namespace

}  // namespace proprios_Conam_test
