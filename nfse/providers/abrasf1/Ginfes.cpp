/*
 * Builds the Ginfes tables for the v03 schemas. DialetoGinfesV03 takes the cancellation's
 * namespace path and schema file; DialetoGinfes extends it once with the range consult's schema,
 * the binding, the reply cleanups and the signing list. The cancellation is special in several
 * places. Its message is prepared with both prefixes cleared for the duration of the base's step,
 * its element relies on the envelope for "ns1", and GerarMsgDadosCancelaNFSe writes its request by
 * hand.
 */
#include "nfse/providers/abrasf1/Ginfes.h"

#include <cstdio>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;

// The host of the provider's schemas. The service's namespace ("ns1") is
// the municipality table's "NameSpace" of the environment in use.
constexpr const char* kHostSchemas = "http://www.ginfes.com.br";

// The caller supplies the leading slash; NoHost("/tipos_v03.xsd") is kHostSchemas followed
// directly by that path.
std::string NoHost(const std::string& caminho) { return kHostSchemas + caminho; }

// The service answers the consult by RPS in "ConsultarNfseResposta": named
// as the reading expects when the reply is that consult's.
std::string RespostaDaConsultaPorRps(std::string_view texto) {
  // Only a reply holding the by-RPS response element is rewritten. Every other reply passes
  // unchanged, so the consult by number keeps "ConsultarNfseResposta".
  if (texto.find("ns1:ConsultarNfsePorRpsV3Response") == std::string_view::npos) return std::string(texto);
  return SubstituirTodos(texto, "ns3:ConsultarNfseResposta", "ns3:ConsultarNfseRpsResposta");
}

const TDialetoABRASFv1& DialetoGinfes() {
  static const TDialetoABRASFv1 d = [] {
    // The two arguments differ in form: a path with a leading slash for the namespace, and a bare
    // file name for the schema.
    TDialetoABRASFv1 r =
        DialetoGinfesV03("/servico_cancelar_nfse_envio_v03.xsd", "servico_cancelar_nfse_envio_v03.xsd");
    // The range consult is given the same schema file as the consult of notes.
    r.Configuracao.Schemas.emplace_back(TMetodo::tmConsultarNFSePorFaixa, "servico_consultar_nfse_envio_v03.xsd");
    r.Web.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
      const std::string elemento = "ns1:" + o.Operacao + "V3";
      // The cancellation's element declares nothing: its namespace goes on
      // the envelope.
      const bool cancelamento = o.Metodo == TMetodo::tmCancelarNFSe;
      return TServicoNFSe{.Acao = "",
                          .Corpo = "<" + elemento + (cancelamento ? "" : " xmlns:ns1=\"{NameSpace}\"") +
                                   "><arg0>{cabecalho}</arg0><arg1>{dados}</arg1></" + elemento + ">",
                          .Embutir = TEmbutirMensagem::emTexto,
                          .CaminhoResposta = {"return", o.Resposta},
                          .Namespaces = cancelamento ? std::vector<std::string>{"xmlns:ns1=\"{NameSpace}\""}
                                                     : std::vector<std::string>{}};
    });
    // The rename searches for names still carrying "ns1:" and "ns3:", so it has to stay ahead of
    // RetirarPrefixosPadrao in this list.
    r.Web.Limpezas = {&DecodificarRetirarQuebras, &RemoverDeclaracaoXml,
                      &RespostaDaConsultaPorRps, &RetirarPrefixosPadrao};
    r.Assinar = {&TConfigAssinar::LoteRps,       &TConfigAssinar::ConsultarSituacao,
                 &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                 &TConfigAssinar::ConsultarNFSe, &TConfigAssinar::ConsultarNFSePorFaixa,
                 &TConfigAssinar::CancelarNFSe};
    // The line break is the two characters backslash and "n". ValidarSchemas is false, so the
    // listed schemas are not checked before sending.
    r.QuebradeLinha = "\\n";
    r.ValidarSchemas = false;
    return r;
  }();
  return d;
}

}  // namespace

TDialetoABRASFv1 DialetoGinfesV03(const std::string& ACaminhoCancelamento, const std::string& ASchemaCancelamento) {
  using enum TMetodo;
  // Messages take the prefix "ns3" and types the prefix "ns4". Each message element gets its own
  // namespace under the schema host, and the header is fixed at version 3.
  return TDialetoABRASFv1{
      .Configuracao = {.Schema = std::string(kSchemaNaoOferecido),
                       .Prefixo = "ns3",
                       .PrefixoTS = "ns4",
                       .Schemas = {{tmRecepcionar, "servico_enviar_lote_rps_envio_v03.xsd"},
                                   {tmConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v03.xsd"},
                                   {tmConsultarLote, "servico_consultar_lote_rps_envio_v03.xsd"},
                                   {tmConsultarNFSePorRps, "servico_consultar_nfse_rps_envio_v03.xsd"},
                                   {tmConsultarNFSe, "servico_consultar_nfse_envio_v03.xsd"},
                                   {tmCancelarNFSe, ASchemaCancelamento}},
                       .Cabecalho = "<ns2:cabecalho versao=\"3\" xmlns:ns2=\"" + NoHost("/cabecalho_v03.xsd") +
                                    "\"><versaoDados>3</versaoDados></ns2:cabecalho>"},
      .Elementos = {{.Elemento = &TConfigMsgDados::XmlRps, .xmlns = NoHost("/tipos_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::LoteRps, .xmlns = NoHost("/servico_enviar_lote_rps_envio_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarSituacao,
                     .xmlns = NoHost("/servico_consultar_situacao_lote_rps_envio_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarLote,
                     .xmlns = NoHost("/servico_consultar_lote_rps_envio_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSeRps,
                     .xmlns = NoHost("/servico_consultar_nfse_rps_envio_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::ConsultarNFSe,
                     .xmlns = NoHost("/servico_consultar_nfse_envio_v03.xsd")},
                    // The consult by period is signed with the range consult's names.
                    {.Elemento = &TConfigMsgDados::ConsultarNFSePorFaixa,
                     .xmlns = NoHost("/servico_consultar_nfse_envio_v03.xsd")},
                    {.Elemento = &TConfigMsgDados::CancelarNFSe, .xmlns = NoHost(ACaminhoCancelamento)}},
  };
}

const TDialetoABRASFv1& TVORuNFSeProviderGinfes::Dialeto() const { return DialetoGinfes(); }

std::string TVORuNFSeProviderGinfes::GerarIdCancelamento(const std::string&, const std::string&, const std::string&) {
  // An empty identifier leaves the cancellation request without an Id.
  return {};
}

void TVORuNFSeProviderGinfes::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  TConfigMsgDados& m = ConfigMsgDados();
  // The prefixes are saved and cleared only for the base's preparation, then put back, so other
  // operations keep "ns3" and "ns4".
  const std::string prefixo = m.Prefixo, prefixoTS = m.PrefixoTS;
  m.Prefixo.clear();
  m.PrefixoTS.clear();
  TVORuNFSeProviderComClasses::PrepararCancelaNFSe(Response);
  m.Prefixo = prefixo;
  m.PrefixoTS = prefixoTS;
}

void TVORuNFSeProviderGinfes::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& P) {
  const TConfigMsgDados& m = ConfigMsgDados();
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // The default namespace is the cancellation's own, alongside the XML Schema and schema instance
  // declarations.
  P.NameSpace =
      " xmlns=\"" + mensagem::Escapar(m.CancelarNFSe.xmlns) +
      "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  char codigo[16];
  // The code is padded to four digits, so "2" gives "0002"; a blank or non-numeric code falls back
  // to 1, giving "0001".
  std::snprintf(codigo, sizeof codigo, "%04d", platform::StrToIntDef(platform::Trim(c.CodCancelamento), 1));
  // "Pedido" resets the default namespace to empty, and "InfPedidoCancelamento" declares the types
  // namespace. The CNPJ keeps digits only, and P.Motivo follows the code.
  Response.ArquivoEnvio = "<CancelarNfseEnvio" + P.NameSpace + "><Pedido xmlns=\"\"><InfPedidoCancelamento xmlns=\"" +
                          mensagem::Escapar(m.XmlRps.xmlns) + "\"><IdentificacaoNfse>" +
                          mensagem::Elemento("Numero", mensagem::Escapar(c.NumeroNFSe)) +
                          mensagem::Elemento("Cnpj", util::Digitos(emitente.CNPJ)) +
                          GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), "") +
                          mensagem::Elemento("CodigoMunicipio", mensagem::Escapar(ConfigGeral().CodIBGE)) +
                          "</IdentificacaoNfse>" + mensagem::Elemento("CodigoCancelamento", codigo) + P.Motivo +
                          "</InfPedidoCancelamento></Pedido></CancelarNfseEnvio>";
}

}  // namespace nfse
