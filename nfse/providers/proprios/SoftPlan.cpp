/*
 * Connects the SoftPlan service over REST, with XML bodies and JSON replies, and reads and writes
 * its documents. Each operation maps to a path whose braces the Preparar methods fill through
 * ValorCaminho. The token request carries Basic credentials, and its path carries the login; the
 * reply's access_token is kept in Response.Token. Issue and substitution build each RPS through
 * RpsDaNota, sign it when required and declare it UTF-8, while cancellation sends a hand-built
 * document. The consult by number reads a JSON note and then runs the nested ConsultarDFe to fetch
 * its XML.
 */
#include "nfse/providers/proprios/SoftPlan.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/ferramentas/TabelaLeitura.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::LerRetornoComGuarda;
using campos::Texto;
using leitura::LerCampos;
using leitura::TTabelaLeitura;
using enum dfe::TVORuTipoCampo;

// The documents go as the provider built them: the RPS with its UTF-8
// declaration.
TServicoNFSe OperacaoSoftPlan(std::string ACaminho, std::string AMetodoHttp = "POST") {
  // Only the two consults pass "GET". Their keys travel in the braces of the path, which
  // PrepararConsultaNFSePorNumero and PrepararConsultarDFe fill.
  return {.Caminho = std::move(ACaminho), .MetodoHttp = std::move(AMetodoHttp), .MontarCorpo = &CorpoMensagem};
}

// The token request leaves the Authorization template unused: DefinirCabecalhosHttp skips the base
// headers for it and sends Basic credentials instead. The four braces of the token path are filled
// in PrepararGerarToken.
const TDialetoWebNFSe kWebSoftPlan{
    .Transporte = TTransporteNFSe::Rest,
    .MimeType = "application/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos =
        {{TMetodo::tmConsultarNFSe, OperacaoSoftPlan("/consultas/notas/numero/{numero}", "GET")},
         {TMetodo::tmConsultarDFe, OperacaoSoftPlan("/consultas/notas/xml/{nsu}/{inscricao}", "GET")},
         {TMetodo::tmGerarToken,
          {.Caminho = "/autenticacao/oauth/token?grant_type=password&username={usuario}&password={senha}"
                      "&client_id={cliente}&client_secret={segredo}",
           .MimeType = "application/x-www-form-urlencoded"}},
         {TMetodo::tmGerar, OperacaoSoftPlan("/processamento/notas/processa")},
         {TMetodo::tmCancelarNFSe, OperacaoSoftPlan("/cancelamento/notas/cancela")},
         {TMetodo::tmSubstituirNFSe, OperacaoSoftPlan("/processamento/notas/processa-substituta")}},
    .Limpezas = {},
    .CabecalhosHttp = {{"Authorization", "Bearer {Token}"}, {"Connection", "keep-alive"}, {"Accept", "*/*"}},
    .StatusHttpDeErro = true,
};

// Every service flagged here has a matching path in kWebSoftPlan: unit issue, consult, cancel,
// substitution, token and the note's XML.
const TConfiguracaoDialetoNFSe kConfiguracaoSoftPlan{
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meUnitario,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true,
                                                .SubstituirNfse = true,
                                                .GerarToken = true,
                                                .ConsultarDFe = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
};

// A JSON error object ("error", "error_description") as one error row;
// false, and nothing added, for a text that is no JSON object or names no
// error.
bool LerErroOAuth(const std::string& ATexto, TNFSeWebserviceResponse& Response) {
  // With exceptions turned off, text that is not JSON yields a value that is no object. It returns
  // false instead of throwing.
  const json::TJson r = json::TJson::parse(ATexto, nullptr, false);
  // For example, {"error":"invalid_token","error_description":"expired"} adds one row with code
  // "invalid_token" and description "expired". An empty or missing "error" adds nothing.
  if (!r.is_object() || json::TextoJson(r, "error").empty()) return false;
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = json::TextoJson(r, "error");
  e.Descricao = json::TextoJson(r, "error_description");
  return true;
}

// Only checks that both characters occur somewhere in the text, in any order. An empty text gives
// false.
bool PareceXml(const std::string& ATexto) {
  return ATexto.find('<') != std::string::npos && ATexto.find('>') != std::string::npos;
}

// ---- Reader tables ----

// What the note and the RPS share.
const TTabelaLeitura<TNFSe> kComunsSoftPlan{
    {"dataEmissao", NFSE_CAMPO(DataEmissao), tcDat},
    {"baseCalculo", NFSE_CAMPO(Servico.Valores.BaseCalculo), tcDe2},
    {"valorISSQN", NFSE_CAMPO(Servico.Valores.ValorIss), tcDe2},
    {"valorTotalServicos", NFSE_CAMPO(Servico.Valores.ValorServicos), tcDe2},
    {"identificacao", NFSE_CAMPO(IdentificacaoRps.Numero)},
    {"identificacaoTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.CpfCnpj)},
    {"inscricaoMunicipalTomador", NFSE_CAMPO(Tomador.IdentificacaoTomador.InscricaoMunicipal)},
    {"razaoSocialTomador", NFSE_CAMPO(Tomador.RazaoSocial)},
    {"logradouroTomador", NFSE_CAMPO(Tomador.Endereco.Endereco)},
    {"numeroEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Numero)},
    {"complementoEnderecoTomador", NFSE_CAMPO(Tomador.Endereco.Complemento)},
    {"bairroTomador", NFSE_CAMPO(Tomador.Endereco.Bairro)},
    {"codigoMunicipioTomador", NFSE_CAMPO(Tomador.Endereco.CodigoMunicipio)},
    {"nomeMunicipioTomador", NFSE_CAMPO(Tomador.Endereco.xMunicipio)},
    {"codigoPostalTomador", NFSE_CAMPO(Tomador.Endereco.CEP)},
    {"ufTomador", NFSE_CAMPO(Tomador.Endereco.UF)},
    {"emailTomador", NFSE_CAMPO(Tomador.Contato.Email)},
    {"telefoneTomador", NFSE_CAMPO(Tomador.Contato.Telefone)},
};

// "cfps" and "paisTomador" also appear in kRpsSoftPlan with other targets. In a note they go to
// Servico.CFPS and to the integer country code. In an RPS they go to CodigoCnae and to the country
// name.
const TTabelaLeitura<TNFSe> kNfseSoftPlan{
    {"numeroSerie", NFSE_CAMPO(Numero)},
    {"codigoVerificacao", NFSE_CAMPO(CodigoVerificacao)},
    {"dataCancelamento", NFSE_CAMPO(NfseCancelamento.DataHora), tcDat},
    {"motivoCancelamento", NFSE_CAMPO(MotivoCancelamento)},
    {"cfps", NFSE_CAMPO(Servico.CFPS)},
    {"statusNFPSe", NFSE_CAMPO(Situacao), tcInt},
    {"cnpjPrestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.CpfCnpj)},
    {"inscricaoMunicipalPrestador", NFSE_CAMPO(Prestador.IdentificacaoPrestador.InscricaoMunicipal)},
    {"razaoSocialPrestador", NFSE_CAMPO(Prestador.RazaoSocial)},
    {"logradouroPrestador", NFSE_CAMPO(Prestador.Endereco.Endereco)},
    {"bairroPrestador", NFSE_CAMPO(Prestador.Endereco.Bairro)},
    {"nomeMunicipioPrestador", NFSE_CAMPO(Prestador.Endereco.xMunicipio)},
    {"codigoPostalPrestador", NFSE_CAMPO(Prestador.Endereco.CEP)},
    {"ufPrestador", NFSE_CAMPO(Prestador.Endereco.UF)},
    {"emailPrestador", NFSE_CAMPO(Prestador.Contato.Email)},
    {"telefonePrestador", NFSE_CAMPO(Prestador.Contato.Telefone)},
    {"paisTomador", NFSE_CAMPO(Tomador.Endereco.CodigoPais), tcInt},
};

const TTabelaLeitura<TNFSe> kRpsSoftPlan{
    {"cfps", NFSE_CAMPO(Servico.CodigoCnae)},
    {"paisTomador", NFSE_CAMPO(Tomador.Endereco.xPais)},
};

// Every amount, the quantity included, is read with two decimals. This matches the writer, which
// also writes the quantity with two.
const TTabelaLeitura<TItemServicoCollectionItem> kItemSoftPlan{
    {"aliquota", NFSE_CAMPO(Aliquota), tcDe2},
    {"baseCalculo", NFSE_CAMPO(BaseCalculo), tcDe2},
    {"codigoCNAE", NFSE_CAMPO(CodigoCnae)},
    {"cst", NFSE_CAMPO(CodServ)},
    {"idCNAE", NFSE_CAMPO(idCnae)},
    {"quantidade", NFSE_CAMPO(Quantidade), tcDe2},
    {"valorTotal", NFSE_CAMPO(ValorTotal), tcDe2},
    {"valorUnitario", NFSE_CAMPO(ValorUnitario), tcDe2},
};

}  // namespace

// ---- Client -----------------------------------------------------------------------------------------

void TVORuNFSeWebserviceSoftPlan::DefinirCabecalhosHttp(THttpHeader& AHeaders) {
  // Other methods get the base class's headers unchanged.
  if (Metodo() != TMetodo::tmGerarToken) {
    TVORuNFSeWebserviceRest::DefinirCabecalhosHttp(AHeaders);
    return;
  }
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  // The credentials are the access key and the secret phrase joined by ":" and passed through
  // Utf8ToCp1252 before Base64. For example, "abc" and "xyz" become "Basic YWJjOnh5eg==".
  AHeaders.AddHeader("Authorization",
                     "Basic " + platform::EncodeBase64(platform::Utf8ToCp1252(e.WSChaveAcesso + ":" + e.WSFraseSecr)));
}

// ---- Provider -----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSoftPlan::ConfiguracaoDialeto() const { return &kConfiguracaoSoftPlan; }
const TDialetoWebNFSe* TVORuNFSeProviderSoftPlan::DialetoWeb() const { return &kWebSoftPlan; }

void TVORuNFSeProviderSoftPlan::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.ConsultaNFSe = false;
  // All four are needed by the code below. The login and password fill the token path. The access
  // key and the secret phrase fill both that path and the Basic header. The authorization key
  // becomes the cancellation's "nuAedf".
  g.Autenticacao.RequerLogin = g.Autenticacao.RequerChaveAcesso = g.Autenticacao.RequerChaveAutorizacao =
      g.Autenticacao.RequerFraseSecreta = true;
  ConfigAssinar().RpsGerarNFSe = ConfigAssinar().CancelarNFSe = true;
  TConfigMsgDados& m = ConfigMsgDados();
  // These names match the roots that the writer, PrepararCancelaNFSe and RpsDaNota produce, so the
  // signer finds the element it signs.
  m.XmlRps.InfElemento = m.XmlRps.DocElemento = "xmlProcessamentoNfpse";
  m.CancelarNFSe.InfElemento = m.CancelarNFSe.DocElemento = "xmlCancelamentoNfpse";
  m.SubstituirNFSe.InfElemento = m.SubstituirNFSe.DocElemento = "xmlProcessamentoNfpseSubstituta";
  ConfigSchemas().Validar = false;
}

// Only a "message" child counts. Its trimmed text becomes one error with no code. The list and
// message tag arguments are ignored.
void TVORuNFSeProviderSoftPlan::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                    const std::string&, const std::string&) {
  const dfe::TVORuXmlNode* mensagem = Filho(RootNode, "message");
  if (mensagem) Response.Erros.New().Descricao = platform::Trim(mensagem->Content());
}

// ---- Token --------------------------------------------------------------------------------------------

void TVORuNFSeProviderSoftPlan::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  // The values go into the path braces as the emitter's settings hold them.
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  ValorCaminho("usuario", e.WSUser);
  ValorCaminho("senha", e.WSSenha);
  ValorCaminho("cliente", e.WSChaveAcesso);
  ValorCaminho("segredo", e.WSFraseSecr);
  Response.Clear();
}

void TVORuNFSeProviderSoftPlan::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  const std::string& retorno = Response.ArquivoRetorno;
  // Anything not starting with "{" is X212, such as an empty body or an HTML page. The raw reply
  // becomes the correction text.
  if (retorno.empty() || retorno.front() != '{') {
    Response.Erros.NovoCodigo("X212").Correcao = retorno;
    return;
  }
  // A reply holding both an access_token and an error keeps the token and also records the error
  // as X999.
  LerRetornoComGuarda(Response, [&] {
    const json::TJson r = json::LerObjetoJson(retorno);
    if (const std::string token = json::TextoJson(r, "access_token"); !token.empty()) Response.Token = token;
    if (const std::string erro = json::TextoJson(r, "error"); !erro.empty()) {
      TNFSeEventoCollectionItem& item = Response.Erros.New();
      item.Codigo = "X999";
      item.Descricao = erro;
      item.Correcao = json::TextoJson(r, "error_description");
    }
  });
}

// ---- Consult by number and the note's XML by id ------------------------------------------------------

void TVORuNFSeProviderSoftPlan::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  // Only the initial number is used. An empty one is X108, and the path brace is left unfilled.
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  ValorCaminho("numero", numero);
}

void TVORuNFSeProviderSoftPlan::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const std::string& retorno = Response.ArquivoRetorno;
  // An empty reply is let through to the guarded reading here, unlike in the token. Any other text
  // not starting with "{" is X212.
  if (!retorno.empty() && retorno.front() != '{') {
    Response.Erros.NovoCodigo("X212");
    return;
  }
  LerRetornoComGuarda(Response, [&] {
    // A refusal (an expired token, a note the company may not see) is the
    // service's error, never a note.
    if (LerErroOAuth(retorno, Response) || RecusaHttp(Response)) return;
    const json::TJson r = json::LerObjetoJson(retorno);
    const json::TJson* notas = json::MembroJson(r, "notas");
    // The note is either the first entry of a non-empty "notas" array or, failing that, the whole
    // reply object.
    const json::TJson& nota = notas && notas->is_array() && !notas->empty() ? (*notas)[0] : r;
    // A missing or non-numeric id becomes 0 and is still passed on. PrepararConsultarDFe refuses
    // only -1.
    const int64_t id = platform::StrToInt64Def(json::TextoJson(nota, "id"), 0);
    Response.CodigoVerificacao = json::TextoJson(nota, "cdVerificacao");
    Response.Data = json::DataHoraJson(nota, "dataEmissao");
    Response.DataCanc = json::DataHoraJson(nota, "dataCancelamento");
    Response.DescSituacao = json::TextoJson(nota, "motivoCancelamento");
    Response.NumeroNota = json::TextoJson(nota, "numero");
    // The note's XML, which the nested operation stores in its note.
    Owner().ConsultarDFe(id);
    const TNFSeConsultarDFeResponse& dfe = Owner().WebService().ConsultarDFe;
    // On success, the note's XML replaces the JSON as this response's reply. The fields read above
    // are kept.
    if (dfe.Sucesso && dfe.Erros.Count() == 0) {
      Response.ArquivoRetorno = dfe.ArquivoRetorno;
      return;
    }
    // A note named but not fetched is no success.
    for (int i = 0; i < dfe.Erros.Count(); ++i) Response.Erros.New() = dfe.Erros.Items(i);
  });
}

void TVORuNFSeProviderSoftPlan::PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response) {
  // An NSU of -1 is X128. Every other value goes into the path as decimal text, next to the digits
  // of the emitter's municipal registration.
  if (Response.NSU == -1) {
    Response.Erros.NovoCodigo("X128");
    return;
  }
  ValorCaminho("nsu", std::to_string(Response.NSU));
  ValorCaminho("inscricao", util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun));
}

void TVORuNFSeProviderSoftPlan::TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response) {
  LerRetornoComGuarda(Response, [&] {
    const std::string& retorno = Response.ArquivoRetorno;
    // A text that is not XML is read as an OAuth error. When it names none, it is X203.
    if (!PareceXml(retorno)) {
      if (!LerErroOAuth(retorno, Response)) Response.Erros.NovoCodigo("X203");
      return;
    }
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(retorno);
    const dfe::TVORuXmlNode* raiz = doc.Root();
    if (!raiz) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    CarregarNotaDoRps(Response.NumeroNota, raiz->OuterXml());
  });
}

// ---- Issue, cancel, substitution ---------------------------------------------------------------------

bool TVORuNFSeProviderSoftPlan::RpsDaNota(TNotaFiscal& ANota, bool AAssinar, const TDocElement& AElemento,
                                          TNFSeWebserviceResponse& Response) {
  FragmentoRps(ANota, false, {}, {});
  // The substitute RPS is the same document under the root its signature
  // names ("xmlProcessamentoNfpseSubstituta").
  const std::string& raiz = ConfigMsgDados().XmlRps.DocElemento;
  // For a substitution, "<xmlProcessamentoNfpse>" and "</xmlProcessamentoNfpse>" become
  // "<xmlProcessamentoNfpseSubstituta>" and its closing tag. Only these exact tag texts are
  // replaced.
  if (AElemento.DocElemento != raiz) {
    ANota.XmlRps = platform::ReplaceAll(ANota.XmlRps, "<" + raiz + ">", "<" + AElemento.DocElemento + ">");
    ANota.XmlRps = platform::ReplaceAll(ANota.XmlRps, "</" + raiz + ">", "</" + AElemento.DocElemento + ">");
  }
  // An unsigned RPS keeps the text FragmentoRps produced and is not saved by SalvarXmlRps.
  if (!AAssinar) return true;
  // Signing works on a scratch response. Only its first error reaches Response, and the signed
  // text reaches ANota only on success.
  TNFSeWebserviceResponse assinado;
  assinado.ArquivoEnvio = ANota.XmlRps;
  AssinarMensagem(assinado, true, AElemento);
  if (assinado.Erros.Count() > 0) {
    Response.Erros.New() = assinado.Erros.Items(0);
    return false;
  }
  // The signer gives the document back without its declaration; the
  // service takes the RPS declared UTF-8.
  ANota.XmlRps = assinado.ArquivoEnvio;
  if (!dfe::XmlDeclaraUTF8(ANota.XmlRps))
    ANota.XmlRps = std::string(dfe::kDeclaracaoUTF8) + dfe::RemoverPrimeiraInstrucao(ANota.XmlRps);
  SalvarXmlRps(ANota);
  return true;
}

void TVORuNFSeProviderSoftPlan::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // Each note's RPS is appended as it stands, declaration included. The first note that fails
  // stops the loop and leaves ArquivoEnvio unset.
  if (!ConferirQuantidadeRps(Response)) return;
  TNotasFiscais& notas = Owner().NotasFiscais();
  const bool assinar = AssinarRpsDoModo(Response.ModoEnvio);
  std::string mensagem;
  for (int i = 0; i < notas.Count(); ++i) {
    if (!RpsDaNota(notas.Items(i), assinar, ConfigMsgDados().XmlRps, Response)) return;
    mensagem += notas.Items(i).XmlRps;
  }
  Response.ArquivoEnvio = mensagem;
}

void TVORuNFSeProviderSoftPlan::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // In substitution status this method and AssinarCancelaNFSe both return at once, leaving
  // Response as it is.
  if (Owner().Status() == TStatusVORuNFSe::stNFSeSubstituicao) return;
  const TInfCancelamento& c = Response.InfCancelamento;
  const std::string& autorizacao = Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz;
  // Only the first missing value is reported, in this order: reason, authorization key, note
  // number, verification code. A request missing both the reason and the number gets only X110.
  if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  } else if (autorizacao.empty()) {
    Response.Erros.NovoCodigo("X125");
  } else if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
  } else if (c.CodVerificacao.empty()) {
    Response.Erros.NovoCodigo("X117");
  }
  if (Response.Erros.Count() > 0) return;
  // The values are escaped: a reason typed with "&" or "<" keeps the
  // message readable.
  Response.ArquivoEnvio = "<xmlCancelamentoNfpse><motivoCancelamento>" + EscaparTextoXml(c.MotCancelamento) +
                          "</motivoCancelamento><nuAedf>" + EscaparTextoXml(autorizacao) + "</nuAedf><nuNotaFiscal>" +
                          EscaparTextoXml(c.NumeroNFSe) + "</nuNotaFiscal><codigoVerificacao>" +
                          EscaparTextoXml(c.CodVerificacao) + "</codigoVerificacao></xmlCancelamentoNfpse>";
}

void TVORuNFSeProviderSoftPlan::AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  if (Owner().Status() == TStatusVORuNFSe::stNFSeSubstituicao) return;
  TVORuNFSeProviderProprio::AssinarCancelaNFSe(Response);
}

// Exactly one note is taken. None is X002, and two or more is X003 with the count over the maximum
// of 1.
void TVORuNFSeProviderSoftPlan::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  if (notas.Count() == 0) {
    Response.Erros.NovoCodigo("X002");
    return;
  }
  if (notas.Count() > 1) {
    Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(1, notas.Count()));
    return;
  }
  // The substitute RPS is always signed, whatever the send mode, under the substitute root name.
  if (!RpsDaNota(notas.Items(0), true, ConfigMsgDados().SubstituirNFSe, Response)) return;
  Response.ArquivoEnvio = notas.Items(0).XmlRps;
}

void TVORuNFSeProviderSoftPlan::LerRetornoNota(TNFSeWebserviceResponse& Response, std::string& ACodigoVerificacao,
                                               const std::string& AElementoNumero) {
  LerRetornoComGuarda(Response, [&] {
    const std::string& retorno = Response.ArquivoRetorno;
    if (!PareceXml(retorno)) {
      // A JSON reply is always an error, also one that names none.
      const json::TJson r = json::LerObjetoJson(retorno);
      TNFSeEventoCollectionItem& e = Response.Erros.New();
      e.Codigo = json::TextoJson(r, "error");
      e.Descricao = json::TextoJson(r, "error_description");
      return;
    }
    dfe::TVORuXmlDocument doc;
    // RaizComMensagens runs LerMensagensRetorno on the parsed reply. Fields are read only when
    // Response.Sucesso still holds afterwards and a root exists.
    dfe::TVORuXmlNode* raiz = campos::RaizComMensagens(
        doc, Response, [&](dfe::TVORuXmlNode* r) { LerMensagensRetorno(r, Response, {}, {}); });
    if (!Response.Sucesso || !raiz) return;
    ACodigoVerificacao = Texto(raiz, "codigoVerificacao");
    Response.Data = dfe::ObterConteudoDoTexto(Texto(raiz, "dataEmissao"), tcDat).AsFloat();
    Response.DataCanc = dfe::ObterConteudoDoTexto(Texto(raiz, "dataCancelamento"), tcDat).AsFloat();
    Response.DescSituacao = Texto(raiz, "motivoCancelamento");
    // The number comes from "numeroSerie" for issue and substitution, and from "identificacao" for
    // cancellation.
    Response.NumeroNota = Texto(raiz, AElementoNumero);
    CarregarNotaDoRps(Response.NumeroNota, raiz->OuterXml());
  });
}

void TVORuNFSeProviderSoftPlan::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetornoNota(Response, Response.CodigoVerificacao, "numeroSerie");
}
void TVORuNFSeProviderSoftPlan::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetornoNota(Response, Response.CodigoVerificacao, "identificacao");
}
void TVORuNFSeProviderSoftPlan::TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  LerRetornoNota(Response, Response.CodigoVerificacao, "numeroSerie");
}

// ---- Writer -------------------------------------------------------------------------------------------

bool TNFSeW_SoftPlan::GerarXml() {
  using mensagem::Elemento;
  using mensagem::ElementoTexto;
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  // Every amount, the quantity included, is written with two decimals.
  const auto valor = [](double d) { return dfe::FormatarDecimal(d, 2); };
  const auto& t = n.Tomador;
  std::string itens;
  for (int i = 0; i < n.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& item = n.Servico.ItemServico.Items(i);
    // The reader rebuilds Descricao as "(" + codigoCNAE + " - " + descricaoCNAE + ")", then a line
    // break, then this "descricaoServico" text.
    itens += Elemento("itemServico", Elemento("aliquota", valor(item.Aliquota)) +
                                         Elemento("baseCalculo", valor(item.BaseCalculo)) +
                                         ElementoTexto("codigoCNAE", item.CodigoCnae) + ElementoTexto("cst", item.CodServ) +
                                         ElementoTexto("idCNAE", item.idCnae) +
                                         Elemento("quantidade", valor(item.Quantidade)) +
                                         Elemento("valorTotal", valor(item.ValorTotal)) +
                                         Elemento("valorUnitario", valor(item.ValorUnitario)) +
                                         ElementoTexto("descricaoServico", item.Descricao));
  }
  // The service reads the line-break string of the provider as a line break.
  const std::string quebra = FpAOwner->ConfigGeral().QuebradeLinha;
  // "\r\n" is replaced before "\n" so no stray "\r" is left behind. For example, "a\r\nb\nc" with
  // a break string ";" becomes "a;b;c".
  const std::string adicionais =
      platform::ReplaceAll(platform::ReplaceAll(n.OutrasInformacoes, "\r\n", quebra), "\n", quebra);
  // The issue date goes as "yyyy-mm-dd" only, so its time is not sent. "cfps" is written from
  // CodigoCnae, matching where kRpsSoftPlan reads it back.
  Conteudo = "<xmlProcessamentoNfpse>" +
             Elemento("dataEmissao", platform::FormatDateTime("yyyy-mm-dd", n.DataEmissao)) +
             ElementoTexto("cfps", n.Servico.CodigoCnae) + Elemento("baseCalculo", valor(v.BaseCalculo)) +
             Elemento("valorISSQN", valor(v.ValorIss)) + Elemento("valorTotalServicos", valor(v.ValorServicos)) +
             ElementoTexto("identificacao", n.IdentificacaoRps.Numero) +
             ElementoTexto("identificacaoTomador", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
             ElementoTexto("inscricaoMunicipalTomador", t.IdentificacaoTomador.InscricaoMunicipal) +
             ElementoTexto("razaoSocialTomador", t.RazaoSocial) + ElementoTexto("logradouroTomador", t.Endereco.Endereco) +
             ElementoTexto("numeroEnderecoTomador", t.Endereco.Numero) +
             ElementoTexto("complementoEnderecoTomador", t.Endereco.Complemento) +
             ElementoTexto("bairroTomador", t.Endereco.Bairro) +
             ElementoTexto("codigoMunicipioTomador", t.Endereco.CodigoMunicipio) +
             ElementoTexto("nomeMunicipioTomador", t.Endereco.xMunicipio) +
             ElementoTexto("codigoPostalTomador", t.Endereco.CEP) + ElementoTexto("ufTomador", t.Endereco.UF) +
             ElementoTexto("paisTomador", t.Endereco.xPais) + ElementoTexto("emailTomador", t.Contato.Email) +
             ElementoTexto("telefoneTomador", t.Contato.Telefone) + Elemento("itensServico", itens) +
             ElementoTexto("dadosAdicionais", adicionais) + "</xmlProcessamentoNfpse>";
  return true;
}

// ---- Reader -------------------------------------------------------------------------------------------

void TNFSeR_SoftPlan::LerItensServico(const dfe::TVORuXmlNode* ANode) {
  // Without "itensServico", the current items stay as they are. With it, the items are cleared and
  // rebuilt from each "itemServico".
  const dfe::TVORuXmlNode* itens = Filho(ANode, "itensServico");
  if (!itens) return;
  TItemServicoCollection& lista = NFSe().Servico.ItemServico;
  lista.Clear();
  for (const dfe::TVORuXmlNode* no : itens->Childrens().FindAllAnyNs("itemServico")) {
    TItemServicoCollectionItem& item = lista.New();
    LerCampos(no, item, kItemSoftPlan);
    // For example, CNAE "6201501", descricaoCNAE "Dev" and descricaoServico "App" give "(6201501 -
    // Dev)", the line break, then "App".
    item.Descricao = ComQuebras("(" + item.CodigoCnae + " - " + Texto(no, "descricaoCNAE") + ")" +
                                       FpQuebradeLinha + Texto(no, "descricaoServico"));
  }
}

bool TNFSeR_SoftPlan::LerXmlNfse(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  LerCampos(ANode, n, kComunsSoftPlan);
  LerCampos(ANode, n, kNfseSoftPlan);
  // Only the exact text "true" marks homologation. A missing element or any other value is read as
  // production.
  n.Producao = Texto(ANode, "homologacao") == "true" ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  LerItensServico(ANode);
  n.OutrasInformacoes = ComQuebras(Texto(ANode, "dadosAdicionais"));
  TValores& v = n.Servico.Valores;
  // All ISS read is taken as retained. For example, services of 1000.00 with ISS of 50.00 give
  // 50.00 retained, 950.00 net and a total of 1000.00.
  v.ValorIssRetido = v.ValorIss;
  v.ValorLiquidoNfse = v.ValorServicos - v.ValorIssRetido;
  v.ValorTotalNotaFiscal = v.ValorServicos;
  LerCampoLink();
  return true;
}

// An RPS gets only the shared and RPS fields, the items and the extra data. No retained, net or
// total values are derived, and no production flag is set.
bool TNFSeR_SoftPlan::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  TNFSe& n = NFSe();
  LerCampos(ANode, n, kComunsSoftPlan);
  LerCampos(ANode, n, kRpsSoftPlan);
  LerItensServico(ANode);
  n.OutrasInformacoes = ComQuebras(Texto(ANode, "dadosAdicionais"));
  return true;
}

}  // namespace nfse
