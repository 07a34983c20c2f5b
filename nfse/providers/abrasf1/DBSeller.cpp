/*
 * Builds the DBSeller dialect tables for the ABRASF 1.00 and 2.04 layouts, plus the SOAP client
 * that declares the "e" namespace according to the environment. Each Dialeto method returns a
 * function-local static that is built on its first call. Both tables share one body template
 * (ServicoDBSeller) and one list of reply cleanups; they differ in how the message is embedded and
 * in where "e" is declared. On both layouts, the message reading first looks for the message list
 * and otherwise falls back to the service's own failure element. The 2.04 consult of services
 * provided writes its request by hand from the emitter's data and the base's criteria.
 */
#include "nfse/providers/abrasf1/DBSeller.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using namespace limpeza;
using dfe::TVORuXmlNode;

// Entity decoding comes first in this list, ahead of the declaration removal and the prefix
// stripping. The list is shared by both tables, so a change here reaches 1.00, Contass (which
// inherits the 1.00 Dialeto) and 2.04 alike.
const std::vector<TLimpezaRetorno> kLimpezasDBSeller{&DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                                                     &RetirarPrefixosPadrao};

// "<e:<op>><xml>message</xml></e:<op>>", the answer at "return" and, below
// it, at the operation's answer element when the service wraps it there.
TServicoNFSe ServicoDBSeller(const TOperacaoABRASF& o, TEmbutirMensagem AEmbutir,
                             std::vector<std::string> ANamespaces) {
  // For an operation "ConsultarNfse" the body becomes
  // "<e:ConsultarNfse><xml>{dados}</xml></e:ConsultarNfse>", and the reply is looked up at
  // "return" and then at o.Resposta. ANamespaces is moved into the service, so the lambdas'
  // temporary lists are consumed.
  return TServicoNFSe{.Acao = "",
                      .Corpo = "<e:" + o.Operacao + "><xml>{dados}</xml></e:" + o.Operacao + ">",
                      .Embutir = AEmbutir,
                      .CaminhoResposta = {"return", o.Resposta},
                      .Namespaces = std::move(ANamespaces)};
}

// The service's failure answer: one error row with its code and text, none
// when the text is empty.
void LerErroWebService(const TVORuXmlNode* R, TNFSeWebserviceResponse& Response) {
  // The code and the text are both read from this one element.
  const TVORuXmlNode* erro = mensagem::Filho(R, "ErroWebServiceResposta");
  const std::string texto = mensagem::Texto(erro, "MensagemErro");
  // A reply with no message list and no failure text adds no error row at all.
  if (texto.empty()) return;
  TNFSeEventoCollectionItem& item = Response.Erros.New();
  item.Codigo = mensagem::Texto(erro, "CodigoErro");
  item.Descricao = texto;
}

}  // namespace

// ---- 1.00 and Contass -------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceDBSeller::Namespace() const {
  // The slash is added only when it is missing, so a base ending in "/" and one without it both
  // give ".../webservice/index/...".
  std::string base = BaseURL();
  if (!base.empty() && base.back() != '/') base += '/';
  // Only AmbienteCodigo 1 counts as production; any other value selects "homologacao".
  const bool producao = FPConfiguracoes->WebServices().AmbienteCodigo() == 1;
  return "xmlns:e=\"" + base + "webservice/index/" + (producao ? "producao" : "homologacao") + "\"";
}

std::string TVORuNFSeWebserviceDBSeller::GerarEnvelope(const std::string& AMsg, const std::string& ASoapAction,
                                                       const std::string& ASoapHeader,
                                                       const std::vector<std::string>& ANameSpace) {
  // The caller's list is copied, so the table's declarations stay untouched while "e" is appended
  // for this envelope only.
  std::vector<std::string> namespaces = ANameSpace;
  namespaces.push_back(Namespace());
  return TVORuNFSeWebserviceSoap11::GerarEnvelope(AMsg, ASoapAction, ASoapHeader, namespaces);
}

const TDialetoABRASFv1& TVORuNFSeProviderDBSeller::Dialeto() const {
  // Identificador is empty and IncluirURI is false, so no identifier attribute is written and
  // signing names no URI. The "e" namespace list is empty here because GerarEnvelope adds it.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "", .IncluirURI = false},
      .Web = {.Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) { return ServicoDBSeller(o, TEmbutirMensagem::emCDATA, {}); }),
              .Limpezas = kLimpezasDBSeller},
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

void TVORuNFSeProviderDBSeller::LerMensagensRetorno(const TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                                                    const std::string& L, const std::string& M) {
  // The presence of the list named L decides the path: the base's reading when it exists, the
  // "ErroWebServiceResposta" fallback when it does not.
  if (mensagem::Filho(R, L))
    TVORuNFSeProviderDialetoABRASFv1::LerMensagensRetorno(R, Response, L, M);
  else
    LerErroWebService(R, Response);
}

// ---- 2.04 -------------------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderDBSeller204::Dialeto() const {
  // The ABRASF 2 messages are written at version 2.04 under the ABRASF 1 namespace. An empty
  // AtribVerLote leaves the batch without a version attribute.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = TVORuNFSeProviderABRASFv1::kNameSpaceABRASFv1,
                       .VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .AtribVerLote = "",
                       .Identificador = ""},
      .Web = {.Servicos = BindingABRASFv2([](const TOperacaoABRASF& o) {
                // The "e" prefix is declared from the table's "{NameSpace}" placeholder, because
                // the 2.04 client has no Namespace of its own.
                return ServicoDBSeller(o, TEmbutirMensagem::emTexto, {"xmlns:e=\"{NameSpace}\""});
              }),
              .Limpezas = kLimpezasDBSeller},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

void TVORuNFSeProviderDBSeller204::LerMensagensRetorno(TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                                       const std::string& AListTag, const std::string& AMessageTag) {
  // Same choice as the 1.00 reading, but made on the mutable root node that the ABRASF 2 base
  // expects.
  if (mensagem::Filho(ARootNode, AListTag))
    TVORuNFSeProviderDialetoABRASFv2::LerMensagensRetorno(ARootNode, Response, AListTag, AMessageTag);
  else
    LerErroWebService(ARootNode, Response);
}

void TVORuNFSeProviderDBSeller204::GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                                            TNFSeParamsResponse& P) {
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // With an empty P.Prefixo the root is plain "ConsultarNfseServicoPrestadoEnvio". The inner
  // "ConsultarNfseEnvio" never takes the prefix or a namespace.
  const std::string raiz = P.Prefixo + "ConsultarNfseServicoPrestadoEnvio";
  // ArquivoEnvio is replaced entirely. "Prestador" is built from the emitter's CNPJ and municipal
  // registration, and P.Xml (the base's criteria) follows it.
  Response.ArquivoEnvio = "<" + raiz + P.NameSpace + "><ConsultarNfseEnvio>" +
                          BlocoParte("Prestador", emitente.CNPJ, emitente.InscMun, P) + P.Xml +
                          "</ConsultarNfseEnvio></" + raiz + ">";
}

}  // namespace nfse
