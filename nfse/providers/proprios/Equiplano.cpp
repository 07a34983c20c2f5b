/*
 * Sets up the Equiplano provider: the SOAP operations and reply cleanups, the dialect settings,
 * and the request and reply handling for batches, queries and cancellation. Each Preparar method
 * first checks its input; when a required value is missing, it adds an error code and returns
 * without building a request. Otherwise it wraps the prestador block and the query fields in an
 * es: root through Mensagem. Each TratarRetorno method parses the reply inside LerRetornoComGuarda
 * through LerRaiz, which also gathers the service's error messages. Returned notes are joined with
 * their RPS by MontarXmlNfse and saved through CompletarNota. Configuracao must run before any
 * request so that FpCodigoCidade holds the city code.
 */
#include "nfse/providers/proprios/Equiplano.h"

#include <cmath>

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using proprio::Campo;
using namespace limpeza;

// One operation: the version and the message, escaped, in "ser:<operation>";
// the answer is the reply root inside "return".
TServicoNFSe ServicoEquiplano(const std::string& AOperacao, const std::string& AResposta) {
  // Every operation shares this shape: the SOAP action urn:<operation>, the header in nrVersaoXml
  // and the message as escaped text in xml. For example, esConsultarNfse yields the action
  // urn:esConsultarNfse, and its answer is read from return, then esConsultarNfseResposta.
  return {.Acao = "urn:" + AOperacao,
          .Corpo = "<ser:" + AOperacao + "><ser:nrVersaoXml>{cabecalho}</ser:nrVersaoXml><ser:xml>{dados}</ser:xml></ser:" +
                   AOperacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", AResposta},
          .Namespaces = {"xmlns:ser=\"{NameSpace}\""}};
}

// Six methods are mapped here, each to its operation and reply element, and the listed cleanups
// are applied to the replies.
const TDialetoWebNFSe kWebEquiplano{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoEquiplano("esRecepcionarLoteRps", "esEnviarLoteRpsResposta")},
                 {TMetodo::tmConsultarSituacao,
                  ServicoEquiplano("esConsultarSituacaoLoteRps", "esConsultarSituacaoLoteRpsResposta")},
                 {TMetodo::tmConsultarLote, ServicoEquiplano("esConsultarLoteRps", "esConsultarLoteRpsResposta")},
                 {TMetodo::tmConsultarNFSePorRps, ServicoEquiplano("esConsultarNfsePorRps", "esConsultarNfsePorRpsResposta")},
                 {TMetodo::tmConsultarNFSe, ServicoEquiplano("esConsultarNfse", "esConsultarNfseResposta")},
                 {TMetodo::tmCancelarNFSe, ServicoEquiplano("esCancelarNfse", "esCancelarNfseResposta")}},
    // The reply document comes escaped inside "return".
    .Limpezas = {&DecodificarRetirarQuebras, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags, &RetirarPrefixosPadrao},
};

using TC = TConfigMsgDados;
// Batches are sent asynchronously. The six operations of the web dialect are enabled and each has
// its own schema file, and every message is signed. The header "1" is the value that fills
// nrVersaoXml in each SOAP body.
const TConfiguracaoDialetoNFSe kConfiguracaoEquiplano{
    .Schema = std::string(kSchemaNaoOferecido),
    .Prefixo = "es",
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarSituacao = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true},
    .Schemas = {{TMetodo::tmRecepcionar, "esRecepcionarLoteRpsEnvio_v01.xsd"},
                {TMetodo::tmConsultarSituacao, "esConsultarSituacaoLoteRpsEnvio_v01.xsd"},
                {TMetodo::tmConsultarLote, "esConsultarLoteRpsEnvio_v01.xsd"},
                {TMetodo::tmConsultarNFSePorRps, "esConsultarNfsePorRpsEnvio_v01.xsd"},
                {TMetodo::tmConsultarNFSe, "esConsultarNfseEnvio_v01.xsd"},
                {TMetodo::tmCancelarNFSe, "esCancelarNfseEnvio_v01.xsd"}},
    // The message version every operation carries.
    .Cabecalho = "1",
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true},
    .NameSpaceMensagensDaTabela = true,
    .UsarNumLoteConsLote = true,
    .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarSituacao, &TConfigAssinar::ConsultarLote,
                &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe, &TConfigAssinar::CancelarNFSe},
    .NomesElementos = {{&TC::LoteRps, "lote", "enviarLoteRpsEnvio"},
                  {&TC::ConsultarSituacao, "prestador", "esConsultarSituacaoLoteRpsEnvio"},
                  {&TC::ConsultarLote, "prestador", "esConsultarLoteRpsEnvio"},
                  {&TC::ConsultarNFSeRps, "rps", "esConsultarNfsePorRpsEnvio"},
                  {&TC::ConsultarNFSe, "prestador", "esConsultarNfseEnvio"},
                  {&TC::CancelarNFSe, "prestador", "esCancelarNfseEnvio"}},
};

// The batch situations: code, value and description always of one row
// (the description of "3" says "with warnings" and that of "4" "with
// success", as the service names them).
constexpr std::string_view kTextosSituacaoEquiplano[] = {"1", "2", "3", "4"};
// Matched to kTextosSituacaoEquiplano by index, so "3" reads as sLoteProcessadoSucesso and "4"
// reads as sLoteProcessadoAviso.
constexpr TSituacaoLoteRps kValoresSituacaoEquiplano[] = {
    TSituacaoLoteRps::sLoteNaoProcessado, TSituacaoLoteRps::sLoteProcessadoErro,
    TSituacaoLoteRps::sLoteProcessadoSucesso, TSituacaoLoteRps::sLoteProcessadoAviso};
constexpr std::string_view kDescricoesSituacaoEquiplano[] = {"Lote Não Processado", "Lote Processado com Erro",
                                                    "Lote Processado com Aviso", "Lote Processado com Sucesso"};

// A reply date read as a day (its time dropped).
platform::TDateTime Dia(const TVORuXmlNode* ANo, std::string_view ANome) {
  // std::floor drops the fractional part of the date value, so a value of 2.75 becomes 2.
  return std::floor(campos::Data(ANo, ANome));
}

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderEquiplano::ConfiguracaoDialeto() const { return &kConfiguracaoEquiplano; }
const TDialetoWebNFSe* TVORuNFSeProviderEquiplano::DialetoWeb() const { return &kWebEquiplano; }

// Runs the base configuration first, then reads the CodigoCidade parameter. Prestador and the
// batch message send that value as idEntidade.
void TVORuNFSeProviderEquiplano::Configuracao() {
  TVORuNFSeProviderComClasses::Configuracao();
  FpCodigoCidade = ConfigGeral().Params.ValorParametro("CodigoCidade");
}

// Re-wraps in a bare rps element the text that ConteudoDoElemento returns for rps.
std::string TVORuNFSeProviderEquiplano::AjustarTagRps(const std::string& AXml) {
  return "<rps>" + proprio::ConteudoDoElemento(AXml, "rps") + "</rps>";
}

// The returned note is cut at nrEmissorRps and then at nrRps; each cut only shortens the text, so
// the note ends at whichever tag comes first. The RPS content is appended after it, and the
// namespace attribute is written only when XmlRps.xmlns is set.
std::string TVORuNFSeProviderEquiplano::MontarXmlNfse(const std::string& ARps, const std::string& ANFSe) {
  std::string nota = proprio::ConteudoDoElemento(ANFSe, "nfse");
  for (const char* corte : {"<nrEmissorRps", "<nrRps"}) {
    const std::size_t p = nota.find(corte);
    if (p != std::string::npos) nota.erase(p);
  }
  const std::string& ns = ConfigMsgDados().XmlRps.xmlns;
  return "<compNfse" + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") + "><nfse>" + nota +
         proprio::ConteudoDoElemento(ARps, "rps") + "</nfse></compNfse>";
}

// ---- Requests -------------------------------------------------------------------------------------

std::string TVORuNFSeProviderEquiplano::Mensagem(const std::string& ARaiz, const std::string& AConteudo) {
  // Declares the es prefix only when the RPS namespace is configured; otherwise the root carries
  // no namespace declaration.
  const std::string& ns = ConfigMsgDados().XmlRps.xmlns;
  const std::string raiz = "es:" + ARaiz;
  return "<" + raiz + (ns.empty() ? std::string() : " xmlns:es=\"" + mensagem::Escapar(ns) + "\"") + ">" + AConteudo +
         "</" + raiz + ">";
}

// The prestador block used by queries and cancellation: the digits of the municipal registration
// and of the CNPJ, plus the city code read in Configuracao.
std::string TVORuNFSeProviderEquiplano::Prestador() {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  return "<prestador>" + Campo("nrInscricaoMunicipal", util::Digitos(e.InscMun)) + Campo("cnpj", util::Digitos(e.CNPJ)) +
         Campo("idEntidade", FpCodigoCidade) + "</prestador>";
}

// The protocol is preferred, and the batch number is sent only when the protocol is empty.
std::string TVORuNFSeProviderEquiplano::ProtocoloOuLote(const TNFSeWebserviceResponse& Response) {
  return Response.Protocolo.empty() ? Campo("nrLoteRps", Response.NumeroLote) : Campo("nrProtocolo", Response.Protocolo);
}

void TVORuNFSeProviderEquiplano::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // The Simples Nacional flag comes from the first note alone, and it stays empty when there are
  // no notes.
  const std::string optante = notas.Count() > 0 ? SimNaoToStr(notas.Items(0).NFSe().OptanteSimplesNacional) : "";
  // qtRps is the number of notes in the component. Params.Xml is placed unchanged inside listaRps.
  Response.ArquivoEnvio =
      "<es:enviarLoteRpsEnvio" + Params.NameSpace + "><lote>" + Campo("nrLote", Response.NumeroLote) +
      Campo("qtRps", std::to_string(notas.Count())) + "<nrVersaoXml>1</nrVersaoXml><prestador>" +
      Campo("nrCnpj", util::Digitos(e.CNPJ)) + Campo("nrInscricaoMunicipal", util::Digitos(e.InscMun)) +
      Campo("isOptanteSimplesNacional", optante) + Campo("idEntidade", FpCodigoCidade) + "</prestador><listaRps>" +
      Params.Xml + "</listaRps></lote></es:enviarLoteRpsEnvio>";
}

void TVORuNFSeProviderEquiplano::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  // When neither a protocol nor a batch number is known, both codes are added and ArquivoEnvio is
  // left untouched.
  if (Response.Protocolo.empty() && Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X101");
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Mensagem("esConsultarSituacaoLoteRpsEnvio", Prestador() + ProtocoloOuLote(Response));
}

void TVORuNFSeProviderEquiplano::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.Protocolo.empty() && Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X101");
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Mensagem("esConsultarLoteRpsEnvio", Prestador() + ProtocoloOuLote(Response));
}

void TVORuNFSeProviderEquiplano::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The RPS number is the only query field, and nrEmissorRps is always sent as 1.
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  Response.ArquivoEnvio = Mensagem("esConsultarNfsePorRpsEnvio", "<rps>" + Campo("nrRps", Response.NumeroRps) +
                                                                     "<nrEmissorRps>1</nrEmissorRps></rps>" +
                                                                     Prestador());
}

void TVORuNFSeProviderEquiplano::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
    return;
  }
  Response.ArquivoEnvio = Mensagem("esCancelarNfseEnvio", Prestador() + Campo("nrNfse", c.NumeroNFSe) +
                                                              Campo("dsMotivoCancelamento", c.MotCancelamento));
}

void TVORuNFSeProviderEquiplano::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  if (c.NumeroIniNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  // Only the initial number is sent. Metodo is set to tmConsultarNFSe, the method the web dialect
  // maps to esConsultarNfse.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = Mensagem("esConsultarNfseEnvio", Prestador() + Campo("nrNfse", c.NumeroIniNFSe));
}

// ---- Replies --------------------------------------------------------------------------------------

void TVORuNFSeProviderEquiplano::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                     const std::string& AListTag, const std::string& AMessageTag) {
  // Messages are searched under AListTag when that child exists, and otherwise under the given
  // node itself.
  const TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  for (const TVORuXmlNode* erro : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = Texto(erro, "cdMensagem");
    item.Descricao = Texto(erro, "dsMensagem");
  }
}

TVORuXmlNode* TVORuNFSeProviderEquiplano::LerRaiz(dfe::TVORuXmlDocument& ADoc, TNFSeWebserviceResponse& Response) {
  ADoc.LoadFromXml(Response.ArquivoRetorno);
  TVORuXmlNode* raiz = ADoc.Root();
  if (TVORuXmlNode* mensagens = Filho(raiz, "mensagemRetorno"))
    LerMensagensRetorno(mensagens, Response, "listaErros", "erro");
  return raiz;
}

// Only the component's last note is completed, and only when its RPS number equals ANumeroRps;
// otherwise the method returns false and changes nothing.
bool TVORuNFSeProviderEquiplano::CompletarUltimaNota(const std::string& ANumeroRps,
                                                     const std::string& ANotaRetornada) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  if (notas.Count() == 0 || notas.Items(notas.Count() - 1).NFSe().IdentificacaoRps.Numero != ANumeroRps) return false;
  return CompletarNota(&notas.Items(notas.Count() - 1), ANotaRetornada);
}

bool TVORuNFSeProviderEquiplano::CompletarNota(const std::string& ANumeroRps, const std::string& ANotaRetornada) {
  return CompletarNota(Owner().NotasFiscais().FindByRps(ANumeroRps), ANotaRetornada);
}

// Takes the stored RPS text, or the note's document when none is kept, and joins it with the
// returned note. The result is saved only when CarregarXmlNfse yields a note, and the method
// returns true for any non-null nota.
bool TVORuNFSeProviderEquiplano::CompletarNota(TNotaFiscal* nota, const std::string& ANotaRetornada) {
  if (!nota) return false;
  const std::string rps = nota->XmlRps.empty() ? nota->XmlNfse() : nota->XmlRps;
  if (TNotaFiscal* carregada = CarregarXmlNfse(nota, MontarXmlNfse(rps, ANotaRetornada))) SalvarXmlNfse(*carregada);
  return true;
}

void TVORuNFSeProviderEquiplano::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    // The date and the protocol are read only from the protocolo element; errors were already
    // gathered by LerRaiz.
    const TVORuXmlNode* protocolo = Filho(LerRaiz(doc, Response), "protocolo");
    if (!protocolo) return;
    Response.Data = campos::Data(protocolo, "dtRecebimento");
    Response.Protocolo = Texto(protocolo, "nrProtocolo");
  });
}

void TVORuNFSeProviderEquiplano::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const TVORuXmlNode* raiz = LerRaiz(doc, Response);
    Response.NumeroLote = Texto(raiz, "nrLoteRps");
    Response.Situacao = Texto(raiz, "stLote");
    bool ok = false;
    // The code text is turned into an enumerated value and then into a description. For example,
    // "2" becomes sLoteProcessadoErro and then "Lote Processado com Erro".
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
  });
}

// A summary row for every note of the batch, and every note of the
// component whose RPS the batch lists gets its document.
void TVORuNFSeProviderEquiplano::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const TVORuXmlNode* raiz = LerRaiz(doc, Response);
    // A single nfse element directly under the root fills the response fields and completes the
    // last note with the whole reply.
    if (const TVORuXmlNode* nfse = Filho(raiz, "nfse")) {
      Response.NumeroNota = Texto(nfse, "nrNfse");
      Response.CodigoVerificacao = Texto(nfse, "cdAutenticacao");
      Response.Data = Dia(nfse, "dtEmissaoNfs");
      Response.NumeroRps = Texto(nfse, "nrRps");
      CompletarUltimaNota(Response.NumeroRps, Response.ArquivoRetorno);
      return;
    }
    // Otherwise, notes are read from listaNfse, which NotasDaLista turns into the nfse elements to
    // summarize.
    const TVORuXmlNode* lista = Filho(raiz, "listaNfse");
    if (!lista) return;
    for (const TVORuXmlNode* nfse : NotasDaLista(lista, "nfse", Response)) {
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.NumeroNota = Texto(nfse, "nrNfse");
      resumo.CodigoVerificacao = Texto(nfse, "cdAutenticacao");
      resumo.NumeroRps = Texto(nfse, "nrRps");
      resumo.Data = Dia(nfse, "dtEmissaoNfs");
      // Every listed note is summed up, and each one of the component's
      // gets its document: a batch of several notes loses none.
      CompletarNota(resumo.NumeroRps, nfse->OuterXml());
    }
  });
}

void TVORuNFSeProviderEquiplano::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const TVORuXmlNode* nfse = Filho(LerRaiz(doc, Response), "nfse");
    if (!nfse) return;
    Response.NumeroNota = Texto(nfse, "nrNfse");
    Response.CodigoVerificacao = Texto(nfse, "cdAutenticacao");
    Response.Data = campos::Data(nfse, "dtEmissaoNfs");
    Response.NumeroRps = Texto(nfse, "nrRps");
    // Cancellation data is filled only when the note has a cancelamento child.
    if (const TVORuXmlNode* cancelamento = Filho(nfse, "cancelamento")) {
      Response.Cancelamento.DataHora = campos::Data(cancelamento, "dtCancelamento");
      Response.Cancelamento.Motivo = Texto(cancelamento, "dsCancelamento");
    }
    CompletarUltimaNota(Response.NumeroRps, Response.ArquivoRetorno);
  });
}

void TVORuNFSeProviderEquiplano::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const TVORuXmlNode* raiz = LerRaiz(doc, Response);
    // The sucesso text is stored as the cancellation situation without conversion.
    Response.RetCancelamento.Situacao = Texto(raiz, "sucesso");
    Response.RetCancelamento.DataHora = campos::Data(raiz, "dtCancelamento");
  });
}

void TVORuNFSeProviderEquiplano::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const TVORuXmlNode* lista = Filho(LerRaiz(doc, Response), "listaNfse");
    if (!lista) return;
    // A note issued without RPS is a new note.
    int posicao = 0;
    // Each list element holds an inner nfse with the numbers, while the whole element is passed on
    // as the note document; posicao counts from 1.
    for (const TVORuXmlNode* elemento : NotasDaLista(lista, "nfse", Response)) {
      const TVORuXmlNode* nfse = Filho(elemento, "nfse");
      LerNotaDoRetorno(Response, {Texto(nfse, "nrNfse"), Texto(nfse, "nrRps"), ++posicao},
                       [&] { CarregarNotaDoRps(Texto(nfse, "nrRps"), elemento->OuterXml()); });
    }
  });
}

// ---- Codes ---------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderEquiplano::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  // The text and value arrays are paired by index, in both directions.
  return dfe::EnumeradoToTexto(t, kTextosSituacaoEquiplano, kValoresSituacaoEquiplano);
}
TSituacaoLoteRps TVORuNFSeProviderEquiplano::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoEquiplano, kValoresSituacaoEquiplano);
}
std::string TVORuNFSeProviderEquiplano::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  // The descriptions share the same index pairing, so each value gets the description at its own
  // position.
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoEquiplano, kValoresSituacaoEquiplano);
}

}  // namespace nfse
