#include "nfse/providers/abrasf2/MegaSoft.h"

#include <gtest/gtest.h>

#include "nfse/support/HarnessDialeto.h"
#include "support/Fixtures.h"
#include "support/SchemasXml.h"

namespace nfse {
namespace {
namespace abrasf2_MegaSoft_test {

constexpr const char* kServico = "http://ws.megasoftarrecadanet.com.br";
constexpr const char* kNameSpace = "http://megasoftarrecadanet.com.br/xsd/nfse_v01.xsd";

const testnfse::TCasoDialeto kMegaSoft{
    .Pasta = "megasoft",
    .Provedor = "MegaSoft",
    .Versao = "2.00",
    .Classe = "TVORuNFSeProviderMegaSoft200",
    .Schema = "MegaSoft/2.00/nfse_v01.xsd",
    .SchemaNameSpace = kNameSpace,
};

testnfse::TOperacaoDialeto LinhaWs(TMetodo o, const std::string& op, const std::string& trecho) {
  return {.Metodo = o,
          .Acao = std::string(kServico) + "/" + op,
          .Trechos = {"<ws:" + op + "Request><nfseCabecMsg>" + trecho},
          .Modelo = "<ns2:" + op + "Response xmlns:ns2=\"" + kServico + "\"><outputXML>{escapada}</outputXML></ns2:" + op +
                      "Response>"};
}

// The issue of one note, with the "1.00" header in the provider's
// namespace, and the consult by RPS, whose identification goes with the
// number alone.
std::vector<testnfse::TOperacaoDialeto> Linhas() {
  const std::string cabecalho = std::string("&lt;cabecalho versao=\"1.00\" xmlns=\"") + kNameSpace +
                                "\"&gt;&lt;versaoDados&gt;1.00&lt;/versaoDados&gt;&lt;/cabecalho&gt;</nfseCabecMsg>";
  return {LinhaWs(TMetodo::tmGerar, "GerarNfse", cabecalho),
          LinhaWs(TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRps",
                  cabecalho + "<nfseDadosMsg>&lt;ConsultarNfseRpsEnvio xmlns=\"" + kNameSpace +
                      "\"&gt;&lt;IdentificacaoRps&gt;&lt;Numero&gt;1&lt;/Numero&gt;&lt;/IdentificacaoRps&gt;")};
}

TEST(DialetoMegaSoft, Operacoes) { testnfse::TestarOperacoes(kMegaSoft, Linhas()); }

TEST(DialetoMegaSoft, Falhas) { testnfse::TestarFalhas(kMegaSoft, {.Operacao = Linhas()[1], .PaginaX999 = true}); }

// Every other operation, the program's consults among them, ends in "X001"
// without a request; the consult by RPS is validated against "nfse_v01.xsd"
// and sent.
TEST(DialetoMegaSoft, SoEmissaoEConsultaPorRps) {
  testnfse::AmbienteDialeto a(kMegaSoft);
  EXPECT_EQ(a.nfse.Provider()->NomeClasse(), "TVORuNFSeProviderMegaSoft200");
  for (TMetodo o : {TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmConsultarNFSeServicoPrestado, TMetodo::tmConsultarNFSePorFaixa,
                             TMetodo::tmConsultarLote, TMetodo::tmCancelarNFSe}) {
    testnfse::ExecutarOperacao(a.nfse, o);
    const auto& r = testnfse::RespostaDaOperacao(a.nfse, o);
    ASSERT_EQ(r.Erros.Count(), 1);
    EXPECT_EQ(r.Erros.Items(0).Codigo + " " + r.Erros.Items(0).Descricao, "X001 Serviço não implementado pelo Provedor.");
  }
  EXPECT_TRUE(a.servico.Requisicoes().empty());
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);
}

// The consult by RPS as it is sent (its header and its message, escaped in
// the request) is what the provider's published "nfse_v01.xsd" declares and
// accepts: both in the schema's namespace, the RPS identification with the
// number alone.
TEST(DialetoMegaSoft, ConsultaPorRpsValidaPeloSchemaPublicado) {
  testnfse::AmbienteDialeto a(kMegaSoft);
  a.servico.Responder("/ws", "", fakes::FakeNFSe::Vazia());
  testnfse::ExecutarOperacao(a.nfse, TMetodo::tmConsultarNFSePorRps);
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto mensagens = testsupport::MensagensNosSchemas(
      a.servico.Requisicoes()[0].body, {testsupport::Fixture("nfse/schemas-provedores/MEGASOFT/nfse_v01.xsd")});
  std::vector<std::string> elementos;
  for (const auto& m : mensagens) {
    elementos.push_back(m.Elemento);
    EXPECT_EQ(m.Erros, "") << m.Elemento;
  }
  EXPECT_EQ(elementos, (std::vector<std::string>{"cabecalho", "ConsultarNfseRpsEnvio"}));
}

// Mairipotaba is a MegaSoft municipality of the embedded table.
TEST(DialetoMegaSoft, MunicipioDaTabela) {
  testsupport::ScopedAppHome home;
  RegistrarProvedoresNFSe();
  TVORuNFSe c;
  c.Configuracoes().Geral().SetCodigoMunicipio(5212600);
  ASSERT_TRUE(c.Provider());
  EXPECT_EQ(c.Provider()->NomeClasse(), "TVORuNFSeProviderMegaSoft200");
  EXPECT_EQ(c.Provider()->ConfigGeral().ModoEnvio, TmodoEnvio::meUnitario);
  EXPECT_TRUE(c.Provider()->ConfigAssinar().RpsGerarNFSe);
}

}  // namespace abrasf2_MegaSoft_test
}  // namespace
}  // namespace nfse
