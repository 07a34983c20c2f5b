/*
 * Builds ISSCuritiba's dialect once as a function-local static. It uses SOAP 1.2 with the content
 * type "application/soap+xml" and embeds each message as XML inside an element named as the
 * operation, in the service namespace. Only the batch is signed, with identifier attribute "id".
 */
#include "nfse/providers/abrasf1/ISSCuritiba.h"

namespace nfse {

const TDialetoABRASFv1& TVORuNFSeProviderISSCuritiba::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceMensagens, .Identificador = "id"},
      .Web = {.Transporte = TTransporteNFSe::Soap12,
              .MimeType = "application/soap+xml",
              .Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                return TServicoNFSe{
                    .Acao = kNameSpaceServico + o.Operacao,
                    .Corpo = "<" + o.Operacao + " xmlns=\"" + kNameSpaceServico + "\">{dados}</" + o.Operacao + ">",
                    .Embutir = TEmbutirMensagem::emXml,
                    .CaminhoResposta = {o.Operacao + "Result"}};
              })},
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

}  // namespace nfse
