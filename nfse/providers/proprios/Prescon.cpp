/*
 * Builds Prescon's SOAP 1.1 requests and reads each reply's single "retorno" string. Each
 * operation has a prepare method that checks the configuration and either fills
 * Response.ArquivoEnvio or adds an error code and leaves nothing to send. Its matching reply
 * method wraps the reply in "<grupo>", turns every "retorno" that is not an accepted answer into
 * an error through the provider's code table, and then takes the value it needs. Every operation
 * except getToken refuses to run without the token in Emitente.WSChaveAutoriz. Issue refuses notes
 * without a positive number, so the next-number request (ConsultarNFSePorFaixa) has to run before
 * setInvoice.
 */
#include "nfse/providers/proprios/Prescon.h"

#include <algorithm>
#include <array>
#include <utility>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/JsonNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/PresconLerXml.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;

// The SOAP 1.1 encoding of the operations' string parameters.
constexpr std::string_view kCodificacaoSoap = "http://schemas.xmlsoap.org/soap/encoding/";

// Shared by every SOAP operation. The xsi namespace is declared so the xsi:type attributes that
// Mensagem writes on each parameter resolve, and the response path is left empty.
TServicoNFSe OperacaoSoap() {
  return {.CaminhoResposta = {""}, .Namespaces = {"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""}};
}

// Four operations go as SOAP POSTs. The note consult is a GET whose "{codigo}" in the query is
// filled by ValorCaminho in PrepararConsultaNFSeporRps, and its XML reply is kept whole by
// ExtrairBody.
const TDialetoWebNFSe kWebPrescon{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, OperacaoSoap()},
                 {TMetodo::tmConsultarNFSePorFaixa, OperacaoSoap()},
                 {TMetodo::tmCancelarNFSe, OperacaoSoap()},
                 {TMetodo::tmGerarToken, OperacaoSoap()},
                 {TMetodo::tmConsultarNFSePorRps, {.Caminho = "?codigo={codigo}&nome=xml", .MetodoHttp = "GET"}}},
    // The decoding before the line breaks and blanks go: a CDATA section of
    // an escaped answer is one by then, and keeps its text.
    .Limpezas = {&limpeza::RecodificarUtf8ComDeclaracao, &limpeza::DecodificarRetirarQuebras,
                 &limpeza::RetirarEspacosEntreTags, &limpeza::RemoverDeclaracaoXml},
};

const TConfiguracaoDialetoNFSe kConfiguracaoPrescon{
    .ModoEnvio = TmodoEnvio::meLoteSincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarRps = true,
                                                .ConsultarFaixaNfse = true,
                                                .CancelarNfse = true,
                                                .GerarToken = true},
};

// Codigo is compared with the whole code cut from a reply by ObterDescricaoErro, so the match is
// exact and case-sensitive.
struct TCodigoPrescon {
  std::string_view Codigo;
  std::string_view Texto;
};

// "{n}" stands for the note number of a "DT" or "NF" code.
constexpr std::array<TCodigoPrescon, 43> kCodigosPrescon{{
    {"L001", "Usuário ou senha inválidos. Verificar com o responsável do uso do sistema se os dados de usuário e "
             "senha estão corretos"},
    {"L002", "Erro interno. Entrar em contato com o suporte da Prescon Informaática."},
    {"S000", "Erro na estrutura do JSON"},
    {"S001", "Campo NumeroNota não encontrado no arquivo JSON"},
    {"S002", "Campo NumeroNota não encontrado no arquivo JSON"},
    {"S003", "Campo DataEmissao não encontrado no arquivo JSON"},
    {"S004", "Campo NomeTomador não encontrado no arquivo JSON"},
    {"S005", "Campo tipoDocTomador não encontrado no arquivo JSON"},
    {"S006", "Campo documentoTomador não encontrado no arquivo JSON"},
    {"S007", "Campo InscricaoEstadualTomador não encontrado no arquivo JSON"},
    {"S008", "Campo logradouroTomador não encontrado no arquivo JSON"},
    {"S009", "Campo numeroTomador não encontrado no arquivo JSON"},
    {"S010", "Campo complementoTomador não encontrado no arquivo JSON"},
    {"S011", "Campo bairroTomador não encontrado no arquivo JSON"},
    {"S012", "Campo cidadeTomador não encontrado no arquivo JSON"},
    {"S013", "Campo ufTomador não encontrado no arquivo JSON"},
    {"S014", "Campo PAISTomador não encontrado no arquivo JSON"},
    {"S015", "Campo emailTomador não encontrado no arquivo JSON"},
    {"S016", "Campo logradouroServico não encontrado no arquivo JSON"},
    {"S017", "Campo CEPTomador não encontrado no arquivo JSON"},
    {"S018", "Campo numeroServico não encontrado no arquivo JSON"},
    {"S019", "Campo complementoServico não encontrado no arquivo JSON"},
    {"S020", "Campo bairroServico não encontrado no arquivo JSON"},
    {"S021", "Campo cidadeServico não encontrado no arquivo JSON"},
    {"S022", "Campo ufServico não encontrado no arquivo JSON"},
    {"S023", "Campo issRetido não encontrado no arquivo JSON"},
    {"S025", "Campo observação não encontrado no arquivo JSON"},
    {"S026", "Campo INSS não encontrado no arquivo JSON"},
    {"S027", "Campo IRPJ não encontrado no arquivo JSON"},
    {"S028", "Campo CSLL não encontrado no arquivo JSON"},
    {"S029", "Campo COFINS não encontrado no arquivo JSON"},
    {"S030", "Campo PISPASEP não encontrado no arquivo JSON"},
    {"S031", "Campo CEPServico não encontrado no arquivo JSON"},
    {"S032", "Campo PAISServico não encontrado no arquivo JSON"},
    {"S033", "Campo descrição não encontrado no arquivo JSON"},
    {"S034", "Campo atividade não encontrado no arquivo JSON"},
    {"S035", "Campo valor não encontrado no arquivo JSON"},
    {"S037", "Campo deducaoMaterial não encontrado no arquivo JSON"},
    {"DT", "Erro na sequência das Data onde {n} é o número da NF. Verificar com o responsável pela geração do "
           "arquivo JSON se data de emissão está de forma sequencial."},
    {"NF", "Erro na sequência das Notas Fiscais onde {n} é o número da NF. Verificar com o responsável pela geração "
           "do  arquivo JSON se a numeração das notas fiscais estão de forma sequencial."},
    {"S9999", "Erro no formato do arquivo enviado. Verificar se o JSON enviado está de acordo, com os campos "
              "definidos na documentação."},
    {"S045", "Consta numeração no arquivo enviado que já foi gravada no banco de dados. Verificar o arquivo "
             "enviado, se as numerações contidas no JSON enviado encontram-se gravadas no sistema"},
    {"ATV", "Consta no arquivo enviado notas onde o código de atividade mencionada não pertence a empresa. "
            "Verificar as atividades que podem ser utilizadas no envio, no menu->Relatórios->Minhas Atividades, do "
            "sistema Web."},
}};

// True only for a non-empty run of ASCII digits: "123" is true, while "" and "12a" are false. It
// tells a numbered "NF123" or "DT123" apart from other codes that start with those letters.
bool SoDigitosPrescon(std::string_view ATexto) {
  return !ATexto.empty() && std::all_of(ATexto.begin(), ATexto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text after AMarca, trimmed and cut before its first blank; empty
// when the mark is missing or no blank follows the value.
std::string ValorAposMarca(const std::string& ATexto, std::string_view AMarca) {
  const std::size_t p = ATexto.find(AMarca);
  if (p == std::string::npos) return {};
  const std::string resto = platform::Trim(ATexto.substr(p + AMarca.size()));
  // For "Nota: 123 cod.Autenticação: X", the text after the mark trims to "123 cod.Autenticação:
  // X" and is cut at index 3, giving "123". For "Nota: 123" at the very end of the reply, no blank
  // follows, so the result is empty.
  const std::size_t branco = resto.find(' ');
  return branco == std::string::npos ? std::string() : resto.substr(0, branco);
}

}  // namespace

std::string TVORuNFSeWebservicePrescon::ExtrairBody(const std::string& ARetorno) {
  // Both spellings of the header element are checked, the same two that TNFSeR_Prescon::LerXmlNfse
  // looks for.
  if (ARetorno.find("<NfeCabecario>") != std::string::npos || ARetorno.find("<NfeCabecalho>") != std::string::npos)
    return ARetorno;
  return TVORuNFSeWebserviceSoap11::ExtrairBody(ARetorno);
}

// ---- Provider -----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderPrescon::ConfiguracaoDialeto() const { return &kConfiguracaoPrescon; }
const TDialetoWebNFSe* TVORuNFSeProviderPrescon::DialetoWeb() const { return &kWebPrescon; }

void TVORuNFSeProviderPrescon::Configuracao() {
  // The base configuration runs first so these settings override it: JSON receipt and note files,
  // login plus authorization key required, cancellation motive filled, and no schema validation.
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.CancPreencherMotivo = true;
  g.FormatoArqRecibo = g.FormatoArqNota = TFormatoArq::tfaJson;
  g.Autenticacao.RequerLogin = g.Autenticacao.RequerChaveAutorizacao = true;
  ConfigSchemas().Validar = false;
}

// The RPS text is passed through unchanged; there is no tag adjustment for this provider.
std::string TVORuNFSeProviderPrescon::AjustarTagRps(const std::string& AXml) { return AXml; }

std::string TVORuNFSeProviderPrescon::AjustarQuebraDeLinha(const std::string& AXml, const std::string&) {
  // A blank or empty text is returned untouched, so the base adjustment never runs on it. The
  // break mark passed in is ignored; "&#10;" is always used.
  if (platform::Trim(AXml).empty()) return AXml;
  const std::string texto = TVORuNFSeProviderProprio::AjustarQuebraDeLinha(AXml, "&#10;");
  // Any "&amp;#10;" in the result, such as one produced by escaping the ampersand of the mark, is
  // turned back into the single character reference.
  return platform::ReplaceAll(texto, "&amp;#10;", "&#10;");
}

std::string TVORuNFSeProviderPrescon::Mensagem(
    const std::string& AOperacao, std::initializer_list<std::pair<std::string_view, std::string>> AParametros) {
  // Mensagem("getToken", {{"strSenha", "a&b"}}) gives "<getToken
  // soapenv:encodingStyle=\"…\"><strSenha xsi:type=\"xsd:string\">a&amp;b</strSenha></getToken>".
  // Only the values are escaped, so a JSON note travels as escaped text inside its parameter.
  std::string m = "<" + AOperacao + " soapenv:encodingStyle=\"" + std::string(kCodificacaoSoap) + "\">";
  for (const auto& [nome, valor] : AParametros)
    m += "<" + std::string(nome) + " xsi:type=\"xsd:string\">" + EscaparTextoXml(valor) + "</" + std::string(nome) +
         ">";
  return m + "</" + AOperacao + ">";
}

std::string TVORuNFSeProviderPrescon::ObterDescricaoErro(const std::string& ARetorno) {
  // The code is the text before the first '-', or the whole text when there is none: "NF123-Erro"
  // gives "NF123".
  std::string codigo = ARetorno.substr(0, ARetorno.find('-'));
  std::string nota;
  // "NF123" becomes code "NF" with note "123", and the "{n}" in its text becomes "123". A bare
  // "DT" keeps its code, because the empty remainder is not digits, so it matches with "{n}"
  // replaced by an empty text.
  if ((codigo.starts_with("DT") || codigo.starts_with("NF")) && SoDigitosPrescon(std::string_view(codigo).substr(2))) {
    nota = codigo.substr(2);
    codigo.resize(2);
  }
  for (const TCodigoPrescon& c : kCodigosPrescon)
    if (c.Codigo == codigo) return platform::ReplaceAll(c.Texto, "{n}", nota);
  // "ERRO" in any case yields an empty description. Any code not in the table, such as "DTX", gets
  // the generic text.
  if (platform::SameText(codigo, "ERRO")) return {};
  return "Ocorreu um erro no provedor, sem retorno do motivo. Entre em contato com o provedor.";
}

void TVORuNFSeProviderPrescon::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                   const std::string& AListTag, const std::string&) {
  if (!RootNode) return;
  // Children with this tag are matched in any namespace, and each is judged on its own, so one
  // reply can add several errors.
  for (const dfe::TVORuXmlNode* no : RootNode->Childrens().FindAllAnyNs(AListTag)) {
    const std::string retorno = Texto(no, "retorno");
    // An empty "retorno" counts as accepted here, so the callers that need a value check for
    // emptiness themselves. A token must be exactly 32 characters with no blank, tab or line
    // break, and a next number must parse as an integer above 0: "0" or "abc" becomes an error.
    const bool aceito = retorno.empty() || retorno.starts_with("Sucesso") || retorno == "Notas canceladas com sucesso" ||
                        retorno.starts_with("[{") || retorno.starts_with("{\"") ||
                        (AListTag == "getTokenResponse" && retorno.size() == 32 &&
                         retorno.find_first_of(" \t\r\n") == std::string::npos) ||
                        (AListTag == "getNextInvoiceResponse" && platform::StrToInt64Def(retorno, 0) > 0);
    if (aceito) continue;
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    // The whole reply text is kept as the code, not only the part before the '-' that is used for
    // the lookup.
    e.Codigo = retorno;
    e.Descricao = ObterDescricaoErro(retorno);
  }
}

bool TVORuNFSeProviderPrescon::LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AElemento,
                                          std::string_view ACodigoAusente, std::string& ARetorno) {
  dfe::TVORuXmlDocument doc;
  // Wrapping the reply gives it one root even when the body holds several top-level elements, so
  // Filho can find AElemento as a direct child.
  doc.LoadFromXml("<grupo>" + Response.ArquivoRetorno + "</grupo>");
  dfe::TVORuXmlNode* raiz = doc.Root();
  LerMensagensRetorno(raiz, Response, AElemento, {});
  // Sucesso is true only when no error is in Response once the messages are read, including errors
  // that were added earlier.
  Response.Sucesso = Response.Erros.Count() == 0;
  const dfe::TVORuXmlNode* elemento = Filho(raiz, AElemento);
  if (!elemento) {
    Response.Erros.NovoCodigo(ACodigoAusente);
    return false;
  }
  // ARetorno is filled even when an error was found. Callers use it only when this returns true.
  ARetorno = Texto(elemento, "retorno");
  return Response.Sucesso;
}

// ---- Next number, token ---------------------------------------------------------------------------------

void TVORuNFSeProviderPrescon::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  // Clearing first keeps values from a previous call out of this request and its reply.
  Response.Clear();
  const std::string& token = Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz;
  if (token.empty()) {
    Response.Erros.NovoCodigo("X125");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  // Only the token is sent; the consult's dates and numbers play no part in the request.
  Response.ArquivoEnvio = Mensagem("getNextInvoice", {{"strToken", token}});
}

void TVORuNFSeProviderPrescon::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    std::string retorno;
    if (!LerRetorno(Response, "getNextInvoiceResponse", "X213", retorno)) return;
    // The number is stored as text, exactly as returned. Only an empty reply gets here without a
    // value, because a non-positive or non-numeric one was already turned into an error by
    // LerMensagensRetorno.
    Response.NumeroNota = retorno;
    // No number is no answer.
    if (retorno.empty()) Response.Erros.New().Descricao = "O WebService não retornou o próximo número da NFSe.";
  });
}

void TVORuNFSeProviderPrescon::PrepararGerarToken(TNFSeGerarTokenResponse& Response) {
  Response.Clear();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // The checks stop at the first missing value, so a missing registration is reported even when
  // the password is missing too.
  if (e.InscMun.empty()) {
    Response.Erros.NovoCodigo("X129");
  } else if (e.WSSenha.empty()) {
    Response.Erros.NovoCodigo("X120");
  } else {
    Response.ArquivoEnvio = Mensagem("getToken", {{"strInscricaoMunicipal", e.InscMun}, {"strSenha", e.WSSenha}});
  }
}

void TVORuNFSeProviderPrescon::TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    std::string retorno;
    if (!LerRetorno(Response, "getTokenResponse", "X213", retorno)) return;
    Response.Token = retorno;
    // An empty "retorno" passes the acceptance test in LerMensagensRetorno, so the missing token
    // is reported here.
    if (retorno.empty()) Response.Erros.NovoCodigo("X213");
  });
}

// ---- Issue ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderPrescon::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  Response.Clear();
  TNotasFiscais& notas = Owner().NotasFiscais();
  // The first note whose number is empty, zero, negative or not numeric stops the issue with X999
  // before anything is sent. Later notes are not checked.
  for (int i = 0; i < notas.Count(); ++i)
    if (platform::StrToInt64Def(notas.Items(i).NFSe().Numero, 0) <= 0) {
      Response.Erros.New() = {"X999",
                              "Número da NFSe não informado. Utilize o ConsultarNFSePorFaixa para receber o próximo "
                              "número do provedor.",
                              {}};
      return;
    }
  const std::string& token = Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz;
  if (token.empty()) {
    Response.Erros.NovoCodigo("X125");
    return;
  }
  // Params.Xml, the notes' text, goes whole as one escaped "strJsonInvoice" parameter next to the
  // token.
  Response.ArquivoEnvio = Mensagem("setInvoice", {{"strJsonInvoice", Params.Xml}, {"strToken", token}});
}

void TVORuNFSeProviderPrescon::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    std::string retorno;
    // The reply reaches here only when its "retorno" was accepted, for example one starting with
    // "Sucesso".
    if (!LerRetorno(Response, "setInvoiceResponse", "X202", retorno)) return;
    const std::string numero = ValorAposMarca(retorno, "Nota:");
    // A number that is not a positive integer leaves NumeroNota as it was, while the verification
    // code is always overwritten, even with an empty value.
    if (platform::StrToInt64Def(numero, 0) > 0) Response.NumeroNota = numero;
    Response.CodigoVerificacao = ValorAposMarca(retorno, "cod.Autenticação:");
    // The link needs both values; when either is missing, no link is built.
    if (!Response.NumeroNota.empty() && !Response.CodigoVerificacao.empty())
      Response.Link = Owner().LinkNFSe(Response.NumeroNota, Response.CodigoVerificacao);
  });
}

// ---- Note by verification code, cancel --------------------------------------------------------------------

void TVORuNFSeProviderPrescon::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The token is checked before the code. Only the first missing value is reported, and nothing is
  // sent.
  if (Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz.empty()) {
    Response.Erros.NovoCodigo("X125");
  } else if (Response.CodigoVerificacao.empty()) {
    Response.Erros.NovoCodigo("X117");
  } else {
    // Fills the "{codigo}" placeholder of the GET path "?codigo={codigo}&nome=xml".
    ValorCaminho("codigo", Response.CodigoVerificacao);
  }
}

void TVORuNFSeProviderPrescon::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    // The reply is parsed as it is, not wrapped in "<grupo>", because ExtrairBody keeps a note
    // document whole.
    doc.LoadFromXml(Response.ArquivoRetorno);
    const dfe::TVORuXmlNode* raiz = doc.Root();
    if (!raiz) {
      Response.Erros.NovoCodigo("X999", "Webservice não retornou informações");
      return;
    }
    // The root's "numeroNota" text and the whole document are handed on together.
    CarregarNotaDoRps(Texto(raiz, "numeroNota"), raiz->OuterXml());
  });
}

void TVORuNFSeProviderPrescon::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Checks run in this order: number (X108), motive (X110), token (X125), registration (X129).
  // Only the first missing one is reported.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
  } else if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
  } else if (e.WSChaveAutoriz.empty()) {
    Response.Erros.NovoCodigo("X125");
  } else if (e.InscMun.empty()) {
    Response.Erros.NovoCodigo("X129");
  } else {
    // A JSON array of a single object with the keys "im", "numeroNota" and "motivoCancelamento".
    // Mensagem escapes it as text.
    const std::string pedido = json::EscreverJson(json::TJson::array(
        {{{"im", e.InscMun}, {"numeroNota", c.NumeroNFSe}, {"motivoCancelamento", c.MotCancelamento}}}));
    Response.ArquivoEnvio = Mensagem("setCancelNfeOnly", {{"strJsonCancelInvoice", pedido}, {"strToken", e.WSChaveAutoriz}});
  }
}

void TVORuNFSeProviderPrescon::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    std::string retorno;
    // The message is kept only when the element exists and its "retorno" was accepted, for example
    // "Notas canceladas com sucesso".
    if (LerRetorno(Response, "setCancelNfeOnlyResponse", "X209", retorno)) Response.RetCancelamento.MsgCanc = retorno;
  });
}

}  // namespace nfse
