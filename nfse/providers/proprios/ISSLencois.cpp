/*
 * Runs issue and cancellation for this provider's own SOAP 1.2 layout. Two static tables set the
 * transport, the response clean-ups, the namespaces and the offered services. The client wraps
 * every message in one body shape carrying registration, password and escaped document. For an
 * issue, the writer's XML is sent as it is, and the returned Nota is loaded into the first note of
 * the list and saved. For a cancellation, the document is built here from InfCancelamento, and the
 * returned Nota is loaded into the note with that number.
 */
#include "nfse/providers/proprios/ISSLencois.h"

#include "dfe/core/Exceptions.h"
#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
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

// Only issue and cancellation have web services. The last clean-up strips the generation schema's
// default xmlns attribute from answer text.
const TDialetoWebNFSe kWebISSLencois{
    .Transporte = TTransporteNFSe::Soap12,
    .MimeType = "application/soap+xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, {}}, {TMetodo::tmCancelarNFSe, {}}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarEspacosEntreTags,
                 &limpeza::RetirarQuebrasDeLinha,
                 &limpeza::SubstituirTexto<" xmlns=\"NotaFiscal-Geracao.xsd\"", "">},
};

// Shared by the dialect's NameSpace, its tmGerar schema and the tmRecepcionar element entry, so
// changing it moves all three.
const std::string kNsGeracao = "NotaFiscal-Geracao.xsd";
// Used as the xmlns of the cancellation document that PrepararCancelaNFSe writes, and for its
// schema and element entries.
const std::string kNsCancelamento = "NotaFiscal-Cancelamento.xsd";

// Consults are switched off and only unitary sending and cancellation are offered. Login is
// required, and Enviar puts the emitter's InscMun and WSSenha into each body.
const TConfiguracaoDialetoNFSe kConfiguracaoISSLencois{
    .NameSpace = kNsGeracao,
    .Schema = "***",
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meUnitario,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .CancelarNfse = true},
    .Schemas = {{TMetodo::tmGerar, kNsGeracao}, {TMetodo::tmCancelarNFSe, kNsCancelamento}},
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .ConsultaNFSe = false,
    .Elementos = {{TMetodo::tmCancelarNFSe, TDocElement{kNsCancelamento, "", ""}},
                  {TMetodo::tmRecepcionar, TDocElement{kNsGeracao, "InfDeclaracaoPrestacaoServico", "Rps"}}},
};

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------

std::string TVORuNFSeWebserviceISSLencois::Enviar(const std::string& AOperacao, const std::string& ARegistro,
                                                  const std::string& AMSG) {
  // Keeps the unescaped message before it is embedded as text.
  FPMsgOrig = AMSG;
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  // The same value serves as the start of the SOAP action and as the namespace bound to the apl2
  // prefix.
  const std::string ns = Marcas("{NameSpace}");
  // For an issue this yields <apl2:GerarNotaFiscal> holding inscricaoMunicipal, validacao and xml.
  // The document is escaped so it travels as text content, not as child elements.
  const std::string corpo = "<apl2:" + AOperacao + ">" + ElementoTexto("apl2:" + ARegistro, e.InscMun) +
                            ElementoTexto("apl2:validacao", e.WSSenha) +
                            Elemento("apl2:xml", EscaparTextoXml(AMSG)) + "</apl2:" + AOperacao + ">";
  // The action is the namespace followed by the operation, and the answer is looked for in the
  // operation's name plus "Result", e.g. GerarNotaFiscalResult.
  return Executar(ns + AOperacao, corpo, {AOperacao + "Result"}, {"xmlns:apl2=\"" + ns + "\""});
}

std::string TVORuNFSeWebserviceISSLencois::GerarNFSe(const std::string&, const std::string& AMSG) {
  return Enviar("GerarNotaFiscal", "inscricaoMunicipal", AMSG);
}

std::string TVORuNFSeWebserviceISSLencois::Cancelar(const std::string&, const std::string& AMSG) {
  // The registration element is named inscricao here but inscricaoMunicipal for the issue.
  return Enviar("CancelarNotaFiscal", "inscricao", AMSG);
}

// ---- Provider ----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSLencois::ConfiguracaoDialeto() const { return &kConfiguracaoISSLencois; }
const TDialetoWebNFSe* TVORuNFSeProviderISSLencois::DialetoWeb() const { return &kWebISSLencois; }

// ---- Issuing ---------------------------------------------------------------------------------------

void TVORuNFSeProviderISSLencois::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // The writer's XML is sent unchanged.
  Response.ArquivoEnvio = Params.Xml;
}

void TVORuNFSeProviderISSLencois::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "Erros", "Erro");
    Response.Sucesso = Response.Erros.Count() == 0;
    // After any error, Retorno is not read, so nothing is loaded or saved.
    if (!Response.Sucesso) return;
    const dfe::TVORuXmlNode* retorno = Filho(raiz, "Retorno");
    if (!retorno) {
      Response.Erros.NovoCodigo("X201");
      return;
    }
    Response.Link = Texto(retorno, "url");
    const dfe::TVORuXmlNode* no = Filho(retorno, "Nota");
    if (!no) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TNotasFiscais& notas = Owner().NotasFiscais();
    // The returned note fills the first note of the list when there is one; otherwise
    // CarregarXmlNfse is given null.
    TNotaFiscal* nota = CarregarXmlNfse(notas.Count() > 0 ? &notas.Items(0) : nullptr, no->OuterXml());
    // A failed load copies nothing and adds no error here.
    if (!nota) return;
    const TNFSe& n = nota->NFSe();
    Response.CodigoVerificacao = n.CodigoVerificacao;
    Response.NumeroNota = n.Numero;
    Response.NumeroLote = n.NumeroLote;
    Response.Data = n.DataEmissao;
    Response.DataCanc = n.NfseCancelamento.DataHora;
    Response.NumeroRps = n.IdentificacaoRps.Numero;
    // The link from Retorno is put into the note before SalvarXmlNfse runs.
    nota->NFSe().Link = Response.Link;
    SalvarXmlNfse(*nota);
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderISSLencois::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The checks run in order and stop at the first missing item, so at most one of these codes is
  // added; a zero NumeroRps or a zero date counts as missing.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.NumeroRps == 0) Response.Erros.NovoCodigo("X102", " - PAS");
  else if (c.DataEmissaoNFSe == 0) Response.Erros.NovoCodigo("X122");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  else if (c.CodCancelamento.empty()) Response.Erros.NovoCodigo("X109");
  else if (c.CodVerificacao.empty()) Response.Erros.NovoCodigo("X117");
  // Errors already in Response, not only those added just above, also stop the document from being
  // built.
  if (Response.Erros.Count() > 0) return;
  // PASNF carries the RPS number and the note's emission date formatted year-month-day, e.g. RPS
  // 15 gives <Numero>15</Numero>; the registration is trimmed.
  Response.ArquivoEnvio =
      "<Nota xmlns=\"" + kNsCancelamento + "\"><Versao>1.1</Versao>" +
      ElementoTexto("InscricaoMunicipal", platform::Trim(Owner().Configuracoes().Geral().Emitente.InscMun)) +
      Elemento("PASNF", Elemento("Numero", std::to_string(c.NumeroRps)) +
                            Elemento("Data", platform::FormatDateTime("yyyy-mm-dd", c.DataEmissaoNFSe))) +
      ElementoTexto("NotaNumero", c.NumeroNFSe) + ElementoTexto("CodigoValidacao", c.CodVerificacao) +
      ElementoTexto("DescricaoCancelamento", c.MotCancelamento) +
      ElementoTexto("CodigoCancelamento", c.CodCancelamento) + "</Nota>";
}

void TVORuNFSeProviderISSLencois::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "Erros", "Erro");
    Response.Sucesso = Response.Erros.Count() == 0;
    // Unlike the issue answer, Retorno and Nota are read even after errors were found.
    const dfe::TVORuXmlNode* retorno = Filho(raiz, "Retorno");
    if (!retorno) {
      Response.Erros.NovoCodigo("X201");
      return;
    }
    Response.Link = Texto(retorno, "url");
    const dfe::TVORuXmlNode* no = Filho(retorno, "Nota");
    if (!no) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    Response.CodigoVerificacao = Texto(no, "CodigoValidacao");
    Response.NumeroNota = Texto(no, "Numero");
    Response.RetCancelamento.NumeroNota = Response.NumeroNota;
    // Dates come only from Cancelamento/PAS: DataGeracao fills both Data and DataCanc, and
    // DataProcessamento fills the cancellation's timestamp. A Cancelamento without PAS leaves
    // these fields and the texts unset and adds no error.
    if (const dfe::TVORuXmlNode* canc = Filho(no, "Cancelamento")) {
      if (const dfe::TVORuXmlNode* pas = Filho(canc, "PAS")) {
        Response.Data = campos::Data(pas, "DataGeracao");
        Response.DataCanc = Response.Data;
        Response.RetCancelamento.DataHora =
            dfe::ObterConteudoDoNo(Filho(pas, "DataProcessamento"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
        Response.RetCancelamento.Situacao = "Nota Cancelada";
        Response.RetCancelamento.MsgCanc = "NFS-e Cancelada com Sucesso";
        Response.RetCancelamento.Sucesso = "NFS-e Cancelada com Sucesso";
      }
    } else {
      // A Nota without Cancelamento adds this code, yet the note is still loaded below.
      Response.Erros.NovoCodigo("X209");
    }
    // The cancelled note goes into its note of the list (by its number), or
    // is added as a note of its own: another note of the list is never
    // overwritten, and a cancellation the service did is never reported as
    // failed for want of a note in the list.
    CarregarXmlNfse(NotaDoRps({}, Response.NumeroNota), no->OuterXml());
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderISSLencois::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                      const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  // Reads every child named AMessageTag in any namespace; when the list element is missing, the
  // root's own children are scanned.
  for (const dfe::TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = Texto(m, "Codigo");
    erro.Descricao = Texto(m, "Descricao");
    // A message without a Descricao uses the node's whole trimmed text.
    if (erro.Descricao.empty()) erro.Descricao = platform::Trim(m->Content());
    erro.Correcao = Texto(m, "AvisoTecnico");
  }
}

}  // namespace nfse
