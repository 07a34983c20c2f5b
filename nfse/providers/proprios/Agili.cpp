/*
 * Adapts the Agili service to the NFS-e framework through static configuration and web dialect
 * tables, request builders, reply readers and the layout's code conversions. Request builders wrap
 * their content with UnidadeGestora and the provider identification. Each Preparar method checks
 * its required inputs, adding an error code and sending nothing when one is missing. Each
 * TratarRetorno method goes through LerRetornoAgili, which parses the reply, collects its messages
 * and passes the root to a method-specific reading; any notes found are handed on through
 * CarregarNotas.
 */
#include "nfse/providers/proprios/Agili.h"

#include <span>

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using mensagem::Escapar;

// Closes every Pedido-based request except the unitary issue; in a cancellation it sits inside
// PedidoCancelamento.
const std::string kVersao = "<Versao>1.00</Versao>";

// Requests travel as plain XML posted over HTTP with no SOAP envelope; each bound method keeps an
// empty service entry.
const TDialetoWebNFSe kWebAgili{
    .Transporte = TTransporteNFSe::NoSoap,
    .MimeType = "application/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, {}},
                 {TMetodo::tmConsultarLote, {}},
                 {TMetodo::tmConsultarNFSePorRps, {}},
                 {TMetodo::tmConsultarNFSePorFaixa, {}},
                 {TMetodo::tmCancelarNFSe, {}},
                 {TMetodo::tmGerar, {}},
                 {TMetodo::tmSubstituirNFSe, {}}},
    .Limpezas = {},
};

// Batch sending is the default mode; the unitary issue and the other flagged operations are also
// advertised.
const TConfiguracaoDialetoNFSe kConfiguracaoAgili{
    .Schema = "nfse_v_1.00.xsd",
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .EnviarUnitario = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .ConsultarFaixaNfse = true,
                                                .CancelarNfse = true,
                                                .SubstituirNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true,
                                                  .PermiteTagOutrasInformacoes = true},
};

// The layout's codes: a text for each value, and the values each text reads
// back as (not always the same lists).
constexpr std::string_view kTextosSimNaoAgili[] = {"1", "0"};
// Sim is written as "1" and Nao as "0"; the read lists hold the same pairs in reverse order, so
// both directions agree.
constexpr TnfseSimNao kValoresSimNaoAgili[] = {TnfseSimNao::snSim, TnfseSimNao::snNao};
constexpr std::string_view kLidosSimNaoAgili[] = {"0", "1"};
constexpr TnfseSimNao kLidosValoresSimNaoAgili[] = {TnfseSimNao::snNao, TnfseSimNao::snSim};

using enum TnfseRegimeEspecialTributacao;
// retNenhum is written as an empty text but read back only from "-1", so reading an empty text
// finds no regime.
constexpr std::string_view kTextosRegimeAgili[] = {"", "-2", "-4", "-5", "-6"};
constexpr TnfseRegimeEspecialTributacao kValoresRegimeAgili[] = {retNenhum, retEstimativa, retCooperativa,
                                                            retMicroempresarioIndividual, retMicroempresarioEmpresaPP};
constexpr std::string_view kLidosRegime[] = {"-1", "-2", "-4", "-5", "-6"};
// Descriptions follow kValoresRegimeAgili position by position; retNenhum has none.
constexpr std::string_view kDescricoesRegimeAgili[] = {"", "2 - Estimativa", "4 - Cooperativa",
                                                  "5 - Microempresário Individual (MEI)",
                                                  "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"};

// rtNenhum is written as the empty text; the read lists drop it through SemUltimo.
constexpr std::string_view kTextosResponsavel[] = {"-1", "-2", "-3", ""};
constexpr TnfseResponsavelRetencao kValoresResponsavel[] = {
    TnfseResponsavelRetencao::rtTomador, TnfseResponsavelRetencao::rtIntermediario,
    TnfseResponsavelRetencao::rtPrestador, TnfseResponsavelRetencao::rtNenhum};

using enum TnfseExigibilidadeISS;
// exiISSFixo is written as "-8", but the read lists stop at "-7".
constexpr std::string_view kTextosExigibilidade[] = {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8"};
constexpr TnfseExigibilidadeISS kValoresExigibilidade[] = {
    exiExigivel,  exiNaoIncidencia,           exiIsencao,
    exiExportacao, exiImunidade, exiSuspensaDecisaoJudicial, exiSuspensaProcessoAdministrativo, exiISSFixo};

// trNone is written as the empty text and left out of reading.
constexpr std::string_view kTextosTipoRps[] = {"-2", "-4", "-5", ""};
constexpr TTipoRPS kValoresTipoRps[] = {TTipoRPS::trRPS, TTipoRPS::trNFConjugada, TTipoRPS::trCupom, TTipoRPS::trNone};

// A value list read back without its last entries (the value written as
// the empty text, or a code the layout writes but does not read).
template <class T, std::size_t N>
constexpr std::span<const T> SemUltimo(const T (&lista)[N]) {
  // N must be at least 1; every list passed here has four or more entries.
  return std::span<const T>(lista, N - 1);
}

}  // namespace

// ---- Configuration and factories -------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderAgili::ConfiguracaoDialeto() const { return &kConfiguracaoAgili; }
const TDialetoWebNFSe* TVORuNFSeProviderAgili::DialetoWeb() const { return &kWebAgili; }

// The base defaults are applied first, then the layout's overrides: no certificate, but a required
// access key, which IdentificacaoPrestador sends as ChaveDigital.
void TVORuNFSeProviderAgili::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.NumMinRpsEnviar = 2;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAcesso = true;
  // The namespace comes from the provider's parameter table entry named NameSpace.
  SetXmlNameSpace(NameSpaceDaTabela("NameSpace"));
}

// Wraps what ExtrairTagXml takes of InfDeclaracaoPrestacaoServico in a DeclaracaoPrestacaoServico
// element.
std::string TVORuNFSeProviderAgili::AjustarTagRps(const std::string& AXml) {
  return "<DeclaracaoPrestacaoServico>" + ExtrairTagXml(AXml, "InfDeclaracaoPrestacaoServico", false, true) +
         "</DeclaracaoPrestacaoServico>";
}

// ---- Requests ----------------------------------------------------------------------------------------

std::string TVORuNFSeProviderAgili::Pedido(const std::string& AElemento, const TDocElement& ANameSpace,
                                           const std::string& AConteudo) const {
  // The xmlns attribute is added only when the message's namespace is set; with "urn:x", the
  // request opens as <ConsultarLoteRpsEnvio xmlns="urn:x"><UnidadeGestora>.
  const std::string ns = ANameSpace.xmlns.empty() ? std::string() : " xmlns=\"" + ANameSpace.xmlns + "\"";
  // UnidadeGestora, the CNPJPrefeitura from the general settings, always comes first, ahead of the
  // given content, which is inserted as is.
  return "<" + AElemento + ns + "><UnidadeGestora>" + Escapar(Owner().Configuracoes().Geral().CNPJPrefeitura) +
         "</UnidadeGestora>" + AConteudo + "</" + AElemento + ">";
}

// Built anew on each call from the emitter settings: the access key, the CNPJ tag and the
// municipal registration.
std::string TVORuNFSeProviderAgili::IdentificacaoPrestador() {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  return "<IdentificacaoPrestador><ChaveDigital>" + Escapar(e.WSChaveAcesso) + "</ChaveDigital><CpfCnpj>" +
         GerarTagCpfCnpj(e.CNPJ, "") + "</CpfCnpj><InscricaoMunicipal>" +
         Escapar(e.InscMun) + "</InscricaoMunicipal></IdentificacaoPrestador>";
}

void TVORuNFSeProviderAgili::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  const TConfigMsgDados& m = ConfigMsgDados();
  if (Response.ModoEnvio == TmodoEnvio::meUnitario) {
    // The unitary issue wraps the RPS XML directly, without batch data or kVersao.
    Response.ArquivoEnvio = Pedido("GerarNfseEnvio", m.GerarNFSe, Params.Xml);
    return;
  }
  // QuantidadeRps is the count of the owner's notes, not of the RPS inside Params.Xml.
  Response.ArquivoEnvio = Pedido(
      "EnviarLoteRpsEnvio", m.LoteRps,
      "<LoteRps><NumeroLote>" + Escapar(Response.NumeroLote) + "</NumeroLote>" + IdentificacaoPrestador() +
          "<QuantidadeRps>" + std::to_string(Owner().NotasFiscais().Count()) + "</QuantidadeRps><ListaRps>" +
          Params.Xml + "</ListaRps></LoteRps>" + kVersao);
}

void TVORuNFSeProviderAgili::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response,
                                                        TNFSeParamsResponse& Params) {
  // Built without Pedido: the namespace text comes from Params, and no UnidadeGestora or kVersao
  // is added; the cancellation request precedes the new RPS.
  Response.ArquivoEnvio = "<SubstituirNfseEnvio" + Params.NameSpace + ">" + Response.PedCanc + Params.Xml +
                          "</SubstituirNfseEnvio>";
}

void TVORuNFSeProviderAgili::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // Without a protocol nothing is sent, and only code X101 is recorded.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio = Pedido("ConsultarLoteRpsEnvio", ConfigMsgDados().ConsultarLote,
                                 IdentificacaoPrestador() + "<Protocolo>" + Escapar(Response.Protocolo) +
                                     "</Protocolo>" + kVersao);
}

void TVORuNFSeProviderAgili::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The fields are checked in order (number, series, type), and only the first missing one is
  // reported.
  const char* falta = Response.NumeroRps.empty() ? "X102"
                      : Response.SerieRps.empty() ? "X103"
                      : Response.TipoRps.empty()  ? "X104"
                                                  : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  Response.ArquivoEnvio = Pedido("ConsultarNfseRpsEnvio", ConfigMsgDados().ConsultarNFSeRps,
                                 "<IdentificacaoRps><Numero>" + Escapar(Response.NumeroRps) + "</Numero><Serie>" +
                                     Escapar(Response.SerieRps) + "</Serie><Tipo>" + Escapar(Response.TipoRps) +
                                     "</Tipo></IdentificacaoRps>" + IdentificacaoPrestador() + kVersao);
}

void TVORuNFSeProviderAgili::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  // The method is set before validation, so it is tmConsultarNFSePorFaixa even when the request is
  // refused.
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  const char* falta = c.NumeroIniNFSe.empty() ? "X105" : c.NumeroFinNFSe.empty() ? "X106" : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  Response.ArquivoEnvio = Pedido("ConsultarNfseFaixaEnvio", ConfigMsgDados().ConsultarNFSe,
                                 IdentificacaoPrestador() + "<NumeroNfseInicial>" + Escapar(c.NumeroIniNFSe) +
                                     "</NumeroNfseInicial><NumeroNfseFinal>" + Escapar(c.NumeroFinNFSe) +
                                     "</NumeroNfseFinal>" + kVersao);
}

void TVORuNFSeProviderAgili::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The same first-missing rule applies: number X108, code X109, reason X110.
  const char* falta = c.NumeroNFSe.empty()        ? "X108"
                      : c.CodCancelamento.empty() ? "X109"
                      : c.MotCancelamento.empty() ? "X110"
                                                  : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  // Here the provider identification is nested inside IdentificacaoNfse, after the note number.
  Response.ArquivoEnvio = Pedido(
      "CancelarNfseEnvio", ConfigMsgDados().CancelarNFSe,
      "<PedidoCancelamento><IdentificacaoNfse><Numero>" + Escapar(c.NumeroNFSe) + "</Numero>" +
          IdentificacaoPrestador() + "</IdentificacaoNfse><CodigoCancelamento>" + Escapar(c.CodCancelamento) +
          "</CodigoCancelamento><JustificativaCancelamento>" + Escapar(c.MotCancelamento) +
          "</JustificativaCancelamento>" + kVersao + "</PedidoCancelamento>");
}

// ---- Replies -----------------------------------------------------------------------------------------

void TVORuNFSeProviderAgili::LerMensagensRetorno(TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                 const std::string& AListTag, const std::string& AMessageTag) {
  // Messages are looked for under the list element, or straight under the root when the reply has
  // no list.
  const TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  // Each message, in any namespace, adds one error, with Codigo, Mensagem and Correcao copied as
  // texts.
  for (const TVORuXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = Texto(item, "Codigo");
    e.Descricao = Texto(item, "Mensagem");
    e.Correcao = Texto(item, "Correcao");
  }
}

template <class F>
void TVORuNFSeProviderAgili::LerRetornoAgili(TNFSeWebserviceResponse& Response, F&& ALer) {
  // The parsed document is local to this call, so ALer must not keep node pointers past it.
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = documento.Root();
    if (!raiz) throw dfe::EVORuDFeException("Arquivo xml vazio.");
    LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", "MensagemRetorno");
    // Sucesso is decided here from the reply's messages alone; codes that ALer adds afterwards,
    // such as X203, leave it unchanged.
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(*raiz);
  });
}

bool TVORuNFSeProviderAgili::CarregarNotas(TNFSeWebserviceResponse& Response, const dfe::TVORuXmlNodeArray& ANotas,
                                           std::string* ANumeroRps) {
  // Positions count from 1, in list order.
  int posicao = 0;
  for (const TVORuXmlNode* nfse : ANotas) {
    // A note issued without RPS (or whose RPS the list lacks) is a new note.
    const std::string numero =
        Texto(Filho(campos::Caminho(nfse, {"DeclaracaoPrestacaoServico", "Rps"}), "IdentificacaoRps"), "Numero");
    // With several notes, ANumeroRps ends as the last non-empty RPS number; an empty one leaves it
    // as it was.
    if (ANumeroRps && !numero.empty()) *ANumeroRps = numero;
    // Each note is passed with its number, its RPS number and its position; the lambda hands
    // CarregarNotaDoRps the RPS number and the note's outer XML.
    LerNotaDoRetorno(Response, {Texto(nfse, "Numero"), numero, ++posicao},
                     [&] { CarregarNotaDoRps(numero, nfse->OuterXml()); });
  }
  // Returns false only for an empty list, which callers turn into X203.
  return !ANotas.empty();
}

void TVORuNFSeProviderAgili::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    // The receipt date and protocol are read in both modes; only the unitary issue expects a note
    // in the reply.
    Response.Data = campos::Data(&raiz, "DataRecebimento");
    Response.Protocolo = Texto(&raiz, "Protocolo");
    if (Response.ModoEnvio != TmodoEnvio::meUnitario) return;
    const TVORuXmlNode* nfse = Filho(&raiz, "Nfse");
    if (!nfse) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // The node array holds non-const pointers, hence the cast.
    CarregarNotas(Response, {const_cast<TVORuXmlNode*>(nfse)});
  });
}

void TVORuNFSeProviderAgili::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    Response.Situacao = Texto(&raiz, "Situacao");
    // X203 is raised only when ListaNfse is present but holds no Nfse; a reply without the list
    // adds nothing.
    if (const TVORuXmlNode* lista = Filho(&raiz, "ListaNfse"))
      if (!CarregarNotas(Response, lista->Childrens().FindAllAnyNs("Nfse"))) Response.Erros.NovoCodigo("X203");
  });
}

void TVORuNFSeProviderAgili::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    if (const TVORuXmlNode* lista = Filho(&raiz, "ListaNfse"))
      if (!CarregarNotas(Response, lista->Childrens().FindAllAnyNs("Nfse"))) Response.Erros.NovoCodigo("X203");
  });
}

void TVORuNFSeProviderAgili::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    // Here the notes are taken straight below the root, and the request's RPS number is replaced
    // by the one found.
    if (!CarregarNotas(Response, raiz.Childrens().FindAllAnyNs("Nfse"), &Response.NumeroRps)) Response.Erros.NovoCodigo("X203");
  });
}

void TVORuNFSeProviderAgili::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    Response.Data = campos::Data(&raiz, "DataHora");
    // A cancellation reads only the date and the protocol; no note is loaded.
    Response.Protocolo = Texto(&raiz, "ProtocoloRequerimentoCancelamento");
  });
}

void TVORuNFSeProviderAgili::TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  LerRetornoAgili(Response, [&](const TVORuXmlNode& raiz) {
    const TVORuXmlNode* ret = Filho(&raiz, "RetSubstituicao");
    // A reply without RetSubstituicao reads only its messages.
    if (!ret) return;
    Response.RetCancelamento.DataHora = campos::Data(Filho(ret, "NfseSubstituida"), "DataHora");
    // The replacing notes follow the same empty-list rule as the consults.
    if (const TVORuXmlNode* substituidora = Filho(ret, "NfseSubstituidora"))
      if (!CarregarNotas(Response, substituidora->Childrens().FindAllAnyNs("Nfse"))) Response.Erros.NovoCodigo("X203");
  });
}

// ---- Conversions -------------------------------------------------------------------------------------

std::string TVORuNFSeProviderAgili::SimNaoToStr(TnfseSimNao t) const {
  // Each conversion looks its value up by position in paired lists; reading uses its own lists
  // where they differ from writing.
  return dfe::EnumeradoToTexto(t, kTextosSimNaoAgili, kValoresSimNaoAgili);
}
TnfseSimNao TVORuNFSeProviderAgili::StrToSimNao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kLidosSimNaoAgili, kLidosValoresSimNaoAgili);
}
std::string TVORuNFSeProviderAgili::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kTextosRegimeAgili, kValoresRegimeAgili);
}
TnfseRegimeEspecialTributacao TVORuNFSeProviderAgili::StrToRegimeEspecialTributacao(bool& ok,
                                                                                   std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kLidosRegime, kValoresRegimeAgili);
}
std::string TVORuNFSeProviderAgili::RegimeEspecialTributacaoDescricao(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesRegimeAgili, kValoresRegimeAgili);
}
std::string TVORuNFSeProviderAgili::ResponsavelRetencaoToStr(TnfseResponsavelRetencao t) const {
  return dfe::EnumeradoToTexto(t, kTextosResponsavel, kValoresResponsavel);
}
TnfseResponsavelRetencao TVORuNFSeProviderAgili::StrToResponsavelRetencao(bool& ok, std::string_view s) const {
  // Read without its empty text: only "-1" to "-3" map back.
  return dfe::TextoToEnumerado(ok, s, SemUltimo(kTextosResponsavel), SemUltimo(kValoresResponsavel));
}
std::string TVORuNFSeProviderAgili::ExigibilidadeISSToStr(TnfseExigibilidadeISS t) const {
  return dfe::EnumeradoToTexto(t, kTextosExigibilidade, kValoresExigibilidade);
}
TnfseExigibilidadeISS TVORuNFSeProviderAgili::StrToExigibilidadeISS(bool& ok, std::string_view s) const {
  // Codes "-1" to "-7" read back; "-8" does not.
  return dfe::TextoToEnumerado(ok, s, SemUltimo(kTextosExigibilidade), SemUltimo(kValoresExigibilidade));
}
std::string TVORuNFSeProviderAgili::TipoRPSToStr(TTipoRPS t) const {
  return dfe::EnumeradoToTexto(t, kTextosTipoRps, kValoresTipoRps);
}
TTipoRPS TVORuNFSeProviderAgili::StrToTipoRPS(bool& ok, std::string_view s) const {
  // "-2", "-4" and "-5" read back; the empty text does not.
  return dfe::TextoToEnumerado(ok, s, SemUltimo(kTextosTipoRps), SemUltimo(kValoresTipoRps));
}

}  // namespace nfse
