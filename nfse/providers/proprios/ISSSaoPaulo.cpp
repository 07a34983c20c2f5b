/*
 * Builds each request of the São Paulo municipal layout as a string and reads its replies, with a
 * static dialect table naming the SOAP 1.1 operation, the reply path and the clean-ups for each
 * method. Each Preparar method checks its inputs, records an error code and returns early on the
 * first missing one, or else fills Response.ArquivoEnvio with the root, a Cabecalho holding the
 * sender and the operation's fields, and any Detalhe. Every reply goes through
 * LerCabecalhoRetorno, which loads the cleaned text and fills errors, alerts, Sucesso and Situacao
 * before each TratarRetorno reads its own parts. ConsultaNFSe wraps the framework's consult in a
 * paging loop and shares FNumerosLidos, FNovasNaPagina and FPaginaSeguinte with LerListaNotas.
 */
#include "nfse/providers/proprios/ISSSaoPaulo.h"

#include <cstdio>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/XmlTipos.h"
#include "dfe/core/pcnAuxiliar.h"
#include "dfe/core/pcnLeitor.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/EntidadesXml.h"
#include "nfse/framework/LeitorNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposFixos.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/ISSSaoPauloGerarXml.h"
#include "nfse/providers/proprios/ISSSaoPauloLerXml.h"
#include "platform/Codepage.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::BrancosADireita;
using campos::Centavos;
using campos::SimNaoRetido;
using campos::ZerosAEsquerda;

using campos::Filho;
using campos::Texto;

// A std::string copy so that actions and namespace attributes can be built with "+". It is defined
// above kWebISSSaoPaulo, and namespace-scope objects in one file are initialised in order of
// definition, so it is already built when ServicoISSSaoPaulo reads it for that table.
const std::string kNsISSSaoPaulo(kNameSpaceSaoPaulo);

// One operation of the service: the message (and the schema version as the
// header) as escaped text inside the request element.
TServicoNFSe ServicoISSSaoPaulo(const std::string& AElemento, const std::string& AAcao, const std::string& ARetorno) {
  // The action for "envioLoteRPS" is the namespace followed by "/ws/envioLoteRPS". The request
  // elements carry the "nfe" prefix that Namespaces declares, and CaminhoResposta leads from
  // "RetornoXML" to the operation's own reply element.
  return {.Acao = kNsISSSaoPaulo + "/ws/" + AAcao,
          .Corpo = "<nfe:" + AElemento + "><nfe:VersaoSchema>{cabecalho}</nfe:VersaoSchema><nfe:MensagemXML>{dados}"
                   "</nfe:MensagemXML></nfe:" + AElemento + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"RetornoXML", ARetorno},
          .Namespaces = {"xmlns:nfe=\"" + kNsISSSaoPaulo + "\""},
          .CabecalhoSoap = {}};
}

// The reply document comes as escaped text: its entities are decoded and
// its own XML declaration dropped, so that it is part of the reply's XML.
// The text of a CDATA section stays as written.
std::string DecodificarRetorno(std::string_view texto) {
  return entidades::ForaDosTextosCDATA(texto, &dfe::DecodificarTextoXML);
}
// Listed after DecodificarRetorno in Limpezas, so it sees the inner declaration as real markup
// rather than as escaped text.
std::string SemDeclaracao(std::string_view texto) { return limpeza::RemoverDeclaracaoXml(texto); }

// The by-RPS and by-number consults share the "consultaNFe" operation, and the test batch reads
// the same reply element as a real batch, so their replies can share one reader.
const TDialetoWebNFSe kWebISSSaoPaulo{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos =
        {
            {TMetodo::tmRecepcionar, ServicoISSSaoPaulo("EnvioLoteRPSRequest", "envioLoteRPS", "RetornoEnvioLoteRPS")},
            {TMetodo::tmGerar, ServicoISSSaoPaulo("EnvioRPSRequest", "envioRPS", "RetornoEnvioRPS")},
            {TMetodo::tmTeste, ServicoISSSaoPaulo("TesteEnvioLoteRPSRequest", "testeenvio", "RetornoEnvioLoteRPS")},
            {TMetodo::tmConsultarSituacao,
             ServicoISSSaoPaulo("ConsultaInformacoesLoteRequest", "consultaInformacoesLote", "RetornoInformacoesLote")},
            {TMetodo::tmConsultarLote, ServicoISSSaoPaulo("ConsultaLoteRequest", "consultaLote", "RetornoConsulta")},
            {TMetodo::tmConsultarNFSePorRps, ServicoISSSaoPaulo("ConsultaNFeRequest", "consultaNFe", "RetornoConsulta")},
            {TMetodo::tmConsultarNFSe, ServicoISSSaoPaulo("ConsultaNFeRequest", "consultaNFe", "RetornoConsulta")},
            {TMetodo::tmConsultarNFSeServicoPrestado,
             ServicoISSSaoPaulo("ConsultaNFeEmitidasRequest", "consultaNFeEmitidas", "RetornoConsulta")},
            {TMetodo::tmConsultarNFSeServicoTomado,
             ServicoISSSaoPaulo("ConsultaNFeRecebidasRequest", "consultaNFeRecebidas", "RetornoConsulta")},
            {TMetodo::tmCancelarNFSe,
             ServicoISSSaoPaulo("CancelamentoNFeRequest", "cancelamentoNFe", "RetornoCancelamentoNFe")},
        },
    .Limpezas = {&DecodificarRetorno, &SemDeclaracao},
};

// The asynchronous batch is the default mode; every service named in the table above is marked as
// offered, and no schema or identifier is given.
const TConfiguracaoDialetoNFSe kConfiguracaoISSSaoPaulo{
    .NameSpace = kNsISSSaoPaulo,
    .Schema = std::string(kSchemaNaoOferecido),
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .EnviarUnitario = true,
                                                .ConsultarSituacao = true,
                                                .ConsultarLote = true,
                                                .ConsultarRps = true,
                                                .ConsultarNfse = true,
                                                .ConsultarServicoPrestado = true,
                                                .ConsultarServicoTomado = true,
                                                .CancelarNfse = true,
                                                .TestarEnvio = true},
};

// The start tag of a request's root with the message's namespace.
std::string RaizISSSaoPaulo(const std::string& ANome, const TDocElement& AElemento) {
  // The element is closed by the caller. For "PedidoConsultaLote" with xmlns "N" this gives
  // <PedidoConsultaLote xmlns="N">; with an empty xmlns it gives plain <PedidoConsultaLote>.
  return "<" + ANome + (AElemento.xmlns.empty() ? std::string() : " xmlns=\"" + AElemento.xmlns + "\"") + ">";
}

// Only these two methods send the period request and make ConsultaNFSe go on to further pages.
bool ConsultaPorPeriodo(TMetodo AMetodo) {
  return AMetodo == TMetodo::tmConsultarNFSeServicoTomado || AMetodo == TMetodo::tmConsultarNFSeServicoPrestado;
}

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSSaoPaulo::ConfiguracaoDialeto() const { return &kConfiguracaoISSSaoPaulo; }
const TDialetoWebNFSe* TVORuNFSeProviderISSSaoPaulo::DialetoWeb() const { return &kWebISSSaoPaulo; }

// The base configuration runs first, so the values set below override its defaults.
void TVORuNFSeProviderISSSaoPaulo::Configuracao() {
  TVORuNFSeProviderProprio::Configuracao();
  // TNFSeW_ISSSaoPaulo::GerarXml puts this text in place of line breaks in Discriminacao, which
  // keeps them through the CR/LF removal in PrepararEmitir.
  ConfigGeral().QuebradeLinha = "|";

  TConfigAssinar& a = ConfigAssinar();
  a.LoteRps = a.ConsultarSituacao = a.ConsultarLote = a.ConsultarNFSeRps = a.ConsultarNFSe = true;
  a.ConsultarNFSeServicoPrestado = a.ConsultarNFSeServicoTomado = a.CancelarNFSe = a.LoteGerarNFSe = true;
  a.IncluirURI = false;
  a.AssinaturaAdicional = true;

  TConfigMsgDados& m = ConfigMsgDados();
  m.UsarNumLoteConsLote = true;
  m.GerarNSLoteRps = true;
  m.DadosCabecalho = "1";
  // Matches the <RPS> elements that PrepararEmitir wraps around each written RPS.
  m.LoteRps.InfElemento = "RPS";
  m.LoteRps.DocElemento = "PedidoEnvioLoteRPS";
  m.GerarNFSe.DocElemento = "PedidoEnvioRPS";
  m.ConsultarSituacao.DocElemento = "PedidoInformacoesLote";
  m.ConsultarLote.DocElemento = "PedidoConsultaLote";
  m.ConsultarNFSeRps.DocElemento = "PedidoConsultaNFe";
  m.ConsultarNFSe.DocElemento = "PedidoConsultaNFe";
  // Both period kinds send the same document and differ only in the operation the dialect table
  // picks.
  m.ConsultarNFSeServicoPrestado.DocElemento = "PedidoConsultaNFePeriodo";
  m.ConsultarNFSeServicoTomado.DocElemento = "PedidoConsultaNFePeriodo";
  m.CancelarNFSe.DocElemento = "PedidoCancelamentoNFe";

  TConfigSchemas& s = ConfigSchemas();
  // The test operation sends a whole batch, so it is checked against the batch schema.
  s.Recepcionar = s.Teste = "PedidoEnvioLoteRPS_v01.xsd";
  s.GerarNFSe = "PedidoEnvioRPS_v01.xsd";
  s.ConsultarSituacao = "PedidoInformacoesLote_v01.xsd";
  s.ConsultarLote = "PedidoConsultaLote_v01.xsd";
  s.ConsultarNFSeRps = s.ConsultarNFSe = "PedidoConsultaNFe_v01.xsd";
  s.ConsultarNFSeServicoPrestado = s.ConsultarNFSeServicoTomado = "PedidoConsultaNFePeriodo_v01.xsd";
  s.CancelarNFSe = "PedidoCancelamentoNFe_v01.xsd";
}

// ---- Requests ----------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSSaoPaulo::Remetente() const {
  // Uses the company's own CNPJ; TagCpfCnpjSaoPaulo writes <CNPJ> for 14 digits and <CPF>
  // otherwise.
  return "<CPFCNPJRemetente>" + TagCpfCnpjSaoPaulo(Owner().Configuracoes().Geral().Emitente.CNPJ) + "</CPFCNPJRemetente>";
}

std::string TVORuNFSeProviderISSSaoPaulo::Cabecalho(const std::string& AConteudo) const {
  // The empty xmlns takes the header and its children out of the default namespace the root
  // declares; Versao "1" matches DadosCabecalho.
  return "<Cabecalho xmlns=\"\" Versao=\"1\">" + Remetente() + AConteudo + "</Cabecalho>";
}

// Picks the method from tpConsulta. Taken and provided services both send the period request with
// CNPJTomador as the document. A period consult without a starting number becomes a consult of
// provided services for the company itself. Every other case needs NumeroIniNFSe and asks for that
// one note.
void TVORuNFSeProviderISSSaoPaulo::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  switch (c.tpConsulta) {
    case TtpConsulta::tcServicoTomado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado;
      PrepararPeriodo(Response, c.CNPJTomador);
      return;
    case TtpConsulta::tcServicoPrestado:
      Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
      PrepararPeriodo(Response, c.CNPJTomador);
      return;
    case TtpConsulta::tcPorPeriodo:
      // The notes the company issued in a period: the service's consult of
      // issued notes, with the company as the document consulted.
      if (c.NumeroIniNFSe.empty()) {
        const std::string& cnpj = Owner().Configuracoes().Geral().Emitente.CNPJ;
        // A CNPJ with no digits records X130 and leaves ArquivoEnvio unset, so no request is
        // built.
        if (util::Digitos(cnpj).empty()) {
          Response.Erros.NovoCodigo("X130");
          return;
        }
        // ConsultaNFSe puts the saved tcPorPeriodo back before each further page, so every page
        // comes through this branch again and is rewritten to tcServicoPrestado the same way.
        c.tpConsulta = TtpConsulta::tcServicoPrestado;
        Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado;
        PrepararPeriodo(Response, cnpj);
        return;
      }
      break;
    default: break;
  }
  // Reached for by-number consults and for period consults that carry a starting number.
  if (c.NumeroIniNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSe;
  // The key is the municipal registration reduced to digits plus the escaped NFS-e number.
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoConsultaNFe", ConfigMsgDados().ConsultarNFSe) + Cabecalho({}) +
                          "<Detalhe xmlns=\"\"><ChaveNFe><InscricaoPrestador>" +
                          util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "</InscricaoPrestador><NumeroNFe>" + mensagem::Escapar(c.NumeroIniNFSe) +
                          "</NumeroNFe></ChaveNFe></Detalhe></PedidoConsultaNFe>";
}

// Checks the document, then the start date, then the end date, and records only the first one that
// is missing; a date of 0 counts as missing. Dates are written as yyyy-mm-dd and the page as a
// decimal number, which ConsultaNFSe raises by one for each further page.
void TVORuNFSeProviderISSSaoPaulo::PrepararPeriodo(TNFSeConsultaNFSeResponse& Response, const std::string& ADocumento) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  if (ADocumento.empty()) {
    Response.Erros.NovoCodigo("X127");
    return;
  }
  if (c.DataInicial == 0) {
    Response.Erros.NovoCodigo("X115");
    return;
  }
  if (c.DataFinal == 0) {
    Response.Erros.NovoCodigo("X116");
    return;
  }
  // Both period kinds take the root's namespace from the ConsultarNFSe message settings.
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoConsultaNFePeriodo", ConfigMsgDados().ConsultarNFSe) +
                          Cabecalho("<CPFCNPJ>" + TagCpfCnpjSaoPaulo(ADocumento) + "</CPFCNPJ><dtInicio>" +
                                    platform::FormatDateTime("yyyy-mm-dd", c.DataInicial) + "</dtInicio><dtFim>" +
                                    platform::FormatDateTime("yyyy-mm-dd", c.DataFinal) + "</dtFim><NumeroPagina>" +
                                    std::to_string(c.Pagina) + "</NumeroPagina>") +
                          "</PedidoConsultaNFePeriodo>";
}

// The RPS number is checked before the series, so a request missing both records only X102.
void TVORuNFSeProviderISSSaoPaulo::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  if (Response.SerieRps.empty()) {
    Response.Erros.NovoCodigo("X103");
    return;
  }
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoConsultaNFe", ConfigMsgDados().ConsultarNFSeRps) + Cabecalho({}) +
                          "<Detalhe xmlns=\"\"><ChaveRPS><InscricaoPrestador>" +
                          util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "</InscricaoPrestador><SerieRPS>" + mensagem::Escapar(Response.SerieRps) +
                          "</SerieRPS><NumeroRPS>" + mensagem::Escapar(Response.NumeroRps) +
                          "</NumeroRPS></ChaveRPS></Detalhe></PedidoConsultaNFe>";
}

void TVORuNFSeProviderISSSaoPaulo::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  // The batch number goes inside the header, not in a Detalhe element.
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoConsultaLote", ConfigMsgDados().ConsultarLote) +
                          Cabecalho("<NumeroLote>" + mensagem::Escapar(Response.NumeroLote) + "</NumeroLote>") +
                          "</PedidoConsultaLote>";
}

void TVORuNFSeProviderISSSaoPaulo::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  // Besides the batch number, the header carries the registration reduced to digits.
  Response.ArquivoEnvio =
      RaizISSSaoPaulo("PedidoInformacoesLote", ConfigMsgDados().ConsultarSituacao) +
      Cabecalho("<NumeroLote>" + mensagem::Escapar(Response.NumeroLote) + "</NumeroLote><InscricaoPrestador>" +
                util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun) + "</InscricaoPrestador>") +
      "</PedidoInformacoesLote>";
}

// The cancellation signature is the hash of a fixed-width text: registration "1.234.567" and note
// "123" give "01234567000000000123". That text is converted to code page 1252 and hashed with
// SHA-1 into Base64.
void TVORuNFSeProviderISSSaoPaulo::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  const std::string& inscMun = Owner().Configuracoes().Geral().Emitente.InscMun;
  const std::string assinatura =
      Owner().SSL().CalcHash(platform::Utf8ToCp1252(TextoAssinaturaCancelamento(inscMun, c.NumeroNFSe)),
                             dfe::TSSLDgst::dgstSHA1, dfe::TSSLHashOutput::outBase64, true);
  // The note number is sent as digits only, matching the digits inside the signed text.
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoCancelamentoNFe", ConfigMsgDados().CancelarNFSe) +
                          Cabecalho("<transacao>false</transacao>") +
                          "<Detalhe xmlns=\"\"><ChaveNFe><InscricaoPrestador>" + util::Digitos(inscMun) +
                          "</InscricaoPrestador><NumeroNFe>" + util::Digitos(c.NumeroNFSe) +
                          "</NumeroNFe></ChaveNFe><AssinaturaCancelamento>" + assinatura +
                          "</AssinaturaCancelamento></Detalhe></PedidoCancelamentoNFe>";
}

// ---- Issuing ---------------------------------------------------------------------------------------------

void TVORuNFSeProviderISSSaoPaulo::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // All three entry checks run before the single return, so one call can record the sync-mode,
  // empty-list and over-MaxRps errors together.
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int quantidade = notas.Count();
  if (Response.ModoEnvio == TmodoEnvio::meLoteSincrono) Response.Erros.NovoCodigo("X001");
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  if (quantidade > Response.MaxRps) Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade));
  if (Response.Erros.Count() > 0) return;

  platform::TDateTime inicio = 0, fim = 0;
  double servicos = 0, deducoes = 0;
  std::string lista;
  for (int i = 0; i < quantidade; ++i) {
    TNotaFiscal& nota = notas.Items(i);
    // Must come before FragmentoRps: GerarXml writes the signature stored here as the first
    // element of the RPS.
    CalcularAssinaturaRps(nota);
    // The RPS carries no XML signature of its own: the request is signed whole.
    const std::string fragmento = FragmentoRps(nota, false, {}, IdAttrAssinatura());
    const TNFSe& n = nota.NFSe();
    // The first note seeds both bounds; dates 10, 5 and 12 end with inicio 5 and fim 12 for the
    // header's dtInicio and dtFim.
    if (i == 0 || n.DataEmissao < inicio) inicio = n.DataEmissao;
    if (i == 0 || n.DataEmissao > fim) fim = n.DataEmissao;
    servicos += n.Servico.Valores.ValorServicos;
    deducoes += n.Servico.Valores.ValorDeducoes;
    // Only the content of the written RPS is kept and rewrapped with an empty xmlns, so its fields
    // sit outside the root's namespace like the header's.
    lista += "<RPS xmlns=\"\">" + limpeza::ExtrairConteudoElemento(fragmento, "RPS") + "</RPS>";
  }
  // Removes every CR and LF in the list, including those inside text; line breaks in Discriminacao
  // were already replaced by QuebradeLinha.
  lista = platform::ReplaceAll(platform::ReplaceAll(lista, "\r", ""), "\n", "");

  // The single-RPS request has a header with only the sender, and no period or totals.
  if (Response.ModoEnvio == TmodoEnvio::meUnitario) {
    Response.ArquivoEnvio =
        RaizISSSaoPaulo("PedidoEnvioRPS", ConfigMsgDados().GerarNFSe) + Cabecalho({}) + lista + "</PedidoEnvioRPS>";
    return;
  }
  // The batch header carries the list's transaction flag, the period of the issue dates, the RPS
  // count and the two totals summed in the loop.
  const std::string cabecalho =
      Cabecalho(std::string("<transacao>") + (notas.Transacao ? "true" : "false") + "</transacao><dtInicio>" +
                platform::FormatDateTime("yyyy-mm-dd", inicio) + "</dtInicio><dtFim>" +
                platform::FormatDateTime("yyyy-mm-dd", fim) + "</dtFim><QtdRPS>" + std::to_string(quantidade) +
                "</QtdRPS><ValorTotalServicos>" + campos::ValorCabecalho(servicos) + "</ValorTotalServicos><ValorTotalDeducoes>" +
                campos::ValorCabecalho(deducoes) + "</ValorTotalDeducoes>");
  Response.ArquivoEnvio = RaizISSSaoPaulo("PedidoEnvioLoteRPS", ConfigMsgDados().LoteRps) + cabecalho + lista +
                          "</PedidoEnvioLoteRPS>";
}

// Each part is read only when its group is present; a reply without ChaveNFeRPS leaves the RPS and
// note fields as they were.
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const dfe::TVORuXmlNode* raiz = LerCabecalhoRetorno(doc, Response);
    if (const dfe::TVORuXmlNode* lote = campos::Caminho(raiz, {"Cabecalho", "InformacoesLote"}))
      Response.NumeroLote = Texto(lote, "NumeroLote");
    const dfe::TVORuXmlNode* chave = Filho(raiz, "ChaveNFeRPS");
    if (!chave) return;
    if (const dfe::TVORuXmlNode* rps = Filho(chave, "ChaveRPS")) {
      Response.SerieRps = Texto(rps, "SerieRPS");
      Response.NumeroRps = Texto(rps, "NumeroRPS");
    }
    if (const dfe::TVORuXmlNode* nfe = Filho(chave, "ChaveNFe")) {
      Response.NumeroNota = Texto(nfe, "NumeroNFe");
      Response.CodigoVerificacao = Texto(nfe, "CodigoVerificacao");
    }
  });
}

// ---- Signature texts ----------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSSaoPaulo::TextoAssinaturaRps(const TNFSe& n) const {
  // Fields are appended in a fixed order. The taxation code is added only for types other than
  // Simples Nacional and retained in the municipality. Service item "7.02" becomes "00702". An
  // intermediary counts only with 11 or 14 digits: CPF "123.456.789-09" adds "1", then
  // "00012345678909", then its retention flag.
  std::string t = campos::InicioAssinaturaRps(n, 8);
  if (n.TipoTributacaoRPS != TTipoTributacaoRPS::ttSimplesNacional &&
      n.TipoTributacaoRPS != TTipoTributacaoRPS::ttRetidonoMun)
    t += TipoTributacaoRPSToStr(n.TipoTributacaoRPS);
  t += campos::SituacaoEValoresAssinaturaRps(n);
  t += ZerosAEsquerda(util::Digitos(n.Servico.ItemListaServico), 5);
  t += campos::TipoEDocumento(util::Digitos(n.Tomador.IdentificacaoTomador.CpfCnpj));
  const std::string intermediario = util::Digitos(n.Intermediario.Identificacao.CpfCnpj);
  if (intermediario.size() == 11 || intermediario.size() == 14) {
    t += intermediario.size() == 11 ? "1" : "2";
    t += ZerosAEsquerda(intermediario, 14);
    t += SimNaoRetido(n.Intermediario.IssRetido);
  }
  return t;
}

std::string TVORuNFSeProviderISSSaoPaulo::TextoAssinaturaCancelamento(const std::string& AInscMun,
                                                                      const std::string& ANumeroNFSe) {
  return ZerosAEsquerda(util::Digitos(AInscMun), 8) + ZerosAEsquerda(util::Digitos(ANumeroNFSe), 12);
}

void TVORuNFSeProviderISSSaoPaulo::CalcularAssinaturaRps(TNotaFiscal& ANota) {
  // Stores the signature on the note itself, from where GerarXml writes it into the RPS.
  ANota.NFSe().Assinatura = campos::AssinaturaRps(Owner().SSL(), TextoAssinaturaRps(ANota.NFSe()));
}

// ---- Consults of notes, page after page -----------------------------------------------------------

void TVORuNFSeProviderISSSaoPaulo::ConsultaNFSe() {
  // Saves the starting page and the consult type, clears the paging state and runs the framework's
  // consult once. For the two period methods it then asks further pages while the last reply
  // succeeded and brought NFS-e numbers not read before. At the end the caller's page number is
  // put back.
  TNFSeConsultaNFSeResponse& R = ConsultaNFSeResponse();
  const int primeira = R.InfConsultaNFSe.Pagina;
  const TtpConsulta tipo = R.InfConsultaNFSe.tpConsulta;
  FNumerosLidos.clear();
  FNovasNaPagina = 0;
  FPaginaSeguinte = false;
  TVORuNFSeProvider::ConsultaNFSe();
  if (!ConsultaPorPeriodo(R.Metodo)) return;

  // The template clears the rows before each page: the alerts of the pages
  // read are kept and put back.
  std::vector<TNFSeEventoCollectionItem> alertas;
  // paginas counts pages already read, starting with the first, so kMaxPaginas 500 allows at most
  // 500 pages in all.
  for (int paginas = 1; R.Sucesso && FNovasNaPagina > 0 && paginas < kMaxPaginas; ++paginas) {
    // Copies the current alerts, which already include the earlier pages' alerts put back after
    // the previous round.
    for (int i = 0; i < R.Alertas.Count(); ++i) alertas.push_back(R.Alertas.Items(i));
    ++R.InfConsultaNFSe.Pagina;
    R.InfConsultaNFSe.tpConsulta = tipo;  // the template rewrote it from the method
    FNovasNaPagina = 0;
    // Tells LerListaNotas that an empty page is the end of the list, not error X203.
    FPaginaSeguinte = true;
    TVORuNFSeProvider::ConsultaNFSe();
    // Inserting at positions 0, 1, … puts the earlier pages' alerts ahead of the new page's, in
    // their original order.
    for (std::size_t i = 0; i < alertas.size(); ++i)
      R.Alertas.Insert(static_cast<int>(i), std::make_unique<TNFSeEventoCollectionItem>(alertas[i]));
    alertas.clear();
  }
  FPaginaSeguinte = false;
  // Leaves the consult's page as the caller set it; FPaginaSeguinte is cleared so a later
  // consult's first page treats an empty reply as an error.
  R.InfConsultaNFSe.Pagina = primeira;
}

// ---- Replies --------------------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSSaoPaulo::ObterNumeroNFSe(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* chave = Filho(ANo, "ChaveNFe");
  // Texto is called only after the group and the number element are both found; otherwise an empty
  // string is returned.
  return chave && Filho(chave, "NumeroNFe") ? Texto(chave, "NumeroNFe") : std::string();
}

std::string TVORuNFSeProviderISSSaoPaulo::ObterNumeroRps(const dfe::TVORuXmlNode* ANo) {
  const dfe::TVORuXmlNode* chave = Filho(ANo, "ChaveRPS");
  return chave && Filho(chave, "NumeroRPS") ? Texto(chave, "NumeroRPS") : std::string();
}

// Error rows come from the root's children named AListTag, alert rows from children "Alerta" that
// have a non-empty description. A message with an RPS key gets a correction such as "Numero/Série
// Rps: 15/A".
void TVORuNFSeProviderISSSaoPaulo::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                       const std::string& AListTag, const std::string&) {
  auto preencher = [](TNFSeEventoCollectionItem& item, const dfe::TVORuXmlNode* no) {
    item.Codigo = Texto(no, "Codigo");
    item.Descricao = Texto(no, "Descricao");
    if (const dfe::TVORuXmlNode* rps = Filho(no, "ChaveRPS"))
      item.Correcao = "Numero/Série Rps: " + Texto(rps, "NumeroRPS") + "/" + Texto(rps, "SerieRPS");
  };
  for (const dfe::TVORuXmlNode* erro : RootNode->Childrens().FindAllAnyNs(AListTag)) preencher(Response.Erros.New(), erro);
  for (const dfe::TVORuXmlNode* alerta : RootNode->Childrens().FindAllAnyNs("Alerta"))
    if (!Texto(alerta, "Descricao").empty()) preencher(Response.Alertas.New(), alerta);
}

dfe::TVORuXmlNode* TVORuNFSeProviderISSSaoPaulo::LerCabecalhoRetorno(dfe::TVORuXmlDocument& ADoc,
                                                                     TNFSeWebserviceResponse& Response) {
  // Loads the reply after the dialect's clean-ups have turned it into plain XML. Sucesso depends
  // only on whether any "Erro" row was read; Situacao takes the text of Cabecalho/Sucesso, which
  // the situation conversions map.
  ADoc.LoadFromXml(Response.ArquivoRetorno);
  dfe::TVORuXmlNode* raiz = ADoc.Root();
  LerMensagensRetorno(raiz, Response, "Erro", {});
  Response.Sucesso = Response.Erros.Count() == 0;
  if (const dfe::TVORuXmlNode* cabecalho = Filho(raiz, "Cabecalho")) Response.Situacao = Texto(cabecalho, "Sucesso");
  return raiz;
}

void TVORuNFSeProviderISSSaoPaulo::LerListaNotas(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = LerCabecalhoRetorno(doc, Response);
    // Only note elements directly under the root are read.
    const auto notas = raiz->Childrens().FindAllAnyNs("NFe");
    if (notas.empty()) {
      // A further page without notes is the end of the list, not a fault.
      if (!FPaginaSeguinte) Response.Erros.NovoCodigo("X203");
      return;
    }
    // Each note's 1-based position in the reply is passed along with its numbers.
    int posicao = 0;
    for (dfe::TVORuXmlNode* no : notas) {
      const std::string numeroRps = ObterNumeroRps(no);
      const std::string numeroNFSe = ObterNumeroNFSe(no);
      // By RPS number, else by NFS-e number; an empty number finds no note, so
      // that notes returned without an RPS key stay notes of their own.
      LerNotaDoRetorno(Response, {numeroNFSe, numeroRps, ++posicao}, [&] {
        TNotaFiscal* nota = NotaDoRps(numeroRps);
        if (!nota) nota = NotaDoRps({}, numeroNFSe);
        // The XML is saved only when a note comes back from the load.
        nota = CarregarXmlNfse(nota, no->OuterXmlOferecido());
        if (nota) SalvarXmlNfse(*nota);
      });
      // Only NFS-e numbers not seen in this consult count as new, so a page that repeats earlier
      // notes ends the paging; an empty number counts once at most.
      if (FNumerosLidos.insert(numeroNFSe).second) ++FNovasNaPagina;
      // The note read, its part of the reply's document goes: a page of
      // thousands of notes keeps in memory only the notes still to read.
      no->ClearChildren();
    }
  });
}

// Every reply that lists notes, the batch consult included, is read by the same list reader.
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerListaNotas(Response);
}
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaNFSeServicoPrestado(TNFSeConsultaNFSeResponse& Response) {
  LerListaNotas(Response);
}
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaNFSeServicoTomado(TNFSeConsultaNFSeResponse& Response) {
  LerListaNotas(Response);
}
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerListaNotas(Response);
}
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerListaNotas(Response);
}

// The description follows the situation text LerCabecalhoRetorno read: "true" gives the success
// description and "false" the error one. Nothing is filled without a Cabecalho.
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    const dfe::TVORuXmlNode* cabecalho = Filho(LerCabecalhoRetorno(doc, Response), "Cabecalho");
    if (!cabecalho) return;
    bool ok = false;
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
    if (const dfe::TVORuXmlNode* lote = Filho(cabecalho, "InformacoesLote")) Response.NumeroLote = Texto(lote, "NumeroLote");
  });
}

// A cancellation reply carries nothing besides the messages and situation read here.
void TVORuNFSeProviderISSSaoPaulo::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    LerCabecalhoRetorno(doc, Response);
  });
}

// ---- Conversions -------------------------------------------------------------------------------------------

namespace {
// These three arrays are parallel: the entry at each index of the texts and descriptions belongs
// to the situation at the same index.
constexpr std::string_view kTextosSituacaoISSSaoPaulo[] = {"true", "false"};
constexpr TSituacaoLoteRps kValoresSituacaoISSSaoPaulo[] = {TSituacaoLoteRps::sLoteProcessadoSucesso,
                                                 TSituacaoLoteRps::sLoteProcessadoErro};
constexpr std::string_view kDescricoesSituacaoISSSaoPaulo[] = {"Lote Processado com Sucesso", "Lote Processado com Erro"};
}  // namespace

std::string TVORuNFSeProviderISSSaoPaulo::SituacaoLoteRpsToStr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kTextosSituacaoISSSaoPaulo, kValoresSituacaoISSSaoPaulo);
}
TSituacaoLoteRps TVORuNFSeProviderISSSaoPaulo::StrToSituacaoLoteRps(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSituacaoISSSaoPaulo, kValoresSituacaoISSSaoPaulo);
}
std::string TVORuNFSeProviderISSSaoPaulo::SituacaoLoteRpsToDescr(TSituacaoLoteRps t) const {
  return dfe::EnumeradoToTexto(t, kDescricoesSituacaoISSSaoPaulo, kValoresSituacaoISSSaoPaulo);
}

}  // namespace nfse
