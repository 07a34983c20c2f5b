/*
 * Configures Desenvolve. OperacaoDesenvolve builds each call from a fixed element name per method,
 * given by ElementoDesenvolve, and wraps the message text in an "xml" child. Dialeto removes the
 * same four operations from both the offered services and the binding.
 */
#include "nfse/providers/abrasf2/Desenvolve.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The target namespace of the service's published description.
constexpr const char* kNameSpaceDesenvolve = "http://ws.integracao.nfsd.desenvolve/";

// The operation element: the message's root element in lower camel case.
std::string ElementoDesenvolve(TMetodo AMetodo) {
  // Every method without its own case maps to "cancelarNfseEnvio", including any method added to
  // the binding later.
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return "enviarLoteRpsEnvio";
    case TMetodo::tmRecepcionarSincrono: return "enviarLoteRpsSincronoEnvio";
    case TMetodo::tmGerar: return "gerarNfseEnvio";
    case TMetodo::tmConsultarLote: return "consultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "consultarNfseRpsEnvio";
    default: return "cancelarNfseEnvio";
  }
}

TServicoNFSe OperacaoDesenvolve(const TOperacaoABRASF& o) {
  const std::string op = ElementoDesenvolve(o.Metodo);
  // The action is left empty. For issuing, the body is
  // "<tns:gerarNfseEnvio><xml>{dados}</xml></tns:gerarNfseEnvio>" and the answer is read under
  // "return".
  return {.Acao = "",
          .Corpo = "<tns:" + op + "><xml>{dados}</xml></tns:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", o.Resposta},
          .Namespaces = {"xmlns:tns=\"" + std::string(kNameSpaceDesenvolve) + "\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderDesenvolve203::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  // Signing covers the batch consult and the by-RPS consult besides the RPS, the batch, the
  // generation and the cancellation. Substitution is not offered and is not listed.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::ConsultarFaixaNfse, &S::ConsultarServicoPrestado,
                                                        &S::ConsultarServicoTomado, &S::SubstituirNfse})},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoDesenvolve, {TMetodo::tmConsultarNFSePorFaixa,
                                                      TMetodo::tmConsultarNFSeServicoPrestado,
                                                      TMetodo::tmConsultarNFSeServicoTomado,
                                                      TMetodo::tmSubstituirNFSe}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
      .ConsultaNFSe = false,
  };
  return d;
}

}  // namespace nfse
