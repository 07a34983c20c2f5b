/*
 * Builds the requests and reads the replies of a provider whose five SOAP 1.1 operations share one
 * namespace. The provider methods check each request's fields, write its message into
 * Response.ArquivoEnvio, and set Response.Metodo when a consult changes kind. The webservice class
 * then wraps that message, together with the company's registration, login and password, in the
 * operation's element. Replies go through LerSomenteMensagens or LerNotas, and both use
 * LerMensagensRetorno to turn every "Nota" or "CancelamentoNota" whose status text is not a
 * success text into an error. Tax types and their texts are converted through two parallel tables.
 */
#include "nfse/providers/proprios/Simple.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"
#include "platform/DateTime.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// One namespace for the five operations, the namespace of services
// published without one of their own.
const std::string kNsSimple(kNameSpaceServicoPadrao);

// Every service has empty per-method settings, so each body comes only from Enviar. Limpezas names
// the cleanups this dialect applies to replies, in the order listed.
const TDialetoWebNFSe kWebSimple{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionarSincrono, {}},
                 {TMetodo::tmConsultarNFSePorRps, {}},
                 {TMetodo::tmConsultarNFSe, {}},
                 {TMetodo::tmConsultarNFSePorFaixa, {}},
                 {TMetodo::tmCancelarNFSe, {}}},
    .Limpezas = {&limpeza::RetirarEspacosEntreTags, &limpeza::RetirarQuebrasDeLinha, &limpeza::RetirarPrefixosPadrao},
};

// The batch is sent synchronously, with a login and no HTTP client certificate, and schemas are
// not validated. Allowing more than one service matches GerarXml, which writes one "Itens" per
// service item.
const TConfiguracaoDialetoNFSe kConfiguracaoSimple{
    .ModoEnvio = TmodoEnvio::meLoteSincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteSincrono = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .ConsultarFaixaNfse = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .ValidarSchemas = false,
};

// Index i of this table pairs with index i of kValoresTributacaoSimple, so "S" maps to
// ttSimplesNacional. The two tables must keep the same length and order.
constexpr std::string_view kTextosTributacaoSimple[] = {"N", "S", "I", "R", "P", "T"};
constexpr TTipoTributacaoRPS kValoresTributacaoSimple[] = {
    TTipoTributacaoRPS::ttTribnoMun,   TTipoTributacaoRPS::ttSimplesNacional, TTipoTributacaoRPS::ttTribnoMunIsento,
    TTipoTributacaoRPS::ttRetidonoMun, TTipoTributacaoRPS::ttTribforaMun,     TTipoTributacaoRPS::ttExpServicos};

// Writes only the date part; any time of day in d is dropped.
std::string DataSimple(TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceSimple::DadosUsuario() const {
  // Read from the current configuration on every call, so a change to the issuer's login takes
  // effect on the next request.
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  // The order "iCMC", "sLogin", "sSenha" is fixed, whichever side of the message the block ends up
  // on.
  return ElementoTexto("iCMC", e.InscMun) + ElementoTexto("sLogin", e.WSUser) + ElementoTexto("sSenha", e.WSSenha);
}

std::string TVORuNFSeWebserviceSimple::Enviar(const std::string& AOperacao, const std::string& AMSG,
                                              bool AUsuarioPrimeiro) {
  // Keeps the message as the provider built it, before the user block is added below.
  FPMsgOrig = AMSG;
  // For a consult the result is "<iCMC>..<sSenha>..</sSenha><iNota>..". For an issue the message
  // comes first, giving "<tNota>..</tNota><iCMC>..".
  const std::string conteudo = AUsuarioPrimeiro ? DadosUsuario() + AMSG : AMSG + DadosUsuario();
  // The operation's element declares the "tem" prefix itself. It is passed to Executar with an
  // empty first argument, and "<operation>Result" is the only element asked of the answer.
  return Executar("", "<tem:" + AOperacao + " xmlns:tem=\"" + kNsSimple + "\">" + conteudo + "</tem:" + AOperacao + ">",
                  {AOperacao + "Result"}, {});
}

// Issuing and cancelling put the user block after the message; the three consults below put it
// before.
std::string TVORuNFSeWebserviceSimple::RecepcionarSincrono(const std::string&, const std::string& AMSG) {
  return Enviar("LeRPSeGravaNota", AMSG, false);
}
std::string TVORuNFSeWebserviceSimple::ConsultarNFSePorRps(const std::string&, const std::string& AMSG) {
  return Enviar("ConsultaNotaporRPS", AMSG, true);
}
std::string TVORuNFSeWebserviceSimple::ConsultarNFSe(const std::string&, const std::string& AMSG) {
  return Enviar("ConsultaNota", AMSG, true);
}
std::string TVORuNFSeWebserviceSimple::ConsultarNFSePorFaixa(const std::string&, const std::string& AMSG) {
  return Enviar("ListarNotas", AMSG, true);
}
std::string TVORuNFSeWebserviceSimple::Cancelar(const std::string&, const std::string& AMSG) {
  return Enviar("CancelarNota", AMSG, false);
}

// ---- Provider ----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSimple::ConfiguracaoDialeto() const { return &kConfiguracaoSimple; }
const TDialetoWebNFSe* TVORuNFSeProviderSimple::DialetoWeb() const { return &kWebSimple; }

// A value missing from kValoresTributacaoSimple has no text of its own here; the outcome is left
// to dfe::EnumeradoToTexto.
std::string TVORuNFSeProviderSimple::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const {
  return dfe::EnumeradoToTexto(t, kTextosTributacaoSimple, kValoresTributacaoSimple);
}
// ok tells the caller whether s matched one of the six texts.
TTipoTributacaoRPS TVORuNFSeProviderSimple::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTributacaoSimple, kValoresTributacaoSimple);
}

// Keeps only the digits, so a configured CNPJ with dots, slash and dash is sent as its digits
// alone.
std::string TVORuNFSeProviderSimple::CnpjEmitente() {
  return Elemento("sCPFCNPJ", util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ));
}

// ---- Issuing and cancelling ----------------------------------------------------------------------------

void TVORuNFSeProviderSimple::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // Params.Xml is the RPS text as GerarXml wrote it, since AjustarTagRps returns it unchanged.
  Response.ArquivoEnvio = "<tNota>" + Params.Xml + "</tNota>";
}

// The issue reply is read for its status texts only; no note is loaded from it.
void TVORuNFSeProviderSimple::TratarRetornoEmitir(TNFSeEmiteResponse& Response) { LerSomenteMensagens(Response); }

void TVORuNFSeProviderSimple::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Only the first missing field is reported, in the order number, series, reason. An empty number
  // and an empty series give just "X108".
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.SerieNFSe.empty()) Response.Erros.NovoCodigo("X112");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  // Counts every error in the list, so one recorded before this method was called also stops the
  // request.
  if (Response.Erros.Count() > 0) return;
  // Sends the cancellation date as today's date, and an empty "sRetornoCanc" for the service to
  // fill in.
  Response.ArquivoEnvio =
      "<tCancelamentoNota><CancelamentoNota><sRetornoCanc></sRetornoCanc>" +
      Elemento("sContribuinteCanc", util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ)) +
      ElementoTexto("iNotaCanc", c.NumeroNFSe) + ElementoTexto("sSerieCanc", c.SerieNFSe) +
      Elemento("dDataCancelamento", DataSimple(platform::Date())) + ElementoTexto("sMotivoCanc", c.MotCancelamento) +
      "</CancelamentoNota></tCancelamentoNota>";
}

// The cancellation reply is checked through its "sRetornoCanc" text, which LerMensagensRetorno
// reads when "sRetorno" is empty.
void TVORuNFSeProviderSimple::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerSomenteMensagens(Response);
}

// ---- Consults ------------------------------------------------------------------------------------------

void TVORuNFSeProviderSimple::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // A date of 0 counts as unset; only the first missing date is reported.
  if (c.DataInicial == 0) Response.Erros.NovoCodigo("X115");
  else if (c.DataFinal == 0) Response.Erros.NovoCodigo("X116");
  if (Response.Erros.Count() > 0) return;
  // Set here because PrepararConsultaNFSePorNumero also lands in this method, and the request must
  // then go to "ListarNotas".
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  // Only dates and the CNPJ are sent, so the service filters by issue period alone.
  Response.ArquivoEnvio =
      Elemento("dDataInicial", DataSimple(c.DataInicial)) + Elemento("dDataFinal", DataSimple(c.DataFinal)) + CnpjEmitente();
}

// All three consult replies share LerNotas.
void TVORuNFSeProviderSimple::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderSimple::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // A range consult is sent as a period consult, and its numbers are ignored. A range request
  // without dates therefore fails with "X115".
  if (c.tpConsulta == TtpConsulta::tcPorFaixa || c.tpConsulta == TtpConsulta::tcPorPeriodo) {
    PrepararConsultaNFSePorFaixa(Response);
    return;
  }
  // Only the initial number is used; a final number is not sent.
  if (c.NumeroIniNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  // Routes the request to "ConsultaNota" rather than the method the caller started with.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = ElementoTexto("iNota", c.NumeroIniNFSe) + CnpjEmitente();
}

void TVORuNFSeProviderSimple::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderSimple::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  // The receipt date element is sent empty.
  Response.ArquivoEnvio = ElementoTexto("iRPS", Response.NumeroRps) + CnpjEmitente() + "<dDataRecibo></dDataRecibo>";
}

void TVORuNFSeProviderSimple::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerNotas(Response);
}

// ---- Replies ---------------------------------------------------------------------------------------

void TVORuNFSeProviderSimple::LerSomenteMensagens(TNFSeWebserviceResponse& Response) {
  // Only errors are taken from the reply; no note is read.
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) { LerMensagensRetorno(raiz, Response, {}, {}); });
}

void TVORuNFSeProviderSimple::LerNotas(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, {}, {});
    // Only direct children of the root are searched, in any namespace.
    const auto notas = raiz->Childrens().FindAllAnyNs("Nota");
    // Errors already taken from status texts stay, and "X203" is added to them.
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // A note refused by its status text is kept all the same: the service
    // issued it.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      LerNotaDoRetorno(Response, {Texto(no, "iNota"), {}, ++posicao}, [&] {
        // Looks up the loaded note with the same "iNota" number and loads this element's full XML
        // into it. The note is saved only when CarregarXmlNfse returns one.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Texto(no, "iNota")), no->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderSimple::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string&, const std::string&) {
  // "CancelamentoNota" is looked at only when the reply has no "Nota" at all.
  auto lista = RootNode->Childrens().FindAllAnyNs("Nota");
  if (lista.empty()) lista = RootNode->Childrens().FindAllAnyNs("CancelamentoNota");
  for (const dfe::TVORuXmlNode* no : lista) {
    std::string texto = Texto(no, "sRetorno");
    if (texto.empty()) texto = Texto(no, "sRetornoCanc");
    // The comparison is exact and case-sensitive. Any other text, including an empty one or one
    // with a trailing space, becomes an error.
    if (texto == "Atualizado OK" || texto == "Nota Cancelada") continue;
    // Such an error has a description but no code.
    Response.Erros.New().Descricao = texto;
  }
}

}  // namespace nfse
