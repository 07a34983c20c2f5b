/*
 * Builds the geNFe ABRASF 1.00 dialect once, on its first call, deriving each operation's element
 * and SOAP action from one name that renames two operations.
 */
#include "nfse/providers/abrasf1/geNFe.h"

namespace nfse {

namespace {

// The service's names: the batch with "RPS" in capitals, the consult by RPS
// without "Por".
std::string OperacaogeNFe(const TOperacaoABRASF& o) {
  // Only these two methods are renamed: tmRecepcionar gives "RecepcionarLoteRPS", and any other
  // method, such as a cancellation, keeps o.Operacao.
  switch (o.Metodo) {
    case TMetodo::tmRecepcionar:
      return "RecepcionarLoteRPS";
    case TMetodo::tmConsultarNFSePorRps:
      return "ConsultarNfseRps";
    default:
      return o.Operacao;
  }
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProvidergeNFe::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id", .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                // The same name feeds the element and the action: for tmRecepcionar the body is
                // "ns1:RecepcionarLoteRPSRequest" and the action "urn:NFSE#RecepcionarLoteRPS".
                const std::string elemento = "ns1:" + OperacaogeNFe(o) + "Request";
                return TServicoNFSe{
                    .Acao = "urn:NFSE#" + OperacaogeNFe(o),
                    .Corpo = "<" + elemento + " xmlns:ns1=\"urn:NFSE\"><inputXML>{dados}</inputXML></" + elemento + ">",
                    .Embutir = TEmbutirMensagem::emTexto,
                    .CaminhoResposta = {"outputXML", o.Resposta}};
              })},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::CancelarNFSe},
  };
  return d;
}

}  // namespace nfse
