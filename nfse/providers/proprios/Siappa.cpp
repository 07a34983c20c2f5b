/*
 * Drives the Siappa provider over SOAP 1.1. Each operation is an "<service>.Execute" element in
 * the "issqnwebev3v2" namespace, whose reply is read under "<service>.ExecuteResponse". The issue
 * sends the RPS XML as built. Consult and cancel first check the note's data with ConferirNota,
 * then build "Sdt_ws_00N" inputs from Credenciais and CamposNota. The token request sends
 * credentials without a token. Every reply handler calls LerMensagensRetorno with its output
 * element and field prefix, which turns each output whose status is "N" into an error.
 */
#include "nfse/providers/proprios/Siappa.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// For "ws_gera_token" the body element is "ws_gera_token.Execute" and the reply is read from
// "ws_gera_token.ExecuteResponse".
TServicoNFSe ServicoSiappa(const std::string& AServico) {
  const std::string op = AServico + ".Execute";
  return {.Corpo = "<" + op + " xmlns=\"issqnwebev3v2\">{dados}</" + op + ">",
          .CaminhoResposta = {op + "Response"}};
}

// Four methods map to operations: the synchronous issue, the note consult, the cancel and the
// token. The reply cleanups remove spaces between tags and line breaks.
const TDialetoWebNFSe kWebSiappa{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionarSincrono, ServicoSiappa("ws_gera_nfse_token")},
                 {TMetodo::tmConsultarNFSe, ServicoSiappa("ws_consulta_nfse_token")},
                 {TMetodo::tmCancelarNFSe, ServicoSiappa("ws_cancela_nfse_token")},
                 {TMetodo::tmGerarToken, ServicoSiappa("ws_gera_token")}},
    .Limpezas = {&limpeza::RetirarEspacosEntreTags, &limpeza::RetirarQuebrasDeLinha},
};

// Needs the certificate, a login (user and password) and an authorization key, which is sent as
// the token.
const TConfiguracaoDialetoNFSe kConfiguracaoSiappa{
    .ModoEnvio = TmodoEnvio::meLoteSincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true,
                                                .GerarToken = true},
    .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true,
                                          .RequerChaveAutorizacao = true},
    .ValidarSchemas = false,
};

// Used as the X999 description when a consult or cancel reply lacks its output element.
const std::string kSemInformacoes = "Webservice não retornou informações";

// Year and month of a date, as the formats "yyyy" and "mm" give them, for the "_in_nfse_ano" and
// "_in_nfse_mes" fields.
std::string Ano(TDateTime d) { return platform::FormatDateTime("yyyy", d); }
std::string Mes(TDateTime d) { return platform::FormatDateTime("mm", d); }

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSiappa::ConfiguracaoDialeto() const { return &kConfiguracaoSiappa; }
const TDialetoWebNFSe* TVORuNFSeProviderSiappa::DialetoWeb() const { return &kWebSiappa; }

std::string TVORuNFSeProviderSiappa::DadosOpcExecucao() {
  // "D" in production and "T" otherwise. It is sent as the execution option of every request.
  return EmProducao() ? "D" : "T";
}

// With ACodigo "ws_003" the elements are "ws_003_in_prest_insc_seq" (WSUser),
// "ws_003_in_prest_cnpj" (CNPJ digits) and "ws_003_in_prest_ws_senha" (WSSenha).
// "ws_003_in_prest_ws_token" (WSChaveAutoriz) is added only when AComToken is true.
std::string TVORuNFSeProviderSiappa::Credenciais(const std::string& ACodigo, bool AComToken) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  std::string texto = ElementoTexto(ACodigo + "_in_prest_insc_seq", e.WSUser) +
                      Elemento(ACodigo + "_in_prest_cnpj", util::Digitos(e.CNPJ)) +
                      ElementoTexto(ACodigo + "_in_prest_ws_senha", e.WSSenha);
  if (AComToken) texto += ElementoTexto(ACodigo + "_in_prest_ws_token", e.WSChaveAutoriz);
  return texto;
}

std::string TVORuNFSeProviderSiappa::AjustarQuebraDeLinha(const std::string& AXml, const std::string&) {
  // A blank document is returned unchanged.
  if (platform::Trim(AXml).empty()) return AXml;
  // The base conversion writes line breaks as "&#10;", whatever separator the caller passes. The
  // two replacements then undo one level of escaping: "&amp;amp;" becomes "&amp;" and "&amp;#10;"
  // becomes "&#10;".
  std::string texto = TVORuNFSeProviderProprio::AjustarQuebraDeLinha(AXml, "&#10;");
  texto = platform::ReplaceAll(texto, "&amp;amp;", "&amp;");
  return platform::ReplaceAll(texto, "&amp;#10;", "&#10;");
}

std::string TVORuNFSeProviderSiappa::AjustarTagRps(const std::string& AXml) {
  return AjustarQuebraDeLinha(AXml, ConfigGeral().QuebradeLinha);
}

// ---- Issuing ---------------------------------------------------------------------------------------

void TVORuNFSeProviderSiappa::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The RPS XML goes out as it is; the operation element is added by the dialect's body template.
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderSiappa::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    const std::string lista = "Sdt_ws_001_out_gera_nfse_token";
    // Errors come from the "ws_001" status fields. When the output element is absent, the method
    // returns with no fields set and no error of its own.
    LerMensagensRetorno(raiz, Response, lista, "ws_001");
    const dfe::TVORuXmlNode* no = Filho(raiz, lista);
    if (!no) return;
    Response.NumeroNota = Texto(no, "ws_001_out_nfse_numero");
    Response.Data = campos::DataHoraDDMMAAAA(Texto(no, "ws_001_out_nfse_data_hora"));
    Response.CodigoVerificacao = Texto(no, "ws_001_out_nfse_cod_validacao");
    Response.Link = Texto(no, "ws_001_out_nfse_url_emissao");
  });
}

// ---- Consult by number ---------------------------------------------------------------------------------

bool TVORuNFSeProviderSiappa::ConferirNota(TNFSeWebserviceResponse& Response, TDateTime AData,
                                           const char* ACodigoSemData, const std::string& ANumero,
                                           const std::string& ACodServ, const std::string& ACodVerificacao) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Only the first missing item is reported, in this order: date (with the caller's code), number,
  // service code, verification code, user, password.
  if (AData == 0) Response.Erros.NovoCodigo(ACodigoSemData);
  else if (ANumero.empty()) Response.Erros.NovoCodigo("X108");
  else if (ACodServ.empty()) Response.Erros.NovoCodigo("X123");
  else if (ACodVerificacao.empty()) Response.Erros.NovoCodigo("X117");
  else if (e.WSUser.empty()) Response.Erros.NovoCodigo("X119");
  else if (e.WSSenha.empty()) Response.Erros.NovoCodigo("X120");
  // Errors already in Response before this call also make it return false.
  return Response.Erros.Count() == 0;
}

std::string TVORuNFSeProviderSiappa::CamposNota(const std::string& ACodigo, TDateTime AData, const std::string& ANumero,
                                               const std::string& ACodServ, const std::string& ACodVerificacao) {
  // The species code is always "10", and the credentials include the token.
  return Credenciais(ACodigo, true) + Elemento(ACodigo + "_in_nfse_ano", Ano(AData)) +
         Elemento(ACodigo + "_in_nfse_mes", Mes(AData)) + ElementoTexto(ACodigo + "_in_nfse_numero", ANumero) +
         Elemento(ACodigo + "_in_nfse_cod_especie", "10") + ElementoTexto(ACodigo + "_in_nfse_cod_atividade", ACodServ) +
         ElementoTexto(ACodigo + "_in_nfse_cod_validacao", ACodVerificacao);
}

void TVORuNFSeProviderSiappa::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  if (!ConferirNota(Response, c.DataInicial, "X115", c.NumeroIniNFSe, c.CodServ, c.CodVerificacao)) return;
  // Selects tmConsultarNFSe, the key of the consult operation in kWebSiappa.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  // The e-mail option is always "N".
  Response.ArquivoEnvio = "<Sdt_ws_003_in_cons_nfse_token>" +
                          CamposNota("ws_003", c.DataInicial, c.NumeroIniNFSe, c.CodServ, c.CodVerificacao) +
                          Elemento("ws_003_in_nfse_opcao_envio_e_mail", "N") +
                          Elemento("ws_003_in_opcao_execucao", DadosOpcExecucao()) + "</Sdt_ws_003_in_cons_nfse_token>";
}

void TVORuNFSeProviderSiappa::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    const std::string lista = "Sdt_ws_003_out_cons_nfse_token";
    LerMensagensRetorno(raiz, Response, lista, "ws_003");
    const auto elementos = raiz->Childrens().FindAllAnyNs(lista);
    // A reply without any output element gets X999 in addition to any messages read above.
    if (elementos.empty()) {
      Response.Erros.NovoCodigo("X999", kSemInformacoes);
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : elementos) {
      const std::string numero = Texto(no, "ws_003_out_nfse_numero");
      // Positions start at 1 and follow the reply's order.
      LerNotaDoRetorno(Response, {numero, {}, ++posicao}, [&] {
        // FindByNFSe picks the listed note with this number, or none.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(numero), no->OuterXml());
        // The Response fields are overwritten for each element, so with several elements the last
        // one read is left.
        Response.NumeroNota = numero;
        Response.Data = campos::DataHoraDDMMAAAA(Texto(no, "ws_003_out_nfse_data_hora"));
        Response.Link = platform::ReplaceAll(Texto(no, "ws_003_out_nfse_url_emissao"), "&amp;", "&");
        // With no note loaded, only the Response fields are filled.
        if (!nota) return;
        TNFSe& n = nota->NFSe();
        // Number, link and verification code are filled only when the loaded note lacks them.
        if (n.Numero.empty()) n.Numero = numero;
        if (n.Link.empty()) n.Link = Response.Link;
        if (n.CodigoVerificacao.empty()) n.CodigoVerificacao = Texto(no, "ws_003_out_nfse_cod_validacao");
        const bool cancelada =
            Texto(no, "ws_003_out_msg_retorno").find("nfs-e de teste está cancelada") != std::string::npos;
        n.StatusRps = cancelada ? TStatusRPS::srCancelado : TStatusRPS::srNormal;
        n.SituacaoNfse = cancelada ? TStatusNFSe::snCancelado : TStatusNFSe::snNormal;
      });
    }
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderSiappa::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Uses the same checks as the consult, with X122 when the issue date is missing.
  if (!ConferirNota(Response, c.DataEmissaoNFSe, "X122", c.NumeroNFSe, c.CodServ, c.CodVerificacao)) return;
  Response.ArquivoEnvio = "<Sdt_ws_002_in_canc_nfse_token>" +
                          CamposNota("ws_002", c.DataEmissaoNFSe, c.NumeroNFSe, c.CodServ, c.CodVerificacao) +
                          Elemento("ws_002_in_opcao_execucao", DadosOpcExecucao()) + "</Sdt_ws_002_in_canc_nfse_token>";
}

void TVORuNFSeProviderSiappa::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    const std::string lista = "Sdt_ws_002_out_canc_nfse_token";
    LerMensagensRetorno(raiz, Response, lista, "ws_002");
    const dfe::TVORuXmlNode* no = Filho(raiz, lista);
    if (!no) {
      Response.Erros.NovoCodigo("X999", kSemInformacoes);
      return;
    }
    Response.RetCancelamento.MsgCanc = Texto(no, "ws_002_out_msg_retorno");
    // The cancellation date is the current date, and it is set only when the status is "S". The
    // message is stored whatever the status.
    if (Texto(no, "ws_002_out_status_retorno") == "S") Response.RetCancelamento.DataHora = platform::Date();
  });
}

// ---- Token ---------------------------------------------------------------------------------------------

void TVORuNFSeProviderSiappa::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  // Cleared first, so no earlier token or error is left in the response.
  Response.Clear();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  if (e.WSUser.empty()) Response.Erros.NovoCodigo("X119");
  else if (e.WSSenha.empty()) Response.Erros.NovoCodigo("X120");
  // Only one of user and password is reported, user first.
  if (Response.Erros.Count() > 0) return;
  // The prefix is "Ws_000" with a capital W, and no token is sent because this request is what
  // obtains one.
  Response.ArquivoEnvio = Credenciais("Ws_000", false) + Elemento("Ws_000_in_opc_execucao", DadosOpcExecucao());
}

void TVORuNFSeProviderSiappa::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    // The reply's first processing instruction is removed and the rest is wrapped in "<retorno>",
    // so "ws_gera_token.ExecuteResponse" becomes a child of that root and can be found by Filho.
    doc.LoadFromXml("<retorno>" + dfe::RemoverPrimeiraInstrucao(Response.ArquivoRetorno) + "</retorno>");
    dfe::TVORuXmlNode* raiz = doc.Root();
    const std::string lista = "ws_gera_token.ExecuteResponse";
    LerMensagensRetorno(raiz, Response, lista, "Ws_000");
    const dfe::TVORuXmlNode* no = Filho(raiz, lista);
    if (!no) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    Response.Token = Texto(no, "Ws_000_out_token");
    // The expiry date is read with the same parser as the other Siappa dates.
    Response.DataExpiracao = campos::DataHoraDDMMAAAA(Texto(no, "Ws_000_out_data_expiracao"));
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderSiappa::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  for (const dfe::TVORuXmlNode* no : RootNode->Childrens().FindAllAnyNs(AListTag)) {
    // The status comes from "_out_status_retorno". If that is empty, a non-empty "_out_token"
    // stands in for it; if both are empty, "N" is assumed. Only "N" makes an error. So a token
    // reply with a token is skipped, and one with neither field adds an error built from
    // "_out_codigo_retorno" and "_out_msg_retorno".
    std::string status = Texto(no, AMessageTag + "_out_status_retorno");
    if (status.empty()) status = Texto(no, AMessageTag + "_out_token");
    if (status.empty()) status = "N";
    if (status != "N") continue;
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = Texto(no, AMessageTag + "_out_codigo_retorno");
    erro.Descricao = Texto(no, AMessageTag + "_out_msg_retorno");
  }
}

}  // namespace nfse
