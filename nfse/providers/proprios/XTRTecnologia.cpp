/*
 * Provider for the XTRTecnologia JSON dialect. It reuses the DadosNfseJson web dialect and
 * configuration, then turns on the access key, service detail, single issue and several services
 * per note. It reads an error from the top level of a reply that carries no note. It maps the four
 * tax regimes to the texts "1" to "4" and back through two parallel tables.
 */
#include "nfse/providers/proprios/XTRTecnologia.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

const TDialetoWebNFSe kWebXTRTecnologia = WebDadosNfseJson(false);

// Matched with the next array by position: "1" is ttTribnoMun and "4" is ttTribforaMunIsento. Both
// arrays must keep the same length and order.
constexpr std::string_view kTextosTributacaoXTRTecnologia[] = {"1", "2", "3", "4"};
constexpr TTipoTributacaoRPS kValoresTributacaoXTRTecnologia[] = {
    TTipoTributacaoRPS::ttTribnoMun, TTipoTributacaoRPS::ttTribforaMun, TTipoTributacaoRPS::ttTribnoMunIsento,
    TTipoTributacaoRPS::ttTribforaMunIsento};

}  // namespace

const TDialetoWebNFSe* TVORuNFSeProviderXTRTecnologia::DialetoWeb() const { return &kWebXTRTecnologia; }

void TVORuNFSeProviderXTRTecnologia::Configuracao() {
  // The base configuration runs first, so the assignments below override its values.
  TVORuNFSeProviderDadosNfseJson::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.DetalharServico = true;
  g.Autenticacao.RequerChaveAcesso = true;
  // Replaces the whole services struct, so any service not named here takes the struct's default
  // value instead of the base's.
  g.ServicosDisponibilizados = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true};
  g.Particularidades.PermiteMaisDeUmServico = g.Particularidades.PermiteTagOutrasInformacoes = true;
}

void TVORuNFSeProviderXTRTecnologia::LerErroJson(const json::TJson& ARaiz, TNFSeWebserviceResponse& Response) {
  const std::string mensagem = platform::Trim(json::TextoJson(ARaiz, "message"));
  const json::TJson* nota = json::MembroJson(ARaiz, "DadosNfse");
  // An empty message adds no error. A reply holding a "DadosNfse" object also adds no error, even
  // when it carries a message.
  if (mensagem.empty() || (nota && nota->is_object())) return;
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = mensagem;
  e.Descricao = platform::Trim(json::TextoJson(ARaiz, "dados"));
}

std::string TVORuNFSeProviderXTRTecnologia::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const {
  return dfe::EnumeradoToTexto(t, kTextosTributacaoXTRTecnologia, kValoresTributacaoXTRTecnologia);
}
TTipoTributacaoRPS TVORuNFSeProviderXTRTecnologia::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTributacaoXTRTecnologia, kValoresTributacaoXTRTecnologia);
}

}  // namespace nfse
