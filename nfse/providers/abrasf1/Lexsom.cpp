/*
 * Sets up the Lexsom provider. One function maps each method to the service's operation name, and
 * a dialect built once wires that into the ABRASF 1.00 binding.
 */
#include "nfse/providers/abrasf1/Lexsom.h"

namespace nfse {

namespace {

// The service's name of each operation; its result element ends in "Result".
std::string OperacaoLexsom(TMetodo metodo) {
  // Any method not listed, cancellation included, falls through to CancelamentoNFSE.
  switch (metodo) {
    case TMetodo::tmRecepcionar:
      return "RecebeLoteRPS";
    case TMetodo::tmConsultarLote:
      return "ConsultarLoteRPS";
    case TMetodo::tmConsultarSituacao:
      return "ConsultarSituacaoLoteRPS";
    case TMetodo::tmConsultarNFSePorRps:
      return "ConsultarNFSEPorRPS";
    case TMetodo::tmConsultarNFSe:
      return "ConsultaNFSE";
    default:
      return "CancelamentoNFSE";
  }
}

TServicoNFSe ServicoLexsom(const TOperacaoABRASF& o) {
  const std::string op = OperacaoLexsom(o.Metodo);
  // For tmConsultarNFSe, the action is the service namespace plus "ConsultaNFSE", and the reply is
  // sought under ConsultaNFSEResult, then o.Resposta.
  return {.Acao = kNameSpaceServicoPadrao + op,
          .Corpo = "<" + op + " xmlns=\"" + kNameSpaceServicoPadrao + "\"><xml>{dados}</xml></" + op + ">",
          .CaminhoResposta = {op + "Result", o.Resposta}};
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderLexsom::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id", .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv1(&ServicoLexsom)},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

}  // namespace nfse
