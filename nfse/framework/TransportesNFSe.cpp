/*
 * Builds the request body for each of the seven web-service formats, and CriarClienteNFSe picks
 * the class for a transport. Each GerarEnvelope turns the message into the body. The SOAP classes
 * wrap it with EnvelopeSoap, while the REST and multipart classes convert their finished body from
 * UTF-8 to Windows-1252 as the last step. The action travels as a SOAPAction header (SOAP 1.1,
 * NoSoap) or inside FPMimeType (SOAP 1.2). The multipart classes put their boundary into
 * FPMimeType when they are built, and Rest2 and Multi1 read the user and password from the
 * configuration through Credencial.
 */
#include "nfse/framework/TransportesNFSe.h"

#include <cstdio>

#include "nfse/framework/Multipart.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// Each entry of namespaces is copied into the start tag after a blank, so it must be a whole
// attribute: {"xmlns:ns=\"urn:x\""} gives <soapenv:Envelope xmlns:soapenv="..." xmlns:ns="urn:x">.
// An empty cabecalho gives the empty <soapenv:Header/>. The msg and the header go in unescaped, as
// XML that is already formed.
std::string EnvelopeSoap(std::string_view namespaceEnvelope, const std::string& msg, const std::string& cabecalho,
                         const std::vector<std::string>& namespaces) {
  std::string texto = "<soapenv:Envelope xmlns:soapenv=\"" + std::string(namespaceEnvelope) + "\"";
  for (const auto& ns : namespaces) texto += " " + ns;
  texto += ">";
  texto += cabecalho.empty() ? "<soapenv:Header/>" : "<soapenv:Header>" + cabecalho + "</soapenv:Header>";
  texto += "<soapenv:Body>" + msg + "</soapenv:Body></soapenv:Envelope>";
  return texto;
}

}  // namespace

std::string EscaparJson(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  platform::AppendJsonEscaped(out, texto);
  return out;
}

// ---- SOAP 1.1 ----------------------------------------------------------------------------

TVORuNFSeWebserviceSoap11::TVORuNFSeWebserviceSoap11(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                     const std::string& AMethod, const std::string& AMimeType)
    : TVORuNFSeWebservice(AOwner, AMetodo, AURL, AMethod) {
  FPMimeType = AMimeType;
}

std::string TVORuNFSeWebserviceSoap11::GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                     const std::string& ASoapHeader,
                                                     const std::vector<std::string>& ANameSpace) {
  const std::string envelope = EnvelopeSoap(kNameSpaceSoap11, AMsg, ASoapHeader, ANameSpace);
  // The header is set on the client that TomarHttpClient returns, so it is added only after that
  // call.
  TomarHttpClient().HeaderReq.AddHeader("SOAPAction", ASoapAction);
  return envelope;
}

// ---- SOAP 1.2 ----------------------------------------------------------------------------

TVORuNFSeWebserviceSoap12::TVORuNFSeWebserviceSoap12(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                     const std::string& AMethod, const std::string& AMimeType)
    : TVORuNFSeWebservice(AOwner, AMetodo, AURL, AMethod) {
  FPMimeType = AMimeType;
}

std::string TVORuNFSeWebserviceSoap12::GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                     const std::string& ASoapHeader,
                                                     const std::vector<std::string>& ANameSpace) {
  const std::string envelope = EnvelopeSoap(kNameSpaceSoap12, AMsg, ASoapHeader, ANameSpace);
  // FPMimeType is extended before TomarHttpClient is called, and this format sets no SOAPAction
  // header. For example, "application/soap+xml" with the action "urn:Op" becomes
  // application/soap+xml;action="urn:Op".
  FPMimeType += ";action=\"" + ASoapAction + "\"";
  TomarHttpClient();
  return envelope;
}

// ---- Plain -----------------------------------------------------------------------------------

TVORuNFSeWebserviceNoSoap::TVORuNFSeWebserviceNoSoap(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                     const std::string& AMethod, const std::string& AMimeType)
    : TVORuNFSeWebservice(AOwner, AMetodo, AURL, AMethod) {
  FPMimeType = AMimeType;
}

std::string TVORuNFSeWebserviceNoSoap::GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                     const std::string&, const std::vector<std::string>&) {
  // The body is the message unchanged, yet the SOAPAction header is still sent, as in SOAP 1.1.
  TomarHttpClient().HeaderReq.AddHeader("SOAPAction", ASoapAction);
  return AMsg;
}

std::string TVORuNFSeWebserviceNoSoap::ExtrairBody(const std::string& ARetorno) { return ARetorno; }

// ---- REST ------------------------------------------------------------------------------------

TVORuNFSeWebserviceRest::TVORuNFSeWebserviceRest(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                 const std::string& AMethod, const std::string& AMimeType)
    : TVORuNFSeWebserviceNoSoap(AOwner, AMetodo, AURL, AMethod, "application/xml") {
  // The base is built with "application/xml", and FPMimeType is then replaced by AMimeType, so the
  // caller's type is the one kept.
  FPMimeType = AMimeType;
}

std::string TVORuNFSeWebserviceRest::GerarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                   const std::vector<std::string>&) {
  TomarHttpClient();
  // The message is only converted to Windows-1252; the action, the SOAP header and the namespaces
  // are ignored.
  return platform::Utf8ToCp1252(AMsg);
}

TVORuNFSeWebserviceRest2::TVORuNFSeWebserviceRest2(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                   const std::string& AMethod, const std::string& AMimeType)
    : TVORuNFSeWebserviceNoSoap(AOwner, AMetodo, AURL, AMethod, "application/xml") {
  // As in Rest, the base's "application/xml" is overwritten, so the default "application/json" or
  // the caller's type is the one kept.
  FPMimeType = AMimeType;
}

namespace {

// The trimmed credential; an empty one is refused through the client's
// raise service (a log handler that takes the message lets it go on).
template <class Lancar>
std::string Credencial(const std::string& valor, const std::string& provedor, const char* propriedade,
                       Lancar lancar) {
  // Blanks around the stored value are dropped, so a value made only of blanks counts as empty.
  std::string v = platform::Trim(valor);
  // If lancar returns instead of throwing, the empty value is returned and the request is built
  // with it.
  if (v.empty())
    lancar("O provedor " + provedor + " necessita que a propriedade: Configuracoes.Geral.Emitente." + propriedade +
           " seja informada.");
  return v;
}

}  // namespace

std::string TVORuNFSeWebserviceRest2::GerarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                    const std::vector<std::string>&) {
  const auto& geral = FPConfiguracoes->Geral();
  auto lancar = [this](const std::string& m) { GerarException(m); };
  // The user is checked before the password, so when both are empty the WSUser message is raised
  // first.
  const std::string usuario = Credencial(geral.Emitente.WSUser, geral.xProvedor(), "WSUser", lancar);
  const std::string senha = Credencial(geral.Emitente.WSSenha, geral.xProvedor(), "WSSenha", lancar);
  // CR and LF are removed before escaping, so the "xml" member carries the document on one line
  // without \n or \r escapes; for example, "<a>\r\n<b/></a>" becomes "<a><b/></a>".
  const std::string xml = platform::ReplaceAll(platform::ReplaceAll(AMsg, "\n", ""), "\r", "");
  // The object is written by hand, with this member order and spacing. Every value is escaped, so
  // the password a"b is sent as "a\"b".
  const std::string corpo = "{\"xml\": \"" + EscaparJson(xml) + "\", \"usuario\": \"" + EscaparJson(usuario) +
                            "\", \"senha\": \"" + EscaparJson(senha) + "\"}";
  TomarHttpClient();
  // The conversion comes after escaping, so the JSON is built on the UTF-8 text and only the
  // finished body changes character set.
  return platform::Utf8ToCp1252(corpo);
}

// ---- Multipart -------------------------------------------------------------------------------

TVORuNFSeWebserviceMulti1::TVORuNFSeWebserviceMulti1(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                     const std::string& AMethod, const std::string&)
    : TVORuNFSeWebserviceNoSoap(AOwner, AMetodo, AURL, AMethod, "application/xml"),
      FPBound(HexAleatorio8() + "_Synapse_boundary") {
  // FPBound is set in the initialiser list before this body runs, so the content type already
  // holds the boundary. Both the base's "application/xml" and AMimeType are replaced.
  FPMimeType = TipoConteudoMultipart(FPBound);
}

std::string TVORuNFSeWebserviceMulti1::GerarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                     const std::vector<std::string>&) {
  const auto& geral = FPConfiguracoes->Geral();
  auto lancar = [this](const std::string& m) { GerarException(m); };
  const std::string usuario = Credencial(geral.Emitente.WSUser, geral.xProvedor(), "WSUser", lancar);
  const std::string senha = Credencial(geral.Emitente.WSSenha, geral.xProvedor(), "WSSenha", lancar);
  // The parts go in the order login, senha, f1. The file name joins GerarPrefixoArquivo and
  // FPArqEnv with a dash, so a prefix "123" and FPArqEnv "env" give "123-env.xml".
  const std::string corpo =
      CorpoMultipart(FPBound, {CampoMultipart("login", usuario), CampoMultipart("senha", senha),
                               ArquivoMultipart("f1", GerarPrefixoArquivo() + "-" + FPArqEnv + ".xml", "text/xml", AMsg)});
  TomarHttpClient();
  // The whole multipart body, including boundaries and part headers, is converted, so the user,
  // the password and the message are all sent in Windows-1252.
  return platform::Utf8ToCp1252(corpo);
}

TVORuNFSeWebserviceMulti2::TVORuNFSeWebserviceMulti2(TVORuNFSe* AOwner, TMetodo AMetodo, const std::string& AURL,
                                                     const std::string& AMethod, const std::string&)
    : TVORuNFSeWebserviceNoSoap(AOwner, AMetodo, AURL, AMethod, "application/xml"),
      FPBound("----=_Part_3_" + HexAleatorio8()) {
  FPMimeType = TipoConteudoMultipart(FPBound);
}

std::string TVORuNFSeWebserviceMulti2::GerarEnvelope(const std::string& AMsg, const std::string&, const std::string&,
                                                     const std::vector<std::string>&) {
  const std::string nome = GerarPrefixoArquivo() + "-" + FPArqEnv + ".xml";
  // The single part's header lines are written out here. The file name appears unquoted in
  // Content-Type and quoted through EntreAspas in Content-Disposition, and charset=Cp1252 matches
  // the conversion of the body below.
  const std::string corpo = CorpoMultipart(
      FPBound, {{{"Content-Type: text/xml; charset=Cp1252; name=" + nome, "Content-Transfer-Encoding: binary",
                  "Content-Disposition: form-data; name=" + EntreAspas(nome) + "; filename=" + EntreAspas(nome)},
                 AMsg}});
  TomarHttpClient();
  return platform::Utf8ToCp1252(corpo);
}

// ---- Factory -----------------------------------------------------------------------------------

std::unique_ptr<TVORuNFSeWebservice> CriarClienteNFSe(TTransporteNFSe ATransporte, TVORuNFSe* AOwner,
                                                      TMetodo AMetodo, const std::string& AURL,
                                                      const std::string& AMethod, const std::string& AMimeType) {
  // Each listed transport maps to one class, and all of them receive the same five arguments.
  switch (ATransporte) {
    case TTransporteNFSe::Soap11:
      return std::make_unique<TVORuNFSeWebserviceSoap11>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::Soap12:
      return std::make_unique<TVORuNFSeWebserviceSoap12>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::NoSoap:
      return std::make_unique<TVORuNFSeWebserviceNoSoap>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::Rest:
      return std::make_unique<TVORuNFSeWebserviceRest>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::Rest2:
      return std::make_unique<TVORuNFSeWebserviceRest2>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::Multi1:
      return std::make_unique<TVORuNFSeWebserviceMulti1>(AOwner, AMetodo, AURL, AMethod, AMimeType);
    case TTransporteNFSe::Multi2:
      return std::make_unique<TVORuNFSeWebserviceMulti2>(AOwner, AMetodo, AURL, AMethod, AMimeType);
  }
  // This is reached only for a value outside the listed cases, so a caller gets a null pointer and
  // must check it.
  return nullptr;
}

}  // namespace nfse
