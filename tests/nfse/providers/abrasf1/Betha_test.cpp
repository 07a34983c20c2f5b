#include "nfse/providers/abrasf1/Betha.h"

#include <gtest/gtest.h>

#include "fakes/FakeNFSe.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/abrasf1/OperacoesDialeto.h"
#include "nfse/support/HarnessDialeto.h"
#include "platform/DateTime.h"

namespace nfse {
namespace {
namespace abrasf1_Betha_test {

// 2.02 asks the services taken: header and message escaped in the "tns:"
// operation, the SOAP action the request's root name, no client
// certificate.
const testnfse::TCasoDialeto kBetha{
    .Pasta = "betha",
    .Provedor = "Betha",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderBetha202",
    .Acao = "ConsultarNfseServicoTomadoEnvio",
    .NameSpace = "xmlns:tns=\"http://www.betha.com.br/e-nota-contribuinte-ws\"",
    .Schema = "Betha/2.02/nfse_v202.xsd",
    .SchemaNameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws",
    .CertificadoCliente = false,
};
NFSE_TESTES_DIALETO(Betha, kBetha)

// 1.00 asks the notes issued in a period: the message is the SOAP body,
// its root "ns3:ConsultarNfseEnvio".
const testnfse::TCasoDialeto kBetha100{
    .Pasta = "betha100",
    .Provedor = "Betha",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderBetha",
    .Acao = "",
    .NameSpace = "xmlns:ns3=\"http://www.betha.com.br/e-nota-contribuinte-ws\"",
    .Schema = "Betha/1.00/servico_consultar_nfse_envio_v01.xsd",
    .SchemaNameSpace = "http://www.betha.com.br/e-nota-contribuinte-ws",
    .Consulta = testnfse::TConsultaDialeto::Periodo,
    .Recusada = &testnfse::RecusarToken,
};
NFSE_TESTES_DIALETO(Betha100, kBetha100)

NFSE_TESTES_FALHAS(Betha, kBetha)
NFSE_TESTES_FALHAS(Betha100, kBetha100)

const std::string kNs = TVORuNFSeProviderBetha::kNameSpaceBetha;

// 2.02: each operation "tns:<op>", header and message escaped, the action
// "<op>Envio" (the consult by RPS "ConsultarNfseRpsEnvio"), the answer escaped in "return"; the batch
// identified as "lote<number>".
TEST(DialetoBetha, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  auto ligacao = [](const std::string& op, const std::string& raiz, std::vector<std::string> pedido = {}) {
    pedido.insert(pedido.begin(), "<tns:" + op + "><nfseCabecMsg>&lt;cabecalho versao=\"2.02\"");
    pedido.insert(pedido.begin() + 1, "<nfseDadosMsg>&lt;" + raiz + " xmlns=\"" + kNs + "\"");
    return TLigacaoOperacao{.Acao = op == "ConsultarNfsePorRps" ? "ConsultarNfseRpsEnvio" : op + "Envio",
                           .Envolver = testnfse::Entre("<ns2:" + op + "Response xmlns:ns2=\"" + kNs + "\"><return>",
                                                       "</return></ns2:" + op + "Response>"),
                           .Trechos = std::move(pedido)};
  };
  testnfse::TestarOperacoes(
      kBetha,
      testnfse::OperacoesLigadasABRASFv2({
          {TMetodo::tmRecepcionar, ligacao("RecepcionarLoteRps", "EnviarLoteRpsEnvio", {"&lt;LoteRps Id=\"lote7\""})},
          {TMetodo::tmRecepcionarSincrono, ligacao("RecepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio")},
          {TMetodo::tmGerar, ligacao("GerarNfse", "GerarNfseEnvio")},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRps", "ConsultarLoteRpsEnvio")},
          {TMetodo::tmConsultarNFSePorRps, ligacao("ConsultarNfsePorRps", "ConsultarNfseRpsEnvio")},
          {TMetodo::tmConsultarNFSePorFaixa, ligacao("ConsultarNfseFaixa", "ConsultarNfseFaixaEnvio")},
          {TMetodo::tmConsultarNFSeServicoPrestado,
           ligacao("ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoEnvio")},
          {TMetodo::tmCancelarNFSe, ligacao("CancelarNfse", "CancelarNfseEnvio")},
          {TMetodo::tmSubstituirNFSe, ligacao("SubstituirNfse", "SubstituirNfseEnvio")},
      }));
}

// 1.00: the message is the SOAP body, its root "ns3:<root>" with
// unprefixed children; the cancellation is signed over its "Pedido" and
// then wrapped in "ns3:CancelarNfseEnvio".
TEST(DialetoBetha100, OutrasOperacoes) {
  using testnfse::TLigacaoOperacao;
  testnfse::TCasoDialeto caso = kBetha100;
  auto ligacao = [&caso](const std::string& raiz, const std::string& arquivo, std::vector<std::string> pedido = {}) {
    caso.OutrosSchemas.emplace_back("Betha/1.00/" + arquivo, kNs);
    pedido.insert(pedido.begin(), "<soapenv:Body><ns3:" + raiz + " xmlns:ns3=\"" + kNs + "\">");
    pedido.push_back("</ns3:" + raiz + "></soapenv:Body>");
    return TLigacaoOperacao{.Envolver = [](const std::string& r) { return r; },
                           .Trechos = std::move(pedido)};
  };
  const auto operacoes = testnfse::OperacoesLigadasABRASFv1({
          {TMetodo::tmRecepcionar, ligacao("EnviarLoteRpsEnvio", "servico_enviar_lote_rps_envio_v01.xsd",
                                           {"<LoteRps Id=\"Lote_7\">", "<Rps>", "<Signature"})},
          {TMetodo::tmConsultarSituacao,
           ligacao("ConsultarSituacaoLoteRpsEnvio", "servico_consultar_situacao_lote_rps_envio_v01.xsd")},
          {TMetodo::tmConsultarLote, ligacao("ConsultarLoteRpsEnvio", "servico_consultar_lote_rps_envio_v01.xsd")},
          {TMetodo::tmConsultarNFSePorRps,
           ligacao("ConsultarNfsePorRpsEnvio", "servico_consultar_nfse_rps_envio_v01.xsd")},
          {TMetodo::tmCancelarNFSe,
           ligacao("CancelarNfseEnvio", "servico_cancelar_nfse_envio_v01.xsd",
                   {"<Pedido><InfPedidoCancelamento Id=\"Canc_", "</InfPedidoCancelamento><Signature", "</Pedido>"})},
  });
  testnfse::TestarOperacoes(caso, operacoes);
}

// The 1.00 payment condition: the provider's words, in any letter case; a
// word outside the table reads as cash; an RPS without a condition leaves
// the note's.
TEST(DialetoBetha100, CondicaoDePagamentoDoRps) {
  testnfse::AmbienteDialeto a(kBetha100);
  IVORuNFSeProvider& p = *a.nfse.Provider();
  bool ok = true;
  EXPECT_EQ(p.StrToCondicaoPag(ok, "cartao_credito"), TnfseCondicaoPagamento::cpCartaoCredito);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToCondicaoPag(ok, "1"), TnfseCondicaoPagamento::cpAVista);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.CondicaoPagToStr(TnfseCondicaoPagamento::cpNaApresentacao), "NA_APRESENTACAO");
  EXPECT_EQ(p.CondicaoPagToStr(TnfseCondicaoPagamento::cpPIX), "");

  const std::string rps =
      "<Rps><InfRps><IdentificacaoRps><Numero>5</Numero></IdentificacaoRps><CondicaoPagamento><Condicao>a_prazo"
      "</Condicao><QtdParcela>2</QtdParcela><Parcelas><Parcela>1</Parcela><DataVencimento>10/04/2024</DataVencimento>"
      "<Valor>50.25</Valor></Parcelas><Parcelas><Parcela>2</Parcela><DataVencimento>10/05/2024</DataVencimento>"
      "<Valor>49.75</Valor></Parcelas></CondicaoPagamento></InfRps></Rps>";
  TNFSe n;
  TtpXML tipo = TtpXML::txmlNFSe;
  std::string tratado;
  p.LerXML(rps, n, tipo, tratado);
  const TCondicaoPagamento& c = n.CondicaoPagamento;
  EXPECT_EQ(c.Condicao, TnfseCondicaoPagamento::cpAPrazo);
  EXPECT_EQ(c.QtdParcela, 2);
  ASSERT_EQ(c.Parcelas.Count(), 2);
  EXPECT_EQ(c.Parcelas[1].Parcela, "2");
  EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", c.Parcelas[1].DataVencimento), "2024-05-10");
  EXPECT_DOUBLE_EQ(c.Parcelas[0].Valor, 50.25);

  TNFSe sem;
  sem.CondicaoPagamento.QtdParcela = 9;
  p.LerXML("<Rps><InfRps><IdentificacaoRps><Numero>6</Numero></IdentificacaoRps></InfRps></Rps>", sem, tipo, tratado);
  EXPECT_EQ(sem.CondicaoPagamento.QtdParcela, 9);
  EXPECT_EQ(sem.CondicaoPagamento.Parcelas.Count(), 0);
}

// The 1.00 cancellation as it reaches the service: signed inside its
// "Pedido", then wrapped in "ns3:CancelarNfseEnvio". The signature's
// reference names the request by its identifier ("#Canc_..."): a reference
// to the whole document would, once wrapped, name the root it never saw.
TEST(DialetoBetha100, CancelamentoAssinadoAntesDaRaiz) {
  testnfse::AmbienteDialeto a(kBetha100);
  a.nfse.Configuracoes().Geral().ConsultaAposCancelar = false;
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Soap11("<CancelarNfseResposta/>"));
  TInfCancelamento pedido;
  pedido.NumeroNFSe = "901";
  pedido.CodCancelamento = "2";
  a.nfse.CancelarNFSe(pedido);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const std::string corpo = a.servico.Requisicoes()[0].body;
  const std::size_t inicio = corpo.find("<ns3:CancelarNfseEnvio");
  const std::size_t fim = corpo.find("</soapenv:Body>");
  ASSERT_NE(inicio, std::string::npos) << corpo;
  ASSERT_NE(fim, std::string::npos) << corpo;
  const std::string enviado = corpo.substr(inicio, fim - inicio);
  EXPECT_NE(enviado.find("<Pedido><InfPedidoCancelamento Id=\"Canc_"), std::string::npos) << enviado;
  EXPECT_NE(enviado.find("<Reference URI=\"#Canc_"), std::string::npos) << enviado;
}

// A version the provider does not serve gives no provider.
TEST(DialetoBetha, VersaoSemClasse) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  testnfse::GravarTabelaMunicipios(home.path(), "[9999101]\nNome=Cidade\nUF=SP\nProvedor=Betha\nVersao=2.04\n");
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(9999101);
  EXPECT_FALSE(c.Provider());
}

}  // namespace abrasf1_Betha_test
}  // namespace
}  // namespace nfse
