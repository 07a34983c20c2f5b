/*
 * Builds the two dialects of this provider, one for ABRASF 1.00 and one for 2.04, and the text
 * edits each one makes to the messages. In 1.00, a dialect built once maps each method to a schema
 * file, a per-message namespace and a SOAP operation whose "xml" element carries the escaped
 * message behind an XML declaration. Outgoing text is patched by hand: the CNPJ is wrapped in
 * "tc:CpfCnpj", and the cancellation moves its declarations from "Pedido" onto a new "p1" root. In
 * 2.04, the consults are wrapped in "Pedido" after the base builds them, and the link consult is
 * checked, built and parsed here.
 */
#include "nfse/providers/abrasf1/ISSNet.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

// Dynamic initialization within one translation unit follows definition order, so this must stay
// above kNameSpaceWebService, which is built from it.
const std::string kHostISSNet = TVORuNFSeProviderISSNet::kHostISSNet;
const std::string kNameSpaceWebService = kHostISSNet + "/webservice/nfd";

// For example, Vsd("tipos_complexos.xsd") yields kHostISSNet followed by
// "/webserviceabrasf/vsd/tipos_complexos.xsd"; every "Elementos" namespace and every cancellation
// declaration is made this way.
std::string Vsd(const char* arquivo) { return kHostISSNet + "/webserviceabrasf/vsd/" + arquivo; }

// The message behind the XML declaration, as the service's "xml" parameter
// carries it.
std::string ComDeclaracao(std::string_view mensagem) {
  // The declaration is prepended unconditionally, so the message handed in must not already carry
  // one.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::string(mensagem);
}

// Only these two methods use names that differ from the ABRASF default. The returned name becomes
// the SOAP action, the body element and the "...Result" answer element together, so changing it
// changes all three.
std::string OperacaoISSNet(const TOperacaoABRASF& o) {
  if (o.Metodo == TMetodo::tmConsultarSituacao) return "ConsultaSituacaoLoteRPS";
  if (o.Metodo == TMetodo::tmConsultarNFSePorRps) return "ConsultarNFSePorRPS";
  return o.Operacao;
}

// For tmConsultarSituacao, op is "ConsultaSituacaoLoteRPS", so the action is the web-service
// namespace plus "/ConsultaSituacaoLoteRPS". The answer is then looked for under
// "ConsultaSituacaoLoteRPSResult" and then under o.Resposta.
TServicoNFSe Servico100ISSNet(const TOperacaoABRASF& o) {
  const std::string op = OperacaoISSNet(o);
  return {.Acao = kNameSpaceWebService + "/" + op,
          .Corpo = "<" + op + " xmlns=\"" + kNameSpaceWebService + "\"><xml>{dados}</xml></" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Resposta},
          .AjusteMensagem = &ComDeclaracao};
}

// A function-local static, so it is built once, on the first call. Only the batch and the
// cancellation are signed. The reply cleanups decode entities first, so that the escaped answer
// becomes markup before its declaration, inter-tag spaces, prefixes and line breaks are stripped.
const TDialetoABRASFv1& DialetoISSNet100() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Schema = std::string(kSchemaNaoOferecido),
                       .PrefixoTS = "tc",
                       .Identificador = "",
                       .Schemas = {{TMetodo::tmRecepcionar, "servico_enviar_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "servico_consultar_nfse_rps_envio.xsd"},
                                   {TMetodo::tmConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
                                   {TMetodo::tmCancelarNFSe, "servico_cancelar_nfse_envio.xsd"},
                                   {TMetodo::tmConsultarLinkNFSe,
                                    "servico_consultar_url_visualizacao_nfse_serie_envio.xsd"}}},
      .Web = {.Servicos = BindingABRASFv1(&Servico100ISSNet),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarPrefixosPadrao, &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .Elementos = {{.Elemento = &TConfigMsgDados::XmlRps, .xmlns = Vsd("tipos_complexos.xsd")},
                    {.Elemento = &TConfigMsgDados::LoteRps, .xmlns = Vsd("servico_enviar_lote_rps_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarSituacao,
                     .xmlns = Vsd("servico_consultar_situacao_lote_rps_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarLote, .xmlns = Vsd("servico_consultar_lote_rps_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSeRps,
                     .xmlns = Vsd("servico_consultar_nfse_rps_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSe, .xmlns = Vsd("servico_consultar_nfse_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::CancelarNFSe, .xmlns = Vsd("servico_cancelar_nfse_envio.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarLinkNFSe,
                     .xmlns = Vsd("servico_consultar_url_visualizacao_nfse_serie_envio.xsd")}},
  };
  return d;
}

// The first "<tc:Cnpj>...</tc:Cnpj>" of a message inside "<tc:CpfCnpj>",
// unless it is inside one already; a message without it stays as it is.
std::string CnpjEmCpfCnpj(const std::string& mensagem) {
  // Only the first "<tc:Cnpj>" is looked at. It counts as already wrapped only when "<tc:CpfCnpj>"
  // ends exactly where it starts, which is what keeps the batch from being wrapped twice when both
  // AssinarEmitir and ValidarSchema pass over it.
  const std::string abre = "<tc:Cnpj>", fecha = "</tc:Cnpj>", grupo = "<tc:CpfCnpj>";
  const std::size_t a = mensagem.find(abre);
  if (a == std::string::npos) return mensagem;
  // The size test comes first because "a - grupo.size()" is unsigned and would wrap around when
  // the tag sits near the start.
  if (a >= grupo.size() && mensagem.compare(a - grupo.size(), grupo.size(), grupo) == 0) return mensagem;
  const std::size_t b = mensagem.find(fecha, a);
  // An opening tag without a closing one leaves the message untouched.
  if (b == std::string::npos) return mensagem;
  const std::size_t fim = b + fecha.size();
  // Worked example: "x<tc:Cnpj>1</tc:Cnpj>y" becomes
  // "x<tc:CpfCnpj><tc:Cnpj>1</tc:Cnpj></tc:CpfCnpj>y".
  return mensagem.substr(0, a) + grupo + mensagem.substr(a, fim - a) + "</tc:CpfCnpj>" + mensagem.substr(fim);
}

// ---- 2.04 ----

TServicoNFSe Servico204(const std::string& op, const std::string& resposta) {
  // The header and the data go in as separate parameters under the "nfse" prefix, which is
  // declared through Namespaces rather than inside Corpo. The answer is read from a single
  // element.
  return {.Acao = std::string(kServicoABRASFv2) + "/" + op,
          .Corpo = "<nfse:" + op +
                   "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></nfse:" + op + ">",
          .CaminhoResposta = {resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

// Starts from the ABRASF 2 binding for every method and then replaces one entry.
TDialetoWebNFSe Web204() {
  TDialetoWebNFSe web{
      .Servicos = BindingABRASFv2([](const TOperacaoABRASF& o) {
        // The substitution answers in its result element.
        return Servico204(o.Operacao, o.Metodo == TMetodo::tmSubstituirNFSe ? "SubstituirNfseResult" : o.Resposta);
      }),
      // Decoded once; an answer the service sent escaped in "outputXML" (as
      // its ASP.NET pages do, behind a declaration of its own) is cut out of
      // it, so that the answer is the reply's root as when it comes as XML;
      // an "&" the decoding set free is escaped again.
      .Limpezas = {&DecodificarEntidadesXml, &ConteudoDoElemento<"outputXML">, &EscaparEComercialSolto,
                   &RetirarEspacosEntreTags, &RetirarQuebrasDeLinha},
  };
  // This must come after the binding is built, or the binding would overwrite it. The link consult
  // uses the operation "ConsultarUrlNfse" and reads "ConsultarUrlNfseResposta" rather than the
  // generic names.
  web.Servicos[TMetodo::tmConsultarLinkNFSe] = Servico204("ConsultarUrlNfse", "ConsultarUrlNfseResposta");
  return web;
}

// The content of a message's root inside "<Pedido>".
std::string EmPedido(const std::string& mensagem) {
  // The message must begin with its root's start tag, because the first ">" is taken as that tag's
  // end. "</" is searched from the back, so it finds the root's end tag.
  const std::size_t inicio = mensagem.find('>');
  const std::size_t fim = mensagem.rfind("</");
  // A root with no end tag, such as "<A/>", has no "</" after the first ">", so the message is
  // returned unchanged.
  if (inicio == std::string::npos || fim == std::string::npos || fim <= inicio) return mensagem;
  // Worked example: "<A x=\"1\"><B/></A>" becomes "<A x=\"1\"><Pedido><B/></Pedido></A>"; the root
  // and its attributes stay where they are.
  return mensagem.substr(0, inicio + 1) + "<Pedido>" + mensagem.substr(inicio + 1, fim - inicio - 1) + "</Pedido>" +
         mensagem.substr(fim);
}

// A four-digit year, then month and day, joined by hyphens; any time part of d is dropped.
std::string DataISSNet(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

}  // namespace

template <class TLeitorBase>
std::string TLeitorSemPrefixos<TLeitorBase>::NormatizarXml(const std::string& aXml) {
  // The base normalization runs first, and the prefixes and line breaks are then removed from its
  // output.
  return RetirarQuebrasDeLinha(RetirarPrefixosPadrao(TLeitorBase::NormatizarXml(aXml)));
}
// The member is defined in this source file rather than the header, so these explicit
// instantiations are what let TNFSeR_ISSNet and TNFSeR_ISSNet204 link.
template class TLeitorSemPrefixos<TNFSeR_ABRASFv1>;
template class TLeitorSemPrefixos<TNFSeR_ABRASFv2>;

// ---- 1.00 ------------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSNet::NameSpacesCancelamento() {
  // The leading space lets the result be appended straight after a tag name, as the cancellation
  // code does.
  return " xmlns:ts=\"" + Vsd("tipos_simples.xsd") + "\" xmlns:tc=\"" + Vsd("tipos_complexos.xsd") + "\" xmlns:p1=\"" +
         Vsd("servico_cancelar_nfse_envio.xsd") + "\"";
}

// Hands back the same static dialect object on every call.
const TDialetoABRASFv1& TVORuNFSeProviderISSNet::Dialeto() const { return DialetoISSNet100(); }

// For the batch, ValidarSchema also calls CnpjEmCpfCnpj, and the check for an existing wrapper
// keeps that second call from changing the signed text.
void TVORuNFSeProviderISSNet::AssinarEmitir(TNFSeEmiteResponse& Response) {
  // Wrapped after the signature, the CNPJ would change the signed batch.
  Response.ArquivoEnvio = CnpjEmCpfCnpj(Response.ArquivoEnvio);
  TVORuNFSeProviderComClasses::AssinarEmitir(Response);
}

void TVORuNFSeProviderISSNet::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  std::string& envio = Response.ArquivoEnvio;
  if (AMetodo == TMetodo::tmCancelarNFSe) {
    // Only the first occurrence is removed; it is the copy GerarMsgDadosCancelaNFSe put on
    // "Pedido", which would otherwise be declared twice.
    if (const std::size_t p = envio.find(FpNameSpaceCanc); p != std::string::npos)
      envio.erase(p, FpNameSpaceCanc.size());
    // The declarations move to the new root, so every prefix the body uses stays bound.
    envio = "<p1:CancelarNfseEnvio" + FpNameSpaceCanc + ">" + envio + "</p1:CancelarNfseEnvio>";
    // The cancellation skips both the CNPJ wrapping and the base validation.
    return;
  }
  // Other messages are validated with the CNPJ already wrapped, as the service expects it.
  envio = CnpjEmCpfCnpj(envio);
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
}

void TVORuNFSeProviderISSNet::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  // The base builds the message first; this method then rewrites its text.
  TVORuNFSeProviderComClasses::GerarMsgDadosCancelaNFSe(Response, P);
  // The base's "Pedido" with the cancellation's declarations, alone.
  const std::string& envio = Response.ArquivoEnvio;
  const std::size_t inicio = envio.find("<Pedido>");
  const std::size_t fim = envio.rfind("</Pedido>");
  // If the base text has no bare "<Pedido>" (one with attributes does not match) or no
  // "</Pedido>", it is left as the base wrote it.
  if (inicio == std::string::npos || fim == std::string::npos) return;
  const std::size_t conteudo = inicio + std::string("<Pedido>").size();
  // Whatever surrounded "Pedido" is dropped. For example, "<R><Pedido><X/></Pedido></R>" becomes
  // "<Pedido" plus the "ts", "tc" and "p1" declarations, then "><X/></Pedido>".
  Response.ArquivoEnvio = "<Pedido" + FpNameSpaceCanc + ">" + envio.substr(conteudo, fim - conteudo) + "</Pedido>";
}

// ---- 2.04 ------------------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderISSNet204::Dialeto() const {
  // Built once, on the first call. The line-break string is the four characters backslash, "s",
  // backslash, "n", not a real newline. Service flags not listed keep their defaults.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "1.00",
                       .CabecalhoPadrao = true,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .EnviarLoteSincrono = true,
                                                                   .EnviarUnitario = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarFaixaNfse = true,
                                                                   .ConsultarServicoPrestado = true,
                                                                   .ConsultarServicoTomado = true,
                                                                   .CancelarNfse = true,
                                                                   .SubstituirNfse = true,
                                                                   .ConsultarLinkNfse = true},
                       .IncluirURI = false},
      .Web = Web204(),
      .QuebradeLinha = "\\s\\n",
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarNFSeRps,
                  &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado,
                  &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::ConsultarLinkNFSe,
                  &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::SubstituirNFSe},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

std::string TVORuNFSeProviderISSNet204::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const {
  // Only codes 1, 2, 4, 5, 6 and 7 get this provider's wording; any other value falls back to the
  // base's text.
  switch (t) {
    case TnfseNaturezaOperacao::no1:
      return "1 - Exigível";
    case TnfseNaturezaOperacao::no2:
      return "2 - Não Incidência";
    case TnfseNaturezaOperacao::no4:
      return "4 - Exportação";
    case TnfseNaturezaOperacao::no5:
      return "5 - Imunidade";
    case TnfseNaturezaOperacao::no6:
      return "6 - Exigibilidade Suspensa por Decisão Judicial";
    case TnfseNaturezaOperacao::no7:
      return "7 - Exigibilidade Suspensa por Processo Administrativo";
    default:
      return TVORuNFSeProviderComClasses::NaturezaOperacaoDescricao(t);
  }
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                 TNFSeParamsResponse& P) {
  TVORuNFSeProviderComClasses::GerarMsgDadosConsultaNFSeporRps(Response, P);
  // Runs after the base, so the base's root and namespace declarations stay outside and only its
  // content moves into "Pedido".
  Response.ArquivoEnvio = EmPedido(Response.ArquivoEnvio);
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response,
                                                                   TNFSeParamsResponse& P) {
  TVORuNFSeProviderComClasses::GerarMsgDadosConsultaNFSePorFaixa(Response, P);
  // The same wrapping is used for the range consult.
  Response.ArquivoEnvio = EmPedido(Response.ArquivoEnvio);
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                                          TNFSeParamsResponse& P) {
  TVORuNFSeProviderComClasses::GerarMsgDadosConsultaNFSeServicoPrestado(Response, P);
  // The same wrapping is used for the provided-services consult.
  Response.ArquivoEnvio = EmPedido(Response.ArquivoEnvio);
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                                        TNFSeParamsResponse& P) {
  TVORuNFSeProviderComClasses::GerarMsgDadosConsultaNFSeServicoTomado(Response, P);
  // The same wrapping is used for the taken-services consult.
  Response.ArquivoEnvio = EmPedido(Response.ArquivoEnvio);
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  // Only environment code 1 counts as production. Any other code sends the fixed municipality code
  // below. The value is set before the base runs, so the message it builds can carry it.
  const bool producao = Owner().Configuracoes().WebServices().AmbienteCodigo() == 1;
  Response.InfCancelamento.CodMunicipio = producao ? Owner().Configuracoes().Geral().CodigoMunicipio() : 5002704;
  TVORuNFSeProviderComClasses::GerarMsgDadosCancelaNFSe(Response, P);
}

void TVORuNFSeProviderISSNet204::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // The lambda returns true, so "condition && erro(code)" records a code only when the condition
  // holds and lets the caller return in the same line. Because of that, at most one code is
  // recorded per call.
  auto erro = [&](const char* codigo) {
    Response.Erros.NovoCodigo(codigo);
    return true;
  };
  if (emitente.CNPJ.empty() && erro("X130")) return;
  if (emitente.InscMun.empty() && erro("X129")) return;
  // Without an NFS-e number, at least one of RPS number, competence or issue date must be nonzero.
  // An RPS number then also needs its series and its type.
  if (c.NumeroNFSe.empty()) {
    if (c.NumeroRps == 0 && c.Competencia == 0 && c.DtEmissao == 0 && erro("X108")) return;
    if (c.NumeroRps != 0 && c.SerieRps.empty() && erro("X103")) return;
    if (c.NumeroRps != 0 && c.TipoRps.empty() && erro("X104")) return;
  }
  if (c.Pagina == 0 && erro("X132")) return;
  // A fresh params object gets the link consult's namespaces and goes straight to
  // GerarMsgDadosConsultaLinkNFSe.
  TNFSeParamsResponse p;
  PrepararNameSpaces(ConfigMsgDados().ConsultarLinkNFSe, p);
  GerarMsgDadosConsultaLinkNFSe(Response, p);
}

void TVORuNFSeProviderISSNet204::GerarMsgDadosConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response,
                                                               TNFSeParamsResponse& P) {
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // The criteria are tried in a fixed order: NFS-e number, then RPS, then issue date, then
  // competence. If none applies, the criterion stays empty.
  std::string criterio;
  if (!c.NumeroNFSe.empty()) {
    criterio = mensagem::Elemento("NumeroNfse", mensagem::Escapar(c.NumeroNFSe));
  } else if (c.NumeroRps != 0) {
    criterio = mensagem::Elemento("IdentificacaoRps", mensagem::Elemento("Numero", std::to_string(c.NumeroRps)) +
                                                          mensagem::Elemento("Serie", mensagem::Escapar(c.SerieRps)) +
                                                          mensagem::Elemento("Tipo", mensagem::Escapar(c.TipoRps)));
  } else if (c.DtEmissao > 0) {
    // A single issue date serves as both the start and the end of the period.
    criterio = mensagem::Elemento("PeriodoEmissao", mensagem::Elemento("DataInicial", DataISSNet(c.DtEmissao)) +
                                                        mensagem::Elemento("DataFinal", DataISSNet(c.DtEmissao)));
  } else if (c.Competencia > 0) {
    int ano = 0, mes = 0, dia = 0;
    platform::DecodeDate(c.Competencia, ano, mes, dia);
    // The last day of the competence month, or today while it lasts.
    platform::TDateTime fim = platform::EncodeDate(ano, mes, platform::DaysInAMonth(ano, mes));
    // For example, a competence in February of a leap year runs from day 1 to day 29. If that last
    // day is still after today, the period ends today.
    if (fim > platform::Date()) fim = platform::Date();
    criterio = mensagem::Elemento("PeriodoCompetencia",
                                  mensagem::Elemento("DataInicial", DataISSNet(platform::EncodeDate(ano, mes, 1))) +
                                      mensagem::Elemento("DataFinal", DataISSNet(fim)));
  }
  const std::string prestador =
      mensagem::Elemento("Prestador", mensagem::Elemento("CpfCnpj", GerarTagCpfCnpj(emitente.CNPJ, "")) +
                                          GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), ""));
  // The root carries P.NameSpace. "Pedido" holds the provider (CPF/CNPJ and municipal
  // registration), the criterion and the page number. Free text is escaped; numbers come from
  // std::to_string.
  Response.ArquivoEnvio = "<ConsultarUrlNfseEnvio" + P.NameSpace + "><Pedido>" + prestador + criterio +
                          mensagem::Elemento("Pagina", std::to_string(c.Pagina)) + "</Pedido></ConsultarUrlNfseEnvio>";
}

void TVORuNFSeProviderISSNet204::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  try {
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = documento.Root();
    // A document that loads but has no root is treated the same way as an empty reply.
    if (!raiz) {
      Response.Erros.NovoCodigo("X201");
      return;
    }
    const TVORuXmlNode* lista = mensagem::Filho(raiz, "ListaLinks");
    // Success depends only on whether "ListaLinks" is present. Without it, the root's messages are
    // read as the service's errors.
    Response.Sucesso = lista != nullptr;
    if (!lista) {
      LerMensagensRetorno(raiz, Response);
      return;
    }
    const auto links = lista->Childrens().FindAllAnyNs("Links");
    if (links.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    for (const TVORuXmlNode* l : links) {
      const TVORuXmlNode* nfse = mensagem::Filho(l, "IdentificacaoNfse");
      // Uses break, not continue, so every entry after the first one lacking "IdentificacaoNfse"
      // is ignored.
      if (!nfse) break;
      const TVORuXmlNode* rps = mensagem::Filho(l, "IdentificacaoRps");
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.NumeroNota = mensagem::Texto(nfse, "Numero");
      resumo.NumeroRps = mensagem::Texto(rps, "Numero");
      resumo.SerieRps = mensagem::Texto(rps, "Serie");
      resumo.Link = mensagem::Texto(l, "UrlVisualizacaoNfse");
      // The first entry with a link fills the response's own fields. Later entries only add
      // summaries.
      if (Response.Link.empty()) {
        Response.NumeroNota = resumo.NumeroNota;
        Response.NumeroRps = resumo.NumeroRps;
        Response.SerieRps = resumo.SerieRps;
        Response.Link = resumo.Link;
      }
    }
  } catch (const std::exception& e) {
    // Any std::exception raised while loading or reading becomes "X999", carrying its message.
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

}  // namespace nfse
