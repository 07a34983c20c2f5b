// The JSON dialect of Bauhaus and XTRTecnologia (and the note format of
// eISS) through the component against the fake service: the program's
// consults refused, every operation once (verb, address with its query,
// content type, body, the authorization key as the raw "Authorization"),
// the forms of the replies (the service's error objects, a note issued in
// the test environment, a reply that is not JSON) and the reader over a
// note and an RPS with every member of its table.
#include <gtest/gtest.h>

#include "nfse/framework/Conversao.h"
#include "nfse/providers/proprios/Bauhaus.h"
#include "nfse/providers/proprios/XTRTecnologia.h"
#include "nfse/providers/proprios/eISS.h"
#include "nfse/support/ProvedoresProprios.h"

namespace {

using namespace testnfse;
using fakes::FakeNFSe;

const TCasoDialeto kBauhaus{.Pasta = "dadosnfse", .Provedor = "Bauhaus", .Versao = "1.00",
                            .Classe = "TVORuNFSeProviderBauhaus", .CertificadoCliente = false};
const TCasoDialeto kXTR{.Pasta = "dadosnfse", .Provedor = "XTRTecnologia", .Versao = "1.00",
                        .Classe = "TVORuNFSeProviderXTRTecnologia", .CertificadoCliente = false};

// Each dialect runs the shared check that the program's consults are refused.
TEST(DialetoBauhaus, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kBauhaus); }
TEST(DialetoXTRTecnologia, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kXTR); }

const std::string kNotaConsultada =
    R"({"DadosNfse":{"NumeroNfse":"15","CodigoValidacao":"CV-15","LinkNfse":"https://n.gov.br/?n=15&amp;c=CV-15",)"
    R"("DataEmissao":"2024-03-05T10:20:30","SituacaoNfse":"2","Cancelamento":{"Data":"2024-03-06T00:00:00"},)"
    R"("Rps":{"Numero":"77","Serie":"A"}}})";

// Each helper performs one operation and returns the WebService slot that operation fills, so a
// table row can name it as RespostaDe. The consult by RPS passes number 77, series "A" and type
// "1", yet the target it is checked against carries only NumeroRps in the query.
const nfse::TNFSeWebserviceResponse& ConsultaPorNumero(nfse::TVORuNFSe& n) {
  n.ConsultarNFSePorNumero("15");
  return n.WebService().ConsultaNFSe;
}
const nfse::TNFSeWebserviceResponse& ConsultaPorRps(nfse::TVORuNFSe& n) {
  n.ConsultarNFSePorRps("77", "A", "1");
  return n.WebService().ConsultaNFSeporRps;
}
const nfse::TNFSeWebserviceResponse& Emissao(nfse::TVORuNFSe& n) {
  n.Emitir("1", nfse::TmodoEnvio::meUnitario);
  return n.WebService().Emite;
}
// The motive holds quotes on purpose: the expected cancellation body shows them escaped as \"
// inside the JSON string.
const nfse::TNFSeWebserviceResponse& Cancela(nfse::TVORuNFSe& n) {
  nfse::TInfCancelamento c = Cancelamento("15", "Erro \"no\" valor");
  n.CancelarNFSe(c);
  return n.WebService().CancelaNFSe;
}

// The key set here must come back verbatim as the request's authorization, which the first row
// checks. ComNota also creates a note from JSON, and that same text is the body the emission rows
// expect to be posted.
void ComChave(AmbienteDialeto& a) { a.nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "CHAVE-123"; }
void ComNota(AmbienteDialeto& a) {
  ComChave(a);
  NovaNota(a.nfse, R"({"DadosNota":{"Rps":{"Numero":"77"}}})");
}

// The operations the two providers share, each with the dialect's error
// reply (AErro) and the row it gives (AErroLido).
std::vector<TOperacaoDialeto> OperacoesComuns(const std::string& AErro, const std::string& AErroLido) {
  // Rows that set Pedidos = 0 and no path or reply are the cases refused locally, before any
  // request is sent. Every other row states the verb, the target with its query, the content type
  // and, for POSTs, the exact body.
  return {
      {.Nome = "consulta por número",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorNumero,
       .Preparar = ComChave,
       .RespostaHttp = FakeNFSe::Json(kNotaConsultada),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroNfse=15",
       .TipoConteudo = "application/json",
       .Conferir =
           [](AmbienteDialeto& a, const nfse::TNFSeWebserviceResponse& r) {
             // The key appears raw in the Authorization header, with no scheme prefix added.
             EXPECT_EQ(a.servico.Requisicoes().back().authorization, "CHAVE-123");
             EXPECT_EQ(r.NumeroNota, "15");
             EXPECT_EQ(r.SerieNota, "A");
             EXPECT_EQ(r.Link, "https://n.gov.br/?n=15&c=CV-15");
             EXPECT_EQ(r.Protocolo, "CV-15");
             EXPECT_EQ(r.Situacao, "2");
             EXPECT_EQ(r.DescSituacao, "Cancelada");
             EXPECT_EQ(r.Data, platform::EncodeDateTime(2024, 3, 5, 10, 20, 30));
             EXPECT_EQ(r.DataCanc, platform::EncodeDate(2024, 3, 6));
             // A successful consult by number also leaves one note in the list, numbered from the
             // reply, and writes exactly one file under the note folder.
             ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
             EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "15");
             EXPECT_EQ(ArquivosAbaixo(a.pastaNFSe).size(), 1u);
           }},
      {.Nome = "consulta por RPS",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorRps,
       .Preparar = ComChave,
       .RespostaHttp = FakeNFSe::Json(R"({"DadosNfse":{"NumeroNfse":"15","SituacaoNfse":"1"}})"),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroRps=77",
       .TipoConteudo = "application/json",
       .Conferir = [](AmbienteDialeto&,
                      const nfse::TNFSeWebserviceResponse& r) { EXPECT_EQ(r.DescSituacao, "Normal"); }},
      {.Nome = "consulta: erro do serviço",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorNumero,
       .RespostaHttp = FakeNFSe::Json(AErro),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroNfse=15",
       .TipoConteudo = "application/json",
       .Erros = {AErroLido}},
      {.Nome = "consulta: resposta que não é JSON",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorNumero,
       .RespostaHttp = fakes::Reply::Ok("Serviço indisponível", "text/plain"),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroNfse=15",
       .TipoConteudo = "application/json",
       .Erros = {"X999: Erro de Conexão: *"}},
      {.Nome = "consulta: vazia",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorNumero,
       .RespostaHttp = FakeNFSe::Vazia(),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroNfse=15",
       .TipoConteudo = "application/json",
       .Erros = {"X999: Erro de Conexão: *"}},
      {.Nome = "consulta: o serviço recusa (HTTP 401)",
       .Caminho = "/ws",
       .RespostaDe = ConsultaPorNumero,
       .RespostaHttp = FakeNFSe::Json(R"({"erro":"chave inválida"})", 401),
       .MetodoHttp = "GET",
       .Alvo = "/ws?NumeroNfse=15",
       .TipoConteudo = "application/json",
       .Erros = {"X999: Erro de Conexão: *"}},
      {.Nome = "consulta sem número",
       .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
         // An empty number stops the consult with X108, and no request reaches the service.
         n.ConsultarNFSePorNumero("");
         return n.WebService().ConsultaNFSe;
       },
       .Erros = {"X108: Número da NFSe não informado."},
       .Pedidos = 0},
      {.Nome = "emissão",
       .Caminho = "/ws",
       .RespostaDe = Emissao,
       .Preparar = ComNota,
       .RespostaHttp = FakeNFSe::Json(R"({"DadosNfse":{"Numero":"16","Mensagem":"Nota emitida"}})"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/json",
       .Corpo = R"({"DadosNota":{"Rps":{"Numero":"77"}}})",
       .Conferir =
           [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
             // The number is read through the emission response's own type rather than the base
             // reference.
             EXPECT_EQ(static_cast<const nfse::TNFSeEmiteResponse&>(r).NumeroNota, "16");
           }},
      {.Nome = "emissão no ambiente de teste",
       .Caminho = "/ws",
       .RespostaDe = Emissao,
       .Preparar = ComNota,
       .RespostaHttp = FakeNFSe::Json(R"({"DadosNfse":{"Numero":"16","Mensagem":"NOTA EM AMBIENTE DE TESTE"}})"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/json",
       .Corpo = R"({"DadosNota":{"Rps":{"Numero":"77"}}})",
       .Erros = {"X999: NOTA EM AMBIENTE DE TESTE"},
       .Conferir =
           [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
             // When the reply's message marks the test environment, the number stays empty even
             // though the reply holds one, and the message becomes an X999 error alongside the
             // warning set in DescSituacao.
             EXPECT_TRUE(r.NumeroNota.empty());
             EXPECT_EQ(r.DescSituacao, "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.");
           }},
      {.Nome = "cancelamento",
       .Caminho = "/ws",
       .RespostaDe = Cancela,
       .Preparar = ComChave,
       .RespostaHttp = FakeNFSe::Json(R"({"DadosNfse":{"Numero":"15","DataCancelamento":"2024-03-07"}})"),
       .MetodoHttp = "POST",
       .Alvo = "/ws",
       .TipoConteudo = "application/json",
       .Corpo = R"({"DadosNota":{"Numero":15,"Cancelamento":{"Motivo":"Erro \"no\" valor"},)"
                R"("Prestador":{"InscricaoMunicipal":12345}}})",
       .Conferir =
           [](AmbienteDialeto&, const nfse::TNFSeWebserviceResponse& r) {
             // The date-only DataCancelamento "2024-03-07" is read as midnight of that day.
             EXPECT_EQ(r.NumeroNota, "15");
             EXPECT_EQ(r.DataCanc, platform::EncodeDate(2024, 3, 7));
           }},
      {.Nome = "cancelamento sem motivo",
       .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
         // An empty motive stops the cancellation with X110, and no request is sent.
         nfse::TInfCancelamento c = Cancelamento("15", "");
         n.CancelarNFSe(c);
         return n.WebService().CancelaNFSe;
       },
       .Erros = {"X110: Motivo do Cancelamento não informado."},
       .Pedidos = 0},
  };
}

TEST(DialetoBauhaus, Operacoes) {
  // Worked example of the code rule: in "ERR00123", characters 6 to 8 (counting from 1) are "123".
  // The row's text is the Message, then a line break, then MessageDev with its trailing space
  // trimmed.
  auto ops = OperacoesComuns(
      R"({"Message":{"Code":"ERR00123","Message":"Falhou","MessageDev":"dev ","Detail":"d","DetailDev":"dd",)"
      R"("DetailError":["primeiro","segundo"]}})",
      "123: Falhou\rdev");
  // Only Bauhaus has this row. Its body carries the replaced note as Numero 15 and the new one as
  // Substituta 16, both as JSON numbers, next to the motive.
  ops.push_back({.Nome = "substituição",
                 .Caminho = "/ws",
                 .RespostaDe = [](nfse::TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
                   nfse::TInfCancelamento c = Cancelamento("15", "Troca", "1");
                   c.NumeroNFSeSubst = "16";
                   n.SubstituirNFSe(c);
                   return n.WebService().SubstituiNFSe;
                 },
                 .Preparar = ComNota,
                 .RespostaHttp = FakeNFSe::Json(R"({"DadosNfse":{"Numero":"16"}})"),
                 .MetodoHttp = "POST",
                 .Alvo = "/ws",
                 .TipoConteudo = "application/json",
                 .Corpo = R"({"DadosNota":{"Numero":15,"Substituta":16,"Cancelamento":{"Motivo":"Troca"},)"
                          R"("Prestador":{"InscricaoMunicipal":12345}}})"});
  TestarOperacoes(ComRps<nfse::TVORuNFSeProviderBauhaus>(kBauhaus), ops);
}

// The "Message" object: the code at characters 6 to 8, the details last
// first; a short code gives none.
TEST(DialetoBauhaus, ObjetoMessage) {
  // "ERR0" is shorter than the code's position, so no code is taken. The correction is Detail,
  // then an empty segment, then the DetailError entries from last to first, each after a "\r".
  AmbienteDialeto a(kBauhaus);
  a.servico.Responder("/ws", "",
                      FakeNFSe::Json(R"({"Message":{"Code":"ERR0","Message":"M","Detail":"D",)"
                                     R"("DetailError":["a","b"]}})"));
  a.nfse.ConsultarNFSePorNumero("15");
  const auto& e = a.nfse.WebService().ConsultaNFSe.Erros;
  ASSERT_EQ(e.Count(), 1);
  EXPECT_EQ(e.Items(0).Codigo, "");
  EXPECT_EQ(e.Items(0).Descricao, "M");
  EXPECT_EQ(e.Items(0).Correcao, "D\r\rb\ra");
}

TEST(DialetoXTRTecnologia, Operacoes) {
  TestarOperacoes(
      ComRps<nfse::TVORuNFSeProviderXTRTecnologia>(kXTR),
      OperacoesComuns(R"({"message":"  E12 ","dados":" Nota não encontrada  "})", "E12: Nota não encontrada"));
  // No substitution: the client offers none.
  AmbienteDialeto a(kXTR);
  // An XTR substitution ends unsuccessful without sending any request.
  NovaNota(a.nfse, "{}");
  nfse::TInfCancelamento c = Cancelamento("15", "Troca", "1");
  c.NumeroNFSeSubst = "16";
  a.nfse.SubstituirNFSe(c);
  EXPECT_FALSE(a.nfse.WebService().SubstituiNFSe.Sucesso);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

TEST(DialetoXTRTecnologia, TipoTributacao) {
  AmbienteDialeto a(kXTR);
  const auto p = a.nfse.Provider();
  bool ok = true;
  // A known code maps and leaves ok true. The unknown "9" falls back to ttTribnoMun and sets ok to
  // false.
  EXPECT_EQ(p->StrToTipoTributacaoRPS(ok, "3"), nfse::TTipoTributacaoRPS::ttTribnoMunIsento);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p->StrToTipoTributacaoRPS(ok, "9"), nfse::TTipoTributacaoRPS::ttTribnoMun);
  EXPECT_FALSE(ok);
  // The reverse mapping is checked for one value only.
  EXPECT_EQ(p->TipoTributacaoRPSToStr(nfse::TTipoTributacaoRPS::ttTribforaMunIsento), "4");
}

// ---- Reader --------------------------------------------------------------------------------------------

struct LeitorJson {
  // These are the dialect case and whether reading the RPS should fill the service item's
  // description.
  TCasoDialeto caso;
  bool descreveItem;  // the RPS's service item gets its description
};

// The suite is instantiated below for Bauhaus, XTR and eISS, all reading the same JSON fixtures.
class LeitorDadosNfse : public ::testing::TestWithParam<LeitorJson> {};

TEST_P(LeitorDadosNfse, NotaComTodosOsMembros) {
  AmbienteDialeto a(GetParam().caso);
  // The fixture is a note, so the note read from it must be typed txmlNFSe.
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("dadosnfse/nota.json"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlNFSe);
  EXPECT_EQ(n.Servico.CodigoMunicipio, "9999101");
  EXPECT_EQ(n.Numero, "2024000015");
  EXPECT_EQ(n.CodigoVerificacao, "BH-9F2C");
  EXPECT_EQ(n.Link, "https://nfse.exemplo.gov.br/nota?n=15&c=BH-9F2C");
  EXPECT_EQ(n.SeriePrestacao, "A");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDateTime(2024, 3, 5, 14, 30, 0));
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 1));
  // The numeric situation and the status enum are both expected to show a cancelled note.
  EXPECT_EQ(n.Situacao, -2);
  EXPECT_EQ(n.SituacaoNfse, nfse::TStatusNFSe::snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Emitida em duplicidade");
  EXPECT_EQ(n.OutrasInformacoes, "Pedido 4411\r\nEntrega em marco");
  const auto& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, nfse::TnfseSituacaoTributaria::stNormal);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 50);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.OutrasRetencoes, 2);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 20);
  EXPECT_DOUBLE_EQ(v.DescontoCondicionado, 5);
  // The fixture's figures agree with one another: 930 = 1000 − 50 − 20, 23.25 is 2.5% of 930, 72.5
  // is the sum of the five federal withholdings, and 975 = 1000 − 20 − 5.
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 930);
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(v.ValorIss, 23.25);
  EXPECT_DOUBLE_EQ(v.ValorTotalTributos, 95.75);
  EXPECT_DOUBLE_EQ(n.ValorCredito, 1.25);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 852.5);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 975);
  const auto& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_EQ(p.NomeFantasia, "Teste");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(p.Endereco.Endereco, "Rua das Flores");
  EXPECT_EQ(p.Endereco.Numero, "100");
  EXPECT_EQ(p.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(p.Endereco.Bairro, "Centro");
  EXPECT_EQ(p.Endereco.CodigoMunicipio, "9999101");
  EXPECT_EQ(p.Endereco.xMunicipio, "Cidade Teste");
  EXPECT_EQ(p.Endereco.UF, "SP");
  EXPECT_EQ(p.Endereco.CEP, "01001000");
  EXPECT_EQ(p.Contato.Telefone, "1133334444");
  EXPECT_EQ(p.Contato.Email, "contato@teste.com.br");
  const auto& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora Sao Joao S/A");
  EXPECT_EQ(t.NomeFantasia, "Tomadora");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "00222333000181");
  EXPECT_EQ(t.IdentificacaoTomador.Tipo, nfse::TTipoPessoa::tpPJdoMunicipio);
  EXPECT_EQ(t.Endereco.Endereco, "Avenida Central");
  EXPECT_EQ(t.Endereco.Numero, "2000");
  EXPECT_EQ(t.Endereco.Complemento, "Bloco B");
  EXPECT_EQ(t.Endereco.Bairro, "Jardim");
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "9999101");
  EXPECT_EQ(t.Endereco.CEP, "01002000");
  EXPECT_EQ(t.Contato.Telefone, "1155556666");
  EXPECT_EQ(t.Contato.Email, "fiscal@tomadora.com.br");
  EXPECT_EQ(n.DataEmissaoRps, platform::EncodeDate(2024, 3, 4));
  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A");
  const auto& itens = n.Servico.ItemServico;
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Items(0).Unidade, "UN");
  EXPECT_EQ(itens.Items(0).Descricao, "Consultoria\r\nfiscal");
  EXPECT_DOUBLE_EQ(itens.Items(0).Quantidade, 2);
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorUnitario, 300.1235);
  // The item total is twice the four-decimal unit price, 2 × 300.1235 = 600.247, with no rounding
  // to cents.
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorTotal, 600.247);
  EXPECT_DOUBLE_EQ(itens.Items(1).ValorTotal, 399.4);
}

TEST_P(LeitorDadosNfse, RpsComTodosOsMembros) {
  AmbienteDialeto a(GetParam().caso);
  a.nfse.NotasFiscais().LoadFromString(FixtureNFSe("dadosnfse/rps.json"), false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  const nfse::TNFSe& n = a.nfse.NotasFiscais().Items(0).NFSe();
  // The RPS fixture must read as txmlRPS, not as a note.
  EXPECT_EQ(n.tpXML, nfse::TtpXML::txmlRPS);
  EXPECT_EQ(nfse::NaturezaOperacaoToStr(n.NaturezaOperacao), "2");
  EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "0107");
  EXPECT_EQ(n.Servico.CodigoCnae, "6201501");
  EXPECT_EQ(n.Servico.ItemListaServico, "01.07");
  // Only dialects with descreveItem set (Bauhaus and eISS) fill the item description. For XTR it
  // stays empty. The streamed value is shown when the check fails.
  EXPECT_EQ(n.Servico.xItemListaServico.empty(), !GetParam().descreveItem) << n.Servico.xItemListaServico;
  EXPECT_EQ(n.OutrasInformacoes, "Sem observacao");
  // No "IssRetido" beside the values: retained.
  EXPECT_EQ(n.Servico.Valores.IssRetido, nfse::TnfseSituacaoTributaria::stRetencao);
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorLiquidoNfse, 500);
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  // The RPS gives only the provider's municipal registration, so the provider's name stays empty.
  EXPECT_TRUE(n.Prestador.RazaoSocial.empty());
  EXPECT_EQ(n.Tomador.RazaoSocial, "Jose da Silva");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "00123456789");
  // An 11-digit CpfCnpj on the taker goes with a person type of tpPF.
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, nfse::TTipoPessoa::tpPF);
  EXPECT_EQ(n.IdentificacaoRps.Numero, "78");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "B");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.ItemServico.Items(0).Descricao, "Manutencao");
}

// A text without the expected object reads nothing; an empty one raises.
TEST_P(LeitorDadosNfse, SemObjetoEsperado) {
  AmbienteDialeto a(GetParam().caso);
  // An unknown top-level object still yields one note, with its fields left empty. Only an empty
  // text makes LoadFromString throw.
  a.nfse.NotasFiscais().LoadFromString(R"({"Outro":{"Numero":"1"}})", false);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_TRUE(a.nfse.NotasFiscais().Items(0).NFSe().Numero.empty());
  EXPECT_ANY_THROW(a.nfse.NotasFiscais().LoadFromString("", false));
}

// eISS appears only in the reader suite, sharing the "dadosnfse" fixture folder.
const TCasoDialeto keISSJson{.Pasta = "dadosnfse", .Provedor = "eISS", .Versao = "1.00",
                         .Classe = "TVORuNFSeProvidereISS", .CertificadoCliente = false};

INSTANTIATE_TEST_SUITE_P(Dialetos, LeitorDadosNfse,
                         ::testing::Values(LeitorJson{kBauhaus, true}, LeitorJson{kXTR, false},
                                           LeitorJson{keISSJson, true}),
                         [](const auto& info) { return info.param.caso.Provedor; });

}  // namespace
