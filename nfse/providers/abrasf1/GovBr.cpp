/*
 * Builds GovBr's dialect once, on first call, as a function-local static. It uses the identifier
 * attribute "id" and no client certificate, and signs each RPS and the cancellation. Its binding
 * wraps each message as text in "tem:xmlEnvio" of an element named after the operation and takes
 * the escaped answer under "outputXML".
 */
#include "nfse/providers/abrasf1/GovBr.h"

namespace nfse {

const TDialetoABRASFv1& TVORuNFSeProviderGovBr::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id", .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                // The batch and the cancellation belong to the generation
                // interface, the consults to the consult interface.
                const bool geracao = o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmCancelarNFSe;
                // The element and the action both end in the operation's name. For a batch
                // operation named "Op" this gives the element "tem:Op" and an action of the
                // default service namespace followed by "INFSEGeracao/Op"; a consult gets
                // "INFSEConsultas/Op" instead.
                const std::string elemento = "tem:" + o.Operacao;
                return TServicoNFSe{
                    .Acao = std::string(kNameSpaceServicoPadrao) + (geracao ? "INFSEGeracao/" : "INFSEConsultas/") +
                            o.Operacao,
                    .Corpo = "<" + elemento + "><tem:xmlEnvio>{dados}</tem:xmlEnvio></" + elemento + ">",
                    .Embutir = TEmbutirMensagem::emTexto,
                    .CaminhoResposta = {"outputXML", o.Resposta},
                    .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoPadrao) + "\""}};
              })},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

}  // namespace nfse
