/*
 * Builds the Asten 2.02 dialect and its message generators. Most overrides let the ABRASF 2 base
 * write the message first and then splice the Token element into the finished text. The
 * cancellation message is written whole here instead. The service namespace with a trailing slash
 * serves as both the SOAP action prefix and the namespace of the request element. Token() reads
 * the authorization key from the configuration on every call, so a changed key applies to the next
 * message.
 */
#include "nfse/providers/abrasf2/Asten.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

using mensagem::Elemento;
using mensagem::Escapar;

// The ABRASF service namespace as this service writes it (with its slash).
const std::string kServicoAsten = std::string(kServicoABRASFv2) + "/";

TServicoNFSe OperacaoAsten(const TOperacaoABRASF& o) {
  // Example: the operation "GerarNfse" gets the action kServicoAsten + "GerarNfse" and a
  // "nfse:GerarNfse" element. The answer is read along "return", "outputXML", then the operation's
  // answer element.
  return {.Acao = kServicoAsten + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao, {.Prefixo = "nfse:",
                                                    .Atributos = " xmlns:nfse=\"" + kServicoAsten + "\"",
                                                    .Envoltorio = "parameters"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", "outputXML", o.Resposta}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderAsten202::Dialeto() const {
  // No Schema is given, so it keeps its default value. HTTP uses no client certificate, but
  // RequerCertificado and the Assinar list still need one to sign.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoAsten),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerChaveAutorizacao = true},
  };
  return d;
}

std::string TVORuNFSeProviderAsten202::Token() const {
  return Elemento("Token", Escapar(Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz));
}

void TVORuNFSeProviderAsten202::TokenNoPrestador(TNFSeWebserviceResponse& Response) const {
  Response.ArquivoEnvio = InserirAntes(Response.ArquivoEnvio, "</Prestador>", Token());
}

// A single RPS (also of a test send) goes bare in its element; a batch is
// the base's with the token after the issuer's identification.
void TVORuNFSeProviderAsten202::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  // When EmitirSemLote reports that it handled the message, the method returns early and no token
  // is added.
  if (EmitirSemLote(Response, P)) return;
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosEmitir(Response, P);
  // This anchor carries the prefix P.Prefixo2. With the prefix "nfse:" the token goes before
  // "<nfse:QuantidadeRps>", while the consults anchor on an unprefixed "</Prestador>".
  Response.ArquivoEnvio = InserirAntes(Response.ArquivoEnvio, "<" + P.Prefixo2 + "QuantidadeRps>", Token());
}

void TVORuNFSeProviderAsten202::GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response,
                                                             TNFSeParamsResponse& P) {
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosConsultaLoteRps(Response, P);
  // The token can only be placed once the base has written the full consult text.
  TokenNoPrestador(Response);
}

void TVORuNFSeProviderAsten202::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                TNFSeParamsResponse& P) {
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosConsultaNFSeporRps(Response, P);
  TokenNoPrestador(Response);
}

void TVORuNFSeProviderAsten202::GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response,
                                                                  TNFSeParamsResponse& P) {
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosConsultaNFSePorFaixa(Response, P);
  TokenNoPrestador(Response);
}

void TVORuNFSeProviderAsten202::GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                                         TNFSeParamsResponse& P) {
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosConsultaNFSeServicoPrestado(Response, P);
  TokenNoPrestador(Response);
}

// The consultant ("Consulente") carries no token; the provider filter does.
void TVORuNFSeProviderAsten202::GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                                       TNFSeParamsResponse& P) {
  TVORuNFSeProviderDialetoABRASFv2::GerarMsgDadosConsultaNFSeServicoTomado(Response, P);
  TokenNoPrestador(Response);
}

// The identification of the note holds the token and the configured
// municipality; the request carries no namespace of the cancellation.
void TVORuNFSeProviderAsten202::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  // The cancellation does not go through the base at all.
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& geral = Owner().Configuracoes().Geral();
  // Inside IdentificacaoNfse the order is Numero, P.Serie, CpfCnpj, InscricaoMunicipal, Token,
  // CodigoMunicipio, then P.CodigoVerificacao. P.Serie and P.CodigoVerificacao are ready-made
  // fragments appended as they are, so an empty one simply drops out.
  const std::string identificacao =
      Elemento("Numero", Escapar(c.NumeroNFSe)) + P.Serie +
      Elemento("CpfCnpj", GerarTagCpfCnpj(geral.Emitente.CNPJ, "")) +
      GerarTagInscMunicipal(Escapar(geral.Emitente.InscMun), "") + Token() +
      Elemento("CodigoMunicipio", std::to_string(geral.CodigoMunicipio())) + P.CodigoVerificacao;
  // P.NameSpace and P.IdAttr are glued straight after the element names, and P.Motivo after
  // CodigoCancelamento. Each must already be a well-formed fragment with its own leading space
  // where it needs one.
  Response.ArquivoEnvio =
      "<CancelarNfseEnvio" + P.NameSpace + "><Pedido><InfPedidoCancelamento" + P.IdAttr + ">" +
      Elemento("IdentificacaoNfse", identificacao) + Elemento("CodigoCancelamento", Escapar(c.CodCancelamento)) +
      P.Motivo + "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
}

}  // namespace nfse
