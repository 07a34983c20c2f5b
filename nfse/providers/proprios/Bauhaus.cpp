/*
 * Adapts the DadosNfseJson provider: it reuses that JSON dialect and configuration, adds
 * substitution to the offered services, and reads errors from a "Message" object. A substitution
 * is sent as the cancellation message built by MensagemCancelamento, and its reply is read the
 * same way as a cancellation's.
 */
#include "nfse/providers/proprios/Bauhaus.h"

#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Built once at static initialisation; DialetoWeb hands out its address.
const TDialetoWebNFSe kWebBauhaus = WebDadosNfseJson(true);

}  // namespace

const TDialetoWebNFSe* TVORuNFSeProviderBauhaus::DialetoWeb() const { return &kWebBauhaus; }

void TVORuNFSeProviderBauhaus::Configuracao() {
  // The base configuration runs first, so the settings below override its defaults.
  TVORuNFSeProviderDadosNfseJson::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.Autenticacao.RequerChaveAutorizacao = true;
  g.ServicosDisponibilizados = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                               .ConsultarRps = true,
                                                               .ConsultarNfse = true,
                                                               .CancelarNfse = true,
                                                               .SubstituirNfse = true};
}

void TVORuNFSeProviderBauhaus::LerErroJson(const json::TJson& ARaiz, TNFSeWebserviceResponse& Response) {
  const json::TJson* m = json::MembroJson(ARaiz, "Message");
  if (!m || !m->is_object()) return;
  std::string detalhes;
  // Walked from the last entry to the first, so details appear in reverse order. Non-string
  // entries are written out as JSON text, and each entry ends with "\r".
  if (const json::TJson* itens = json::MembroJson(*m, "DetailError"); itens && itens->is_array())
    for (auto it = itens->rbegin(); it != itens->rend(); ++it)
      detalhes += (it->is_string() ? it->get<std::string>() : json::EscreverJson(*it)) + "\r";
  const std::string codigo = json::TextoJson(*m, "Code");
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  // Takes at most three characters from index 5, trimmed; e.g. "ABCDE123X" gives "123". A code of
  // five characters or fewer gives no code.
  e.Codigo = codigo.size() > 5 ? platform::Trim(codigo.substr(5, 3)) : std::string();
  // Message and developer text are joined with "\r" and trimmed at the right; the correction is
  // built the same way from the details.
  e.Descricao = platform::TrimRight(json::TextoJson(*m, "Message") + "\r" + json::TextoJson(*m, "MessageDev"));
  e.Correcao = platform::TrimRight(json::TextoJson(*m, "Detail") + "\r" + json::TextoJson(*m, "DetailDev") + "\r" +
                                detalhes);
}

void TVORuNFSeProviderBauhaus::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The fields are checked in this order; only the first missing one is reported, and then no
  // message is built.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
  } else if (c.NumeroNFSeSubst.empty()) {
    Response.Erros.NovoCodigo("X135");
  } else if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  } else {
    Response.ArquivoEnvio = MensagemCancelamento(c, true);
  }
}

void TVORuNFSeProviderBauhaus::TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  LerRetornoCancelamento(Response);
}

}  // namespace nfse
