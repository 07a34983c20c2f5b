/*
 * Builds the EL 2.04 dialect table. Each ABRASF 2 operation is bound through OperacaoEL, so the
 * header and the message travel in CDATA inside "nfse:<op>" / "nfse:<op>Request", and the answer
 * is read below "outputXML". Dialeto builds the table once, as a function-local static, and
 * returns it by reference on every call.
 */
#include "nfse/providers/abrasf2/EL.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// "<nfse:op><nfse:opRequest>" with the header and the message in CDATA
// sections, the action "<ABRASF service>/op", the answer under "outputXML".
TServicoNFSe OperacaoEL(const TOperacaoABRASF& o) {
  // For Operacao "CancelarNfse" the outer element is "nfse:CancelarNfse", the inner one
  // "nfse:CancelarNfseRequest", and the action is the ABRASF service namespace followed by
  // "/CancelarNfse".
  const std::string op = "nfse:" + o.Operacao, pedido = "nfse:" + o.Operacao + "Request";
  return {.Acao = std::string(kServicoABRASFv2) + "/" + o.Operacao,
          .Corpo = "<" + op + "><" + pedido + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}" +
                   "</nfseDadosMsg></" + pedido + "></" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderEL204::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(&OperacaoEL),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

}  // namespace nfse
