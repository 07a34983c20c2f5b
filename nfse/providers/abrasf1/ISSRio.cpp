/*
 * Sets up the ISSRio dialect and adjusts the direct issue's message after validation, so the base
 * validates plain ABRASF 1.00 text and the rewritten namespaces go out to the service. It also
 * reads the direct issue's reply.
 */
#include "nfse/providers/abrasf1/ISSRio.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "platform/Text.h"

namespace nfse {

const TDialetoABRASFv1& TVORuNFSeProviderISSRio::Dialeto() const {
  // Built once. Messages go through ServicoInputXml in the service namespace, with tmGerar added
  // to the batch methods; only the cancellation is signed.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .EnviarUnitario = true,
                                                                   .ConsultarSituacao = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarNfse = true,
                                                                   .CancelarNfse = true}},
      .Web = {.Servicos =
                  BindingABRASFv1([](const TOperacaoABRASF& o) { return ServicoInputXml(kNameSpaceServico, o); },
                                  {.Mais = {TMetodo::tmGerar}}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml}},
      .Assinar = {&TConfigAssinar::CancelarNFSe},
      .QuebradeLinha = "\r\n",
  };
  return d;
}

void TVORuNFSeProviderISSRio::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // Validation runs first, on the unchanged ABRASF text; the rewrite must not come before it.
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
  if (AMetodo != TMetodo::tmGerar) return;
  const std::string abrasf = std::string("xmlns=\"") + kNameSpaceABRASFv1 + "\"";
  std::string& envio = Response.ArquivoEnvio;
  envio = platform::ReplaceAll(envio, abrasf, std::string("xmlns=\"") + kNameSpaceSchema + "\"");
  // For example, "<InfRps Id=" becomes "<InfRps xmlns=\"" plus the ABRASF namespace plus "\" Id="
  // at every occurrence.
  envio = platform::ReplaceAll(envio, "<InfRps Id=", "<InfRps " + abrasf + " Id=");
}

void TVORuNFSeProviderISSRio::LerNotasEmitidas(const dfe::TVORuXmlNode& ARaiz, TNFSeEmiteResponse& Response) {
  const dfe::TVORuXmlNode* comp = mensagem::Filho(&ARaiz, "CompNfse");
  if (!comp) {
    Response.Erros.NovoCodigo("X203");
    return;
  }
  // Only the first "CompNfse" of the root is passed on.
  GuardarPorRps(comp);
}

}  // namespace nfse
