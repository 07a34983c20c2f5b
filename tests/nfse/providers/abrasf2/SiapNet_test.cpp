/*
 * Tests the SiapNet 2.00 dialect: the harness's shared dialect and failure suites run against the
 * standard ABRASF binding, each ABRASF operation is checked to go as "nfse:<op>Request" under its
 * own action, and the reader is checked on one hand-written note. That note packs a provider
 * address, two municipality codes, a foreign taker and retained tax into one document.
 */
#include "nfse/providers/abrasf2/SiapNet.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The standard binding; the notes' municipality codes completed with their
// check digit, the retained tax kept in ValorIss.
const testnfse::TCasoDialeto kSiapNet{
    .Pasta = "siapnet",
    .Provedor = "SiapNet",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderSiapNet200",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
};

NFSE_TESTES_DIALETO(SiapNet, kSiapNet)
NFSE_TESTES_FALHAS(SiapNet, kSiapNet)


// The batch answers in "RecepcionarLoteRpsResposta".
TEST(SiapNet, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2())
    ops.push_back({.Metodo = metodo, .Acao = "http://nfse.abrasf.org.br/" + op, .Trechos = {"<nfse:" + op + "Request>"}});
  // ops[0] is given the batch answer, so this relies on OperacoesAbrasf2 listing tmRecepcionar
  // first.
  ops[0].Resposta = platform::ReplaceAll(testnfse::RespostaAbrasf2(TMetodo::tmRecepcionar), "EnviarLoteRpsResposta",
                                         "RecepcionarLoteRpsResposta");
  testnfse::TestarOperacoes(kSiapNet, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

// Addresses without the "Logradouro" fall-back; a code that cannot be
// completed; a foreign taker; the computed net value.
TEST(SiapNet, Leitor) {
  testnfse::AmbienteDialeto a(kSiapNet);
  TNotaFiscal& nota = a.nfse.NotasFiscais().New();
  // Codes: "12" cannot be completed, while "350400" gains its check digit as "3504008"; IssRetido
  // 2 with ValorIss 5.00 over ValorServicos 100.00.
  nota.SetXmlNfse(
      "<CompNfse xmlns=\"http://www.abrasf.org.br/nfse.xsd\"><Nfse><InfNfse><Numero>5</Numero>"
      "<PrestadorServico><RazaoSocial>P</RazaoSocial><Endereco><Logradouro>Rua A</Logradouro><CodigoMunicipio>12"
      "</CodigoMunicipio></Endereco></PrestadorServico><DeclaracaoPrestacaoServico><InfDeclaracaoPrestacaoServico>"
      "<Servico><Valores><ValorServicos>100.00</ValorServicos><ValorIss>5.00</ValorIss></Valores><IssRetido>2"
      "</IssRetido><CodigoMunicipio>350400</CodigoMunicipio></Servico><TomadorServico><EnderecoExterior>"
      "<EnderecoCompletoExterior>Main St 1</EnderecoCompletoExterior><CodigoPais>2496</CodigoPais></EnderecoExterior>"
      "</TomadorServico></InfDeclaracaoPrestacaoServico></DeclaracaoPrestacaoServico></InfNfse></Nfse></CompNfse>");
  const TNFSe& n = nota.NFSe();
  // "Rua A" sits in Logradouro, yet the provider's Endereco stays empty.
  EXPECT_EQ(n.Prestador.Endereco.Endereco, "");
  EXPECT_EQ(n.Prestador.Endereco.CodigoMunicipio, "Codigo Invalido");
  EXPECT_EQ(n.Servico.CodigoMunicipio, "3504008");
  EXPECT_EQ(n.Tomador.Endereco.Endereco, "Main St 1");
  // An EnderecoExterior taker is given the UF "EX".
  EXPECT_EQ(n.Tomador.Endereco.UF, "EX");
  EXPECT_EQ(n.Servico.Valores.ValorIss, 5.0);
  // Retained tax stays in ValorIss, ValorIssRetido is 0 and the net value is the full 100, not 95.
  EXPECT_EQ(n.Servico.Valores.ValorIssRetido, 0.0);
  EXPECT_EQ(n.Servico.Valores.ValorLiquidoNfse, 100.0);
}

}  // namespace
}  // namespace nfse
