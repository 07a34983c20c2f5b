/*
 * Builds and reads the Governa provider's SOAP messages. A static web table maps the batch, the
 * consult by RPS and the cancellation to operations whose single text parameter carries the
 * request. A dialect configuration enables just those three services and requires an access key.
 * Each request builder checks its required fields, recording only the first missing one's code,
 * and wraps its content with Pedido, which uses FpVersaoArquivo; that field is set only in
 * Configuracao, so Configuracao must run first. Each reply handler goes through LerRetorno:
 * validation entries become errors and decide Sucesso, and only then does the operation's lambda
 * read the result entries into summaries and the response.
 */
#include "nfse/providers/proprios/Governa.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"
#include "nfse/providers/proprios/GovernaGerarXml.h"
#include "nfse/providers/proprios/GovernaLerXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// Governa publishes its service in the namespace of services without one of
// their own ("tem"), also the stem of its SOAP actions.
const std::string kNsGoverna(kNameSpaceServicoPadrao);

// The SOAP action is the namespace followed by the operation name. The message replaces {dados}
// inside pArquivoXML and is embedded as text (emTexto). The reply is sought at the operation's
// "Result" element and then ARetorno; for example, "RecepcionarLoteRps" is read at
// RecepcionarLoteRpsResult/tcRetornoLoteRps.
TServicoNFSe ServicoGoverna(const std::string& AOperacao, const std::string& ARetorno) {
  return {.Acao = kNsGoverna + AOperacao,
          .Corpo = "<tem:" + AOperacao + "><tem:pArquivoXML>{dados}</tem:pArquivoXML></tem:" + AOperacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {AOperacao + "Result", ARetorno},
          .Namespaces = {"xmlns:tem=\"" + kNsGoverna + "\""}};
}

// Only batch reception, consult by RPS and cancellation get entries. Each reply is cleaned by
// decoding XML entities, so a result returned escaped inside the "Result" element can then be read
// as elements.
const TDialetoWebNFSe kWebGoverna{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoGoverna("RecepcionarLoteRps", "tcRetornoLoteRps")},
                 {TMetodo::tmConsultarNFSePorRps, ServicoGoverna("RecepcionarConsultaRPS", "tcRetornoConsultaRPS")},
                 {TMetodo::tmCancelarNFSe,
                  ServicoGoverna("RecepcionarLoteNotasCanceladas", "tcRetornoLoteCancelamento")}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml},
};

// Sends asynchronous batches with no identifier and no HTTP certificate. The lot and note consult
// flags are off, which matches kWebGoverna having no operation for them, and schemas are not
// validated.
const TConfiguracaoDialetoNFSe kConfiguracaoGoverna{
    .NameSpace = kNsGoverna,
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true, .ConsultarRps = true, .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true},
    .ConsultaLote = false,
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
};

// The result fields of a returned entry into a summary and the response.
void LerResultado(const dfe::TVORuXmlNode* AInf, TNFSeResumoCollectionItem& AResumo) {
  AResumo.NumeroNota = Texto(AInf, "tsNumNot");
  AResumo.CodigoVerificacao = Texto(AInf, "tsCodVer");
  // tsFlgRet is the entry's flag. The issue handler accepts "V" and turns any other value into an
  // error code.
  AResumo.Situacao = Texto(AInf, "tsFlgRet");
  AResumo.DescSituacao = Texto(AInf, "tsDesOco");
}

// The four result fields of an entry, into the response too.
void ResultadoNaResposta(const TNFSeResumoCollectionItem& AResumo, TNFSeWebserviceResponse& Response) {
  Response.NumeroNota = AResumo.NumeroNota;
  Response.CodigoVerificacao = AResumo.CodigoVerificacao;
  Response.Situacao = AResumo.Situacao;
  Response.DescSituacao = AResumo.DescSituacao;
}

// Each entry AItem of the root's group AGrupo into a new summary and the
// response (the last entry's values remain), then AEntrada with the entry
// and its summary; nothing without the group, "X203" for a group without
// entries.
template <class F>
void LerEntradas(const dfe::TVORuXmlNode* ARaiz, std::string_view AGrupo, std::string_view AItem,
                 TNFSeWebserviceResponse& Response, F AEntrada) {
  const dfe::TVORuXmlNode* grupo = Filho(ARaiz, AGrupo);
  if (!grupo) return;
  const auto entradas = grupo->Childrens().FindAllAnyNs(std::string(AItem));
  if (entradas.empty()) {
    Response.Erros.NovoCodigo("X203");
    return;
  }
  // LerResultado runs before AEntrada so the callback already sees Situacao and DescSituacao.
  // ResultadoNaResposta runs after it, so the response mirrors the last entry: entries numbered 10
  // and 11 leave NumeroNota "11".
  for (const dfe::TVORuXmlNode* inf : entradas) {
    // Every entry gets its own summary, including a rejected one.
    TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
    LerResultado(inf, resumo);
    AEntrada(inf, resumo);
    ResultadoNaResposta(resumo, Response);
  }
}

}  // namespace

void TVORuNFSeProviderGoverna::Configuracao() {
  // Runs the base configuration first. Then the municipality's "VersaoArquivo" parameter is copied
  // to FpVersaoArquivo, which Pedido writes as tsVrsArq in every request.
  TVORuNFSeProviderProprio::Configuracao();
  FpVersaoArquivo = ConfigGeral().Params.ValorParametro("VersaoArquivo");
}

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderGoverna::ConfiguracaoDialeto() const { return &kConfiguracaoGoverna; }
const TDialetoWebNFSe* TVORuNFSeProviderGoverna::DialetoWeb() const { return &kWebGoverna; }

std::string TVORuNFSeProviderGoverna::Pedido(const std::string& ARaiz, const std::string& AConteudo) const {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // The header fields follow a fixed order: tsCodCadBic (the emitter's municipal registration
  // passed through util::Digitos), then tsVrsArq, then tsChvAcs, and then the operation's content.
  return "<" + ARaiz + ">" + Elemento("tsCodCadBic", util::Digitos(e.InscMun)) +
         ElementoTexto("tsVrsArq", FpVersaoArquivo) + ElementoTexto("tsChvAcs", e.WSChaveAcesso) + AConteudo + "</" +
         ARaiz + ">";
}

template <class F>
void TVORuNFSeProviderGoverna::LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AValidacao, F ALer) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    // An empty list tag makes the validation entries direct children of the root. Sucesso is fixed
    // here, before ALer runs, so errors that ALer adds later (such as a rejected RPS) do not
    // change it.
    LerMensagensRetorno(raiz, Response, {}, AValidacao);
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(raiz);
  });
}

// ---- Issuing ---------------------------------------------------------------------------------------

std::string TVORuNFSeProviderGoverna::AjustarTagRps(const std::string& AXml) {
  return campos::ElementoRefeito(AXml, "tcRps");
}

void TVORuNFSeProviderGoverna::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The batch root tcLoteRps holds the header fields followed by Params.Xml unchanged.
  Response.ArquivoEnvio = Pedido("tcLoteRps", Params.Xml);
}

void TVORuNFSeProviderGoverna::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // Reads the tcValidaLoteRps entries first, then each tcInfRetRps inside tcRetRps.
  LerRetorno(Response, "tcValidaLoteRps", [&](dfe::TVORuXmlNode* raiz) {
    LerEntradas(raiz, "tcRetRps", "tcInfRetRps", Response,
                [&](const dfe::TVORuXmlNode* inf, TNFSeResumoCollectionItem& resumo) {
                  resumo.NumeroRps = Texto(inf, "tsNumRps");
                  Response.NumeroRps = resumo.NumeroRps;
                  // A "V" entry is accepted. Any other flag, including an empty one, becomes an
                  // error whose code is the flag; its description is tsDesOco, or the entry's
                  // trimmed text when tsDesOco is empty.
                  if (resumo.Situacao == "V") return;
                  TNFSeEventoCollectionItem& erro = Response.Erros.New();
                  erro.Codigo = resumo.Situacao;
                  erro.Descricao = resumo.DescSituacao.empty() ? platform::Trim(inf->Content()) : resumo.DescSituacao;
                });
  });
}

// ---- Consult by RPS --------------------------------------------------------------------------------

void TVORuNFSeProviderGoverna::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The checks are chained with else, so only the first missing field is reported: an empty RPS
  // number gives "X102" even when the code is empty too.
  if (Response.NumeroRps.empty()) Response.Erros.NovoCodigo("X102");
  else if (Response.CodigoVerificacao.empty()) Response.Erros.NovoCodigo("X117");
  // No request is built while any error is present, including errors recorded before this call.
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio =
      Pedido("tcConsultaRPS", Elemento("tcInfConsultaRPS", ElementoTexto("tsNumRPS", Response.NumeroRps) +
                                                              ElementoTexto("tsCodVer", Response.CodigoVerificacao)));
}

void TVORuNFSeProviderGoverna::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, "tcValidaConsultaRPS", [&](dfe::TVORuXmlNode* raiz) {
    const dfe::TVORuXmlNode* inf = campos::Caminho(raiz, {"tcRetConsultaRPS", "tcInfRetConsultaRPS"});
    if (!inf) return;
    // The summary is local and never added to Resumos, unlike in LerEntradas, so a consult by RPS
    // fills only the response's fields. A reply without the tcRetConsultaRPS/tcInfRetConsultaRPS
    // path leaves only the validation result.
    TNFSeResumoCollectionItem r;
    LerResultado(inf, r);
    Response.NumeroRps = Texto(inf, "tsNumRps");
    ResultadoNaResposta(r, Response);
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderGoverna::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Checks run in order: the number (X108), then the verification code (X117), then the reason
  // (X110). Only the first missing field is recorded.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.CodVerificacao.empty()) Response.Erros.NovoCodigo("X117");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (Response.Erros.Count() > 0) return;
  // Each request cancels exactly one note, given as tcNotCan/tcInfNotCan with its number,
  // verification code and reason.
  Response.ArquivoEnvio = Pedido(
      "tcLoteCancelamento",
      Elemento("tcNotCan", Elemento("tcInfNotCan", ElementoTexto("tsNumNot", c.NumeroNFSe) +
                                                       ElementoTexto("tsCodVer", c.CodVerificacao) +
                                                       ElementoTexto("tsDesMotCan", c.MotCancelamento))));
}

void TVORuNFSeProviderGoverna::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, "tcValidaLoteCancelamento", [&](dfe::TVORuXmlNode* raiz) {
    // The callback is empty, so the entries give only the four result fields. Unlike issuing, a
    // flag other than "V" adds no error here.
    LerEntradas(raiz, "tcRetNotCan", "tcInfRetNotCan", Response,
                [](const dfe::TVORuXmlNode*, TNFSeResumoCollectionItem&) {});
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderGoverna::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                   const std::string&, const std::string& AMessageTag) {
  // AListTag is ignored, and entries are looked up among the root's direct children in any
  // namespace. An entry with no tsFlgEtt has an empty flag, which is not "V", so it becomes an
  // error with an empty code.
  for (const dfe::TVORuXmlNode* entrada : RootNode->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string flag = Texto(entrada, "tsFlgEtt");
    if (flag == "V") continue;
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = flag;
    erro.Descricao = Texto(entrada, "tsDesOco");
    if (erro.Descricao.empty()) erro.Descricao = platform::Trim(entrada->Content());
  }
}

}  // namespace nfse
