/*
 * Tecnos 2.01 provider. A static dialect table binds eight methods to procedures carrying the
 * escaped message in "remessa", with their own schema files and version "20.01". Configuracao
 * renames the RPS elements and builds the header. The Id generators, the company-name insertion
 * before consult signing, the message reader and the code tables shape messages for this service.
 * The note reader inverts the Simples Nacional flag after the base read.
 */
#include "nfse/providers/abrasf2/Tecnos.h"

#include <ctime>

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Filho;
using mensagem::Texto;

// The service URI of the method elements and base of the SOAP actions, as
// the municipalities' published SOAP actions give it
// ("http://tempuri.org/mConsultaNFSeServicosPrestados").
constexpr const char* kServicoTecnos = "http://tempuri.org/";

// An operation of the services' WSDLs (the method element and the action's
// name): the answer comes in its result element, the method's name followed
// by "Result", as the services' SOAP binding writes it.
TServicoNFSe OperacaoTecnos(const std::string& AMetodo, const std::string& AResposta) {
  // For "mCancelamentoNFSe" the action is the service URI followed by that name. The reply is read
  // from "mCancelamentoNFSeResult", then "CancelarNfseResposta".
  return {.Acao = kServicoTecnos + AMetodo,
          .Corpo = "<" + AMetodo + " xmlns=\"" + kServicoTecnos + "\"><remessa>{dados}</remessa></" + AMetodo + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {AMetodo + "Result", AResposta}};
}

// The digits of a text, trimmed, left-padded with "0" to N (the leftmost N
// of a longer one).
std::string DigitosEm(const std::string& ATexto, std::size_t N) {
  // For example, "12" with N 16 gives "0000000000000012", "1234567890" with N 9 keeps "123456789",
  // and an empty text gives N zeros.
  std::string d = util::Digitos(platform::Trim(ATexto));
  if (d.size() > N) return d.substr(0, N);
  return std::string(N - d.size(), '0') + d;
}

// Parallel tables: one position pairs a code, its description and its enum value. Position 3, for
// example, holds "3", "3 - Sociedade de profissionais" and retSociedadeProfissionais. An entry
// added to one table must go to all three at the same position.
constexpr std::string_view kCodigosRegimeTecnos[] = {"0", "1", "2", "3", "4", "5", "6"};
constexpr std::string_view kDescricoesRegimeTecnos[] = {
    "0 - Nenhum", "1 - Microempresa municipal", "2 - Estimativa", "3 - Sociedade de profissionais",
    "4 - Cooperativa", "5 - Microempresário Individual (MEI)",
    "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"};
constexpr TnfseRegimeEspecialTributacao kRegimesTecnos[] = {
    TnfseRegimeEspecialTributacao::retNenhum,
    TnfseRegimeEspecialTributacao::retMicroempresaMunicipal,
    TnfseRegimeEspecialTributacao::retEstimativa,
    TnfseRegimeEspecialTributacao::retSociedadeProfissionais,
    TnfseRegimeEspecialTributacao::retCooperativa,
    TnfseRegimeEspecialTributacao::retMicroempresarioIndividual,
    TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP};

// Retention codes start at "1", with "1" meaning none. They keep the same parallel order as the
// regime tables.
constexpr std::string_view kCodigosResponsavelTecnos[] = {"1", "2", "3"};
constexpr std::string_view kDescricoesResponsavelTecnos[] = {"1 - Nenhum", "2 - Tomador", "3 - Intermediário"};
constexpr TnfseResponsavelRetencao kResponsaveisTecnos[] = {TnfseResponsavelRetencao::rtNenhum,
                                                      TnfseResponsavelRetencao::rtTomador,
                                                      TnfseResponsavelRetencao::rtIntermediario};

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderTecnos201::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  // Built once on the first call and shared by all objects. The clean-up renames
  // "EnviarLoteRpsSincronoResposta" to the name the synchronous operation reads, so a reply under
  // either name is found.
  static const TDialetoABRASFv2 d{
      .Configuracao =
          {.Schema = "***",
           .VersaoDados = "20.01",
           .VersaoAtrib = "20.01",
           .Servicos = ServicosABRASFv2Sem({&S::EnviarUnitario, &S::SubstituirNfse}),
           .Schemas = {{tmConsultarLote, "ConsultarLoteRpsEnvio.xsd"},
                       {tmConsultarNFSePorRps, "ConsultarNfseRpsEnvio.xsd"},
                       {tmConsultarNFSePorFaixa, "ConsultarNfseFaixaEnvio.xsd"},
                       {tmConsultarNFSeServicoPrestado, "ConsultarNfseServicoPrestadoEnvio.xsd"},
                       {tmCancelarNFSe, "CancelarNfseEnvio.xsd"},
                       {tmGerar, "GeracaoNFSe.xsd"},
                       {tmRecepcionarSincrono, "EnviarLoteRpsSincronoEnvio.xsd"},
                       {tmSubstituirNFSe, "SubstituicaoNFSe.xsd"}},
           .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos =
                  {{tmRecepcionar, OperacaoTecnos("mRecepcaoLoteRPS", "RecepcaoLoteRPSResposta")},
                   {tmRecepcionarSincrono,
                    OperacaoTecnos("mEnvioLoteRPSSincronoComRetornoLista", "EnviarLoteRpsSincronoComDadosResposta")},
                   {tmConsultarLote, OperacaoTecnos("mConsultaLoteRPS", "ConsultarLoteRpsResposta")},
                   {tmConsultarNFSePorFaixa, OperacaoTecnos("mConsultaNFSePorFaixa", "ConsultarNfseFaixaResposta")},
                   {tmConsultarNFSePorRps, OperacaoTecnos("mConsultaNFSePorRPS", "ConsultarNfseRpsResposta")},
                   {tmConsultarNFSeServicoPrestado,
                    OperacaoTecnos("mConsultaNFSeServicosPrestados", "ConsultarNfseServicoPrestadosResposta")},
                   {tmConsultarNFSeServicoTomado,
                    OperacaoTecnos("mConsultaNFSeServicosTomadosIntermediados",
                                   "ConsultaNFSeServicosTomadosIntermediadosResposta")},
                   {tmCancelarNFSe, OperacaoTecnos("mCancelamentoNFSe", "CancelarNfseResposta")}},
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml,
                           &limpeza::SubstituirTexto<"EnviarLoteRpsSincronoResposta",
                                                     "EnviarLoteRpsSincronoComDadosResposta">}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe},
      .CancPreencherMotivo = true,
  };
  return d;
}

void TVORuNFSeProviderTecnos201::Configuracao() {
  // The base setup runs first, so the names, header and flag set here are the final ones.
  TVORuNFSeProviderComClasses::Configuracao();
  TConfigMsgDados& m = ConfigMsgDados();
  // The single RPS and the batch both take the declaration's element names.
  for (TDocElement* e : {&m.XmlRps, &m.LoteRps}) {
    e->InfElemento = "InfDeclaracaoPrestacaoServico";
    e->DocElemento = "tcDeclaracaoPrestacaoServico";
  }
  // The header (never sent) in the provider's message namespace, the
  // municipality table's.
  m.DadosCabecalho = GerarCabecalho(InfoAmbiente().XMLNameSpace);
  // The reply: each note's RPS only from its declaration.
  FpEmissaoSoComDeclaracao = true;
}

std::string TVORuNFSeProviderTecnos201::GerarIdLote(const std::string& ANumeroLote) {
  // The Id is "1", the four-digit local year, the issuer CNPJ's digits and the lot number as 16
  // digits; lot "25" ends in "0000000000000025". The result starts with a space and carries the
  // attribute named by Identificador.
  const std::time_t agora = std::time(nullptr);
  std::tm t{};
  // localtime_r fills t without the shared buffer of localtime. tm_year counts from 1900, hence
  // the addition below.
  localtime_r(&agora, &t);
  return " " + ConfigGeral().Identificador + "=\"1" + std::to_string(1900 + t.tm_year) +
         util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ) + DigitosEm(ANumeroLote, 16) + "\"";
}

std::string TVORuNFSeProviderTecnos201::GerarIdCancelamento(const std::string& ACNPJ, const std::string&,
                                                            const std::string& ANumeroNFSe) {
  // The CNPJ goes as received, with no digit filtering, followed by the note number in 9 digits.
  // The second parameter is not used.
  return " " + ConfigGeral().Identificador + "=\"" + ACNPJ + DigitosEm(ANumeroNFSe, 9) + "\"";
}

void TVORuNFSeProviderTecnos201::InserirRazaoSocial(std::string& AEnvio) {
  // The company name loses its accents and is escaped. InserirAntes then places it as
  // "RazaoSocial" ahead of the "<InscricaoMunicipal>" tag.
  const std::string nome = campos::TextoSemAcentos(Owner().Configuracoes().Geral().Emitente.RazSocial);
  AEnvio = InserirAntes(AEnvio, "<InscricaoMunicipal>", mensagem::Elemento("RazaoSocial", mensagem::Escapar(nome)));
}

void TVORuNFSeProviderTecnos201::AssinarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // The name is inserted before the base step runs, so that step works on the message that already
  // holds it.
  InserirRazaoSocial(Response.ArquivoEnvio);
  TVORuNFSeProviderComClasses::AssinarConsultaLoteRps(Response);
}

void TVORuNFSeProviderTecnos201::AssinarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Same order as the lot consult: insert the name, then run the base step.
  InserirRazaoSocial(Response.ArquivoEnvio);
  TVORuNFSeProviderComClasses::AssinarConsultaNFSeporRps(Response);
}

void TVORuNFSeProviderTecnos201::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response,
                                                         TNFSeParamsResponse& Params) {
  CancelamentoComMunicipioDoComponente(Response, Params);
}

TVORuXmlNode* TVORuNFSeProviderTecnos201::NfseEmitida(TVORuXmlNode* AComp) {
  // The issued note is read from "tcCompNfse", then "Nfse", under the given node.
  return Filho(Filho(AComp, "tcCompNfse"), "Nfse");
}

void TVORuNFSeProviderTecnos201::LerMensagensRetorno(TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                                     const std::string& AListTag, const std::string& AMessageTag) {
  if (!ARootNode) return;
  // Children named AMessageTag, in any namespace, are the messages. If there are none, the list
  // node itself becomes the single message.
  auto itens = [&](TVORuXmlNode* lista) {
    dfe::TVORuXmlNodeArray r = lista->Childrens().FindAllAnyNs(AMessageTag);
    if (r.empty()) r.push_back(lista);
    return r;
  };
  auto linha = [](TNFSeEventoCollection& c, const TVORuXmlNode* m) {
    TNFSeEventoCollectionItem& e = c.New();
    e.Codigo = Texto(m, "Codigo");
    e.Descricao = Texto(m, "Mensagem");
    e.Correcao = Texto(m, "Correcao");
  };
  // The list is looked for under AListTag, then "ListaMensagemRetornoLote", then
  // "MensagemRetorno". If none is found, only the alert list below is read.
  TVORuXmlNode* lista = Filho(ARootNode, AListTag);
  if (!lista) lista = Filho(ARootNode, "ListaMensagemRetornoLote");
  if (!lista) lista = Filho(ARootNode, "MensagemRetorno");
  if (lista)
    for (const TVORuXmlNode* m : itens(lista)) {
      // Items with no "Mensagem" are dropped. Code "A0000" goes to the alerts, and any other code,
      // empty included, goes to the errors.
      if (Texto(m, "Mensagem").empty()) continue;
      linha(Texto(m, "Codigo") == "A0000" ? Response.Alertas : Response.Erros, m);
    }
  // Every message with text in "ListaMensagemAlertaRetorno" is an alert whatever its code, read in
  // addition to the list above.
  if (TVORuXmlNode* alertas = Filho(ARootNode, "ListaMensagemAlertaRetorno"))
    for (const TVORuXmlNode* m : itens(alertas))
      if (!Texto(m, "Mensagem").empty()) linha(Response.Alertas, m);
}

std::string TVORuNFSeProviderTecnos201::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  // Codes and descriptions both go through the parallel regime tables, so "2" and retEstimativa
  // map to each other.
  return dfe::EnumeradoToTexto(t, kCodigosRegimeTecnos, kRegimesTecnos);
}
TnfseRegimeEspecialTributacao TVORuNFSeProviderTecnos201::StrToRegimeEspecialTributacao(bool& ok,
                                                                                       std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosRegimeTecnos, kRegimesTecnos);
}
std::string TVORuNFSeProviderTecnos201::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesRegimeTecnos, kRegimesTecnos);
}
std::string TVORuNFSeProviderTecnos201::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const {
  // Retention uses its own tables, so here rtTomador is "2".
  return dfe::EnumeradoToTexto(t, kCodigosResponsavelTecnos, kResponsaveisTecnos);
}
TnfseResponsavelRetencao TVORuNFSeProviderTecnos201::StrToResponsavelRetencao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosResponsavelTecnos, kResponsaveisTecnos);
}
std::string TVORuNFSeProviderTecnos201::ResponsavelRetencaoDescricao(TnfseResponsavelRetencao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesResponsavelTecnos, kResponsaveisTecnos);
}

bool TNFSeR_Tecnos201::LerXmlNfse(dfe::TVORuXmlNode* ARoot) {
  const bool lido = TNFSeR_DialetoABRASFv2::LerXmlNfse(ARoot);
  // After the base reads the note, snSim becomes snNao and any other value becomes snSim. The
  // base's result is returned unchanged.
  TnfseSimNao& optante = NFSe().OptanteSimplesNacional;
  optante = optante == TnfseSimNao::snSim ? TnfseSimNao::snNao : TnfseSimNao::snSim;
  return lido;
}

}  // namespace nfse
