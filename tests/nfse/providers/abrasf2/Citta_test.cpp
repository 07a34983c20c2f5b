#include "nfse/providers/abrasf2/Citta.h"

#include <gtest/gtest.h>

#include <map>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// The message is the SOAP body, re-rooted in the "nfse" prefix; the body of
// the reply is the answer.
const testnfse::TCasoDialeto kCitta{
    .Pasta = "citta",
    .Provedor = "Citta",
    .Versao = "2.03",
    .Classe = "TVORuNFSeProviderCitta203",
    .Acao = "http://nfse.abrasf.org.br/ConsultarNfseServicoTomado",
    .NameSpace = "xmlns:nfse=\"http://nfse.abrasf.org.br\"",
    .FalhaSoapComoResposta = true,
};

NFSE_TESTES_DIALETO(Citta, kCitta)
NFSE_TESTES_FALHAS(Citta, kCitta, {.SempreX999 = true})

// Each message renamed as the service names it, without its default
// namespace; an RPS of a batch as "rps".
TEST(Citta, OutrasOperacoes) {
  const std::map<TMetodo, std::string> raizes{
      {TMetodo::tmRecepcionar, "nfse:RecepcionarLoteRpsEnvio"},
      {TMetodo::tmRecepcionarSincrono, "nfse:RecepcionarLoteRpsSincronoEnvio"},
      {TMetodo::tmGerar, "nfse:GerarNfseEnvio"},
      {TMetodo::tmConsultarLote, "nfse:ConsultarLoteRpsEnvio"},
      {TMetodo::tmConsultarNFSePorRps, "nfse:ConsultarNfseRpsEnvio"},
      {TMetodo::tmConsultarNFSePorFaixa, "nfse:ConsultarNfsePorFaixaEnvio"},
      {TMetodo::tmConsultarNFSeServicoPrestado, "nfse:ConsultarNfseServicoPrestadoEnvio"},
      {TMetodo::tmConsultarNFSeServicoTomado, "nfse:ConsultarNfseServicoTomadoEnvio"},
      {TMetodo::tmCancelarNFSe, "nfse:CancelarNfseEnvio"},
      {TMetodo::tmSubstituirNFSe, "nfse:SubstituirNfseEnvio"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    const std::string& raiz = raizes.at(metodo);
    ops.push_back({.Metodo = metodo,
                   .Acao = "http://nfse.abrasf.org.br/" + op,
                   .Trechos = {"<soapenv:Body><" + raiz + ">", "</" + raiz + "></soapenv:Body>"}});
  }
  for (int i : {0, 1})
    ops[i].Trechos.insert(ops[i].Trechos.begin() + 1, {"<ListaRps><rps><InfDeclaracaoPrestacaoServico",
                                                       "</InfDeclaracaoPrestacaoServico></rps></ListaRps>"});
  testnfse::TestarOperacoes(kCitta, ops, testnfse::EmbrulhoResposta({}, testnfse::TFormaResposta::Xml));
}

// "IssRetido" with the service's codes: "1" retained, "0" normal, "2"
// substitution, empty none; anything else retained with the flag off.
TEST(Citta, CodigosDeIssRetido) {
  testnfse::AmbienteDialeto a(kCitta);
  struct Caso {
    const char* texto;
    TnfseSituacaoTributaria valor;
    bool ok;
  };
  for (const Caso& c : {Caso{"1", TnfseSituacaoTributaria::stRetencao, true},
                        Caso{"0", TnfseSituacaoTributaria::stNormal, true},
                        Caso{"2", TnfseSituacaoTributaria::stSubstituicao, true},
                        Caso{"", TnfseSituacaoTributaria::stNenhum, true},
                        Caso{"3", TnfseSituacaoTributaria::stRetencao, false}}) {
    bool ok = !c.ok;
    EXPECT_EQ(a.nfse.Provider()->StrToSituacaoTributaria(ok, c.texto), c.valor) << c.texto;
    EXPECT_EQ(ok, c.ok) << c.texto;
  }
}

}  // namespace
}  // namespace nfse
