/*
 * Sets up the BHISS provider on top of the ABRASF 1.00 base. Configuracao overrides the base
 * defaults for the line-break marker, the RPS limit, signing, the message namespace and element
 * names. WebBHISS maps each method to its SOAP names and cleans every reply with
 * LimparRetornoBHISS. PrepararConsultaNFSe and, for unitary sends only, PrepararEmitir write the
 * request text by hand into Response.ArquivoEnvio. TratarRetornoEmitir reads the answer to that
 * unitary send, and every other send mode falls through to the base. The Response object carries
 * the errors, the built message and the results read between these steps.
 */
#include "nfse/providers/abrasf1/BHISS.h"

#include <cctype>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "nfse/bases/DialetoSoapAbrasf.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;
using util::Digitos;

// The ABRASF namespace the BHISS messages use.
constexpr const char* kNameSpaceMensagensBHISS = "http://www.abrasf.org.br/nfse.xsd";

// The service namespace ("ws" on the envelope, base of the SOAP actions) is
// the municipality table's "NameSpace".
const TDialetoWebNFSe& WebBHISS() {
  // Built on the first call and shared by every later call. The last argument is the reply
  // clean-up list, here only LimparRetornoBHISS. Only the methods listed here get a SOAP binding.
  static const TDialetoWebNFSe web = DialetoSoapAbrasf(
      "ws", "{NameSpace}",
      {
          {TMetodo::tmRecepcionar, "RecepcionarLoteRpsRequest", "EnviarLoteRpsResposta", "RecepcionarLoteRps"},
          {TMetodo::tmConsultarLote, "ConsultarLoteRpsRequest", "ConsultarLoteRpsResposta", "ConsultarLoteRps"},
          {TMetodo::tmConsultarSituacao, "ConsultarSituacaoLoteRpsRequest", "ConsultarSituacaoLoteRpsResposta", "ConsultarSituacaoLoteRps"},
          {TMetodo::tmConsultarNFSePorRps, "ConsultarNfsePorRpsRequest", "ConsultarNfseRpsResposta", "ConsultarNfsePorRps"},
          {TMetodo::tmConsultarNFSe, "ConsultarNfsePorFaixaRequest", "ConsultarNfseFaixaResposta", "ConsultarNfse"},
          {TMetodo::tmCancelarNFSe, "CancelarNfseRequest", "CancelarNfseResposta", "CancelarNfse"},
          {TMetodo::tmGerar, "GerarNfseRequest", "GerarNfseResposta", "GerarNfse"},
      },
      {&LimparRetornoBHISS});
  return web;
}

// No escaping is done here, so callers pass text already escaped or reduced by Digitos. For
// example, Tag("Pagina", "2") gives "<Pagina>2</Pagina>".
std::string Tag(const std::string& nome, const std::string& conteudo) {
  return "<" + nome + ">" + conteudo + "</" + nome + ">";
}

}  // namespace

// The decoding first: a CDATA section of an escaped answer is one by the
// time the line breaks go, and keeps its own.
std::string LimparRetornoBHISS(std::string_view ARetorno) {
  std::string texto = RetirarQuebrasDeLinhaXml(limpeza::DecodificarEntidadesXml(ARetorno));
  // rfind with position 0 is a starts-with test, made on a trimmed copy so that leading blanks
  // before "<?" still count. The first instruction is removed from the untrimmed text.
  return platform::Trim(texto).rfind("<?", 0) == 0 ? dfe::RemoverPrimeiraInstrucao(texto) : texto;
}

void TVORuNFSeProviderBHISS::Configuracao() {
  // The base configuration runs first, so every setting below replaces its default.
  TVORuNFSeProviderABRASFv1::Configuracao();
  TConfigGeral& g = ConfigGeral();
  g.QuebradeLinha = "|";
  // PrepararEmitir compares the note count with Response.MaxRps, not with this field directly.
  g.NumMaxRpsGerar = 3;
  g.ServicosDisponibilizados.EnviarUnitario = true;
  TConfigAssinar& a = ConfigAssinar();
  // RpsGerarNFSe is also what PrepararEmitir passes to GerarListaRps to decide whether each RPS of
  // a unitary send is signed.
  a.Rps = a.LoteRps = a.CancelarNFSe = a.RpsGerarNFSe = a.LoteGerarNFSe = true;
  SetXmlNameSpace(kNameSpaceMensagensBHISS);
  TConfigMsgDados& m = ConfigMsgDados();
  m.ConsultarNFSe.DocElemento = "ConsultarNfseFaixaEnvio";
  m.GerarNFSe.InfElemento = "LoteRps";
  m.GerarNFSe.DocElemento = "GerarNfseEnvio";
  m.DadosCabecalho = GerarCabecalho("");
  // With "versao" set, PrepararEmitir writes versao="<VersaoDados>" on the LoteRps element.
  ConfigWebServices().AtribVerLote = "versao";
}

std::unique_ptr<TNFSeWClass> TVORuNFSeProviderBHISS::CriarGeradorXml(TNFSe& ANFSe) {
  // shared_from_this requires that this provider is already owned by a shared_ptr, otherwise it
  // throws.
  return std::make_unique<TNFSeW_BHISS>(shared_from_this(), ANFSe);
}

std::unique_ptr<TNFSeRClass> TVORuNFSeProviderBHISS::CriarLeitorXml(TNFSe& ANFSe) {
  return CriarLeitorNFSe<TNFSeR_BHISS>(shared_from_this(), ANFSe);
}

const TDialetoWebNFSe* TVORuNFSeProviderBHISS::DialetoWeb() const { return &WebBHISS(); }

void TVORuNFSeProviderBHISS::PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // Only number and range queries exist here. Any other query type records X001 and leaves
  // ArquivoEnvio untouched.
  if (c.tpConsulta != TtpConsulta::tcPorNumero && c.tpConsulta != TtpConsulta::tcPorFaixa) {
    Response.Erros.NovoCodigo("X001");
    return;
  }
  // The start number is mandatory, and a missing end number is simply omitted. For example, a
  // start of "12" with no end gives <Faixa><NumeroNfseInicial>12</NumeroNfseInicial></Faixa>.
  if (c.NumeroIniNFSe.empty()) {
    Response.Erros.NovoCodigo("X105");
    return;
  }
  Response.Metodo = TMetodo::tmConsultarNFSe;
  const std::string faixa =
      Tag("Faixa", Tag("NumeroNfseInicial", Digitos(c.NumeroIniNFSe)) +
                       (c.NumeroFinNFSe.empty() ? std::string() : Tag("NumeroNfseFinal", Digitos(c.NumeroFinNFSe))));
  const std::string& ns = ConfigMsgDados().ConsultarNFSe.xmlns;
  const std::string& prefixo = ConfigMsgDados().Prefixo;
  std::string atributo, p;
  // The root gets xmlns only when a namespace is configured. With prefix "ns" it reads
  // <ns:ConsultarNfseFaixaEnvio xmlns:ns="...">. Without a namespace the root stays unprefixed
  // even if a prefix is set. Inner elements never carry a prefix.
  if (!ns.empty()) {
    atributo = " xmlns" + (prefixo.empty() ? std::string() : ":" + prefixo) + "=\"" + mensagem::Escapar(ns) + "\"";
    p = ComDoisPontos(prefixo);
  }
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  // The provider's CNPJ and municipal registration come from the owner's emitter settings, not
  // from the query.
  Response.ArquivoEnvio = "<" + p + "ConsultarNfseFaixaEnvio" + atributo + ">" +
                          Tag("Prestador", Tag("Cnpj", Digitos(emitente.CNPJ)) +
                                               Tag("InscricaoMunicipal", Digitos(emitente.InscMun))) +
                          faixa + Tag("Pagina", std::to_string(c.Pagina)) + "</" + p + "ConsultarNfseFaixaEnvio>";
}

void TVORuNFSeProviderBHISS::PrepararEmitir(TNFSeEmiteResponse& Response) {
  // Only the unitary mode is built here; batch modes keep the base message.
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderABRASFv1::PrepararEmitir(Response);
    return;
  }
  const int quantidade = Owner().NotasFiscais().Count();
  // Both checks run before the single return, so an empty list and an oversized list are each
  // reported. For example, MaxRps 3 with 4 notes records X003 with the explanatory text.
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  if (quantidade > Response.MaxRps) {
    TNFSeEventoCollectionItem& e = Response.Erros.New();
    e.Codigo = "X003";
    e.Descricao = TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade);
  }
  if (Response.Erros.Count() > 0) return;

  std::string lista;
  // When the RPS list cannot be built, the method returns without writing ArquivoEnvio.
  if (!GerarListaRps(Response, ConfigAssinar().RpsGerarNFSe, ComDoisPontos(ConfigMsgDados().PrefixoTS), lista)) return;
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string ns = m.GerarNFSe.xmlns.empty() ? std::string() : " xmlns=\"" + mensagem::Escapar(m.GerarNFSe.xmlns) + "\"";
  const TConfigWebServices& ws = ConfigWebServices();
  const std::string versao =
      ws.AtribVerLote.empty() ? std::string() : " " + ws.AtribVerLote + "=\"" + mensagem::Escapar(ws.VersaoDados) + "\"";
  // The Id attribute appears only when IncluirURI is set. For example, identifier "Id" and batch
  // "15" give Id="Lote_15".
  const std::string idLote = ConfigAssinar().IncluirURI ? " " + ConfigGeral().Identificador + "=\"Lote_" +
                                                              mensagem::Escapar(Response.NumeroLote) + "\""
                                                        : std::string();
  const auto& emitente = Owner().Configuracoes().Geral().Emitente;
  std::string inscricao;
  // Letters and digits are kept, unlike the CNPJ, so "12.345-A" becomes "12345A". The cast to
  // unsigned char keeps isalnum defined for bytes above 127.
  for (char ch : emitente.InscMun)
    if (std::isalnum(static_cast<unsigned char>(ch))) inscricao += ch;
  // CR and LF are stripped from the generated RPS list before it is embedded. QuantidadeRps is the
  // owner's note count.
  Response.ArquivoEnvio =
      "<GerarNfseEnvio" + ns + "><LoteRps" + (m.GerarNSLoteRps ? ns : std::string()) + idLote + versao + ">" +
      Tag("NumeroLote", mensagem::Escapar(Response.NumeroLote)) + Tag("Cnpj", Digitos(emitente.CNPJ)) +
      Tag("InscricaoMunicipal", inscricao) + Tag("QuantidadeRps", std::to_string(quantidade)) +
      Tag("ListaRps", platform::ReplaceAll(platform::ReplaceAll(lista, "\r", ""), "\n", "")) +
      "</LoteRps></GerarNfseEnvio>";
}

void TVORuNFSeProviderBHISS::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // Replies to batch sends are read by the base.
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderABRASFv1::TratarRetornoEmitir(Response);
    return;
  }
  LerRetorno(Response, [&](const TVORuXmlNode& raiz) {
    LerMensagensRetorno(&raiz, Response, "ListaMensagemRetorno");
    // The batch list only when both lists are there: without the first, the
    // reading above has already taken the batch list (or the root).
    if (mensagem::Filho(&raiz, "ListaMensagemRetorno") && mensagem::Filho(&raiz, "ListaMensagemRetornoLote"))
      LerMensagensRetorno(&raiz, Response, "ListaMensagemRetornoLote");
    // Date, protocol and verification code are read before ListaNfse is checked, so they stay
    // filled even when X202 or X203 is recorded.
    Response.Data = DataFilho(&raiz, "DataRecebimento", dfe::TVORuTipoCampo::tcDatHor);
    Response.Protocolo = mensagem::Texto(&raiz, "Protocolo");
    Response.CodigoVerificacao = mensagem::Texto(&raiz, "CodigoVerificacao");
    const TVORuXmlNode* lista = mensagem::Filho(&raiz, "ListaNfse");
    if (!lista) {
      Response.Erros.NovoCodigo("X202");
      return;
    }
    // CompNfse is matched whatever its namespace prefix.
    const auto notas = lista->Childrens().FindAllAnyNs("CompNfse");
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    // Positions start at 1 because of the pre-increment, so the first note is 1.
    int posicao = 0;
    for (const TVORuXmlNode* comp : notas) {
      const TVORuXmlNode* inf = mensagem::Filho(mensagem::Filho(comp, "Nfse"), "InfNfse");
      // A note without Nfse/InfNfse throws, and the notes after it are not read.
      if (!inf) throw dfe::EVORuDFeException("a NFS-e devolvida não traz o elemento Nfse/InfNfse.");
      // A note issued without RPS (or of an RPS the list lacks) is a new note.
      LerNotaDoRetorno(Response, NotaDoComp(comp, ++posicao), [&] {
        // The callback looks up the note by the RPS number in IdentificacaoRps and hands it the
        // whole CompNfse XML.
        CarregarNotaDoRps(mensagem::Texto(mensagem::Filho(inf, "IdentificacaoRps"), "Numero"), XmlCompleto(comp));
      });
    }
  });
}

}  // namespace nfse
