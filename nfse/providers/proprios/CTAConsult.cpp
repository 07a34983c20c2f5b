/*
 * Builds the CTAConsult requests and reads their replies. A note becomes one "nfse" element. An
 * issue or a cancellation becomes a message holding the TOM code, a date and the authorisation
 * token, and it travels with a fixed header built at configuration. The web table sends the header
 * and the message as escaped text in "arg0" and "arg1" of "wsn:executar", and reads the reply
 * under "return" and the operation's reply element. A cancellation renames the header element
 * before sending. Replies give protocol, status, note fields and an "erros" list, and success
 * means no error was read.
 */
#include "nfse/providers/proprios/CTAConsult.h"

#include "dfe/core/XmlTipos.h"
#include "dfe/core/pcnAuxiliar.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/TextoProprio.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using dfe::TVORuXmlNode;
using mensagem::Elemento;
using proprio::Campo;
using namespace limpeza;

// Header and message escaped into "arg0" and "arg1" of "wsn:executar",
// without a SOAP action.
TServicoNFSe ServicoCTAConsult(const std::string& AResposta) {
  // The reply is looked up first under "return" and then under AResposta, for example
  // "retornoCancelamentoNfseLote" for a cancellation. emTexto places header and message as escaped
  // text, not as child elements.
  return {.Corpo = "<wsn:executar><arg0>{cabecalho}</arg0><arg1>{dados}</arg1></wsn:executar>",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", AResposta},
          .Namespaces = {"xmlns:wsn=\"{NameSpace}\""}};
}

// Only issue (tmGerar) and cancellation have a service here. Entity decoding is listed first so
// that the escaped reply inside "return" becomes elements before the declaration, line breaks and
// prefixes are stripped.
const TDialetoWebNFSe kWebCTAConsult{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, ServicoCTAConsult("retornoNfseLote")},
                 {TMetodo::tmCancelarNFSe, ServicoCTAConsult("retornoCancelamentoNfseLote")}},
    .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao},
};

// Only unitary issue and cancellation are offered, and both consult flags are off. HTTP uses no
// client certificate; the required authorisation key is what Mensagem sends as "token".
const TConfiguracaoDialetoNFSe kConfiguracaoCTAConsult{
    .Schema = std::string(kSchemaNaoOferecido),
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .CancelarNfse = true},
    .Schemas = {{TMetodo::tmGerar, "RecepcaoNFSe_v1.00.xsd"}, {TMetodo::tmCancelarNFSe, "CancelamentoNFSe_v1.00.xsd"}},
    .DetalharServico = true,
    .NameSpaceMensagensDaTabela = true,
    .Autenticacao = TVORuNFSeAutenticacao{.RequerChaveAutorizacao = true},
    .ConsultaLote = false,
    .ConsultaNFSe = false,
    .UsarNumLoteConsLote = true,
};

using TT = TTributacao;
// The three tables are parallel and must keep the same length and order. For example,
// TT::ttTributavel sits at index 3, so it writes "4" and is described as "4 - Tributável".
constexpr std::string_view kTextosTributacaoCTAConsult[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr TT kValoresTributacaoCTAConsult[] = {TT::ttIsentaISS,       TT::ttImune,         TT::ttExigibilidadeSusp,
                                     TT::ttTributavel,      TT::ttNaoIncidencianoMunic, TT::ttTributavelSN,
                                     TT::ttTributavelFixo,  TT::ttNaoTributavel, TT::ttMEI};
constexpr std::string_view kDescricoesTributacaoCTAConsult[] = {"1 - Isenta de ISS",
                                                      "2 - Imune",
                                                      "3 - Exigibilidade Susp.Dec.J/Proc.A",
                                                      "4 - Tributável",
                                                      "5 - Não Incidência no Município",
                                                      "6 - Tributável S.N.",
                                                      "7 - Tributável Fixo",
                                                      "8 - Não Tributável",
                                                      "9 - Micro Empreendedor Individual(MEI)"};

// A local date-time to the second, with a literal "T" and no fraction or time zone.
std::string DataHoraCTAConsult(platform::TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d); }

}  // namespace

// ---- Client and writer -----------------------------------------------------------------------------

std::string TVORuNFSeWebserviceCTAConsult::Cancelar(const std::string& ACabecalho, const std::string& AMSG) {
  // Cancellation reuses the issue header configured in Configuracao. Every occurrence is replaced,
  // so the opening and closing tags both become "cabecalhoCancelamentoNfseLote" and the xmlns,
  // version and environment are kept.
  return TVORuNFSeWebserviceSoap11::Cancelar(
      platform::ReplaceAll(ACabecalho, "cabecalhoNfseLote", "cabecalhoCancelamentoNfseLote"), AMSG);
}

// Writes the whole element into Conteudo. Amounts are written with two decimals, the taker's
// CPF/CNPJ as digits only, and the taxation code through the provider's table. Nothing is
// validated, so the result is always true.
bool TNFSeW_CTAConsult::GerarXml() {
  const TNFSe& n = NFSe();
  const TValores& v = n.Servico.Valores;
  const TDadosTomador& t = n.Tomador;
  Conteudo = Elemento(
      "nfse", Campo("numeroRps", n.IdentificacaoRps.Numero) + Campo("serieRps", n.IdentificacaoRps.Serie) +
                  Campo("tributacao", FpAOwner->TributacaoToStr(n.Servico.Tributacao)) +
                  Campo("itemListaServico", n.Servico.ItemListaServico) +
                  Campo("discriminacao", n.Servico.Discriminacao) +
                  Campo("valorServicos", dfe::FormatarDecimal(v.ValorServicos, 2)) +
                  Campo("aliquota", dfe::FormatarDecimal(v.Aliquota, 2)) +
                  Campo("valorIss", dfe::FormatarDecimal(v.ValorIss, 2)) +
                  Elemento("tomador", Campo("cpfCnpj", util::Digitos(t.IdentificacaoTomador.CpfCnpj)) +
                                          Campo("razaoSocial", t.RazaoSocial) + Campo("email", t.Contato.Email)));
  return true;
}

// ---- Provider --------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderCTAConsult::ConfiguracaoDialeto() const { return &kConfiguracaoCTAConsult; }
const TDialetoWebNFSe* TVORuNFSeProviderCTAConsult::DialetoWeb() const { return &kWebCTAConsult; }

void TVORuNFSeProviderCTAConsult::Configuracao() {
  // The base runs first so that ConfigMsgDados and ConfigGeral hold their values before the header
  // is built from them.
  TVORuNFSeProviderComClasses::Configuracao();
  const std::string& ns = ConfigMsgDados().XmlRps.xmlns;
  // The xmlns attribute appears only when the layout namespace is set, and its value is escaped.
  // The environment is "1" for production and "2" otherwise.
  ConfigMsgDados().DadosCabecalho =
      "<cabecalhoNfseLote" + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") +
      "><versao>1.00</versao><ambiente>" +
      (ConfigGeral().Ambiente == dfe::TpcnTipoAmbiente::taProducao ? "1" : "2") + "</ambiente></cabecalhoNfseLote>";
}

std::string TVORuNFSeProviderCTAConsult::AjustarTagRps(const std::string& AXml) {
  // Only the content is kept, so the "nfse" tag itself is dropped.
  return proprio::ConteudoDoElemento(AXml, "nfse");
}

// Children are written in this order: codigoMunicipio (the IBGE code turned to TOM), dtEmissao,
// AMeio, the "autenticacao" group holding the WSChaveAutoriz token, then ADepois.
std::string TVORuNFSeProviderCTAConsult::Mensagem(const std::string& ARaiz, const std::string& AData,
                                                  const std::string& AMeio, const std::string& ADepois) {
  const std::string& ns = ConfigMsgDados().XmlRps.xmlns;
  const std::string token = Owner().Configuracoes().Geral().Emitente.WSChaveAutoriz;
  return "<" + ARaiz + (ns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(ns) + "\"") + ">" +
         Campo("codigoMunicipio", IbgeToTom(Owner().Configuracoes().Geral().CodigoMunicipio())) +
         Campo("dtEmissao", AData) + AMeio + "<autenticacao>" + Campo("token", token) + "</autenticacao>" + ADepois +
         "</" + ARaiz + ">";
}

void TVORuNFSeProviderCTAConsult::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The issue is dated at the moment of sending, "notaIntermediada" is always "2", and the RPS XML
  // follows the token.
  Response.ArquivoEnvio =
      Mensagem("nfseLote", DataHoraCTAConsult(platform::Now()), Campo("notaIntermediada", "2"), Params.Xml);
}

void TVORuNFSeProviderCTAConsult::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Checks run in order, and only the first missing field is reported: number (X108), then key
  // (X118), then issue date (X122). With a number but an empty key, the error is X118 and no
  // message is built.
  const char* falta = c.NumeroNFSe.empty()       ? "X108"
                      : c.ChaveNFSe.empty()      ? "X118"
                      : c.DataEmissaoNFSe == 0   ? "X122"
                                                 : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  // The date is the note's own issue date, not the sending moment. The note's key goes out as
  // "chaveSeguranca", and no middle part is sent.
  Response.ArquivoEnvio = Mensagem("cancelamentoNfseLote", DataHoraCTAConsult(c.DataEmissaoNFSe), {},
                                   Campo("numeroNota", c.NumeroNFSe) + Campo("chaveSeguranca", c.ChaveNFSe));
}

void TVORuNFSeProviderCTAConsult::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                      const std::string& AListTag, const std::string& AMessageTag) {
  // The AListTag child is used, or else the node itself. With a null root nothing is read.
  const TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  // Each matching child, in any namespace, becomes one error with its "codigo" and "descricao".
  for (const TVORuXmlNode* erro : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = Texto(erro, "codigo");
    item.Descricao = Texto(erro, "descricao");
  }
}

void TVORuNFSeProviderCTAConsult::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // "chaveSeguranca" goes into CodigoVerificacao; it is the same element name the cancellation
  // fills from ChaveNFSe.
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    Response.Protocolo = Texto(raiz, "protocolo");
    Response.Situacao = Texto(raiz, "codigoStatus");
    Response.NumeroNota = Texto(raiz, "numeroNota");
    Response.Link = Texto(raiz, "linkPdfNota");
    Response.CodigoVerificacao = Texto(raiz, "chaveSeguranca");
    LerMensagensRetorno(raiz, Response, "erros", "erro");
    // Success depends only on the error count, so a reply with no "erros" counts as success even
    // without a status.
    Response.Sucesso = Response.Erros.Count() == 0;
  });
}

void TVORuNFSeProviderCTAConsult::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // Same reading as the issue, but limited to protocol and status.
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    Response.Protocolo = Texto(raiz, "protocolo");
    Response.Situacao = Texto(raiz, "codigoStatus");
    LerMensagensRetorno(raiz, Response, "erros", "erro");
    Response.Sucesso = Response.Erros.Count() == 0;
  });
}

// ---- Codes ---------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderCTAConsult::TributacaoToStr(TTributacao t) const {
  // Writes the code that sits at the same index as t in the value table.
  return dfe::EnumeradoToTexto(t, kTextosTributacaoCTAConsult, kValoresTributacaoCTAConsult);
}
TTributacao TVORuNFSeProviderCTAConsult::StrToTributacao(bool& ok, std::string_view s) const {
  // Looks s up among "1" to "9"; ok reports whether it was found.
  return dfe::TextoToEnumerado(ok, s, kTextosTributacaoCTAConsult, kValoresTributacaoCTAConsult);
}
std::string TVORuNFSeProviderCTAConsult::TributacaoDescricao(TTributacao t) const {
  // Gives the description at t's index, for example TT::ttMEI becomes "9 - Micro Empreendedor
  // Individual(MEI)".
  return dfe::EnumeradoToTexto(t, kDescricoesTributacaoCTAConsult, kValoresTributacaoCTAConsult);
}

}  // namespace nfse
