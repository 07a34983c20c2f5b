/*
 * Builds the AEG 2.02 dialect and its two overrides. Every operation uses one RPC body, with the
 * service namespace, a "#" and the operation as the action. After the base validation,
 * ValidarSchema rebuilds the outgoing message under the root it is sent with, appending a block
 * built from the issuer's configured keys. LerMensagensRetorno turns each "Resultado" of the reply
 * into one error row.
 */
#include "nfse/providers/abrasf2/AEG.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Elemento;
using mensagem::Escapar;

constexpr const char* kServicoAEG = "urn:uWSPortalInteg-IWSPortalInteg";

TServicoNFSe OperacaoAEG(const TOperacaoABRASF& o) {
  // For an operation named Op the action is "urn:uWSPortalInteg-IWSPortalInteg#Op"; the answer is
  // looked up under "return", then "DocumentElement", for every operation.
  return {.Acao = std::string(kServicoAEG) + "#" + o.Operacao,
          .Corpo = "<urn:" + o.Operacao + " xmlns:urn=\"" + kServicoAEG + "\"><nfseDadosMsg>{dados}</nfseDadosMsg></urn:" +
                   o.Operacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", "DocumentElement"}};
}

// The element a message is re-rooted in, and the element of the message
// its content is taken from (the range consult's message is written as
// "ConsultarNfseFaixaEnvio" and sent as "ConsultarNfsePorFaixaEnvio").
struct TRaiz {
  const char* Nome;
  const char* Origem;
};

// Any method not listed gives no root, and ValidarSchema then sends the message as the base step
// left it.
std::optional<TRaiz> RaizDaOperacao(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return TRaiz{"EnviarLoteRpsEnvio", "EnviarLoteRpsEnvio"};
    case TMetodo::tmRecepcionarSincrono: return TRaiz{"EnviarLoteRpsSincronoEnvio", "EnviarLoteRpsSincronoEnvio"};
    case TMetodo::tmConsultarLote: return TRaiz{"ConsultarLoteRpsEnvio", "ConsultarLoteRpsEnvio"};
    case TMetodo::tmConsultarNFSePorRps: return TRaiz{"ConsultarNfseRpsEnvio", "ConsultarNfseRpsEnvio"};
    case TMetodo::tmConsultarNFSePorFaixa: return TRaiz{"ConsultarNfsePorFaixaEnvio", "ConsultarNfseFaixaEnvio"};
    case TMetodo::tmConsultarNFSeServicoPrestado:
      return TRaiz{"ConsultarNfseServicoPrestadoEnvio", "ConsultarNfseServicoPrestadoEnvio"};
    case TMetodo::tmConsultarNFSeServicoTomado:
      return TRaiz{"ConsultarNfseServicoTomadoEnvio", "ConsultarNfseServicoTomadoEnvio"};
    case TMetodo::tmCancelarNFSe: return TRaiz{"CancelarNfseEnvio", "CancelarNfseEnvio"};
    case TMetodo::tmGerar: return TRaiz{"GerarNfseEnvio", "GerarNfseEnvio"};
    case TMetodo::tmSubstituirNFSe: return TRaiz{"SubstituirNfseEnvio", "SubstituirNfseEnvio"};
    default: return std::nullopt;
  }
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderAEG202::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoAEG)},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAcesso = true, .RequerChaveAutorizacao = true},
      .GerarNSLoteRps = true,
  };
  return d;
}

void TVORuNFSeProviderAEG202::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The base step runs first, on the message as written; the re-rooting below works on what it
  // leaves in ArquivoEnvio.
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
  const std::optional<TRaiz> raiz = RaizDaOperacao(AMetodo);
  if (!raiz) return;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  const std::string seguranca = Elemento("Seguranca", Elemento("ChaveAcesso", Escapar(e.WSChaveAcesso)) +
                                                          Elemento("ChaveAutorizacao", Escapar(e.WSChaveAutoriz)));
  // VersaoMetodo carries the root the message is sent under, so the range consult names
  // "ConsultarNfsePorFaixaEnvio" here.
  const std::string metodo =
      Elemento("MetodoInfo", seguranca + Elemento("Versao", Elemento("VersaoNumero", "2.02") +
                                                               Elemento("VersaoMetodo", raiz->Nome)));
  // The content is taken from the root the writer used; for the range consult,
  // "ConsultarNfseFaixaEnvio" is read and its content goes under "ConsultarNfsePorFaixaEnvio".
  const std::string conteudo = ExtrairTagXml(Response.ArquivoEnvio, raiz->Origem, false, true);
  // MetodoInfo follows the content, and the new root declares the ABRASF 2 namespace as the
  // default.
  Response.ArquivoEnvio = "<" + std::string(raiz->Nome) + " xmlns=\"" + kNameSpaceABRASFv2 + "\">" + conteudo + metodo +
                          "</" + raiz->Nome + ">";
}

void TVORuNFSeProviderAEG202::LerMensagensRetorno(TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string&, const std::string&) {
  // A null root adds no rows and leaves Response untouched.
  if (!ARootNode) return;
  // One error row is added per "Resultado" found, matched in any namespace.
  for (TVORuXmlNode* resultado : ARootNode->Childrens().FindAllAnyNs("Resultado")) {
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = mensagem::Texto(resultado, "ResultadoCodigo");
    item.Descricao = mensagem::Texto(resultado, "ResultadoErro");
  }
}

}  // namespace nfse
