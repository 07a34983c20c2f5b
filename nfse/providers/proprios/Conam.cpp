/*
 * Builds Conam's login-authenticated messages for batch issue, protocol and batch consults, link
 * consult and cancellation, each sent as a "nfe:ws_nfe.<operation>" SOAP call. Every Prepar method
 * first checks its own required fields, then the login (X119 or X120), and only then sets
 * ArquivoEnvio. Most replies go through LerRetorno: it turns "Messages/Message" into errors or
 * alerts and sets success before the operation's own reader runs. The link consult instead takes
 * success from its "Sucesso" element. Batch situation codes "1" to "5" map to batch states through
 * parallel tables.
 */
#include "nfse/providers/proprios/Conam.h"

#include <algorithm>

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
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
using proprio::Campo;
using namespace limpeza;

// One operation of "ws_nfe": the message as XML in "nfe:ws_nfe.<operation>".
TServicoNFSe ServicoConam(const std::string& AOperacao, std::vector<std::string> AResposta,
                     const std::string& ACorpo = "{dados}", TEmbutirMensagem AEmbutir = TEmbutirMensagem::emXml) {
  // For example, "PROCESSARPS" gives the action "NFeaction/AWS_NFE.PROCESSARPS" and the body
  // element "<nfe:ws_nfe.PROCESSARPS>" wrapping ACorpo. By default the message is embedded as XML.
  const std::string elemento = "nfe:ws_nfe." + AOperacao;
  return {.Acao = "NFeaction/AWS_NFE." + AOperacao,
          .Corpo = "<" + elemento + ">" + ACorpo + "</" + elemento + ">",
          .Embutir = AEmbutir,
          .CaminhoResposta = std::move(AResposta),
          .Namespaces = {"xmlns:nfe=\"NFe\""}};
}

// The link consult is the only operation that differs: its message goes as escaped text inside
// "Xml_entrada", and its reply is read under "Xml_saida" then "SDT_IMPRESSAO_OUT". The clean-ups
// decode entities first, which turns that text back into elements.
const TDialetoWebNFSe kWebConam{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoConam("PROCESSARPS", {"Sdt_processarpsout"})},
                 {TMetodo::tmConsultarSituacao, ServicoConam("CONSULTAPROTOCOLO", {"Sdt_consultaprotocoloout"})},
                 {TMetodo::tmConsultarLote, ServicoConam("CONSULTANOTASPROTOCOLO", {"Sdt_consultanotasprotocoloout"})},
                 {TMetodo::tmConsultarLinkNFSe,
                  ServicoConam("IMPRESSAOLINKNFSE", {"Xml_saida", "SDT_IMPRESSAO_OUT"}, "<Xml_entrada>{dados}</Xml_entrada>",
                          TEmbutirMensagem::emTexto)},
                 {TMetodo::tmCancelarNFSe, ServicoConam("CANCELANOTAELETRONICA", {"Sdt_retornocancelanfe"})}},
    .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags, &RetirarQuebrasDeLinha,
                 &RetirarPrefixosPadrao},
    // The user code of every request's login (the component masks the
    // password, CodigoContribuinte, by its value; a user is no secret it
    // knows of).
    .Credenciais = {"CodigoUsuario"},
};

// Batch issue is asynchronous. The login is required, no certificate is used, and schemas are not
// validated.
const TConfiguracaoDialetoNFSe kConfiguracaoConam{
    .Identificador = "",
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarSituacao = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .CancelarNfse = true,
                                                .ConsultarLinkNfse = true},
    // The reader's line-break marker: two backslashes.
    .QuebradeLinha = "\\\\",
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = false, .RequerLogin = true},
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
};

// The tables are parallel by index, for example "3" maps to sLoteProcessadoErro and "Lote
// Processado com Erro".
constexpr std::string_view kTextosSituacaoConam[] = {"1", "2", "3", "4", "5"};
constexpr TSituacaoLoteRps kValoresSituacaoConam[] = {
    TSituacaoLoteRps::sLoteNaoProcessado, TSituacaoLoteRps::sLoteEmProcessamento,
    TSituacaoLoteRps::sLoteProcessadoErro, TSituacaoLoteRps::sLoteProcessadoAviso,
    TSituacaoLoteRps::sLoteProcessadoSucesso};
constexpr std::string_view kDescricoesSituacaoConam[] = {"Aguardando Processamento", "Em Processamento",
                                                    "Lote Processado com Erro", "Lote Processado com Aviso",
                                                    "Lote Processado com Sucesso"};

// An amount as the pattern "#.00" writes it, with a comma (",00" for zero).
std::string ValorConam(double v) { return proprio::Valor2Casas(v, ','); }
// Day, month and year with slashes, for the batch period and the Simples Nacional adhesion date.
std::string DataConam(platform::TDateTime d) { return platform::FormatDateTime("dd/mm/yyyy", d); }

// "TipoTrib" of the first note: 4 with the Simples Nacional data for an
// optant, else by the ISS requirement (no element for a fixed ISS).
std::string RegimeTributario(const TNFSe& n) {
  // For an optant, the ISS requirement is not looked at.
  if (n.OptanteSimplesNacional == TnfseSimNao::snSim)
    return Campo("TipoTrib", "4") + Campo("DtAdeSN", DataConam(n.DataOptanteSimplesNacional)) +
           Campo("AlqIssSN_IP", ValorConam(n.Servico.Valores.AliquotaSN));
  using E = TnfseExigibilidadeISS;
  // For example, both judicial and administrative suspension write "3", and isenção, immunity and
  // non-incidence all write "2".
  switch (n.Servico.ExigibilidadeISS) {
    case E::exiExigivel: return Campo("TipoTrib", "1");
    case E::exiNaoIncidencia:
    case E::exiIsencao:
    case E::exiImunidade: return Campo("TipoTrib", "2");
    case E::exiSuspensaDecisaoJudicial:
    case E::exiSuspensaProcessoAdministrativo: return Campo("TipoTrib", "3");
    case E::exiExportacao: return Campo("TipoTrib", "5");
    default: return {};
  }
}

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderConam::ConfiguracaoDialeto() const { return &kConfiguracaoConam; }
const TDialetoWebNFSe* TVORuNFSeProviderConam::DialetoWeb() const { return &kWebConam; }

// The user is checked before the password, so at most one of X119 and X120 is added. Errors
// already in Response also make the result false.
bool TVORuNFSeProviderConam::LoginInformado(TNFSeWebserviceResponse& Response) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  if (e.WSUser.empty())
    Response.Erros.NovoCodigo("X119");
  else if (e.WSSenha.empty())
    Response.Erros.NovoCodigo("X120");
  return Response.Erros.Count() == 0;
}

// The password goes out as CodigoContribuinte. Among the calls here, only the link consult asks
// for the "Versao" element.
std::string TVORuNFSeProviderConam::Login(bool AComVersao) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  return "<Login>" + Campo("CodigoUsuario", e.WSUser) + Campo("CodigoContribuinte", e.WSSenha) +
         (AComVersao ? Campo("Versao", "2.00") : std::string()) + "</Login>";
}

// ---- Issue -------------------------------------------------------------------------------------------

void TVORuNFSeProviderConam::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int n = notas.Count();
  // Both count errors can be recorded before the early return, and nothing is built when any error
  // is present.
  if (n < 1) Response.Erros.NovoCodigo("X002");
  if (n > Response.MaxRps) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, n);
  }
  if (Response.Erros.Count() > 0) return;

  std::string lista;
  // Both dates start at 0, but the i == 0 test sets them from the first note, so 0 never takes
  // part in a comparison.
  platform::TDateTime inicio = 0, fim = 0;
  double servicos = 0, iss = 0, deducoes = 0, issRetido = 0, tributos = 0;
  int reg30 = 0;
  for (int i = 0; i < n; ++i) {
    TNotaFiscal& nota = notas.Items(i);
    // The RPS is made, declared UTF-8, kept without line breaks and saved;
    // the batch takes the content of its record.
    FragmentoRps(nota, false, {}, {});
    // Only the record's content is rewrapped, so anything around "Reg20Item" in XmlRps is dropped.
    lista += "<Reg20Item>" + proprio::ConteudoDoElemento(nota.XmlRps, "Reg20Item") + "</Reg20Item>";
    const TNFSe& nf = nota.NFSe();
    const TValores& v = nf.Servico.Valores;
    if (i == 0 || nf.DataEmissao < inicio) inicio = nf.DataEmissao;
    if (i == 0 || nf.DataEmissao > fim) fim = nf.DataEmissao;
    servicos += v.ValorServicos;
    iss += v.ValorIss;
    deducoes += v.ValorDeducoes;
    issRetido += v.ValorIssRetido;
    // Tributos sums the five federal amounts over every note.
    tributos += v.ValorPis + v.ValorCofins + v.ValorInss + v.ValorIr + v.ValorCsll;
    // Each positive rate counts once. For example, a note with only the PIS and COFINS rates above
    // zero adds 2 to QtdReg30.
    for (double aliquota : {v.AliquotaPis, v.AliquotaCofins, v.AliquotaCsll, v.AliquotaInss, v.AliquotaIr})
      if (aliquota > 0) ++reg30;
  }
  // The login is checked only after every RPS was generated, so notes keep their XmlRps even when
  // this returns.
  if (!LoginInformado(Response)) return;

  const TNFSe& primeira = notas.Items(0).NFSe();
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Year and month come from the earliest issue date, and DTIni and DTFin are the earliest and
  // latest dates. The regime comes from the first note only. Reg90 repeats the note count and the
  // sums in comma amounts.
  Response.ArquivoEnvio =
      "<Sdt_processarpsin>" + Login() + "<SDTRPS>" + Campo("Ano", platform::FormatDateTime("yyyy", inicio)) +
      Campo("Mes", platform::FormatDateTime("mm", inicio)) + Campo("CPFCNPJ", e.CNPJ) + Campo("DTIni", DataConam(inicio)) +
      Campo("DTFin", DataConam(fim)) + RegimeTributario(primeira) + Campo("Versao", "2.00") + "<Reg20>" +
      lista + "</Reg20><Reg90>" + Campo("QtdRegNormal", std::to_string(n)) +
      Campo("ValorNFS", ValorConam(servicos)) + Campo("ValorISS", ValorConam(iss)) + Campo("ValorDed", ValorConam(deducoes)) +
      Campo("ValorIssRetTom", ValorConam(issRetido)) + Campo("QtdReg30", std::to_string(reg30)) +
      Campo("ValorTributos", ValorConam(tributos)) + "</Reg90></SDTRPS></Sdt_processarpsin>";
}

// ---- Other requests ------------------------------------------------------------------------------------

void TVORuNFSeProviderConam::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  // The protocol comes before the login in this message. The batch consult below follows the same
  // checks and order.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  if (!LoginInformado(Response)) return;
  Response.ArquivoEnvio =
      "<Sdt_consultaprotocoloin>" + Campo("Protocolo", Response.Protocolo) + Login() + "</Sdt_consultaprotocoloin>";
}

void TVORuNFSeProviderConam::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  if (!LoginInformado(Response)) return;
  Response.ArquivoEnvio = "<Sdt_consultanotasprotocoloin>" + Campo("Protocolo", Response.Protocolo) + Login() +
                          "</Sdt_consultanotasprotocoloin>";
}

void TVORuNFSeProviderConam::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // Only the first missing field is reported, checked in this order. The competence is sent as
  // bare numbers, for example a March competence gives Competencia_Mes "3" with no leading zero.
  const char* falta = c.Competencia == 0     ? "X131"
                      : c.NumeroNFSe.empty() ? "X108"
                      : c.SerieNFSe.empty()  ? "X112"
                      : c.NumeroRps == 0     ? "X102"
                      : c.SerieRps.empty()   ? "X103"
                                             : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  if (!LoginInformado(Response)) return;
  int ano = 0, mes = 0, dia = 0;
  platform::DecodeDate(c.Competencia, ano, mes, dia);
  Response.ArquivoEnvio = "<SDT_IMPRESSAO_IN>" + Login(true) + "<Nota>" + Campo("Competencia_Mes", std::to_string(mes)) +
                          Campo("Competencia_Ano", std::to_string(ano)) + Campo("RPS_Serie", c.SerieRps) +
                          Campo("RPS_Numero", std::to_string(c.NumeroRps)) + Campo("Nota_Serie", c.SerieNFSe) +
                          Campo("Nota_Numero", c.NumeroNFSe) + "</Nota></SDT_IMPRESSAO_IN>";
}

void TVORuNFSeProviderConam::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Six fields are checked in order, and a zero note value counts as missing (X113).
  const char* falta = c.NumeroNFSe.empty()        ? "X108"
                      : c.SerieNFSe.empty()       ? "X112"
                      : c.NumeroRps == 0          ? "X102"
                      : c.SerieRps.empty()        ? "X103"
                      : c.ValorNFSe == 0          ? "X113"
                      : c.MotCancelamento.empty() ? "X110"
                                                  : nullptr;
  if (falta) {
    Response.Erros.NovoCodigo(falta);
    return;
  }
  if (!LoginInformado(Response)) return;
  // Unlike the issue totals, the note value is written with a dot. "PodeCancelarGuia" is always
  // "S".
  Response.ArquivoEnvio = "<Sdt_cancelanfe>" + Login() + "<Nota>" + Campo("SerieNota", c.SerieNFSe) +
                          Campo("NumeroNota", c.NumeroNFSe) + Campo("SerieRPS", c.SerieRps) +
                          Campo("NumeroRps", std::to_string(c.NumeroRps)) +
                          Campo("ValorNota", proprio::Valor2Casas(c.ValorNFSe, '.')) +
                          Campo("MotivoCancelamento", c.MotCancelamento) + Campo("PodeCancelarGuia", "S") +
                          "</Nota></Sdt_cancelanfe>";
}

// ---- Replies --------------------------------------------------------------------------------------

void TVORuNFSeProviderConam::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                 const std::string& AListTag, const std::string& AMessageTag) {
  // The AListTag child is used, or else the node itself, and only its direct children matching
  // AMessageTag are read.
  const TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  if (!lista) return;
  for (const TVORuXmlNode* item : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string id = Texto(item, "Id");
    // "OK" and "EXITO" are skipped and "Arquivo Aceito" becomes an alert. Any other Id, an empty
    // one included, becomes an error with its Description.
    if (id == "OK" || id == "EXITO") continue;
    TNFSeEventoCollectionItem& linha = id == "Arquivo Aceito" ? Response.Alertas.New() : Response.Erros.New();
    linha.Codigo = id;
    linha.Descricao = Texto(item, "Description");
  }
}

template <class F>
void TVORuNFSeProviderConam::LerRetorno(TNFSeWebserviceResponse& Response, F ALer) {
  // Sucesso is set from the messages alone, before ALer runs.
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    LerMensagensRetorno(raiz, Response, "Messages", "Message");
    Response.Sucesso = Response.Erros.Count() == 0;
    ALer(raiz);
  });
}

void TVORuNFSeProviderConam::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) { Response.Protocolo = Texto(raiz, "Protocolo"); });
}

void TVORuNFSeProviderConam::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) {
    // The protocol is read from "PrtCSerRps" in this reply.
    Response.Protocolo = Texto(raiz, "PrtCSerRps");
    Response.Situacao = Texto(raiz, "PrtXSts");
    bool ok = false;
    // The ok flag is not checked; the description is looked up from whatever state the code parsed
    // to.
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
  });
}

void TVORuNFSeProviderConam::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) {
    // Without "XML_Notas" nothing more is read, and the success taken from the messages stands.
    const TVORuXmlNode* notas = Filho(raiz, "XML_Notas");
    if (!notas) return;
    int posicao = 0;
    for (const TVORuXmlNode* reg20 : NotasDaLista(notas, "Reg20", Response)) {
      const TVORuXmlNode* item = Filho(reg20, "Reg20Item");
      // Positions count from 1 in reply order, together with the note and RPS numbers of the
      // "Reg20Item".
      LerNotaDoRetorno(Response, {Texto(item, "NumNf"), Texto(item, "NumRps"), ++posicao}, [&] {
        // A note issued without RPS is a new note.
        const TNotaFiscal* nota = CarregarNotaDoRps(Texto(item, "NumRps"), reg20->OuterXml());
        if (!nota) return;
        const TNFSe& nf = nota->NFSe();
        // The summary row copies its fields from the loaded note, not from the reply.
        TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
        resumo.NumeroNota = nf.Numero;
        resumo.Data = nf.DataEmissao;
        resumo.Link = nf.Link;
        resumo.CodigoVerificacao = nf.CodigoVerificacao;
        resumo.Situacao = std::to_string(nf.Situacao);
        resumo.NomeArq = nota->NomeArq;
      });
    }
  });
}

void TVORuNFSeProviderConam::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    doc.LoadFromXml(Response.ArquivoRetorno);
    TVORuXmlNode* raiz = doc.Root();
    // Success comes from the reply's "Sucesso" element, not from the error count, and the messages
    // are read only when it is false.
    Response.Sucesso = dfe::ObterConteudoDoNo(Filho(raiz, "Sucesso"), dfe::TVORuTipoCampo::tcBool).AsBoolean();
    if (!Response.Sucesso) {
      LerMensagensRetorno(raiz, Response, "Messages", "Message");
      return;
    }
    const TVORuXmlNode* lista = Filho(raiz, "Lista_Notas");
    const auto notas = lista ? lista->Childrens().FindAllAnyNs("Nota") : std::vector<dfe::TVORuXmlNode*>{};
    // An absent "Lista_Notas" and an empty one both give X203.
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // Only the first note's link is taken.
    Response.Link = Texto(notas.front(), "LinkImpressao");
  });
}

void TVORuNFSeProviderConam::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  // The cancellation protocol is read from the same "PrtCSerRps" element as the situation consult.
  LerRetorno(Response, [&](const TVORuXmlNode* raiz) { Response.Protocolo = Texto(raiz, "PrtCSerRps"); });
}

// ---- Codes ---------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderConam::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  // Writes the code at t's index; StrToSituacaoLoteRps and SituacaoLoteRpsToDescr below use the
  // same tables.
  return dfe::EnumeradoToTexto(t, kTextosSituacaoConam, kValoresSituacaoConam);
}
TSituacaoLoteRps TVORuNFSeProviderConam::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoConam, kValoresSituacaoConam);
}
std::string TVORuNFSeProviderConam::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoConam, kValoresSituacaoConam);
}

}  // namespace nfse
