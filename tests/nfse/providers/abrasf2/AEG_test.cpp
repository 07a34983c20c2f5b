#include "nfse/providers/abrasf2/AEG.h"

#include <gtest/gtest.h>

#include <map>

#include "nfse/support/HarnessDialeto.h"

namespace nfse {
namespace {

// RPC-style operations with the message alone in "nfseDadosMsg", re-rooted
// with its "MetodoInfo"; the answer a "DocumentElement" under "return",
// messages as "Resultado". No municipality of the embedded table names this
// provider: the harness's table, read from a file, does.
const testnfse::TCasoDialeto kAEG{
    .Pasta = "aeg",
    .Provedor = "AEG",
    .Versao = "2.02",
    .Classe = "TVORuNFSeProviderAEG202",
    .Acao = "urn:uWSPortalInteg-IWSPortalInteg#ConsultarNfseServicoTomado",
    .NameSpace = "<urn:ConsultarNfseServicoTomado xmlns:urn=\"urn:uWSPortalInteg-IWSPortalInteg\"><nfseDadosMsg>",
    .CertificadoCliente = false,
    .Preparar =
        [](TVORuNFSe& n) {
          n.Configuracoes().Geral().Emitente.WSChaveAcesso = "acesso";
          n.Configuracoes().Geral().Emitente.WSChaveAutoriz = "autoriza&";
        },
};

NFSE_TESTES_DIALETO(AEG, kAEG)
NFSE_TESTES_FALHAS(AEG, kAEG, {.SempreX999 = true})

std::string MetodoInfo(const std::string& raiz) {
  return "&lt;MetodoInfo&gt;&lt;Seguranca&gt;&lt;ChaveAcesso&gt;acesso&lt;/ChaveAcesso&gt;&lt;ChaveAutorizacao&gt;"
         "autoriza&amp;amp;&lt;/ChaveAutorizacao&gt;&lt;/Seguranca&gt;&lt;Versao&gt;&lt;VersaoNumero&gt;2.02"
         "&lt;/VersaoNumero&gt;&lt;VersaoMetodo&gt;" +
         raiz + "&lt;/VersaoMetodo&gt;&lt;/Versao&gt;&lt;/MetodoInfo&gt;&lt;/" + raiz + "&gt;";
}

// The answer's content as the "DocumentElement".
fakes::Reply Documento(TMetodo m, const std::string& resposta) {
  const std::size_t inicio = resposta.find('>') + 1;
  const std::size_t fim = resposta.rfind("</");
  return testnfse::EmbrulhoResposta({"return", "DocumentElement"}, testnfse::TFormaResposta::Xml)(
      m, resposta.substr(inicio, fim - inicio));
}

// Every other operation: the message re-rooted under the name of its
// element (the range consult's content under "ConsultarNfsePorFaixaEnvio"),
// the keys and the message's name in "MetodoInfo"; the batch element
// repeats the namespace.
TEST(AEG, OutrasOperacoes) {
  const std::map<TMetodo, std::string> raizes{
      {TMetodo::tmRecepcionar, "EnviarLoteRpsEnvio"},
      {TMetodo::tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio"},
      {TMetodo::tmGerar, "GerarNfseEnvio"},
      {TMetodo::tmConsultarLote, "ConsultarLoteRpsEnvio"},
      {TMetodo::tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio"},
      {TMetodo::tmConsultarNFSePorFaixa, "ConsultarNfsePorFaixaEnvio"},
      {TMetodo::tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio"},
      {TMetodo::tmConsultarNFSeServicoTomado, "ConsultarNfseServicoTomadoEnvio"},
      {TMetodo::tmCancelarNFSe, "CancelarNfseEnvio"},
      {TMetodo::tmSubstituirNFSe, "SubstituirNfseEnvio"}};
  std::vector<testnfse::TOperacaoDialeto> ops;
  for (const auto& [metodo, op] : testnfse::OperacoesAbrasf2()) {
    const std::string& raiz = raizes.at(metodo);
    ops.push_back({.Metodo = metodo,
                   .Acao = "urn:uWSPortalInteg-IWSPortalInteg#" + op,
                   .Trechos = {"<urn:" + op + " xmlns:urn=\"urn:uWSPortalInteg-IWSPortalInteg\"><nfseDadosMsg>&lt;" +
                                   raiz + " xmlns=\"http://www.abrasf.org.br/nfse.xsd\"&gt;",
                               MetodoInfo(raiz) + "</nfseDadosMsg></urn:" + op + ">"}});
  }
  // The pieces go in the request's order: the batch right after the
  // message's root, the range consult's filters right after its root.
  ops[0].Trechos.insert(ops[0].Trechos.begin() + 1,
                        "&lt;LoteRps xmlns=\"http://www.abrasf.org.br/nfse.xsd\" Id=\"Lote_12\" versao=\"2.02\"&gt;");
  ops[5].Trechos[0] += "&lt;Prestador&gt;&lt;CpfCnpj&gt;&lt;Cnpj&gt;11222333000181&lt;/Cnpj&gt;&lt;/CpfCnpj&gt;"
                       "&lt;InscricaoMunicipal&gt;12345&lt;/InscricaoMunicipal&gt;&lt;/Prestador&gt;&lt;Faixa&gt;"
                       "&lt;NumeroNfseInicial&gt;101";
  testnfse::TestarOperacoes(kAEG, ops, &Documento);
}

}  // namespace
}  // namespace nfse
