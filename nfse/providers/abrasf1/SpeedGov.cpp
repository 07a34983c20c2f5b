/*
 * Builds the SpeedGov dialect of ABRASF 1.00. Each message root and the typed RPS get a namespace
 * of their own under the provider's host, and each method has its own schema file. A fixed header
 * declares version 1. ServicoSpeedGov puts the escaped header and message into "header" and
 * "parameters" of an element in the ABRASF v1 namespace and reads the answer under "return".
 */
#include "nfse/providers/abrasf1/SpeedGov.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// Joins the provider's host with a schema path, so "/tipos_v1.xsd" gives the host followed by
// "/tipos_v1.xsd".
std::string NameSpaceSpeedGov(const char* caminho) {
  return std::string(TVORuNFSeProviderSpeedGov::kNameSpaceSpeedGov) + caminho;
}

// The operation element itself sits in the ABRASF v1 namespace, not in SpeedGov's. The answer is
// searched first under "return" and then under the response element.
TServicoNFSe ServicoSpeedGov(const TOperacaoABRASF& o) {
  // The batch's answer is named after its operation.
  const std::string resposta = o.Metodo == TMetodo::tmRecepcionar ? "RecepcionarLoteRpsResposta" : o.Resposta;
  return {.Corpo = "<nfse:" + o.Operacao +
                   "><header>{cabecalho}</header><parameters>{dados}</parameters></nfse:" + o.Operacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(TVORuNFSeProviderABRASFv1::kNameSpaceABRASFv1) + "\""}};
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderSpeedGov::Dialeto() const {
  // Built once and shared. The per-method Schemas list names the file for each message. The
  // Elementos list gives the RPS the "tipos" namespace and gives each message root the namespace
  // of its own schema. "p" prefixes the messages and "p1" the typed elements. The cleanups decode
  // entities before removing the declaration and the prefixes.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Schema = std::string(kSchemaNaoOferecido),
                       .Prefixo = "p",
                       .PrefixoTS = "p1",
                       .UseCertificateHTTP = false,
                       .Schemas = {{TMetodo::tmRecepcionar, "enviar_lote_rps_envio_v1.xsd"},
                                   {TMetodo::tmConsultarSituacao, "consultar_situacao_lote_rps_envio_v1.xsd"},
                                   {TMetodo::tmConsultarLote, "consultar_lote_rps_envio_v1.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "consultar_nfse_rps_envio_v1.xsd"},
                                   {TMetodo::tmConsultarNFSe, "consultar_nfse_envio_v1.xsd"},
                                   {TMetodo::tmCancelarNFSe, "cancelar_nfse_envio_v1.xsd"}},
                       .Cabecalho = "<p:cabecalho versao=\"1\" xmlns:p=\"" + NameSpaceSpeedGov("/cabecalho_v1.xsd") +
                                    "\"><versaoDados>1</versaoDados></p:cabecalho>"},
      .Web = {.Servicos = BindingABRASFv1(&ServicoSpeedGov),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml,
                           &limpeza::RetirarPrefixosPadrao}},
      .Elementos = {{.Elemento = &TConfigMsgDados::XmlRps, .xmlns = NameSpaceSpeedGov("/tipos_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::LoteRps, .xmlns = NameSpaceSpeedGov("/enviar_lote_rps_envio_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarSituacao,
                     .xmlns = NameSpaceSpeedGov("/consultar_situacao_lote_rps_envio_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarLote,
                     .xmlns = NameSpaceSpeedGov("/consultar_lote_rps_envio_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSeRps,
                     .xmlns = NameSpaceSpeedGov("/consultar_nfse_rps_envio_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSe, .xmlns = NameSpaceSpeedGov("/consultar_nfse_envio_v1.xsd")},
                    {.Elemento = &TConfigMsgDados::CancelarNFSe, .xmlns = NameSpaceSpeedGov("/cancelar_nfse_envio_v1.xsd")}},
  };
  return d;
}

}  // namespace nfse
