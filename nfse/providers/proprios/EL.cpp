/*
 * Implements the EL provider's own layout: each request is a plain SOAP 1.1 POST whose body is an
 * "el:"-prefixed element built by Pedido, and each reply passes through LerRetorno. LerRetorno
 * turns the service's messages into errors, sets Sucesso, and hands the "return" element to a
 * per-operation reader. Emite wraps the framework's issue in a session. AbrirSessao keeps the
 * service's hash in FPHash, GerarMsgDadosEmitir puts that hash next to the batch sent as CDATA,
 * and FecharSessao ends the session afterwards, also when the issue throws. For consult replies,
 * MontarXmlNfse builds a note document from the stored RPS and the returned fields, and
 * GuardarNota loads and saves it into the matching note.
 */
#include "nfse/providers/proprios/EL.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/ELGerarXml.h"
#include "nfse/providers/proprios/ELLerXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;
using mensagem::Escapar;

// Every operation sends the message itself as the body, with no action.
const TDialetoWebNFSe kWebEL{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, {}},
                 {TMetodo::tmConsultarSituacao, {}},
                 {TMetodo::tmConsultarLote, {}},
                 {TMetodo::tmConsultarNFSePorRps, {}},
                 {TMetodo::tmConsultarNFSe, {}},
                 {TMetodo::tmCancelarNFSe, {}},
                 {TMetodo::tmAbrirSessao, {}},
                 {TMetodo::tmFecharSessao, {}}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml},
};

// Read by the framework: the batch is sent asynchronously with at most five RPS, without a client
// certificate on HTTP, and without checking against the schema.
const TConfiguracaoDialetoNFSe kConfiguracaoEL{
    .Schema = "el-nfse.xsd",
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarSituacao = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .NumMaxRpsEnviar = 5,
    .ValidarSchemas = false,
};

// ---- Code tables -----------------------------------------------------------------------------------------

constexpr std::string_view kCodigosSituacaoLote[] = {"1", "2", "3", "4"};
// The situation tables are parallel arrays: the code, enum and description at the same index
// belong together. For example "3" maps to sLoteProcessadoAviso and "Lote Processado com Aviso",
// so reordering one array breaks every conversion.
constexpr TSituacaoLoteRps kSituacoesLote[] = {TSituacaoLoteRps::sLoteNaoProcessado,
                                               TSituacaoLoteRps::sLoteProcessadoErro,
                                               TSituacaoLoteRps::sLoteProcessadoAviso,
                                               TSituacaoLoteRps::sLoteProcessadoSucesso};
constexpr std::string_view kDescricoesSituacaoLote[] = {"Lote Não Processado", "Lote Processado com Erro",
                                                        "Lote Processado com Aviso", "Lote Processado com Sucesso"};

// Parallel to kRegimesEL by position, so "0" is retNenhum and "5" is retMicroempresarioIndividual.
constexpr std::string_view kCodigosRegimeEL[] = {"0", "1", "2", "3", "4", "5", "6"};
constexpr TnfseRegimeEspecialTributacao kRegimesEL[] = {
    TnfseRegimeEspecialTributacao::retNenhum,
    TnfseRegimeEspecialTributacao::retMicroempresaMunicipal,
    TnfseRegimeEspecialTributacao::retEstimativa,
    TnfseRegimeEspecialTributacao::retSociedadeProfissionais,
    TnfseRegimeEspecialTributacao::retCooperativa,
    TnfseRegimeEspecialTributacao::retMicroempresarioIndividual,
    TnfseRegimeEspecialTributacao::retMicroempresarioEmpresaPP};

// Parallel to kRetencoesEL and kDescricoesRetencao by position: "2" is stRetencao, described as
// "Retido".
constexpr std::string_view kCodigosRetencao[] = {"1", "2"};
constexpr TnfseSituacaoTributaria kRetencoesEL[] = {TnfseSituacaoTributaria::stNormal,
                                                  TnfseSituacaoTributaria::stRetencao};
constexpr std::string_view kDescricoesRetencao[] = {"Não Retido", "Retido"};

// ---- Replies ------------------------------------------------------------------------------------------------

// The note a reply carries: the "return" element, or its child ANome when
// the element holds one.
const dfe::TVORuXmlNode* NotaRetornada(const dfe::TVORuXmlNode* ARetorno, const std::string& ANome) {
  // A missing "return" gives nullptr, which every caller tests before reading.
  if (!ARetorno) return nullptr;
  // The child is only looked for when its bare start tag appears literally in the text; if that
  // check or the lookup fails, the fields are read from "return" itself.
  if (ARetorno->OuterXml().find("<" + ANome + ">") != std::string::npos)
    if (const dfe::TVORuXmlNode* filho = Filho(ARetorno, ANome)) return filho;
  return ARetorno;
}

// The date, note identifier, number and situation of a returned note.
void LerNotaRetornada(const dfe::TVORuXmlNode* ANota, TNFSeWebserviceResponse& Response) {
  // "dataProcessamento" is read as a date-time; the other fields are taken as plain child texts.
  Response.Data = dfe::ObterConteudoDoNo(Filho(ANota, "dataProcessamento"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
  Response.idNota = Texto(ANota, "idNota");
  Response.NumeroNota = Texto(ANota, "numero");
  Response.Situacao = Texto(ANota, "situacao");
}

// "code - description - correction": the parts between " - ", a part that
// starts with a double quote running to its closing quote (quotes dropped).
std::vector<std::string> PartesMensagem(const std::string& ATexto) {
  // Every " - " first becomes "|", so any "|" already in the text also splits. Example: "100 -
  // Campo inválido - Corrija" becomes "100|Campo inválido|Corrija", which gives ["100", "Campo
  // inválido", "Corrija"].
  const std::string texto = platform::ReplaceAll(ATexto, " - ", "|");
  std::vector<std::string> partes;
  std::size_t i = 0;
  // "<=" lets a trailing separator yield a last empty part: "A - " becomes "A|", which gives ["A",
  // ""]. The loop always pushes at least one part.
  while (i <= texto.size()) {
    std::size_t fim;
    if (i < texto.size() && texto[i] == '"') {
      const std::size_t fecha = texto.find('"', i + 1);
      // An unclosed quote runs to the end of the text. After a closing quote, anything before the
      // next "|" is skipped.
      const std::size_t ate = fecha == std::string::npos ? texto.size() : fecha;
      partes.push_back(texto.substr(i + 1, ate - i - 1));
      fim = texto.find('|', ate);
    } else {
      fim = texto.find('|', i);
      partes.push_back(texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i));
    }
    if (fim == std::string::npos) break;
    i = fim + 1;
  }
  return partes;
}

// A whole element of the text (its start and end tags written bare); empty
// when there is none.
std::string ElementoInteiro(std::string_view AXml, const std::string& ANome) {
  // An unchanged text back from the extraction is taken as the element's absence.
  const std::string conteudo = limpeza::ExtrairConteudoElemento(AXml, ANome);
  if (conteudo == AXml) return {};
  return "<" + ANome + ">" + conteudo + "</" + ANome + ">";
}

// The content of an element; empty when there is none.
std::string Conteudo(std::string_view AXml, std::string_view ANome) {
  const std::string conteudo = limpeza::ExtrairConteudoElemento(AXml, ANome);
  return conteudo == AXml ? std::string() : conteudo;
}

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderEL::ConfiguracaoDialeto() const { return &kConfiguracaoEL; }
const TDialetoWebNFSe* TVORuNFSeProviderEL::DialetoWeb() const { return &kWebEL; }

void TVORuNFSeProviderEL::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  // Only the batch is written in it: the issue (its session too) needs it,
  // the consults and the cancellation do not.
  SetXmlNameSpace(NameSpaceDaTabela("XMLNameSpace", false, {TMetodo::tmRecepcionar, TMetodo::tmAbrirSessao}));
}

std::unique_ptr<TVORuNFSeWebservice> TVORuNFSeProviderEL::CriarServiceClient(TMetodo AMetodo) {
  // Checked before any client exists, so every operation fails without the table's service
  // namespace. Inside TrocarSessao this exception becomes an "X999".
  if (InfoAmbiente().NameSpace.empty())
    throw dfe::EVORuDFeException(
        "Não informado o NameSpace do serviço, favor entrar em contato com a Prefeitura ou Provedor.");
  return TVORuNFSeProviderComClasses::CriarServiceClient(AMetodo);
}

// ---- Conversions -------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderEL::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  // Each conversion looks the value up in the parallel tables above, position for position.
  return dfe::EnumeradoToTexto(t, kCodigosSituacaoLote, kSituacoesLote);
}
TSituacaoLoteRps TVORuNFSeProviderEL::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosSituacaoLote, kSituacoesLote);
}
std::string TVORuNFSeProviderEL::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoLote, kSituacoesLote);
}
std::string TVORuNFSeProviderEL::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::EnumeradoToTexto(t, kCodigosRegimeEL, kRegimesEL);
}
TnfseRegimeEspecialTributacao TVORuNFSeProviderEL::StrToRegimeEspecialTributacao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosRegimeEL, kRegimesEL);
}
std::string TVORuNFSeProviderEL::SituacaoTributariaToStr(TnfseSituacaoTributaria t) const {
  return dfe::EnumeradoToTexto(t, kCodigosRetencao, kRetencoesEL);
}
TnfseSituacaoTributaria TVORuNFSeProviderEL::StrToSituacaoTributaria(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosRetencao, kRetencoesEL);
}
std::string TVORuNFSeProviderEL::SituacaoTributariaDescricao(TnfseSituacaoTributaria t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesRetencao, kRetencoesEL);
}

// ---- Requests ----------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderEL::Pedido(const std::string& ANome, const std::string& AConteudo) {
  // Only the namespace is escaped; ANome and AConteudo go in as they are, so AConteudo must
  // already be XML. Example: Pedido("finalizarSessao", "<x/>") gives <el:finalizarSessao
  // xmlns:el="ns"><x/></el:finalizarSessao>.
  return "<el:" + ANome + " xmlns:el=\"" + Escapar(InfoAmbiente().NameSpace) +
         "\">" + AConteudo + "</el:" + ANome + ">";
}

std::string TVORuNFSeProviderEL::IdentificacaoPrestador() const {
  // Only the digits of the configured CNPJ are kept: "12.345.678/0001-90" becomes
  // "12345678000190".
  return Elemento("identificacaoPrestador", util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ));
}

template <class F>
void TVORuNFSeProviderEL::LerRetorno(TNFSeWebserviceResponse& Response, F ALer) {
  // Errors come from the reply's messages, and ALer runs even when there are errors. Its node may
  // be null, which is why each reader checks it.
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "return", "mensagens");
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(Filho(raiz, "return"));
  });
}

// ---- Session ------------------------------------------------------------------------------------------------

bool TVORuNFSeProviderEL::TrocarSessao(TNFSeWebserviceResponse& ASessao, TMetodo AMetodo,
                                       TNFSeWebserviceResponse& AFalhas) {
  Owner().SetStatus(TStatusVORuNFSe::stNFSeEnvioWebService);
  try {
    // The client is created inside the try, so a missing namespace or a refused method is recorded
    // in AFalhas and the status goes back to idle.
    const std::unique_ptr<TVORuNFSeWebservice> cliente = CriarServiceClient(AMetodo);
    if (const std::string recusa = RecusaNameSpacesDaTabela(AMetodo); !recusa.empty())
      throw dfe::EVORuDFeException(recusa);
    cliente->SetPrefixo(ASessao.NumeroLote);
    const std::string& cabecalho = ConfigMsgDados().DadosCabecalho;
    // Any method other than tmAbrirSessao runs the closing operation.
    ASessao.ArquivoRetorno = AMetodo == TMetodo::tmAbrirSessao ? cliente->AbrirSessao(cabecalho, ASessao.ArquivoEnvio)
                                                              : cliente->FecharSessao(cabecalho, ASessao.ArquivoEnvio);
    ASessao.EnvelopeEnvio = cliente->Envio();
    ASessao.EnvelopeRetorno = cliente->Retorno();
    ASessao.Sucesso = true;
  } catch (const std::exception& e) {
    AFalhas.Erros.NovoCodigo("X999", e.what());
    Owner().SetStatus(TStatusVORuNFSe::stNFSeIdle);
    return false;
  }
  Owner().SetStatus(TStatusVORuNFSe::stNFSeAguardaProcesso);
  return true;
}

bool TVORuNFSeProviderEL::AbrirSessao(const std::string& ANumeroLote, TNFSeAbreSessaoResponse& ASessao) {
  Owner().SetStatus(TStatusVORuNFSe::stNFSeAbrirSessao);
  ASessao.NumeroLote = ANumeroLote;
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Only the first missing item is reported, in this order: batch number, CNPJ, password.
  if (ANumeroLote.empty()) ASessao.Erros.NovoCodigo("X111");
  else if (e.CNPJ.empty()) ASessao.Erros.NovoCodigo("X130");
  else if (e.WSSenha.empty()) ASessao.Erros.NovoCodigo("X120");
  // Cleared before the exchange, so a hash from an earlier session never reaches this one.
  FPHash.clear();
  if (ASessao.Erros.Count() == 0) {
    ASessao.ArquivoEnvio = Pedido("autenticarContribuinte", IdentificacaoPrestador() + ElementoTexto("senha", e.WSSenha));
    // ASessao receives both the reply and the exchange failures, so an "X999" here also makes the
    // opening fail.
    if (TrocarSessao(ASessao, TMetodo::tmAbrirSessao, ASessao))
      campos::LerRetornoXml(ASessao, [&](dfe::TVORuXmlNode* raiz) {
        LerMensagensRetorno(raiz, ASessao, "return", "mensagens");
        // The hash is the whole text of "return"; the service's messages are read into ASessao's
        // errors first.
        FPHash = Texto(raiz, "return");
        ASessao.HashIdent = FPHash;
        // The session's identifier opens the service as the password does.
        Owner().GuardarSegredo(FPHash);
      });
  }
  Owner().SetStatus(TStatusVORuNFSe::stNFSeIdle);
  ASessao.Sucesso = ASessao.Erros.Count() == 0;
  // A failed opening (service messages included) leaves no hash behind.
  if (!ASessao.Sucesso) FPHash.clear();
  return ASessao.Sucesso;
}

void TVORuNFSeProviderEL::FecharSessao(TNFSeEmiteResponse& AEmissao) {
  Owner().SetStatus(TStatusVORuNFSe::stNFSeFecharSessao);
  TNFSeFechaSessaoResponse sessao;
  sessao.NumeroLote = AEmissao.NumeroLote;
  // The hash is copied into the closing response before being cleared, and is sent in the request
  // built below.
  sessao.HashIdent = FPHash;
  sessao.ArquivoEnvio = Pedido("finalizarSessao", ElementoTexto("hashIdentificador", FPHash));
  // The hash is worth nothing once the session is closed.
  FPHash.clear();
  // Exchange failures go straight into the issue's errors, not into the local response.
  if (TrocarSessao(sessao, TMetodo::tmFecharSessao, AEmissao)) {
    if (sessao.ArquivoRetorno.empty()) {
      // An empty reply to the closing is an "X201" of the issue.
      AEmissao.Erros.NovoCodigo("X201");
    } else {
      // A parse failure, or an exception from the SOAP-fault check, becomes an "X999" of the
      // issue.
      try {
        dfe::TVORuXmlDocument doc;
        doc.LoadFromXml(sessao.ArquivoRetorno);
        if (dfe::TVORuXmlNode* raiz = doc.Root()) {
          campos::RejeitarFalhaSoap(*raiz);
          // The closing's service messages are read into the local response, so they do not reach
          // AEmissao's errors.
          LerMensagensRetorno(raiz, sessao, "return", "mensagens");
        }
      } catch (const std::exception& e) {
        AEmissao.Erros.NovoCodigo("X999", e.what());
      }
    }
  }
  Owner().SetStatus(TStatusVORuNFSe::stNFSeIdle);
  // Recomputed over everything gathered, so a failed closing turns an issue that succeeded into a
  // failure.
  AEmissao.Sucesso = AEmissao.Erros.Count() == 0;
}

void TVORuNFSeProviderEL::Emite() {
  TNFSeEmiteResponse& R = EmiteResponse();
  TNFSeAbreSessaoResponse sessao;
  if (!AbrirSessao(R.NumeroLote, sessao)) {
    // Without a session the batch is not sent: the issue ends with the
    // opening's errors.
    R.Sucesso = false;
    // The issue's earlier errors, alerts and summaries are dropped, so only the opening's errors
    // and alerts remain.
    R.Erros.Clear();
    R.Alertas.Clear();
    R.Resumos.Clear();
    for (int i = 0; i < sessao.Erros.Count(); ++i) R.Erros.New() = sessao.Erros.Items(i);
    for (int i = 0; i < sessao.Alertas.Count(); ++i) R.Alertas.New() = sessao.Alertas.Items(i);
    return;
  }
  try {
    TVORuNFSeProviderProprio::Emite();
  } catch (...) {
    FecharSessao(R);
    throw;
  }
  FecharSessao(R);
}

// ---- Issuing ---------------------------------------------------------------------------------------

std::string TVORuNFSeProviderEL::AjustarTagRps(const std::string& AXml) { return campos::ElementoRefeito(AXml, "Rps"); }

// Runs inside Emite's session: FPHash must already hold the hash from AbrirSessao.
void TVORuNFSeProviderEL::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  const std::string& lote = Response.NumeroLote;
  const std::string& ns = DefaultNameSpaceURI();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  const std::string cnpj = util::Digitos(e.CNPJ);
  // The Id is the batch number left-padded with zeros to 13 characters ("42" becomes
  // "0000000000042"); a longer number is kept as it is. IndicacaoCpfCnpj is "2" for a 14-digit
  // document and "1" otherwise. QuantidadeRps counts every note in the list.
  const std::string documento =
      "<LoteRps" + (ns.empty() ? std::string() : " xmlns=\"" + Escapar(ns) + "\"") +
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
      " xsi:schemaLocation=\"" + Escapar(ns) + " el-nfse.xsd \">" +
      ElementoTexto("Id", lote.size() >= 13 ? lote : std::string(13 - lote.size(), '0') + lote) +
      ElementoTexto("NumeroLote", lote) + Elemento("QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) +
      Elemento("IdentificacaoPrestador", Elemento("CpfCnpj", cnpj) +
                                             Elemento("IndicacaoCpfCnpj", cnpj.size() == 14 ? "2" : "1") +
                                             Elemento("InscricaoMunicipal", util::Digitos(e.InscMun))) +
      Elemento("ListaRps", Params.Xml) + "</LoteRps>";
  // The batch document travels as CDATA inside "arquivo", after the provider and the session hash.
  Response.ArquivoEnvio = Pedido("EnviarLoteRpsEnvio", IdentificacaoPrestador() +
                                                          ElementoTexto("hashIdentificador", FPHash) +
                                                          "<arquivo><![CDATA[" + documento + "]]></arquivo>");
}

void TVORuNFSeProviderEL::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    // Without "return" nothing else is read; Sucesso is already set from the messages.
    if (!ret) return;
    Response.Data = dfe::ObterConteudoDoNo(Filho(ret, "dataRecebimento"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
    Response.NumeroLote = Texto(ret, "numeroLote");
    Response.Protocolo = Texto(ret, "numeroProtocolo");
  });
}

// ---- Batch situation and batch consult ------------------------------------------------------------------

void TVORuNFSeProviderEL::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  // Without a protocol the consult stops with "X101" and no request text.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio = Pedido("ConsultarSituacaoLoteRpsEnvio",
                                 IdentificacaoPrestador() + ElementoTexto("numeroProtocolo", Response.Protocolo));
}

void TVORuNFSeProviderEL::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    if (!ret) return;
    Response.NumeroLote = Texto(ret, "numeroLote");
    Response.Situacao = Texto(ret, "situacaoLoteRps");
    bool ok = false;
    // The conversion's ok flag is ignored, so the description is whatever the enum returned for
    // the code maps to.
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
  });
}

void TVORuNFSeProviderEL::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio =
      Pedido("ConsultarLoteRpsEnvio", IdentificacaoPrestador() + ElementoTexto("numeroProtocolo", Response.Protocolo));
}

bool TVORuNFSeProviderEL::GuardarNota(TNotaFiscal* ANota, const dfe::TVORuXmlNode* ARetornada) {
  // No note to store into gives false; otherwise the result is true, even when loading the built
  // document yields nothing.
  if (!ANota) return false;
  // The RPS's XML is preferred, else the note's current XML; MontarXmlNfse takes the "Rps" element
  // out of it.
  const std::string rps = ANota->XmlRps.empty() ? ANota->XmlNfse() : ANota->XmlRps;
  if (TNotaFiscal* nota = CarregarXmlNfse(ANota, MontarXmlNfse(rps, ARetornada->OuterXml()))) SalvarXmlNfse(*nota);
  return true;
}

void TVORuNFSeProviderEL::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    // This is the "notasFiscais" child when there is one, else "return" itself.
    const dfe::TVORuXmlNode* nota = NotaRetornada(ret, "notasFiscais");
    if (!nota) return;
    LerNotaRetornada(nota, Response);
    Response.idRps = Texto(nota, "idRps");
    Response.NumeroRps = Texto(nota, "rpsNumero");
    TNotasFiscais& notas = Owner().NotasFiscais();
    // With an empty list, only the response's own fields are read: no summaries and nothing
    // stored.
    if (notas.Count() == 0) return;
    auto resumir = [&](const TNFSeWebserviceResponse& r) {
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.idNota = r.idNota;
      resumo.idRps = r.idRps;
      resumo.NumeroNota = r.NumeroNota;
      resumo.Data = r.Data;
      resumo.Situacao = r.Situacao;
      resumo.NumeroRps = r.NumeroRps;
    };
    const auto retornadas = nota->Childrens().FindAllAnyNs("nfeRpsNotaFiscal");
    // Without "nfeRpsNotaFiscal" entries the reply is one note. If it has no number, that is an
    // "X203"; otherwise the note is looked up by NFS-e number first, then by RPS number.
    if (retornadas.empty()) {
      if (Response.NumeroNota.empty()) {
        Response.Erros.NovoCodigo("X203");
        return;
      }
      resumir(Response);
      TNotaFiscal* n = notas.FindByNFSe(Response.NumeroNota);
      GuardarNota(n ? n : notas.FindByRps(Response.NumeroRps), nota);
      return;
    }
    // Every returned note is summed up and stored in the note of its RPS.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* r : retornadas) {
      // Each entry goes through LerNotaDoRetorno with its number, its RPS number and a 1-based
      // position. The lambda summarises the entry and stores it by RPS number only.
      LerNotaDoRetorno(Response, {Texto(r, "numero"), Texto(r, "rpsNumero"), ++posicao}, [&] {
        TNFSeWebserviceResponse lida;
        LerNotaRetornada(r, lida);
        lida.idRps = Texto(r, "idRps");
        lida.NumeroRps = Texto(r, "rpsNumero");
        resumir(lida);
        GuardarNota(notas.FindByRps(lida.NumeroRps), r);
      });
    }
  });
}

// ---- Consult by RPS and by number --------------------------------------------------------------------

void TVORuNFSeProviderEL::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Without an RPS number the consult stops with "X102".
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  Response.ArquivoEnvio =
      Pedido("ConsultarNfseRpsEnvio", ElementoTexto("identificacaoRps", Response.NumeroRps) + IdentificacaoPrestador());
}

void TVORuNFSeProviderEL::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    const dfe::TVORuXmlNode* nota = NotaRetornada(ret, "nfeRpsNotaFiscal");
    if (!nota) return;
    LerNotaRetornada(nota, Response);
    Response.NumeroRps = Texto(nota, "rpsNumero");
    // The note is stored only when the list has notes; a missing RPS match makes GuardarNota
    // return false.
    if (Owner().NotasFiscais().Count() > 0) GuardarNota(Owner().NotasFiscais().FindByRps(Response.NumeroRps), nota);
  });
}

void TVORuNFSeProviderEL::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  // Only the initial number of the range is sent.
  const std::string& numero = Response.InfConsultaNFSe.NumeroIniNFSe;
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.ArquivoEnvio = Pedido("ConsultarNfseEnvio", IdentificacaoPrestador() + ElementoTexto("numeroNfse", numero));
}

void TVORuNFSeProviderEL::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    if (!ret) return;
    LerNotaRetornada(ret, Response);
    Response.NumeroRps = Texto(ret, "rpsNumero");
    // Unlike the consult by RPS, the fields here are read from "return" itself, without looking
    // for a child note.
    if (Owner().NotasFiscais().Count() > 0) GuardarNota(Owner().NotasFiscais().FindByRps(Response.NumeroRps), ret);
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderEL::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const std::string& numero = Response.InfCancelamento.NumeroNFSe;
  // Only the note's number goes in the request; with no number the cancellation stops with "X108".
  if (numero.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.ArquivoEnvio = Pedido("CancelarNfseEnvio", IdentificacaoPrestador() + ElementoTexto("numeroNfse", numero));
}

void TVORuNFSeProviderEL::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](const dfe::TVORuXmlNode* ret) {
    // A reply without "return" reads nothing; success rests on the messages alone.
    if (const dfe::TVORuXmlNode* nota = NotaRetornada(ret, "nfeRpsNotaFiscal")) LerNotaRetornada(nota, Response);
  });
}

// ---- Messages and the note document -------------------------------------------------------------------

void TVORuNFSeProviderEL::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                              const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // Messages sitting directly under the root are read when there is no list element.
  if (!lista) lista = RootNode;
  for (const dfe::TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    // The text of a same-named child is tried first, then the message's own trimmed content.
    std::string texto = Texto(m, AMessageTag);
    if (texto.empty()) texto = platform::Trim(m->Content());
    // Every message, whatever it says, is added as an error.
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    if (texto.find(" - ") == std::string::npos) {
      erro.Descricao = texto;
      continue;
    }
    const std::vector<std::string> partes = PartesMensagem(texto);
    // PartesMensagem always returns at least one part. A correction is kept only with exactly
    // three parts: "E1 - a - b - c" gives code "E1" and description "a", with no correction.
    erro.Codigo = partes[0];
    if (partes.size() > 1) erro.Descricao = partes[1];
    if (partes.size() == 3) erro.Correcao = partes[2];
  }
}

// RPS parts that are missing come out empty and vanish from the document. The series is always
// "NFS-e", and the identifier, number and RPS number come from the returned note's elements of
// those names.
std::string TVORuNFSeProviderEL::MontarXmlNfse(const std::string& ARps, const std::string& ANota) const {
  const std::string rps = Conteudo(ARps, "Rps");
  auto parte = [&rps](const char* nome) { return ElementoInteiro(rps, nome); };
  const std::string& ns = DefaultNameSpaceURI();
  return "<notasFiscais" + (ns.empty() ? std::string() : " xmlns=\"" + Escapar(ns) + "\"") + "><Nfse><Id>" +
         Conteudo(ANota, "idNota") + "</Id>" + parte("LocalPrestacao") + parte("IssRetido") + parte("DataEmissao") +
         "<IdentificacaoNfse><Numero>" + Conteudo(ANota, "numero") + "</Numero><NumeroRps>" +
         Conteudo(ANota, "rpsnumero") + "</NumeroRps><Serie>NFS-e</Serie>" + parte("Tipo") + "</IdentificacaoNfse>" +
         parte("DadosPrestador") + parte("DadosTomador") + parte("Servicos") + parte("Valores") + parte("Status") +
         "</Nfse></notasFiscais>";
}

}  // namespace nfse
