/*
 * Tests the Coplan dialect. kCoplan drives the harness's shared tests; OutrasOperacoes builds each
 * operation's expected action and request element from the upper-cased and Gerado forms of its
 * name, and nests replies as CDATA under the generated response element. The other tests check the
 * homologation namespace, how a break inside a note's text is read back, and that the municipality
 * table selects this provider.
 */
#include "nfse/providers/abrasf2/Coplan.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// The reply's body holds the operation's response element directly, the
// answer as CDATA in "outputXML".
const testnfse::TCasoDialeto kCoplan{
    .Pasta = "coplan",
    .Provedor = "Coplan",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderCoplan201",
    .Acao = "Tributarioaction/ANFSE_WEB_SERVICE.CONSULTARNFSESERVICOTOMADO",
    .NameSpace = "xmlns:trib1=\"Tributario_PRODUCAO_FULL\"",
};

NFSE_TESTES_DIALETO(Coplan, kCoplan)
NFSE_TESTES_FALHAS(Coplan, kCoplan, {.SempreX999 = true})

// "Recepcionarloterps", "Consultarnfseporfaixa": the generated service's names.
std::string Gerado(const std::string& op) {
  // Lowercases the whole name and then restores the first character, so "ConsultarNfsePorFaixa"
  // becomes "Consultarnfseporfaixa".
  std::string r = platform::LowerCase(op);
  r[0] = op[0];
  return r;
}

TEST(Coplan, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    // Only the range consult is renamed for the action, ending in ".CONSULTARNFSEFAIXA". Its
    // request element still uses Gerado of the full name.
    const std::string nome = platform::UpperCase(metodo == TMetodo::tmConsultarNFSePorFaixa ? "ConsultarNfseFaixa" : op);
    ops.push_back({.Metodo = metodo,
                   .Acao = "Tributarioaction/ANFSE_WEB_SERVICE." + nome,
                   .Trechos = {"<trib:nfse_web_service." + nome + "><trib:" + Gerado(op) +
                               "request><trib1:nfseCabecMsg><![CDATA[<cabecalho versao=\"2.01\""}});
  }
  // Index 5 is the range consult in the order OperacoesAbrasf2 yields; the harness's range comes
  // out as 101 to 101.
  ops[5].Trechos.push_back("<NumeroNfseInicial>101</NumeroNfseInicial><NumeroNfseFinal>101</NumeroNfseFinal>");
  // Looks up the operation name for m so that the answer is nested under "<Gerado name>response"
  // and then "outputXML" as CDATA.
  testnfse::TestarOperacoes(kCoplan, ops, [](TMetodo m, const std::string& resposta) {
    std::string op;
    for (const auto& [metodo, nome] : testnfse::OperacoesAbrasf2())
      if (metodo == m) op = nome;
    return testnfse::EmbrulhoResposta({Gerado(op) + "response", "outputXML"}, testnfse::TFormaResposta::CDATA)(m, resposta);
  });
}

// The "trib1" namespace of homologation; a "<br>" of a note text becomes ";".
TEST(Coplan, HomologacaoEQuebras) {
  testnfse::TCasoDialeto c = kCoplan;
  // Homologation changes the trib1 namespace from "Tributario_PRODUCAO_FULL" to
  // "TributarioGx16New", which the request check below expects.
  c.Preparar = [](TVORuNFSe& n) { n.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao); };
  testnfse::AmbienteDialeto a(c);
  std::string resposta = testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSeServicoTomado);
  // "Conserto<br>\n\tdo portão" is expected back as "Conserto\r\ndo portão": the newline and tab
  // after the break leave no trace.
  resposta = platform::ReplaceAll(resposta, "<Discriminacao>Conserto", "<Discriminacao>Conserto<br>\n\tdo portão");
  a.servico.Responder("/ws", "", testnfse::EmbrulhoResposta({"Consultarnfseservicotomadoresponse", "outputXML"},
                                                            testnfse::TFormaResposta::CDATA)(TMetodo::tmConsultarNFSeServicoTomado,
                                                                                             resposta));
  a.Consultar();
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  EXPECT_NE(a.servico.Requisicoes()[0].body.find("xmlns:trib1=\"TributarioGx16New\""), std::string::npos);
  ASSERT_EQ(a.nfse.NotasFiscais().Count(), 1);
  EXPECT_EQ(a.nfse.NotasFiscais().Items(0).NFSe().Servico.Discriminacao, "Conserto\r\ndo portão");
}

// Matupá (MT) is served by this provider in the embedded table.
TEST(Coplan, MunicipioDaTabela) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe componente;
  // Setting the code after registration is enough for the provider to be chosen from the table; no
  // provider is set explicitly.
  componente.Configuracoes().Geral().SetCodigoMunicipio(5105606);
  ASSERT_TRUE(componente.Provider());
  EXPECT_EQ(componente.Provider()->NomeClasse(), "TVORuNFSeProviderCoplan201");
}

}  // namespace
}  // namespace nfse
