/*
 * Implements the IPM provider in two versions. Version 1.00 posts over Multi1 and offers a consult
 * by RPS; version 1.01 posts over Multi2, sends Basic authorization and uses no client
 * certificate. Requests are plain XML strings built per operation. Each request builder calls
 * DefinirParametro to set FpParametro, the query text that EnderecoIPM appends to the operation's
 * address. Every reply first passes LimparRetornoIPM, which turns JSON, replies with an HTML tail
 * and bare text into a "retorno" XML. LerRetornoIPM then reads its messages, sets Sucesso and
 * hands the root to the operation's reader, which either stores the returned "nfse" documents or
 * adds the returned data to the local note and saves it.
 */
#include "nfse/providers/proprios/IPM.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/IPMLerXml.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Escapar;

// A "retorno" holding one message (code, text, empty correction); the text
// escaped, so a "<" or "&" of the service's words stays text.
std::string RetornoComMensagem(const std::string& ACodigo, std::string_view ATexto) {
  // The code is inserted as is; only the text is escaped.
  return "<retorno><mensagem><codigo>" + ACodigo + "</codigo><Mensagem>" + Escapar(ATexto) +
         "</Mensagem><Correcao></Correcao></mensagem></retorno>";
}

bool TemMarcacao(std::string_view t) {
  // Both characters must occur somewhere in the text, in any order.
  return t.find('<') != std::string_view::npos && t.find('>') != std::string_view::npos;
}

// The "retorno" member of a JSON reply as a message list: its "code"
// filled with "0" to 5 characters (or cut to 5) and its "msg"; empty when
// the reply has no such object. False when the text does not parse.
bool RetornoJson(std::string_view ATexto, std::string& AXml) {
  // Parsed without exceptions: a text that fails to parse gives a discarded value.
  const json::TJson documento = json::TJson::parse(ATexto, nullptr, false);
  if (documento.is_discarded()) return false;
  AXml.clear();
  const json::TJson* retorno = documento.is_object() ? json::MembroJson(documento, "retorno") : nullptr;
  if (!retorno || !retorno->is_object()) return true;
  std::string codigo = platform::Trim(json::TextoJson(*retorno, "code"));
  // The code is padded or cut to five characters: "1" becomes "00001" and "1234567" becomes
  // "12345".
  codigo = codigo.size() < 5 ? std::string(5 - codigo.size(), '0') + codigo : codigo.substr(0, 5);
  AXml = limpeza::DecodificarEntidadesXml(RetornoComMensagem(codigo, json::TextoJson(*retorno, "msg")));
  return true;
}

// A JSON reply: both marks of a text member present.
bool PareceJsonIPM(std::string_view t) {
  // A reply starting {"retorno":{"code":"1" contains both marks.
  return t.find("{\"") != std::string_view::npos && t.find("\":\"") != std::string_view::npos;
}

// The web side of both multipart layouts: each operation's message as the
// uploaded file, the reply taken whole and cleaned; version 1.01 has no
// consult by RPS.
TDialetoWebNFSe WebIPM(TTransporteNFSe ATransporte, bool AConsultaPorRps) {
  TDialetoWebNFSe web{.Transporte = ATransporte,
                      .MimeType = "text/xml",
                      .MetodoHttp = "POST",
                      .UseOuterXml = true,
                      .Servicos = {},
                      .Limpezas = {&LimparRetornoIPM}};
  // Each listed method gets an entry with default values. The consult by RPS is added only for
  // version 1.00.
  for (TMetodo m : {TMetodo::tmConsultarLote, TMetodo::tmConsultarNFSe, TMetodo::tmCancelarNFSe, TMetodo::tmGerar})
    web.Servicos.emplace(m, TServicoNFSe{});
  if (AConsultaPorRps) web.Servicos.emplace(TMetodo::tmConsultarNFSePorRps, TServicoNFSe{});
  return web;
}

const TDialetoWebNFSe kWeb100 = WebIPM(TTransporteNFSe::Multi1, true);
const TDialetoWebNFSe kWeb101 = WebIPM(TTransporteNFSe::Multi2, false);

const TConfiguracaoDialetoNFSe kConfiguracaoIPM{
    .ModoEnvio = TmodoEnvio::meUnitario,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true,
                                                  .PermiteTagOutrasInformacoes = true},
};

// The code tables of the layout.
constexpr std::string_view kTextosSimNaoIPM[] = {"1", "0"};
// Writes yes as "1" and no as "0". Reading also accepts "S" and "N", so "S" reads as yes.
constexpr TnfseSimNao kValoresSimNaoIPM[] = {TnfseSimNao::snSim, TnfseSimNao::snNao};
constexpr std::string_view kLidosSimNaoIPM[] = {"0", "1", "N", "S"};
constexpr TnfseSimNao kLidosValoresSimNaoIPM[] = {TnfseSimNao::snNao, TnfseSimNao::snSim, TnfseSimNao::snNao,
                                               TnfseSimNao::snSim};
// In the optional form, an empty text stands for snoNenhum both ways.
constexpr std::string_view kTextosSimNaoOpc[] = {"1", "0", ""};
constexpr TnfseSimNaoOpc kValoresSimNaoOpc[] = {TnfseSimNaoOpc::snoSim, TnfseSimNaoOpc::snoNao,
                                                TnfseSimNaoOpc::snoNenhum};
constexpr std::string_view kLidosSimNaoOpc[] = {"0", "1", "N", "S", ""};
constexpr TnfseSimNaoOpc kLidosValoresSimNaoOpc[] = {TnfseSimNaoOpc::snoNao, TnfseSimNaoOpc::snoSim,
                                                     TnfseSimNaoOpc::snoNao, TnfseSimNaoOpc::snoSim,
                                                     TnfseSimNaoOpc::snoNenhum};
// The condition codes "1" to "8" pair in order with the values below; for example, "8" pairs with
// cpPIX.
constexpr std::string_view kTextosCondicao[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr TnfseCondicaoPagamento kValoresCondicao[] = {
    TnfseCondicaoPagamento::cpAVista,        TnfseCondicaoPagamento::cpAPrazo,
    TnfseCondicaoPagamento::cpDeposito,      TnfseCondicaoPagamento::cpNaApresentacao,
    TnfseCondicaoPagamento::cpCartaoDebito,  TnfseCondicaoPagamento::cpCartaoCredito,
    TnfseCondicaoPagamento::cpCheque,        TnfseCondicaoPagamento::cpPIX};

}  // namespace

// ---- Reply clean-up ------------------------------------------------------------------------------------

std::string AjustarRetornoIPM(std::string_view ARetorno) {
  // Everything from "<codigo_html>" on is dropped and "</retorno>" is appended. A text holding a
  // '<' is kept whole. Any other text becomes one message with code 999.
  const std::size_t html = ARetorno.find("<codigo_html>");
  if (html != std::string_view::npos) return std::string(ARetorno.substr(0, html)) + "</retorno>";
  if (ARetorno.find('<') != std::string_view::npos) return std::string(ARetorno);
  return "<retorno><mensagem><codigo>999</codigo><Mensagem>" + Escapar(ARetorno) + "</Mensagem></mensagem></retorno>";
}

std::string LimparRetornoIPM(std::string_view ARetorno) {
  // The text is re-encoded as UTF-8 and its declaration removed before the JSON and markup tests.
  const std::string texto = limpeza::RemoverDeclaracaoXml(limpeza::RecodificarUtf8ComDeclaracao(ARetorno));
  std::string xml;
  // A text that only looks like JSON (a page with a script) is read as the
  // others are.
  if (PareceJsonIPM(texto) && RetornoJson(texto, xml)) return xml;
  xml = AjustarRetornoIPM(texto);
  // A text with '<' but no '>', such as "a < b", is kept whole by AjustarRetornoIPM and is wrapped
  // here as a message with an empty code.
  if (!TemMarcacao(xml)) xml = RetornoComMensagem("", xml);
  xml = limpeza::DecodificarEntidadesXml(xml);
  // After entities are decoded, the declaration, spaces between tags and line breaks are removed.
  // Finally, loose ampersands are escaped and the result is trimmed.
  xml = limpeza::RetirarQuebrasDeLinha(limpeza::RetirarEspacosEntreTags(limpeza::RemoverDeclaracaoXml(xml)));
  return platform::Trim(limpeza::EscaparEComercialSolto(xml));
}

std::string AutorizacaoBasicaIPM(const std::string& AUsuario, const std::string& ASenha) {
  // "user:password" is converted to CP1252 before Base64: user "a" with password "b" gives "Basic
  // YTpi".
  return "Basic " + platform::EncodeBase64(platform::Utf8ToCp1252(AUsuario + ":" + ASenha));
}

void TVORuNFSeWebserviceIPM101::DefinirCabecalhosHttp(THttpHeader& AHeaders) {
  const TEmitenteConfNFSe& emitente = FPConfiguracoes->Geral().Emitente;
  // Added to every request of version 1.01, using the emitter's web service user and password.
  AHeaders.AddHeader("Authorization", AutorizacaoBasicaIPM(emitente.WSUser, emitente.WSSenha));
}

// ---- Configuration and factories --------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderIPM::ConfiguracaoDialeto() const { return &kConfiguracaoIPM; }
const TDialetoWebNFSe* TVORuNFSeProviderIPM::DialetoWeb() const { return &kWeb100; }
const TDialetoWebNFSe* TVORuNFSeProviderIPM101::DialetoWeb() const { return &kWeb101; }

void TVORuNFSeProviderIPM::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  TConfigAssinar& a = ConfigAssinar();
  // Each signing flag is on when the "Assinar" parameter holds its value. The HTTP certificate is
  // required exactly when either flag is on, and a login is always required.
  a.RpsGerarNFSe = g.Params.ParamTemValor("Assinar", "AssRpsGerarNfse");
  a.CancelarNFSe = g.Params.ParamTemValor("Assinar", "AssCancelarNfse");
  g.ConsultaNFSe = false;
  g.FormatoArqEnvioSoap = TFormatoArq::tfaTxt;
  g.ImprimirOptanteSN = false;
  g.UseCertificateHTTP = a.RpsGerarNFSe || a.CancelarNFSe;
  g.Autenticacao.RequerCertificado = g.UseCertificateHTTP;
  g.Autenticacao.RequerLogin = true;
  SetXmlNameSpace("");
  TConfigMsgDados& m = ConfigMsgDados();
  // RPS and cancellation messages both use "nfse" as their element, with no namespace. Schemas are
  // not validated.
  m.XmlRps.InfElemento = m.XmlRps.DocElemento = "nfse";
  m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "nfse";
  ConfigSchemas().Validar = false;
}

void TVORuNFSeProviderIPM101::Configuracao() {
  // The base configuration runs first so that this override takes effect.
  TVORuNFSeProviderIPM::Configuracao();
  // Basic authentication: no client certificate, even for signed messages.
  ConfigGeral().UseCertificateHTTP = false;
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderIPM::CriarGeradorXml(TNFSe& ANFSe) {
  return std::make_unique<TNFSeW_IPM>(shared_from_this(), ANFSe);
}
std::unique_ptr<TNFSeRClass> TVORuNFSeProviderIPM::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_IPM>(shared_from_this(), ANFSe);
}
std::unique_ptr<TNFSeWClass> TVORuNFSeProviderIPM101::CriarGeradorXml(TNFSe& ANFSe) {
  return std::make_unique<TNFSeW_IPM101>(shared_from_this(), ANFSe);
}
std::unique_ptr<TNFSeRClass> TVORuNFSeProviderIPM101::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_IPM101>(shared_from_this(), ANFSe);
}

// The query text goes after the operation's address (not after a REST
// address, which holds its own); only when both are empty is there no
// address: a query text alone is taken as the address, as the service's
// clients have always done.
std::string TVORuNFSeProviderIPM::EnderecoIPM(TMetodo AMetodo) {
  std::string url = GetWebServiceURL(AMetodo);
  // An address A becomes A + "?eletron=1", while an address containing "?pg=rest" is left
  // unchanged. An empty result goes to URLObrigatoria.
  if (url.find("?pg=rest") == std::string::npos) url += FpParametro;
  return url.empty() ? URLObrigatoria(AMetodo) : url;
}

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderIPM::CriarServiceClient(TMetodo AMetodo) {
  return CriarClienteDialeto<TVORuNFSeWebserviceIPM>(AMetodo, EnderecoIPM(AMetodo));
}
std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderIPM101::CriarServiceClient(TMetodo AMetodo) {
  return CriarClienteDialeto<TVORuNFSeWebserviceIPM101>(AMetodo, EnderecoIPM(AMetodo));
}

// The RPS is sent unchanged.
std::string TVORuNFSeProviderIPM::AjustarTagRps(const std::string& AXml) { return AXml; }

void TVORuNFSeProviderIPM::DefinirParametro(bool AEletronica) {
  const TVORuNFSeConfigParams& p = ConfigGeral().Params;
  // The parameter value "nenhum" means no query text. Otherwise issuing and cancelling, or the
  // value "eletron=1", give "?eletron=1"; every other case gives "?formato_saida=2".
  if (p.ParamTemValor("ParametroExtra", "nenhum"))
    FpParametro.clear();
  else
    FpParametro = AEletronica || p.ParamTemValor("ParametroExtra", "eletron=1") ? "?eletron=1" : "?formato_saida=2";
}

// ---- Requests ---------------------------------------------------------------------------------------

void TVORuNFSeProviderIPM::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  Response.ArquivoEnvio = Params.Xml;
  // The note's XML is sent unchanged.
  DefinirParametro(true);
}

void TVORuNFSeProviderIPM::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // Runs before validation, so even a refused request sets the query text.
  DefinirParametro(false);
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio =
      "<nfse><pesquisa><codigo_autenticidade>" + Escapar(Response.Protocolo) + "</codigo_autenticidade></pesquisa></nfse>";
}

void TVORuNFSeProviderIPM::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  DefinirParametro(false);
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  if (Response.SerieRps.empty()) {
    Response.Erros.NovoCodigo("X103");
    return;
  }
  // The city is the municipality's IBGE code converted to its TOM code. The series and number are
  // passed through util::Digitos.
  Response.ArquivoEnvio = "<consulta_rps><cidade>" + IbgeToTom(Owner().Configuracoes().Geral().CodigoMunicipio()) +
                          "</cidade><serie_rps>" + util::Digitos(Response.SerieRps) + "</serie_rps><numero_rps>" +
                          util::Digitos(Response.NumeroRps) + "</numero_rps></consulta_rps>";
}

void TVORuNFSeProviderIPM::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  DefinirParametro(false);
  // Version 1.01 names the series element "serie_nfse"; other versions name it "serie".
  const std::string serie = ConfigGeral().Versao == TVersaoNFSe::ve101 ? "serie_nfse" : "serie";
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  switch (c.tpConsulta) {
    case TtpConsulta::tcPorNumero:
      // Checks run in order: number (X108), series (X112), then economic registration (X121). Only
      // the first missing field is recorded, and no request is built.
      if (c.NumeroIniNFSe.empty())
        Response.Erros.NovoCodigo("X108");
      else if (c.SerieNFSe.empty())
        Response.Erros.NovoCodigo("X112");
      else if (c.CadEconomico.empty())
        Response.Erros.NovoCodigo("X121");
      else
        Response.ArquivoEnvio = "<nfse><pesquisa><numero>" + util::Digitos(c.NumeroIniNFSe) + "</numero><" + serie +
                                ">" + util::Digitos(c.SerieNFSe) + "</" + serie + "><cadastro>" +
                                util::Digitos(c.CadEconomico) + "</cadastro></pesquisa></nfse>";
      return;
    case TtpConsulta::tcPorCodigoVerificacao:
      // Only the verification code is needed, and it is sent escaped.
      if (c.CodVerificacao.empty())
        Response.Erros.NovoCodigo("X117");
      else
        Response.ArquivoEnvio = "<nfse><pesquisa><codigo_autenticidade>" + Escapar(c.CodVerificacao) +
                                "</codigo_autenticidade></pesquisa></nfse>";
      return;
    default:
      // No request for the other kinds: an empty file goes to the consult
      // address.
      return;
  }
}

void TVORuNFSeProviderIPM::AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // The consult is signed with the consult's own signing flag and message settings.
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSe, ConfigMsgDados().ConsultarNFSe);
}

void TVORuNFSeProviderIPM::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  DefinirParametro(true);
  const TInfCancelamento& c = Response.InfCancelamento;
  // Checks run in order: number (X108), series (X112), then reason (X110). Each missing field
  // returns at once without a request.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.SerieNFSe.empty()) {
    Response.Erros.NovoCodigo("X112");
    return;
  }
  if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
    return;
  }
  const auto& geral = Owner().Configuracoes().Geral();
  const std::string prestador = "<prestador><cpfcnpj>" + util::Digitos(geral.Emitente.CNPJ) + "</cpfcnpj><cidade>" +
                                IbgeToTom(geral.CodigoMunicipio()) + "</cidade></prestador>";
  const std::string numero = "<numero>" + Escapar(c.NumeroNFSe) + "</numero>";
  const std::string observacao = "<observacao>" + Escapar(c.MotCancelamento) + "</observacao>";
  // When the "SolicitarCancelamento" parameter exists, a cancellation request is sent instead of a
  // note marked "C". The substitute note is included only when its number is given.
  if (ConfigGeral().Params.TemParametro("SolicitarCancelamento")) {
    const std::string substituta = c.NumeroNFSeSubst.empty()
                                       ? std::string()
                                       : "<substituta><numero>" + Escapar(c.NumeroNFSeSubst) + "</numero><serie>" +
                                             Escapar(c.SerieNFSeSubst) + "</serie></substituta>";
    Response.ArquivoEnvio = "<solicitacao_cancelamento>" + prestador + "<documentos><nfse>" + numero + "<serie>" +
                            Escapar(c.SerieNFSe) + "</serie>" + observacao + substituta +
                            "</nfse></documentos></solicitacao_cancelamento>";
    return;
  }
  const std::string serie =
      ConfigGeral().Versao == TVersaoNFSe::ve101 ? "<serie_nfse>" + Escapar(c.SerieNFSe) + "</serie_nfse>" : "";
  // The Id attribute is added only when cancellation signing is on.
  const std::string id = ConfigAssinar().CancelarNFSe ? " Id=\"nota\"" : "";
  Response.ArquivoEnvio = "<nfse" + id + "><nf>" + numero + serie + "<situacao>C</situacao>" + observacao + "</nf>" +
                          prestador + "</nfse>";
}

// ---- Replies ------------------------------------------------------------------------------------------

void TVORuNFSeProviderIPM::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                               const std::string& AListTag, const std::string& AMessageTag) {
  // Messages are looked up under the AListTag child when it exists, otherwise directly under the
  // node.
  const dfe::TVORuXmlNode* lista = AListTag.empty() ? nullptr : Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  for (const dfe::TVORuXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    std::string texto = Texto(item, "Mensagem");
    std::string codigo = Texto(item, "codigo");
    if (texto.empty()) {
      // "00001 - Sucesso": the code, a separator, the text.
      texto = codigo;
      // "00001 - Sucesso" splits into code "00001" and text "Sucesso", the text starting at
      // position 8. A code of five characters or fewer stays whole and also becomes the text.
      if (texto.size() > 5) {
        codigo = texto.substr(0, 5);
        texto = texto.size() > 8 ? texto.substr(8) : std::string();
      }
    }
    // Only code "00001" becomes an alert. Every other code, including an empty one, becomes an
    // error.
    TNFSeEventoCollectionItem& e = codigo == "00001" ? Response.Alertas.New() : Response.Erros.New();
    e.Codigo = codigo;
    e.Descricao = texto;
  }
}

template <class F>
void TVORuNFSeProviderIPM::LerRetornoIPM(TNFSeWebserviceResponse& Response, bool ACancelamento, bool ALote, F&& ALer) {
  campos::LerRetornoComGuarda(Response, [&] {
    // Tested on the raw text before parsing, so only the exact tag "<nfse>" counts.
    const bool comNfse = Response.ArquivoRetorno.find("<nfse>") != std::string::npos;
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    dfe::TVORuXmlNode* raiz = documento.Root();
    if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
    // For cancellations, reading moves into "documentos" when the root holds it.
    if (ACancelamento)
      if (dfe::TVORuXmlNode* documentos = raiz->Childrens().Find("documentos")) raiz = documentos;
    // "mensagem" entries are read directly under the root. Lot consults also read MensagemRetorno
    // entries under ListaMensagemRetorno, and Sucesso is set before ALer runs.
    LerMensagensRetorno(raiz, Response, "", "mensagem");
    if (ALote) LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", "MensagemRetorno");
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(*raiz, comNfse);
  });
}

TNFSeResumoCollectionItem& TVORuNFSeProviderIPM::LerDadosNota(const dfe::TVORuXmlNode* ANo,
                                                             TNFSeWebserviceResponse& Response,
                                                             std::string& ACodigoVerificacao, bool AAlternativos) {
  Response.NumeroNota = Texto(ANo, "numero_nfse");
  Response.SerieNota = Texto(ANo, "serie_nfse");
  Response.Data = DataHoraIPM(Texto(ANo, "data_nfse"), Texto(ANo, "hora_nfse"));
  // "&amp;" in the link is turned back into "&".
  Response.Link = platform::ReplaceAll(Texto(ANo, "link_nfse"), "&amp;", "&");
  Response.Protocolo = Texto(ANo, "cod_verificador_autenticidade");
  Response.Situacao = Texto(ANo, "situacao_codigo_nfse");
  Response.DescSituacao = Texto(ANo, "situacao_descricao_nfse");
  // The alternative names are used only for fields still empty, and a Data of 0 counts as unset.
  if (AAlternativos) {
    // The RPS consult's reply names some of them otherwise.
    if (Response.NumeroNota.empty()) Response.NumeroNota = Texto(ANo, "numero_nfe");
    if (Response.SerieNota.empty()) Response.SerieNota = Texto(ANo, "serie_nfe");
    if (Response.Data == 0)
      Response.Data =
          dfe::ObterConteudoDoTexto(Texto(ANo, "data_hora_conversao"), dfe::TVORuTipoCampo::tcDatVcto).AsDateTime();
    if (Response.DescSituacao.empty()) Response.DescSituacao = Texto(ANo, "situacao");
    if (Response.Protocolo.empty()) Response.Protocolo = Texto(ANo, "codigo_autenticidade");
  }
  // The authenticity code serves both as the protocol and as the verification code.
  ACodigoVerificacao = Response.Protocolo;
  // Each call adds one summary, copying the response's fields.
  TNFSeResumoCollectionItem& r = Response.Resumos.New();
  r.NumeroNota = Response.NumeroNota;
  r.SerieNota = Response.SerieNota;
  r.Data = Response.Data;
  r.Link = Response.Link;
  r.Protocolo = Response.Protocolo;
  r.CodigoVerificacao = ACodigoVerificacao;
  r.Situacao = Response.Situacao;
  r.DescSituacao = Response.DescSituacao;
  return r;
}

std::string TVORuNFSeProviderIPM::NumeroRps(const dfe::TVORuXmlNode* ANo) {
  return Texto(Filho(ANo, "rps"), "nro_recibo_provisorio");
}

void TVORuNFSeProviderIPM::GuardarNota(const dfe::TVORuXmlNode& ADocumento, const std::string& ARps,
                                      const std::string& ANumero, bool AOuNumero) {
  // When AOuNumero is false, an empty note number is passed.
  CarregarNotaDoRps(ARps, ADocumento.OuterXml(), AOuNumero ? ANumero : std::string());
}

std::string TVORuNFSeProviderIPM::IncluirDadosNfse(const std::string& AXml, const TNFSeWebserviceResponse& Response) {
  // An empty text, or one holding only a declaration, gives an empty result, which makes
  // AtualizarXmlNota stop.
  if (platform::Trim(dfe::RemoverPrimeiraInstrucao(AXml)).empty()) return {};
  dfe::TVORuXmlDocument documento;
  documento.LoadFromXml(AXml);
  dfe::TVORuXmlNode* nf = Filho(documento.Root(), "nf");
  if (!nf) return {};
  // The first ten characters hold the date and the text from position 11 holds the time; position
  // 10 is the space.
  const std::string data = platform::FormatDateTime("dd/mm/yyyy hh:nn:ss", Response.Data);
  const std::pair<const char*, std::string> campos[] = {{"cod_verificador_autenticidade", Response.Protocolo},
                                                        {"link_nfse", Response.Link},
                                                        {"numero_nfse", Response.NumeroNota},
                                                        {"serie_nfse", Response.SerieNota},
                                                        {"data_nfse", data.substr(0, 10)},
                                                        {"hora_nfse", data.substr(11)}};
  for (const auto& [nome, valor] : campos) nf->AddChild(nome);
  // The first element of each name takes the value: one the note already
  // had is filled and the one just added stays empty.
  for (const auto& [nome, valor] : campos) {
    dfe::TVORuXmlNode* no = Filho(nf, nome);
    while (no->Childrens().Count() > 0) no->Childrens().Remove(no->Childrens().Items(0));
    no->SetContent(valor);
  }
  return documento.Xml();
}

void TVORuNFSeProviderIPM::AtualizarXmlNota(const dfe::TVORuXmlNode* ANo, TNFSeWebserviceResponse& Response,
                                           TNFSeResumoCollectionItem& AResumo) {
  const std::string rps = NumeroRps(ANo);
  TNotasFiscais& notas = Owner().NotasFiscais();
  // The note is found by RPS and number; if none matches, the first loaded note is used.
  TNotaFiscal* nota = NotaDoRps(rps, Response.NumeroNota);
  if (!nota && notas.Count() > 0) nota = &notas.Items(0);
  if (!nota) return;
  // An RPS text with no element (the declaration a writer of nothing
  // leaves) counts as none.
  const bool temRps = !platform::Trim(dfe::RemoverPrimeiraInstrucao(nota->XmlRps)).empty();
  // The RPS text is used when it has an element, otherwise the note's XML. The fields are added,
  // the text is reloaded and saved, and the file name goes into the summary.
  const std::string texto = IncluirDadosNfse(temRps ? nota->XmlRps : nota->XmlNfse(), Response);
  if (texto.empty()) return;
  nota = CarregarXmlNfse(nota, texto);
  if (!nota) return;
  SalvarXmlNfse(*nota);
  AResumo.NomeArq = nota->NomeArq;
}

template <class R>
void TVORuNFSeProviderIPM::CompletarNota(const dfe::TVORuXmlNode& ARaiz, R& Response, const dfe::TVORuXmlNode* ADados,
                                         bool AAlternativos) {
  // LerDadosNota must run first, because AtualizarXmlNota looks the note up by the number it puts
  // in the response.
  AtualizarXmlNota(&ARaiz, Response, LerDadosNota(ADados, Response, Response.CodigoVerificacao, AAlternativos));
}

template <class R>
void TVORuNFSeProviderIPM::GuardarDocumento(const dfe::TVORuXmlNode& ADocumento, R& Response, bool AOuNumero) {
  const dfe::TVORuXmlNode* nf = Filho(&ADocumento, "nf");
  if (nf) LerDadosNota(nf, Response, Response.CodigoVerificacao);
  // Without "nf", the document is stored with an empty number.
  GuardarNota(ADocumento, NumeroRps(&ADocumento), nf ? Response.NumeroNota : std::string(), AOuNumero);
}

template <class R>
void TVORuNFSeProviderIPM::GuardarDocumentos(const dfe::TVORuXmlNode& ARaiz, R& Response) {
  const auto documentos = ARaiz.Childrens().FindAllAnyNs("nfse");
  // X203 is recorded only when no "nfse" document exists and no error was read. Documents are
  // numbered from 1 in reply order.
  if (documentos.empty() && Response.Sucesso) Response.Erros.NovoCodigo("X203");
  int posicao = 0;
  for (const dfe::TVORuXmlNode* d : documentos)
    LerNotaDoRetorno(Response, {Texto(Filho(d, "nf"), "numero_nfse"), NumeroRps(d), ++posicao},
                     [&] { GuardarDocumento(*d, Response, true); });
}

void TVORuNFSeProviderIPM::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetornoIPM(Response, false, false, [&](const dfe::TVORuXmlNode& raiz, bool comNfse) {
    // A reply holding "<nfse>" is stored document by document. Any other reply completes the local
    // note from the root's own fields.
    if (comNfse)
      GuardarDocumentos(raiz, Response);
    else
      CompletarNota(raiz, Response, &raiz);
  });
}

void TVORuNFSeProviderIPM::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetornoIPM(Response, false, true, [&](const dfe::TVORuXmlNode& raiz, bool comNfse) {
    if (comNfse)
      GuardarDocumento(raiz, Response, true);
    else
      CompletarNota(raiz, Response, &raiz);
  });
}

void TVORuNFSeProviderIPM::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetornoIPM(Response, false, false, [&](const dfe::TVORuXmlNode& raiz, bool comNfse) {
    const dfe::TVORuXmlNode* rps = Filho(&raiz, "rps");
    if (comNfse)
      GuardarDocumento(raiz, Response, false);
    else
      CompletarNota(raiz, Response, rps ? rps : &raiz, true);
  });
}

void TVORuNFSeProviderIPM::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  LerRetornoIPM(Response, false, false, [&](const dfe::TVORuXmlNode& raiz, bool comNfse) {
    if (comNfse)
      GuardarDocumento(raiz, Response, false);
    else
      CompletarNota(raiz, Response, &raiz);
  });
}

void TVORuNFSeProviderIPM::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetornoIPM(Response, true, false, [&](dfe::TVORuXmlNode& raiz, bool comNfse) {
    if (!comNfse) {
      CompletarNota(raiz, Response, &raiz);
      return;
    }
    // The first "nfse" document's messages are added to the errors and alerts, and Sucesso is
    // recomputed before the documents are stored.
    if (dfe::TVORuXmlNode* primeiro = Filho(&raiz, "nfse")) {
      LerMensagensRetorno(primeiro, Response, "", "mensagem");
      Response.Sucesso = Response.Erros.Count() == 0;
    }
    GuardarDocumentos(raiz, Response);
  });
}

// ---- Conversions -------------------------------------------------------------------------------------

std::string TVORuNFSeProviderIPM::SimNaoToStr(TnfseSimNao t) const {
  return dfe::EnumeradoToTexto(t, kTextosSimNaoIPM, kValoresSimNaoIPM);
}
TnfseSimNao TVORuNFSeProviderIPM::StrToSimNao(bool& ok, std::string_view s) const {
  // Reading accepts "0", "1", "N" and "S"; ok reports whether the text matched.
  return dfe::TextoToEnumerado(ok, s, kLidosSimNaoIPM, kLidosValoresSimNaoIPM);
}
std::string TVORuNFSeProviderIPM::SimNaoOpcToStr(TnfseSimNaoOpc t) const {
  return dfe::EnumeradoToTexto(t, kTextosSimNaoOpc, kValoresSimNaoOpc);
}
TnfseSimNaoOpc TVORuNFSeProviderIPM::StrToSimNaoOpc(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kLidosSimNaoOpc, kLidosValoresSimNaoOpc);
}
std::string TVORuNFSeProviderIPM::CondicaoPagToStr(TnfseCondicaoPagamento t) const {
  return dfe::EnumeradoToTexto(t, kTextosCondicao, kValoresCondicao);
}
TnfseCondicaoPagamento TVORuNFSeProviderIPM::StrToCondicaoPag(bool& ok, std::string_view s) const {
  // The same eight codes are used both for writing and for reading.
  return dfe::TextoToEnumerado(ok, s, kTextosCondicao, kValoresCondicao);
}

}  // namespace nfse
