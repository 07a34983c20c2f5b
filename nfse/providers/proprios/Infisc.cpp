/*
 * Implements Infisc's own layout through two pieces of static configuration. One sets the dialect
 * (1.00, or 1.01 with signing and the signed elements); the other maps each of the five operations
 * to a SOAP request element and the element its answer is read under. Each Preparar* method checks
 * its inputs, records an error code and returns without a body when a required value is missing,
 * and otherwise wraps its content with Pedido. Each TratarRetorno* method parses the answer
 * through campos::LerRetornoXml. FpSituacao, set while the batch consult reads each note, decides
 * whether LerMensagensRetorno files messages as alerts or errors.
 */
#include "nfse/providers/proprios/Infisc.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/proprios/InfiscGerarXml.h"
#include "nfse/providers/proprios/InfiscLerXml.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// The namespace is held as a std::string so it can be concatenated into the envelope declaration
// and the dialect's elements.
const std::string kNsInfisc(kNameSpaceInfisc);

// The message as XML inside the operation's request element, the answer
// under one element; the envelope declares the namespace as the default.
TServicoNFSe ServicoInfisc(const std::string& ARequisicao, const std::string& AResposta) {
  // For example, ServicoInfisc("enviarLoteNotasRequest", "confirmaLote") gives the body
  // "<enviarLoteNotasRequest>{dados}</enviarLoteNotasRequest>" and reads the answer under
  // "confirmaLote"; the action is left empty.
  return {.Acao = "",
          .Corpo = "<" + ARequisicao + ">{dados}</" + ARequisicao + ">",
          .CaminhoResposta = {AResposta},
          .Namespaces = {"xmlns=\"" + kNsInfisc + "\""}};
}

// Both versions share this table. Only these five operations get a service entry, and the listed
// cleanups are the ones this dialect's answers go through.
const TDialetoWebNFSe kWebInfisc{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoInfisc("enviarLoteNotasRequest", "confirmaLote")},
                 {TMetodo::tmConsultarLote, ServicoInfisc("obterCriticaLoteRequest", "resultadoLote")},
                 {TMetodo::tmConsultarNFSePorChave, ServicoInfisc("obterNotaFiscalRequest", "resPedidoNFSe")},
                 {TMetodo::tmConsultarNFSePorFaixa, ServicoInfisc("obterLoteNotaFiscalRequest", "resPedidoLoteNFSe")},
                 {TMetodo::tmCancelarNFSe, ServicoInfisc("cancelarNotaFiscalRequest", "resCancelaNFSe")}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml,
                 &limpeza::RetirarEspacosEntreTags},
};

// 1.01 signs its five requests, each whole (the signed element holds the
// signature).
TConfiguracaoDialetoNFSe ConfiguracaoInfisc(bool AVersao101) {
  // The data version is "1.1" for 1.01 and "1.00" otherwise. The attribute name "versao" and value
  // "1.0" are what Pedido writes on every request root.
  TConfiguracaoDialetoNFSe c{
      .NameSpace = kNsInfisc,
      .VersaoDados = AVersao101 ? "1.1" : "1.00",
      .VersaoAtrib = "1.0",
      .AtribVerLote = std::string("versao"),
      .Identificador = std::string(),
      .ModoEnvio = TmodoEnvio::meLoteAssincrono,
      .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                  .ConsultarLote = true,
                                                  .ConsultarFaixaNfse = true,
                                                  .CancelarNfse = true,
                                                  .ConsultarNfseChave = true},
      .DetalharServico = true,
      .Particularidades =
          TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
      .ConsultaPorFaixa = true,
      .UsarNumLoteConsLote = true,
  };
  // Only 1.01 turns off IncluirURI and lists the five signed requests, each paired with the root
  // element of its request under Infisc's namespace. 1.00 leaves both at their defaults.
  if (AVersao101) {
    c.IncluirURI = false;
    c.Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSePorChave,
                 &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::CancelarNFSe};
    for (const auto& [metodo, nome] : {std::pair{TMetodo::tmRecepcionar, "envioLote"},
                                       std::pair{TMetodo::tmConsultarLote, "pedidoStatusLote"},
                                       std::pair{TMetodo::tmConsultarNFSePorFaixa, "pedidoLoteNFSe"},
                                       std::pair{TMetodo::tmConsultarNFSePorChave, "pedidoNFSe"},
                                       std::pair{TMetodo::tmCancelarNFSe, "pedCancelaNFSe"}})
      c.Elementos.push_back({metodo, TDocElement{kNsInfisc, nome, nome}});
  }
  return c;
}

// Date only, for example "2020-03-05"; the consults by period send no time.
std::string DataInfisc(TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

// The note elements of an answer: "NFS-e", else "NFSe".
dfe::TVORuXmlNodeArray Notas(const dfe::TVORuXmlNode* ARaiz) {
  // The elements are never mixed: "NFSe" is searched only when no "NFS-e" element is found.
  auto notas = ARaiz->Childrens().FindAllAnyNs("NFS-e");
  return notas.empty() ? ARaiz->Childrens().FindAllAnyNs("NFSe") : notas;
}

// The receipt of a batch: its number, date and situation.
void LerRecibo(const dfe::TVORuXmlNode* ARaiz, TNFSeWebserviceResponse& Response) {
  Response.NumeroLote = Texto(ARaiz, "cLote");
  Response.Data = dfe::ObterConteudoDoNo(Filho(ARaiz, "dhRecbto"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
  Response.Situacao = Texto(ARaiz, "sit");
}

// These two arrays are parallel: index 0 pairs "N" with no and index 1 pairs "S" with yes.
constexpr std::string_view kTextosSimNaoInfisc[] = {"N", "S"};
constexpr TnfseSimNao kValoresSimNaoInfisc[] = {TnfseSimNao::snNao, TnfseSimNao::snSim};

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderInfisc::ConfiguracaoDialeto() const {
  // Built on the first call and reused afterwards. Each version keeps its own static, so 1.00 and
  // 1.01 never share a configuration.
  static const TConfiguracaoDialetoNFSe c = ConfiguracaoInfisc(false);
  return &c;
}
const TConfiguracaoDialetoNFSe* TVORuNFSeProviderInfisc101::ConfiguracaoDialeto() const {
  static const TConfiguracaoDialetoNFSe c = ConfiguracaoInfisc(true);
  return &c;
}
const TDialetoWebNFSe* TVORuNFSeProviderInfisc::DialetoWeb() const { return &kWebInfisc; }

std::string TVORuNFSeProviderInfisc::SimNaoToStr(TnfseSimNao t) const {
  return dfe::EnumeradoToTexto(t, kTextosSimNaoInfisc, kValoresSimNaoInfisc);
}
TnfseSimNao TVORuNFSeProviderInfisc::StrToSimNao(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kTextosSimNaoInfisc, kValoresSimNaoInfisc);
}

// The attribute's name and value come from the web services configuration, and the CNPJ is the
// emitter's, passed through util::Digitos. The content follows the CNPJ element unchanged.
std::string TVORuNFSeProviderInfisc::Pedido(const std::string& ANome, const std::string& AConteudo) {
  const TConfigWebServices& ws = ConfigWebServices();
  return "<" + ANome + " " + ws.AtribVerLote + "=\"" + ws.VersaoAtrib + "\"><CNPJ>" +
         util::Digitos(Owner().Configuracoes().Geral().Emitente.CNPJ) + "</CNPJ>" + AConteudo + "</" + ANome + ">";
}

// ---- Issuing and the batch ---------------------------------------------------------------------------

std::string TVORuNFSeProviderInfisc::AjustarTagRps(const std::string& AXml) {
  return campos::ElementoRefeito(AXml, "NFS-e");
}

void TVORuNFSeProviderInfisc::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // dhTrans is the local time at which the message is built, including seconds; the batch XML in
  // Params.Xml follows it.
  Response.ArquivoEnvio =
      Pedido("envioLote", Elemento("dhTrans", platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", platform::Now())) +
                              Params.Xml);
}

void TVORuNFSeProviderInfisc::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // The receipt is read first, and then the batch's messages. FpSituacao is empty at this point,
  // so every message lands in Erros.
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerRecibo(raiz, Response);
    LerMensagensRetorno(raiz, Response, "motivos", "mot");
  });
}

void TVORuNFSeProviderInfisc::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // Without a batch number no request body is built; only the error code X111 is recorded.
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio = Pedido("pedidoStatusLote", ElementoTexto("cLote", Response.NumeroLote));
}

void TVORuNFSeProviderInfisc::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerRecibo(raiz, Response);
    const auto notas = Notas(raiz);
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // Each note overwrites idNota and Situacao, so after the loop they hold the last note's
    // values, replacing the situation LerRecibo read. Every note still gets its own summary.
    // FpSituacao is set before that note's messages are read, so a note with "sit" "100" puts its
    // messages in Alertas and any other note puts them in Erros.
    for (dfe::TVORuXmlNode* no : notas) {
      Response.idNota = Texto(no, "chvAcessoNFSe");
      Response.Situacao = FpSituacao = Texto(no, "sit");
      TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
      resumo.ChaveDFe = Response.idNota;
      resumo.Situacao = Response.Situacao;
      LerMensagensRetorno(no, Response, "motivos", "mot");
    }
  });
  // An accepted note's notices are alerts of that note alone: the messages
  // of a later answer (a refused cancellation, say) stay errors.
  FpSituacao.clear();
}

// ---- Consults of notes ---------------------------------------------------------------------------------

void TVORuNFSeProviderInfisc::PrepararConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  const std::string& chave = Response.InfConsultaNFSe.ChaveNFSe;
  // An empty key records X118 and leaves the body unset.
  if (chave.empty()) {
    Response.Erros.NovoCodigo("X118");
    return;
  }
  // Metodo selects the service entry, and so the request element used for this call.
  Response.Metodo = TMetodo::tmConsultarNFSePorChave;
  Response.ArquivoEnvio = Pedido("pedidoNFSe", ElementoTexto("chvAcessoNFS-e", chave));
}

void TVORuNFSeProviderInfisc::PrepararConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  Response.Metodo = TMetodo::tmConsultarNFSePorFaixa;
  std::string selecao;
  // For 1.01, the number bounds are always sent, even when empty, and each date is added only when
  // it is above zero. For 1.00, numbers are sent only when both bounds are filled; otherwise both
  // dates are sent even when zero. For example, 1.00 with only the starting number "5" sends the
  // dates.
  if (ConfigGeral().Versao == TVersaoNFSe::ve101) {
    selecao = ElementoTexto("notaInicial", c.NumeroIniNFSe) + ElementoTexto("notaFinal", c.NumeroFinNFSe);
    if (c.DataInicial > 0) selecao += Elemento("emissaoInicial", DataInfisc(c.DataInicial));
    if (c.DataFinal > 0) selecao += Elemento("emissaoFinal", DataInfisc(c.DataFinal));
  } else if (!c.NumeroIniNFSe.empty() && !c.NumeroFinNFSe.empty()) {
    selecao = ElementoTexto("notaInicial", c.NumeroIniNFSe) + ElementoTexto("notaFinal", c.NumeroFinNFSe);
  } else {
    selecao = Elemento("emissaoInicial", DataInfisc(c.DataInicial)) + Elemento("emissaoFinal", DataInfisc(c.DataFinal));
  }
  // The series is added only when filled, in every version and mode.
  if (!c.SerieNFSe.empty()) selecao += ElementoTexto("serieNotaFiscal", c.SerieNFSe);
  Response.ArquivoEnvio = Pedido("pedidoLoteNFSe", selecao);
}

void TVORuNFSeProviderInfisc::LerNotas(TNFSeConsultaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "motivos", "mot");
    const auto notas = Notas(raiz);
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // The position counts every note element, skipped ones included, so it stays the element's
    // 1-based place in the answer.
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      // A note element without its identification holds no note to read;
      // the notes after it are still read (none is lost for it).
      ++posicao;
      const dfe::TVORuXmlNode* id = campos::Caminho(no, {"infNFSe", "Id"});
      if (!id) continue;
      // The note is matched among the loaded notes by the number under "nNFS-e" and loaded from
      // the whole element's XML. It is saved only when loading returns a note.
      LerNotaDoRetorno(Response, {Texto(id, "nNFS-e"), {}, posicao}, [&] {
        TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Texto(id, "nNFS-e")), no->OuterXml());
        if (nota) SalvarXmlNfse(*nota);
      });
    }
  });
}

void TVORuNFSeProviderInfisc::TratarRetornoConsultaNFSePorFaixa(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

void TVORuNFSeProviderInfisc::TratarRetornoConsultaNFSePorChave(TNFSeConsultaNFSeResponse& Response) {
  LerNotas(Response);
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderInfisc::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The key is checked before the reason, so only the first missing value is reported. Any error
  // already present in Response also stops the body from being built.
  if (c.ChaveNFSe.empty()) Response.Erros.NovoCodigo("X118");
  else if (c.CodCancelamento.empty()) Response.Erros.NovoCodigo("X109");
  if (Response.Erros.Count() > 0) return;
  Response.ArquivoEnvio =
      Pedido("pedCancelaNFSe", ElementoTexto("chvAcessoNFS-e", c.ChaveNFSe) + ElementoTexto("motivo", c.CodCancelamento));
}

void TVORuNFSeProviderInfisc::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, "motivos", "mot");
    // The cancellation's date comes from "dhRecbto". Only situation "100" gets a description; any
    // other situation leaves DescSituacao as it was.
    Response.DataCanc = dfe::ObterConteudoDoNo(Filho(raiz, "dhRecbto"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
    Response.Protocolo = Texto(raiz, "nProt");
    Response.Situacao = Texto(raiz, "sit");
    if (Response.Situacao == "100") Response.DescSituacao = "NFS-e Cancelada";
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderInfisc::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // When the list element is absent, the messages are searched directly under the root.
  if (!lista) lista = RootNode;
  // The destination is chosen once per call from FpSituacao, which is "100" only while the batch
  // consult is reading an accepted note.
  TNFSeEventoCollection& destino = FpSituacao == "100" ? Response.Alertas : Response.Erros;
  for (const dfe::TVORuXmlNode* m : lista->Childrens().FindAllAnyNs(AMessageTag)) {
    // A message's own "mot" child is preferred, and its trimmed whole text is used otherwise.
    // Messages that end up empty are dropped.
    std::string texto = Texto(m, "mot");
    if (texto.empty()) texto = platform::Trim(m->Content());
    if (!texto.empty()) destino.New().Descricao = texto;
  }
}

}  // namespace nfse
