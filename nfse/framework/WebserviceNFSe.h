#pragma once
// TVORuNFSeWebservice: the client of one NFS-e web-service operation. A
// provider creates one per operation it runs, calls one operation method
// with the message it prepared and takes the returned text. The client wraps
// the message in its transport's envelope (TransportesNFSe.h), saves the
// request, checks the certificate, sends it through the component's HTTP
// client (or the component's OnTransmit hook), saves the raw reply, raises a
// SOAP fault found in it, extracts the part the caller asked for and saves
// that too (Executar, a fixed order of overridable steps).
//
// A dialect describes its services as data (TDialetoWebNFSe): per operation
// the SOAP action, the body around the message (or a body builder), the
// response path (elements of an XML reply, members of a JSON one), the
// namespace declarations, and for services over plain HTTP the path below
// the address, the verb and the content type; plus the transport, content
// type and the clean-up steps of its replies. The base's operation methods run the operation of
// the table and refuse ("Serviço não implementado para este provedor.") an
// operation the table does not list; a dialect overrides an operation
// method, TratarXmlRetornado or DefinirCabecalhosHttp only where its service
// needs logic of its own.
//
// Request and reply texts are bytes: the request body as sent (UTF-8 for the
// SOAP and plain transports, Windows-1252 for REST and multipart) and the
// reply as received. Every failure raises EVORuDFeException; the provider's
// operation template turns it into an "X999" row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dfe/core/DFeSSLHttpClass.h"
#include "dfe/core/XmlDocument.h"
#include "nfse/framework/ConfigProvedor.h"
#include "nfse/framework/Conversao.h"

namespace nfse {

class TVORuNFSe;
class TConfiguracoesNFSe;

using THttpHeader = dfe::THeaderList;

// The request formats of the transports.
enum class TTransporteNFSe { Soap11, Soap12, NoSoap, Rest, Rest2, Multi1, Multi2 };

// How a message (and the message header) is put into the body of a service.
enum class TEmbutirMensagem {
  emXml,    // as it is: the message is part of the body's XML
  emTexto,  // as text: "&", "<" and ">" escaped
  emCDATA,  // inside a CDATA section
};

// A change of a text (a reply's clean-up step, a message's adjustment).
using TLimpezaRetorno = std::string (*)(std::string_view);

struct TEmitenteConfNFSe;

// What a body builder (TServicoNFSe::MontarCorpo) works from: the message
// (after the operation's AjusteMensagem), the message header, the issuer's
// settings (web-service user, password, keys, as they are), the name of the
// saved request file ("<prefix>-<operation part>.xml", the name an uploaded
// file part takes) and the content type, which the builder may replace (a
// multipart boundary).
struct TPedidoHttp {
  const std::string& Mensagem;
  const std::string& Cabecalho;
  const TEmitenteConfNFSe& Emitente;
  std::string NomeArquivo;
  std::string MimeType;
};
// Builds an operation's body; it may raise EVORuDFeException.
using TMontarCorpo = std::string (*)(TPedidoHttp&);

// One operation of a dialect's service.
//
// Marks replaced in Acao, Corpo, CabecalhoSoap and Namespaces: "{SoapAction}",
// "{NameSpace}" and "{XMLNameSpace}" by the values of the municipality table
// for the environment in use (ProSoapAction ...), "{SoapActionOuNameSpace}" by the
// SOAP action of the table or, when it has none, its namespace, "{WSUser}", "{WSSenha}",
// "{WSChaveAcesso}", "{WSChaveAutoriz}", "{WSFraseSecr}", "{InscMun}" and "{CNPJ}" by the
// issuer's settings as they are, "{Token}" by the token of the component's token response
// (read when the request is made), "{WSUserTexto}", "{WSSenhaTexto}", "{WSChaveAcessoTexto}" and "{WSChaveAutorizTexto}"
// by the user, password, access key and authorisation key escaped as element text, and the
// marks of a dialect's client class (MarcasDoCliente); in Corpo, "{cabecalho}" and
// "{dados}" by the message header and the message, put in as Embutir says;
// in CabecalhoSoap, "{cabecalho}" by the message header as XML.
struct TServicoNFSe {
  std::string Acao;
  std::string Corpo = "{dados}";
  TEmbutirMensagem Embutir = TEmbutirMensagem::emXml;
  // The answer's place in the reply: element names below the root of an
  // XML reply, member names (or array indexes) of a JSON one (a text member
  // gives its text, any other value its JSON text).
  std::vector<std::string> CaminhoResposta;
  // Each a complete attribute text: xmlns:p="uri".
  std::vector<std::string> Namespaces;
  std::string CabecalhoSoap;
  // Applied to the message (not the header) before it is put into the body;
  // the request file keeps the message as the provider built it.
  TLimpezaRetorno AjusteMensagem = nullptr;

  // ---- Own layouts over plain HTTP (REST, JSON, multipart forms) ----
  // Appended to the operation's address: a path, a query, or both. Marks
  // "{nome}" take the values the provider's Preparar step gave
  // (TVORuNFSeProvider::ValorCaminho), else the issuer's setting of that
  // name ("{WSUser}", "{WSSenha}", "{WSChaveAcesso}", "{WSChaveAutoriz}",
  // "{CNPJ}"), percent-encoded, so a value never changes the path; any other
  // mark without a value becomes empty.
  std::string Caminho;
  // The HTTP verb and the content type of this operation; empty: the
  // dialect's (TDialetoWebNFSe::MetodoHttp, MimeType).
  std::string MetodoHttp;
  std::string MimeType;
  // Builds the body in place of Corpo (the transport still wraps and
  // encodes it as it does any body). See CorpoArquivoMultipart and
  // CorpoMembroJson below.
  TMontarCorpo MontarCorpo = nullptr;
};

// The web side of a dialect.
struct TDialetoWebNFSe {
  TTransporteNFSe Transporte = TTransporteNFSe::Soap11;
  std::string MimeType = "text/xml";
  std::string MetodoHttp = "POST";
  bool UseOuterXml = true;
  // The operations offered; the client refuses the others.
  std::map<TMetodo, TServicoNFSe> Servicos;
  // The operation's entry; nullptr when it is not offered.
  const TServicoNFSe* Servico(TMetodo AMetodo) const {
    const auto it = Servicos.find(AMetodo);
    return it == Servicos.end() ? nullptr : &it->second;
  }
  std::vector<TLimpezaRetorno> Limpezas;
  // HTTP headers of every request (name, value with marks), after the
  // "Authorization" of UseAuthorizationHeader, which a table's own
  // "Authorization" replaces; the request for a token carries none of them.
  // "{Token}" is the token the component holds (empty without one); a token
  // the service refuses with HTTP 401 is dropped, so an expired token is not
  // sent again.
  std::vector<std::pair<std::string, std::string>> CabecalhosHttp;
  // Elements (by local name) whose content is a credential the service
  // requires in the message in a form the component's mask of the secrets'
  // values (TVORuNFSe::SemSegredos) cannot recognise (a user code, a value
  // encrypted with the key): the saved request files write it as "***", in
  // the message and in the envelope, plain or escaped.
  std::vector<std::string> Credenciais;
  // A reply whose HTTP status is 400 or more (a request refused, an
  // expired token) is an error of the operation ("X999" with the status and
  // the reply's start) when its reading found none: never a success.
  bool StatusHttpDeErro = false;
};

// The text with the content of every element of those local names (any
// prefix; written as markup or escaped as "&lt;nome&gt;") as "***".
std::string OcultarCredenciais(std::string_view texto, const std::vector<std::string>& nomes);

// The file-name parts of the saved request and reply of an operation
// ("con-nfse-ser-tom" / "lista-nfse-ser-tom").
struct TPartesArquivo {
  std::string_view Envio;
  std::string_view Resposta;
};
TPartesArquivo PartesArquivo(TMetodo AMetodo);

// Body builders of the toolkit, named by template arguments so that a table
// lists a plain function (TTextoModelo as in LimpezasRetorno.h):
// CorpoArquivoMultipart<"f1", "text/xml">: a multipart form whose one part
// is the message as an uploaded file of that field name and type, named as
// the request file; CorpoMembroJson<"xml">: a JSON object whose one member
// holds the message as text; CorpoMensagem: the message as it is, its XML
// declaration kept (the "{dados}" of an XML body drops it).
template <std::size_t N>
struct TTextoModelo {
  char v[N];
  constexpr TTextoModelo(const char (&s)[N]) { std::copy_n(s, N, v); }
  constexpr std::string_view sv() const { return {v, N - 1}; }
};
std::string CorpoArquivoMultipart(TPedidoHttp& APedido, std::string_view ACampo, std::string_view ATipo);
std::string CorpoMembroJson(TPedidoHttp& APedido, std::string_view AMembro);
std::string CorpoMensagem(TPedidoHttp& APedido);
template <TTextoModelo Campo, TTextoModelo Tipo>
std::string CorpoArquivoMultipart(TPedidoHttp& APedido) {
  return CorpoArquivoMultipart(APedido, Campo.sv(), Tipo.sv());
}
template <TTextoModelo Membro>
std::string CorpoMembroJson(TPedidoHttp& APedido) {
  return CorpoMembroJson(APedido, Membro.sv());
}

// "&", "<" and ">" as entities.
std::string EscaparTextoXml(std::string_view texto);

// "Pro" or "Hom": the prefix of the municipality table's keys of the
// environment in use.
std::string AmbienteDaTabela(const TConfiguracoesNFSe* AConfiguracoes);
// The value of the municipality table a key names ("NameSpace",
// "XMLNameSpace" or "SoapAction", without "Pro"/"Hom") in one environment's
// values.
const std::string& ValorNameSpaceDaTabela(const TWebserviceInfo& AInfo, std::string_view AChave);
// The keys of the municipality table ("ProNameSpace" ...; AAmbiente "Pro" or
// "Hom") that a namespace declaration of the service (its Namespaces, Corpo or
// CabecalhoSoap: xmlns="{NameSpace}...", xmlns:p="{XMLNameSpace}...") takes
// its value from and that AInfo leaves empty.
std::vector<std::string> NameSpacesAusentesDoServico(const TServicoNFSe& AServico, const TWebserviceInfo& AInfo,
                                                     std::string_view AAmbiente);
// The text of the refusal of a request that needs namespaces the
// municipality table does not give: "Não informado "ProXMLNameSpace" na
// tabela de municípios para <Nome>/<UF> (IBGE <código>): o pedido precisa
// desse namespace e não foi enviado."
std::string TextoNameSpacesAusentes(const TConfiguracoesNFSe* AConfiguracoes, const std::vector<std::string>& AChaves);
// The same refusal for municipality parameters ("Params" of the table) that
// a client builds its namespace of: "Não informado "URLProducao" nos
// parâmetros ("Params") da tabela de municípios para <Nome>/<UF> (IBGE
// <código>): o pedido precisa desse valor para o seu namespace e não foi
// enviado."
std::string TextoParametrosAusentes(const TConfiguracoesNFSe* AConfiguracoes, const std::vector<std::string>& AParametros);

// The readable text of a reply (an HTML error page, JSON): tags dropped,
// blanks collapsed, at most 300 characters.
std::string TextoLegivel(std::string_view texto);

class TVORuNFSeWebservice {
 public:
  // AOwner: the NFS-e component (its configuration, HTTP client, hooks and
  // provider); AMetodo names the saved files; AURL and AMethod (the HTTP
  // verb) are those of the exchange.
  TVORuNFSeWebservice(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL, const std::string& AMethod);
  virtual ~TVORuNFSeWebservice();
  TVORuNFSeWebservice(const TVORuNFSeWebservice&) = delete;
  TVORuNFSeWebservice& operator=(const TVORuNFSeWebservice&) = delete;

  const std::string& Prefixo() const { return FPrefixo; }
  void SetPrefixo(std::string valor) { FPrefixo = std::move(valor); }
  const std::string& Path() const { return FPath; }
  void SetPath(std::string valor) { FPath = std::move(valor); }
  const std::string& HtmlRetorno() const { return FHtmlRetorno; }
  const std::string& URL() const { return FPURL; }
  // Scheme and host of URL with the slash after the host.
  std::string BaseURL() const;
  // The municipality's namespace ending in "/" (the host some services build
  // their schema and security namespaces on); BaseURL() without one.
  std::string HospedeiroDoNameSpace() const;
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& Envio() const { return FPEnvio; }
  const std::string& Retorno() const { return FPRetorno; }
  // The reply taken out of the client, which is done with it (the
  // operation's response keeps it, without a copy of megabytes).
  std::string TomarRetorno() { return std::move(FPRetorno); }
  const std::string& Method() const { return FPMethod; }
  TMetodo Metodo() const { return FMetodo; }
  // The HTTP status of the exchange's reply; 0 before one.
  int32_t CodigoHttp() const { return FHttpResultCode; }
  // The request was handed to the transport (whatever came of it): a
  // failure before it (a refusal of the client, its certificate, its
  // envelope) sent nothing.
  bool Transmitido() const { return FTransmitido; }
  bool UseOuterXml() const { return FUseOuterXml; }
  void SetUseOuterXml(bool valor) { FUseOuterXml = valor; }

  // The dialect's table of services and the environment's table values
  // (SOAP action, namespaces) its marks take. Also sets UseOuterXml.
  void SetDialeto(const TDialetoWebNFSe* ADialeto, const TWebserviceInfo* AInfo);

  // The exchange template. A request that would carry an empty prefixed
  // namespace declaration (xmlns:p="", not well-formed under XML namespaces),
  // or whose message (FPMsgOrig) or message header put into it has its root
  // element in no namespace by an empty default declaration (xmlns=""), is
  // refused before it is saved or sent, whatever built it.
  std::string Executar(const std::string& ASoapAction, const std::string& AMsg, const std::string& ASoapHeader,
                       const std::vector<std::string>& AResponseTag, const std::vector<std::string>& ANameSpace);
  std::string Executar(const std::string& ASoapAction, const std::string& AMsg,
                       const std::vector<std::string>& AResponseTag, const std::vector<std::string>& ANameSpace);

  // The operations (ACabecalho: the dialect's message header, AMSG: the
  // prepared message); the result is the extracted reply.
  virtual std::string Recepcionar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLote(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSituacao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorRps(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorChave(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSePorFaixa(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoPrestado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarNFSeServicoTomado(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarLinkNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string Cancelar(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string SubstituirNFSe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string GerarToken(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string AbrirSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string FecharSessao(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string TesteEnvio(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string EnviarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarEvento(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarDFe(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarParam(const std::string& ACabecalho, const std::string& AMSG);
  virtual std::string ConsultarSeqRps(const std::string& ACabecalho, const std::string& AMSG);

 protected:
  // A log line to the component; shown to the user only through the
  // component's OnExibirMensagem hook (which hands it to the UI thread),
  // when the log handler did not take it, AExibir is set and
  // WebServices.Visualizar is on. Never opens a window itself.
  virtual void FazerLog(const std::string& AMsg, bool AExibir);
  virtual void GerarException(const std::string& AMsg, const std::exception* E = nullptr);
  // The content of the first "Body" element (any prefix, letter case
  // ignored); the whole text when there is none.
  virtual std::string ExtrairBody(const std::string& ARetorno);
  // Prefixo without blanks, "(", ")", ",", "-", "." and "/"; or, when empty,
  // the current time as "yyyymmddhhnnss".
  virtual std::string GerarPrefixoArquivo();
  virtual void SalvarEnvio(const std::string& AEnvelope, const std::string& AMensagem);
  virtual void SalvarRetornoSoap(const std::string& ARetorno);
  virtual void SalvarRetorno(const std::string& ARetorno);
  // "Authorization" with Emitente.WSChaveAutoriz when the provider asks
  // (UseAuthorizationHeader) and the dialect's table names none, then the
  // table's headers (TDialetoWebNFSe::CabecalhosHttp, marks replaced).
  virtual void DefinirCabecalhosHttp(THttpHeader& AHeaders);
  virtual std::string GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                    const std::string& ASoapHeader, const std::vector<std::string>& ANameSpace) = 0;
  virtual std::string ExtrairRetorno(const std::string& ARetorno, const std::vector<std::string>& AResponseTag);
  // ExtrairBody of the reply, then the dialect's clean-up steps.
  virtual std::string TratarXmlRetornado(const std::string& aXML);
  virtual void VerificarFalhaSoap(dfe::TVORuXmlDocument& ADoc);
  virtual void VerificarCertificado();
  virtual void Transmitir(const std::string& ASoapAction);
  virtual void EnviarHttp(int32_t& AHttpResultCode, int32_t& AInternalErrorCode);
  virtual void PrepararRequisicaoHttp();
  virtual void LevantarExcecaoHttp();

  // The "<codigo_html>" block of a reply, tags included, entities of "<",
  // ">" and '"' decoded; empty when there is none.
  std::string ExtrairCodigoHtml(const std::string& ARetorno);
  // Runs the table's operation; refuses an operation it does not list.
  std::string ExecutarServico(TMetodo AMetodo, const std::string& ACabecalho, const std::string& AMSG);
  // Runs one service the client gives (a table's service it changed, or one
  // it chose by the call), with the same embedding and marks.
  std::string ExecutarServico(const TServicoNFSe& AServico, const std::string& ACabecalho, const std::string& AMSG);
  // The HTTP client of the component, taken and cleared (the transports call it).
  dfe::TDFeSSLHttpClass& TomarHttpClient();
  // A mark-replaced text of the dialect (see TServicoNFSe).
  std::string Marcas(const std::string& texto) const;
  // The keys of the municipality table ("ProNameSpace" ...) that a namespace
  // declaration of the service (its Namespaces, Corpo or CabecalhoSoap:
  // xmlns="{NameSpace}...", xmlns:p="{XMLNameSpace}...") takes its value from
  // and that the table leaves empty for the environment in use.
  std::vector<std::string> NameSpacesAusentes(const TServicoNFSe& AServico) const;
  // Raises the refusal of a request that needs namespaces the table does
  // not give (AChaves) or would carry empty prefixed declarations
  // (ADeclaracoes), naming the values and the municipality.
  [[noreturn]] void RecusarNameSpaces(const std::vector<std::string>& AChaves,
                                      const std::vector<std::string>& ADeclaracoes) const;
  // Marks of a dialect's client class ("{nome}", value), replaced with the
  // standard ones: the client's properties a dialect's table names. A value
  // put in is not searched for marks again.
  virtual std::vector<std::pair<std::string, std::string>> MarcasDoCliente() const { return {}; }
  // The municipality parameters ("Params" of the table) the client builds a
  // namespace of (its marks' values) and that the table leaves empty for the
  // environment in use: while there is one, Executar refuses the request
  // before anything is saved or sent, naming them (TextoParametrosAusentes),
  // instead of sending a namespace made without them.
  virtual std::vector<std::string> ParametrosAusentes() const { return {}; }
  // The general record of the component's provider; nullptr without one.
  const TConfigGeral* ConfigProvedor() const;

  TVORuNFSe* FPDFeOwner;
  TConfiguracoesNFSe* FPConfiguracoes;
  dfe::TDFeSSLHttpClass* FPHttpClient = nullptr;
  std::string FPMethod;
  std::string FPFaultNode = "Fault";
  std::string FPFaultCodeNode = "faultcode";
  std::string FPFaultMsgNode = "faultstring";
  std::string FPURL;
  std::string FPMimeType;
  std::string FPEnvio;
  std::string FPRetorno;
  bool FUseOuterXml = true;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPMsgOrig;
  // The message header a table's service put into the request (ExecutarServico).
  std::string FPCabecalhoEnviado;
  int32_t FHttpResultCode = 0;
  const TDialetoWebNFSe* FDialeto = nullptr;
  const TWebserviceInfo* FInfo = nullptr;

 private:
  std::vector<std::pair<std::string, std::string>> ValoresDasMarcas() const;
  void SalvarTexto(const std::string& ANome, std::string AConteudo, bool AComoXml);

  TMetodo FMetodo;
  std::string FPrefixo;
  std::string FPath;
  std::string FHtmlRetorno;
  // The request carried the component's token ("{Token}").
  bool FUsouToken = false;
  bool FTransmitido = false;
  // The municipality table's values ("NameSpace" ...) a mark of this
  // client's requests took while the table left them empty.
  mutable std::vector<std::string> FValoresVaziosUsados;
};

}  // namespace nfse
