/*
 * Configures the SimplISS provider in its two layouts. The 1.00 dialect wraps each ABRASF message
 * in a "sis:" operation followed by the issuer's web-service user and password. The 2.03 dialect
 * reuses the ABRASF v2 binding with its own SOAP actions. A template mixin, instantiated here for
 * both dialect bases, converts the special tax regimes through two static tables. For 1.00,
 * ValidarSchema validates the message in its "nfse:" form and only then moves the root into the
 * service's namespace. The 2.03 reader also takes OutrasInformacoes from the service element, and
 * the 1.00 writer emits one "ItensServico" per service item.
 */
#include "nfse/providers/abrasf1/SimplISS.h"

#include "dfe/core/pcnAuxiliar.h"
#include "dfe/core/pcnConversao.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/NFSe.h"
#include "nfse/providers/ferramentas/OperacoesABRASF.h"
#include "nfse/providers/abrasf1/LeiturasComuns.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;
using RE = TnfseRegimeEspecialTributacao;

// Both directions of the regime conversion read this table, and retNenhum is paired with an empty
// text. The declared size of 13 must equal the number of entries, and the codes must stay aligned
// with kDescricoesRegimes.
constexpr dfe::TTabelaCodigo<RE, 13> kRegimesSimplISS{{{RE::retNenhum, ""},
                                               {RE::retMicroempresaMunicipal, "1"},
                                               {RE::retEstimativa, "2"},
                                               {RE::retSociedadeProfissionais, "3"},
                                               {RE::retCooperativa, "4"},
                                               {RE::retMicroempresarioIndividual, "5"},
                                               {RE::retMicroempresarioEmpresaPP, "6"},
                                               {RE::retTribFaturamentoVariavel, "7"},
                                               {RE::retFixo, "8"},
                                               {RE::retIsencao, "9"},
                                               {RE::retImune, "10"},
                                               {RE::retExigibSuspensaJudicial, "11"},
                                               {RE::retExigibSuspensaAdm, "12"}}};
// Only the twelve coded regimes have a description. Each text begins with the code
// kRegimesSimplISS writes for that regime, for example retFixo is written "8" and described as "8
// - Fixo".
constexpr dfe::TTabelaCodigo<RE, 12> kDescricoesRegimes{{
    {RE::retMicroempresaMunicipal, "1 - Microempresa municipal"},
    {RE::retEstimativa, "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4 - Cooperativa"},
    {RE::retMicroempresarioIndividual, "5 - Microempresário Individual (MEI)"},
    {RE::retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retTribFaturamentoVariavel, "7 - Tributação por Faturamento (Variável)"},
    {RE::retFixo, "8 - Fixo"},
    {RE::retIsencao, "9 - Isenção"},
    {RE::retImune, "10 - Imune"},
    {RE::retExigibSuspensaJudicial, "11 - Exigibilidade suspensa por decisão judicial"},
    {RE::retExigibSuspensaAdm, "12 - Exigibilidade suspensa por procedimento administrativo"},
}};

// These namespace-scope strings are defined in this order within one translation unit, so each is
// initialized before the next one appends to it. Both namespaces are the header's host followed by
// a path.
const std::string kHostSimplISS = TVORuNFSeProviderSimplISS::kHostSimplISS;
const std::string kNameSpaceServicoSimplISS = kHostSimplISS + "/Sistema.Ws.Nfse";
const std::string kNameSpaceDados = kHostSimplISS + "/Nfse/arquivos/nfse_3.xsd";

// For the operation "RecepcionarLoteRps", the action is the service namespace plus
// "/INfseService/RecepcionarLoteRps". The body is
// "<sis:RecepcionarLoteRps>{dados}<sis:pParam>…</sis:pParam></sis:RecepcionarLoteRps>", and the
// answer is looked up under "RecepcionarLoteRpsResult". The braces mark where the message and the
// issuer's credentials go. "sis1" is the ".Cn" child namespace that the two credential elements
// use.
TServicoNFSe Servico100SimplISS(const TOperacaoABRASF& o) {
  const std::string elemento = "sis:" + o.Operacao;
  return {.Acao = kNameSpaceServicoSimplISS + "/INfseService/" + o.Operacao,
          .Corpo = "<" + elemento + ">{dados}<sis:pParam><sis1:P1>{WSUserTexto}</sis1:P1><sis1:P2>{WSSenhaTexto}" +
                   "</sis1:P2></sis:pParam></" + elemento + ">",
          .CaminhoResposta = {o.Operacao + "Result"},
          .Namespaces = {"xmlns:sis=\"" + kNameSpaceServicoSimplISS + "\"", "xmlns:sis1=\"" + kNameSpaceServicoSimplISS + ".Cn\"",
                         "xmlns:nfse=\"" + kNameSpaceDados + "\""}};
}

// The RPS consult is renamed "ConsultarNfseRps", and every other method keeps OperacaoFaixa's
// name. The default ABRASF v2 service is built first, and then its action is overwritten with the
// v2 service namespace plus "/INfseService/" and that name.
TServicoNFSe Servico203(const TOperacaoABRASF& o) {
  const std::string op = o.Metodo == TMetodo::tmConsultarNFSePorRps ? "ConsultarNfseRps" : OperacaoFaixa(o);
  TServicoNFSe s = ServicoPadraoABRASFv2(op, op + "Request", o.Resposta);
  s.Acao = std::string(kServicoABRASFv2) + "/INfseService/" + op;
  return s;
}

}  // namespace

template <class TProvedorBase>
std::string TRegimesSimplISS<TProvedorBase>::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kRegimesSimplISS);
}

template <class TProvedorBase>
TnfseRegimeEspecialTributacao TRegimesSimplISS<TProvedorBase>::StrToRegimeEspecialTributacao(bool& ok,
                                                                                             std::string_view s) const {
  return dfe::EnumeradoPorTexto(ok, s, kRegimesSimplISS);
}

template <class TProvedorBase>
std::string TRegimesSimplISS<TProvedorBase>::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kDescricoesRegimes);
}

// The template's member definitions live only in this file, so these explicit instantiations are
// what let the two providers declared in the header link.
template class TRegimesSimplISS<TVORuNFSeProviderDialetoABRASFv1>;
template class TRegimesSimplISS<TVORuNFSeProviderDialetoABRASFv2>;

// ---- 1.00 ------------------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderSimplISS::Dialeto() const {
  // A function-local static is built once, on the first call, and shared by every provider
  // instance. The messages carry the "nfse" prefix in the data namespace, and no client
  // certificate is presented on HTTP.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = kNameSpaceDados,
                       .Schema = "nfse_3.xsd",
                       .Prefixo = "nfse",
                       .PrefixoTS = "nfse",
                       .Identificador = "id",
                       .UseCertificateHTTP = false,
                       .DetalharServico = true,
                       .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true,
                                                                     .PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos = BindingABRASFv1(&Servico100SimplISS), .Limpezas = {&RetirarPrefixosPadrao}},
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true},
  };
  return d;
}

// The base validates first, while the root still carries "nfse:" and its namespace declaration.
// The content is then cut out between that exact start tag and its closing tag and rewrapped as
// "<sis:Name>…</sis:Name>".
void TVORuNFSeProviderSimplISS::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
  const std::string nome = MensagemEnvio(AMetodo);
  // Methods without a message name keep the validated text unchanged.
  if (nome.empty()) return;
  const std::string inicio = "<nfse:" + nome + " xmlns:nfse=\"" + kNameSpaceDados + "\">";
  const std::string fim = "</nfse:" + nome + ">";
  const std::string& envio = Response.ArquivoEnvio;
  std::string conteudo;
  // The search for the closing tag starts after the start tag, so b is past it and the length is
  // not negative. When either tag is not found, the content is empty and the root is still
  // rewritten.
  if (const std::size_t a = envio.find(inicio); a != std::string::npos)
    if (const std::size_t b = envio.find(fim, a + inicio.size()); b != std::string::npos)
      conteudo = envio.substr(a + inicio.size(), b - a - inicio.size());
  Response.ArquivoEnvio = "<sis:" + nome + ">" + conteudo + "</sis:" + nome + ">";
}

// ---- 2.03 ------------------------------------------------------------------------------------------------

const TDialetoABRASFv2& TVORuNFSeProviderSimplISS203::Dialeto() const {
  // Built once and shared. The synchronous batch is removed both from the offered services and
  // from the binding, which leaves the asynchronous batch as the default send. The answer cleanups
  // decode entities first, so an escaped reply becomes markup before the declaration, spaces, line
  // breaks and prefixes are stripped.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03",
                       .VersaoAtrib = "2.03",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = ServicosABRASFv2Sem({&TVORuNFSeServicosDispobilizados::EnviarLoteSincrono}),
                       .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = {.Servicos = BindingABRASFv2(&Servico203, {TMetodo::tmRecepcionarSincrono}),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe},
      .GerarNSLoteRps = true,
  };
  return d;
}

// The confirmation's date and time are read with the provider's own date-time format.
void TVORuNFSeProviderSimplISS203::LerCancelamento(dfe::TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response) {
  LerConfirmacaoCancelamento(ANode, Response, FpFormatoDataHora);
}

// The base reader runs first. The service's "OutrasInformacoes" is used only when a "Servico"
// child exists and the base left the field empty. For example, "a&lt;br&gt;b" becomes "a", then
// FpQuebradeLinha, then "b", before ComQuebras is applied.
void TNFSeR_SimplISS203::LerServico(dfe::TVORuXmlNode* ANode) {
  TNFSeR_ABRASFv2::LerServico(ANode);
  TNFSe& n = NFSe();
  if (!ANode || !mensagem::Filho(ANode, "Servico") || !n.OutrasInformacoes.empty()) return;
  const std::string texto = platform::ReplaceAll(
      mensagem::Texto(mensagem::Filho(ANode, "Servico"), "OutrasInformacoes"), "&lt;br&gt;", FpQuebradeLinha);
  n.OutrasInformacoes = ComQuebras(texto);
}

// Emits one "ItensServico" per item, in collection order, with every element name prefixed by
// ATipos. Quantity and unit value are passed to FormatarDecimal with two places, and the taxable
// flag goes through the owner's yes/no text. An empty collection yields an empty string.
std::string TNFSeW_SimplISS::ItensDoServico(const TNFSe& ANFSe, const std::string& ATipos) const {
  std::string itens;
  for (int i = 0; i < ANFSe.Servico.ItemServico.Count(); ++i) {
    const TItemServicoCollectionItem& item = ANFSe.Servico.ItemServico.Items(i);
    itens += mensagem::Elemento(
        ATipos + "ItensServico",
        mensagem::ElementoTexto(ATipos + "Descricao", item.Descricao) +
            mensagem::Elemento(ATipos + "Quantidade", dfe::FormatarDecimal(item.Quantidade, 2)) +
            mensagem::Elemento(ATipos + "ValorUnitario", dfe::FormatarDecimal(item.ValorUnitario, 2)) +
            mensagem::Elemento(ATipos + "IssTributavel", FpAOwner->SimNaoToStr(item.Tributavel)));
  }
  return itens;
}

}  // namespace nfse
