/*
 * Talks to a SOAP 1.1 service with one action, "Nfse.Execute", whose operation number picks the
 * work: 1 receives a batch, 2 cancels, 3 consults a batch and 4 consults a note. Each body carries
 * the user, an MD5 of the password and the escaped request XML. Requests are "NFSE" documents
 * whose "IDENTIFICACAO" header holds the issuer's municipal registration. Replies are cleaned and
 * parsed through LerRetornoXml, and their "INCONSISTENCIA" entries become errors; both consults
 * share LerNotas, which loads each returned "NOTA" into the note matched by its "COD".
 */
#include "nfse/providers/proprios/AssessorPublico.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/AssessorPublicoGerarXml.h"
#include "nfse/providers/proprios/AssessorPublicoLerXml.h"
#include "platform/Codepage.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Escapar;

// The one operation, its number naming the service.
template <int Operacao>
std::string Corpo(TPedidoHttp& p) {
  // The request XML goes in as escaped text inside "Webxml", not as child elements; the reply's
  // cleaning decodes the entities back.
  return "<nfse:Nfse.Execute><nfse:Operacao>" + std::to_string(Operacao) + "</nfse:Operacao><nfse:Usuario>" +
         Escapar(p.Emitente.WSUser) + "</nfse:Usuario><nfse:Senha>" + HashSenhaAssessorPublico(p.Emitente.WSSenha) +
         "</nfse:Senha><nfse:Webxml>" + EscaparTextoXml(p.Mensagem) + "</nfse:Webxml></nfse:Nfse.Execute>";
}

// One instantiation per operation gives MontarCorpo a plain function pointer, which could not
// carry the number any other way.
template <int Operacao>
TServicoNFSe ServicoAssessorPublico() {
  return {.Acao = "nfseaction/ANFSE.Execute", .Namespaces = {"xmlns:nfse=\"nfse\""}, .MontarCorpo = &Corpo<Operacao>};
}

// Entities are decoded before the declaration is removed, so a declaration that arrived escaped is
// removed as well.
const TDialetoWebNFSe kWebAssessorPublico{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoAssessorPublico<1>()},
                 {TMetodo::tmCancelarNFSe, ServicoAssessorPublico<2>()},
                 {TMetodo::tmConsultarLote, ServicoAssessorPublico<3>()},
                 {TMetodo::tmConsultarNFSe, ServicoAssessorPublico<4>()}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarQuebrasDeLinha},
};

// Batches go out asynchronously with a login instead of a client certificate; the batch consult
// uses the batch number, and schemas are not validated.
const TConfiguracaoDialetoNFSe kConfiguracaoAssessorPublico{
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarLote = true,
                                                .ConsultarNfse = true,
                                                .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true},
    .QuebradeLinha = std::string("\r\n"),
    .Autenticacao = TVORuNFSeAutenticacao{.RequerLogin = true},
    .UsarNumLoteConsLote = true,
    .ValidarSchemas = false,
};

}  // namespace

// The password is converted to Windows-1252 before hashing, so accented characters hash as single
// bytes; changing the conversion changes the hash that is sent.
std::string HashSenhaAssessorPublico(const std::string& ASenha) {
  return platform::Md5Hex(platform::Utf8ToCp1252(ASenha));
}

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderAssessorPublico::ConfiguracaoDialeto() const {
  return &kConfiguracaoAssessorPublico;
}
const TDialetoWebNFSe* TVORuNFSeProviderAssessorPublico::DialetoWeb() const { return &kWebAssessorPublico; }

// The consults and the cancellation use this header; issuing builds its own, which adds competence
// and version.
std::string TVORuNFSeProviderAssessorPublico::Identificacao(const std::string& AConteudo) const {
  return "<NFSE><IDENTIFICACAO><INSCRICAO>" + Escapar(Owner().Configuracoes().Geral().Emitente.InscMun) +
         "</INSCRICAO>" + AConteudo + "</IDENTIFICACAO></NFSE>";
}

// ---- Issuing ---------------------------------------------------------------------------------------

std::string TVORuNFSeProviderAssessorPublico::AjustarTagRps(const std::string& AXml) {
  return campos::ElementoRefeito(AXml, "NOTA");
}

void TVORuNFSeProviderAssessorPublico::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response,
                                                           TNFSeParamsResponse& Params) {
  // The competence of the batch: month and year of the first RPS's date ("dd/mm/yyyy").
  std::string data = limpeza::ExtrairConteudoElemento(Params.Xml, "DATAEMISSAO");
  // The extractor returns the whole input when the element is missing, and that case counts as no
  // date.
  if (data == Params.Xml) data.clear();
  // The month is characters 4–5 and the year 7–10; a text shorter than 5 or 10 characters leaves
  // the month or year empty. The notes are inserted unescaped.
  const std::string mes = data.size() >= 5 ? data.substr(3, 2) : std::string();
  const std::string ano = data.size() >= 10 ? data.substr(6, 4) : std::string();
  Response.ArquivoEnvio = "<NFSE><IDENTIFICACAO><MESCOMP>" + Escapar(mes) + "</MESCOMP><ANOCOMP>" + Escapar(ano) +
                          "</ANOCOMP><INSCRICAO>" + Escapar(Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "</INSCRICAO><VERSAO>1.00</VERSAO></IDENTIFICACAO><NOTAS>" + Params.Xml +
                          "</NOTAS></NFSE>";
}

void TVORuNFSeProviderAssessorPublico::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem");
    // The raw reply is searched, so an inconsistency anywhere makes errors be read from
    // "Mensagem", or else the root, and no protocol is taken; otherwise the text of "Mensagem" is
    // the protocol.
    if (Response.ArquivoRetorno.find("<INCONSISTENCIA>") != std::string::npos)
      LerMensagensRetorno(mensagem ? mensagem : raiz, Response, "NFSE", "INCONSISTENCIA");
    else
      Response.Protocolo = Texto(raiz, "Mensagem");
  });
}

// ---- Consults ----------------------------------------------------------------------------------------

void TVORuNFSeProviderAssessorPublico::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Identificacao("<LOTE>" + Escapar(Response.NumeroLote) + "</LOTE>");
}

void TVORuNFSeProviderAssessorPublico::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // At most one error is reported, because the note number is checked only once the batch is
  // present.
  if (c.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  else if (c.NumeroIniNFSe.empty()) Response.Erros.NovoCodigo("X108");
  if (Response.Erros.Count() > 0) return;
  // Sets operation 4 explicitly for this consult.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = Identificacao("<LOTE>" + Escapar(c.NumeroLote) + "</LOTE><SEQUENCIA>" +
                                        Escapar(c.NumeroIniNFSe) + "</SEQUENCIA>");
}

void TVORuNFSeProviderAssessorPublico::LerNotas(TNFSeWebserviceResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem");
    // A reply without "Mensagem", or without any "NOTA" under its "NFSE", ends with X203.
    // Inconsistencies are read before the note check, so they stay beside X203.
    if (!mensagem) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    LerMensagensRetorno(mensagem, Response, "NFSE", "INCONSISTENCIA");
    const dfe::TVORuXmlNode* lista = Filho(mensagem, "NFSE");
    const auto notas = lista ? lista->Childrens().FindAllAnyNs("NOTA") : dfe::TVORuXmlNodeArray{};
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // Positions count from 1, in reply order.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      LerNotaDoRetorno(Response, {Texto(no, "COD"), {}, ++posicao}, [&] {
        // Each note is matched by its "COD" among the loaded notes, and only a note that
        // CarregarXmlNfse returns is saved.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Texto(no, "COD")), no->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderAssessorPublico::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderAssessorPublico::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderAssessorPublico::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The checks run in this order: RPS number, batch, reason, and only the first missing one is
  // reported. The RPS number goes into "SEQUENCIA", the element the consult by number fills with
  // the note number.
  if (c.NumeroRps == 0) Response.Erros.NovoCodigo("X102");
  else if (c.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio =
      Identificacao("<LOTE>" + Escapar(c.NumeroLote) + "</LOTE><SEQUENCIA>" + std::to_string(c.NumeroRps) +
                    "</SEQUENCIA><OBSERVACAO>" + Escapar(c.MotCancelamento) + "</OBSERVACAO>");
}

void TVORuNFSeProviderAssessorPublico::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    dfe::TVORuXmlNode* mensagem = Filho(raiz, "Mensagem");
    // Only inconsistencies are read; a reply with no "NFSE" list adds no error.
    if (dfe::TVORuXmlNode* lista = Filho(mensagem ? mensagem : raiz, "NFSE"))
      LerMensagensRetorno(lista, Response, {}, "INCONSISTENCIA");
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderAssessorPublico::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode,
                                                           TNFSeWebserviceResponse& Response,
                                                           const std::string& AListTag,
                                                           const std::string& AMessageTag) {
  // An empty list tag, or a list that is not found, reads the messages directly under RootNode.
  // Each message gives one error with only a description, taken from "ERRO", and no code.
  const dfe::TVORuXmlNode* lista = AListTag.empty() ? nullptr : Filho(RootNode, AListTag);
  if (!lista) lista = RootNode;
  for (const dfe::TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag))
    Response.Erros.New().Descricao = Texto(m, "ERRO");
}

}  // namespace nfse
