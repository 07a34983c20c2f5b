/*
 * Drives RLZ's own layout. Two static tables describe the SOAP dialect and what the provider
 * offers, and the methods build the messages and read the replies. An issue joins the written RPS
 * into ArquivoEnvio, and the dialect embeds it as text inside "params" of the RPC operation. The
 * reply's "return" text goes through the listed cleanups before TratarRetornoEmitir reads it. The
 * monthly consult sends the year, the month and the company's credentials, then loads each
 * returned "nota" as a note. Both reply handlers first call LerMensagensRetorno with the "nota"
 * tag, so a note whose "codigo" is not "1" becomes an error before any field is read.
 */
#include "nfse/providers/proprios/RLZ.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/RLZGerarXml.h"
#include "nfse/providers/proprios/RLZLerXml.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// Used by both the SOAP action and the "urn" prefix declaration, so the two always name the same
// namespace.
const std::string kNsRLZ = "urn:server.issqn";

// The message as the escaped text of "params" in the RPC operation.
TServicoNFSe ServicoRLZ(const std::string& AOperacao) {
  // For "gravaNotaXML" the action is "urn:server.issqn#gravaNotaXML" and the body is
  // "<urn:gravaNotaXML><params>{dados}</params></urn:gravaNotaXML>". {dados} takes the message as
  // text, and the result is read from "return".
  return {.Acao = kNsRLZ + "#" + AOperacao,
          .Corpo = "<urn:" + AOperacao + "><params>{dados}</params></urn:" + AOperacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return"},
          .Namespaces = {"xmlns:urn=\"" + kNsRLZ + "\""}};
}

// Only the issue (tmGerar) and the note consult have operations here. The reply cleanups decode
// XML entities and remove the declaration.
const TDialetoWebNFSe kWebRLZ{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmGerar, ServicoRLZ("gravaNotaXML")}, {TMetodo::tmConsultarNFSe, ServicoRLZ("listarNotasXML")}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml},
};

// Agrees with the web table: unit sending, only the single issue and the note consult offered, and
// an access key required besides the certificate.
const TConfiguracaoDialetoNFSe kConfiguracaoRLZ{
    .Identificador = std::string(),
    .ModoEnvio = TmodoEnvio::meUnitario,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .ConsultarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
    .QuebradeLinha = std::string("|"),
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerChaveAcesso = true},
    .ValidarSchemas = false,
};

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderRLZ::ConfiguracaoDialeto() const { return &kConfiguracaoRLZ; }
const TDialetoWebNFSe* TVORuNFSeProviderRLZ::DialetoWeb() const { return &kWebRLZ; }

// ---- Issuing ---------------------------------------------------------------------------------------

void TVORuNFSeProviderRLZ::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  const int quantidade = notas.Count();
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  // Both limits are checked before the early return, so every error found here is recorded
  // together.
  if (quantidade > Response.MaxRps)
    Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade));
  if (Response.Erros.Count() > 0) return;
  std::string mensagem;
  for (int i = 0; i < quantidade; ++i) mensagem += FragmentoRps(notas.Items(i), false, {}, IdAttrAssinatura());
  // Removing "\r" first and then "\n" drops CRLF pairs and lone breaks alike.
  Response.ArquivoEnvio = platform::ReplaceAll(platform::ReplaceAll(mensagem, "\r", ""), "\n", "");
}

void TVORuNFSeProviderRLZ::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, {}, "nota");
    Response.Sucesso = Response.Erros.Count() == 0;
    const dfe::TVORuXmlNode* nota = Filho(raiz, "nota");
    // A reply whose root is the note itself has no "nota" child, so it is read from the root.
    if (!nota) nota = raiz;
    Response.NumeroNota = Texto(nota, "numero");
    Response.Protocolo = Texto(nota, "guia");
    Response.CodigoVerificacao = Texto(nota, "codigoverificacao");
    // For example, "...?a=1&amp;b=2" becomes "...?a=1&b=2".
    Response.Link = platform::ReplaceAll(Texto(nota, "url"), "&amp;", "&");
    Response.Situacao = Texto(nota, "situacao");
    if (Response.NumeroNota.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    TNotasFiscais& notas = Owner().NotasFiscais();
    // The reply's note is loaded into the first note of the list, or into none when the list is
    // empty. It is saved only when the load returns a note.
    TNotaFiscal* n = CarregarXmlNfse(notas.Count() > 0 ? &notas.Items(0) : nullptr, nota->OuterXml());
    if (n) SalvarXmlNfse(*n);
  });
}

// ---- The month's notes -------------------------------------------------------------------------------

void TVORuNFSeProviderRLZ::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TDateTime inicio = Response.InfConsultaNFSe.DataInicial;
  // A zero start date means no date was given.
  if (inicio == 0) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  int ano = 0, mes = 0, dia = 0;
  // Only the year and the month are sent. std::to_string adds no leading zero, so month 3 goes out
  // as "3".
  platform::DecodeDate(inicio, ano, mes, dia);
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  Response.ArquivoEnvio = "<notas>" + Elemento("ano", std::to_string(ano)) + Elemento("mes", std::to_string(mes)) +
                          Elemento("cpfcnpj", util::Digitos(e.CNPJ)) + Elemento("inscricao", util::Digitos(e.InscMun)) +
                          ElementoTexto("chave", e.WSChaveAcesso) + "</notas>";
}

void TVORuNFSeProviderRLZ::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    // A reply without the list (an error alone) is read from its root.
    dfe::TVORuXmlNode* lista = Filho(raiz, "notas");
    if (!lista) lista = raiz;
    LerMensagensRetorno(lista, Response, {}, "nota");
    Response.Sucesso = Response.Erros.Count() == 0;
    const auto notas = lista->Childrens().FindAllAnyNs("nota");
    if (notas.empty()) {
      // An empty list counts as an error only when the reply brought no error of its own.
      if (Response.Sucesso) Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      const std::string numero = Texto(no, "numero");
      // The position counts every "nota", including the ones skipped for having no number. If the
      // second has no number, the third is still reported at position 3.
      ++posicao;
      if (numero.empty()) continue;
      LerNotaDoRetorno(Response, {numero, {}, posicao}, [&] { CarregarNotaDoRps(numero, no->OuterXml()); });
    }
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderRLZ::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                               const std::string&, const std::string& AMessageTag) {
  // Only direct children named AMessageTag are scanned. A missing "codigo" reads as empty, which
  // is not "1", so it yields an error with an empty code.
  for (const dfe::TVORuXmlNode* nota : RootNode->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string codigo = Texto(nota, "codigo");
    if (codigo == "1") continue;
    TNFSeEventoCollectionItem& erro = Response.Erros.New();
    erro.Codigo = codigo;
    erro.Descricao = Texto(nota, "mensagem");
  }
}

}  // namespace nfse
