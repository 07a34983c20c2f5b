/*
 * Builds ISSNatal's dialect once as a function-local static. It sets data and attribute version
 * "1" with the standard header and signs each RPS, the batch and the cancellation. Its binding
 * puts the escaped header in "nfseCabecMsg" and the escaped message in "nfseDadosMsg", and only
 * entities are decoded in the reply.
 */
#include "nfse/providers/abrasf1/ISSNatal.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

const TDialetoABRASFv1& TVORuNFSeProviderISSNatal::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.VersaoDados = "1", .VersaoAtrib = "1", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                // For an operation "Op" the request element is "wsn:OpRequest", sent with an empty
                // SOAP action; the answer is read under "outputXML".
                const std::string elemento = "wsn:" + o.Operacao + "Request";
                return TServicoNFSe{.Acao = "",
                                    .Corpo = "<" + elemento +
                                             "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}"
                                             "</nfseDadosMsg></" +
                                             elemento + ">",
                                    .Embutir = TEmbutirMensagem::emTexto,
                                    .CaminhoResposta = {"outputXML", o.Resposta},
                                    .Namespaces = {"xmlns:wsn=\"{NameSpace}\""}};
              }),
              .Limpezas = {&limpeza::DecodificarEntidadesXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

}  // namespace nfse
