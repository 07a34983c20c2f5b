/*
 * Defines the Giss 2.04 provider, whose shared dialect gives each method its own schema and each
 * message its own namespace under the provider's host. Before each consult and the cancellation,
 * the provider sets the message prefixes in ConfigMsgDados, and before emission it clears them.
 * These fields persist between calls and are also read by AjustarTagRps. Once the base has
 * generated a message, the provider patches its text: it declares the RPS namespace on the batch
 * elements, rewrites the cancellation's municipality code and Pedido prefix, and rebuilds the Rps
 * tags. The reader converts ISO country codes.
 */
#include "nfse/providers/abrasf2/Giss.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/Paises.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The provider's namespaces: the host, then one path per schema.
std::string NameSpaceGiss(const char* schema) { return std::string("http://www.giss.com.br/") + schema; }

// The line breaks go after the decoding: removed before it, the step would
// also drop the escaped "<" and ">" of the note texts ("&amp;lt;") of the
// answer escaped in "outputXML".
const TDialetoABRASFv2& DialetoGiss() {
  using namespace limpeza;
  using M = TConfigMsgDados;
  // The static is built on the first call. Each of the ten methods listed has its own schema file,
  // and the RPS uses the types schema's namespace. The header has a namespace of its own.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Schemas = {{TMetodo::tmRecepcionar, "enviar-lote-rps-envio-v2_04.xsd"},
                                   {TMetodo::tmConsultarLote, "consultar-lote-rps-envio-v2_04.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "consultar-nfse-rps-envio-v2_04.xsd"},
                                   {TMetodo::tmConsultarNFSePorFaixa, "consultar-nfse-faixa-envio-v2_04.xsd"},
                                   {TMetodo::tmConsultarNFSeServicoPrestado,
                                    "consultar-nfse-servico-prestado-envio-v2_04.xsd"},
                                   {TMetodo::tmConsultarNFSeServicoTomado,
                                    "consultar-nfse-servico-tomado-envio-v2_04.xsd"},
                                   {TMetodo::tmCancelarNFSe, "cancelar-nfse-envio-v2_04.xsd"},
                                   {TMetodo::tmGerar, "gerar-nfse-envio-v2_04.xsd"},
                                   {TMetodo::tmRecepcionarSincrono, "enviar-lote-rps-sincrono-envio-v2_04.xsd"},
                                   {TMetodo::tmSubstituirNFSe, "substituir-nfse-envio-v2_04.xsd"}}},
      .Web = WebPadraoABRASFv2(
          {&DecodificarEntidadesXml, &RetirarQuebrasDeLinha, &RemoverDeclaracaoXml, &RetirarPrefixosPadrao}),
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSePorFaixa,
                  &TConfigAssinar::ConsultarNFSeServicoPrestado, &TConfigAssinar::ConsultarNFSeServicoTomado,
                  &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::SubstituirNFSe},
      .GerarPrestadorLoteRps = true,
      .NameSpacesMensagens =
          {{&M::XmlRps, NameSpaceGiss("tipos-v2_04.xsd")},
           {&M::LoteRps, NameSpaceGiss("enviar-lote-rps-envio-v2_04.xsd")},
           {&M::ConsultarLote, NameSpaceGiss("consultar-lote-rps-envio-v2_04.xsd")},
           {&M::ConsultarNFSeRps, NameSpaceGiss("consultar-nfse-rps-envio-v2_04.xsd")},
           {&M::ConsultarNFSePorFaixa, NameSpaceGiss("consultar-nfse-faixa-envio-v2_04.xsd")},
           {&M::ConsultarNFSeServicoPrestado, NameSpaceGiss("consultar-nfse-servico-prestado-envio-v2_04.xsd")},
           {&M::ConsultarNFSeServicoTomado, NameSpaceGiss("consultar-nfse-servico-tomado-envio-v2_04.xsd")},
           {&M::CancelarNFSe, NameSpaceGiss("cancelar-nfse-envio-v2_04.xsd")},
           {&M::GerarNFSe, NameSpaceGiss("gerar-nfse-envio-v2_04.xsd")},
           {&M::LoteRpsSincrono, NameSpaceGiss("enviar-lote-rps-sincrono-envio-v2_04.xsd")},
           {&M::SubstituirNFSe, NameSpaceGiss("substituir-nfse-envio-v2_04.xsd")}},
      .NameSpaceCabecalho = NameSpaceGiss("cabecalho-v2_04.xsd"),
  };
  return d;
}

// The first occurrence of "<nome>" with the namespace declared in it.
void DeclararNoElemento(std::string& AXml, const std::string& ANome, const std::string& ANameSpace) {
  // Only the bare tag without attributes is matched, so the first "<Prestador>" becomes
  // "<Prestador xmlns="N">" for namespace N. An absent tag leaves the text unchanged.
  const std::string tag = "<" + ANome + ">";
  if (const std::size_t p = AXml.find(tag); p != std::string::npos)
    AXml.replace(p, tag.size(), "<" + ANome + " xmlns=\"" + ANameSpace + "\">");
}

}  // namespace

// ---- Reader ------------------------------------------------------------------------------------------

int TNFSeR_Giss204::LerCodigoPaisServico(dfe::TVORuXmlNode* ANode) {
  // Both country readers pass the base reading through the ISO mapping, so the service country and
  // the taker country end up in the same code system.
  return CodigoISOPaisToCodigoPais(TNFSeR_DialetoABRASFv2::LerCodigoPaisServico(ANode));
}

int TNFSeR_Giss204::LerCodigoPaisTomador(dfe::TVORuXmlNode* ANode) {
  return CodigoISOPaisToCodigoPais(TNFSeR_DialetoABRASFv2::LerCodigoPaisTomador(ANode));
}

// ---- Provider ----------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderGiss204::Dialeto() const { return DialetoGiss(); }

// These prefixes are shared through ConfigMsgDados with message generation and AjustarTagRps. They
// stay set until PrepararEmitir clears them.
void TVORuNFSeProviderGiss204::DefinirPrefixos() {
  ConfigMsgDados().Prefixo = "ns3";
  ConfigMsgDados().PrefixoTS = "ns4";
}

// Each consult and the cancellation set the prefixes first, because the base preparation builds
// the message with whatever prefixes are set at that moment.
void TVORuNFSeProviderGiss204::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararConsultaLoteRps(Response);
}
void TVORuNFSeProviderGiss204::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararConsultaNFSeporRps(Response);
}
void TVORuNFSeProviderGiss204::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararConsultaNFSePorFaixa(Response);
}
void TVORuNFSeProviderGiss204::PrepararConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararConsultaNFSeServicoPrestado(Response);
}
void TVORuNFSeProviderGiss204::PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararConsultaNFSeServicoTomado(Response);
}
void TVORuNFSeProviderGiss204::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  DefinirPrefixos();
  TVORuNFSeProviderComClasses::PrepararCancelaNFSe(Response);
}

// Clearing both prefixes means the batch and its RPS are written unprefixed, even after a consult
// or cancellation has set them on the same provider.
void TVORuNFSeProviderGiss204::PrepararEmitir(TNFSeEmiteResponse& Response) {
  ConfigMsgDados().Prefixo.clear();
  ConfigMsgDados().PrefixoTS.clear();
  TVORuNFSeProviderComClasses::PrepararEmitir(Response);
}

void TVORuNFSeProviderGiss204::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The base builds the whole message first; the namespace declarations are then added to its
  // text.
  TVORuNFSeProviderComClasses::GerarMsgDadosEmitir(Response, Params);
  // A single RPS keeps the base output unchanged; only the batch modes get the declarations.
  if (Response.ModoEnvio == TmodoEnvio::meUnitario) return;
  // The batch's own elements come before the RPS list, so the first of
  // each name is the batch's.
  const std::string& tipos = ConfigMsgDados().XmlRps.xmlns;
  // The search uses Params.Prefixo2, so an element is matched under its prefixed name. With
  // Prefixo2 empty, "<NumeroLote>" gets the RPS message's configured namespace.
  for (const char* elemento : {"Prestador", "NumeroLote", "QuantidadeRps", "ListaRps"})
    DeclararNoElemento(Response.ArquivoEnvio, Params.Prefixo2 + elemento, tipos);
}

void TVORuNFSeProviderGiss204::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response,
                                                        TNFSeParamsResponse& Params) {
  // Cleared before the base generation runs, so the cancellation message is built without a second
  // namespace.
  Params.NameSpace2.clear();
  TVORuNFSeProviderComClasses::GerarMsgDadosCancelaNFSe(Response, Params);
  const std::string& p = Params.Prefixo;
  const std::string& p2 = Params.Prefixo2;
  // The whole element text is built here, so only a CodigoMunicipio element holding exactly that
  // code is replaced. For example, code 123 yields
  // "<ns4:CodigoMunicipio>123</ns4:CodigoMunicipio>" when p2 is "ns4:".
  auto municipio = [&p2](int codigo) {
    return "<" + p2 + "CodigoMunicipio>" + std::to_string(codigo) + "</" + p2 + "CodigoMunicipio>";
  };
  std::string& envio = Response.ArquivoEnvio;
  // Every such element is rewritten to the municipality code from the general configuration. When
  // the two codes are equal, the text is left as it was.
  envio = platform::ReplaceAll(envio, municipio(Response.InfCancelamento.CodMunicipio),
                               municipio(Owner().Configuracoes().Geral().CodigoMunicipio()));
  // Pedido moves from the types prefix to the message prefix, so with p "ns3:" and p2 "ns4:",
  // "<ns4:Pedido>" becomes "<ns3:Pedido>". The closing tag changes too, which keeps the element
  // balanced.
  envio = platform::ReplaceAll(envio, "<" + p2 + "Pedido>", "<" + p + "Pedido>");
  envio = platform::ReplaceAll(envio, "</" + p2 + "Pedido>", "</" + p + "Pedido>");
}

void TVORuNFSeProviderGiss204::GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response,
                                                                 TNFSeParamsResponse& Params) {
  // This is a plain text replacement, so every "ns4" in the XML fragment becomes "ns3" before the
  // base generation, including any "ns4" inside values.
  Params.Xml = platform::ReplaceAll(Params.Xml, "ns4", "ns3");
  TVORuNFSeProviderComClasses::GerarMsgDadosConsultaNFSePorFaixa(Response, Params);
}

std::string TVORuNFSeProviderGiss204::AjustarTagRps(const std::string& AXml) {
  // The prefix is empty after PrepararEmitir, and holds the consults' prefix after a consult or
  // cancellation.
  const std::string p = ComDoisPontos(ConfigMsgDados().Prefixo);
  const std::size_t fim = AXml.find('>');
  // Everything up to the first ">", meaning the old opening tag with its attributes, is replaced.
  // With p "ns3:", "<Rps versao="2.04"><InfDeclaracaoPrestacaoServico>" becomes
  // "<ns3:Rps><InfDeclaracaoPrestacaoServico>". When there is no ">", the whole input follows the
  // new tag.
  std::string rps = "<" + p + "Rps>" + (fim == std::string::npos ? AXml : AXml.substr(fim + 1));
  // A substitution after a cancellation keeps the consults' prefixes: the
  // closing tag follows the opening one, so the message stays well formed.
  const std::string fecha = "</Rps>";
  // Only an unprefixed "</Rps>" at the very end is renamed. With an empty prefix, the text is
  // returned as built.
  if (!p.empty() && rps.size() >= fecha.size() && rps.compare(rps.size() - fecha.size(), fecha.size(), fecha) == 0)
    rps.replace(rps.size() - fecha.size(), fecha.size(), "</" + p + "Rps>");
  return rps;
}

}  // namespace nfse
