/*
 * Builds the Adm 2.01 dialect. OperacaoAdm shapes each ABRASF 2 operation, with special names for
 * the RPS and range consults. ValidarSchema runs the base validation and then requires the
 * issuer's user, access key and authorization key. It splices them as text into
 * Response.ArquivoEnvio at an anchor that AncoraCredenciais picks per operation. Batch sends also
 * get a fixed "<Resposta>1</Resposta>" element.
 */
#include "nfse/providers/abrasf2/Adm.h"

#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The consult by RPS is "ConsultarNfseRpsRequest"; it and the range consult
// answer in "…PorRpsResposta" and "…PorFaixaResposta".
TServicoNFSe OperacaoAdm(const TOperacaoABRASF& o) {
  std::string requisicao = o.Operacao + "Request";
  std::string resposta = o.Resposta;
  // The RPS consult renames both the request element and the answer. The range consult keeps the
  // generic request name and changes only the answer element.
  if (o.Metodo == TMetodo::tmConsultarNFSePorRps) {
    requisicao = "ConsultarNfseRpsRequest";
    resposta = "ConsultarNfsePorRpsResposta";
  } else if (o.Metodo == TMetodo::tmConsultarNFSePorFaixa) {
    resposta = "ConsultarNfsePorFaixaResposta";
  }
  // The action is empty. The result element is built from the operation name: an operation "X" is
  // read under "XResult", then under the answer element chosen above.
  return {.Acao = "",
          .Corpo = CorpoCabecalhoDados(requisicao, {.Prefixo = "nfse:", .Atributos = " xmlns:nfse=\"{NameSpace}\""}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {o.Operacao + "Result", resposta}};
}

// Where the credentials go in the message of an operation; empty: nowhere.
std::string_view AncoraCredenciais(TMetodo AMetodo) {
  // Batch sends take the credentials before the RPS count, the consults at the close of the
  // provider block, and the cancellation before the municipality code. Any other method gets an
  // empty anchor and no insertion, but ValidarSchema still requires the credentials for it.
  switch (AMetodo) {
    case TMetodo::tmRecepcionar:
    case TMetodo::tmRecepcionarSincrono: return "<QuantidadeRps>";
    case TMetodo::tmConsultarLote:
    case TMetodo::tmConsultarNFSePorRps:
    case TMetodo::tmConsultarNFSePorFaixa:
    case TMetodo::tmConsultarNFSeServicoPrestado:
    case TMetodo::tmConsultarNFSeServicoTomado: return "</Prestador>";
    case TMetodo::tmCancelarNFSe: return "<CodigoMunicipio>";
    default: return {};
  }
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderAdm201::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "nfse_v201.xsd",
                       .VersaoDados = "2.01",
                       .VersaoAtrib = "1.00",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoAdm)},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true,
                                            .RequerLogin = true,
                                            .RequerChaveAcesso = true,
                                            .RequerChaveAutorizacao = true},
      // The messages' namespace (and the header's) is the municipality
      // table's "XMLNameSpace", as the request's "nfse" namespace is its
      // "NameSpace".
      .XMLNameSpaceDaTabela = true,
  };
  return d;
}

void TVORuNFSeProviderAdm201::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The credential checks run whatever the base validation reported, because nothing here inspects
  // its result.
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // The keys are checked in the order user, access key, authorization key. Only the first missing
  // one is reported, and the message is then left untouched.
  if (e.WSUser.empty()) {
    Response.Erros.NovoCodigo("X119");
    return;
  }
  if (e.WSChaveAcesso.empty()) {
    Response.Erros.NovoCodigo("X124");
    return;
  }
  if (e.WSChaveAutoriz.empty()) {
    Response.Erros.NovoCodigo("X125");
    return;
  }
  using mensagem::Elemento;
  using mensagem::Escapar;
  // Each value is escaped before it goes into its element. The order is Key, Auth, RequestId, and
  // RequestId carries the user, not a generated id.
  const std::string credenciais = Elemento("Key", Escapar(e.WSChaveAcesso)) +
                                  Elemento("Auth", Escapar(e.WSChaveAutoriz)) +
                                  Elemento("RequestId", Escapar(e.WSUser));
  std::string& envio = Response.ArquivoEnvio;
  // An empty anchor skips the insertion entirely.
  if (const std::string_view ancora = AncoraCredenciais(AMetodo); !ancora.empty())
    envio = InserirAntes(envio, ancora, credenciais);
  // This runs after the credentials were put before "<QuantidadeRps>", so a batch gets both
  // insertions.
  if (AMetodo == TMetodo::tmRecepcionar || AMetodo == TMetodo::tmRecepcionarSincrono)
    envio = InserirAntes(envio, "<ListaRps>", "<Resposta>1</Resposta>");
}

}  // namespace nfse
