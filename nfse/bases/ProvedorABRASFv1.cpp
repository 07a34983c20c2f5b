/*
 * The ABRASF v1 provider: its settings, the request messages of its services, and the reading of
 * their replies. Each service runs through a Preparar step, which checks the input and takes
 * prefixes and namespaces from ParamsDaMensagem, then a GerarMsgDados step, which joins tags into
 * Response.ArquivoEnvio. The reply is read by a TratarRetorno step. Each TratarRetorno passes a
 * lambda to LerRetorno, which parses Response.ArquivoRetorno and hands the root to it. Shared
 * readers fill the response's errors and summaries and load and save the notes of
 * Owner().NotasFiscais().
 */
#include "nfse/bases/ProvedorABRASFv1.h"

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "nfse/bases/GeradorABRASFv1.h"
#include "nfse/bases/LeitorABRASFv1.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Codepage.h"
#include "platform/Inteiros.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using util::Digitos;

// "<name>" + content + "</name>".
std::string Tag(const std::string& nome, const std::string& conteudo) {
  // The content is not escaped here. Callers pass text through mensagem::Escapar or pass digits
  // only. For example, Tag("tc:Cnpj", "123") gives "<tc:Cnpj>123</tc:Cnpj>".
  return "<" + nome + ">" + conteudo + "</" + nome + ">";
}

std::string Declaracao(const std::string& prefixo, const std::string& ns) {
  // The result starts with a blank so it can follow a tag name directly. An empty prefix gives a
  // default namespace. Prefix "tc" and namespace N give ' xmlns:tc="N"', with N escaped.
  return " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + mensagem::Escapar(ns) + "\"";
}

std::string SemQuebras(std::string texto) {
  // Takes its argument by value and removes CR first, then LF. It is used on each RPS before
  // signing and on the joined RPS list.
  return platform::ReplaceAll(platform::ReplaceAll(texto, "\r", ""), "\n", "");
}

// The RPS as UTF-8 text that starts with the UTF-8 declaration.
std::string ComDeclaracaoUtf8(const std::string& xml) {
  // A text that already declares UTF-8 is returned untouched. Any other text loses its first
  // processing instruction, goes through EnsureUtf8 and gets the UTF-8 declaration in front.
  if (dfe::XmlDeclaraUTF8(xml)) return xml;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + platform::EnsureUtf8(dfe::RemoverPrimeiraInstrucao(xml));
}

}  // namespace

// ---- Configuration ---------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::Configuracao() {
  // The base settings come first so the assignments below override them, and the dialect table is
  // applied last so it overrides both.
  TVORuNFSeProvider::Configuracao();
  // The receipt, issue and date-time fields of replies are all read as date-time values.
  FpFormatoDataRecebimento = FpFormatoDataEmissao = FpFormatoDataHora = dfe::TVORuTipoCampo::tcDatHor;
  TConfigGeral& g = ConfigGeral();
  g.Layout = TLayout::loABRASF;
  g.ModoEnvio = TmodoEnvio::meLoteAssincrono;
  g.ConsultaSitLote = true;
  g.ConsultaPorFaixa = false;
  // Services not named in the initializer keep the default value of their member.
  g.ServicosDisponibilizados = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                               .ConsultarSituacao = true,
                                                               .ConsultarLote = true,
                                                               .ConsultarRps = true,
                                                               .ConsultarNfse = true,
                                                               .CancelarNfse = true};
  SetXmlNameSpace(kNameSpaceABRASFv1);
  // The data version and the version attribute are both set to "1.00". A dialect table applied
  // below may change either.
  ConfigWebServices().VersaoDados = ConfigWebServices().VersaoAtrib = "1.00";
  // The range consult has no inner element and uses the ConsultarNfseEnvio root.
  ConfigMsgDados().ConsultarNFSePorFaixa.InfElemento.clear();
  ConfigMsgDados().ConsultarNFSePorFaixa.DocElemento = "ConsultarNfseEnvio";
  ConfigMsgDados().DadosCabecalho = GerarCabecalho("");
  // A dialect's table wins over the base's values.
  if (const TConfiguracaoDialetoNFSe* dialeto = ConfiguracaoDialeto()) AplicarConfiguracao(*dialeto);
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderABRASFv1::CriarGeradorXml(TNFSe& ANFSe) {
  // shared_from_this requires that this provider is already owned by a std::shared_ptr. Otherwise
  // the call throws std::bad_weak_ptr.
  return std::make_unique<TNFSeW_ABRASFv1>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderABRASFv1::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_ABRASFv1>(shared_from_this(), ANFSe);
}

// ---- Message building blocks ----------------------------------------------------------------------

TNFSeParamsResponse TVORuNFSeProviderABRASFv1::ParamsDaMensagem(const TDocElement& E,
                                                                const std::string& ATagEnvio) {
  // Prefixo and the root's declaration are set only when the element has a namespace. Prefixo2,
  // the prefix of the RPS types, is set whenever XmlRps has a namespace. A second declaration is
  // added only when the two namespaces differ and at least one prefix is set. For example, Prefixo
  // "", PrefixoTS "tc", element namespace A and RPS namespace B give ' xmlns="A" xmlns:tc="B"'.
  const TConfigMsgDados& m = ConfigMsgDados();
  TNFSeParamsResponse p;
  p.TagEnvio = ATagEnvio;
  if (!E.xmlns.empty()) {
    p.NameSpace = Declaracao(m.Prefixo, E.xmlns);
    p.Prefixo = ComDoisPontos(m.Prefixo);
  }
  const std::string& nsRps = m.XmlRps.xmlns;
  if (!nsRps.empty()) {
    // With equal namespaces, or with both prefixes empty, the RPS namespace is not declared again.
    // Only Prefixo2 is taken.
    if (nsRps != E.xmlns && (!m.Prefixo.empty() || !m.PrefixoTS.empty())) {
      p.NameSpace += Declaracao(m.PrefixoTS, nsRps);
      p.Prefixo2 = ComDoisPontos(m.PrefixoTS);
    } else {
      p.Prefixo2 = ComDoisPontos(m.PrefixoTS);
    }
  }
  return p;
}

std::string TVORuNFSeProviderABRASFv1::BlocoPrestador(const TNFSeParamsResponse& P) {
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // The Prestador tag carries the message prefix, and its children carry the type prefix. The CNPJ
  // is reduced to its digits, and the municipal registration is escaped.
  return Tag(P.Prefixo + "Prestador", Tag(P.Prefixo2 + "Cnpj", Digitos(emitente.CNPJ)) +
                                           GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), P.Prefixo2));
}

void TVORuNFSeProviderABRASFv1::LerRetorno(TNFSeWebserviceResponse& Response,
                                           const std::function<void(const TVORuXmlNode&)>& ALeitura) {
  // An empty reply records X201 and never calls the reading lambda.
  if (Response.ArquivoRetorno.empty()) {
    Response.RespostaIlegivel("X201");
    return;
  }
  try {
    dfe::TVORuXmlDocument doc;
    // The letter entities of HTML ("&eacute;") are no XML: decoded before
    // parsing, the XML entities left to the parser.
    doc.LoadFromXml(limpeza::NormatizarEntidadesTexto(Response.ArquivoRetorno));
    // A document without a root counts as unreadable through the same X999 path.
    if (!doc.Root()) throw dfe::EVORuDFeException("Arquivo xml vazio.");
    ALeitura(*doc.Root());
  } catch (const std::exception& e) {
    Response.RespostaIlegivel("X999", e.what());
  }
}

// ---- Shared reply readers --------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::LerMensagensRetorno(const TVORuXmlNode* R, TNFSeWebserviceResponse& Response,
                                                    const std::string& L, const std::string& M) {
  if (!R) return;
  // The list is looked up under L first, then ListaMensagemRetornoLote, then Listamensagemretorno.
  // If none is found, the messages are searched directly under R.
  const TVORuXmlNode* lista = mensagem::Filho(R, L);
  if (!lista) lista = mensagem::Filho(R, "ListaMensagemRetornoLote");
  if (!lista) lista = mensagem::Filho(R, "Listamensagemretorno");
  if (!lista) lista = R;
  auto mensagens = lista->Childrens().FindAllAnyNs(M);
  // If no message is found under M, the name tcMensagemRetorno is tried. Both lookups ignore the
  // namespace prefix.
  if (mensagens.empty()) mensagens = lista->Childrens().FindAllAnyNs("tcMensagemRetorno");
  for (const TVORuXmlNode* m : mensagens) {
    const std::string texto = mensagem::Texto(m, "Mensagem");
    // A message whose Mensagem text is empty adds no error row.
    if (texto.empty()) continue;
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = mensagem::Texto(m, "Codigo");
    item.Descricao = texto;
    item.Correcao = mensagem::Texto(m, "Correcao");
  }
}

void TVORuNFSeProviderABRASFv1::LerCancelamento(const TVORuXmlNode* N, TNFSeWebserviceResponse& Response) {
  // Nothing changes when the note carries no NfseCancelamento.
  const TVORuXmlNode* cancelamento = mensagem::Filho(N, "NfseCancelamento");
  if (!cancelamento) return;
  const TVORuXmlNode* confirmacao = FilhoOu(cancelamento, "Confirmacao", "ConfirmacaoCancelamento");
  if (const TVORuXmlNode* inf = mensagem::Filho(confirmacao, "InfConfirmacaoCancelamento")) {
    // When DataHora gives 0, DataHoraCancelamento is tried. Sucesso is compared in lower case, so
    // "True" also counts as success.
    Response.DataCanc = DataFilho(inf, "DataHora", FpFormatoDataHora);
    if (Response.DataCanc == 0) Response.DataCanc = DataFilho(inf, "DataHoraCancelamento", FpFormatoDataHora);
    Response.SucessoCanc = platform::LowerCase(mensagem::Texto(inf, "Sucesso")) == "true";
  }
  // Once a cancellation element exists, DescSituacao is cleared. It is set again only when both a
  // positive date and success were read.
  Response.DescSituacao.clear();
  if (Response.DataCanc > 0 && Response.SucessoCanc) Response.DescSituacao = "Nota Cancelada";
}

void TVORuNFSeProviderABRASFv1::LerSubstituicao(const TVORuXmlNode* N, TNFSeWebserviceResponse& Response) {
  const TVORuXmlNode* substituicao = mensagem::Filho(N, "NfseSubstituicao");
  if (!substituicao) return;
  if (const TVORuXmlNode* s = mensagem::Filho(substituicao, "SubstituicaoNfse"))
    Response.NumNotaSubstituidora = mensagem::Texto(s, "NfseSubstituidora");
  // Callers run this after LerCancelamento, so a note that is both cancelled and substituted ends
  // with "Nota Substituida".
  if (!Response.NumNotaSubstituidora.empty()) Response.DescSituacao = "Nota Substituida";
}

bool TVORuNFSeProviderABRASFv1::RegistrarCompNfse(const TVORuXmlNode* ANfse, const TVORuXmlNode* AComp,
                                                  TNFSeWebserviceResponse& Response, std::string& ACodigoVerificacao) {
  // Returns false only when InfNfse is missing. Otherwise one summary row is added, and the
  // response's note and RPS fields take this note's values, so in a list the last note read wins.
  const TVORuXmlNode* inf = mensagem::Filho(ANfse, "InfNfse");
  if (!inf) return false;
  const TVORuXmlNode* rps = mensagem::Filho(inf, "IdentificacaoRps");
  TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
  resumo.NumeroNota = mensagem::Texto(inf, "Numero");
  resumo.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
  resumo.NumeroRps = mensagem::Texto(rps, "Numero");
  resumo.SerieRps = mensagem::Texto(rps, "Serie");
  Response.NumeroNota = resumo.NumeroNota;
  Response.NumeroRps = resumo.NumeroRps;
  Response.SerieRps = resumo.SerieRps;
  ACodigoVerificacao = resumo.CodigoVerificacao;

  TNotasFiscais& notas = Owner().NotasFiscais();
  // The stored note is searched by RPS number when the reply's RPS number passes TemNumeroRps, and
  // by NFS-e number otherwise.
  TNotaFiscal* nota = TNotasFiscais::TemNumeroRps(resumo.NumeroRps) ? notas.FindByRps(resumo.NumeroRps)
                                                                     : notas.FindByNFSe(resumo.NumeroNota);
  // The XML of the whole AComp element is handed to CarregarXmlNfse. The file is saved, and its
  // name kept in the summary, only when a note comes back.
  nota = CarregarXmlNfse(nota, XmlCompleto(AComp));
  if (nota) {
    SalvarXmlNfse(*nota);
    resumo.NomeArq = nota->NomeArq;
  }
  return true;
}

bool TVORuNFSeProviderABRASFv1::ProcessarCompNfse(const TVORuXmlNode* ANfse, const TVORuXmlNode* AComp,
                                                  TNFSeConsultaLoteRpsResponse& Response) {
  // The batch reply's own CodigoVerificacao receives the note's verification code.
  return RegistrarCompNfse(ANfse, AComp, Response, Response.CodigoVerificacao);
}

bool TVORuNFSeProviderABRASFv1::ProcessarCompNfse(const TVORuXmlNode* ANfse, const TVORuXmlNode* AComp,
                                                  TNFSeConsultaNFSeResponse& Response) {
  // Through the base reference the code is written into TNFSeWebserviceResponse's
  // CodigoVerificacao, even if the consult response declares a member of the same name.
  TNFSeWebserviceResponse& base = Response;
  return RegistrarCompNfse(ANfse, AComp, Response, base.CodigoVerificacao);
}

dfe::TVORuXmlNodeArray TVORuNFSeProviderABRASFv1::NotasDaLista(const TVORuXmlNode* ARaiz,
                                                               TNFSeWebserviceResponse& Response) {
  const TVORuXmlNode* lista = mensagem::Filho(ARaiz, "ListaNfse");
  // A reply without ListaNfse records X202 and yields no notes.
  if (!lista) {
    Response.Erros.NovoCodigo("X202");
    return {};
  }
  auto elementos = lista->Childrens().FindAllAnyNs("CompNfse");
  // When no CompNfse is found, ComplNfse is tried. If neither gives elements, X203 is recorded and
  // the empty array is returned, so the caller's loop reads nothing.
  if (elementos.empty()) elementos = lista->Childrens().FindAllAnyNs("ComplNfse");
  if (elementos.empty()) Response.Erros.NovoCodigo("X203");
  return elementos;
}

TVORuNFSeProvider::TNotaDoRetorno TVORuNFSeProviderABRASFv1::NotaDoComp(const TVORuXmlNode* AComp, int APosicao) {
  // Returns the note number, the RPS number and the note's position in the reply.
  const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(AComp, "Nfse"), "InfNfse");
  return {mensagem::Texto(inf, "Numero"), mensagem::Texto(mensagem::Filho(inf, "IdentificacaoRps"), "Numero"), APosicao};
}

template <class TResposta>
void TVORuNFSeProviderABRASFv1::LerListaNfse(const TVORuXmlNode* ARaiz, TResposta& Response) {
  // The position runs across all CompNfse elements and starts at 1 because it is incremented
  // before use. Two elements with one note each give positions 1 and 2.
  int posicao = 0;
  for (const TVORuXmlNode* c : NotasDaLista(ARaiz, Response)) {
    auto notas = c->Childrens().FindAllAnyNs("tcCompNfse");
    // A CompNfse without tcCompNfse children is itself the note. The const_cast is needed only to
    // store it in the array of non-const pointers.
    if (notas.empty()) notas.push_back(const_cast<TVORuXmlNode*>(c));
    for (const TVORuXmlNode* n : notas) {
      bool parar = false;
      const bool lida = LerNotaDoRetorno(Response, NotaDoComp(n, ++posicao), [&] {
        LerCancelamento(n, Response);
        LerSubstituicao(n, Response);
        // parar is set only inside the lambda, so it is checked once LerNotaDoRetorno returns. A
        // failure records X203 and ends the whole reading without clearing the current element.
        if (!ProcessarCompNfse(mensagem::Filho(n, "Nfse"), n, Response)) {
          Response.Erros.NovoCodigo("X203");
          parar = true;
        }
      });
      if (parar) return;
      // Each note that LerNotaDoRetorno reports as read sets the situation to "4".
      if (lida) Response.Situacao = "4";
    }
    // The notes read, their part of the reply's document goes: a reply of
    // thousands of notes keeps in memory only the notes still to read.
    const_cast<TVORuXmlNode*>(c)->ClearChildren();
  }
}
// Both explicit instantiations are needed because the template's body is only in this file. Any
// other response type would fail to link.
template void TVORuNFSeProviderABRASFv1::LerListaNfse(const TVORuXmlNode*, TNFSeConsultaLoteRpsResponse&);
template void TVORuNFSeProviderABRASFv1::LerListaNfse(const TVORuXmlNode*, TNFSeConsultaNFSeResponse&);

// ---- Situation of a batch -------------------------------------------------------------------------

std::optional<TNFSeParamsResponse> TVORuNFSeProviderABRASFv1::ParamsDeProtocolo(TNFSeWebserviceResponse& Response,
                                                                                const TDocElement& AElemento,
                                                                                const std::string& ATagEnvio) {
  // Without a protocol, X101 is recorded and no message is built.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return std::nullopt;
  }
  return ParamsDaMensagem(AElemento, ATagEnvio);
}

std::string TVORuNFSeProviderABRASFv1::MensagemDeProtocolo(const TNFSeWebserviceResponse& Response,
                                                           const TNFSeParamsResponse& P) {
  // For example, with an empty prefix and TagEnvio ConsultarLoteRpsEnvio the result is
  // "<ConsultarLoteRpsEnvio
  // xmlns=...><Prestador>...</Prestador><Protocolo>P</Protocolo></ConsultarLoteRpsEnvio>".
  return "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + BlocoPrestador(P) +
         Tag(P.Prefixo + "Protocolo", mensagem::Escapar(Response.Protocolo)) + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderABRASFv1::PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  // Situation and batch consults share this message. They differ only in the config element and in
  // the fixed root name.
  if (auto p = ParamsDeProtocolo(Response, ConfigMsgDados().ConsultarSituacao, "ConsultarSituacaoLoteRpsEnvio"))
    GerarMsgDadosConsultaSituacao(Response, *p);
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosConsultaSituacao(TNFSeConsultaSituacaoResponse& Response,
                                                              TNFSeParamsResponse& P) {
  Response.ArquivoEnvio = MensagemDeProtocolo(Response, P);
}

void TVORuNFSeProviderABRASFv1::TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    // Any error row, including one recorded before this reply, makes the consult unsuccessful.
    Response.Sucesso = Response.Erros.Count() == 0;
    Response.NumeroLote = mensagem::Texto(&raiz, "NumeroLote");
    // With errors the situation is forced to "3" instead of being read from the reply. The
    // conversion's ok flag is not checked.
    Response.Situacao = Response.Erros.Count() == 0 ? mensagem::Texto(&raiz, "Situacao") : "3";
    bool ok = false;
    Response.DescSituacao = SituacaoLoteRpsToDescr(StrToSituacaoLoteRps(ok, Response.Situacao));
  });
}

// ---- Batch consult ---------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  if (auto p = ParamsDeProtocolo(Response, ConfigMsgDados().ConsultarLote, "ConsultarLoteRpsEnvio"))
    GerarMsgDadosConsultaLoteRps(Response, *p);
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response,
                                                             TNFSeParamsResponse& P) {
  Response.ArquivoEnvio = MensagemDeProtocolo(Response, P);
}

void TVORuNFSeProviderABRASFv1::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    // "3" is set before the messages are read, so it remains when errors end the reading. On
    // success it is replaced by SituacaoLoteRps, and each note read then sets "4".
    Response.Situacao = "3";
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    Response.Situacao = mensagem::Texto(&raiz, "SituacaoLoteRps");
    LerListaNfse(&raiz, Response);
  });
}

// ---- NFS-e by RPS ------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Only the RPS number is required. Series and type are sent escaped even when empty.
  if (Response.NumeroRps.empty()) {
    Response.Erros.NovoCodigo("X102");
    return;
  }
  const TDocElement& e = ConfigMsgDados().ConsultarNFSeRps;
  // The root name comes from the config element's DocElemento, not from a fixed name.
  TNFSeParamsResponse p = ParamsDaMensagem(e, e.DocElemento);
  GerarMsgDadosConsultaNFSeporRps(Response, p);
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                                                TNFSeParamsResponse& P) {
  const std::string& t = P.Prefixo2;
  // IdentificacaoRps takes the message prefix and its children take the type prefix. The Prestador
  // block follows it.
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" +
                          Tag(P.Prefixo + "IdentificacaoRps", Tag(t + "Numero", mensagem::Escapar(Response.NumeroRps)) +
                                                                  Tag(t + "Serie", mensagem::Escapar(Response.SerieRps)) +
                                                                  Tag(t + "Tipo", mensagem::Escapar(Response.TipoRps))) +
                          BlocoPrestador(P) + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderABRASFv1::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // The stored notes are cleared first, even if the reply later proves unreadable.
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    Response.Sucesso = Response.Erros.Count() == 0;
    if (!Response.Sucesso) return;
    // Only the first CompNfse or ComplNfse is read. The tcCompNfse wrapper is optional.
    const TVORuXmlNode* comp = FilhoOu(&raiz, "CompNfse", "ComplNfse");
    if (!comp) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    const TVORuXmlNode* tc = mensagem::Filho(comp, "tcCompNfse");
    const TVORuXmlNode* n = tc ? tc : comp;
    LerCancelamento(n, Response);
    LerSubstituicao(n, Response);
    const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(n, "Nfse"), "InfNfse");
    // Without InfNfse, only the cancellation and substitution data read above are kept.
    if (!inf) return;
    Response.NumeroNota = mensagem::Texto(inf, "Numero");
    Response.idNota = AtributoDe(inf, "Id");
    Response.CodigoVerificacao = mensagem::Texto(inf, "CodigoVerificacao");
    Response.Data = DataFilho(inf, "DataEmissao", FpFormatoDataEmissao);
    // The note is searched by NFS-e number only, and the whole comp element is passed as its XML.
    TNotaFiscal* nota = CarregarXmlNfse(Owner().NotasFiscais().FindByNFSe(Response.NumeroNota), XmlCompleto(comp));
    if (nota) SalvarXmlNfse(*nota);
  });
}

// ---- NFS-e consult (by number or period) ---------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // The method is recorded for every consult type before the check below, so a rejected type still
  // leaves its method set. By-number and by-period consults reach the default branch.
  switch (c.tpConsulta) {
    case TtpConsulta::tcPorFaixa: Response.Metodo = TMetodo::tmConsultarNFSePorFaixa; break;
    case TtpConsulta::tcServicoPrestado: Response.Metodo = TMetodo::tmConsultarNFSeServicoPrestado; break;
    case TtpConsulta::tcServicoTomado: Response.Metodo = TMetodo::tmConsultarNFSeServicoTomado; break;
    case TtpConsulta::tcPorChave: Response.Metodo = TMetodo::tmConsultarNFSePorChave; break;
    default: Response.Metodo = TMetodo::tmConsultarNFSe; break;
  }
  // Only by-number and by-period consults are sent. Any other type records X001.
  if (c.tpConsulta != TtpConsulta::tcPorNumero && c.tpConsulta != TtpConsulta::tcPorPeriodo) {
    Response.Erros.NovoCodigo("X001");
    return;
  }
  const TDocElement& e = ConfigMsgDados().ConsultarNFSe;
  TNFSeParamsResponse p = ParamsDaMensagem(e, e.DocElemento);
  const std::string& P = p.Prefixo;
  const std::string& T = p.Prefixo2;
  std::string& x = p.Xml;
  // An NFS-e number made only of non-digits is left out of the message.
  const std::string numero = Digitos(c.NumeroIniNFSe);
  if (!numero.empty()) x += Tag(P + "NumeroNfse", numero);
  // A period is sent only when both dates are positive, formatted as yyyy-mm-dd, for example
  // 2024-03-01.
  if (c.DataInicial > 0 && c.DataFinal > 0)
    x += Tag(P + "PeriodoEmissao", Tag(P + "DataInicial", platform::FormatDateTime("yyyy-mm-dd", c.DataInicial)) +
                                       Tag(P + "DataFinal", platform::FormatDateTime("yyyy-mm-dd", c.DataFinal)));
  // The Tomador tag takes the message prefix, and its CpfCnpj and registration take the type
  // prefix.
  if (!c.CNPJTomador.empty())
    x += Tag(P + "Tomador", Tag(T + "CpfCnpj", GerarTagCpfCnpj(c.CNPJTomador, T)) +
                                GerarTagInscMunicipal(mensagem::Escapar(c.IMTomador), T));
  if (!c.CNPJInter.empty())
    x += Tag(P + "IntermediarioServico",
             (c.RazaoInter.empty() ? std::string() : Tag(T + "RazaoSocial", mensagem::Escapar(c.RazaoInter))) +
                 Tag(T + "CpfCnpj", GerarTagCpfCnpj(c.CNPJInter, T)) +
                 GerarTagInscMunicipal(mensagem::Escapar(c.IMInter), T));
  GerarMsgDadosConsultaNFSe(Response, p);
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response,
                                                          TNFSeParamsResponse& P) {
  // The Prestador block always comes first, followed by the optional filters gathered in P.Xml.
  Response.ArquivoEnvio =
      "<" + P.Prefixo + P.TagEnvio + P.NameSpace + ">" + BlocoPrestador(P) + P.Xml + "</" + P.Prefixo + P.TagEnvio + ">";
}

void TVORuNFSeProviderABRASFv1::TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  Owner().NotasFiscais().Clear();
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    LerListaNfse(&raiz, Response);
  });
}

// ---- Batch issue -------------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  // Every check runs before returning, so errors add up. No notes with MinRps 1 gives both X002
  // and X005.
  if (Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meUnitario ||
      Response.ModoEnvio == TmodoEnvio::meTeste)
    Response.Erros.NovoCodigo("X001");
  if (Response.NumeroLote.empty()) Response.Erros.NovoCodigo("X111");
  if (notas.Count() == 0) Response.Erros.NovoCodigo("X002");
  // With MaxRps 50 and 51 notes, the row is X003 with the text TextoRpsAcimaDoMaximo(50, 51).
  if (notas.Count() > Response.MaxRps) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, notas.Count());
  }
  if (notas.Count() < Response.MinRps) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X005";
    e.Descricao = TextoRpsAbaixoDoMinimo(Response.MinRps, notas.Count());
  }
  if (Response.Erros.Count() > 0) return;

  TNFSeParamsResponse p;
  // ParamsDoLote returns false only after GerarListaRps has recorded the signing error.
  if (ParamsDoLote(Response, ConfigMsgDados().LoteRps, p)) GerarMsgDadosEmitir(Response, p);
}

bool TVORuNFSeProviderABRASFv1::ParamsDoLote(TNFSeEmiteResponse& Response, const TDocElement& AElemento,
                                             TNFSeParamsResponse& P) {
  // The RPS list is built and signed before any lot attribute is set, so a signing failure leaves
  // P holding only the message parameters.
  P = ParamsDaMensagem(AElemento, AElemento.DocElemento);
  std::string lista;
  if (!GerarListaRps(Response, ConfigAssinar().Rps, P.Prefixo2, lista)) return false;
  // The root's namespace is repeated on LoteRps only when GerarNSLoteRps is set.
  P.NameSpace2 = ConfigMsgDados().GerarNSLoteRps ? P.NameSpace : std::string();
  const TConfigWebServices& ws = ConfigWebServices();
  // With AtribVerLote "versao" and VersaoDados "1.00", the lot gets ' versao="1.00"'. Without an
  // attribute name, no version is sent.
  if (!ws.AtribVerLote.empty()) P.Versao = " " + ws.AtribVerLote + "=\"" + mensagem::Escapar(ws.VersaoDados) + "\"";
  P.IdAttr = GerarIdLote(mensagem::Escapar(Response.NumeroLote));
  P.Xml = SemQuebras(lista);
  return true;
}

bool TVORuNFSeProviderABRASFv1::GerarListaRps(TNFSeEmiteResponse& Response, bool AAssinar,
                                              const std::string& APrefixoTS, std::string& ALista) {
  // Each note's XML is regenerated, so earlier content of XmlRps is replaced.
  const std::string idAttr = IdAttrAssinatura();
  const TDocElement& rps = ConfigMsgDados().XmlRps;
  TNotasFiscais& notas = Owner().NotasFiscais();
  for (int i = 0; i < notas.Count(); ++i) {
    TNotaFiscal& nota = notas.Items(i);
    nota.GerarXML();
    // The declaration is ensured and the line breaks removed before signing, so the signed text is
    // the text that is stored and sent.
    std::string xml = SemQuebras(ComDeclaracaoUtf8(nota.XmlRps));
    if (AAssinar) {
      // A signing failure is a row of this issue, never an exception out of it.
      try {
        xml = Owner().SSL().Assinar(xml, APrefixoTS + rps.DocElemento, rps.InfElemento, {}, {}, {}, idAttr,
                                    GerarIdAssinatura(xml, rps.DocElemento, idAttr));
      } catch (const std::exception& e) {
        // Notes before the failing one keep their signed XML and their saved files, and the
        // remaining notes are not processed.
        Response.Erros.NovoCodigo("X801", e.what());
        return false;
      }
    }
    nota.XmlRps = xml;
    SalvarXmlRps(nota);
    // The first processing instruction is dropped before the RPS is joined, since the list is
    // embedded inside the lot message.
    ALista += AjustarTagRps(dfe::RemoverPrimeiraInstrucao(xml));
  }
  return true;
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& P) {
  const std::string raiz = P.Prefixo + P.TagEnvio;
  // Any mode other than the asynchronous batch wraps the RPS list directly in the root, without
  // the LoteRps header.
  if (Response.ModoEnvio != TmodoEnvio::meLoteAssincrono) {
    Response.ArquivoEnvio = "<" + raiz + P.NameSpace + ">" + P.Xml + "</" + raiz + ">";
    return;
  }
  Response.ArquivoEnvio = MensagemLoteRps(Response, P);
}

std::string TVORuNFSeProviderABRASFv1::MensagemLoteRps(const TNFSeEmiteResponse& Response,
                                                       const TNFSeParamsResponse& P) {
  const std::string raiz = P.Prefixo + P.TagEnvio;
  const std::string& t = P.Prefixo2;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // LoteRps takes the message prefix, the optional repeated namespace, the Id and the version. Its
  // children take the type prefix, in this order: NumeroLote, Cnpj, InscricaoMunicipal,
  // QuantidadeRps and ListaRps. QuantidadeRps is the count of all stored notes, for example "3".
  return "<" + raiz + P.NameSpace + "><" + P.Prefixo + "LoteRps" + P.NameSpace2 + P.IdAttr + P.Versao + ">" +
         Tag(t + "NumeroLote", mensagem::Escapar(Response.NumeroLote)) + Tag(t + "Cnpj", Digitos(emitente.CNPJ)) +
         GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), t) +
         Tag(t + "QuantidadeRps", std::to_string(Owner().NotasFiscais().Count())) + Tag(t + "ListaRps", P.Xml) +
         "</" + P.Prefixo + "LoteRps></" + raiz + ">";
}

void TVORuNFSeProviderABRASFv1::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    Response.Data = DataFilho(&raiz, "DataRecebimento", FpFormatoDataRecebimento);
    // The protocol read here is what the situation and batch consults later require. An empty one
    // makes them record X101.
    Response.Protocolo = mensagem::Texto(&raiz, "Protocolo");
  });
}

// ---- Cancellation ----------------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The checks return at the first failure, so only one of X108 and X109 is ever recorded.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.CodCancelamento.empty()) {
    Response.Erros.NovoCodigo("X109");
    return;
  }
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  TNFSeParamsResponse p = ParamsDaMensagem(ConfigMsgDados().CancelarNFSe, "CancelarNfseEnvio");
  // The Id is built from the digits of the issuer's CNPJ and registration and from the escaped
  // note number.
  p.IdAttr = GerarIdCancelamento(Digitos(emitente.CNPJ), Digitos(emitente.InscMun), mensagem::Escapar(c.NumeroNFSe));
  if (ConfigGeral().CancPreencherMotivo) {
    if (c.MotCancelamento.empty()) {
      Response.Erros.NovoCodigo("X110");
      return;
    }
    // The motive is required and sent only when CancPreencherMotivo is set. It is trimmed and
    // escaped, and it stays empty otherwise.
    p.Motivo = Tag(p.Prefixo2 + "MotivoCancelamento", mensagem::Escapar(platform::Trim(c.MotCancelamento)));
  }
  GerarMsgDadosCancelaNFSe(Response, p);
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response,
                                                         TNFSeParamsResponse& P) {
  const std::string& t = P.Prefixo2;
  const TInfCancelamento& c = Response.InfCancelamento;
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  const std::string identificacao =
      Tag(t + "IdentificacaoNfse", Tag(t + "Numero", mensagem::Escapar(c.NumeroNFSe)) +
                                       Tag(t + "Cnpj", Digitos(emitente.CNPJ)) +
                                       GerarTagInscMunicipal(mensagem::Escapar(emitente.InscMun), t) +
                                       Tag(t + "CodigoMunicipio", mensagem::Escapar(ConfigGeral().CodIBGE)));
  // Pedido takes the message prefix, while InfPedidoCancelamento carries the Id and, like its
  // children, takes the type prefix. The motive follows the cancellation code.
  Response.ArquivoEnvio = "<" + P.Prefixo + P.TagEnvio + P.NameSpace + "><" + P.Prefixo + "Pedido><" + t +
                          "InfPedidoCancelamento" + P.IdAttr + ">" + identificacao +
                          Tag(t + "CodigoCancelamento", mensagem::Escapar(c.CodCancelamento)) + P.Motivo + "</" + t +
                          "InfPedidoCancelamento></" + P.Prefixo + "Pedido></" + P.Prefixo + P.TagEnvio + ">";
}

const TVORuXmlNode* TVORuNFSeProviderABRASFv1::NoDoCancelamento(const TVORuXmlNode& ARaiz,
                                                              TNFSeWebserviceResponse& Response) {
  // A reply with neither Cancelamento nor RetCancelamento records X209. An inner NfseCancelamento
  // is used when present, and the outer node otherwise.
  const TVORuXmlNode* k = FilhoOu(&ARaiz, "Cancelamento", "RetCancelamento");
  if (!k) {
    Response.Erros.NovoCodigo("X209");
    return nullptr;
  }
  const TVORuXmlNode* nfse = mensagem::Filho(k, "NfseCancelamento");
  return nfse ? nfse : k;
}

bool TVORuNFSeProviderABRASFv1::LerPedidoCancelamento(const TVORuXmlNode* AInfPedido, TPedidoCancelamento& APedido) {
  // The code is read before the identification check, so it stays set even when false is returned.
  APedido.InfID.ID = AtributoDe(AInfPedido, IdAttrAssinatura());
  APedido.CodigoCancelamento = mensagem::Texto(AInfPedido, "CodigoCancelamento");
  const TVORuXmlNode* id = mensagem::Filho(AInfPedido, "IdentificacaoNfse");
  if (!id) return false;
  APedido.IdentificacaoNfse.Numero = mensagem::Texto(id, "Numero");
  APedido.IdentificacaoNfse.Cnpj = mensagem::Texto(id, "Cnpj");
  APedido.IdentificacaoNfse.InscricaoMunicipal = mensagem::Texto(id, "InscricaoMunicipal");
  APedido.IdentificacaoNfse.CodigoMunicipio = mensagem::Texto(id, "CodigoMunicipio");
  return true;
}

void TVORuNFSeProviderABRASFv1::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response);
    TRetCancelamento& ret = Response.RetCancelamento;
    const TVORuXmlNode* k = NoDoCancelamento(raiz, Response);
    if (!k) return;
    // Without Confirmacao, X204 is recorded and the cancellation result stays unread.
    const TVORuXmlNode* f = mensagem::Filho(k, "Confirmacao");
    if (!f) {
      Response.Erros.NovoCodigo("X204");
      return;
    }
    // A first date is taken from Confirmacao, trying DataHoraCancelamento and then DataHora, and
    // it decides a provisional "Cancelado".
    ret.DataHora = DataFilho(f, "DataHoraCancelamento", FpFormatoDataHora);
    if (ret.DataHora == 0) ret.DataHora = DataFilho(f, "DataHora", FpFormatoDataHora);
    ret.Situacao = ret.DataHora > 0 ? "Cancelado" : "";

    const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(f, "Pedido"), "InfPedidoCancelamento");
    if (!inf || !LerPedidoCancelamento(inf, ret.Pedido)) return;

    // When InfConfirmacaoCancelamento exists, its DataHora overrides the first date. A
    // non-positive value clears the situation, and no file is saved.
    const TVORuXmlNode* confirmacao = mensagem::Filho(f, "InfConfirmacaoCancelamento");
    if (!confirmacao) return;
    ret.Sucesso = mensagem::Texto(confirmacao, "Sucesso");
    ret.DataHora = DataFilho(confirmacao, "DataHora", FpFormatoDataHora);
    if (ret.DataHora <= 0) {
      ret.Situacao.clear();
      return;
    }
    ret.Situacao = "Cancelado";

    // The processed cancellation: the request's "Pedido" and the reply's
    // confirmation inside "Cancelamento" with the attributes of the sent root.
    const std::string& envio = Response.ArquivoEnvio;
    std::string atributos;
    // The root's attributes are taken from the first occurrence of the root name in the sent text,
    // up to the next '>'. For example, '<ns:CancelarNfseEnvio xmlns:ns="A">' gives 'xmlns:ns="A"',
    // and the stored root becomes '<Cancelamento xmlns:ns="A">'.
    const std::size_t nome = envio.find("CancelarNfseEnvio");
    if (nome != std::string::npos) {
      const std::size_t inicio = nome + std::string("CancelarNfseEnvio").size();
      const std::size_t fim = envio.find('>', inicio);
      atributos = platform::Trim(envio.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    }
    const std::string documento = "<Cancelamento" + (atributos.empty() ? std::string() : " " + atributos) + ">" +
                                  ExtrairTagXml(envio, "Pedido", true, true) +
                                  ExtrairTagXml(Response.ArquivoRetorno, "InfConfirmacaoCancelamento", true, true) +
                                  "</Cancelamento>";
    // The file is named after the Id read from the request, followed by "-procCancNFSe".
    SalvarXmlCancelamento(ret.Pedido.InfID.ID + "-procCancNFSe", documento);
  });
}

// ---- Operations not offered -------------------------------------------------------------------------

void TVORuNFSeProviderABRASFv1::PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response) {
  // The X001 row is recorded before NaoImplementado is called.
  Response.Erros.NovoCodigo("X001");
  NaoImplementado();
}

void TVORuNFSeProviderABRASFv1::GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse&, TNFSeParamsResponse&) {
  // Both of these steps throw with kServicoNaoImplementado instead of recording an error row.
  throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
}

void TVORuNFSeProviderABRASFv1::TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse&) {
  throw dfe::EVORuDFeException(std::string(kServicoNaoImplementado));
}

// Defines the GerarMsgDados step of each service named below, six in all, each of which only calls
// NaoImplementado. The #undef keeps the macro from reaching any later code.
#define ABRASFV1_MENSAGEM_NAO_OFERECIDA(Grupo, TResposta)                                                 \
  void TVORuNFSeProviderABRASFv1::GerarMsgDados##Grupo(TResposta&, TNFSeParamsResponse&) { NaoImplementado(); }
ABRASFV1_MENSAGEM_NAO_OFERECIDA(GerarToken, TNFSeGerarTokenResponse)
ABRASFV1_MENSAGEM_NAO_OFERECIDA(EnviarEvento, TNFSeEnviarEventoResponse)
ABRASFV1_MENSAGEM_NAO_OFERECIDA(ConsultarEvento, TNFSeConsultarEventoResponse)
ABRASFV1_MENSAGEM_NAO_OFERECIDA(ConsultarDFe, TNFSeConsultarDFeResponse)
ABRASFV1_MENSAGEM_NAO_OFERECIDA(ConsultarParam, TNFSeConsultarParamResponse)
ABRASFV1_MENSAGEM_NAO_OFERECIDA(ConsultarSeqRps, TNFSeConsultarSeqRpsResponse)
#undef ABRASFV1_MENSAGEM_NAO_OFERECIDA

}  // namespace nfse
