/*
 * Provides FISSLex on top of the ABRASF 1.00 base. A table of six operations is turned once into
 * the web binding, one service per method, each using the "fiss" prefix. Consult requests are
 * validated whole by the base and then cut down to the inside of their ABRASF root. Each consult
 * reply is read through LerRetorno in the same order: SOAP faults are rejected, the messages are
 * read, Sucesso is set from the error count, and then the notes, the single note or the batch
 * situation are read from under the service's response element.
 */
#include "nfse/providers/abrasf1/FISSLex.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using mensagem::Filho;

// One row per operation. Metodo keys the service, and Resposta is passed unchanged as the reply
// path.
struct TOperacaoFISSLex {
  TMetodo Metodo;
  const char* Elemento;   // "WS_<name>.Execute"
  const char* Parametro;  // the message's parameter element
  const char* Acao;
  TEmbutirMensagem Embutir;
  std::vector<std::string> Resposta;
};

const TDialetoWebNFSe& WebFISSLex() {
  using enum TMetodo;
  using enum TEmbutirMensagem;
  // The batch and the cancellation embed as text and list two casings of their response element.
  // The four consults embed as XML with an empty reply path.
  static const TOperacaoFISSLex operacoes[] = {
      {tmRecepcionar,
       "WS_RecepcionarLoteRps.Execute",
       "Enviarloterpsenvio",
       "FISS-LEXaction/AWS_RECEPCIONARLOTERPS.Execute",
       emTexto,
       {"Enviarloterpsresposta", "EnviarLoteRpsResposta"}},
      {tmConsultarLote,
       "WS_ConsultaLoteRps.Execute",
       "Consultarloterpsenvio",
       "FISS-LEXaction/AWS_CONSULTALOTERPS.Execute",
       emXml,
       {}},
      {tmConsultarSituacao,
       "WS_ConsultarSituacaoLoteRps.Execute",
       "Consultarsituacaoloterpsenvio",
       "FISS-LEXaction/AWS_CONSULTARSITUACAOLOTERPS.Execute",
       emXml,
       {"Consultarsituacaoloterpsresposta"}},
      {tmConsultarNFSePorRps,
       "WS_ConsultaNfsePorRps.Execute",
       "Consultarnfserpsenvio",
       "FISS-LEXaction/AWS_CONSULTANFSEPORRPS.Execute",
       emXml,
       {}},
      {tmConsultarNFSe,
       "WS_ConsultaNfse.Execute",
       "Consultarnfseenvio",
       "FISS-LEXaction/AWS_CONSULTANFSE.Execute",
       emXml,
       {}},
      {tmCancelarNFSe,
       "WS_CancelarNfse.Execute",
       "Cancelarnfseenvio",
       "FISS-LEXaction/AWS_CANCELARNFSE.Execute",
       emTexto,
       {"Cancelarnfseresposta", "CancelarNfseResposta"}},
  };
  // Built once on the first call. Row one, for example, gives the body
  // "<fiss:WS_RecepcionarLoteRps.Execute><fiss:Enviarloterpsenvio>{dados}</fiss:Enviarloterpsenvio></fiss:WS_RecepcionarLoteRps.Execute>",
  // and every service declares "fiss" itself.
  static const TDialetoWebNFSe web = [] {
    TDialetoWebNFSe w{.Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarEspacosEntreTags}};
    for (const TOperacaoFISSLex& o : operacoes) {
      const std::string elemento = std::string("fiss:") + o.Elemento;
      const std::string parametro = std::string("fiss:") + o.Parametro;
      w.Servicos.emplace(o.Metodo, TServicoNFSe{.Acao = o.Acao,
                                                .Corpo = "<" + elemento + "><" + parametro + ">{dados}</" + parametro +
                                                         "></" + elemento + ">",
                                                .Embutir = o.Embutir,
                                                .CaminhoResposta = o.Resposta,
                                                .Namespaces = {"xmlns:fiss=\"FISS-LEX\""}});
    }
    return w;
  }();
  return web;
}

// The root element of the consult whose message travels without it.
const char* RaizDaConsulta(TMetodo AMetodo) {
  // The batch, the cancellation and any other method get null, so ValidarSchema leaves their
  // messages whole.
  switch (AMetodo) {
    case TMetodo::tmConsultarSituacao:
      return "ConsultarSituacaoLoteRpsEnvio";
    case TMetodo::tmConsultarLote:
      return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps:
      return "ConsultarNfseRpsEnvio";
    case TMetodo::tmConsultarNFSe:
      return "ConsultarNfseEnvio";
    default:
      return nullptr;
  }
}

// The text between the first AInicio and the first AFim after it, both
// left out; empty when either is missing.
std::string TextoEntre(const std::string& ATexto, const std::string& AInicio, const std::string& AFim) {
  // Only the first AInicio counts. For example, ATexto "<a>x</a><a>y</a>" with "<a>" and "</a>"
  // gives "x".
  const std::size_t inicio = ATexto.find(AInicio);
  if (inicio == std::string::npos) return {};
  const std::size_t de = inicio + AInicio.size();
  const std::size_t fim = ATexto.find(AFim, de);
  return fim == std::string::npos ? std::string() : ATexto.substr(de, fim - de);
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderFISSLex::Dialeto() const {
  // The identifier attribute is "id", and the "OutrasInformacoes" tag is allowed in the RPS.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id",
                       .Particularidades = TVORuNFSeParticularidades{.PermiteTagOutrasInformacoes = true}},
      .Web = WebFISSLex(),
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

void TVORuNFSeProviderFISSLex::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  // The base validates the full message, root included, before it is cut.
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
  const char* raiz = RaizDaConsulta(AMetodo);
  if (!raiz) return;
  // The start tag must match exactly: the root, one space, xmlns equal to kNameSpaceABRASFv1, then
  // ">". Any prefix or extra attribute makes the search fail and leaves ArquivoEnvio empty.
  Response.ArquivoEnvio =
      TextoEntre(Response.ArquivoEnvio, "<" + std::string(raiz) + " xmlns=\"" + kNameSpaceABRASFv1 + "\">",
                 "</" + std::string(raiz) + ">");
}

void TVORuNFSeProviderFISSLex::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  // Notes from an earlier call are dropped before this reply is read.
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    campos::RejeitarFalhaSoap(raiz);
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    // Each note is stored whole, found by its NFS-e number.
    int posicao = 0;
    for (const TVORuXmlNode* item : NotasDaLista(Filho(&raiz, "Consultarnfseresposta"), Response)) {
      const TVORuXmlNode* tc = Filho(item, "tcCompNfse");
      // The "tcCompNfse" wrapper is optional: "Nfse" is looked up under it when present, and
      // directly under the item otherwise.
      const TVORuXmlNode* nfse = Filho(tc ? tc : item, "Nfse");
      if (!nfse) {
        // The first item without "Nfse" adds X203 and ends the reading; notes read before it are
        // kept.
        Response.Erros.NovoCodigo("X203");
        return;
      }
      LerNotaDoRetorno(Response, NotaDoComp(tc ? tc : item, ++posicao), [&] {
        const std::string numero = mensagem::Texto(Filho(nfse, "InfNfse"), "Numero");
        // The whole item's XML is loaded into the note found by its number, and saved only when a
        // note is returned.
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(numero), XmlCompleto(item));
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderFISSLex::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    campos::RejeitarFalhaSoap(raiz);
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    const TVORuXmlNode* item = Filho(Filho(&raiz, "Consultarnfserpsresposta"), "CompNfse");
    // The note is looked for as "CompNfse" under the response element, and otherwise as
    // "ComplNfse" directly under the root.
    if (!item) item = Filho(&raiz, "ComplNfse");
    if (!item) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    const TVORuXmlNode* tc = Filho(item, "tcCompNfse");
    // The cancellation is read before the check for "Nfse", so it is recorded even when the note
    // itself is absent.
    LerCancelamento(tc ? tc : item, Response);
    const TVORuXmlNode* nfse = Filho(tc ? tc : item, "Nfse");
    if (!nfse) return;
    const TVORuXmlNode* inf = Filho(nfse, "InfNfse");
    // The identity, number, verification code and issue date all come from "InfNfse".
    Response.idNota = AtributoDe(inf, "Id");
    Response.NumeroNota = mensagem::Texto(inf, "Numero");
    Response.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
    Response.Data = DataFilho(inf, "DataEmissao", dfe::TVORuTipoCampo::tcDatHor);
    TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Response.NumeroNota), XmlCompleto(item));
    if (nota) SalvarXmlNfse(*nota);
  });
}

void TVORuNFSeProviderFISSLex::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    campos::RejeitarFalhaSoap(raiz);
    Response.Situacao = "3";
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    // The situation and the notes are read whatever the messages were.
    Response.Situacao = mensagem::Texto(&raiz, "SituacaoLoteRps");
    // The notes are read from under the service's response element, not from the root.
    LerListaNfse(Filho(&raiz, "Consultarloterpsresposta"), Response);
  });
}

}  // namespace nfse
