/*
 * Gives the ABRASF 1 base an issue of RPS one at a time. Only the meUnitario send mode is handled
 * here, building "GerarNfseEnvio" and reading the reply together with its notes; every other mode
 * goes straight to the base's batch steps.
 */
#include "nfse/providers/abrasf1/EmissaoUnitaria.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

void TVORuNFSeProviderEmissaoUnitariaABRASFv1::PrepararEmitir(TNFSeEmiteResponse& Response) {
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderDialetoABRASFv1::PrepararEmitir(Response);
    return;
  }
  // The quantity check records its own error, so a failure just stops without a request.
  if (!ConferirQuantidadeRps(Response)) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  std::string lista;
  if (!GerarListaRps(Response, ConfigAssinar().RpsGerarNFSe, ComDoisPontos(m.PrefixoTS), lista)) return;
  // Carriage returns and line feeds are removed from the signed RPS list, so the request goes out
  // on one line.
  lista = platform::ReplaceAll(platform::ReplaceAll(lista, "\r", ""), "\n", "");
  // An empty configured namespace leaves out the xmlns attribute entirely, rather than writing it
  // empty.
  const std::string ns =
      m.GerarNFSe.xmlns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(m.GerarNFSe.xmlns) + "\"";
  Response.ArquivoEnvio = "<GerarNfseEnvio" + ns + ">" + lista + "</GerarNfseEnvio>";
}

void TVORuNFSeProviderEmissaoUnitariaABRASFv1::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  if (Response.ModoEnvio == TmodoEnvio::meUnitario)
    LerRetornoEmissaoComNotas(Response);
  else
    TVORuNFSeProviderDialetoABRASFv1::TratarRetornoEmitir(Response);
}

}  // namespace nfse
