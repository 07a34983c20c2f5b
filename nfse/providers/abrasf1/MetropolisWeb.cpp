/*
 * Sets up the MetropolisWeb provider through a dialect built once on first use. One generator
 * shapes every method's call from its ABRASF operation name.
 */
#include "nfse/providers/abrasf1/MetropolisWeb.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe ServicoMetropolisWeb(const TOperacaoABRASF& o) {
  const std::string& op = o.Operacao;
  // For an operation named Op, the body is <end:Op><OpRequest>…</OpRequest></end:Op>, and the
  // reply is read under OpResponse, then outputXML, then o.Resposta.
  return {.Corpo = "<end:" + op + "><" + op + "Request><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}" +
                   "</nfseDadosMsg></" + op + "Request></end:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Response", "outputXML", o.Resposta},
          .Namespaces = {"xmlns:end=\"" + std::string(TVORuNFSeProviderMetropolisWeb::kNameSpaceServico) + "\""}};
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderMetropolisWeb::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id", .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv1(&ServicoMetropolisWeb),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .QuebradeLinha = "&#xd;",
  };
  return d;
}

}  // namespace nfse
