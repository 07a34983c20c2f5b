/*
 * Provider base of the ABRASF 2.00 layout. Its configuration sets a synchronous batch, consults by
 * number range, the layout's namespace and version "2.00", then lets a dialect table override
 * them. It also reads reply messages and returned notes, and builds, signs and reads the NFS-e
 * consults. The consult's preparation chooses the method, stores it in Response.Metodo, builds the
 * filter XML into the parameters and writes ArquivoEnvio. Signing dispatches on that stored
 * method, and the reply is read into error and alert rows, summaries, the component's notes list
 * and a next-page number.
 */
#include "nfse/bases/ProvedorABRASFv2.h"

#include <regex>

#include "dfe/core/XmlReader.h"
#include "nfse/bases/GeradorABRASFv2.h"
#include "nfse/bases/LeitorABRASFv2.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/DateTime.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

using dfe::TVORuTipoCampo;
using dfe::TVORuXmlNode;
using mensagem::Elemento;
using mensagem::Escapar;
using mensagem::Filho;
using mensagem::Texto;

// ---- Configuration ------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv2::Configuracao() {
  // The base defaults come first so the assignments below overwrite them; calling it after them
  // would undo this layout's values.
  TVORuNFSeProvider::Configuracao();
  FpFormatoDataRecebimento = FpFormatoDataEmissao = FpFormatoDataHora = TVORuTipoCampo::tcDatHor;
  TConfigGeral& g = ConfigGeral();
  g.Layout = TLayout::loABRASF;
  g.ModoEnvio = TmodoEnvio::meLoteSincrono;
  g.ConsultaPorFaixa = true;
  // With this false, a range consult writes the final number only when it differs from the initial
  // one (see PrepararConsultaNFSePorFaixa).
  g.ConsultaPorFaixaPreencherNumNfseFinal = false;
  TVORuNFSeServicosDispobilizados& s = g.ServicosDisponibilizados;
  // Reassigned to a default-constructed set so flags set by the base call do not carry over; only
  // the services turned on below are added.
  s = TVORuNFSeServicosDispobilizados{};
  s.EnviarLoteAssincrono = s.EnviarLoteSincrono = s.EnviarUnitario = true;
  s.ConsultarLote = s.ConsultarRps = s.ConsultarFaixaNfse = true;
  s.ConsultarServicoPrestado = s.ConsultarServicoTomado = true;
  s.CancelarNfse = s.SubstituirNfse = true;
  SetXmlNameSpace(kNameSpaceABRASFv2);
  TConfigWebServices& ws = ConfigWebServices();
  ws.VersaoDados = "2.00";
  ws.VersaoAtrib = "2.00";
  ws.AtribVerLote = "versao";
  TConfigMsgDados& m = ConfigMsgDados();
  m.XmlRps.InfElemento = "InfDeclaracaoPrestacaoServico";
  m.XmlRps.DocElemento = "Rps";
  m.DadosCabecalho = GerarCabecalho("");
  // No namespace declaration is generated on the batch element for this layout.
  m.GerarNSLoteRps = false;
  // The dialect's table wins over these starting values.
  if (const TConfiguracaoDialetoNFSe* dialeto = ConfiguracaoDialeto()) AplicarConfiguracao(*dialeto);
}

// shared_from_this requires the provider to be owned by a std::shared_ptr; otherwise it throws
// std::bad_weak_ptr.
std::unique_ptr<TNFSeRClass> TVORuNFSeProviderABRASFv2::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_ABRASFv2>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderABRASFv2::CriarGeradorXml(TNFSe& ANFSe) {
  return std::make_unique<TNFSeW_ABRASFv2>(shared_from_this(), ANFSe);
}

// The same element is passed as both arguments of NameSpacesMensagem; the root tag is the
// element's DocElemento.
void TVORuNFSeProviderABRASFv2::PrepararNameSpaces(const TDocElement& AElemento, TNFSeParamsResponse& Params) {
  const TNameSpacesMensagem ns = NameSpacesMensagem(AElemento, AElemento);
  Params.TagEnvio = AElemento.DocElemento;
  Params.Prefixo = ns.Prefixo;
  Params.Prefixo2 = ns.Prefixo2;
  Params.NameSpace = ns.NameSpace;
}

// ---- Messages of a reply ------------------------------------------------------------------------------

bool TVORuNFSeProviderABRASFv2::VerificarAlerta(const std::string& ACodigo, const std::string& AMensagem,
                                                const std::string& ACorrecao) {
  // A message is an alert when it has text or a correction and its code contains "L000". For
  // example, code "L000" with text "Lote recebido" becomes an alert, while "E160" with the same
  // text becomes an error.
  return (!AMensagem.empty() || !ACorrecao.empty()) && ACodigo.find("L000") != std::string::npos;
}

bool TVORuNFSeProviderABRASFv2::VerificarErro(const std::string& ACodigo, const std::string& AMensagem,
                                              const std::string& ACorrecao) {
  // The complement of VerificarAlerta for messages with text or a correction. A message with
  // neither is neither kind, so LerMensagensRetorno drops it.
  return (!AMensagem.empty() || !ACorrecao.empty()) && ACodigo.find("L000") == std::string::npos;
}

// Reads in three passes. First it reads AListTag, or a lone "MensagemRetorno" child when that list
// is absent. Then it reads the batch list. Last, every entry of "ListaMensagemAlertaRetorno" with
// text becomes an alert, whatever its code.
void TVORuNFSeProviderABRASFv2::LerMensagensRetorno(TVORuXmlNode* ARootNode, TNFSeWebserviceResponse& Response,
                                                    const std::string& AListTag, const std::string& AMessageTag) {
  if (!ARootNode) return;
  auto mensagem = [&](TVORuXmlNode* e) {
    const std::string codigo = Texto(e, "Codigo");
    const std::string texto = Texto(e, "Mensagem");
    const std::string correcao = Texto(e, "Correcao");
    // A message with neither a code nor a text is skipped before classification.
    if (codigo.empty() && texto.empty()) return;
    TNFSeEventoCollection* lista = VerificarAlerta(codigo, texto, correcao)  ? &Response.Alertas
                                   : VerificarErro(codigo, texto, correcao) ? &Response.Erros
                                                                            : nullptr;
    if (!lista) return;
    TNFSeEventoCollectionItem& item = lista->New();
    item.Codigo = codigo;
    item.Descricao = texto;
    item.Correcao = correcao;
  };
  auto lerLista = [&](TVORuXmlNode* no) {
    if (!no) return;
    const auto itens = no->Childrens().FindAllAnyNs(AMessageTag);
    // A list that has no AMessageTag children is read as one message, covering replies that put
    // Codigo and Mensagem directly in the list element.
    if (itens.empty()) {
      mensagem(no);
      return;
    }
    for (TVORuXmlNode* item : itens) mensagem(item);
  };
  TVORuXmlNode* no = Filho(ARootNode, AListTag);
  lerLista(no ? no : Filho(ARootNode, "MensagemRetorno"));
  // The batch list, unless it was the list just read.
  if (AListTag != "ListaMensagemRetornoLote") lerLista(Filho(ARootNode, "ListaMensagemRetornoLote"));
  if (TVORuXmlNode* alertas = Filho(ARootNode, "ListaMensagemAlertaRetorno")) {
    auto itens = alertas->Childrens().FindAllAnyNs(AMessageTag);
    // Same fallback for the alert list: without message children, the list element itself is read.
    if (itens.empty()) itens.push_back(alertas);
    for (TVORuXmlNode* item : itens) {
      const std::string texto = Texto(item, "Mensagem");
      if (texto.empty()) continue;
      TNFSeEventoCollectionItem& a = Response.Alertas.New();
      a.Codigo = Texto(item, "Codigo");
      a.Descricao = texto;
      a.Correcao = Texto(item, "Correcao");
    }
  }
}

// ---- Cancellation, substitution and one returned note ------------------------------------------------

void TVORuNFSeProviderABRASFv2::LerCancelamento(TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response) {
  // The date comes from "Confirmacao", else "ConfirmacaoCancelamento", in the FpFormatoDataHora
  // format. SucessoCanc is set only from that date being positive.
  TVORuXmlNode* x = Filho(ANode, "NfseCancelamento");
  if (!x) return;
  TVORuXmlNode* y = Filho(x, "Confirmacao");
  if (!y) y = Filho(x, "ConfirmacaoCancelamento");
  if (y) {
    Response.DataCanc = dfe::ObterConteudoDoNo(Filho(y, "DataHora"), FpFormatoDataHora).AsDateTime();
    Response.SucessoCanc = Response.DataCanc > 0;
  }
  // DescSituacao is cleared whenever "NfseCancelamento" is present, before the cancelled text is
  // decided.
  Response.DescSituacao.clear();
  if (Response.DataCanc > 0 && Response.SucessoCanc) Response.DescSituacao = "Nota Cancelada";
}

void TVORuNFSeProviderABRASFv2::LerSubstituicao(TVORuXmlNode* ANode, TNFSeWebserviceResponse& Response) {
  TVORuXmlNode* x = Filho(ANode, "NfseSubstituicao");
  if (!x) return;
  if (TVORuXmlNode* s = Filho(x, "SubstituicaoNfse")) Response.NumNotaSubstituidora = Texto(s, "NfseSubstituidora");
  // Run after LerCancelamento, this overwrites "Nota Cancelada" with "Nota Substituida" when a
  // substituting number was read.
  if (!Response.NumNotaSubstituidora.empty()) Response.DescSituacao = "Nota Substituida";
}

TNotaFiscal* TVORuNFSeProviderABRASFv2::GuardarCompNfse(TVORuXmlNode* AComp, TNotaFiscal* ANota, bool AEsvaziar) {
  // AEsvaziar chooses which of the node's two outer-XML forms is loaded. The note CarregarXmlNfse
  // returns is saved only when it is non-null.
  TNotaFiscal* nota = CarregarXmlNfse(ANota, AEsvaziar ? AComp->OuterXmlEntregue() : AComp->OuterXmlOferecido());
  if (nota) SalvarXmlNfse(*nota);
  return nota;
}

TVORuXmlNode* TVORuNFSeProviderABRASFv2::NfseEmitida(TVORuXmlNode* AComp) { return Filho(AComp, "Nfse"); }

TVORuNFSeProvider::TNotaDoRetorno TVORuNFSeProviderABRASFv2::NotaDoNfse(const TVORuXmlNode* ANfse, int APosicao) {
  const TVORuXmlNode* inf = Filho(ANfse, "InfNfse");
  return {Texto(inf, "Numero"), Texto(IdentificacaoRpsDaNota(inf), "Numero"), APosicao};
}

// Searches the declaration's "InfDeclaracaoPrestacaoServico/Rps/IdentificacaoRps" first, then the
// declaration's own "IdentificacaoRps". With ASoDeclaracao set, InfNfse's "Rps" is never used in
// place of a missing declaration.
TVORuXmlNode* TVORuNFSeProviderABRASFv2::IdentificacaoRpsDaNota(const TVORuXmlNode* AInfNfse, bool ASoDeclaracao) {
  TVORuXmlNode* decl = Filho(AInfNfse, "DeclaracaoPrestacaoServico");
  if (!decl && !ASoDeclaracao) decl = Filho(AInfNfse, "Rps");
  if (TVORuXmlNode* id = Filho(Filho(Filho(decl, "InfDeclaracaoPrestacaoServico"), "Rps"), "IdentificacaoRps"))
    return id;
  return Filho(decl, "IdentificacaoRps");
}

bool TVORuNFSeProviderABRASFv2::LerComp(TVORuXmlNode* ANodeNfse, TLeituraComp& L, bool ASoDeclaracao) {
  TVORuXmlNode* inf = Filho(ANodeNfse, "InfNfse");
  // Without "InfNfse", it returns false and leaves L unchanged, so the caller adds no summary row.
  if (!inf) return false;
  L.Numero = Texto(inf, "Numero");
  L.Codigo = Texto(inf, "CodigoVerificacao");
  // The emission date is read with FpFormatoDataEmissao, which the configuration sets to
  // date-time.
  L.Emissao = dfe::ObterConteudoDoNo(Filho(inf, "DataEmissao"), FpFormatoDataEmissao).AsDateTime();
  if (TVORuXmlNode* id = IdentificacaoRpsDaNota(inf, ASoDeclaracao)) {
    L.NumeroRps = Texto(id, "Numero");
    L.SerieRps = Texto(id, "Serie");
  }
  return true;
}

// Defines both overloads with one body. Each note adds a summary row and overwrites the response's
// own fields, so after a list those fields hold the last note read. The local note is looked up by
// RPS number when TemNumeroRps accepts it, else by NFS-e number.
#define NFSE_PROCESSAR_COMP(TipoResposta)                                                                       \
  bool TVORuNFSeProviderABRASFv2::ProcessarCompNfse(TVORuXmlNode* ANodeNfse, TVORuXmlNode* ANodeComp,            \
                                                    TipoResposta& Response) {                                     \
    TLeituraComp l;                                                                                             \
    if (!LerComp(ANodeNfse, l)) return false;                                                                   \
    TNFSeResumoCollectionItem& resumo = Response.Resumos.New();                                                 \
    resumo.NumeroNota = l.Numero;                                                                               \
    resumo.Data = l.Emissao;                                                                                    \
    resumo.CodigoVerificacao = l.Codigo;                                                                        \
    resumo.NumeroRps = l.NumeroRps;                                                                             \
    resumo.SerieRps = l.SerieRps;                                                                               \
    Response.NumeroNota = l.Numero;                                                                             \
    Response.CodigoVerificacao = l.Codigo;                                                                      \
    Response.NumeroRps = l.NumeroRps;                                                                           \
    Response.SerieRps = l.SerieRps;                                                                             \
    TNotasFiscais& notas = Owner().NotasFiscais();                                                              \
    TNotaFiscal* nota = TNotasFiscais::TemNumeroRps(l.NumeroRps) ? notas.FindByRps(l.NumeroRps)                 \
                                                                 : notas.FindByNFSe(l.Numero);                  \
    nota = GuardarCompNfse(ANodeComp, nota, true);                                                              \
    if (nota) {                                                                                                 \
      resumo.NomeArq = nota->NomeArq;                                                                           \
      resumo.Link = Response.Link = nota->NFSe().Link;                                                          \
    }                                                                                                           \
    return true;                                                                                                \
  }
NFSE_PROCESSAR_COMP(TNFSeConsultaLoteRpsResponse)
NFSE_PROCESSAR_COMP(TNFSeConsultaNFSeResponse)
#undef NFSE_PROCESSAR_COMP

// ---- NFS-e consults -----------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv2::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // By number and by range both send the range consult. By period follows
  // PeriodoComoServicoPrestado. By key and unknown kinds only set the method and end with "X001",
  // building no message.
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero:
    case TtpConsulta::tcPorFaixa:
      Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
      PrepararConsultaNFSePorFaixa(Response);
      return;
    case TtpConsulta::tcPorPeriodo:
      // Notes issued in a period: the services-provided message carries the
      // dates, the range message none; a dialect that does not offer the
      // former sends the range consult.
      if (!PeriodoComoServicoPrestado()) {
        Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
        PrepararConsultaNFSePorFaixa(Response);
        return;
      }
      [[fallthrough]];
    case TtpConsulta::tcServicoPrestado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararConsultaNFSeServicoPrestado(Response);
      return;
    case TtpConsulta::tcServicoTomado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararConsultaNFSeServicoTomado(Response);
      return;
    case TtpConsulta::tcPorChave: Response.Metodo = TMetodo::tmConsultarNFSePorChave; break;
    default: Response.Metodo = TMetodo::tmConsultarNFSe; break;
  }
  // Reached only from the by-key and default branches, since every other case returns above.
  Response.Erros.NovoCodigo("X001");
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response,
                                                          TNFSeParamsResponse& Params) {
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorFaixa: GerarMsgDadosConsultaNFSePorFaixa(Response, Params); return;
    // Makes the same choice as PrepararConsultaNFSe through PeriodoComoServicoPrestado, so the
    // message matches the method already stored.
    case TtpConsulta::tcPorPeriodo:
      if (PeriodoComoServicoPrestado())
        GerarMsgDadosConsultaNFSeServicoPrestado(Response, Params);
      else
        GerarMsgDadosConsultaNFSePorFaixa(Response, Params);
      return;
    case TtpConsulta::tcServicoPrestado: GerarMsgDadosConsultaNFSeServicoPrestado(Response, Params); return;
    case TtpConsulta::tcServicoTomado: GerarMsgDadosConsultaNFSeServicoTomado(Response, Params); return;
    default: Response.Erros.NovoCodigo("X001");
  }
}

void TVORuNFSeProviderABRASFv2::AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // Dispatches on the method stored during preparation, so it must run after PrepararConsultaNFSe;
  // an unprepared or by-key response gets "X001".
  switch (Response.Metodo) {
    case TMetodo::tmConsultarNFSePorFaixa: AssinarConsultaNFSePorFaixa(Response); return;
    case TMetodo::tmConsultarNFSeServicoPrestado: AssinarConsultaNFSeServicoPrestado(Response); return;
    case TMetodo::tmConsultarNFSeServicoTomado: AssinarConsultaNFSeServicoTomado(Response); return;
    default: Response.Erros.NovoCodigo("X001");
  }
}

void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // The template has rewritten the kind from the method that was sent.
  switch (Response.InfConsultaNFSe.tpConsulta) {
    case TtpConsulta::tcPorNumero:
    case TtpConsulta::tcPorFaixa:
    case TtpConsulta::tcPorPeriodo: TratarRetornoConsultaNFSePorFaixa(Response); return;
    case TtpConsulta::tcServicoPrestado: TratarRetornoConsultaNFSeServicoPrestado(Response); return;
    case TtpConsulta::tcServicoTomado: TratarRetornoConsultaNFSeServicoTomado(Response); return;
    default: Response.Erros.NovoCodigo("X001");
  }
}

bool TVORuNFSeProviderABRASFv2::PeriodoComoServicoPrestado() {
  // A schema marked as not offered wins over both the dialect's web table and the configuration
  // flag.
  if (ConfigSchemas().NomeSchema(TMetodo::tmConsultarNFSeServicoPrestado) == kSchemaNaoOferecido) return false;
  const TDialetoWebNFSe* web = DialetoWeb();
  // With a dialect, the service must exist in its web table. Without one, the flag decides, and
  // Configuracao sets that flag to true.
  return web ? web->Servico(TMetodo::tmConsultarNFSeServicoPrestado) != nullptr
             : ConfigGeral().ServicosDisponibilizados.ConsultarServicoPrestado;
}

std::string TVORuNFSeProviderABRASFv2::BlocoParte(const std::string& ANome, const std::string& ACpfCnpj,
                                                  const std::string& AInscMun, const TNFSeParamsResponse& P) {
  // The outer element takes the message prefix and the inner tags take the type prefix. The
  // municipal registration is escaped before GerarTagInscMunicipal.
  return "<" + P.Prefixo + ANome + ">" + Elemento(P.Prefixo2 + "CpfCnpj", GerarTagCpfCnpj(ACpfCnpj, P.Prefixo2)) +
         GerarTagInscMunicipal(Escapar(AInscMun), P.Prefixo2) + "</" + P.Prefixo + ANome + ">";
}

std::string TVORuNFSeProviderABRASFv2::FiltrosServicos(const TInfConsultaNFSe& C, const TNFSeParamsResponse& P,
                                                       bool AComPrestador) {
  std::string xml;
  // Only digits are kept, so "NF-0123" becomes "0123"; a number with no digits writes no filter.
  const std::string numero = util::Digitos(C.NumeroIniNFSe);
  if (!numero.empty()) xml += Elemento(P.Prefixo + "NumeroNfse", numero);
  // A period is written only when both dates are positive, formatted yyyy-mm-dd. It goes under
  // "PeriodoCompetencia" for competence, else under "PeriodoEmissao".
  if (C.DataInicial > 0 && C.DataFinal > 0) {
    const std::string periodo = C.tpPeriodo == TtpPeriodo::tpCompetencia ? "PeriodoCompetencia" : "PeriodoEmissao";
    xml += Elemento(P.Prefixo + periodo,
                    Elemento(P.Prefixo + "DataInicial", platform::FormatDateTime("yyyy-mm-dd", C.DataInicial)) +
                        Elemento(P.Prefixo + "DataFinal", platform::FormatDateTime("yyyy-mm-dd", C.DataFinal)));
  }
  // The provider filter is allowed only when the issuer is already written as "Consulente". In the
  // services-provided consult, MensagemConsulta has written the issuer as "Prestador".
  if (AComPrestador && !C.CNPJPrestador.empty()) xml += BlocoParte("Prestador", C.CNPJPrestador, C.IMPrestador, P);
  if (!C.CNPJTomador.empty()) xml += BlocoParte("Tomador", C.CNPJTomador, C.IMTomador, P);
  if (!C.CNPJInter.empty()) xml += BlocoParte("Intermediario", C.CNPJInter, C.IMInter, P);
  return xml;
}

TNFSeParamsResponse TVORuNFSeProviderABRASFv2::ParametrosConsulta(TNFSeConsultaNFSeResponse& Response,
                                                                  const TDocElement& AElemento, TMetodo AMetodo) {
  TNFSeParamsResponse p;
  PrepararNameSpaces(AElemento, p);
  // Storing the method here is what later drives AssinarConsultaNFSe.
  Response.Metodo = AMetodo;
  return p;
}

void TVORuNFSeProviderABRASFv2::MensagemConsulta(TNFSeConsultaNFSeResponse& Response, const TNFSeParamsResponse& P,
                                                 const std::string& ARaiz, const std::string& AParte) {
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // Element order: the root with its namespace declarations, the configured issuer as the named
  // party, the filters from P.Xml, then "Pagina" from InfConsultaNFSe.Pagina. MensagemPedePagina
  // later looks for that page in this text.
  Response.ArquivoEnvio = "<" + P.Prefixo + ARaiz + P.NameSpace + ">" +
                          BlocoParte(AParte, emitente.CNPJ, emitente.InscMun, P) + P.Xml +
                          Elemento(P.Prefixo + "Pagina", std::to_string(Response.InfConsultaNFSe.Pagina)) + "</" +
                          P.Prefixo + ARaiz + ">";
}

void TVORuNFSeProviderABRASFv2::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  TNFSeParamsResponse p =
      ParametrosConsulta(Response, ConfigMsgDados().ConsultarNFSePorFaixa, TMetodo::tmConsultarNFSePorFaixa);
  const std::string inicial = util::Digitos(c.NumeroIniNFSe);
  const std::string final_ = util::Digitos(c.NumeroFinNFSe);
  std::string faixa = Elemento(p.Prefixo2 + "NumeroNfseInicial", inicial);
  // For example, "10" to "10" writes only the initial number, while "10" to "20" writes both. A
  // differing final value is written even when it is empty.
  if (inicial != final_ || ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal)
    faixa += Elemento(p.Prefixo2 + "NumeroNfseFinal", final_);
  // "Faixa" takes the message prefix, while its children take the type prefix.
  p.Xml = Elemento(p.Prefixo + "Faixa", faixa);
  GerarMsgDadosConsultaNFSePorFaixa(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response,
                                                                  TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseFaixaEnvio", "Prestador");
}

void TVORuNFSeProviderABRASFv2::PrepararConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  TNFSeParamsResponse p = ParametrosConsulta(Response, ConfigMsgDados().ConsultarNFSeServicoPrestado,
                                             TMetodo::tmConsultarNFSeServicoPrestado);
  // The provider filter is off because the message already carries the issuer as "Prestador".
  p.Xml = FiltrosServicos(Response.InfConsultaNFSe, p, false);
  GerarMsgDadosConsultaNFSeServicoPrestado(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response,
                                                                         TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseServicoPrestadoEnvio", "Prestador");
}

void TVORuNFSeProviderABRASFv2::PrepararConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  TNFSeParamsResponse p = ParametrosConsulta(Response, ConfigMsgDados().ConsultarNFSeServicoTomado,
                                             TMetodo::tmConsultarNFSeServicoTomado);
  p.Xml = FiltrosServicos(Response.InfConsultaNFSe, p, true);
  GerarMsgDadosConsultaNFSeServicoTomado(Response, p);
}

void TVORuNFSeProviderABRASFv2::GerarMsgDadosConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response,
                                                                       TNFSeParamsResponse& P) {
  MensagemConsulta(Response, P, "ConsultarNfseServicoTomadoEnvio", "Consulente");
}

void TVORuNFSeProviderABRASFv2::AssinarConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  // Each consult is signed with its own signing flag and message element, the same element its
  // parameters came from.
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSePorFaixa, ConfigMsgDados().ConsultarNFSePorFaixa);
}
void TVORuNFSeProviderABRASFv2::AssinarConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSeServicoPrestado, ConfigMsgDados().ConsultarNFSeServicoPrestado);
}
void TVORuNFSeProviderABRASFv2::AssinarConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  AssinarMensagem(Response, ConfigAssinar().ConsultarNFSeServicoTomado, ConfigMsgDados().ConsultarNFSeServicoTomado);
}

dfe::TVORuXmlNodeArray TVORuNFSeProviderABRASFv2::CompsDaLista(TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response,
                                                              bool ARaizComoLista) {
  // A "ListaNfse" found here has its own messages read as well. Without it, the root serves as the
  // list only when ARaizComoLista is set; otherwise the reply gets "X202" and no notes.
  TVORuXmlNode* lista = Filho(ARaiz, "ListaNfse");
  if (lista) {
    LerMensagensRetorno(lista, Response);
  } else if (ARaizComoLista) {
    lista = ARaiz;
  } else {
    Response.Erros.NovoCodigo("X202");
    return {};
  }
  auto comps = lista->Childrens().FindAllAnyNs("CompNfse");
  // "X203" marks a list with no "CompNfse", yet the empty array is still returned.
  if (comps.empty()) Response.Erros.NovoCodigo("X203");
  return comps;
}

bool TVORuNFSeProviderABRASFv2::MensagemPedePagina(const std::string& AMensagem) {
  // "<Pagina>" or "<prefix:Pagina ...>".
  static const std::regex kPagina("<([^<>\\s/:]+:)?Pagina[\\s>]");
  return std::regex_search(AMensagem, kPagina);
}

dfe::TVORuXmlNodeArray TVORuNFSeProviderABRASFv2::CompsDaLista(TVORuXmlNode* ARaiz,
                                                              TNFSeConsultaNFSeResponse& Response,
                                                              bool ARaizComoLista) {
  // The general overload reads the notes and errors; this one only adds the next-page detection.
  dfe::TVORuXmlNodeArray comps =
      CompsDaLista(ARaiz, static_cast<TNFSeWebserviceResponse&>(Response), ARaizComoLista);
  const TVORuXmlNode* lista = Filho(ARaiz, "ListaNfse");
  if (!lista && ARaizComoLista) lista = ARaiz;
  // A message that asks no page (a dialect whose consult carries none)
  // cannot ask the next one either.
  if (!lista || !MensagemPedePagina(Response.ArquivoEnvio)) return comps;
  // The layouts' page is a whole number from 1 to 999999; anything else
  // announces nothing. A page not after the one asked (2.04 writes the page
  // of the reply itself) is no further page.
  for (const char* elemento : {"ProximaPagina", "Pagina"}) {
    if (!Filho(lista, elemento)) continue;
    const auto pagina = platform::TryStrToInt(platform::Trim(Texto(lista, elemento)));
    if (pagina && *pagina > Response.InfConsultaNFSe.Pagina && *pagina <= 999999) Response.ProximaPagina = *pagina;
    break;
  }
  return comps;
}

void TVORuNFSeProviderABRASFv2::LerListaNfse(TNFSeConsultaNFSeResponse& Response, bool ARaizComoLista) {
  // The list holds exactly the notes of this reply.
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](TVORuXmlNode* raiz) {
    ProcessarListaComp(CompsDaLista(raiz, Response, ARaizComoLista), Response, false, [] {});
  });
}

void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerListaNfse(Response, false);
}
void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  LerListaNfse(Response, false);
}
void TVORuNFSeProviderABRASFv2::TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  // The services-taken reply may hold the notes directly under its root, so the root is accepted
  // as the list.
  LerListaNfse(Response, true);
}

}  // namespace nfse
