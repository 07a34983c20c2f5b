/*
 * Base for providers with their own layout: it runs the shared configuration, then routes NFSe
 * consults by tpConsulta to a per-kind Preparar, signing and reply step. Emission and substitution
 * reuse the shared batch and substitution steps. The per-kind consult steps and several message
 * steps are stubs here: Preparar and GerarMsgDados steps either call NaoImplementado or do
 * nothing, and reply steps do nothing.
 */
#include "nfse/framework/ProvedorProprio.h"

#include "dfe/core/DeclaracaoXml.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

void TVORuNFSeProviderProprio::Configuracao() {
  TVORuNFSeProvider::Configuracao();
  // This is set after the dialect has been applied, so a dialect's Layout never survives in this
  // base.
  ConfigGeral().Layout = TLayout::loProprio;
}

// ---- Consult dispatch ------------------------------------------------------------------------------

void TVORuNFSeProviderProprio::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // Response.Metodo is set before each Preparar call. Faixa and Periodo share one method and one
  // step, and tpConsulta stays unchanged so later steps can still tell them apart. A consult by
  // verification code is refused with X001.
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
      Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
      PrepararConsultaNFSePorFaixa(Response);
      return;
    case TtpConsulta::tcServicoPrestado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultaNFSeServicoPrestado(Response);
      return;
    case TtpConsulta::tcServicoTomado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultaNFSeServicoTomado(Response);
      return;
    case TtpConsulta::tcPorChave:
      Response.Metodo = TMetodo::tmConsultarNFSePorChave;
      PrepararConsultaNFSePorChave(Response);
      return;
    case TtpConsulta::tcPorNumero:
      Response.Metodo = TMetodo::tmConsultarNFSe;
      PrepararConsultaNFSePorNumero(Response);
      return;
    case TtpConsulta::tcPorCodigoVerificacao:
      Response.Metodo = TMetodo::tmConsultarNFSe;
      Response.Erros.NovoCodigo("X001");
      return;
  }
}

// Key consults sign with their own flag and element; every other kind except verification code
// uses the generic base signing.
void TVORuNFSeProviderProprio::AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero:
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo:
    case TtpConsulta::tcServicoPrestado:
    case TtpConsulta::tcServicoTomado:
      TVORuNFSeProvider::AssinarConsultaNFSe(Response);
      return;
    case TtpConsulta::tcPorChave:
      AssinarConsultaNFSePorChave(Response);
      return;
    case TtpConsulta::tcPorCodigoVerificacao:
      Response.Erros.NovoCodigo("X001");
      return;
  }
}

void TVORuNFSeProviderProprio::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero: TratarRetornoConsultaNFSePorNumero(Response); return;
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo: TratarRetornoConsultaNFSePorFaixa(Response); return;
    case TtpConsulta::tcServicoPrestado: TratarRetornoConsultaNFSeServicoPrestado(Response); return;
    case TtpConsulta::tcServicoTomado: TratarRetornoConsultaNFSeServicoTomado(Response); return;
    case TtpConsulta::tcPorChave: TratarRetornoConsultaNFSePorChave(Response); return;
    // Nothing to read here, because Preparar already refused this kind with X001.
    case TtpConsulta::tcPorCodigoVerificacao: return;
  }
}

void TVORuNFSeProviderProprio::AssinarConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSePorChave, ConfigMsgDados().ConsultarNFSePorChave);
}

// For each kind, Preparar calls NaoImplementado, while GerarMsgDados and TratarRetorno do nothing.
#define NFSE_GRUPO_CONSULTA(Tipo)                                                                                 \
  void TVORuNFSeProviderProprio::PrepararConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&) { NaoImplementado(); }   \
  void TVORuNFSeProviderProprio::GerarMsgDadosConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&, TNFSeParamsResponse&) { \
  }                                                                                                               \
  void TVORuNFSeProviderProprio::TratarRetornoConsultaNFSe##Tipo(TNFSeConsultaNFSeResponse&) {}
NFSE_GRUPO_CONSULTA(PorChave)
NFSE_GRUPO_CONSULTA(PorNumero)
NFSE_GRUPO_CONSULTA(PorFaixa)
NFSE_GRUPO_CONSULTA(ServicoPrestado)
NFSE_GRUPO_CONSULTA(ServicoTomado)
#undef NFSE_GRUPO_CONSULTA

// ---- Message steps this base refuses ----------------------------------------------------------------

void TVORuNFSeProviderProprio::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosGerarToken(TNFSeGerarTokenResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}
void TVORuNFSeProviderProprio::GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse&, TNFSeParamsResponse&) {
  NaoImplementado();
}

// Reads nothing from the reply and adds no errors or alerts.
void TVORuNFSeProviderProprio::LerMensagensRetorno(dfe::TVORuXmlNode*, TNFSeWebserviceResponse&, const std::string&,
                                                   const std::string&) {}

// A text that is empty or only whitespace is returned untouched. Otherwise CRLF and lone CR are
// first turned into LF, and each LF is then replaced. Example: "a\r\nb\rc" with ";" becomes
// "a;b;c".
std::string TVORuNFSeProviderProprio::AjustarQuebraDeLinha(const std::string& AXml,
                                                           const std::string& AQuebraDeLinha) {
  if (platform::Trim(AXml).empty()) return AXml;
  std::string texto = platform::ReplaceAll(platform::ReplaceAll(AXml, "\r\n", "\n"), "\r", "\n");
  if (AQuebraDeLinha != "\n") texto = platform::ReplaceAll(texto, "\n", AQuebraDeLinha);
  return texto;
}

// ---- Batches ------------------------------------------------------------------------------------------

void TVORuNFSeProviderProprio::PrepararEmitir(TNFSeEmiteResponse& Response) { PrepararLoteRps(Response); }

void TVORuNFSeProviderProprio::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  PrepararSubstituicaoRps(Response);
}

// ---- Notes of a reply ------------------------------------------------------------------------------

std::vector<dfe::TVORuXmlNode*> TVORuNFSeProviderProprio::NotasDaLista(const dfe::TVORuXmlNode* ALista,
                                                                      std::string_view AItem,
                                                                      TNFSeWebserviceResponse& Response) {
  // A null list, or one with no matching children, gives an empty vector and error X203.
  std::vector<dfe::TVORuXmlNode*> notas;
  if (ALista) notas = ALista->Childrens().FindAllAnyNs(std::string(AItem));
  if (notas.empty()) Response.Erros.NovoCodigo("X203");
  return notas;
}

}  // namespace nfse
