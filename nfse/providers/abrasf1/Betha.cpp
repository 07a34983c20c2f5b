/*
 * Implements Betha's two layouts. For 1.00, DialetoBetha100 gives the schemas, the SOAP binding,
 * the reply clean-ups, which documents are signed and two element overrides. Each Preparar
 * override lets the ABRASF base build its message with no prefix, and ComRaizNs3 then rewrites
 * only the root as "ns3:". Cancellation is the exception: PrepararCancelaNFSe keeps just the
 * root's content, AssinarCancelaNFSe signs it, and the ns3 root is added afterwards. Payment
 * conditions are translated both ways through one code table. For 2.02, the dialect builds
 * operations with Servico202, and GerarIdLote formats the batch identifier.
 */
#include "nfse/providers/abrasf1/Betha.h"

#include "dfe/core/pcnConversao.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/providers/abrasf1/LeiturasComuns.h"

namespace nfse {

namespace {

using namespace limpeza;
using CP = TnfseCondicaoPagamento;

// One table serves both CondicaoPagToStr and StrToCondicaoPag. A new condition needs a new row and
// a larger size than 5.
constexpr dfe::TTabelaCodigo<CP, 5> kCondicaoBetha{{{CP::cpAVista, "A_VISTA"},
                                                    {CP::cpNaApresentacao, "NA_APRESENTACAO"},
                                                    {CP::cpAPrazo, "A_PRAZO"},
                                                    {CP::cpCartaoDebito, "CARTAO_DEBITO"},
                                                    {CP::cpCartaoCredito, "CARTAO_CREDITO"}}};

// This copy of the header constant is used by both dialects, by ConteudoDaRaiz and by the ns3
// roots. The copy stays exactly equal to the header constant, so the unprefixed root's xmlns and
// the ns3 binding match it.
const std::string kNameSpace = TVORuNFSeProviderBetha::kNameSpaceBetha;

// Replies keep the "&" of their texts: decoded once, then prefixes and line
// breaks taken out.
const TDialetoABRASFv1& DialetoBetha100() {
  // Built once on the first call. The general Schema is kSchemaNaoOferecido, while each listed
  // method names its own file; tmGerar has none.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpace,
                       .Schema = std::string(kSchemaNaoOferecido),
                       .Schemas = {{TMetodo::tmRecepcionar, "servico_enviar_lote_rps_envio_v01.xsd"},
                                   {TMetodo::tmConsultarSituacao, "servico_consultar_situacao_lote_rps_envio_v01.xsd"},
                                   {TMetodo::tmConsultarLote, "servico_consultar_lote_rps_envio_v01.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "servico_consultar_nfse_rps_envio_v01.xsd"},
                                   {TMetodo::tmConsultarNFSe, "servico_consultar_nfse_envio_v01.xsd"},
                                   {TMetodo::tmCancelarNFSe, "servico_cancelar_nfse_envio_v01.xsd"}},
                       .DetalharServico = true,
                       .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) { return TServicoNFSe{.CaminhoResposta = {o.Resposta}}; }),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarPrefixosPadrao, &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .Elementos = {{.Elemento = &TConfigMsgDados::ConsultarNFSeRps, .DocElemento = "ConsultarNfsePorRpsEnvio"},
                    {.Elemento = &TConfigMsgDados::XmlRps, .xmlns = ""}},
  };
  return d;
}

// The 2.02 operation "tns:<op>": its SOAP action is the name of its
// request's root element.
TServicoNFSe Servico202(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  // The RPS query's action is spelled out. Every other action is the operation name plus "Envio",
  // so an op named X gets "XEnvio".
  const std::string acao = o.Metodo == TMetodo::tmConsultarNFSePorRps ? "ConsultarNfseRpsEnvio" : op + "Envio";
  // {cabecalho} and {dados} are filled as escaped text, and the answer is looked for under
  // "return" and then the operation's response element.
  return {.Acao = acao,
          .Corpo = "<tns:" + op +
                   "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></tns:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", o.Resposta},
          .Namespaces = {"xmlns:tns=\"" + kNameSpace + "\""}};
}

}  // namespace

// ---- 1.00 ------------------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderBetha::Dialeto() const { return DialetoBetha100(); }

std::string TVORuNFSeProviderBetha::CondicaoPagToStr(TnfseCondicaoPagamento t) const {
  return dfe::TextoPorEnumerado(t, kCondicaoBetha);
}

TnfseCondicaoPagamento TVORuNFSeProviderBetha::StrToCondicaoPag(bool& ok, std::string_view s) const {
  return dfe::EnumeradoPorTexto(ok, s, kCondicaoBetha);
}

std::string TVORuNFSeProviderBetha::ConteudoDaRaiz(const std::string& AMensagem, const std::string& ARaiz) const {
  // Only the exact form the base writes is matched: the unprefixed root with this single xmlns
  // attribute. A prefixed root or extra attributes return empty.
  const std::string inicio = "<" + ARaiz + " xmlns=\"" + kNameSpace + "\">";
  const std::string fim = "</" + ARaiz + ">";
  const std::size_t a = AMensagem.find(inicio);
  if (a == std::string::npos) return {};
  const std::size_t b = AMensagem.find(fim, a + inicio.size());
  if (b == std::string::npos) return {};
  // The content runs up to the first end tag after the start. For example, "<A xmlns=\"ns\">x</A>"
  // with root "A" gives "x".
  return AMensagem.substr(a + inicio.size(), b - a - inicio.size());
}

void TVORuNFSeProviderBetha::ComRaizNs3(TNFSeWebserviceResponse& Response, const std::string& ARaiz,
                                        const std::function<void()>& APreparar) {
  // The prefix is cleared so that the base writes the unprefixed root that ConteudoDaRaiz searches
  // for.
  ConfigMsgDados().Prefixo.clear();
  APreparar();
  // If the base's root is not found, the result is an empty ns3 root.
  Response.ArquivoEnvio = "<ns3:" + ARaiz + " xmlns:ns3=\"" + kNameSpace + "\">" +
                          ConteudoDaRaiz(Response.ArquivoEnvio, ARaiz) + "</ns3:" + ARaiz + ">";
  // The prefix is set to "ns3" afterwards, whatever it held before the call.
  ConfigMsgDados().Prefixo = "ns3";
}

void TVORuNFSeProviderBetha::PrepararEmitir(TNFSeEmiteResponse& Response) {
  ComRaizNs3(Response, "EnviarLoteRpsEnvio", [&] { TVORuNFSeProviderComClasses::PrepararEmitir(Response); });
}

void TVORuNFSeProviderBetha::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  ComRaizNs3(Response, "ConsultarSituacaoLoteRpsEnvio",
             [&] { TVORuNFSeProviderComClasses::PrepararConsultaSituacao(Response); });
}

void TVORuNFSeProviderBetha::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  ComRaizNs3(Response, "ConsultarLoteRpsEnvio",
             [&] { TVORuNFSeProviderComClasses::PrepararConsultaLoteRps(Response); });
}

void TVORuNFSeProviderBetha::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  ComRaizNs3(Response, "ConsultarNfsePorRpsEnvio",
             [&] { TVORuNFSeProviderComClasses::PrepararConsultaNFSeporRps(Response); });
}

void TVORuNFSeProviderBetha::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  ComRaizNs3(Response, "ConsultarNfseEnvio", [&] { TVORuNFSeProviderComClasses::PrepararConsultaNFSe(Response); });
}

void TVORuNFSeProviderBetha::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // The signature names the "Pedido" as it stands alone, without prefix.
  ConfigMsgDados().Prefixo.clear();
  TVORuNFSeProviderComClasses::PrepararCancelaNFSe(Response);
  // ArquivoEnvio now holds only the root's content, with no root, for AssinarCancelaNFSe to sign.
  // The prefix stays cleared here.
  Response.ArquivoEnvio = ConteudoDaRaiz(Response.ArquivoEnvio, "CancelarNfseEnvio");
}

void TVORuNFSeProviderBetha::AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // The base signs first, and only then is the root wrapped around the signed content, so the root
  // itself is outside what was signed.
  TVORuNFSeProviderComClasses::AssinarCancelaNFSe(Response);
  Response.ArquivoEnvio =
      "<ns3:CancelarNfseEnvio xmlns:ns3=\"" + kNameSpace + "\">" + Response.ArquivoEnvio + "</ns3:CancelarNfseEnvio>";
}

bool TNFSeR_Betha::LerXmlRps(const dfe::TVORuXmlNode* ANode) {
  // The base's result is returned whether or not the payment condition is found. The condition is
  // read only when InfRps exists, with the due date read as tcDatVcto.
  const bool lido = TNFSeR_ABRASFv1::LerXmlRps(ANode);
  if (const dfe::TVORuXmlNode* inf = mensagem::Filho(ANode, "InfRps"))
    LerCondicaoPagamento(inf, NFSe(), Provider(),
                         {.CondicaoDoPagamento = true, .DataVencimento = dfe::TVORuTipoCampo::tcDatVcto});
  return lido;
}

// ---- 2.02 ------------------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderBetha202::Dialeto() const {
  // This is the 2.02 dialect, with both data and attribute version "2.02" and no client
  // certificate. Its signed documents add RpsGerarNFSe to those of the 1.00 layout.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpace,
                       .Schema = "nfse_v202.xsd",
                       .VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&Servico202),
              // Line breaks go after the decoding: removed before it, the
              // step would also take away the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

std::string TVORuNFSeProviderBetha202::GerarIdLote(const std::string& ANumeroLote) {
  const std::string& nome = ConfigGeral().Identificador;
  if (nome.empty()) return {};
  // For example, name "Id" and number "7" give ` Id="lote7"`. The number is inserted without
  // escaping.
  return " " + nome + "=\"lote" + ANumeroLote + "\"";
}

std::string TNFSeW_Betha::ItemListaServico(const TNFSe& ANFSe) const {
  // Only the digits of the service item are written.
  return util::Digitos(ANFSe.Servico.ItemListaServico);
}

}  // namespace nfse
