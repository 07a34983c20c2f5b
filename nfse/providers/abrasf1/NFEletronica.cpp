/*
 * Connects the NFEletronica service. It takes an uploaded ABRASF batch, but consults, link
 * requests and cancellations travel as small "ws:" elements that the provider builds itself. Each
 * call places its data and a token_nick/token_pass pair inside a single operation element, and the
 * reply's body is the result. LerResultado sorts each result text into either a service message or
 * an accepted value, and the client raises SOAP faults before the reply steps see them.
 */
#include "nfse/providers/abrasf1/NFEletronica.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;

// Host with its scheme. It is also the root of the messages' namespace and what a consulted link
// is checked against.
const std::string kHostNFEletronica = std::string("http://") + TVORuNFSeProviderNFEletronica::kHostNFEletronica;
const std::string kNameSpaceServicoNFEletronica = kHostNFEletronica + "/ws_nf/WS_NF_Serv.asmx";
// Goes after the data in every call except ConsultaXmlNota, where it comes first.
const std::string kToken =
    "<ws:token_nick>{WSChaveAcessoTexto}</ws:token_nick><ws:token_pass>{WSChaveAutorizTexto}</ws:token_pass>";

// The operation's element with the body it holds; no response path: the
// reply's body is the result.
TServicoNFSe ServicoNFEletronica(const std::string& op, const std::string& conteudo) {
  // For "Cancela_NFe", the action is the service namespace plus "/Cancela_NFe". The body is
  // <ws:Cancela_NFe>, then {dados}, then the token, then </ws:Cancela_NFe>.
  return {.Acao = kNameSpaceServicoNFEletronica + "/" + op,
          .Corpo = "<ws:" + op + ">" + conteudo + "</ws:" + op + ">",
          .Namespaces = {"xmlns:ws=\"" + kNameSpaceServicoNFEletronica + "\""}};
}

// Only the batch upload wraps the message in ws:doc; the other calls carry the provider's own
// elements. All five methods name nfse.xsd, and schema validation is turned off.
const TDialetoABRASFv1& DialetoNFEletronica() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kHostNFEletronica + "/nfse",
                       .Schema = std::string(kSchemaNaoOferecido),
                       .UseCertificateHTTP = false,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarNfse = true,
                                                                   .CancelarNfse = true,
                                                                   .ConsultarLinkNfse = true},
                       .Schemas = {{TMetodo::tmRecepcionar, "nfse.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "nfse.xsd"},
                                   {TMetodo::tmConsultarNFSe, "nfse.xsd"},
                                   {TMetodo::tmConsultarLinkNFSe, "nfse.xsd"},
                                   {TMetodo::tmCancelarNFSe, "nfse.xsd"}}},
      .Web = {.Servicos = {{TMetodo::tmRecepcionar, ServicoNFEletronica("UploadArquivo", "<ws:doc>{dados}</ws:doc>" + kToken)},
                           {TMetodo::tmConsultarNFSePorRps, ServicoNFEletronica("Consulta_Ref_Detalhe", "{dados}" + kToken)},
                           {TMetodo::tmConsultarNFSe, ServicoNFEletronica("ConsultaXmlNota", kToken + "{dados}")},
                           {TMetodo::tmConsultarLinkNFSe, ServicoNFEletronica("Consulta_Link", "{dados}" + kToken)},
                           {TMetodo::tmCancelarNFSe, ServicoNFEletronica("Cancela_NFe", "{dados}" + kToken)}},
              .Limpezas = {&limpeza::DecodificarEntidadesXml}},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true, .RequerChaveAutorizacao = true},
      .ConsultaSitLote = false,
      .ConsultaLote = false,
      .ConsultaNFSe = false,
      .ValidarSchemas = false,
  };
  return d;
}

// Checks only that both brackets occur somewhere, in any order: "a>b<" counts as tagged, while
// "123" does not.
bool TemTag(const std::string& texto) {
  return texto.find('<') != std::string::npos && texto.find('>') != std::string::npos;
}

// The value is escaped before being wrapped in a "ws:"-prefixed element, so an '&' or '<' in a
// number or a reason cannot break the request.
std::string ElementoNFEletronica(const std::string& nome, const std::string& valor) {
  return mensagem::Elemento("ws:" + nome, mensagem::Escapar(valor));
}

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceNFEletronica::ExtrairRetorno(const std::string& ARetorno,
                                                            const std::vector<std::string>& AResponseTag) {
  const std::string texto = TVORuNFSeWebserviceSoap11::ExtrairRetorno(ARetorno, AResponseTag);
  // A fault would otherwise reach the reply steps as a reply without result.
  if (texto.find(FPFaultNode) == std::string::npos) return texto;
  // A fault text that fails to parse is returned unchanged. A parsed one goes to
  // VerificarFalhaSoap, and the text is still returned if that call comes back.
  dfe::TVORuXmlDocument doc;
  try {
    doc.LoadFromXml(texto);
  } catch (const std::exception&) {
    return texto;
  }
  VerificarFalhaSoap(doc);
  return texto;
}

// ---- Provider --------------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderNFEletronica::Dialeto() const { return DialetoNFEletronica(); }

// With an Identificador of "id" and batch "15", this yields ` id="15"`; the leading space
// separates it from the element name.
std::string TVORuNFSeProviderNFEletronica::GerarIdLote(const std::string& ANumeroLote) {
  // Without an identifier name there is no attribute (an attribute without
  // a name is no XML).
  const std::string& nome = ConfigGeral().Identificador;
  return nome.empty() ? std::string() : " " + nome + "=\"" + ANumeroLote + "\"";
}

// Reads the text of AResultado under the root. Untagged text that AAceito rejects becomes one
// error with that description, or nothing when it is empty. Tagged or accepted text instead sends
// the root through LerMensagensRetorno. Either way the text is returned for the caller to use.
std::string TVORuNFSeProviderNFEletronica::LerResultado(const TVORuXmlNode& ARaiz, const std::string& AResultado,
                                                        TNFSeWebserviceResponse& Response,
                                                        bool (*AAceito)(const std::string&)) {
  const std::string r = mensagem::Texto(&ARaiz, AResultado);
  if (!TemTag(r) && !AAceito(r)) {
    if (!r.empty()) Response.Erros.New().Descricao = r;
  } else {
    LerMensagensRetorno(&ARaiz, Response);
  }
  return r;
}

void TVORuNFSeProviderNFEletronica::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    // A number from 1 on is the note's; anything else the service's message.
    const std::string r = LerResultado(raiz, "UploadArquivoResult", Response, [](const std::string& t) {
      return platform::StrToIntDef(platform::Trim(t), 0) >= 1;
    });
    // A result of " 42 " is trimmed and accepted, so NumeroNota becomes "42". A plain message
    // becomes an error instead, and NumeroNota becomes "0".
    Response.NumeroNota = std::to_string(platform::StrToIntDef(platform::Trim(r), 0));
  });
}

void TVORuNFSeProviderNFEletronica::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                    TNFSeParamsResponse&) {
  // The consult by RPS sends only the RPS number, escaped, as ws:referencia.
  Response.ArquivoEnvio = ElementoNFEletronica("referencia", Response.NumeroRps);
}

void TVORuNFSeProviderNFEletronica::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    // A result is accepted only when it contains "EMITIDA". Only then are NumeroNota (the digits
    // util::Digitos keeps) and Situacao (the whole text) set.
    const auto emitida = [](const std::string& t) { return t.find("EMITIDA") != std::string::npos; };
    const std::string r = LerResultado(raiz, "Consulta_Ref_DetalheResult", Response, emitida);
    if (!emitida(r)) return;
    Response.NumeroNota = util::Digitos(r);
    Response.Situacao = r;
  });
}

void TVORuNFSeProviderNFEletronica::GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response,
                                                              TNFSeParamsResponse&) {
  // Only the number reaches the service (a consult by period asks with none).
  Response.ArquivoEnvio = ElementoNFEletronica("numNota", util::Digitos(Response.InfConsultaNFSe.NumeroIniNFSe));
}

void TVORuNFSeProviderNFEletronica::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // Cleared first so that notes from an earlier consult are not mixed with this reply, even when
  // the reply holds none.
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    const TVORuXmlNode* resultado = mensagem::Filho(&raiz, "ConsultaXmlNotaResult");
    if (!resultado) return;
    const TVORuXmlNode* xml = mensagem::Filho(resultado, "XML");
    const auto notas = xml ? xml->Childrens().FindAllAnyNs("NFSE") : dfe::TVORuXmlNodeArray{};
    // A missing ConsultaXmlNotaResult returns quietly after the messages are read. A result
    // without XML, or without NFSE children, reports X203.
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    // Positions count from 1 in reply order. Each NFSE's number, taken from NF/Numero, selects the
    // owner's note that its full XML is loaded into, and any note that results is saved.
    for (const TVORuXmlNode* nfse : notas) {
      const std::string numero = mensagem::Texto(mensagem::Filho(nfse, "NF"), "Numero");
      LerNotaDoRetorno(Response, {numero, {}, ++posicao}, [&] {
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(numero), XmlCompleto(nfse));
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderNFEletronica::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // The NFS-e number is checked before the RPS number, so a request lacking both reports X108. An
  // RPS number of 0 counts as missing.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.NumeroRps == 0) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  TNFSeParamsResponse p;
  GerarMsgDadosConsultaLinkNFSe(Response, p);
}

void TVORuNFSeProviderNFEletronica::GerarMsgDadosConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response,
                                                                  TNFSeParamsResponse&) {
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // Sends ws:referencia with the RPS number, then ws:num_NF with the NFS-e number, both escaped.
  Response.ArquivoEnvio = ElementoNFEletronica("referencia", std::to_string(c.NumeroRps)) + ElementoNFEletronica("num_NF", c.NumeroNFSe);
}

void TVORuNFSeProviderNFEletronica::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  // The link's query ("&b=") is no entity.
  Response.ArquivoRetorno = platform::ReplaceAll(Response.ArquivoRetorno, "&b=", "&amp;b=");
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    // A link names the provider's host or carries digits.
    Response.Link = LerResultado(raiz, "Consulta_LinkResult", Response, [](const std::string& t) {
      return t.find(kHostNFEletronica) != std::string::npos || !util::Digitos(t).empty();
    });
  });
}

void TVORuNFSeProviderNFEletronica::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse&) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Sends ws:nNF with the NFS-e number, followed by ws:motivo with the reason, both escaped.
  Response.ArquivoEnvio = ElementoNFEletronica("nNF", c.NumeroNFSe) + ElementoNFEletronica("motivo", c.MotCancelamento);
}

void TVORuNFSeProviderNFEletronica::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // Whatever a plain answer says, it is the service's message.
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    // The acceptor always rejects, so plain text always becomes an error and only a tagged reply
    // is read for messages. This reading never sets SucessoCanc.
    LerResultado(raiz, "Cancela_NFeResult", Response, [](const std::string&) { return false; });
  });
}

}  // namespace nfse
