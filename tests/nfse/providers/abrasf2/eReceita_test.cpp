#include "nfse/providers/abrasf2/eReceita.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The program's consult by period goes as the range consult; neither the
// consult of services provided nor that of services taken is bound.
const testnfse::TCasoDialeto kEReceita{
    .Pasta = "ereceita",
    .Provedor = "eReceita",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProvidereReceita202",
    .Acao = "https://www.ereceita.net.br/ConsultarNfseFaixa",
    .NameSpace = "xmlns:nfs=\"http://webservice.ereceita.net.br/soap/NfseWebService\"",
    .Consulta = testnfse::TConsultaDialeto::Faixa,
    .CertificadoCliente = false,
    .ServicoTomadoRecusado = true,
};

NFSE_TESTES_DIALETO(eReceita, kEReceita)
NFSE_TESTES_FALHAS(eReceita, kEReceita, {.SempreX999 = true})

// The program's consult of the notes issued in a period goes as the range
// consult: the client binds no consult of services provided.
TEST(DialetoeReceita, ConsultaDoProgramaPorPeriodo) {
  testnfse::TestarConsultasDoPrograma(kEReceita, {{testnfse::TConsultaPrograma::Periodo, kEReceita.Acao}});
}

// Every other operation: "nfs:<op>Request" holding "nfs:nfseCabecMsg"; the
// range consult named "ConsultarNfseFaixa".
TEST(eReceita, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (auto [metodo, op] : testnfse::OperacoesAbrasf2()) {
    if (metodo == TMetodo::tmConsultarNFSeServicoPrestado || metodo == TMetodo::tmConsultarNFSeServicoTomado) continue;
    if (metodo == TMetodo::tmConsultarNFSePorFaixa) op = "ConsultarNfseFaixa";
    ops.push_back({.Metodo = metodo,
                   .Acao = "https://www.ereceita.net.br/" + op,
                   .Trechos = {"<nfs:" + op + "Request><nfs:nfseCabecMsg>&lt;cabecalho versao=\"2.02\""}});
  }
  testnfse::TestarOperacoes(kEReceita, ops, testnfse::EmbrulhoResposta({"outputXML"}));
}

// Homologation takes the other namespace and action base; the consult by
// number (services provided) is refused without a request.
TEST(eReceita, HomologacaoEConsultaPorNumero) {
  testnfse::TCasoDialeto c = kEReceita;
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  a.nfse.ConsultarNFSeServicoPrestadoPorNumero("101");
  ASSERT_EQ(a.Resposta().Erros.Count(), 1);
  EXPECT_EQ(a.Resposta().Erros.Items(0).Descricao, "Erro de Conexão: Serviço não implementado para este provedor.");
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto q = a.servico.Requisicoes()[0];
  EXPECT_EQ(q.acao, "https://www3.ereceita.net.br/ereceita/rpp/ConsultarNfseFaixa");
  EXPECT_NE(q.body.find("xmlns:nfs=\"http://www3.ereceita.net.br/soap/NfseWebService\""), std::string::npos)
      << q.body;
}

}  // namespace
}  // namespace nfse
