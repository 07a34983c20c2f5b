/*
 * Runs the Simple provider dialect through the shared harness, using one TCasoDialeto whose
 * default operation is the consult by period. The generic harness routines cover request and
 * reply, service messages, invalid replies, refused consults and keeping the password out of saved
 * files. The local tests add list merging, required dates and data, every other operation against
 * the fake service, a field-by-field read of a note, and the taxation-type text mapping. The other
 * operations reuse the period reply fixture, renaming its operation element so that each reply
 * matches its call.
 */
#include "nfse/providers/proprios/Simple.h"

#include <gtest/gtest.h>

#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

using testnfse::TConsultaPrograma;

// NameSpace is the opening of the request the harness looks for: the tempuri-prefixed ListarNotas,
// followed by iCMC.
const testnfse::TCasoDialeto kSimple{
    .Pasta = "simple",
    .Provedor = "Simple",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSimple",
    .Acao = "",
    .NameSpace = "<tem:ListarNotas xmlns:tem=\"http://tempuri.org/\"><iCMC>12345</iCMC>",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .CertificadoCliente = false,
};

// The notes issued in a period: the two dates and the company's CNPJ after
// the user block; every "Nota" of the reply is a note.
TEST(DialetoSimple, PedidoEResposta) { testnfse::TestarPedidoEResposta(kSimple); }
// Checks how the service's message rows become error and notice entries.
TEST(DialetoSimple, MensagensDoServico) { testnfse::TestarMensagens(kSimple); }
// A list without notes is "X203"; the notes of earlier consults stay.
TEST(DialetoSimple, ListaVazia) {
  // A fresh environment, so the count of 0 after the empty list shows that nothing was read from
  // it.
  testnfse::AmbienteDialeto a(kSimple);
  a.Responder("resposta-vazia.xml");
  a.Consultar();
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X203");
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}
TEST(DialetoSimple, RespostasInvalidas) {
  testnfse::TestarRespostasInvalidas(kSimple, testnfse::OperacaoConsulta(kSimple));
}
TEST(DialetoSimple, ConsultasRecusadas) {
  // The consult by period is left out of the list because it is this provider's supported consult.
  testnfse::TestarConsultasRecusadas(kSimple, {TConsultaPrograma::PrestadoPorNumero, TConsultaPrograma::ServicoTomado,
                                               TConsultaPrograma::TomadoPorTomador});
}
// The password goes in every request but into no saved file.
TEST(DialetoSimple, SenhaForaDosArquivosSalvos) {
  testnfse::TestarSegredosForaDosArquivos(
      kSimple,
      [](testnfse::AmbienteDialeto& a) {
        // Set after the environment is built; the request carries the password in sSenha.
        a.nfse.Configuracoes().Geral().Emitente.WSSenha = "segredo-9";
        a.Consultar();
      },
      {"<sSenha>segredo-9</sSenha>"});
}
TEST(DialetoSimple, ClassePorVersao) {
  // Version "2.03" builds the same class as "1.00".
  testnfse::TestarClassesPorVersao(kSimple, {{"1.00", "TVORuNFSeProviderSimple"}, {"2.03", "TVORuNFSeProviderSimple"}});
}

// Three notes in a period: three notes, the one already in the list (by
// its number) updated, not read twice.
TEST(DialetoSimple, PeriodoComVariasNotas) {
  testnfse::AmbienteDialeto a(kSimple);
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  EXPECT_TRUE(a.Resposta().Sucesso);
  // The same three notes arrive again. Notes are matched by number, so the count stays at 3 and
  // the third is still number 503.
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 3);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(2).NFSe().Numero, "503");
}

// The period needs both dates: nothing is sent without one.
TEST(DialetoSimple, PeriodoSemData) {
  testnfse::AmbienteDialeto a(kSimple);
  // A zero date counts as missing. A missing start gives X115 and a missing end gives X116, and
  // each call leaves exactly one error.
  a.nfse.ConsultarNFSePorPeriodo(0, platform::EncodeDate(2024, 3, 31), 1, {}, TtpPeriodo::tpEmissao);
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X115");
  a.nfse.ConsultarNFSePorPeriodo(platform::EncodeDate(2024, 3, 1), 0, 1, {}, TtpPeriodo::tpEmissao);
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X116");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// Every other operation through the fake service: its operation element,
// the user block before or after the message, and the reply read.
TEST(DialetoSimple, OutrasOperacoes) {
  struct Caso {
    const char* nome;
    std::string operacao;
    std::function<void(TVORuNFSe&)> executar;
    std::string corpo;
    std::function<const TNFSeWebserviceResponse&(TVORuNFSe&)> resposta;
    // The number of notes the list must hold after the call.
    int notas;
  };
  // The number and RPS consults return all three notes of the period reply, the cancellation
  // stores none, and the issue keeps its one new note. Only the cancellation puts the user block
  // after the message.
  const std::vector<Caso> casos{
      {"numero", "ConsultaNota", [](TVORuNFSe& n) { n.ConsultarNFSePorNumero("502"); },
       "<tem:ConsultaNota xmlns:tem=\"http://tempuri.org/\"><iCMC>12345</iCMC><sLogin>usuario</sLogin>"
       "<sSenha>senha</sSenha><iNota>502</iNota><sCPFCNPJ>11222333000181</sCPFCNPJ></tem:ConsultaNota>",
       [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; }, 3},
      {"rps", "ConsultaNotaporRPS", [](TVORuNFSe& n) { n.ConsultarNFSePorRps("12", "E", "1"); },
       "<tem:ConsultaNotaporRPS xmlns:tem=\"http://tempuri.org/\"><iCMC>12345</iCMC><sLogin>usuario</sLogin>"
       "<sSenha>senha</sSenha><iRPS>12</iRPS><sCPFCNPJ>11222333000181</sCPFCNPJ><dDataRecibo></dDataRecibo>"
       "</tem:ConsultaNotaporRPS>",
       [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSeporRps; }, 3},
      {"cancelamento", "CancelarNota",
       [](TVORuNFSe& n) {
         n.Configuracoes().Geral().ConsultaAposCancelar = false;
         TInfCancelamento c;
         c.NumeroNFSe = "501";
         c.SerieNFSe = "E";
         c.MotCancelamento = "Erro de cadastro";
         n.CancelarNFSe(c);
       },
       "<tem:CancelarNota xmlns:tem=\"http://tempuri.org/\"><tCancelamentoNota><CancelamentoNota><sRetornoCanc>"
       "</sRetornoCanc><sContribuinteCanc>11222333000181</sContribuinteCanc><iNotaCanc>501</iNotaCanc>"
       "<sSerieCanc>E</sSerieCanc><dDataCancelamento>" +
           platform::FormatDateTime("yyyy-mm-dd", platform::Date()) +
           "</dDataCancelamento><sMotivoCanc>Erro de cadastro</sMotivoCanc></CancelamentoNota></tCancelamentoNota>"
           "<iCMC>12345</iCMC><sLogin>usuario</sLogin><sSenha>senha</sSenha></tem:CancelarNota>",
       [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().CancelaNFSe; }, 0},
      {"emissao", "LeRPSeGravaNota",
       [](TVORuNFSe& n) {
         TNotaFiscal& nota = n.NotasFiscais().New();
         nota.NFSe().IdentificacaoRps.Numero = "14";
         nota.NFSe().DataEmissao = platform::EncodeDate(2024, 3, 7);
         // Lot "3" is sent synchronously. The snippet checks only the opening of the note, whose
         // iRecibo is the RPS number 14.
         n.Emitir("3", TmodoEnvio::meLoteSincrono);
       },
       "<tem:LeRPSeGravaNota xmlns:tem=\"http://tempuri.org/\"><tNota><Nota><iRecibo>14</iRecibo>",
       [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().Emite; }, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    testnfse::AmbienteDialeto a(kSimple);
    a.nfse.Configuracoes().Geral().Emitente.WSUser = "usuario";
    a.nfse.Configuracoes().Geral().Emitente.WSSenha = "senha";
    // The period's reply as the answer of this operation.
    a.ResponderTexto(platform::ReplaceAll(
        testsupport::ReadFileBytes(testsupport::Fixture("nfse/simple/resposta-periodo.xml")), "ListarNotas", c.operacao));
    c.executar(a.nfse);
    const auto reqs = a.servico.Requisicoes();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find(c.corpo), std::string::npos) << reqs[0].body;
    const TNFSeWebserviceResponse& r = c.resposta(a.nfse);
    // Prints the first error's code and text when the call is not a success.
    EXPECT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao : "");
    EXPECT_EQ(a.nfse.NotasFiscais().Count(), c.notas);
  }
}

TEST(DialetoSimple, ConsultaPorRpsECancelamentoSemDados) {
  testnfse::AmbienteDialeto a(kSimple);
  // An empty RPS number gives X102. The cancellation with only a note number gives X112, and
  // neither request is sent.
  a.nfse.ConsultarNFSePorRps("", "E", "1");
  ASSERT_EQ(a.nfse.WebService().ConsultaNFSeporRps.Erros.Count(), 1);
  EXPECT_EQ(a.nfse.WebService().ConsultaNFSeporRps.Erros.Items(0).Codigo, "X102");
  TInfCancelamento c;
  c.NumeroNFSe = "501";
  a.nfse.CancelarNFSe(c);
  ASSERT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Count(), 1);
  EXPECT_EQ(a.nfse.WebService().CancelaNFSe.Erros.Items(0).Codigo, "X112");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// Every field of the note's table, its taker and its items.
TEST(LeitorSimple, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kSimple);
  a.Responder("resposta-periodo.xml");
  a.Consultar();
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 3);
  // Index 1 is the second note of the fixture, number 502.
  const TNFSe& n = a.nfse.NotasFiscais().Items(1).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  auto data = [](TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd hh:nn", d); };
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  const auto& i1 = n.Servico.ItemServico.Items(1);
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181"},
      {n.IdentificacaoRps.Numero, "12"},
      {data(n.dhRecebimento), "2024-03-05 08:00"},
      {n.Numero + "|" + n.SeriePrestacao + "|" + n.CodigoVerificacao, "502|E|CV502"},
      {data(n.DataEmissao) + "|" + data(n.Competencia), "2024-03-05 10:15|2024-03-05 10:15"},
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snCancelado), "1"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.ValorIss) + "|" + Dinheiro(v.BaseCalculo), "500.00|25.00|500.00"},
      {Dinheiro(v.AliquotaIr) + "|" + Dinheiro(v.ValorIr) + "|" + Dinheiro(v.ValorPis) + "|" + Dinheiro(v.ValorCofins) +
           "|" + Dinheiro(v.ValorInss) + "|" + Dinheiro(v.ValorCsll) + "|" + Dinheiro(v.RetencoesFederais),
       "1.50|7.50|3.25|15.00|0.00|5.00|30.75"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "500.00|500.00"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj + "|" + n.Tomador.RazaoSocial, "12345678909|Tomador 502"},
      {n.Tomador.Endereco.xMunicipio + "|" + n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.UF,
       "Balneário Camboriú|Rua 300, 45|SC"},
      {n.Tomador.Contato.Email, "tomador502@exemplo.com"},
      {std::to_string(n.Tomador.TomadorExterior == TnfseSimNao::snSim), "1"},
      {i0.ItemListaServico + "|" + Dinheiro(i0.ValorUnitario) + "|" + i0.Descricao, "07.02|100.00|Pintura\r\nfachada"},
      {Dinheiro(i0.Aliquota) + "|" + Dinheiro(i0.ValorISS) + "|" + Dinheiro(i0.ValorTotal) + "|" +
           Dinheiro(i0.Quantidade),
       "5.00|15.00|300.00|3.00"},
      {i1.ItemListaServico + "|" + Dinheiro(i1.Quantidade), "07.05|4.00"},
      {n.Servico.CodigoCnae, "8121400"},
      {n.OutrasInformacoes, "Obra 12\r\nbloco B"},
  };
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
  // "E" alone is a foreign taker; situation "3" is a substituted note.
  const TNFSe& t = a.nfse.NotasFiscais().Items(2).NFSe();
  EXPECT_EQ(t.Tomador.TomadorExterior, TnfseSimNao::snNao);
  EXPECT_EQ(t.SituacaoNfse, TStatusNFSe::snSubstituido);
}

TEST(DialetoSimple, TipoTributacaoRps) {
  testnfse::AmbienteDialeto a(kSimple);
  const IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = false;
  // The code "s" in lower case is accepted as Simples Nacional with ok true. An unknown "Z" falls
  // back to ttTribnoMun with ok false.
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "s"), TTipoTributacaoRPS::ttSimplesNacional);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToTipoTributacaoRPS(ok, "Z"), TTipoTributacaoRPS::ttTribnoMun);
  EXPECT_FALSE(ok);
  // A type with no code maps to an empty text, while ttExpServicos maps to "T".
  EXPECT_EQ(p.TipoTributacaoRPSToStr(TTipoTributacaoRPS::ttTribforaMunIsento), "");
  EXPECT_EQ(p.TipoTributacaoRPSToStr(TTipoTributacaoRPS::ttExpServicos), "T");
}

}  // namespace
}  // namespace nfse
