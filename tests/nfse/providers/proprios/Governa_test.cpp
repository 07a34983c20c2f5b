// Governa through the component against the fake service: the program's
// consults refused before anything is sent, the batch, the consult by RPS and
// the cancellation once each (the message escaped in "pArquivoXML", the
// answer escaped in the result element), the validation entries, and the
// reader over a note and over an RPS with every field of their tables.
#include <gtest/gtest.h>

#include <functional>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {
namespace proprios_Governa_test {

using testnfse::Desescapado;
using testnfse::Escapado;

// The SOAP namespace. Each operation name is appended to it to form the SOAPAction the fake is
// keyed by and that Unica checks. It is declared on both the request ("tem") and the fake reply.
const std::string kNs = "http://tempuri.org/";

// The case shared by the fixture and the harness tests. The 4 expected in tsVrsArq in kCabecalho
// matches the VersaoArquivo given in SecaoExtra.
const testnfse::TCasoDialeto kGoverna{
    .Pasta = "governa",
    .Provedor = "Governa",
    .Versao = "1.01",
    .Classe = "TVORuNFSeProviderGoverna",
    .SecaoExtra = "Params=VersaoArquivo:4|VersaoImpressao:5\n",
    .CertificadoCliente = false,
};

// Wraps an answer as the service sends it: the answer XML escaped once inside operacao+"Result",
// inside operacao+"Response" in kNs, in a SOAP 1.1 envelope. For example, "RecepcionarLoteRps"
// gives RecepcionarLoteRpsResponse/RecepcionarLoteRpsResult.
fakes::Reply Resposta(const std::string& operacao, const std::string& retorno) {
  return fakes::FakeNFSe::Soap11("<" + operacao + "Response xmlns=\"" + kNs + "\"><" + operacao + "Result>" +
                                 Escapado(retorno) + "</" + operacao + "Result></" + operacao + "Response>");
}

// The message a request carries, unescaped.
std::string Mensagem(const std::string& envelope) {
  // Finds the escaped payload between the pArquivoXML tags by plain text search; nested or
  // repeated tags are not considered.
  const auto i = envelope.find("<tem:pArquivoXML>");
  const auto f = envelope.find("</tem:pArquivoXML>");
  // If either tag is missing, the whole envelope comes back unchanged, so the test comparisons
  // fail showing the full body instead of a cut string.
  if (i == std::string::npos || f == std::string::npos) return envelope;
  // 17 is the length of "<tem:pArquivoXML>", so the substring starts right after the opening tag
  // and ends right before the closing one.
  const std::string m = envelope.substr(i + 17, f - i - 17);
  return Desescapado(m);
}

// The three elements that open each message. CHAVE-1 is the access key the fixture puts in
// WSChaveAcesso.
const std::string kCabecalho = "<tsCodCadBic>12345</tsCodCadBic><tsVrsArq>4</tsVrsArq><tsChvAcs>CHAVE-1</tsChvAcs>";

// The constructor turns off the consult after sending and after cancelling. Each operation then
// makes only the request Unica expects.
struct ProprioGoverna : ::testing::Test {
  ProprioGoverna() {
    a.nfse.Configuracoes().Geral().Emitente.WSChaveAcesso = "CHAVE-1";
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  }
  // Copies the recorded requests into reqs and checks that there is just one. It must carry
  // SOAPAction kNs+operacao, have the operation element whose pArquivoXML starts with an escaped
  // "<", and declare the tem namespace.
  const fakes::RequisicaoNFSe& Unica(const std::string& operacao) {
    reqs = a.servico.Requisicoes();
    EXPECT_EQ(reqs.size(), 1u);
    // With no request, a default one is appended so reqs[0] stays valid. The size check has
    // already recorded the failure.
    if (reqs.empty()) reqs.emplace_back();
    EXPECT_EQ(reqs[0].acao, kNs + operacao);
    EXPECT_NE(reqs[0].body.find("<tem:" + operacao + "><tem:pArquivoXML>&lt;"), std::string::npos) << reqs[0].body;
    EXPECT_NE(reqs[0].body.find("xmlns:tem=\"" + kNs + "\""), std::string::npos) << reqs[0].body;
    return reqs[0];
  }
  // Owns the copy that Unica returns a reference into, so the reference lives as long as the test.
  // A later Unica call replaces it.
  std::vector<fakes::RequisicaoNFSe> reqs;
  // Component plus fake service, built from kGoverna before the constructor body changes its
  // settings.
  testnfse::AmbienteDialeto a{kGoverna};
};

TEST(DialetoGoverna, ConsultasDoProgramaRecusadas) {
  using enum testnfse::TConsultaPrograma;
  // The four consults the harness expects this dialect to refuse.
  testnfse::TestarConsultasRecusadas(kGoverna, {Periodo, PrestadoPorNumero, ServicoTomado, TomadoPorTomador});
}

// Both versions resolve to the same provider class.
TEST(DialetoGoverna, ClasseEmQualquerVersao) {
  testnfse::TestarClassesPorVersao(kGoverna,
                                   {{"1.00", "TVORuNFSeProviderGoverna"}, {"1.01", "TVORuNFSeProviderGoverna"}});
}

// The batch: the company's three fields, then each RPS's "tcRps"; every
// entry of the answer becomes a summary, those not "V" errors too.
TEST_F(ProprioGoverna, EnvioDoLote) {
  // The batch holds RPS 15. The reply lists 15 accepted (V) and 16 refused (F), so both outcomes
  // come from one answer.
  a.nfse.NotasFiscais().New().NFSe().IdentificacaoRps.Numero = "15";
  a.servico.Responder("/ws", kNs + "RecepcionarLoteRps",
                      Resposta("RecepcionarLoteRps",
                               "<tcRetornoLoteRps><tcRetRps><tcInfRetRps><tsNumRps>15</tsNumRps><tsNumNot>501</tsNumNot>"
                               "<tsCodVer>ABC</tsCodVer><tsFlgRet>V</tsFlgRet><tsDesOco>Ok</tsDesOco></tcInfRetRps>"
                               "<tcInfRetRps><tsNumRps>16</tsNumRps><tsFlgRet>F</tsFlgRet><tsDesOco>Recusado"
                               "</tsDesOco></tcInfRetRps></tcRetRps></tcRetornoLoteRps>"));
  // Sends batch 7. With the settings above, this is the single RecepcionarLoteRps request.
  a.nfse.Emitir("7");
  const std::string m = Mensagem(Unica("RecepcionarLoteRps").body);
  // rfind at position 0 checks a prefix: root, header, then the first tcRps.
  EXPECT_EQ(m.rfind("<tcLoteRps>" + kCabecalho + "<tcRps>", 0), 0u) << m;
  EXPECT_TRUE(m.ends_with("</tcRps></tcLoteRps>")) << m;
  const auto& r = a.nfse.WebService().Emite;
  // Two entries give two summaries. Only the F entry becomes an error, coded by its flag and
  // described by tsDesOco.
  ASSERT_EQ(r.Resumos.Count(), 2);
  EXPECT_EQ(r.Resumos.Items(0).NumeroNota, "501");
  EXPECT_EQ(r.Resumos.Items(0).CodigoVerificacao, "ABC");
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "F|Recusado");
  // NumeroRps is 16, the RPS of the second entry. The refused entry leaves Sucesso false.
  EXPECT_EQ(r.NumeroRps, "16");
  EXPECT_FALSE(r.Sucesso);
}

TEST_F(ProprioGoverna, ConsultaPorRps) {
  a.servico.Responder("/ws", kNs + "RecepcionarConsultaRPS",
                      Resposta("RecepcionarConsultaRPS",
                               "<tcRetornoConsultaRPS><tcRetConsultaRPS><tcInfRetConsultaRPS><tsNumRps>15</tsNumRps>"
                               "<tsNumNot>501</tsNumNot><tsCodVer>ABC</tsCodVer><tsFlgRet>V</tsFlgRet><tsDesOco>Emitida"
                               "</tsDesOco></tcInfRetConsultaRPS></tcRetConsultaRPS></tcRetornoConsultaRPS>"));
  // The two empty arguments leave no trace in the message, which carries only tsNumRPS and
  // tsCodVer.
  a.nfse.ConsultarNFSePorRps("15", "", "", "ABC");
  EXPECT_EQ(Mensagem(Unica("RecepcionarConsultaRPS").body),
            "<tcConsultaRPS>" + kCabecalho +
                "<tcInfConsultaRPS><tsNumRPS>15</tsNumRPS><tsCodVer>ABC</tsCodVer></tcInfConsultaRPS></tcConsultaRPS>");
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  EXPECT_TRUE(r.Sucesso);
  // tsNumNot, tsCodVer, tsFlgRet and tsDesOco map to NumeroNota, CodigoVerificacao, Situacao and
  // DescSituacao.
  EXPECT_EQ(r.NumeroNota + "|" + r.CodigoVerificacao + "|" + r.Situacao + "|" + r.DescSituacao, "501|ABC|V|Emitida");
}

// The cancellation, and a validation entry that is not "V" as an error.
TEST_F(ProprioGoverna, CancelamentoEValidacao) {
  // The V entry adds nothing. The E entry becomes the only error, and it alone makes the
  // cancellation fail.
  a.servico.Responder("/ws", kNs + "RecepcionarLoteNotasCanceladas",
                      Resposta("RecepcionarLoteNotasCanceladas",
                               "<tcRetornoLoteCancelamento><tcValidaLoteCancelamento><tsFlgEtt>V</tsFlgEtt>"
                               "</tcValidaLoteCancelamento><tcValidaLoteCancelamento><tsFlgEtt>E</tsFlgEtt><tsDesOco>"
                               "Nota inexistente</tsDesOco></tcValidaLoteCancelamento></tcRetornoLoteCancelamento>"));
  // Only number, code and reason are set. They become tsNumNot, tsCodVer and tsDesMotCan under
  // tcNotCan/tcInfNotCan.
  TInfCancelamento c;
  c.NumeroNFSe = "501";
  c.CodVerificacao = "ABC";
  c.MotCancelamento = "Erro";
  a.nfse.CancelarNFSe(c);
  EXPECT_EQ(Mensagem(Unica("RecepcionarLoteNotasCanceladas").body),
            "<tcLoteCancelamento>" + kCabecalho +
                "<tcNotCan><tcInfNotCan><tsNumNot>501</tsNumNot><tsCodVer>ABC</tsCodVer><tsDesMotCan>Erro</tsDesMotCan>"
                "</tcInfNotCan></tcNotCan></tcLoteCancelamento>");
  const auto& r = a.nfse.WebService().CancelaNFSe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "E|Nota inexistente");
}

TEST(DialetoGoverna, RespostasInvalidas) {
  testnfse::TCasoDialeto c = kGoverna;
  // Points the harness's bad replies at the consult-by-RPS action. The first lambda runs the
  // consult, and the second picks the response checked.
  c.Acao = kNs + "RecepcionarConsultaRPS";
  testnfse::TestarRespostasInvalidas(
      c, {[](TVORuNFSe& n) { n.ConsultarNFSePorRps("15", "", "", "ABC"); },
          [](TVORuNFSe& n) -> const TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSeporRps; }});
}

// Loads a fixture from the governa folder and returns the last note, which is the one just read.
// The reference stays valid while a and its list are left unchanged.
const TNFSe& Ler(testnfse::AmbienteDialeto& a, const std::string& arquivo) {
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/governa/" + arquivo)),
                                       false);
  return a.nfse.NotasFiscais().Items(a.nfse.NotasFiscais().Count() - 1).NFSe();
}

// Money formatted by the harness with two decimals, e.g. 7.25 as "7.25". Dia renders a date so
// that 5 March 2024 compares as "2024-03-05".
std::string Num(double d) { return testnfse::Dinheiro(d); }
std::string Dia(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

// The reader over a note with every field of its table.
TEST(LeitorGoverna, NotaCampoACampo) {
  // Its own environment with no fixture settings, since reading sends no request.
  testnfse::AmbienteDialeto a(kGoverna);
  const TNFSe& n = Ler(a, "nota.xml");
  // In nota.xml, RetencoesFederais 10.00 equals Pis 1 + Cofins 2 + Inss 3 + Ir 4.
  const auto& v = n.Servico.Valores;
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  // Each pair joins several fields with "|" and compares the result as one string, so a failure
  // shows the whole group. The first pair turns tpXML into a word so it compares as text.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlNFSe ? "nfse" : "rps", "nfse"},
      {n.Numero + "|" + n.CodigoVerificacao + "|" + n.TipoRecolhimento + "|" + n.IdentificacaoRps.Numero,
       "501|ABC123|1|15"},
      {Dia(n.DataEmissao) + "|" + Dia(n.Competencia), "2024-03-05|2024-03-05"},
      {n.OutrasInformacoes, "linha 1\r\nlinha 2"},
      {p.RazaoSocial + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoEstadual + "|" +
           p.IdentificacaoPrestador.InscricaoMunicipal,
       "Prestadora Ltda|11222333000181|IE1|12345"},
      {p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" + p.Endereco.Complemento + "|" +
           p.Endereco.xMunicipio + "|" + p.Endereco.CEP + "|" + p.Endereco.UF,
       "Rua A|10|Centro|sala 2|Patos de Minas|38700000|MG"},
      {t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual,
       "Tomadora SA|33444555000166|IE2"},
      {t.Endereco.Endereco + "|" + t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.CEP + "|" +
           t.Endereco.UF,
       "Av B, 20|Praia|Araxá|38180000|MG"},
      {n.Servico.CodigoCnae + "|" + n.Servico.Discriminacao + "|" + n.Servico.Descricao,
       "4520001|Obra\r\ncivil|Serviço\r\ngeral"},
      {Num(v.ValorServicos) + "|" + Num(v.ValorPis) + "|" + Num(v.ValorCofins) + "|" + Num(v.ValorInss) + "|" +
           Num(v.ValorIr) + "|" + Num(v.RetencoesFederais) + "|" + Num(v.ValorTotalNotaFiscal) + "|" +
           Num(v.ValorLiquidoNfse),
       "150.00|1.00|2.00|3.00|4.00|10.00|150.00|150.00"},
      {i0.Descricao + "|" + Num(i0.Quantidade) + "|" + Num(i0.ValorUnitario) + "|" + Num(i0.ValorTotal),
       "Item\r\num|2.00|50.00|100.00"},
  };
  // The index in the message names the failing pair in campos.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

// The reader over an RPS with every field of its table.
TEST(LeitorGoverna, RpsCampoACampo) {
  testnfse::AmbienteDialeto a(kGoverna);
  // The same reader, over an RPS, must set tpXML to txmlRPS.
  const TNFSe& n = Ler(a, "rps.xml");
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i0 = n.Servico.ItemServico.Items(0);
  // The expected figures agree with each other. Base 145 = 150 − 5 unconditional discount, ISS 145
  // × 5% = 7.25, federal 15 = 1+2+3+4+5, and net 145 − 15 − 6 − 7.25 = 116.75. "11" joins two
  // booleans: exempt regime and withheld at source.
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.tpXML == TtpXML::txmlRPS ? "rps" : "nfse", "rps"},
      {n.IdentificacaoRps.Numero + "|" + n.CodigoVerificacao, "15|ABC123"},
      {t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual + "|" +
           t.IdentificacaoTomador.InscricaoMunicipal + "|" + t.RazaoSocial,
       "33444555000166|IE2|7788|Tomadora SA"},
      {t.Endereco.Endereco + "|" + t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" +
           t.Endereco.CEP + "|" + t.Contato.Email,
       "Av B|Praia|Araxá|MG|38180000|t@teste.br"},
      {n.Servico.CodigoTributacaoMunicipio + "|" + n.Servico.UFPrestacao + "|" + n.Servico.CodigoMunicipio,
       "0701|MG|3104007"},
      {Num(v.Aliquota) + "|" + Num(v.valorRepasse) + "|" + Num(v.ValorDeducoes) + "|" + Num(v.DescontoIncondicionado),
       "5.00|1.50|10.00|5.00"},
      {Num(v.ValorPis) + "|" + Num(v.ValorCofins) + "|" + Num(v.ValorInss) + "|" + Num(v.ValorIr) + "|" +
           Num(v.ValorCsll) + "|" + Num(v.RetencoesFederais),
       "1.00|2.00|3.00|4.00|5.00|15.00"},
      {Num(v.valorOutrasRetencoes) + "|" + v.DescricaoOutrasRetencoes, "6.00|Outras"},
      {std::to_string(n.RegRec == TRegRec::regIsento) + std::to_string(n.FrmRec == TFrmRec::frmRetidoNaFonte), "11"},
      {Dia(n.DataEmissao) + "|" + n.TipoRecolhimento + "|" + n.OutrasInformacoes, "2024-03-05|1|obs\r\nfinal"},
      {i0.Descricao + "|" + Num(i0.ValorUnitario) + "|" + Num(i0.Quantidade) + "|" + Num(i0.ValorTotal),
       "Obra\r\ncivil|100.00|1.00|100.00"},
      {Num(v.ValorServicos) + "|" + Num(v.BaseCalculo) + "|" + Num(v.ValorIss), "150.00|145.00|7.25"},
      {std::string(v.IssRetido == TnfseSituacaoTributaria::stRetencao ? "retido" : "normal") + "|" +
           Num(v.ValorIssRetido),
       "retido|7.25"},
      {Num(v.ValorLiquidoNfse) + "|" + Num(v.ValorTotalNotaFiscal), "116.75|145.00"},
  };
  // As in the note test, the index identifies the failing group.
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_Governa_test
}  // namespace
}  // namespace nfse
