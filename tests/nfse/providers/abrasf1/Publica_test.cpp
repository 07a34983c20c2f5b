#include "nfse/providers/abrasf1/Publica.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace abrasf1_Publica_test {

// The notes issued in a period: a range consult from 0 to 0, as CDATA in
// "XML" of "ns2:ConsultarNfseFaixa", no header, no SOAP action.
const testnfse::TCasoDialeto kPublica{
    .Pasta = "publica",
    .Provedor = "Publica",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderPublica",
    .Acao = "",
    .NameSpace = "xmlns:ns2=\"http://service.nfse.integracao.ws.publica/\"",
    .SchemaNameSpace = "http://www.publica.inf.br",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Publica, kPublica)

NFSE_TESTES_FALHAS(Publica, kPublica)

// The answer escaped in the operation's "return".
std::function<std::string(const std::string&)> Retorno(const std::string& op) {
  return testnfse::Entre("<ns2:" + op + "Response xmlns:ns2=\"http://service.nfse.integracao.ws.publica/\"><return>",
                         "</return></ns2:" + op + "Response>");
}

// Each operation with the message as CDATA in "XML", no SOAP action; the
// batch, its consults and the cancellation signed; the NFS-e number of the
// cancellation with 15 digits.
TEST(DialetoPublica, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  auto ligacao = [](const std::string& op, const std::string& raiz, std::vector<std::string> pedido = {}) {
    pedido.insert(pedido.begin(), "<ns2:" + op + "><XML><![CDATA[<" + raiz + " xmlns=\"http://www.publica.inf.br\"");
    return TLigacaoOperacao{.Envolver = Retorno(op), .Trechos = std::move(pedido)};
  };
  // The consult by RPS answers as the NFS-e consult, its note in the list.
  auto porRps = [](const std::string& r) {
    return Retorno("ConsultarNfsePorRps")("<ConsultarNfseResposta><ListaNfse>" + testnfse::ConteudoDaRaiz(r) +
                                          "</ListaNfse></ConsultarNfseResposta>");
  };
  auto operacoes = testnfse::OperacoesLigadasABRASFv1({
      {TMetodo::tmRecepcionar,
       ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio", {"<LoteRps id=\"Lote_7\" versao=\"1.00\">", "<Signature"})},
      {TMetodo::tmConsultarSituacao,
       ligacao("ConsultarSituacaoLoteRps", "ConsultarSituacaoLoteRpsEnvio", {"<Signature"})},
      {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio", {"<Signature"})},
      {TMetodo::tmConsultarNFSePorRps,
       TLigacaoOperacao{.Envolver = porRps,
                       .Trechos = {"<ns2:ConsultarNfsePorRps><XML><![CDATA[<ConsultarNfseRpsEnvio"}}},
      {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio",
                                        {"<Numero>000000000000901</Numero>",
                                         "<MotivoCancelamento>Erro de digitacao</MotivoCancelamento>", "<Signature"})},
  });
  testnfse::TestarOperacoes(kPublica, operacoes);
}

const std::string kComp =
    "<CompNfse><Nfse><InfNfse id=\"n901\"><Numero>901</Numero><CodigoVerificacao>CV9</CodigoVerificacao>"
    "<DataEmissao>2024-03-06T08:00:00</DataEmissao><IdentificacaoRps><Numero>1</Numero></IdentificacaoRps>"
    "<LinkVisualizacaoNfse>https://nfse.test/v?n=901&amp;amp;c=CV9</LinkVisualizacaoNfse></InfNfse></Nfse></CompNfse>";

// The direct issue: "GerarNfseEnvio" with the one RPS, signed, its notes
// read into the RPS's note; two notes exceed the maximum and nothing is
// sent; a reply without the list or with an empty one.
TEST(DialetoPublica, EmissaoUnitaria) {
  {
    testnfse::AmbienteDialeto a(kPublica);
    testnfse::AdicionarRps(a.nfse, "1");
    a.servico.Responder("/ws", "",
                        fakes::FakeNFSe::Soap11(Retorno("GerarNfse")("<GerarNfseResposta><ListaNfse>" + kComp +
                                                                     "</ListaNfse></GerarNfseResposta>")));
    a.nfse.Emitir("7", TmodoEnvio::meUnitario);
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().Emite.Erros), std::vector<std::string>{});
    ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
    const std::string corpo = a.servico.Requisicoes()[0].body;
    EXPECT_NE(corpo.find("<ns2:GerarNfse><XML><![CDATA[<GerarNfseEnvio xmlns=\"http://www.publica.inf.br\"><Rps>"),
              std::string::npos)
        << corpo;
    EXPECT_NE(corpo.find("</Rps></GerarNfseEnvio>]]>"), std::string::npos) << corpo;
    EXPECT_NE(corpo.find("<Signature"), std::string::npos) << corpo;
    ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
    EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "901");
  }
  {
    testnfse::AmbienteDialeto a(kPublica);
    testnfse::AdicionarRps(a.nfse, "1");
    testnfse::AdicionarRps(a.nfse, "2");
    a.nfse.Emitir("7", TmodoEnvio::meUnitario);
    EXPECT_EQ(
        testnfse::Linhas(a.nfse.WebService().Emite.Erros),
        std::vector<std::string>{"X003: Conjunto de RPS transmitidos (máximo de 1 RPS) excedido. Quantidade atual: 2"});
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
  for (const auto& [resposta, linha] :
       {std::pair{"<GerarNfseResposta/>", "X202: Lista de NFSe não encontrada! (ListaNfse)"},
        std::pair{"<GerarNfseResposta><ListaNfse/></GerarNfseResposta>", "X203: Não foi retornado nenhuma NFSe."}}) {
    testnfse::AmbienteDialeto a(kPublica);
    testnfse::AdicionarRps(a.nfse, "1");
    a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11(Retorno("GerarNfse")(resposta)));
    a.nfse.Emitir("7", TmodoEnvio::meUnitario);
    EXPECT_EQ(testnfse::Linhas(a.nfse.WebService().Emite.Erros), std::vector<std::string>{linha});
  }
}

// A consult by number asks for the range of that number with 15 digits,
// signed; a consult by period is not signed.
TEST(DialetoPublica, ConsultaPorNumero) {
  testnfse::AmbienteDialeto a(kPublica);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<r/>"));
  a.nfse.ConsultarNFSePorNumero("42");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  EXPECT_NE(corpo.find("<Faixa><NumeroNfseInicial>000000000000042</NumeroNfseInicial><NumeroNfseFinal>"
                       "000000000000042</NumeroNfseFinal></Faixa><Signature"),
            std::string::npos)
      << corpo;
}

// A cancellation without the NFS-e number is refused with "X108" and
// nothing sent: the number is not padded into note "000000000000000".
TEST(DialetoPublica, CancelamentoSemNumero) {
  testnfse::AmbienteDialeto a(kPublica);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<r/>"));
  TInfCancelamento pedido;
  pedido.CodCancelamento = "1";
  pedido.MotCancelamento = "Erro de digitacao";
  a.nfse.CancelarNFSe(pedido);
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  const TNFSeEventoCollection& erros = a.nfse.WebService().CancelaNFSe.Erros;
  ASSERT_EQ(erros.Count(), 1);
  EXPECT_EQ(erros.Items(0).Codigo, "X108");
  EXPECT_FALSE(a.nfse.WebService().CancelaNFSe.Sucesso);
}

// The consult by RPS: a note inside "tcCompNfse" whose cancellation is
// read, its date then replaced by the issue's; the link without the
// escaping of its query.
TEST(DialetoPublica, ConsultaPorRpsComNotaCancelada) {
  testnfse::AmbienteDialeto a(kPublica);
  const std::string comp =
      "<ComplNfse><tcCompNfse><Nfse><InfNfse id=\"n901\"><Numero>901</Numero><CodigoVerificacao>CV9</CodigoVerificacao>"
      "<DataEmissao>2024-03-06T08:00:00</DataEmissao><LinkVisualizacaoNfse>https://nfse.test/v?n=901&amp;amp;c=CV9"
      "</LinkVisualizacaoNfse></InfNfse></Nfse><NfseCancelamento><Confirmacao><DataHora>2024-03-09T10:00:00</DataHora>"
      "</Confirmacao></NfseCancelamento></tcCompNfse></ComplNfse>";
  a.servico.Responder("/ws", "",
                      fakes::FakeNFSe::Soap11(Retorno("ConsultarNfsePorRps")("<ConsultarNfseResposta>" + comp +
                                                                             "</ConsultarNfseResposta>")));
  a.nfse.ConsultarNFSePorRps("1", "A", "1");
  const auto& r = a.nfse.WebService().ConsultaNFSeporRps;
  EXPECT_EQ(testnfse::Linhas(r.Erros), std::vector<std::string>{});
  EXPECT_EQ(r.DescSituacao, "Nota Cancelada");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn", r.Data), "2024-03-06 08:00");
  EXPECT_EQ(r.idNota, "n901");
  EXPECT_EQ(r.CodigoVerificacao, "CV9");
  EXPECT_EQ(r.Link, "https://nfse.test/v?n=901&c=CV9");
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Numero, "901");
}

// The payment instalments of an NFS-e and of an RPS; a condition outside
// the table is cash; a note without them has none (the reading starts from
// a cleared note).
TEST(DialetoPublica, ParcelasDaNota) {
  testnfse::AmbienteDialeto a(kPublica);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  const std::string condicao =
      "<CondicaoPagamento><Parcelas><Condicao>3</Condicao><Parcela>1</Parcela><DataVencimento>2024-04-10"
      "</DataVencimento><Valor>60.50</Valor></Parcelas><Parcelas><Condicao>9</Condicao><Parcela>2</Parcela>"
      "<DataVencimento>2024-05-10</DataVencimento><Valor>39.50</Valor></Parcelas></CondicaoPagamento>";
  for (const std::string& xml :
       {"<CompNfse><Nfse><InfNfse><Numero>1</Numero>" + condicao + "</InfNfse></Nfse></CompNfse>",
        "<Rps><InfRps><IdentificacaoRps><Numero>1</Numero></IdentificacaoRps>" + condicao + "</InfRps></Rps>"}) {
    TNFSe n;
    TtpXML tipo = TtpXML::txmlRPS;
    std::string tratado;
    p.LerXML(xml, n, tipo, tratado);
    const auto& parcelas = n.CondicaoPagamento.Parcelas;
    ASSERT_EQ(parcelas.Count(), 2);
    EXPECT_EQ(parcelas[0].Condicao, TnfseCondicaoPagamento::cpAPrazo);
    EXPECT_EQ(parcelas[1].Condicao, TnfseCondicaoPagamento::cpAVista);
    EXPECT_EQ(parcelas[1].Parcela, "2");
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", parcelas[0].DataVencimento), "2024-04-10");
    EXPECT_DOUBLE_EQ(parcelas[0].Valor, 60.5);
  }
  TNFSe n;
  n.CondicaoPagamento.Parcelas.New().Parcela = "9";
  TtpXML tipo = TtpXML::txmlRPS;
  std::string tratado;
  p.LerXML("<Rps><InfRps><IdentificacaoRps><Numero>1</Numero></IdentificacaoRps></InfRps></Rps>", n, tipo, tratado);
  EXPECT_EQ(n.CondicaoPagamento.Parcelas.Count(), 0);
  EXPECT_EQ(p.NaturezaOperacaoDescricao(TnfseNaturezaOperacao::no511),
            "511 - ISS devido para outro município (Simples Nacional)");
}

}  // namespace abrasf1_Publica_test
}  // namespace
}  // namespace nfse
