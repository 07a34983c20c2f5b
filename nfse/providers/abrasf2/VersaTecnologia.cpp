/*
 * Fits the ABRASF 2 dialect to VersaTecnologia. One builder makes each version's dialect around
 * the same SOAP operation. The service fills that operation's action and namespace markers from
 * the municipality's host parameter and the version. After schema validation, the 2.00 provider
 * and the two derived from it move each outgoing message's root into the environment's service
 * namespace. The municipal template, instantiated here for 2.01 and 2.02, takes its namespaces and
 * header from the table and its schemas from the municipality's folder.
 */
#include "nfse/providers/abrasf2/VersaTecnologia.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoVersaTecnologia(const TOperacaoABRASF& o) {
  return {.Acao = "{SoapActionVersa}" + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao + "Request", {.Prefixo = "ns1:"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = {"{NameSpaceVersa}"}};
}

// Only the schema and the two version strings differ between versions. Every version decodes the
// reply's XML entities and removes its declaration, and signs the RPS, the batch, the cancellation
// and the generated RPS, not the substitution.
TDialetoABRASFv2 DialetoVersa(const std::string& AVersaoDados, const std::string& AVersaoAtrib,
                              const std::string& ASchema) {
  return TDialetoABRASFv2{
      .Configuracao = {.Schema = ASchema,
                       .VersaoDados = AVersaoDados,
                       .VersaoAtrib = AVersaoAtrib,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoVersaTecnologia),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
}

// The root of each message the service namespace goes on.
std::string RaizDaMensagemVersaTecnologia(TMetodo AMetodo) {
  // A method not listed returns empty, and ValidarSchema then leaves its message untouched.
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return "EnviarLoteRpsEnvio";
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmConsultarNFSePorFaixa: return "ConsultarNfseFaixaEnvio";
    case TMetodo::tmConsultarNFSeServicoPrestado: return "ConsultarNfseServicoPrestadoEnvio";
    case TMetodo::tmConsultarNFSeServicoTomado: return "ConsultarNfseServicoTomadoEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    case TMetodo::tmGerar: return "GerarNfseEnvio";
    case TMetodo::tmRecepcionarSincrono: return "EnviarLoteRpsSincronoEnvio";
    case TMetodo::tmSubstituirNFSe: return "SubstituirNfseEnvio";
    default: return {};
  }
}

// The arrays line up by position, so the intermediary and none both write the empty code.
constexpr std::string_view kCodigosResponsavelVersaTecnologia[] = {"1", "2", "", ""};
constexpr std::string_view kDescricoesResponsavelVersaTecnologia[] = {"1 - Tomador", "2 - Prestador", "", ""};
constexpr TnfseResponsavelRetencao kResponsaveisVersaTecnologia[] = {
    TnfseResponsavelRetencao::rtTomador, TnfseResponsavelRetencao::rtPrestador,
    TnfseResponsavelRetencao::rtIntermediario, TnfseResponsavelRetencao::rtNenhum};
// Reading: the empty code is none; any other outside the table the taker.
constexpr std::string_view kCodigosLidosVersaTecnologia[] = {"1", "2", ""};
constexpr TnfseResponsavelRetencao kResponsaveisLidos[] = {
    TnfseResponsavelRetencao::rtTomador, TnfseResponsavelRetencao::rtPrestador, TnfseResponsavelRetencao::rtNenhum};

}  // namespace

std::string TVORuNFSeWebserviceVersaTecnologia200::ParametroDoHost() const {
  // Environment code 1 is production; any other code takes the homologation parameter.
  return FPConfiguracoes->WebServices().AmbienteCodigo() == 1 ? "URLProducao" : "URLHomologacao";
}

std::string TVORuNFSeWebserviceVersaTecnologia200::Host() const {
  // Without a provider configuration the host is empty, which ParametrosAusentes then reports as
  // missing.
  const TConfigGeral* g = ConfigProvedor();
  return g ? g->Params.ValorParametro(ParametroDoHost()) : std::string();
}

std::vector<std::string> TVORuNFSeWebserviceVersaTecnologia200::ParametrosAusentes() const {
  // A host of blanks counts as missing, and only the current environment's parameter is reported.
  if (!platform::Trim(Host()).empty()) return {};
  return {ParametroDoHost()};
}

std::string TVORuNFSeWebserviceVersaTecnologia200::URL() const {
  // Only ve201 gets "/webservice"; every other version, 2.00 included, gets "/webservices/2.02".
  return Host() + (FPConfiguracoes->Geral().Versao == TVersaoNFSe::ve201 ? "/webservice" : "/webservices/2.02");
}

std::string TVORuNFSeWebserviceVersaTecnologia200::NameSpace() const {
  return "xmlns:ns1=\"http://" + URL() + "/nfse.wsdl\"";
}

std::string TVORuNFSeWebserviceVersaTecnologia200::SoapAction() const { return "http://" + URL() + "/servicos#"; }

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceVersaTecnologia200::MarcasDoCliente() const {
  return {{"{SoapActionVersa}", SoapAction()}, {"{NameSpaceVersa}", NameSpace()}};
}

const TDialetoABRASFv2& TVORuNFSeProviderVersaTecnologia200::Dialeto() const {
  // 2.00 leaves the schema and both version strings empty.
  static const TDialetoABRASFv2 d = DialetoVersa("", "", "");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderVersaTecnologia201::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoVersa("2.01", "201", "nfse_v201.xsd");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderVersaTecnologia202::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoVersa("2.02", "202", "nfse_v202.xsd");
  return d;
}

void TVORuNFSeProviderVersaTecnologia200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The base validation runs first, while the root still carries the XML namespace the message was
  // written in. Its outcome does not stop the rewrite below.
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
  const std::string raiz = RaizDaMensagemVersaTecnologia(AMetodo);
  if (raiz.empty()) return;
  const TConfigWebServices& ws = ConfigWebServices();
  // The service namespace follows the environment. The opening tag searched for always uses the
  // production XML namespace, the one Configuracao writes the messages in.
  std::string servico = EmHomologacao() ? ws.Homologacao.NameSpace : ws.Producao.NameSpace;
  // For data version 2.01 the first "/webservice" in the service namespace, its 11 characters, is
  // cut out.
  if (ConfigWebServices().VersaoDados == "2.01")
    if (const auto p = servico.find("/webservice"); p != std::string::npos) servico.erase(p, 11);
  const std::string abre = "<" + raiz + " xmlns=\"" + ws.Producao.XMLNameSpace + "\">";
  const std::string fecha = "</" + raiz + ">";
  std::string& envio = Response.ArquivoEnvio;
  // A message not written in the municipality's XML namespace (2.00) goes
  // as it is, rather than as an empty root.
  const std::size_t i = envio.find(abre);
  if (i == std::string::npos) return;
  const std::size_t f = envio.find(fecha, i + abre.size());
  if (f == std::string::npos) return;
  // Only the root's content survives: anything before the opening tag, such as an XML declaration,
  // and after the first closing tag is dropped. For example, "<CancelarNfseEnvio
  // xmlns="X">body</CancelarNfseEnvio>" gets the service namespace in place of X.
  envio = "<" + raiz + " xmlns=\"" + servico + "\">" + envio.substr(i + abre.size(), f - i - abre.size()) + fecha;
}

std::string TVORuNFSeProviderVersaTecnologia200::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const {
  return dfe::EnumeradoToTexto(t, kCodigosResponsavelVersaTecnologia, kResponsaveisVersaTecnologia);
}
TnfseResponsavelRetencao TVORuNFSeProviderVersaTecnologia200::StrToResponsavelRetencao(bool& ok,
                                                                                       std::string_view s) const {
  // Reading uses its own table, so the empty code reads back as none, never as the intermediary
  // that also writes it.
  return dfe::TextoToEnumerado(ok, s, kCodigosLidosVersaTecnologia, kResponsaveisLidos);
}
std::string TVORuNFSeProviderVersaTecnologia200::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesResponsavelVersaTecnologia, kResponsaveisVersaTecnologia);
}

template <class TLeitor, class TGerador>
void TProvedorVersaTecnologiaMunicipal<TLeitor, TGerador>::Configuracao() {
  // The base configuration runs first, so the two settings below are the ones kept.
  TVORuNFSeProviderVersaTecnologia200::Configuracao();
  // The messages are written in the production XML namespace and sent in
  // the service namespace of the environment, the header too: both are
  // needed.
  this->SetXmlNameSpace(this->NameSpaceDaTabela("XMLNameSpace", true));
  this->ConfigMsgDados().DadosCabecalho = this->GerarCabecalho(this->NameSpaceDaTabela("NameSpace"));
}

template <class TLeitor, class TGerador>
std::string TProvedorVersaTecnologiaMunicipal<TLeitor, TGerador>::GetSchemaPath() {
  // The municipality's IBGE code and a slash follow the version's base folder, so each
  // municipality validates against its own schemas.
  return TVORuNFSeProviderVersaTecnologia200::GetSchemaPath() + this->ConfigGeral().CodIBGE + "/";
}

// The template's members are defined only in this file, so the 2.01 and 2.02 providers link
// against these two instantiations.
template class TProvedorVersaTecnologiaMunicipal<TNFSeR_VersaTecnologia201, TNFSeW_VersaTecnologia201>;
template class TProvedorVersaTecnologiaMunicipal<TNFSeR_VersaTecnologia202, TNFSeW_VersaTecnologia202>;

void TVORuNFSeProviderVersaTecnologia201::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response,
                                                                  TNFSeParamsResponse& Params) {
  CancelamentoComMunicipioDoComponente(Response, Params);
}

}  // namespace nfse
