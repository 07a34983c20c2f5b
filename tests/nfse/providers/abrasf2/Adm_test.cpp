#include "nfse/providers/abrasf2/Adm.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "platform/Text.h"

namespace nfse {
namespace {

// The request element declares the municipality's service namespace; no
// SOAP action; the answer as XML under "<op>Result". The credentials go
// into the message after it is validated (here: none, the services-taken
// consult has no provider filter).
const testnfse::TCasoDialeto kAdm{
    .Pasta = "adm",
    .Provedor = "Adm",
    .Versao = "2.01",
    .Classe = "TVORuNFSeProviderAdm201",
    .Acao = "",
    .NameSpace = "<nfse:ConsultarNfseServicoTomadoRequest xmlns:nfse=\"http://nfse.cidade.test/adm\">",
    .SecaoExtra = "ProNameSpace=http://nfse.cidade.test/adm\nHomNameSpace=http://hom.cidade.test/adm\n"
                  "ProXMLNameSpace=http://ns.teste/adm/manual/nfse_v201.xsd\n"
                  "HomXMLNameSpace=http://ns.teste/adm/manual/nfse_v201.xsd\n",
    .Schema = "Adm/2.01/nfse_v201.xsd",
    .SchemaNameSpace = "http://ns.teste/adm/manual/nfse_v201.xsd",
    .Preparar =
        [](TVORuNFSe& n) {
          auto& e = n.Configuracoes().Geral().Emitente;
          e.WSUser = "req<1>";
          e.WSChaveAcesso = "chave";
          e.WSChaveAutoriz = "aut";
        },
};

NFSE_TESTES_DIALETO(Adm, kAdm)
NFSE_TESTES_FALHAS(Adm, kAdm, {.SempreX999 = true})

const std::string kCredenciais =
    "&lt;Key&gt;chave&lt;/Key&gt;&lt;Auth&gt;aut&lt;/Auth&gt;&lt;RequestId&gt;req&amp;lt;1&amp;gt;&lt;/RequestId&gt;";

// Every other operation: no action, the credentials in the message where
// the operation puts them, the answers of the consult by RPS and by range
// under "…PorRpsResposta" and "…PorFaixaResposta".
TEST(Adm, OutrasOperacoes) {
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    const std::string req = metodo == TMetodo::tmConsultarNFSePorRps ? "ConsultarNfseRps" : op;
    ops.push_back({.Metodo = metodo, .Acao = "", .Trechos = {"<nfse:" + req + "Request xmlns:nfse=\"http://nfse.cidade.test/adm\">"}});
  }
  for (int i : {0, 1})
    ops[i].Trechos.push_back(kCredenciais + "&lt;QuantidadeRps&gt;1&lt;/QuantidadeRps&gt;&lt;Resposta&gt;1&lt;/Resposta&gt;"
                                            "&lt;ListaRps&gt;");
  for (int i : {3, 4, 5, 6}) ops[i].Trechos.push_back(kCredenciais + "&lt;/Prestador&gt;");
  ops[8].Trechos.push_back(kCredenciais + "&lt;CodigoMunicipio&gt;");
  ops[4].Resposta = platform::ReplaceAll(testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSePorRps),
                                         "ConsultarNfseRpsResposta", "ConsultarNfsePorRpsResposta");
  ops[5].Resposta = platform::ReplaceAll(testnfse::RespostaAbrasf2(TMetodo::tmConsultarNFSePorFaixa),
                                         "ConsultarNfseFaixaResposta", "ConsultarNfsePorFaixaResposta");
  testnfse::TestarOperacoes(kAdm, ops, [](TMetodo m, const std::string& resposta) {
    std::string op;
    for (const auto& [metodo, nome] : testnfse::OperacoesAbrasf2())
      if (metodo == m) op = nome;
    return testnfse::EmbrulhoResposta({op + "Result"}, testnfse::TFormaResposta::Xml)(m, resposta);
  });
}

// A missing credential stops the operation before anything is sent, with
// one row (the first one missing).
TEST(Adm, CredenciaisObrigatorias) {
  struct Caso {
    std::string usuario, acesso, autorizacao, codigo;
  };
  for (const Caso& c : {Caso{"", "", "x", "X119"}, Caso{"u", "", "", "X124"}, Caso{"u", "a", "", "X125"}}) {
    testnfse::TCasoDialeto caso = kAdm;
    caso.Preparar = [&c](TVORuNFSe& n) {
      auto& e = n.Configuracoes().Geral().Emitente;
      e.WSUser = c.usuario;
      e.WSChaveAcesso = c.acesso;
      e.WSChaveAutoriz = c.autorizacao;
    };
    testnfse::AmbienteDialeto a(caso);
    a.Consultar();
    ASSERT_EQ(a.Resposta().Erros.Count(), 1) << c.codigo;
    EXPECT_EQ(a.Resposta().Erros.Items(0).Codigo, c.codigo);
    EXPECT_TRUE(a.servico.Requisicoes().empty());
  }
}

}  // namespace
}  // namespace nfse
