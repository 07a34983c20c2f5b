#include "nfse/providers/abrasf2/Virtual.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The standard request elements under the service's own actions; the
// answer as elements under "return" / "outputXML"; no client certificate.
const testnfse::TCasoDialeto kVirtual{
    .Pasta = "virtual",
    .Provedor = "Virtual",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderVirtual202",
    .Acao = "http://nfse.abrasf.org.braction/awsnfsebarradogarcas.CONSULTARNFSESERVICOTOMADO",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .CertificadoCliente = false,
};

NFSE_TESTES_DIALETO(Virtual, kVirtual)
NFSE_TESTES_FALHAS(Virtual, kVirtual)


// Every operation (the range consult as "CONSULTARNFSEFAIXA", answering in
// "ConsultarNfsePorFaixaResposta").
TEST(Virtual, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    const std::string acao = metodo == TMetodo::tmConsultarNFSePorFaixa ? "CONSULTARNFSEFAIXA" : platform::UpperCase(op);
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.braction/awsnfsebarradogarcas." + acao,
                   .Trechos = {"<nfse:" + op + "Request><nfseCabecMsg>&lt;cabecalho versao=\"2.02\""}});
  }
  ops[5].Resposta = platform::ReplaceAll(testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSePorFaixa),
                                         "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  testnfse::TestarOperacoes(kVirtual, ops, testnfse::EmbrulhoResposta({"return", "outputXML"}, testnfse::TFormaResposta::Xml));
}

// An answer left escaped inside "outputXML" is not decoded: the walk stops
// and the "return" element is read (no notes, no crash).
TEST(Virtual, RespostaEscapadaNaoDecodificada) {
  testnfse::AmbienteDialeto a(kVirtual);
  a.servico.Responder("/ws", kVirtual.Acao,
                      testnfse::EmbrulhoResposta({"return", "outputXML"})(TMetodo::tmConsultarNFSeServicoTomado,
                                                                          testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSeServicoTomado)));
  a.Consultar();
  EXPECT_FALSE(a.Resposta().Sucesso);
  EXPECT_EQ(a.nfse.NotasFiscais().Count(), 0);
}

}  // namespace
}  // namespace nfse
