// Aspec through the component against the fake service: every consult and
// the cancellation refused with nothing sent, the issue of one RPS posted as
// JSON and each form of its reply (the number, the test environment, the
// service's error object, an error in brackets, a reply to repair, one that
// is no JSON), and the JSON reader over a note and an RPS with every field.
#include "nfse/providers/proprios/Aspec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nfse/providers/AmbienteProprios.h"
#include "nfse/support/ProvedoresProprios.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace proprios_Aspec_test {

using testnfse::AmbienteProprio;

// The layout's JSON RPS is not written by this system (its issue stops with
// "X803", see the issuing sweep): the issue's tests take each note's
// OutrasInformacoes as its RPS.
const std::string kRpsAspec = R"({"rps":{"numero":"77"}})";

struct AmbienteAspec : AmbienteProprio {
  // The registro member is initialized before this body runs, so setting the code selects the
  // provider through the temporary creator.
  AmbienteAspec() : AmbienteProprio("Aspec", "1.00") {
    nfse.Configuracoes().Geral().SetCodigoMunicipio(testnfse::kIbgeJaragua);
  }
  testnfse::RegistroTemporario registro{"TVORuNFSeProviderAspec",
                                        &CriadorDeProvedor<testnfse::ComRpsDeTeste<TVORuNFSeProviderAspec>>};
  // Issues one note and gives the response.
  const TNFSeEmiteResponse& Emitir(const fakes::Reply& resposta) {
    servico.Responder("/ws", "", resposta);
    nfse.NotasFiscais().Clear();
    testnfse::NovaNota(nfse, kRpsAspec);
    nfse.Emitir("1");
    return nfse.WebService().Emite;
  }
};

TEST(Aspec, ConsultasECancelamentoRecusados) {
  AmbienteAspec a;
  ASSERT_TRUE(a.nfse.Provider());
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderAspec");
  const TConfigGeral& g = a.nfse.Provider()->ConfigGeral();
  // One RPS per request, sent as JSON with events in XML, needing an authorization key and no
  // client certificate.
  EXPECT_EQ(g.ModoEnvio, TmodoEnvio::meUnitario);
  EXPECT_EQ(g.FormatoArqEnvio, TFormatoArq::tfaJson);
  EXPECT_EQ(g.FormatoArqEvento, TFormatoArq::tfaXml);
  EXPECT_TRUE(g.Autenticacao.RequerChaveAutorizacao);
  EXPECT_FALSE(g.UseCertificateHTTP);

  const platform::TDateTime inicio = platform::EncodeDate(2024, 3, 1), fim = platform::EncodeDate(2024, 3, 31);
  TInfCancelamento cancelamento;
  cancelamento.NumeroNFSe = "15";
  for (const std::function<void()>& recusada : std::vector<std::function<void()>>{
           [&] { a.nfse.ConsultarNFSePorPeriodo(inicio, fim); },
           [&] { a.nfse.ConsultarNFSeServicoPrestadoPorNumero("15"); },
           [&] { a.nfse.ConsultarNFSeServicoTomadoPorPeriodo(inicio, fim); },
           [&] { a.nfse.ConsultarNFSePorNumero("15"); },
           [&] { a.nfse.ConsultarLoteRps("P"); },
           [&] { a.nfse.ConsultarNFSePorRps("77", "A", "1"); },
           [&] { a.nfse.CancelarNFSe(cancelamento); },
           [&] {
             a.nfse.NotasFiscais().New();
             a.nfse.SubstituirNFSe("15", "A", "1");
           }}) {
    // Every consult, the cancellation and the substitution throw the same message.
    EXPECT_EQ(testnfse::Excecao(recusada), "Serviço não implementado para este provedor.");
  }
  TInfConsultaNFSe porCodigo;
  porCodigo.tpConsulta = TtpConsulta::tcPorCodigoVerificacao;
  // The generic consult records X001 instead of throwing.
  a.nfse.ConsultarNFSeGenerico(porCodigo);
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
            (std::vector<std::string>{"X001|Serviço não implementado pelo Provedor."}));
  // None of the refusals reached the fake service.
  EXPECT_EQ(a.Enviados(), 0u);
}

TEST(Aspec, EmissaoPostaOJsonDoRps) {
  AmbienteAspec a;
  // numeroNFSe and codigoVerificacao fill the response; "msg" does not keep the issue from
  // succeeding.
  const auto& r = a.Emitir(fakes::FakeNFSe::Json(R"({"numeroNFSe":"2024000015","codigoVerificacao":"ASP-99",)"
                                                 R"("msg":"Nota gerada"})"));
  ASSERT_TRUE(r.Sucesso) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.NumeroNota, "2024000015");
  EXPECT_EQ(r.CodigoVerificacao, "ASP-99");
  const auto req = a.servico.Requisicoes().back();
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.target, "/ws");
  EXPECT_EQ(req.contentType.rfind("application/json", 0), 0u) << req.contentType;
  // The body is the RPS text exactly, posted unchanged.
  EXPECT_EQ(req.body, kRpsAspec);
  EXPECT_TRUE(req.clientSubject.empty());
}

TEST(Aspec, FormasDaRespostaDaEmissao) {
  struct Caso {
    const char* nome;
    fakes::Reply resposta;
    std::vector<std::string> erros;
    std::string numero, correcao;
  };
  // Error object: Message and MessageDev joined by CR with the trailing CRLF dropped; the
  // correction is Detail, DetailDev, then DetailError in reverse order. A bracket error has no
  // code; unreadable brackets keep the raw text; a stray quote before the last brace is repaired
  // and the number read.
  const std::vector<Caso> casos{
      {"ambiente de teste",
       fakes::FakeNFSe::Json(R"({"numeroNFSe":"9","msg":"NOTA EMITIDA EM AMBIENTE DE TESTE","Mensagem":"Homologação"})"),
       {"X999"}, "",
       "ENTRAR EM CONTATO COM A PREFEITURA PARA PEDIR A MUDANÇA PARA AMBIENTE EM PRODUÇÃO DO CNPJ DO EMISSOR"},
      {"objeto de erro",
       fakes::FakeNFSe::Json(R"({"Message":{"Code":"ERR000123456","Message":"Falha ","MessageDev":"dev\r\n",)"
                             R"("Detail":"d","DetailDev":"dd","DetailError":["a","b"]}})"),
       {"012|Falha \rdev"}, "", "d\rdd\rb\ra"},
      {"erro entre colchetes", fakes::FakeNFSe::Json("[{\"msg\":\"CNPJ n\xC3\x83\xC2\xA3o autorizado\"}]"),
       {"|CNPJ não autorizado"}, "", ""},
      {"colchetes ilegíveis", fakes::FakeNFSe::Json("[erro interno]"), {"|[erro interno]"}, "", ""},
      {"reparo de chaves", fakes::FakeNFSe::Json(R"({"numeroNFSe":"5","obj":{"a":"b"}"})"), {}, "5", ""},
      {"não é JSON", fakes::FakeNFSe::PaginaHtml(200, "Manutenção"), {"X999"}, "", ""},
      {"JSON quebrado", fakes::FakeNFSe::Json(R"({"numeroNFSe":)"), {"X999"}, "", ""},
  };
  for (const Caso& c : casos) {
    AmbienteAspec a;
    const auto& r = a.Emitir(c.resposta);
    EXPECT_EQ(AmbienteProprio::Linhas(r.Erros, true), c.erros) << c.nome;
    // Success holds exactly when no error was recorded.
    EXPECT_EQ(r.Sucesso, c.erros.empty()) << c.nome;
    EXPECT_EQ(r.NumeroNota, c.numero) << c.nome;
    // The correction is checked only where a case expects one, and then exactly one error must
    // exist.
    if (!c.correcao.empty()) {
      ASSERT_EQ(r.Erros.Count(), 1);
      EXPECT_EQ(r.Erros.Items(0).Correcao, c.correcao) << c.nome;
    }
  }
  AmbienteAspec a;
  // Here the Mensagem text becomes the X999 description and the situation text warns of the test
  // environment.
  a.Emitir(fakes::FakeNFSe::Json(R"({"numeroNFSe":"9","msg":"AMBIENTE DE TESTE","Mensagem":"Homologação"})"));
  EXPECT_EQ(a.nfse.WebService().Emite.DescSituacao, "ATENÇÃO! AMBIENTE DE TESTE PARA VALIDAÇÃO DE INTEGRAÇÃO.");
  EXPECT_EQ(AmbienteProprio::Linhas(a.nfse.WebService().Emite.Erros), (std::vector<std::string>{"X999|Homologação"}));
}

// ---- Reader ------------------------------------------------------------------------------------------------

TEST(Aspec, LeitorNotaComTodosOsCampos) {
  AmbienteAspec a;
  const TNFSe& n = a.Ler(AmbienteProprio::Fixture("aspec/nfse.json"));
  EXPECT_EQ(n.tpXML, TtpXML::txmlNFSe);
  EXPECT_EQ(n.Numero, "2024000015");
  EXPECT_EQ(n.CodigoVerificacao, "ASP-99");
  EXPECT_EQ(n.Link, "https://aspec.teste/nfse?n=15&c=ASP-99");
  EXPECT_EQ(n.SeriePrestacao, "A");
  EXPECT_EQ(n.DataEmissao, platform::EncodeDate(2024, 3, 5) + platform::EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(n.Competencia, platform::EncodeDate(2024, 3, 1));
  EXPECT_EQ(n.Situacao, -2);
  EXPECT_EQ(n.SituacaoNfse, TStatusNFSe::snCancelado);
  EXPECT_EQ(n.MotivoCancelamento, "Erro de valor");
  EXPECT_EQ(n.OutrasInformacoes, "Primeira\r\nSegunda");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "4208906");
  // Compared exactly rather than with EXPECT_DOUBLE_EQ.
  EXPECT_EQ(n.ValorCredito, 1.25);

  const TValores& v = n.Servico.Valores;
  EXPECT_EQ(v.IssRetido, TnfseSituacaoTributaria::stNormal);
  EXPECT_DOUBLE_EQ(v.ValorServicos, 1000);
  EXPECT_DOUBLE_EQ(v.ValorDeducoes, 10);
  EXPECT_DOUBLE_EQ(v.ValorPis, 6.5);
  EXPECT_DOUBLE_EQ(v.ValorCofins, 30);
  EXPECT_DOUBLE_EQ(v.ValorInss, 11);
  EXPECT_DOUBLE_EQ(v.ValorIr, 15);
  EXPECT_DOUBLE_EQ(v.ValorCsll, 10);
  EXPECT_DOUBLE_EQ(v.OutrasRetencoes, 2);
  EXPECT_DOUBLE_EQ(v.DescontoIncondicionado, 5);
  EXPECT_DOUBLE_EQ(v.DescontoCondicionado, 3);
  EXPECT_DOUBLE_EQ(v.BaseCalculo, 990);
  EXPECT_DOUBLE_EQ(v.Aliquota, 2.5);
  EXPECT_DOUBLE_EQ(v.ValorIss, 24.75);
  EXPECT_DOUBLE_EQ(v.ValorTotalTributos, 99.9);
  EXPECT_DOUBLE_EQ(v.RetencoesFederais, 72.5);
  EXPECT_DOUBLE_EQ(v.ValorLiquidoNfse, 909.5);
  EXPECT_DOUBLE_EQ(v.ValorTotalNotaFiscal, 992);

  const TDadosPrestador& p = n.Prestador;
  EXPECT_EQ(p.RazaoSocial, "Empresa Teste Ltda");
  EXPECT_EQ(p.NomeFantasia, "Teste");
  EXPECT_EQ(p.IdentificacaoPrestador.CpfCnpj, "11222333000181");
  EXPECT_EQ(p.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(p.Endereco.Endereco, "Rua A");
  EXPECT_EQ(p.Endereco.Numero, "1");
  EXPECT_EQ(p.Endereco.Complemento, "Sala 2");
  EXPECT_EQ(p.Endereco.Bairro, "Centro");
  EXPECT_EQ(p.Endereco.CodigoMunicipio, "4208906");
  EXPECT_EQ(p.Endereco.xMunicipio, "Jaraguá do Sul");
  EXPECT_EQ(p.Endereco.UF, "SC");
  EXPECT_EQ(p.Endereco.CEP, "89251000");
  EXPECT_EQ(p.Contato.Telefone, "4733710000");
  EXPECT_EQ(p.Contato.Email, "contato@teste.com.br");

  const TDadosTomador& t = n.Tomador;
  EXPECT_EQ(t.RazaoSocial, "Tomadora Sao Joao");  // the text is read without accents
  EXPECT_EQ(t.NomeFantasia, "SJ");
  EXPECT_EQ(t.IdentificacaoTomador.CpfCnpj, "12345678909");
  EXPECT_EQ(t.IdentificacaoTomador.Tipo, TTipoPessoa::tpPF);
  EXPECT_EQ(t.Endereco.CodigoMunicipio, "4205407");
  EXPECT_EQ(t.Endereco.xMunicipio, "Florianópolis");
  EXPECT_EQ(t.Endereco.Bairro, "Norte");
  EXPECT_EQ(t.Contato.Email, "sj@tomadora.com.br");

  EXPECT_EQ(n.IdentificacaoRps.Numero, "77");
  EXPECT_EQ(n.IdentificacaoRps.Serie, "A");
  EXPECT_EQ(n.DataEmissaoRps, platform::EncodeDate(2024, 3, 4));

  auto& itens = const_cast<TNFSe&>(n).Servico.ItemServico;
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.Items(0).Unidade, "UN");
  EXPECT_EQ(itens.Items(0).Descricao, "Revisao\r\ngeral");
  EXPECT_DOUBLE_EQ(itens.Items(0).Quantidade, 2);
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorUnitario, 150.1235);  // a fixed-point amount of four places
  // 300.247 is quantity times unit price: 2 × 150.1235.
  EXPECT_DOUBLE_EQ(itens.Items(0).ValorTotal, 300.247);
  EXPECT_EQ(itens.Items(1).Unidade, "HR");
  EXPECT_DOUBLE_EQ(itens.Items(1).ValorUnitario, 100);
  EXPECT_DOUBLE_EQ(itens.Items(1).ValorTotal, 150);
}

TEST(Aspec, LeitorRpsESemObjeto) {
  AmbienteAspec a;
  TNFSe n;
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // Called directly so the out parameter shows the type read: the RPS fixture sets txmlRPS.
  ASSERT_TRUE(p.LerXML(AmbienteProprio::Fixture("aspec/rps.json"), n, tipo, tratado));
  EXPECT_EQ(tipo, TtpXML::txmlRPS);
  EXPECT_EQ(n.NaturezaOperacao, TnfseNaturezaOperacao::no1);
  EXPECT_EQ(n.Servico.CodigoTributacaoMunicipio, "0701");
  EXPECT_EQ(n.Servico.CodigoCnae, "4330404");
  EXPECT_EQ(n.Servico.ItemListaServico, "07.02");
  EXPECT_FALSE(n.Servico.xItemListaServico.empty());
  EXPECT_EQ(n.Prestador.IdentificacaoPrestador.InscricaoMunicipal, "12345");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.CpfCnpj, "33444555000166");
  EXPECT_EQ(n.Tomador.IdentificacaoTomador.Tipo, TTipoPessoa::tpPJforaMunicipio);
  EXPECT_EQ(n.Servico.Valores.IssRetido, TnfseSituacaoTributaria::stRetencao);  // "IssRetido" missing
  EXPECT_DOUBLE_EQ(n.Servico.Valores.ValorServicos, 50);

  TNFSe outra;
  // An object of no known name reads nothing and returns false.
  EXPECT_FALSE(p.LerXML(R"({"Outro":{}})", outra, tipo, tratado));
  EXPECT_FALSE(p.LerXML(R"({"x":"DadosNfse"})", outra, tipo, tratado));  // a note, but no "DadosNfse" object
  EXPECT_EQ(tipo, TtpXML::txmlNFSe);
  // Empty text throws instead of returning false.
  EXPECT_EQ(testnfse::Excecao([&] { p.LerXML("", outra, tipo, tratado); }), "Arquivo Json não carregado.");
  // Truncated JSON throws as well.
  EXPECT_ANY_THROW(p.LerXML("{\"DadosNota\":", outra, tipo, tratado));
}

// Where the reader departs from the JSON family it reads as: the line-break
// text is found whatever its letter case, and an entry of "Servicos" that is
// no object makes no item.
TEST(Aspec, LeitorQuebrasSemCaixaEServicoSemObjeto) {
  AmbienteAspec a;
  IVORuNFSeProvider& p = *a.nfse.Provider();
  // The line-break marker is "[br]"; below it is matched as "[BR]", "[br]" and "[Br]" alike.
  p.ConfigGeral().QuebradeLinha = "[br]";
  TNFSe n;
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  // Servicos holds 7, an object and "x": only the object becomes an item.
  ASSERT_TRUE(p.LerXML(R"({"DadosNfse":{"Observacoes":"Um[BR]dois[br]tres","Servicos":[7,)"
                       R"({"Unidade":"UN","Descricao":"A[Br]B"},"x"]}})",
                       n, tipo, tratado));
  EXPECT_EQ(n.OutrasInformacoes, "Um\r\ndois\r\ntres");
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  EXPECT_EQ(n.Servico.ItemServico.Items(0).Unidade, "UN");
  EXPECT_EQ(n.Servico.ItemServico.Items(0).Descricao, "A\r\nB");
}

}  // namespace proprios_Aspec_test
}  // namespace
}  // namespace nfse
