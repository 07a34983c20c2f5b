/*
 * Implements Cambé's SOAP client and provider. The provider builds each request body: the RPS XML
 * for the issue, or a range or period filter followed by the issuer's municipal registration for
 * the consult. The client wraps that body in the operation's element in the schema namespace and
 * sends it with the authentication header. The cleaned reply goes to LerNotas, which turns its
 * messages into errors and cuts every note mirror into a small XML of its own for the reader to
 * load. The static tables supply the transport, the reply clean-ups, the schema and the enum
 * texts.
 */
#include "nfse/providers/proprios/ISSCambe.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// The two operations go through the client's own methods (header and body
// depend on the company and the host); the table lists them and the reply's
// clean-up.
const TDialetoWebNFSe kWebISSCambe{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, {}}, {TMetodo::tmConsultarNFSePorFaixa, {}}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarPrefixosPadrao},
};

// Notes are sent one at a time, a login is required and no schema is validated; only the unitary
// issue and the consult of a range are marked as available.
const TConfiguracaoDialetoNFSe kConfiguracaoISSCambe{
    .Schema = "nfse-cambe-schema-v1_0.xsd",
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .ConsultarFaixaNfse = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
};

// Paired with the next array by index, so text i stands for value i and both arrays must keep the
// same order and length; "1" maps to tpPJdoMunicipio and "5" to tpPJforaPais.
constexpr std::string_view kTextosTipoPessoa[] = {"1", "2", "3", "4", "5"};
constexpr TTipoPessoa kValoresTipoPessoa[] = {TTipoPessoa::tpPJdoMunicipio, TTipoPessoa::tpPJforaMunicipio,
                                              TTipoPessoa::tpPF, TTipoPessoa::tpPFNaoIdentificada,
                                              TTipoPessoa::tpPJforaPais};
// Paired by index with the next array; exempt and immune both sit on "5", so writing either gives
// "5", while reading "5" yields whichever of the two the lookup finds.
constexpr std::string_view kTextosSituacaoTrib[] = {"1", "2", "3", "4", "5", "5", "6"};
constexpr TSituacaoTrib kValoresSituacaoTrib[] = {
    TSituacaoTrib::tsTributadaNoPrestador, TSituacaoTrib::tsFixo,    TSituacaoTrib::tsTibutadaNoTomador,
    TSituacaoTrib::tsOutroMunicipio,       TSituacaoTrib::tsIsenta,  TSituacaoTrib::tsImune,
    TSituacaoTrib::tsNaoTributada};

// Zero or a negative date yields an empty text, which the period consult treats as a missing date;
// any other date gives its yyyy-mm-dd form.
std::string DataISSCambe(TDateTime d) { return d > 0 ? platform::FormatDateTime("yyyy-mm-dd", d) : std::string(); }

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

// The municipality's host for the service's namespaces: the table's
// namespace of the environment, else the service address's host.
std::string TVORuNFSeWebserviceISSCambe::Cabecalho() const {
  // Only the CNPJ is reduced to its digits; user and password go in as they are configured.
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  // The host value is joined directly to the path, so any separator between them must come from
  // the host value itself.
  return "<auth:authentication xmlns:auth=\"" + HospedeiroDoNameSpace() + "nfse-ws/security\">" +
         ElementoTexto("auth:username", e.WSUser) + ElementoTexto("auth:password", e.WSSenha) +
         Elemento("auth:CNPJ", util::Digitos(e.CNPJ)) + "</auth:authentication>";
}

std::string TVORuNFSeWebserviceISSCambe::Enviar(const std::string& AElemento, const std::string& AMSG) {
  // Kept before sending as the request's original message.
  FPMsgOrig = AMSG;
  const std::string corpo =
      "<" + AElemento + " xmlns=\"" + HospedeiroDoNameSpace() + "nfse-ws/xmlschema/v1_0\">" + AMSG + "</" + AElemento + ">";
  // The first argument and both trailing lists are empty; the header is rebuilt from the
  // configuration on every call.
  return Executar("", corpo, Cabecalho(), {}, {});
}

std::string TVORuNFSeWebserviceISSCambe::GerarNFSe(const std::string&, const std::string& AMSG) {
  // The framework's header argument is ignored, because Enviar builds its own.
  return Enviar("GeracaoNFSeRequest", AMSG);
}

std::string TVORuNFSeWebserviceISSCambe::ConsultarNFSePorFaixa(const std::string&, const std::string& AMSG) {
  return Enviar("ConsultarNFSeRequest", AMSG);
}

// ---- Provider ----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSCambe::ConfiguracaoDialeto() const { return &kConfiguracaoISSCambe; }
const TDialetoWebNFSe* TVORuNFSeProviderISSCambe::DialetoWeb() const { return &kWebISSCambe; }

std::string TVORuNFSeProviderISSCambe::TipoPessoaToStr(TTipoPessoa t) const {
  return dfe::EnumeradoToTexto(t, kTextosTipoPessoa, kValoresTipoPessoa);
}
TTipoPessoa TVORuNFSeProviderISSCambe::StrToTipoPessoa(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTipoPessoa, kValoresTipoPessoa);
}
std::string TVORuNFSeProviderISSCambe::SituacaoTribToStr(TSituacaoTrib t) const {
  return dfe::EnumeradoToTexto(t, kTextosSituacaoTrib, kValoresSituacaoTrib);
}
TSituacaoTrib TVORuNFSeProviderISSCambe::StrToSituacaoTrib(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoTrib, kValoresSituacaoTrib);
}

// ---- Issuing ---------------------------------------------------------------------------------------

void TVORuNFSeProviderISSCambe::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The RPS XML is sent as generated; Enviar adds the request element, and AjustarTagRps leaves
  // the XML unchanged.
  Response.ArquivoEnvio = Params.Xml;
}

// Issue and consult replies share one layout, so both go through LerNotas.
void TVORuNFSeProviderISSCambe::TratarRetornoEmitir(TNFSeEmiteResponse& Response) { LerNotas(Response); }

// ---- Consult of a range ------------------------------------------------------------------------------

void TVORuNFSeProviderISSCambe::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // The issuer's municipal registration, digits only, closes every consult request.
  const std::string prestador =
      Elemento("dadosPrestador", Elemento("prestadorCMC", util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun)));
  std::string faixa;
  if (c.tpConsulta == TtpConsulta::tcPorFaixa) {
    // Only the first missing bound is reported: a missing initial number gives X105 and hides a
    // missing final one.
    if (c.NumeroIniNFSe.empty()) Response.Erros.NovoCodigo("X105");
    else if (c.NumeroFinNFSe.empty()) Response.Erros.NovoCodigo("X106");
    // This also stops on errors already in the response before the call, leaving Metodo and
    // ArquivoEnvio unset.
    if (Response.Erros.Count() > 0) return;
    // Numbers 10 and 12, for example, give faixaNumero with numeroInicial 10, numeroFinal 12 and
    // the fixed tipoFaixa 1.
    faixa = Elemento("faixaNumero", ElementoTexto("numeroInicial", c.NumeroIniNFSe) +
                                        ElementoTexto("numeroFinal", c.NumeroFinNFSe) + Elemento("tipoFaixa", "1"));
  } else if (c.tpConsulta == TtpConsulta::tcPorPeriodo) {
    const std::string inicio = DataISSCambe(c.DataInicial), fim = DataISSCambe(c.DataFinal);
    // A single missing date drops the whole period: the service then lists
    // the company's notes without one.
    if (!inicio.empty() && !fim.empty())
      faixa = Elemento("faixaData", Elemento("dataInicial", inicio) + Elemento("dataFinal", fim) +
                                        Elemento("tipoFaixa", "1"));
  } else {
    // Any other consult type returns without setting Metodo or ArquivoEnvio.
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  // The fixed servicosTomados element comes first, then the range or period if there is one, then
  // the issuer.
  Response.ArquivoEnvio = Elemento("servicosTomados", "2") + faixa + prestador;
}

void TVORuNFSeProviderISSCambe::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

// ---- Replies ---------------------------------------------------------------------------------------

void TVORuNFSeProviderISSCambe::LerNotas(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", "MensagemRetorno");
    // Success depends only on the messages, so a reply with neither mirrors nor messages still
    // counts as a success.
    Response.Sucesso = Response.Erros.Count() == 0;
    const dfe::TVORuXmlNode* lista = Filho(raiz, "ListaDadosNFSeInfo");
    // Without the list, only the messages are kept.
    if (!lista) return;
    // Every mirror of the period is a note of its own, whose XML keeps the
    // reply's frame around that mirror alone (what the reader reads).
    bool primeira = true;
    // 1-based position of each DadosNFSe, counted even for entries skipped below, so it matches
    // the entry's place in the reply.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* dados : lista->Childrens().FindAllAnyNs("DadosNFSe")) {
      ++posicao;
      const dfe::TVORuXmlNode* id = campos::Caminho(dados, {"EspelhoXML", "NFSe", "identificacaoNFSe"});
      // An entry without an identification is skipped and yields no note.
      if (!id) continue;
      const std::string numero = Texto(id, "numero");
      // The response's number and print link come from the first identified mirror only; later
      // mirrors are still read as notes.
      if (primeira) {
        Response.NumeroNota = numero;
        // The link arrives with escaped ampersands, which are turned back into plain "&".
        Response.Link = platform::ReplaceAll(Texto(id, "linkImpressao"), "&amp;", "&");
        primeira = false;
      }
      // The wrapper repeats the root's local name and ListaDadosNFSeInfo, so the reader finds the
      // single mirror at the path it walks.
      const std::string xml = "<" + raiz->LocalName() + "><ListaDadosNFSeInfo>" + dados->OuterXml() +
                              "</ListaDadosNFSeInfo></" + raiz->LocalName() + ">";
      LerNotaDoRetorno(Response, {numero, {}, posicao}, [&] {
        // An existing note with that number is looked up and passed in; the note is saved only
        // when the loader returns one.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(numero), xml);
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderISSCambe::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                    const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) return;
  for (const dfe::TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string texto = Texto(m, "Mensagem");
    // Entries without message text are dropped, even when they carry a code.
    if (texto.empty()) continue;
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = Texto(m, "Codigo");
    erro.Descricao = texto;
    erro.Correcao = Texto(m, "Correcao");
  }
}

}  // namespace nfse
