/*
 * Defines the Siam 2.00 dialect: three operations whose escaped message goes in tem:param, inside
 * a tem-prefixed element named after the message. The SOAP action sits under the service namespace
 * followed by INfse/, and the answer is read through return, then outputXML. The message namespace
 * comes from the municipality table instead of the dialect.
 */
#include "nfse/providers/abrasf2/Siam.h"

namespace nfse {

namespace {

// "tem:<message element>" holding the escaped message in "tem:param".
TServicoNFSe OperacaoSiam(const std::string& AElemento, const std::string& AResposta) {
  // The tem prefix is declared through Namespaces. For example, the cancellation sends
  // <tem:CancelarNfseEnvio><tem:param>{dados}</tem:param></tem:CancelarNfseEnvio> with an action
  // ending in INfse/CancelarNfseEnvio.
  return {.Acao = std::string(kNameSpaceServicoPadrao) + "INfse/" + AElemento,
          .Corpo = "<tem:" + AElemento + "><tem:param>{dados}</tem:param></tem:" + AElemento + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", "outputXML", AResposta},
          .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoPadrao) + "\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSiam200::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  // None of the seven services removed here has an operation in the binding below. The HTTP client
  // certificate is not used.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteAssincrono, &S::EnviarUnitario, &S::ConsultarRps,
                                                        &S::ConsultarFaixaNfse, &S::ConsultarServicoPrestado,
                                                        &S::ConsultarServicoTomado, &S::SubstituirNfse})},
      .Web = {.Servicos = {{TMetodo::tmConsultarLote, OperacaoSiam("ConsultarLoteRpsEnvio", "ConsultarLoteRpsResposta")},
                           {TMetodo::tmCancelarNFSe, OperacaoSiam("CancelarNfseEnvio", "CancelarNfseResposta")},
                           {TMetodo::tmRecepcionarSincrono,
                            OperacaoSiam("EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoResposta")}}},
      // The provider's message namespace is the municipality table's.
      .XMLNameSpaceDaTabela = true,
  };
  return d;
}

}  // namespace nfse
