/*
 * Holds the SigISSWeb provider's behaviour: constant tables describe its REST dialect and
 * configuration, and the provider's methods build each request and read each reply. A login posts
 * JSON and yields a token. Issuing joins the notes' RPS XML into one ISO-8859-1 body. Cancelling
 * only fills the path placeholders of a GET. Every reply passes through the dialect's cleanups,
 * then LerRaiz parses it and turns its "erro" items into response errors before the reply readers
 * copy named child texts into the response.
 */
#include "nfse/providers/proprios/SigISSWeb.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/SigISSWebLerXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;

// Services use POST and JSON unless their entry says otherwise. Issuing sends text/xml built by
// CorpoMensagem. Cancelling is a GET whose "{numero}", "{serie}" and "{motivo}" placeholders are
// filled by the ValorCaminho calls in PrepararCancelaNFSe, so renaming one side alone leaves a
// placeholder unfilled.
const TDialetoWebNFSe kWebSigISSWeb{
    .Transporte = TTransporteNFSe::Rest,
    .MimeType = "application/json",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerarToken, {.Caminho = "rest/login"}},
                 {TMetodo::tmGerar, {.Caminho = "rest/nfes", .MimeType = "text/xml", .MontarCorpo = &CorpoMensagem}},
                 {TMetodo::tmCancelarNFSe,
                  {.Caminho = "rest/nfes/cancela/{numero}/serie/{serie}/motivo/{motivo}", .MetodoHttp = "GET"}}},
    // A plain-text reply (a bearer line, a server's message) becomes an
    // error item of the service's list, which the reply steps read.
    .Limpezas = {&limpeza::RecodificarUtf8ComDeclaracao, &limpeza::RemoverDeclaracaoXml,
                 &limpeza::EmbrulharTexto<"<a><erros><erro><codigo></codigo><descricao>",
                                          "</descricao><correcao></correcao></erro></erros></a>">,
                 &limpeza::DecodificarEntidadesXml, &limpeza::RetirarEspacosEntreTags,
                 &limpeza::RetirarQuebrasDeLinha, &limpeza::RetirarPrefixosPadrao},
    .CabecalhosHttp = {{"Authorization", "{Token}"}},
    .StatusHttpDeErro = true,
};

// Offers only single-note issue, cancel and token, which matches Configuracao switching both
// consults off.
const TConfiguracaoDialetoNFSe kConfiguracaoSigISSWeb{
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos =
        TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .CancelarNfse = true, .GerarToken = true},
};

// LerMensagensRetorno compares each item's "descricao" with this text in full, so a success reply
// adds no error; any difference in wording or accents turns it into an error.
constexpr std::string_view kSucessoSigISSWeb = "Operação concluída com sucesso";

// These three arrays are parallel: the same index in each gives the code, its description and its
// enum value. For example, index 3 is "4", "4 - Tributável" and ttTributavel. Reordering one array
// without the others breaks both conversions.
constexpr std::string_view kTextosTributacaoSigISSWeb[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view kDescricoesTributacaoSigISSWeb[] = {"1 - Isenta de ISS",
                                                      "2 - Imune",
                                                      "3 - Exigibilidade Susp.Dec.J/Proc.A",
                                                      "4 - Tributável",
                                                      "5 - Não Incidência no Município",
                                                      "6 - Tributável S.N.",
                                                      "7 - Tributável Fixo",
                                                      "8 - Não Tributável",
                                                      "9 - Micro Empreendedor Individual(MEI)"};
constexpr TTributacao kValoresTributacaoSigISSWeb[] = {
    TTributacao::ttIsentaISS,      TTributacao::ttImune,         TTributacao::ttExigibilidadeSusp,
    TTributacao::ttTributavel,     TTributacao::ttNaoIncidencianoMunic, TTributacao::ttTributavelSN,
    TTributacao::ttTributavelFixo, TTributacao::ttNaoTributavel, TTributacao::ttMEI};

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSigISSWeb::ConfiguracaoDialeto() const { return &kConfiguracaoSigISSWeb; }
const TDialetoWebNFSe* TVORuNFSeProviderSigISSWeb::DialetoWeb() const { return &kWebSigISSWeb; }

// The base configuration runs first and these lines override it. They set "|" as the line-break
// mark, turn off lot and note consults, require a cancel reason, and use login instead of a
// certificate. They also drop the namespace and skip schema validation.
void TVORuNFSeProviderSigISSWeb::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  g.ConsultaLote = g.ConsultaNFSe = false;
  g.CancPreencherMotivo = true;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerLogin = true;
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

// Only the inner content of "notafiscal" is kept as the RPS text.
std::string TVORuNFSeProviderSigISSWeb::AjustarTagRps(const std::string& AXml) {
  return limpeza::ExtrairConteudoElemento(AXml, "notafiscal");
}

std::string TVORuNFSeProviderSigISSWeb::TributacaoToStr(TTributacao t) const {
  return dfe::EnumeradoToTexto(t, kTextosTributacaoSigISSWeb, kValoresTributacaoSigISSWeb);
}
TTributacao TVORuNFSeProviderSigISSWeb::StrToTributacao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTributacaoSigISSWeb, kValoresTributacaoSigISSWeb);
}
std::string TVORuNFSeProviderSigISSWeb::TributacaoDescricao(TTributacao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesTributacaoSigISSWeb, kValoresTributacaoSigISSWeb);
}

// When AListTag is absent, the root itself is searched, so bare "erro" children are still read. An
// item is kept even when its "codigo" is empty.
void TVORuNFSeProviderSigISSWeb::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                     const std::string& AListTag, const std::string& AMessageTag) {
  if (!RootNode) return;
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  for (const dfe::TVORuXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string descricao = Texto(item, "descricao");
    if (descricao == kSucessoSigISSWeb) continue;
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = Texto(item, "codigo");
    e.Descricao = descricao;
  }
}

// The caller's document owns the parsed tree, so each caller declares doc in the same scope where
// it reads the returned root.
dfe::TVORuXmlNode* TVORuNFSeProviderSigISSWeb::LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response) {
  return campos::RaizComMensagens(ADoc, Response,
                                  [&](dfe::TVORuXmlNode* raiz) { LerMensagensRetorno(raiz, Response, "erros", "erro"); });
}

// ---- Login ------------------------------------------------------------------------------------------

void TVORuNFSeProviderSigISSWeb::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  // Clearing first keeps a reused response from carrying old errors or a token. The user is
  // checked before the password, and the first missing one ends the step with no body. Only the
  // user's digits are sent, so "12.345.678/0001-90" goes as "12345678000190".
  Response.Clear();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  if (e.WSUser.empty()) {
    Response.Erros.NovoCodigo("X119");
    return;
  }
  if (e.WSSenha.empty()) {
    Response.Erros.NovoCodigo("X120");
    return;
  }
  Response.ArquivoEnvio = json::EscreverJson({{"login", util::Digitos(e.WSUser)}, {"senha", e.WSSenha}});
}

void TVORuNFSeProviderSigISSWeb::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  // A refusal is never taken for a token, whatever its text says.
  if (RecusaHttp(Response)) return;
  // A plain-text reply such as "Bearer abc" arrives wrapped by the dialect's cleanup as a
  // "descricao". The whole text, "Bearer " included, becomes the token. Comparing with the full
  // reply rules out a result that is just the reply itself; anything else is read as service
  // errors.
  const std::string descricao = limpeza::ExtrairConteudoElemento(Response.ArquivoRetorno, "descricao");
  if (descricao != Response.ArquivoRetorno && descricao.find("Bearer") != std::string::npos) {
    Response.Token = descricao;
    return;
  }
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    LerRaiz(doc, Response);
  });
}

// ---- Issue and cancel -----------------------------------------------------------------------------------

void TVORuNFSeProviderSigISSWeb::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // Each note's RPS XML is built by FragmentoRps and the results are joined in order.
  if (!ConferirQuantidadeRps(Response)) return;
  TNotasFiscais& notas = Owner().NotasFiscais();
  std::string lote;
  for (int i = 0; i < notas.Count(); ++i) {
    FragmentoRps(notas.Items(i), false, {}, {});
    lote += notas.Items(i).XmlRps;
  }
  // The first processing instruction of the joined text is removed before the ISO-8859-1
  // declaration is prefixed, so the body does not start with two declarations.
  Response.ArquivoEnvio = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + dfe::RemoverPrimeiraInstrucao(lote);
}

void TVORuNFSeProviderSigISSWeb::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    Response.CodigoVerificacao = Texto(raiz, "codigo");
    Response.NumeroNota = Texto(raiz, "numero_nf");
    Response.SerieNota = Texto(raiz, "serie");
    Response.NumeroRps = Texto(raiz, "rps");
    Response.SerieRps = Texto(raiz, "serie_rps");
    // The fields are read even when LerRaiz recorded errors; the issue date is parsed as
    // tcDatVcto, the same type the note reader uses.
    Response.Data = dfe::ObterConteudoDoTexto(Texto(raiz, "data_emissao"), dfe::TVORuTipoCampo::tcDatVcto).AsFloat();
    if (!Response.Sucesso || !raiz) return;
    // The note is loaded only on success with a root, from the RPS number read above and the
    // root's whole XML.
    CarregarNotaDoRps(Response.NumeroRps, raiz->OuterXml());
  });
}

void TVORuNFSeProviderSigISSWeb::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Number, series and reason are checked in that order; the first empty one yields its code and
  // leaves the path placeholders unfilled.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
  } else if (c.SerieNFSe.empty()) {
    Response.Erros.NovoCodigo("X112");
  } else if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  } else {
    // Each value percent-encoded: a reason with "/" or "?" keeps the path.
    ValorCaminho("numero", c.NumeroNFSe);
    ValorCaminho("serie", c.SerieNFSe);
    ValorCaminho("motivo", c.MotCancelamento);
  }
}

void TVORuNFSeProviderSigISSWeb::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerRaiz(doc, Response);
    // Cancel results are the reply root's "protocolo" and "codigoStatus" texts.
    Response.Protocolo = Texto(raiz, "protocolo");
    Response.Situacao = Texto(raiz, "codigoStatus");
  });
}

}  // namespace nfse
