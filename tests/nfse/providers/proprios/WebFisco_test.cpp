// The WebFisco family through the fake service: every member built for its
// rows and refusing the program's consults, the base address of each
// member's SOAP actions, every operation once, the "okk" answers, and the
// reader over a note record and an RPS record with every field.
#include <gtest/gtest.h>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"

namespace proprios_WebFisco_test {

namespace {

using namespace testnfse;
using nfse::TVORuNFSe;

// Builds a case per family member: all share the webfisco fixture folder, the class name is
// "TVORuNFSeProvider" followed by the member, SecaoExtra adds table lines such as PriMax's
// ProSoapAction, and CertificadoCliente is false.
TCasoDialeto Caso(const std::string& AProvedor, const std::string& ASecaoExtra = {}) {
  return {.Pasta = "webfisco",
          .Provedor = AProvedor,
          .Versao = "1.00",
          .Classe = "TVORuNFSeProvider" + AProvedor,
          .SecaoExtra = ASecaoExtra,
          .CertificadoCliente = false};
}
const TCasoDialeto kWebFisco = Caso("WebFisco");

// Fills the login and the city CNPJ each operation needs; ConfiguracaoExigidaNaOrdem shows that
// without WSSenha the consult stops with X120.
void Configurar(TVORuNFSe& n) {
  auto& g = n.Configuracoes().Geral();
  // The spaces around the user are kept in the test data as given.
  g.Emitente.WSUser = " usuario7 ";
  g.Emitente.WSSenha = "senha9";
  g.CNPJPrefeitura = "45123456000100";
}

// Tells the shared helpers which response the number consult fills.
const nfse::TNFSeWebserviceResponse& RespostaNumero(TVORuNFSe& n) { return n.WebService().ConsultaNFSe; }

// The number consult, kept apart so ServicoComFalha can reuse it; its action is written with
// {servico} standing for the service address.
TOperacaoDialeto Numero() {
  return {.Nome = "numero",
          .Acao = "{servico}/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe",
          .Executar =
              [](TVORuNFSe& n) {
                Configurar(n);
                n.ConsultarNFSePorNumero("123");
              },
          .RespostaDe = RespostaNumero,
          .Verificar =
              [](TVORuNFSe& n) {
                const auto& r = n.WebService().ConsultaNFSe;
                // Every value checked here comes from the fixture reply the shared helper serves.
                EXPECT_EQ(r.Situacao, "OK");
                EXPECT_EQ(r.NumeroNota, "7001");
                EXPECT_EQ(r.NumeroRps, "10");
                EXPECT_EQ(DataHora(r.Data), "2024-03-05 10:30:15");
                EXPECT_EQ(r.Link, "https://webfisco.example/issqn/ImprimeNfe.php?n=7001&c=AB7001");
                ASSERT_EQ(n.NotasFiscais().Count(), 1);
                EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "AB7001");
              }};
}

// The operations TestarOperacoes runs once each, checking the action and the parsed result.
std::vector<TOperacaoDialeto> OperacoesWebFisco() {
  return {
      Numero(),
      {.Metodo = nfse::TMetodo::tmConsultarNFSePorRps,
       .Nome = "rps",
       .Acao = "{servico}/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe",
       .Executar =
           [](TVORuNFSe& n) {
             Configurar(n);
             // Loads a note whose RPS 10 matches the reply, so the consult attaches the found note
             // to it.
             NotaDeEmissao(n);
             n.ConsultarNFSePorRps("123", "A", "1");
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().ConsultaNFSeporRps;
             EXPECT_EQ(r.NumeroRps, "10");
             EXPECT_EQ(r.CodigoVerificacao, "AB7001");
             // The component's RPS 10 took the note.
             ASSERT_EQ(n.NotasFiscais().Count(), 1);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
           }},
      // By RPS number when both are given.
      {.Metodo = nfse::TMetodo::tmCancelarNFSe,
       .Nome = "cancelamento",
       .Acao = "{servico}/issqn/wservice/wsnfecancela.php/CancelaNfe",
       .Executar =
           [](TVORuNFSe& n) {
             Configurar(n);
             nfse::TInfCancelamento pedido;
             pedido.NumeroNFSe = "7001";
             // Both an RPS number and a note number are set, which is the case where the request
             // goes by RPS number.
             pedido.NumeroRps = 7;
             // Angle brackets and ampersand in the reason make the request escape them.
             pedido.MotCancelamento = "Erro <de> digitação & valor";
             n.CancelarNFSe(pedido);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().CancelaNFSe.RetCancelamento;
             // The cancellation's outcome is the text "SIM", with the link from the reply.
             EXPECT_EQ(r.Sucesso, "SIM");
             EXPECT_EQ(r.Link, "https://webfisco.example/issqn/ImprimeNfe.php?n=7001&c=AB7001");
           }},
      {.Metodo = nfse::TMetodo::tmGerar,
       .Nome = "emissao",
       .Acao = "{servico}/issqn/wservice/wsnfeenvia.php/EnvNfe",
       .Executar =
           [](TVORuNFSe& n) {
             Configurar(n);
             NotaDeEmissao(n);
             n.Emitir("1", nfse::TmodoEnvio::meUnitario);
           },
       .Verificar = [](TVORuNFSe& n) { EXPECT_EQ(n.WebService().Emite.Situacao, "OK"); }},
  };
}

// Each of the five members refuses the program-side consults.
TEST(DialetoWebFisco, ConsultasDoProgramaRecusadasEmCadaMembro) {
  for (const char* membro : {"WebFisco", "Facundo", "FGMaiss", "PriMax", "Sam"}) {
    SCOPED_TRACE(membro);
    testnfse::TestarConsultasRecusadas(Caso(membro));
  }
}
// The family asks for the login and leaves the certificate flag as the
// provider base sets it.
TEST(DialetoWebFisco, AutenticacaoDeCadaMembro) {
  // The same five members: each asks for login and certificate and does not use the certificate on
  // HTTP.
  for (const char* membro : {"WebFisco", "Facundo", "FGMaiss", "PriMax", "Sam"}) {
    SCOPED_TRACE(membro);
    testnfse::AmbienteDialeto a(Caso(membro));
    ASSERT_TRUE(a.nfse.Provider());
    const nfse::TVORuNFSeAutenticacao& autenticacao = a.nfse.Provider()->ConfigGeral().Autenticacao;
    EXPECT_TRUE(autenticacao.RequerLogin);
    EXPECT_TRUE(autenticacao.RequerCertificado);
    EXPECT_FALSE(a.nfse.Provider()->ConfigGeral().UseCertificateHTTP);
  }
}
// Runs every operation of the list against the plain WebFisco case.
TEST(DialetoWebFisco, OutrasOperacoes) { TestarOperacoes(kWebFisco, OperacoesWebFisco()); }
// Runs the shared failure cases through the number consult.
TEST(DialetoWebFisco, ServicoComFalha) { testnfse::TestarFalhas(kWebFisco, {.Operacao = Numero()}); }

// Each member's SOAP actions start with its base address: the service's
// host (FGMaiss with the port 443), PriMax's the table's SOAP action when
// it gives one; the path by the environment.
TEST(DialetoWebFisco, AcaoSoapDeCadaMembro) {
  struct TMembro {
    TCasoDialeto caso;
    std::string acao;
  };
  // Facundo, Sam and PriMax without a table action build on the service address; FGMaiss builds on
  // the host with port 443; PriMax with ProSoapAction uses that base.
  const std::vector<TMembro> membros{
      {Caso("Facundo"), "{servico}/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe"},
      {Caso("Sam"), "{servico}/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe"},
      {Caso("FGMaiss"), "https://127.0.0.1:443/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe"},
      {Caso("PriMax", "ProSoapAction=https://primax.example/issqn/wservice/\n"),
       "https://primax.example/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe"},
      {Caso("PriMax"), "{servico}/issqn/wservice/wsnfeconsultaxml.php/ConsultaNfe"},
  };
  for (const TMembro& m : membros) {
    SCOPED_TRACE(m.caso.Provedor + " " + m.acao);
    AmbienteDialeto a(m.caso);
    EXPECT_EQ(a.nfse.Provider()->NomeClasse(), m.caso.Classe);
    Configurar(a.nfse);
    // Every member answers from the same path and fixture, so only the SOAP action differs between
    // rows.
    a.servico.Responder("/ws", "", RespostaFixture("nfse/webfisco/resposta-numero.xml"));
    a.nfse.ConsultarNFSePorNumero("123");
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    // ComServicoMarcado writes the test service's address as {servico}, so only actions built on
    // that address show the token.
    EXPECT_EQ(a.ComServicoMarcado(a.servico.Requisicoes()[0].acao), m.acao);
    EXPECT_TRUE(a.nfse.WebService().ConsultaNFSe.Sucesso);
  }
  AmbienteDialeto a(kWebFisco);
  Configurar(a.nfse);
  // In homologation the issue's action path changes to wsnfe_teste_homologacao.php.
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/webfisco/resposta-emissao.xml"));
  NotaDeEmissao(a.nfse);
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_EQ(a.ComServicoMarcado(a.servico.Requisicoes()[0].acao),
            "{servico}/issqn/wservice/wsnfe_teste_homologacao.php/EnvNfe");
}

// A reply with error text: one error with an empty code and that text, yet the record is still
// loaded.
TEST(DialetoWebFisco, RespostasComTextoDeErro) {
  AmbienteDialeto a(kWebFisco);
  Configurar(a.nfse);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/webfisco/resposta-erro.xml"));
  a.nfse.ConsultarNFSePorNumero("123");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "");
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Nota nao encontrada para o contribuinte");
  // The record is loaded all the same.
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  // A cancellation refused: the text is the error, no link, not a success.
  AmbienteDialeto c(kWebFisco);
  Configurar(c.nfse);
  // An "okk" holding a refusal text: no success, "NÃO" as the result, no link and the text as the
  // error.
  ResponderTexto(c, "", "<ns1:CancelaNfeResponse xmlns:ns1=\"urn:teste\"><return><item><okk>Nota ja cancelada</okk>"
                        "</item></return></ns1:CancelaNfeResponse>");
  nfse::TInfCancelamento pedido;
  pedido.NumeroNFSe = "7001";
  pedido.MotCancelamento = "Erro";
  c.nfse.CancelarNFSe(pedido);
  const auto& rc = c.nfse.WebService().CancelaNFSe;
  EXPECT_FALSE(rc.Sucesso);
  EXPECT_EQ(rc.RetCancelamento.Sucesso, "NÃO");
  EXPECT_EQ(rc.RetCancelamento.Link, "");
  ASSERT_EQ(rc.Erros.Count(), 1);
  EXPECT_EQ(rc.Erros.Items(0).Descricao, "Nota ja cancelada");
}

// An issue reply without its result ("okk") is no success: one error row
// says the reply gave none.
TEST(DialetoWebFisco, EmissaoSemResultado) {
  AmbienteDialeto a(kWebFisco);
  Configurar(a.nfse);
  NotaDeEmissao(a.nfse);
  // The issue reply has nfenumero but no okk, so one X999 error mentions okk.
  ResponderTexto(a, "", "<ns1:EnvNfeResponse xmlns:ns1=\"urn:teste\"><return><item><nfenumero>7001</nfenumero>"
                        "</item></return></ns1:EnvNfeResponse>");
  a.nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  const auto& r = a.nfse.WebService().Emite;
  EXPECT_FALSE(r.Sucesso);
  ASSERT_EQ(r.Erros.Count(), 1);
  EXPECT_EQ(r.Erros.Items(0).Codigo, "X999");
  EXPECT_NE(r.Erros.Items(0).Descricao.find("okk"), std::string::npos) << r.Erros.Items(0).Descricao;
}

// The config checks run before sending: a consult without password gives X120, a cancellation
// without a note number X134, and no request goes out.
TEST(DialetoWebFisco, ConfiguracaoExigidaNaOrdem) {
  AmbienteDialeto a(kWebFisco);
  auto& g = a.nfse.Configuracoes().Geral();
  g.Emitente.WSUser = "u";
  g.CNPJPrefeitura = "45123456000100";
  a.nfse.ConsultarNFSePorNumero("123");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaNFSe.Erros), (std::vector<std::string>{"X120"}));
  nfse::TInfCancelamento semNumero;
  semNumero.MotCancelamento = "x";
  a.nfse.CancelarNFSe(semNumero);
  EXPECT_EQ(Codigos(a.nfse.WebService().CancelaNFSe.Erros), (std::vector<std::string>{"X134"}));
  EXPECT_TRUE(a.servico.Requisicoes().empty());
}

// Reads the note fixture through the Sam member; Conferir compares each label's actual text with
// the expected one.
TEST(LeitorWebFisco, NotaCampoACampo) {
  AmbienteDialeto a(Caso("Sam"));
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("webfisco/nota.xml"));
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  ASSERT_EQ(n.CondicaoPagamento.Parcelas.Count(), 1);
  const auto& parcela = n.CondicaoPagamento.Parcelas.Items(0);
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i1 = n.Servico.ItemServico.Items(0);
  const auto& i2 = n.Servico.ItemServico.Items(1);
  // RetencoesFederais 17.15 equals 0.65+3.00+1.00+11.00+1.50; ValorTotalNotaFiscal 85.00 equals
  // 100.00 less both discounts.
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlNFSe), "1"},
      {"Numero", n.Numero, "7001"},
      {"DataEmissao", DataHora(n.DataEmissao), "2024-03-05 10:30:15"},
      {"CodigoVerificacao", n.CodigoVerificacao, "AB7001"},
      {"cancelada (sim)", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"InfID", n.InfID.ID, "C99"},
      {"Prestador", n.Prestador.IdentificacaoPrestador.CpfCnpj, "11222333000181"},
      {"Rps", n.IdentificacaoRps.Numero, "10"},
      {"Link", n.Link, "https://webfisco.example/issqn/ImprimeNfe.php?n=7001&c=AB7001"},
      {"MotivoCancelamento", n.MotivoCancelamento, "Cancelada a pedido"},
      {"Tomador", t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual +
                      "|" + t.IdentificacaoTomador.InscricaoMunicipal, "Construtora Alfa Ltda|33444555000166|9012|5678"},
      {"Tomador endereço", t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" +
                               t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
       "Rua B|2|Casa|Jardim|Guariba|SP|14840000"},
      {"parcela (sem a 2, a 3 fica de fora)", parcela.Parcela + "|" + DataHora(parcela.DataVencimento) + "|" + Num(parcela.Valor),
       "1|2024-04-05 00:00:00|50.00"},
      {"valores", Num(v.ValorServicos) + "|" + Num(v.ValorLiquidoNfse) + "|" + Num(v.ValorIss) + "|" + Num(v.ValorIssRetido),
       "100.00|100.00|5.00|1.00"},
      {"descontos", Num(v.DescontoIncondicionado) + "|" + Num(v.DescontoCondicionado), "5.00|10.00"},
      {"federais", Num(v.AliquotaPis) + "|" + Num(v.ValorPis) + "|" + Num(v.AliquotaCofins) + "|" + Num(v.ValorCofins) + "|" +
                       Num(v.AliquotaCsll) + "|" + Num(v.ValorCsll) + "|" + Num(v.AliquotaInss) + "|" + Num(v.ValorInss) +
                       "|" + Num(v.AliquotaIr) + "|" + Num(v.ValorIr),
       "0.65|0.65|3.00|3.00|1.00|1.00|11.00|11.00|1.50|1.50"},
      {"RetencoesFederais", Num(v.RetencoesFederais), "17.15"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "85.00"},
      {"item 1", i1.ItemListaServico + "|" + Num(i1.Aliquota) + "|" + Num(i1.ValorUnitario) + "|" + Num(i1.Quantidade) +
                     "|" + Num(i1.ValorTotal) + "|" + i1.Descricao, "0702|5.00|60.00|1.00|60.00|Telhado\r\nCalhas"},
      {"item 2 sem descrição", i2.ItemListaServico + "|" + Num(i2.ValorTotal) + "|" + i2.Descricao, "0703|40.00|"},
  });
}

// Reads the RPS fixture: provider revenue and start date, the service's city code and list item,
// retained ISS as stRetencao, and one item with a two-line description.
TEST(LeitorWebFisco, RpsCampoACampo) {
  AmbienteDialeto a(kWebFisco);
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("webfisco/rps.xml"));
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  ASSERT_EQ(n.Servico.ItemServico.Count(), 1);
  const auto& i1 = n.Servico.ItemServico.Items(0);
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlRPS), "1"},
      {"Prestador", n.Prestador.IdentificacaoPrestador.CpfCnpj + "|" + Num(n.Prestador.ValorReceitaBruta) + "|" +
                        DataHora(n.Prestador.DataInicioAtividade), "11222333000181|120000.00|2015-02-01 00:00:00"},
      {"Rps", n.IdentificacaoRps.Numero, "10"},
      {"Tomador", t.RazaoSocial + "|" + t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.InscricaoEstadual +
                      "|" + t.IdentificacaoTomador.InscricaoMunicipal, "Construtora Alfa Ltda|33444555000166|9012|5678"},
      {"Tomador endereço", t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" +
                               t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" + t.Endereco.UF + "|" + t.Endereco.CEP,
       "Rua B|2|Casa|Jardim|Guariba|SP|14840000"},
      {"Tomador contato", t.Contato.Telefone + "|" + t.Contato.Email, "1633334444|alfa@example.com"},
      {"DataEmissao", DataHora(n.DataEmissao), "2024-03-05 00:00:00"},
      {"Servico", n.Servico.CodigoMunicipio + "|" + n.Servico.ItemListaServico, "3518602|0702"},
      {"IssRetido", std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"valores", Num(v.ValorServicos) + "|" + Num(v.ValorIss) + "|" + Num(v.ValorIssRetido) + "|" +
                      Num(v.DescontoIncondicionado) + "|" + Num(v.DescontoCondicionado) + "|" + Num(v.ValorInss) + "|" +
                      Num(v.ValorPis) + "|" + Num(v.ValorCofins) + "|" + Num(v.Aliquota),
       "1000.00|50.00|50.00|5.00|10.00|11.00|6.50|30.00|5.00"},
      {"item 1", i1.ItemListaServico + "|" + Num(i1.Aliquota) + "|" + Num(i1.ValorUnitario) + "|" + i1.Descricao,
       "0702|5.00|1000.00|Reforma\r\ntelhado"},
  });
}

}  // namespace

}  // namespace proprios_WebFisco_test
