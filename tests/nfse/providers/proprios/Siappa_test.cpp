/*
 * Checks the Siappa provider against the fake service. Each operation is a SOAP call to a
 * "<service>.Execute" element in the issqnwebev3v2 namespace. Its fields are prefixed by an
 * operation code: Ws_000 for the token, ws_001 for the issue, ws_002 for the cancellation and
 * ws_003 for the consult. Login fills the user, password and token that every request repeats.
 * Cancelar and ConsultarNota drive single operations, while Resposta and Credenciais build reply
 * bodies and expected request fragments. The shared harness checks operations, failures, versions
 * and secrets, and the remaining tests cover line breaks, the environment option, missing login
 * and the reader.
 */
#include "nfse/providers/proprios/Siappa.h"

#include <gtest/gtest.h>

#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {
namespace proprios_Siappa_test {

using testnfse::TConsultaPrograma;
using R = const TNFSeWebserviceResponse&;

// The action is empty: the replies below are registered with an empty action for "/ws".
const testnfse::TCasoDialeto kSiappa{
    .Pasta = "siappa",
    .Provedor = "Siappa",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderSiappa",
    .Acao = "",
};

// WSUser goes out as prest_insc_seq 55, WSSenha as prest_ws_senha, and WSChaveAutoriz as
// prest_ws_token TOKEN-1, as the expected fragments show.
void Login(TVORuNFSe& n) {
  auto& e = n.Configuracoes().Geral().Emitente;
  e.WSUser = "55";
  e.WSSenha = "segredo";
  e.WSChaveAutoriz = "TOKEN-1";
}

// The cancellation of note 3456, logged in.
void Cancelar(TVORuNFSe& n) {
  Login(n);
  // Turned off so that the cancellation is the only request, and is not followed by a consult.
  n.Configuracoes().Geral().ConsultaAposCancelar = false;
  TInfCancelamento c;
  // The date gives ano 2024 and mes 03 in the request. Here the month is zero-padded.
  c.DataEmissaoNFSe = platform::EncodeDate(2024, 3, 5);
  c.NumeroNFSe = "3456";
  c.CodServ = "0107";
  c.CodVerificacao = "VAL-77";
  n.CancelarNFSe(c);
}

// The consult of note 3456, logged in.
void ConsultarNota(TVORuNFSe& n) {
  Login(n);
  TInfConsultaNFSe c;
  c.tpConsulta = TtpConsulta::tcPorNumero;
  c.DataInicial = platform::EncodeDate(2024, 3, 5);
  c.NumeroIniNFSe = "3456";
  c.CodServ = "0107";
  c.CodVerificacao = "VAL-77";
  n.ConsultarNFSeGenerico(c);
}

// The reply puts AConteudo, on its own indented line, inside "AServico.ExecuteResponse". For
// example, Resposta("ws_gera_token", x) wraps x in ws_gera_token.ExecuteResponse.
std::string Resposta(const std::string& AServico, const std::string& AConteudo) {
  return "<" + AServico + ".ExecuteResponse xmlns=\"issqnwebev3v2\">\n  " + AConteudo + "\n</" + AServico +
         ".ExecuteResponse>";
}

// The three credential elements each operation repeats: insc_seq, CNPJ and password, each prefixed
// by ACodigo. The prefix's case must match exactly, as in "Ws_000" against "ws_003". The CNPJ
// comes from the harness's issuer settings.
std::string Credenciais(const std::string& ACodigo) {
  return "<" + ACodigo + "_in_prest_insc_seq>55</" + ACodigo + "_in_prest_insc_seq><" + ACodigo +
         "_in_prest_cnpj>11222333000181</" + ACodigo + "_in_prest_cnpj><" + ACodigo + "_in_prest_ws_senha>segredo</" +
         ACodigo + "_in_prest_ws_senha>";
}

TEST(DialetoSiappa, ConsultasRecusadas) {
  // Consults of the program that Siappa must refuse without sending anything.
  testnfse::TestarConsultasRecusadas(kSiappa, {TConsultaPrograma::Periodo, TConsultaPrograma::PrestadoPorNumero,
                                               TConsultaPrograma::ServicoTomado, TConsultaPrograma::TomadoPorTomador});
}

// The consult against a failing service: a SOAP fault, an error page, an
// empty body and a text that is not XML each end in error rows, no note.
TEST(DialetoSiappa, ServicoComFalha) {
  // Each failure kind is run through the consult of note 3456, and judged by the consult's
  // response.
  testnfse::TestarFalhas(kSiappa, {.Operacao = {.Executar = ConsultarNota,
                                                .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().ConsultaNFSe; }}});
}

TEST(DialetoSiappa, ClassePorVersao) {
  // Both versions build the same provider class.
  testnfse::TestarClassesPorVersao(kSiappa, {{"1.00", "TVORuNFSeProviderSiappa"}, {"2.02", "TVORuNFSeProviderSiappa"}});
}

TEST(DialetoSiappa, Operacoes) {
  const std::string nota = testsupport::ReadFileBytes(testsupport::Fixture("nfse/siappa/nota.xml"));
  testnfse::TestarOperacoes(
      kSiappa,
      {{.Nome = "token",
        .Trechos = {"<ws_gera_token.Execute xmlns=\"issqnwebev3v2\">" + Credenciais("Ws_000") +
                    "<Ws_000_in_opc_execucao>D</Ws_000_in_opc_execucao></ws_gera_token.Execute>"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              n.GerarToken();
            },
        .RespostaDe = [](TVORuNFSe& n) -> R { return n.WebService().GerarToken; },
        .Retorno = Resposta("ws_gera_token",
                            "<Ws_000_out_token>TOK-9</Ws_000_out_token>"
                            "<Ws_000_out_data_expiracao>20/03/2024 18:30</Ws_000_out_data_expiracao>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().GerarToken;
              EXPECT_TRUE(r.Sucesso);
              EXPECT_EQ(n.WebService().GerarToken.Token, "TOK-9");
              // The expiry "20/03/2024 18:30" is read day first, with the seconds missing taken as
              // zero.
              EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.WebService().GerarToken.DataExpiracao),
                        "2024-03-20 18:30:00");
            }},
       {.Metodo = nfse::TMetodo::tmConsultarNFSe,
        .Nome = "consulta",
        .Trechos = {"<ws_consulta_nfse_token.Execute xmlns=\"issqnwebev3v2\"><Sdt_ws_003_in_cons_nfse_token>" +
                    Credenciais("ws_003") +
                    "<ws_003_in_prest_ws_token>TOKEN-1</ws_003_in_prest_ws_token><ws_003_in_nfse_ano>2024"
                    "</ws_003_in_nfse_ano><ws_003_in_nfse_mes>03</ws_003_in_nfse_mes><ws_003_in_nfse_numero>3456"
                    "</ws_003_in_nfse_numero><ws_003_in_nfse_cod_especie>10</ws_003_in_nfse_cod_especie>"
                    "<ws_003_in_nfse_cod_atividade>0107</ws_003_in_nfse_cod_atividade><ws_003_in_nfse_cod_validacao>"
                    "VAL-77</ws_003_in_nfse_cod_validacao><ws_003_in_nfse_opcao_envio_e_mail>N"
                    "</ws_003_in_nfse_opcao_envio_e_mail><ws_003_in_opcao_execucao>D</ws_003_in_opcao_execucao>"
                    "</Sdt_ws_003_in_cons_nfse_token></ws_consulta_nfse_token.Execute>"},
        .Executar = ConsultarNota,
        .Retorno = Resposta("ws_consulta_nfse_token",
                            "<Sdt_ws_003_out_cons_nfse_token><ws_003_out_status_retorno>S</ws_003_out_status_retorno>"
                            "<ws_003_out_nfse_numero>3456</ws_003_out_nfse_numero><ws_003_out_nfse_data_hora>"
                            "05/03/2024 14:30:15</ws_003_out_nfse_data_hora><ws_003_out_nfse_url_emissao>"
                            "https://x.teste/n?a=1&amp;amp;b=2</ws_003_out_nfse_url_emissao>"
                            "<ws_003_out_nfse_cod_validacao>VAL-77</ws_003_out_nfse_cod_validacao>"
                            "<ws_003_out_msg_retorno>A nfs-e de teste está cancelada</ws_003_out_msg_retorno>"
                            "</Sdt_ws_003_out_cons_nfse_token>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().ConsultaNFSe;
              EXPECT_TRUE(r.Sucesso);
              EXPECT_EQ(r.NumeroNota + "|" + r.Link, "3456|https://x.teste/n?a=1&b=2");
              EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", r.Data), "2024-03-05 14:30:15");
              ASSERT_EQ(n.NotasFiscais().Count(), 1);
              const TNFSe& nfse = n.NotasFiscais().Items(0).NFSe();
              EXPECT_EQ(nfse.Numero + "|" + nfse.CodigoVerificacao + "|" + nfse.Link,
                        "3456|VAL-77|https://x.teste/n?a=1&b=2");
              // The reply's status is "S" and its only sign of cancellation is the message text.
              // Yet the note must end up cancelled while Sucesso stays true.
              EXPECT_EQ(nfse.SituacaoNfse, TStatusNFSe::snCancelado);
            }},
       {.Metodo = nfse::TMetodo::tmCancelarNFSe,
        .Nome = "cancelamento",
        .Trechos = {"<ws_cancela_nfse_token.Execute xmlns=\"issqnwebev3v2\"><Sdt_ws_002_in_canc_nfse_token>" +
                    Credenciais("ws_002") +
                    "<ws_002_in_prest_ws_token>TOKEN-1</ws_002_in_prest_ws_token>"
                    "<ws_002_in_nfse_ano>2024</ws_002_in_nfse_ano><ws_002_in_nfse_mes>03</ws_002_in_nfse_mes>"},
        .Executar = Cancelar,
        .Retorno = Resposta("ws_cancela_nfse_token",
                            "<Sdt_ws_002_out_canc_nfse_token><ws_002_out_status_retorno>S</ws_002_out_status_retorno>"
                            "<ws_002_out_msg_retorno>Cancelada</ws_002_out_msg_retorno>"
                            "</Sdt_ws_002_out_canc_nfse_token>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().CancelaNFSe;
              EXPECT_TRUE(r.Sucesso);
              const auto& c = n.WebService().CancelaNFSe.RetCancelamento;
              EXPECT_EQ(c.MsgCanc, "Cancelada");
              // The reply carries no date, so DataHora is compared to today in whole days.
              EXPECT_EQ(static_cast<int>(c.DataHora), static_cast<int>(platform::Date()));
            }},
       {.Nome = "emissão",
        .Trechos = {"<ws_gera_nfse_token.Execute xmlns=\"issqnwebev3v2\"><Sdt_ws_001_in_gera_nfse_token>"},
        .Executar =
            [](TVORuNFSe& n) {
              Login(n);
              TNotaFiscal& nota = n.NotasFiscais().New();
              nota.NFSe().IdentificacaoRps.Numero = "8";
              nota.NFSe().Servico.Discriminacao = "Linha 1\r\nLinha 2";
              // A batch "4" with one RPS sent synchronously.
              n.Emitir("4", TmodoEnvio::meLoteSincrono);
            },
        .Retorno = Resposta("ws_gera_nfse_token",
                            "<Sdt_ws_001_out_gera_nfse_token><ws_001_out_status_retorno>N</ws_001_out_status_retorno>"
                            "<ws_001_out_codigo_retorno>E45</ws_001_out_codigo_retorno><ws_001_out_msg_retorno>"
                            "Atividade inválida</ws_001_out_msg_retorno><ws_001_out_nfse_numero>3457"
                            "</ws_001_out_nfse_numero><ws_001_out_nfse_data_hora></ws_001_out_nfse_data_hora>"
                            "</Sdt_ws_001_out_gera_nfse_token>"),
        .Verificar =
            [](TVORuNFSe& n) {
              R r = n.WebService().Emite;
              EXPECT_FALSE(r.Sucesso);
              ASSERT_EQ(r.Erros.Count(), 1);
              EXPECT_EQ(r.Erros.Items(0).Codigo + "|" + r.Erros.Items(0).Descricao, "E45|Atividade inválida");
              EXPECT_EQ(r.NumeroNota, "3457");
              EXPECT_EQ(r.Data, 0);
            }}});
}

// A line break of the RPS travels as "&#10;".
TEST(DialetoSiappa, QuebrasDeLinhaDoRps) {
  testnfse::AmbienteDialeto a(kSiappa);
  Login(a.nfse);
  // An empty reply: only the body sent is inspected.
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  nota.NFSe().IdentificacaoRps.Numero = "9";
  nota.NFSe().Servico.Discriminacao = "Linha 1\r\nLinha 2\rLinha 3";
  a.nfse.Emitir("4", TmodoEnvio::meLoteSincrono);
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  // Both CR LF and a lone CR become one "&#10;", so the three lines keep exactly two breaks.
  EXPECT_NE(reqs[0].body.find("Linha 1&#10;Linha 2&#10;Linha 3"), std::string::npos) << reqs[0].body;
}

// The password and the token go in every request but into no saved file.
TEST(DialetoSiappa, SegredosForaDosArquivosSalvos) {
  // The cancellation sends both secrets. The markers are wrapped in ">" and "<" so that they match
  // only whole element contents.
  testnfse::TestarSegredosForaDosArquivos(
      kSiappa,
      [](testnfse::AmbienteDialeto& a) { Cancelar(a.nfse); },
      {">segredo<", ">TOKEN-1<"});
}

// The run's option follows the environment of the moment, not the one the
// provider was made in: "T" for tests, "D" in production.
TEST(DialetoSiappa, AmbienteDoMomento) {
  testnfse::AmbienteDialeto a(kSiappa);
  Login(a.nfse);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  // The environment changes after the provider exists. The first token request must say "T" and
  // the second "D".
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.nfse.GerarToken();
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taProducao);
  a.nfse.GerarToken();
  const auto reqs = a.servico.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_NE(reqs[0].body.find("<Ws_000_in_opc_execucao>T</Ws_000_in_opc_execucao>"), std::string::npos) << reqs[0].body;
  EXPECT_NE(reqs[1].body.find("<Ws_000_in_opc_execucao>D</Ws_000_in_opc_execucao>"), std::string::npos) << reqs[1].body;
}

TEST(DialetoSiappa, PedidosIncompletos) {
  testnfse::AmbienteDialeto a(kSiappa);
  // Without Login, the consult by number fails with X115 and the token with X119. The empty
  // request list shows both fail locally.
  a.nfse.ConsultarNFSePorNumero("3456");
  EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, "X115");
  a.nfse.GerarToken();
  EXPECT_EQ(a.nfse.WebService().GerarToken.Erros.Items(0).Codigo, "X119");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(LeitorSiappa, NotaCampoACampo) {
  testnfse::AmbienteDialeto a(kSiappa);
  a.nfse.NotasFiscais().LoadFromString(testsupport::ReadFileBytes(testsupport::Fixture("nfse/siappa/nota.xml")),
                                       false);
  // Items(0) is read without checking Count, so the fixture must yield at least one note.
  const TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  const auto& v = n.Servico.Valores;
  using testnfse::Dinheiro;
  const std::vector<std::pair<std::string, std::string>> campos{
      {n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181"},
      {platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.DataEmissao) + "|" +
           platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", n.Competencia),
       "2024-03-05 14:30:15|2024-03-05 14:30:15"},
      {n.Numero + "|" + n.SeriePrestacao + "|" + n.CodigoVerificacao, "3456|U|VAL-77"},
      {std::to_string(n.SituacaoNfse == TStatusNFSe::snCancelado), "1"},
      {n.Tomador.IdentificacaoTomador.CpfCnpj + "|" + n.Tomador.RazaoSocial, "33444555000166|Cliente Siappa"},
      {n.Tomador.Endereco.TipoLogradouro + "|" + n.Tomador.Endereco.Endereco + "|" + n.Tomador.Endereco.Numero + "|" +
           n.Tomador.Endereco.Complemento + "|" + n.Tomador.Endereco.Bairro + "|" + n.Tomador.Endereco.CEP + "|" +
           n.Tomador.Endereco.xMunicipio + "|" + n.Tomador.Endereco.UF + "|" + n.Tomador.Endereco.xPais,
       "Rua|das Palmeiras|12|casa|Vila Nova|13295000|Itupeva|SP|Brasil"},
      {n.Servico.Discriminacao, "Manutenção\r\nPeças"},
      {Dinheiro(v.ValorServicos) + "|" + Dinheiro(v.ValorIss) + "|" + Dinheiro(v.BaseCalculo) + "|" +
           Dinheiro(v.Aliquota),
       "800.00|24.00|800.00|3.00"},
      {Dinheiro(v.ValorLiquidoNfse) + "|" + Dinheiro(v.ValorTotalNotaFiscal), "800.00|800.00"},
      {n.OutrasInformacoes, "Veja http://nfse.itupeva.teste/n?x=1 \r\nobrigado"},
      {n.Link, "http://nfse.itupeva.teste/n?x=1"},
  };
  for (std::size_t i = 0; i < campos.size(); ++i) EXPECT_EQ(campos[i].first, campos[i].second) << "campo " << i;
}

}  // namespace proprios_Siappa_test
}  // namespace
}  // namespace nfse
