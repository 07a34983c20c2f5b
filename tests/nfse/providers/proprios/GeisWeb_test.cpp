// GeisWeb through the fake service: the program's consults refused, every
// operation once on the city's path (AliasCidade) with the answers escaped
// in the reply, the three forms of the consult of notes, the service's
// "Msg" rows, and the reader over a note with every group.
#include <gtest/gtest.h>

#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"

namespace proprios_GeisWeb_test {

namespace {

using namespace testnfse;
using nfse::TVORuNFSe;

// The layout's namespace: the vendor's address of its envio_lote_rps.xsd,
// as the published schema declares it.
constexpr const char* kNameSpaceLeiaute = "http://www.geisweb.com.br/xsd/envio_lote_rps.xsd";

// The batch's schema in the namespace of the row's test city ("urn:teste:geisweb",
// which replaces the layout's) or in another.
std::vector<std::pair<std::string, std::string>> SchemasGeisWeb(const std::string& ANameSpaceLote = "urn:teste:geisweb") {
  // Only the batch schema is given a namespace (by default the row's "urn:teste:geisweb"); the
  // consult, cancellation and PDF schemas get an empty one.
  return {{"GeisWeb/1.00/envio_lote_rps.xsd", ANameSpaceLote},
          {"GeisWeb/1.00/consulta_lote_rps.xsd", ""},
          {"GeisWeb/1.00/consulta_nfse.xsd", ""},
          {"GeisWeb/1.00/cancela_nfse.xsd", ""},
          {"GeisWeb/1.00/baixa_nfse_pdf.xsd", ""}};
}

// The alias "tiete" in Params becomes part of the city's path in every action (see Acao). The
// row's XMLNameSpace entries stand in for the layout's namespace.
const TCasoDialeto kGeisWeb{
    .Pasta = "geisweb",
    .Provedor = "GeisWeb",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderGeisWeb",
    .Namespaces = {"ConsultaNfse", "ConsultaLoteRps", "GeraPDFNFSe", "CancelaNfse", "EnviaLoteRps"},
    .SecaoExtra = "Params=AliasCidade:tiete\nProXMLNameSpace=urn:teste:geisweb\nHomXMLNameSpace=urn:teste:geisweb\n",
    .OutrosSchemas = SchemasGeisWeb(),
};

// The expected action in the marked form that ComServicoMarcado gives, on the production path with
// the alias of kGeisWeb. For example, Acao("CancelaNfse") gives
// "urn:{servico}/producao/tiete/webservice/GeisWebServiceImpl.php#CancelaNfse".
std::string Acao(const std::string& AOperacao) {
  return "urn:{servico}/producao/tiete/webservice/GeisWebServiceImpl.php#" + AOperacao;
}

TOperacaoDialeto Numero() {
  // The same number twice ("0042" and "42"): one note.
  return {
      .Nome = "numero",
      .Acao = Acao("ConsultaNfse"),
      .Executar =
          [](TVORuNFSe& n) {
            nfse::TInfConsultaNFSe c;
            // A consult by number with a start and an end; FormasDaConsultaDeNotas shows which
            // criteria each mix of numbers and dates produces.
            c.tpConsulta = nfse::TtpConsulta::tcPorNumero;
            c.NumeroIniNFSe = "0042";
            c.NumeroFinNFSe = "42";
            c.Pagina = 1;
            n.ConsultarNFSeGenerico(c);
          },
      .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; },
      .Verificar =
          [](TVORuNFSe& n) {
            // Two equal numbers written differently still give a single note, numbered "42" as in
            // the reply.
            ASSERT_EQ(n.NotasFiscais().Count(), 1);
            EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "42");
          }};
}

// Reused by OutrasOperacoes and by NameSpaceDoLeiauteSemODaTabela, which runs every entry with
// another schema namespace.
std::vector<TOperacaoDialeto> OperacoesGeisWeb() {
  return {
      Numero(),
      // The second element has no RPS number: a note of its own, never
      // matched by the number of the element before it.
      {.Metodo = nfse::TMetodo::tmConsultarLote,
       .Nome = "lote",
       .Acao = Acao("ConsultaLoteRps"),
       .Executar =
           [](TVORuNFSe& n) {
             // A note is put in the component first, then lot "5" is consulted with an empty first
             // argument.
             NotaDeEmissao(n);
             n.ConsultarLoteRps("", "5");
           },
       .Verificar =
           [](TVORuNFSe& n) {
             // Two notes, 42 and 43; the second is kept apart even though it has no RPS number.
             ASSERT_EQ(n.NotasFiscais().Count(), 2);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "42");
             EXPECT_EQ(n.NotasFiscais().Items(1).NFSe().Numero, "43");
           }},
      {.Nome = "link",
       .Acao = Acao("GeraPDFNFSe"),
       .Executar =
           [](TVORuNFSe& n) {
             // The link consult has no Metodo, so its response is named by RespostaDe.
             nfse::TInfConsultaLinkNFSe pedido;
             pedido.NumeroNFSe = "42";
             pedido.CnpjCpfToma = "33444555000166";
             n.ConsultarLinkNFSe(pedido);
           },
       .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& {
         return n.WebService().ConsultaLinkNFSe;
       },
       .Verificar =
           [](TVORuNFSe& n) {
             EXPECT_EQ(n.WebService().ConsultaLinkNFSe.NumeroNota, "42");
             // The link from the reply carries both the note's number and the tomador's CNPJ sent
             // in the request.
             EXPECT_EQ(n.WebService().ConsultaLinkNFSe.Link, "https://geisweb.example/pdf?n=42&t=33444555000166");
           }},
      {.Metodo = nfse::TMetodo::tmCancelarNFSe,
       .Nome = "cancelamento",
       .Acao = Acao("CancelaNfse"),
       .Executar =
           [](TVORuNFSe& n) {
             // Only the note's number is filled in the request.
             nfse::TInfCancelamento pedido;
             pedido.NumeroNFSe = "42";
             n.CancelarNFSe(pedido);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             // The reply gives a lot number, and the cancelled note is also read into the
             // component with its status.
             EXPECT_EQ(n.WebService().CancelaNFSe.NumeroLote, "77");
             ASSERT_EQ(n.NotasFiscais().Count(), 1);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().SituacaoNfse, nfse::TStatusNFSe::snCancelado);
           }},
      {.Metodo = nfse::TMetodo::tmRecepcionar,
       .Nome = "emissao",
       .Acao = Acao("EnviaLoteRps"),
       .Executar =
           [](TVORuNFSe& n) {
             NotaDeEmissao(n);
             // Sent synchronously, so the reply already carries the note's number, code, link and
             // date, and the note itself.
             n.Emitir("1", nfse::TmodoEnvio::meLoteSincrono);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().Emite;
             EXPECT_EQ(r.NumeroNota, "42");
             EXPECT_EQ(r.CodigoVerificacao, "GW42");
             EXPECT_EQ(r.Link, "https://geisweb.example/nfse?n=42&c=GW42");
             // The reply gives only a date, so the time reads as midnight.
             EXPECT_EQ(DataHora(r.Data), "2024-03-05 00:00:00");
             ASSERT_EQ(n.NotasFiscais().Count(), 1);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "42");
           }},
  };
}

TEST(DialetoGeisWeb, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kGeisWeb); }
TEST(DialetoGeisWeb, OutrasOperacoes) { TestarOperacoes(kGeisWeb, OperacoesGeisWeb()); }
// Runs the failure cases with the consult by number as the operation.
TEST(DialetoGeisWeb, ServicoComFalha) { testnfse::TestarFalhas(kGeisWeb, {.Operacao = Numero()}); }

// A city whose row gives no "XMLNameSpace": every operation reaches the
// service, the batch and its RPS in the layout's namespace, the consult,
// cancellation and link messages in none.
TEST(DialetoGeisWeb, NameSpaceDoLeiauteSemODaTabela) {
  // A copy of the case whose row keeps only the alias. Its batch schema is declared in the
  // layout's namespace instead of the row's.
  TCasoDialeto caso = kGeisWeb;
  caso.SecaoExtra = "Params=AliasCidade:tiete\n";
  caso.OutrosSchemas = SchemasGeisWeb(kNameSpaceLeiaute);
  for (const TOperacaoDialeto& o : OperacoesGeisWeb()) {
    SCOPED_TRACE(o.Nome);
    AmbienteDialeto a(caso);
    // With no consult after sending or cancelling, every operation makes exactly one request,
    // which the check on the request count relies on.
    a.nfse.Configuracoes().Geral().ConsultaLoteAposEnvio = false;
    a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
    // Each operation is answered with the reply fixture named after its Nome, such as
    // "resposta-emissao.xml".
    a.servico.Responder("/ws", "", RespostaFixture("nfse/geisweb/resposta-" + o.Nome + ".xml"));
    o.Executar(a.nfse);
    // Operations without a Metodo supply RespostaDe; the rest are found through
    // RespostaDaOperacao.
    const nfse::TNFSeWebserviceResponse& r = o.RespostaDe ? o.RespostaDe(a.nfse) : RespostaDaOperacao(a.nfse, o.Metodo);
    EXPECT_EQ(Codigos(r.Erros), std::vector<std::string>{});
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    // The body is decoded with DecodificarTextoXML before its tags are searched.
    const std::string mensagem = dfe::DecodificarTextoXML(a.servico.Requisicoes()[0].body);
    const std::string declaracao = std::string("xmlns=\"") + kNameSpaceLeiaute + "\"";
    if (o.Nome == "emissao") {
      // Both the batch's root and each Rps must declare the layout's namespace as the default.
      EXPECT_NE(mensagem.find("<EnviaLoteRps " + declaracao + "><CnpjCpf>"), std::string::npos) << mensagem;
      EXPECT_NE(mensagem.find("<Rps " + declaracao + "><IdentificacaoRps>"), std::string::npos) << mensagem;
    } else {
      // The other messages may carry no default namespace declaration at all.
      EXPECT_EQ(mensagem.find("xmlns=\""), std::string::npos) << mensagem;
    }
    if (o.Verificar) o.Verificar(a.nfse);
  }
}

// The criteria of a consult of notes: one number, a range, a period, or none.
TEST(DialetoGeisWeb, FormasDaConsultaDeNotas) {
  // One form of the consult: its name for the trace, the call that makes it, and the criteria text
  // expected in the request.
  struct TForma {
    std::string nome;
    std::function<void(TVORuNFSe&)> consultar;
    std::string criterios;
  };
  // Builds the call by copying the numbers and dates into a closure. A date of 0 means no date is
  // given.
  auto generica = [](const std::string& ini, const std::string& fin, platform::TDateTime di, platform::TDateTime df) {
    return [=](TVORuNFSe& n) {
      nfse::TInfConsultaNFSe c;
      c.tpConsulta = nfse::TtpConsulta::tcPorNumero;
      c.NumeroIniNFSe = ini;
      c.NumeroFinNFSe = fin;
      c.DataInicial = di;
      c.DataFinal = df;
      c.Pagina = 1;
      n.ConsultarNFSeGenerico(c);
    };
  };
  const platform::TDateTime d1 = platform::EncodeDate(2024, 3, 1), d2 = platform::EncodeDate(2024, 3, 31);
  // For "faixa", the numbers fill NumeroInicial/NumeroFinal and the other criteria stay empty. A
  // range with only a start date yields no criteria at all. A start of "-" with both dates gives
  // the period d1 to d2 as DtInicial/DtFinal.
  const std::vector<TForma> formas{
      {"faixa", generica("10", "20", 0, 0),
       "<NumeroNfse/><DtInicial/><DtFinal/><NumeroInicial>10</NumeroInicial><NumeroFinal>20</NumeroFinal>"},
      {"faixa com data: sem critérios", generica("10", "20", d1, 0), ""},
      {"período", generica("-", "", d1, d2),
       "<NumeroNfse/><DtInicial>2024-03-01</DtInicial><DtFinal>2024-03-31</DtFinal><NumeroInicial/><NumeroFinal/>"},
  };
  for (const TForma& f : formas) {
    SCOPED_TRACE(f.nome);
    AmbienteDialeto a(kGeisWeb);
    a.servico.Responder("/ws", "", RespostaFixture("nfse/geisweb/resposta-numero.xml"));
    f.consultar(a.nfse);
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string mensagem = dfe::DecodificarTextoXML(a.servico.Requisicoes()[0].body);
    // The whole run from the prestador's CNPJ to Pagina is searched as one string, so the criteria
    // must sit exactly between the two tags.
    EXPECT_NE(mensagem.find("<CnpjCpfPrestador>11222333000181</CnpjCpfPrestador>" + f.criterios + "<Pagina>1</Pagina>"),
              std::string::npos)
        << mensagem;
  }
}

// Homologation always takes the model city.
TEST(DialetoGeisWeb, CaminhoDaCidadeEmHomologacao) {
  AmbienteDialeto a(kGeisWeb);
  // In homologation the alias "tiete" and the production path are not used.
  a.nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/geisweb/resposta-numero.xml"));
  a.nfse.ConsultarNFSePorNumero("42");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  // The path becomes "homologacao/modelo" in the action.
  EXPECT_EQ(a.ComServicoMarcado(req.acao), "urn:{servico}/homologacao/modelo/webservice/GeisWebServiceImpl.php#ConsultaNfse");
  // The same path appears in the envelope as the namespace of the "geis" prefix.
  EXPECT_NE(a.ComServicoMarcado(req.body).find(
                "xmlns:geis=\"urn:{servico}/homologacao/modelo/webservice/GeisWebServiceImpl.php\""),
            std::string::npos);
}

// A production city whose row gives no alias (no parameter, or an empty
// one): the city's path, the namespace and the action would be made without
// it, so the request is refused with the row that names the parameter and
// nothing is sent.
TEST(DialetoGeisWeb, SemAliasNaProducaoNadaEnviado) {
  // Two rows: one with no Params line at all, and one whose alias is empty.
  for (const std::string secao : {"", "Params=AliasCidade:\n"}) {
    SCOPED_TRACE("secao \"" + secao + "\"");
    TCasoDialeto caso = kGeisWeb;
    caso.SecaoExtra = secao;
    AmbienteDialeto a(caso);
    a.servico.Responder("/ws", "", RespostaFixture("nfse/geisweb/resposta-numero.xml"));
    a.nfse.ConsultarNFSePorNumero("42");
    // Nothing reaches the fake service.
    EXPECT_TRUE(a.servico.Requisicoes().empty());
    // Linhas gives each error as "code: text"; one X999 row names the parameter, the city and its
    // IBGE code.
    EXPECT_EQ(Linhas(a.nfse.WebService().ConsultaNFSe.Erros),
              std::vector<std::string>{
                  "X999: Erro de Conexão: Não informado \"AliasCidade\" nos parâmetros (\"Params\") da tabela de "
                  "municípios para Cidade Teste/SP (IBGE 9999101): o pedido precisa desse valor para o seu namespace "
                  "e não foi enviado."});
  }
}

TEST(DialetoGeisWeb, MensagensDoServicoENotaAssimMesmo) {
  AmbienteDialeto a(kGeisWeb);
  a.servico.Responder("/ws", "", RespostaFixture("nfse/geisweb/resposta-erro.xml"));
  a.nfse.ConsultarNFSePorNumero("42");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // The reply's two message rows become errors E1 and E2 and Sucesso is false, yet the note in the
  // same reply is still read.
  EXPECT_EQ(Codigos(r.Erros), (std::vector<std::string>{"E1", "E2"}));
  EXPECT_EQ(r.Erros.Items(0).Descricao, "CNPJ sem permissão");
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 1);

  AmbienteDialeto e(kGeisWeb);
  // The escaped content of the answer is an empty EnviaLoteRpsResposta element; emission then
  // reports X203.
  ResponderTexto(e, "", "<ns1:EnviaLoteRpsResponse xmlns:ns1=\"urn:teste\"><EnviaLoteRpsResposta>"
                        "&lt;EnviaLoteRpsResposta/&gt;</EnviaLoteRpsResposta></ns1:EnviaLoteRpsResponse>");
  NotaDeEmissao(e.nfse);
  e.nfse.Emitir("1", nfse::TmodoEnvio::meLoteSincrono);
  EXPECT_EQ(Codigos(e.nfse.WebService().Emite.Erros), (std::vector<std::string>{"X203"}));
}

TEST(DialetoGeisWeb, Regimes) {
  AmbienteDialeto a(kGeisWeb);
  auto& p = *a.nfse.Provider();
  // ok starts false: "4" sets it true and gives retImune, while "3" gives retSimplesNacional but
  // leaves ok false.
  bool ok = false;
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "4"), nfse::TnfseRegimeEspecialTributacao::retImune);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToRegimeEspecialTributacao(ok, "3"), nfse::TnfseRegimeEspecialTributacao::retSimplesNacional);
  EXPECT_FALSE(ok);
  // The description carries the code first, as "2 - " before the text.
  EXPECT_EQ(p.RegimeEspecialTributacaoDescricao(nfse::TnfseRegimeEspecialTributacao::retMicroempresarioIndividual),
            "2 - Microempresário Individual (MEI)");
}

TEST(LeitorGeisWeb, NotaCampoACampo) {
  AmbienteDialeto a(kGeisWeb);
  // Reads the fixture through the provider's reader.
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("geisweb/nota.xml"));
  const auto& s = n.Servico;
  const auto& v = s.Valores;
  const auto& p = n.Prestador;
  const auto& t = n.Tomador;
  // ValorLiquidoNfse 95 = 100 - 5 ISS retained; the INSS of 11 is not taken off because it is read
  // after the net value. RetencoesFederais 17.15 = 0.65 + 3 + 1 + 1.5 + 11. A TipoLancamento of
  // "c" marks both the service and the note as cancelled. The prestador's city keeps its whole
  // text "Tiete 3554508", while the tomador's keeps only the digits.
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlNFSe), "1"},
      {"Numero de NumeroNfse", n.Numero, "42"},
      {"CodigoVerificacao", n.CodigoVerificacao, "GW42"},
      {"Rps", n.IdentificacaoRps.Numero, "10"},
      {"datas", DataHora(n.DataEmissao) + "|" + DataHora(n.dhRecebimento) + "|" + DataHora(n.Competencia),
       "2024-03-05 00:00:00|2024-03-06 00:00:00|2024-03-01 00:00:00"},
      {"Regime", std::to_string(n.RegimeEspecialTributacao == nfse::TnfseRegimeEspecialTributacao::retImune), "1"},
      {"Servico", s.ItemListaServico + "|" + s.CodigoMunicipio + "|" + s.CodigoTributacaoMunicipio, "0702|3554508|0702"},
      {"Discriminacao", s.Discriminacao, "Telhado\r\nCalhas"},
      {"TipoLancamento c: cancelada", std::to_string(s.TipoLancamento == nfse::TTipoLancamento::tlCancelado) +
                                          std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "11"},
      {"Valores", Num(v.ValorServicos) + "|" + Num(v.BaseCalculo) + "|" + Num(v.Aliquota) + "|" + Num(v.ValorIss) + "|" +
                      Num(v.ValorIssRetido), "100.00|100.00|5.00|5.00|5.00"},
      // The INSS is read after the net value.
      {"ValorLiquidoNfse", Num(v.ValorLiquidoNfse), "95.00"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "100.00"},
      {"Prestador", p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoMunicipal + "|" + p.RazaoSocial,
       "11222333000181|12345|Empresa Teste Ltda"},
      {"Prestador endereço (cidade inteira)", p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Bairro + "|" +
                                                  p.Endereco.xMunicipio + "|" + p.Endereco.UF + "|" + p.Endereco.CEP,
       "Rua A|1|Centro|Tiete 3554508|SP|18530000"},
      {"Prestador contato", p.Contato.Telefone + "|" + p.Contato.Email, "1532820000|empresa@example.com"},
      {"Tomador", t.IdentificacaoTomador.CpfCnpj + "|" + t.RazaoSocial, "33444555000166|Construtora Alfa Ltda"},
      {"Tomador endereço (só os dígitos da cidade)", t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" +
                                                         t.Endereco.Bairro + "|" + t.Endereco.xMunicipio + "|" +
                                                         t.Endereco.UF + "|" + t.Endereco.CEP,
       "Rua B|2|Jardim|3554508|SP|18530001"},
      {"OrgaoGerador", n.OrgaoGerador.CodigoMunicipio + "|" + n.OrgaoGerador.Uf, "3554508|SP"},
      {"OutrosImpostos", Num(v.ValorPis) + "|" + Num(v.ValorCofins) + "|" + Num(v.ValorCsll) + "|" + Num(v.ValorIr) + "|" +
                             Num(v.ValorInss) + "|" + Num(v.RetencoesFederais), "0.65|3.00|1.00|1.50|11.00|17.15"},
      {"Link", n.Link, "https://geisweb.example/nfse?n=42&c=GW42"},
  });
}

}  // namespace

}  // namespace proprios_GeisWeb_test
