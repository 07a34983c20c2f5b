/*
 * Implements the Barueri provider outside the ABRASF tables. Only the consult of services taken is
 * bound, over SOAP 1.2, with the message in a CDATA section and no SOAP header.
 * PrepararConsultaNFSeServicoTomado builds the request from the consult data.
 * TratarRetornoConsultaNFSeServicoTomado parses the reply, turns its messages into errors and
 * loads each returned note into the owner's list. Issuing calls NaoImplementado. Parallel tables
 * convert batch situations and taxation types to and from their codes.
 */
#include "nfse/providers/ISSBarueri.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/CamposXml.h"
#include "nfse/providers/ISSBarueriLerXml.h"
#include "platform/DateTime.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;

const std::string kNs(kNameSpaceBarueri);

// One operation: the message inside a CDATA section of the operation element.
TServicoNFSe Servico(const std::string& AOperacao) {
  // Example for "ConsultaNFeRecebidaPeriodo": the action is the namespace +
  // "/ConsultaNFeRecebidaPeriodo", and the answer is read under
  // "ConsultaNFeRecebidaPeriodoResult".
  return {.Acao = kNs + "/" + AOperacao,
          .Corpo = "<nfe:" + AOperacao + "><nfe:VersaoSchema>1</nfe:VersaoSchema><nfe:MensagemXML>{dados}"
                   "</nfe:MensagemXML></nfe:" + AOperacao + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {AOperacao + "Result"},
          .Namespaces = {"xmlns:nfe=\"" + kNs + "\""},
          .CabecalhoSoap = {}};
}

// Only one method is bound, so no other operation has a service on this provider.
const TDialetoWebNFSe kWeb{
    .Transporte = TTransporteNFSe::Soap12,
    .MimeType = "application/soap+xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmConsultarNFSeServicoTomado, Servico("ConsultaNFeRecebidaPeriodo")}},
    .Limpezas = {},
};

// Asynchronous batch mode with an HTTP client certificate; ConsultarServicoTomado is the only
// service offered.
const TConfiguracaoDialetoNFSe kConfiguracao{
    .NameSpace = kNs,
    .Prefixo = "nfe",
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = true,
    .Servicos = TVORuNFSeServicosDispobilizados{.ConsultarServicoTomado = true},
};

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSBarueri::ConfiguracaoDialeto() const { return &kConfiguracao; }
const TDialetoWebNFSe* TVORuNFSeProviderISSBarueri::DialetoWeb() const { return &kWeb; }

// Runs after the base configuration, so these values replace its defaults.
void TVORuNFSeProviderISSBarueri::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  g.ConsultaNFSe = false;
  g.FormatoArqRecibo = TFormatoArq::tfaTxt;
  g.NumMaxRpsEnviar = 1000;
  g.Particularidades.PermiteMaisDeUmServico = true;
  TConfigMsgDados& m = ConfigMsgDados();
  m.LoteRps.DocElemento = "NFeLoteEnviarArquivo";
  m.ConsultarSituacao.DocElemento = "NFeLoteStatusArquivo";
  m.ConsultarLote.DocElemento = "NFeLoteBaixarArquivo";
  m.ConsultarNFSe.DocElemento = "ConsultaNFeRecebidaPeriodo";
  m.GerarNSLoteRps = m.GerarPrestadorLoteRps = m.UsarNumLoteConsLote = false;
  ConfigSchemas().Validar = false;
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderISSBarueri::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_ISSBarueri>(shared_from_this(), ANFSe);
}

// The RPS files of the municipality are not produced by this system.
void TVORuNFSeProviderISSBarueri::PrepararEmitir(TNFSeEmiteResponse&) { NaoImplementado(); }

// ---- Consult of services taken ---------------------------------------------------------------------

void TVORuNFSeProviderISSBarueri::PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  std::string msg = "<NFeRecebidaPeriodo xmlns=\"" + kNs + "\">";
  // Example: tomador "123", no dates and page 1 give "<NFeRecebidaPeriodo
  // xmlns=...><CPFCNPJTomador>123</CPFCNPJTomador><Pagina>1</Pagina></NFeRecebidaPeriodo>".
  if (!c.CNPJTomador.empty()) msg += "<CPFCNPJTomador>" + c.CNPJTomador + "</CPFCNPJTomador>";
  // The period goes in only when both dates are above zero, so a single date alone leaves both
  // out.
  if (c.DataInicial > 0 && c.DataFinal > 0)
    msg += "<DataInicial>" + platform::FormatDateTime("yyyy-mm-dd", c.DataInicial) + "</DataInicial><DataFinal>" +
           platform::FormatDateTime("yyyy-mm-dd", c.DataFinal) + "</DataFinal>";
  if (!c.CNPJPrestador.empty()) msg += "<CPFCNPJPrestador>" + c.CNPJPrestador + "</CPFCNPJPrestador>";
  // Pagina is always written, even when it is 0.
  msg += "<Pagina>" + std::to_string(c.Pagina) + "</Pagina></NFeRecebidaPeriodo>";
  Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
  Response.ArquivoEnvio = msg;
}

void TVORuNFSeProviderISSBarueri::TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  TNotasFiscais& lista = Owner().NotasFiscais();
  // The list is emptied before reading, so notes from an earlier call are not matched.
  lista.Clear();
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    dfe::TVORuXmlNode* raiz = doc.Root();
    // Messages are read at the root and again inside ListaNfe; notes are then taken from ListaNfe
    // when present, and from the root otherwise.
    LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", {});
    dfe::TVORuXmlNode* origem = raiz;
    if (dfe::TVORuXmlNode* listaNfe = Filho(raiz, "ListaNfe")) {
      LerMensagensRetorno(listaNfe, Response, "ListaMensagemRetorno", {});
      origem = listaNfe;
    }
    // Success is decided by the messages alone, before any notes are looked at.
    Response.Sucesso = Response.Erros.Count() == 0;
    const auto notas = origem->Childrens().FindAllAnyNs("CompNfe");
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    for (const dfe::TVORuXmlNode* comp : notas) {
      const dfe::TVORuXmlNode* inf = campos::Caminho(comp, {"Nfe", "InfNFe"});
      // A note without NumeroNfe stops the whole reading with an exception.
      if (!Filho(inf, "NumeroNfe")) throw dfe::EVORuDFeException("nota do retorno sem o número (Nfe/InfNFe/NumeroNfe).");
      // The note is matched by its NFSe number, and the XML stored is the whole CompNfe element.
      TNotaFiscal* nota = CarregarXmlNfse(lista.FindByNFSe(Texto(inf, "NumeroNfe")), comp->OuterXml());
      if (nota) SalvarXmlNfse(*nota);
    }
  });
}

// Only the first list named AListTag is read, adding at most one error from its direct Codigo,
// Mensagem and Correcao; the fourth parameter is ignored.
void TVORuNFSeProviderISSBarueri::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                      const std::string& AListTag, const std::string&) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // A missing list, or the code "OK200", means there is nothing to report.
  if (!lista || Texto(lista, "Codigo") == "OK200") return;
  TNFSeEventoCollectionItem& e = Response.Erros.New();
  e.Codigo = Texto(lista, "Codigo");
  e.Descricao = Texto(lista, "Mensagem");
  e.Correcao = Texto(lista, "Correcao");
}

// ---- Conversions -------------------------------------------------------------------------------------------

namespace {
// Parallel arrays: one index links a code, a situation and its description, e.g. "0" ↔
// sLoteValidado ↔ "Arquivo Validado"; the arrays must keep the same length and order.
constexpr std::string_view kTextosSituacao[] = {"-2", "-1", "0", "1", "2"};
constexpr TSituacaoLoteRps kValoresSituacao[] = {TSituacaoLoteRps::sLoteNaoProcessado,
                                                 TSituacaoLoteRps::sLoteEmProcessamento,
                                                 TSituacaoLoteRps::sLoteValidado, TSituacaoLoteRps::sLoteImportado,
                                                 TSituacaoLoteRps::sLoteProcessadoErro};
constexpr std::string_view kDescricoesSituacao[] = {"Aguardando Processamento", "Em Processamento",
                                                    "Arquivo Validado", "Arquivo Importado", "Arquivo com Erros"};
// Example: "3" maps to ttTribnoMunIsento, and ttTribnoMunIsento maps back to "3".
constexpr std::string_view kTextosTributacao[] = {"1", "2", "3", "4"};
constexpr TTipoTributacaoRPS kValoresTributacao[] = {
    TTipoTributacaoRPS::ttTribnoMun, TTipoTributacaoRPS::ttTribforaMun, TTipoTributacaoRPS::ttTribnoMunIsento,
    TTipoTributacaoRPS::ttTribnoMunSuspensa};
}  // namespace

std::string TVORuNFSeProviderISSBarueri::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kTextosSituacao, kValoresSituacao);
}
TSituacaoLoteRps TVORuNFSeProviderISSBarueri::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacao, kValoresSituacao);
}
std::string TVORuNFSeProviderISSBarueri::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacao, kValoresSituacao);
}
std::string TVORuNFSeProviderISSBarueri::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const {
  return dfe::EnumeradoToTexto(t, kTextosTributacao, kValoresTributacao);
}
TTipoTributacaoRPS TVORuNFSeProviderISSBarueri::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosTributacao, kValoresTributacao);
}

}  // namespace nfse
