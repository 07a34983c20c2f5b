// Equiplano through the fake service: the program's consults refused, every
// operation of the service once (signed requests), the service's messages,
// the note document put together from the reply and the note's RPS, and
// the reader over a note with every field of its layout.
#include <gtest/gtest.h>

#include "nfse/providers/proprios/ProvedoresSoapProprios.h"
#include "nfse/framework/VORuNFSe.h"

namespace proprios_Equiplano_test {

namespace {

using namespace testnfse;
using nfse::TMetodo;
using nfse::TVORuNFSe;

// The six names the case takes as its Namespaces; every name but the last carries the "es" prefix.
std::vector<std::string> RaizesEquiplano() {
  return {"esConsultarSituacaoLoteRpsEnvio", "esConsultarLoteRpsEnvio", "esConsultarNfsePorRpsEnvio",
          "esConsultarNfseEnvio", "esCancelarNfseEnvio", "enviarLoteRpsEnvio"};
}

// Pairs each of the six request schemas under "Equiplano/1.00/" with "urn:teste:esnfs", the same
// namespace the case gives as SchemaNameSpace and as the Pro/HomXMLNameSpace entries of
// SecaoExtra.
std::vector<std::pair<std::string, std::string>> SchemasEquiplano() {
  std::vector<std::pair<std::string, std::string>> r;
  for (const char* s : {"esRecepcionarLoteRpsEnvio_v01.xsd", "esConsultarSituacaoLoteRpsEnvio_v01.xsd",
                        "esConsultarLoteRpsEnvio_v01.xsd", "esConsultarNfsePorRpsEnvio_v01.xsd",
                        "esConsultarNfseEnvio_v01.xsd", "esCancelarNfseEnvio_v01.xsd"})
    r.emplace_back(std::string("Equiplano/1.00/") + s, "urn:teste:esnfs");
  return r;
}

// SecaoExtra is the city's row in key=value form, with a "[4106902]" section after a blank line.
// The reader test relies on it twice: the tomador's CodigoMunicipio 4106902 is looked up there to
// give "Curitiba|PR", and ProLinkURL's "%CodVerif%" is replaced by the note's code, so "AB7001"
// yields the Link ending in "aut=AB7001".
const TCasoDialeto kEquiplano{
    .Pasta = "equiplano",
    .Provedor = "Equiplano",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderEquiplano",
    .Namespaces = RaizesEquiplano(),
    .SecaoExtra = "Params=CodigoCidade:23\nProXMLNameSpace=urn:teste:esnfs\nHomXMLNameSpace=urn:teste:esnfs\n"
                  "ProNameSpace=urn:teste:enfs\nHomNameSpace=urn:teste:enfs\n"
                  "ProLinkURL=https://nfse.example/esenfs.view.logic?aut=%CodVerif%\n\n"
                  "[4106902]\nNome=Curitiba\nUF=PR\n",
    .SchemaNameSpace = "urn:teste:esnfs",
    .OutrosSchemas = SchemasEquiplano(),
};

// Built by a function because it is used twice, once in OperacoesEquiplano and once as the failing
// operation of ServicoComFalha. It sets no Metodo, so RespostaDe names the response whose errors
// are checked.
TOperacaoDialeto Numero() {
  return {
      .Nome = "numero",
      .Acao = "urn:esConsultarNfse",
      .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorNumero("7001"); },
      .RespostaDe = [](TVORuNFSe& n) -> const nfse::TNFSeWebserviceResponse& { return n.WebService().ConsultaNFSe; },
      .Verificar =
          [](TVORuNFSe& n) {
            // ASSERT ends the lambda on a wrong count, so Items(0) is never read from an empty
            // list.
            ASSERT_EQ(n.NotasFiscais().Count(), 1);
            const nfse::TNFSe& nota = n.NotasFiscais().Items(0).NFSe();
            EXPECT_EQ(nota.Numero, "7001");
            EXPECT_EQ(nota.IdentificacaoRps.Numero, "10");
            // Num renders a value with two decimals, so a service value of 1000 reads as
            // "1000.00".
            EXPECT_EQ(Num(nota.Servico.Valores.ValorServicos), "1000.00");
          }};
}

// Each entry is run once by TestarOperacoes against kEquiplano, with its Acao, Executar and
// Verificar.
std::vector<TOperacaoDialeto> OperacoesEquiplano() {
  return {
      {.Metodo = nfse::TMetodo::tmConsultarSituacao,
       .Nome = "situacao",
       .Acao = "urn:esConsultarSituacaoLoteRps",
       .Executar = [](TVORuNFSe& n) { n.ConsultarSituacao("P123"); },
       .Verificar =
           [](TVORuNFSe& n) {
             // The lot's number, situation code and text, as the reply fixture gives them for
             // protocol "P123".
             EXPECT_EQ(n.WebService().ConsultaSituacao.NumeroLote, "1");
             EXPECT_EQ(n.WebService().ConsultaSituacao.Situacao, "3");
             EXPECT_EQ(n.WebService().ConsultaSituacao.DescSituacao, "Lote Processado com Aviso");
           }},
      // Three notes listed, the second the component's: a summary of each
      // (none lost after the component's note), and only that note gets
      // its document.
      {.Metodo = nfse::TMetodo::tmConsultarLote,
       .Nome = "lote",
       .Acao = "urn:esConsultarLoteRps",
       .Executar =
           [](TVORuNFSe& n) {
             // A note is put in the component before the consult so that one listed note, 7001,
             // can be matched to it. The checks then expect three summaries but only that one note
             // with its document.
             NotaDeEmissao(n);
             // The first argument is left empty and the lot number "1" is passed as the second.
             n.ConsultarLoteRps("", "1");
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const auto& r = n.WebService().ConsultaLoteRps;
             ASSERT_EQ(r.Resumos.Count(), 3);
             EXPECT_EQ(r.Resumos.Items(0).NumeroNota, "7000");
             EXPECT_EQ(r.Resumos.Items(1).NumeroNota, "7001");
             // The listed note carries only a date, so its time reads as midnight.
             EXPECT_EQ(DataHora(r.Resumos.Items(1).Data), "2024-03-05 00:00:00");
             EXPECT_EQ(r.Resumos.Items(2).NumeroNota, "7002");
             EXPECT_EQ(r.Resumos.Items(2).NumeroRps, "11");
             ASSERT_EQ(n.NotasFiscais().Count(), 1);
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().Numero, "7001");
             EXPECT_EQ(n.NotasFiscais().Items(0).NFSe().CodigoVerificacao, "AB7001");
           }},
      {.Metodo = nfse::TMetodo::tmConsultarNFSePorRps,
       .Nome = "rps",
       .Acao = "urn:esConsultarNfsePorRps",
       .Executar = [](TVORuNFSe& n) { n.ConsultarNFSePorRps("10", "A", "1"); },
       .Verificar =
           [](TVORuNFSe& n) {
             // Besides the note's number and code, the reply's cancellation date and reason are
             // read into Cancelamento.
             const auto& r = n.WebService().ConsultaNFSeporRps;
             EXPECT_EQ(r.NumeroNota, "7001");
             EXPECT_EQ(r.CodigoVerificacao, "AB7001");
             EXPECT_EQ(DataHora(r.Cancelamento.DataHora), "2024-04-01 10:05:00");
             EXPECT_EQ(r.Cancelamento.Motivo, "Erro de digitação");
           }},
      Numero(),
      {.Metodo = nfse::TMetodo::tmCancelarNFSe,
       .Nome = "cancelamento",
       .Acao = "urn:esCancelarNfse",
       .Executar =
           [](TVORuNFSe& n) {
             // Only the note's number and the reason are filled; every other field of the request
             // keeps its default.
             nfse::TInfCancelamento pedido;
             pedido.NumeroNFSe = "7001";
             pedido.MotCancelamento = "Erro de digitação";
             n.CancelarNFSe(pedido);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             const nfse::TRetCancelamento& ret = n.WebService().CancelaNFSe.RetCancelamento;
             // Situacao holds the text "true" as read from the reply, not a bool.
             EXPECT_EQ(ret.Situacao, "true");
             EXPECT_EQ(DataHora(ret.DataHora), "2024-04-01 10:05:00");
           }},
      {.Metodo = nfse::TMetodo::tmRecepcionar,
       .Nome = "emissao",
       .Acao = "urn:esRecepcionarLoteRps",
       .Executar =
           [](TVORuNFSe& n) {
             NotaDeEmissao(n);
             // The batch is sent asynchronously, so the reply gives a protocol and a date. "P123"
             // is also the protocol the situation consult above sends.
             n.Emitir("1", nfse::TmodoEnvio::meLoteAssincrono);
           },
       .Verificar =
           [](TVORuNFSe& n) {
             EXPECT_EQ(n.WebService().Emite.Protocolo, "P123");
             EXPECT_EQ(DataHora(n.WebService().Emite.Data), "2024-03-05 10:30:00");
           }},
  };
}

TEST(DialetoEquiplano, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kEquiplano); }
TEST(DialetoEquiplano, OutrasOperacoes) { TestarOperacoes(kEquiplano, OperacoesEquiplano()); }
// Runs the failure cases with the consult by number as the operation.
TEST(DialetoEquiplano, ServicoComFalha) { testnfse::TestarFalhas(kEquiplano, {.Operacao = Numero()}); }

TEST(DialetoEquiplano, MensagensDoServicoEChecagens) {
  AmbienteDialeto a(kEquiplano);
  // The fixed reply is tied to the path "/ws" and the consult's action.
  a.servico.Responder("/ws", "urn:esConsultarNfse", RespostaFixture("nfse/equiplano/resposta-erro.xml"));
  a.nfse.ConsultarNFSePorNumero("7001");
  const auto& r = a.nfse.WebService().ConsultaNFSe;
  // The reply's two message rows become two errors in order, and Sucesso is false even though the
  // request was sent.
  EXPECT_EQ(Codigos(r.Erros), (std::vector<std::string>{"E12", "E40"}));
  EXPECT_EQ(r.Erros.Items(1).Descricao, "Prestador sem permissão");
  EXPECT_FALSE(r.Sucesso);

  // Missing input: the error rows, nothing sent.
  a.nfse.ConsultarNFSePorNumero("");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaNFSe.Erros), (std::vector<std::string>{"X108"}));
  // With both values empty, two error rows come back, X101 and X111.
  a.nfse.ConsultarSituacao("", "");
  EXPECT_EQ(Codigos(a.nfse.WebService().ConsultaSituacao.Erros), (std::vector<std::string>{"X101", "X111"}));
  // Only the first consult of this test reached the service; the two refused calls left the
  // request count at 1.
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

TEST(DialetoEquiplano, SituacoesDoLote) {
  AmbienteDialeto a(kEquiplano);
  auto& p = *a.nfse.Provider();
  bool ok = true;
  // "4" is turned into the lot situation and back into its text, and ok stays true.
  EXPECT_EQ(p.SituacaoLoteRpsToDescr(p.StrToSituacaoLoteRps(ok, "4")), "Lote Processado com Sucesso");
  EXPECT_TRUE(ok);
  // "9" still gives a situation, whose text is "Lote Não Processado", but ok comes back false.
  EXPECT_EQ(p.SituacaoLoteRpsToDescr(p.StrToSituacaoLoteRps(ok, "9")), "Lote Não Processado");
  EXPECT_FALSE(ok);
}

TEST(LeitorEquiplano, NotaCampoACampo) {
  AmbienteDialeto a(kEquiplano);
  // LerNota reads the fixture file through the provider's reader and returns the resulting note.
  const nfse::TNFSe& n = LerNota(a, FixtureNFSe("equiplano/nota.xml"));
  const auto& v = n.Servico.Valores;
  const auto& t = n.Tomador;
  const auto& p = n.Prestador;
  // The note has two service items; the note's values below are sums over both.
  ASSERT_EQ(n.Servico.ItemServico.Count(), 2);
  const auto& i1 = n.Servico.ItemServico.Items(0);
  const auto& i2 = n.Servico.ItemServico.Items(1);
  // Conferir takes label, actual and expected, and the labels name the cases. Item 1 has base 97 =
  // 100 - 3 deduction and ISS 4.85 = 5% of 97; ValorServicos 150 and BaseCalculo 147 leave 50 for
  // item 2, and ValorIss 5.85 leaves 1.00 as its ISS. RetencoesFederais 17.15 = 3 + 1 + 11 + 1.5 +
  // 0.65. ValorTotalNotaFiscal 140 = 150 - 10 discount. Discriminacao joins the two descriptions
  // with no separator. A non-numeric code leaves the prestador's city empty while its UF stays
  // "PR".
  Conferir({
      {"tpXML", std::to_string(n.tpXML == nfse::TtpXML::txmlNFSe), "1"},
      {"Numero", n.Numero, "7001"},
      {"CodigoVerificacao", n.CodigoVerificacao, "AB7001"},
      {"DataEmissao", DataHora(n.DataEmissao), "2024-03-05 10:30:00"},
      {"Rps", n.IdentificacaoRps.Numero + "/" + n.IdentificacaoRps.Serie, "10/1"},
      {"DataEmissaoRps", DataHora(n.DataEmissaoRps), "2024-03-05 10:00:00"},
      {"NaturezaOperacao", std::to_string(n.NaturezaOperacao == nfse::TnfseNaturezaOperacao::no2), "1"},
      {"IssRetido", std::to_string(v.IssRetido == nfse::TnfseSituacaoTributaria::stRetencao), "1"},
      {"Tomador", t.RazaoSocial + "|" + t.Contato.Email + "|" + t.Contato.Telefone, "Construtora Alfa Ltda|alfa@example.com|4133334444"},
      {"Tomador doc", t.IdentificacaoTomador.CpfCnpj + "|" + t.IdentificacaoTomador.DocEstrangeiro, "33444555000166|X-1"},
      {"Tomador IE/IM", t.IdentificacaoTomador.InscricaoEstadual + "|" + t.IdentificacaoTomador.InscricaoMunicipal, "9012|5678"},
      {"Tomador endereço", t.Endereco.Endereco + "|" + t.Endereco.Numero + "|" + t.Endereco.Complemento + "|" +
                               t.Endereco.Bairro + "|" + t.Endereco.CodigoMunicipio + "|" + t.Endereco.xPais + "|" + t.Endereco.CEP,
       "Rua das Flores|100|Sala 2|Centro|4106902|Brasil|80000000"},
      {"Tomador município pela tabela", t.Endereco.xMunicipio + "|" + t.Endereco.UF, "Curitiba|PR"},
      {"Prestador", p.RazaoSocial + "|" + p.IdentificacaoPrestador.CpfCnpj + "|" + p.IdentificacaoPrestador.InscricaoEstadual +
                        "|" + p.IdentificacaoPrestador.InscricaoMunicipal, "Empresa Teste Ltda|11222333000181|1111|12345"},
      {"Prestador endereço", p.Endereco.Endereco + "|" + p.Endereco.Numero + "|" + p.Endereco.Complemento + "|" +
                                 p.Endereco.Bairro + "|" + p.Endereco.xPais + "|" + p.Endereco.CEP,
       "Av. Brasil|5|Loja|Batel|Brasil|80420000"},
      {"Prestador código não numérico", p.Endereco.xMunicipio + "|" + p.Endereco.UF, "|PR"},
      {"item 1", i1.ItemListaServico + "|" + Num(i1.ValorUnitario) + "|" + Num(i1.Aliquota) + "|" + Num(i1.BaseCalculo) +
                     "|" + Num(i1.ValorISS) + "|" + Num(i1.ValorDeducoes) + "|" + i1.xJustDeducao + "|" + Num(i1.ValorTotal),
       "07.02|100.00|5.00|97.00|4.85|3.00|Material|100.00"},
      {"item 1 descrição", i1.Descricao, "Telhado\r\nbloco A"},
      {"item 2 pelo código", i2.ItemListaServico + "|" + Num(i2.Quantidade), "00702|1.00"},
      {"ValorServicos (soma dos serviços)", Num(v.ValorServicos), "150.00"},
      {"Aliquota do primeiro", Num(v.Aliquota), "5.00"},
      {"BaseCalculo", Num(v.BaseCalculo), "147.00"},
      {"ValorIss", Num(v.ValorIss), "5.85"},
      {"ItemListaServico", n.Servico.ItemListaServico, "07.02"},
      {"Discriminacao", n.Servico.Discriminacao, "Telhado\r\nbloco ACalhas"},
      {"retenções", Num(v.ValorCofins) + "|" + Num(v.ValorCsll) + "|" + Num(v.ValorInss) + "|" + Num(v.ValorIr) + "|" +
                        Num(v.ValorPis) + "|" + Num(v.ValorIssRetido),
       "3.00|1.00|11.00|1.50|0.65|4.85"},
      {"alíquotas", Num(v.AliquotaCofins) + "|" + Num(v.AliquotaCsll) + "|" + Num(v.AliquotaInss) + "|" +
                        Num(v.AliquotaIr) + "|" + Num(v.AliquotaPis),
       "3.00|1.00|11.00|1.50|0.65"},
      {"RetencoesFederais", Num(v.RetencoesFederais), "17.15"},
      {"DescontoIncondicionado", Num(v.DescontoIncondicionado), "10.00"},
      {"dsImpostos", v.dsImpostos, "Tributos aproximados"},
      // 150 - 17.15 - 4.85 - 10
      {"ValorLiquidoNfse sem vlLiquidoRps", Num(v.ValorLiquidoNfse), "118.00"},
      {"ValorTotalNotaFiscal", Num(v.ValorTotalNotaFiscal), "140.00"},
      {"cancelada", std::to_string(n.SituacaoNfse == nfse::TStatusNFSe::snCancelado), "1"},
      {"cancelamento", DataHora(n.NfseCancelamento.DataHora) + "|" + n.MotivoCancelamento, "2024-04-01 10:05:00|Erro de digitação"},
      {"Link pelo modelo do município", n.Link, "https://nfse.example/esenfs.view.logic?aut=AB7001"},
  });
}

}  // namespace

}  // namespace proprios_Equiplano_test
