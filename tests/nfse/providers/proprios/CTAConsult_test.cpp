// CTAConsult through the fake service: the program's consults refused, the
// issue and the cancellation with the TOM code of the municipality and the
// authorisation key, the service's errors, and the TOM codes of a known
// municipality both ways.
#include <gtest/gtest.h>

#include <regex>

#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/proprios/ProvedoresSoapProprios.h"

namespace proprios_CTAConsult_test {

namespace {

using namespace testnfse;
using nfse::TVORuNFSe;

// The namespaces, the SecaoExtra keys and the two schemas under urn:teste:cta describe the
// provider to the shared checks. EmSaoPaulo appends the same SecaoExtra to its municipality table.
const TCasoDialeto kCTAConsult{
    .Pasta = "ctaconsult",
    .Provedor = "CTAConsult",
    .Versao = "1.00",
    .Classe = "TVORuNFSeProviderCTAConsult",
    .Namespaces = {"nfseLote", "cancelamentoNfseLote"},
    .SecaoExtra = "ProXMLNameSpace=urn:teste:cta\nHomXMLNameSpace=urn:teste:cta\nProNameSpace=urn:teste:wsn\n"
                  "HomNameSpace=urn:teste:wsn\n",
    .CertificadoCliente = false,
    .OutrosSchemas = {{"CTAConsult/1.00/RecepcaoNFSe_v1.00.xsd", "urn:teste:cta"},
                      {"CTAConsult/1.00/CancelamentoNFSe_v1.00.xsd", "urn:teste:cta"}},
};

// A component of São Paulo (TOM 7107) on the fake service.
struct EmSaoPaulo {
  explicit EmSaoPaulo(bool homologacao = false) : a(kCTAConsult) {
    // A table entry for IBGE code 3550308 with both the production and homologation reception URLs
    // pointing at the local service's "/ws". It is written before the component is configured and
    // given that municipality code.
    GravarTabelaMunicipios(a.home.path(), "[3550308]\nNome=São Paulo\nUF=SP\nProvedor=CTAConsult\nVersao=1.00\n"
                                          "ProRecepcionar=" + a.servico.Url("/ws") + "\nHomRecepcionar=" +
                                              a.servico.Url("/ws") + "\n" + kCTAConsult.SecaoExtra);
    a.Configurar(nfse);
    if (homologacao) nfse.Configuracoes().WebServices().SetAmbiente(dfe::TpcnTipoAmbiente::taHomologacao);
    nfse.Configuracoes().Geral().SetCodigoMunicipio(3550308);
    // The authorisation key that the CTAConsult requests carry.
    nfse.Configuracoes().Geral().Emitente.WSChaveAutoriz = "chave-123";
  }
  AmbienteDialeto a;
  // Declared after a, which the initializer list builds first; nfse is default-constructed and
  // then set up in the constructor body.
  TVORuNFSe nfse;
};

TEST(CodigosTom, MunicipioConhecidoNosDoisSentidos) {
  // São Paulo's IBGE code 3550308 and its TOM code 7107 map to each other in both directions.
  EXPECT_EQ(nfse::IbgeToTom(3550308), "7107");
  EXPECT_EQ(nfse::TomToIbge("7107"), "3550308");
  // A code without a TOM of its own: up to 9999 it is taken as a TOM code.
  EXPECT_EQ(nfse::IbgeToTom(42), "42");
  // A seven-digit code with no TOM of its own gives an empty string.
  EXPECT_EQ(nfse::IbgeToTom(9999101), "");
}

TEST(DialetoCTAConsult, ConsultasDoProgramaRecusadas) { testnfse::TestarConsultasRecusadas(kCTAConsult); }

TEST(DialetoCTAConsult, CancelamentoComCodigoTom) {
  EmSaoPaulo sp;
  AmbienteDialeto& a = sp.a;
  TVORuNFSe& nfse = sp.nfse;
  // The provider class follows from the municipality table written by EmSaoPaulo.
  EXPECT_EQ(nfse.Provider()->NomeClasse(), kCTAConsult.Classe);
  // An empty action: the request is expected to go without a SOAP action, as checked below.
  a.servico.Responder("/ws", "", RespostaFixture("nfse/ctaconsult/resposta-cancelamento.xml"));
  nfse::TInfCancelamento pedido;
  pedido.NumeroNFSe = "501";
  pedido.ChaveNFSe = "K9";
  // The issue date is required; ErrosDoServicoEChecagens shows that without it the cancellation
  // stops at X122.
  pedido.DataEmissaoNFSe = platform::EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
  nfse.CancelarNFSe(pedido);
  const auto& r = nfse.WebService().CancelaNFSe;
  EXPECT_EQ(r.Erros.Count(), 0);
  EXPECT_EQ(r.Protocolo, "PR-2");
  EXPECT_EQ(r.Situacao, "200");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  const auto req = a.servico.Requisicoes()[0];
  EXPECT_EQ(req.acao, "");
  EXPECT_EQ(a.ComServicoMarcado(req.body), FixtureNFSe("ctaconsult/envio-cancelamento.xml"));
}

// The request carries the moment it is made: compared with that
// date written as "{agora}". In homologation the header says so.
TEST(DialetoCTAConsult, EmissaoComCodigoTom) {
  EmSaoPaulo sp(true);
  AmbienteDialeto& a = sp.a;
  TVORuNFSe& nfse = sp.nfse;
  a.servico.Responder("/ws", "", RespostaFixture("nfse/ctaconsult/resposta-emissao.xml"));
  NotaDeEmissao(nfse);
  nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  const auto& r = nfse.WebService().Emite;
  EXPECT_EQ(r.Erros.Count(), 0) << (r.Erros.Count() ? r.Erros.Items(0).Descricao : "");
  EXPECT_EQ(r.Protocolo, "PR-1");
  EXPECT_EQ(r.NumeroNota, "501");
  EXPECT_EQ(r.Link, "https://cta.example/nota?n=501&k=K9");
  EXPECT_EQ(r.CodigoVerificacao, "K9");
  ASSERT_EQ(a.servico.Requisicoes().size(), 1u);
  // The timestamp in the escaped dtEmissao element changes with each run, so it is replaced by
  // "{agora}" before the comparison with the fixture.
  const std::string corpo = std::regex_replace(
      a.ComServicoMarcado(a.servico.Requisicoes()[0].body),
      std::regex("&lt;dtEmissao&gt;\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d&lt;"), "&lt;dtEmissao&gt;{agora}&lt;");
  EXPECT_EQ(corpo, FixtureNFSe("ctaconsult/envio-emissao.xml")) << corpo;
}

TEST(DialetoCTAConsult, ErrosDoServicoEChecagens) {
  EmSaoPaulo sp;
  AmbienteDialeto& a = sp.a;
  TVORuNFSe& nfse = sp.nfse;
  a.servico.Responder("/ws", "", RespostaFixture("nfse/ctaconsult/resposta-erro.xml"));
  NotaDeEmissao(nfse);
  nfse.Emitir("1", nfse::TmodoEnvio::meUnitario);
  const auto& r = nfse.WebService().Emite;
  // Both errors are read in order, and the note number 502 is still read from a failed answer.
  EXPECT_EQ(Codigos(r.Erros), (std::vector<std::string>{"E10", "E11"}));
  EXPECT_EQ(r.Erros.Items(0).Descricao, "Token inválido");
  EXPECT_FALSE(r.Sucesso);
  EXPECT_EQ(r.NumeroNota, "502");

  // No DataEmissaoNFSe: refused with X122, and the request count stays at the one from the issue.
  nfse::TInfCancelamento semData;
  semData.NumeroNFSe = "501";
  semData.ChaveNFSe = "K9";
  nfse.CancelarNFSe(semData);
  EXPECT_EQ(Codigos(nfse.WebService().CancelaNFSe.Erros), (std::vector<std::string>{"X122"}));
  EXPECT_EQ(a.servico.Requisicoes().size(), 1u);

  auto& p = *nfse.Provider();
  bool ok = false;
  // A known code "5" maps with ok set; an unknown "0" returns ttIsentaISS with ok cleared.
  EXPECT_EQ(p.StrToTributacao(ok, "5"), nfse::TTributacao::ttNaoIncidencianoMunic);
  EXPECT_TRUE(ok);
  EXPECT_EQ(p.StrToTributacao(ok, "0"), nfse::TTributacao::ttIsentaISS);
  EXPECT_FALSE(ok);
  EXPECT_EQ(p.TributacaoDescricao(nfse::TTributacao::ttTributavel), "4 - Tributável");
}

}  // namespace

}  // namespace proprios_CTAConsult_test
