/*
 * Wraps each ABRASF operation for Digifred in a "ns2:<operation>Request" element under the ABRASF
 * service namespace, and reads the answer under "outputXML".
 */
#include "nfse/providers/abrasf2/Digifred.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoDigifred(const TOperacaoABRASF& o) {
  // The action is the service namespace, a slash and the operation, for example
  // "<namespace>/CancelarNfse".
  return {.Acao = std::string(kServicoABRASFv2) + "/" + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao + "Request", {.Prefixo = "ns2:"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = {"xmlns:ns2=\"" + std::string(kServicoABRASFv2) + "\""}};
}

}  // namespace

// Versions, namespace and header as the ABRASF 2 base leaves them (2.00).
const TDialetoABRASFv2& TVORuNFSeProviderDigifred200::Dialeto() const {
  // Range consults always send the final number. Signing lists the RPS, the batch, the
  // cancellation and the RPS of generation and substitution, but not the substitution message
  // itself.
  static const TDialetoABRASFv2 d{
      .Web = {.Servicos = BindingABRASFv2(&OperacaoDigifred),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
