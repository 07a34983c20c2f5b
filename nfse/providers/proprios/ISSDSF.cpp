/*
 * Builds the requests and reads the replies for a provider family whose operations each carry
 * their message inside a "mensagemXml" element over SOAP 1.1. Two static web dialects and one
 * shared configuration set the operations, schemas, signing and send mode; the ISSDSF provider
 * sends the batch synchronously, and the Siat provider sends it asynchronously with escaped text
 * and four operations. Each Prepar method first checks the Response's input, adding error codes
 * and returning before anything is built, then wraps its content with CidadeERemetente and Pedido
 * into Response.ArquivoEnvio. Each TratarRetorno method finds its element through LerRetorno,
 * collects errors and alerts with LerMensagensRetorno, and loads returned notes through LerNotas.
 * Emission signs each RPS's text before its fragment is written, because the fragment carries that
 * signature.
 */
#include "nfse/providers/proprios/ISSDSF.h"

#include <algorithm>
#include <cstdio>

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTexto.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/codes/CodigosMunicipio.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposFixos.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::BrancosADireita;
using campos::Centavos;
using campos::Filho;
using campos::SimNaoRetido;
using campos::Texto;
using campos::ZerosAEsquerda;
using mensagem::Elemento;
using mensagem::ElementoTexto;

// The request documents' namespaces and schema folder share one host.
const std::string kHostISSDSF = "http://localhost:8080/WsNFe2/";
// Namespace of the request roots, and the first half of every schemaLocation pair that Pedido
// writes.
const std::string kNsLote = kHostISSDSF + "lote";
// Namespace of the RPS types, given to the configuration as NameSpaceRps.
const std::string kNsTipos = kHostISSDSF + "tp";

// The message in a CDATA section of "mensagemXml" (escaped text in Siat's:
// "&" too, so that a value typed with one reaches the service as typed).
TServicoNFSe ServicoISSDSF(const std::string& AOperacao, std::vector<std::string> ARetorno, bool AEscapar = false) {
  // The operation element wraps "mensagemXml". AEscapar chooses escaped text over CDATA, and
  // ARetorno is the path of element names down to the reply's content, for example "enviarReturn"
  // and then "RetornoEnvioLoteRPS".
  return {.Corpo = "<lot:" + AOperacao + "><mensagemXml>{dados}</mensagemXml></lot:" + AOperacao + ">",
          .Embutir = AEscapar ? TEmbutirMensagem::emTexto : TEmbutirMensagem::emCDATA,
          .CaminhoResposta = std::move(ARetorno),
          .Namespaces = {"xmlns:lot=\"{NameSpace}\""}};
}

// The ISSDSF table has eight operations, including the synchronous send, the test send and the
// last-RPS consult. Its cleanups also strip default prefixes, which the Siat table does not do.
const TDialetoWebNFSe kWebISSDSF{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoISSDSF("enviar", {"enviarReturn", "RetornoEnvioLoteRPS"})},
                 {TMetodo::tmRecepcionarSincrono,
                  ServicoISSDSF("enviarSincrono", {"enviarSincronoReturn", "RetornoEnvioLoteRPS"})},
                 {TMetodo::tmTeste, ServicoISSDSF("testeEnviar", {"testeEnviarReturn", "RetornoEnvioLoteRPS"})},
                 {TMetodo::tmConsultarLote, ServicoISSDSF("consultarLote", {"consultarLoteReturn"})},
                 {TMetodo::tmConsultarNFSePorRps, ServicoISSDSF("consultarNFSeRps", {"consultarNFSeRpsReturn"})},
                 {TMetodo::tmConsultarNFSe, ServicoISSDSF("consultarNota", {"consultarNotaReturn"})},
                 {TMetodo::tmCancelarNFSe, ServicoISSDSF("cancelar", {"cancelarReturn"})},
                 {TMetodo::tmConsultarSeqRps, ServicoISSDSF("consultarSequencialRps", {"consultarSequencialRpsReturn"})}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarEspacosEntreTags,
                 &limpeza::RetirarQuebrasDeLinha, &limpeza::RetirarPrefixosPadrao},
};

// The Siat table has only four operations, and each one escapes its message. Its consult and
// cancel reply paths go one element deeper than in the ISSDSF table.
const TDialetoWebNFSe kWebSiat{
    .Transporte = TTransporteNFSe::Soap11,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    .Servicos = {{TMetodo::tmRecepcionar, ServicoISSDSF("enviar", {"enviarReturn", "RetornoEnvioLoteRPS"}, true)},
                 {TMetodo::tmConsultarLote, ServicoISSDSF("consultarLote", {"consultarLoteReturn", "RetornoConsultaLote"}, true)},
                 {TMetodo::tmConsultarNFSe,
                  ServicoISSDSF("consultarNota", {"consultarNotaReturn", "RetornoConsultaNotas"}, true)},
                 {TMetodo::tmCancelarNFSe,
                  ServicoISSDSF("cancelar", {"cancelarReturn", "RetornoCancelamentoNFSe"}, true)}},
    .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml, &limpeza::RetirarEspacosEntreTags,
                 &limpeza::RetirarQuebrasDeLinha},
};

// Both providers build their configuration here. They differ only in AModo.
TConfiguracaoDialetoNFSe ConfiguracaoDSF(TmodoEnvio AModo) {
  // The asynchronous, synchronous and test sends all validate against the same batch schema.
  const std::string lote = "ReqEnvioLoteRPS.xsd";
  return {
      .NameSpace = kNsLote,
      .Schema = "***",
      .VersaoDados = "1.00",
      .VersaoAtrib = "1.00",
      .Prefixo = "ns1",
      .PrefixoTS = "tipos",
      .Identificador = std::string("Id"),
      .ModoEnvio = AModo,
      .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                  .EnviarLoteSincrono = true,
                                                  .ConsultarLote = true,
                                                  .ConsultarRps = true,
                                                  .ConsultarNfse = true,
                                                  .CancelarNfse = true,
                                                  .ConsultarSeqRps = true,
                                                  .TestarEnvio = true},
      .Schemas = {{TMetodo::tmRecepcionar, lote},
                  {TMetodo::tmRecepcionarSincrono, lote},
                  {TMetodo::tmTeste, lote},
                  {TMetodo::tmConsultarLote, "ReqConsultaLote.xsd"},
                  {TMetodo::tmConsultarNFSePorRps, "ReqConsultaNFSeRPS.xsd"},
                  {TMetodo::tmConsultarNFSe, "ReqConsultaNotas.xsd"},
                  {TMetodo::tmCancelarNFSe, "ReqCancelamentoNFSe.xsd"},
                  {TMetodo::tmConsultarSeqRps, "ConsultaSeqRps.xsd"}},
      .DetalharServico = true,
      .Particularidades =
          TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
      .IncluirURI = true,
      .QuebradeLinha = std::string("<br >"),
      .UsarNumLoteConsLote = true,
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSe,
                  &TConfigAssinar::CancelarNFSe},
      .Elementos = {{TMetodo::tmRecepcionar, TDocElement{kNsLote, "Lote", "ReqEnvioLoteRPS"}},
                    {TMetodo::tmRecepcionarSincrono, TDocElement{kNsLote, "Lote", "ReqEnvioLoteRPS"}},
                    {TMetodo::tmConsultarLote, TDocElement{kNsLote, "", "ReqConsultaLote"}},
                    {TMetodo::tmConsultarNFSePorRps, TDocElement{kNsLote, "Lote", "ReqConsultaNFSeRPS"}},
                    {TMetodo::tmConsultarNFSe, TDocElement{kNsLote, "Lote", "ReqConsultaNotas"}},
                    {TMetodo::tmCancelarNFSe, TDocElement{kNsLote, "Lote", "ReqCancelamentoNFSe"}}},
      .NameSpaceRps = kNsTipos,
      .CancPreencherMotivo = true,
  };
}

// Only the date part is written, as year-month-day. Both batch dates and both consult dates use
// this format.
std::string DataISSDSF(TDateTime d) { return platform::FormatDateTime("yyyy-mm-dd", d); }

// The company's name as the header takes it: plain letters, printable
// characters only.
std::string RazaoSocial(const std::string& ANome) {
  std::string texto = platform::Utf8ToCp1252(dfe::RetirarAcentos(platform::Trim(ANome)));
  for (char& c : texto) {
    // The cast makes bytes of 128 and above compare as greater than 126 instead of as negative
    // values.
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u < 32 || u > 126) && c != '\r' && c != '\n' && c != '\b') c = ' ';
  }
  return texto;
}

}  // namespace

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderISSDSF::ConfiguracaoDialeto() const {
  // The function-local static is built once, on the first call, and lives for the whole program,
  // so the returned pointer stays valid. This provider sends its batch synchronously.
  static const TConfiguracaoDialetoNFSe c = ConfiguracaoDSF(TmodoEnvio::meLoteSincrono);
  return &c;
}
const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSiat::ConfiguracaoDialeto() const {
  // The configuration is the same except that the batch is sent asynchronously.
  static const TConfiguracaoDialetoNFSe c = ConfiguracaoDSF(TmodoEnvio::meLoteAssincrono);
  return &c;
}
// Both static tables have program lifetime, so handing out their addresses is fine.
const TDialetoWebNFSe* TVORuNFSeProviderISSDSF::DialetoWeb() const { return &kWebISSDSF; }
const TDialetoWebNFSe* TVORuNFSeProviderSiat::DialetoWeb() const { return &kWebSiat; }

// ---- Request frame -------------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSDSF::Pedido(const std::string& ARaiz, const std::string& ASchema,
                                            const std::string& AConteudo) {
  // The root's namespace is the batch one from the message settings, whatever request is being
  // built.
  const TConfigMsgDados& m = ConfigMsgDados();
  const std::string& ns = m.LoteRps.xmlns;
  std::string raiz = ARaiz, atributos;
  // With a namespace and the prefix "ns1", "ReqEnvioLoteRPS" becomes "ns1:ReqEnvioLoteRPS" and the
  // root declares xmlns:ns1. Without a prefix, the namespace is declared as the default. Without a
  // namespace, the root stays unprefixed.
  if (!ns.empty()) {
    if (!m.Prefixo.empty()) {
      raiz = m.Prefixo + ":" + ARaiz;
      atributos += " xmlns:" + m.Prefixo + "=\"" + ns + "\"";
    } else {
      atributos += " xmlns=\"" + ns + "\"";
    }
  }
  // The types namespace is declared only when it is set and differs from the root's namespace. It
  // goes under PrefixoTS, or becomes the default when PrefixoTS is empty.
  if (!m.XmlRps.xmlns.empty() && m.XmlRps.xmlns != ns)
    atributos += (m.PrefixoTS.empty() ? " xmlns=\"" : " xmlns:" + m.PrefixoTS + "=\"") + m.XmlRps.xmlns + "\"";
  // The schemaLocation always pairs kNsLote with the shared host's "xsd/" folder plus ASchema,
  // even when the message settings carry another namespace.
  atributos += " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"" + kNsLote + " " +
               kHostISSDSF + "xsd/" + ASchema + "\"";
  // The closing tag repeats the same prefixed name as the opening tag.
  return "<" + raiz + atributos + ">" + AConteudo + "</" + raiz + ">";
}

std::string TVORuNFSeProviderISSDSF::CidadeERemetente(const std::string& ANomeCidade) {
  const auto& g = Owner().Configuracoes().Geral();
  // The municipality goes out as its TOM code. A three-digit code such as "123" is padded to
  // "0123", a longer code is kept as it is, and an empty result stays empty.
  std::string tom = IbgeToTom(g.CodigoMunicipio());
  if (!tom.empty()) tom = ZerosAEsquerda(tom, std::max<std::size_t>(4, tom.size()));
  // The remitter is always the issuer's CNPJ, reduced to digits.
  return Elemento(ANomeCidade, tom) + Elemento("CPFCNPJRemetente", util::Digitos(g.Emitente.CNPJ));
}

// ---- RPS signature ---------------------------------------------------------------------------------

std::string TVORuNFSeProviderISSDSF::CampoTributacao(const TNFSe& ANFSe) const {
  // This is the service's taxation, written with the provider's own conversion.
  return TributacaoToStr(ANFSe.Servico.Tributacao);
}
std::string TVORuNFSeProviderISSCampinas::CampoTributacao(const TNFSe& ANFSe) const {
  // This provider signs with the note's RPS taxation type instead.
  return TipoTributacaoRPSToStr(ANFSe.TipoTributacaoRPS);
}
std::string TVORuNFSeProviderISSDSF::CampoTomador(const std::string& ADigitos) const {
  // The taker becomes 14 zero-padded digits, so an 11-digit CPF gains three leading zeros.
  return ZerosAEsquerda(ADigitos, 14);
}
std::string TVORuNFSeProviderISSCampinas::CampoTomador(const std::string& ADigitos) const {
  // This provider hands the digits to campos::TipoEDocumento.
  return campos::TipoEDocumento(ADigitos);
}

std::string TVORuNFSeProviderISSDSF::TextoAssinaturaRps(const TNFSe& n) const {
  // The fields are concatenated in a fixed order. The taxation field is padded with blanks to two
  // characters, and the CNAE digits are zero-padded to ten. The two virtual fields are the only
  // parts the subclass changes.
  return campos::InicioAssinaturaRps(n, 11) + BrancosADireita(CampoTributacao(n), 2) +
         campos::SituacaoEValoresAssinaturaRps(n) + ZerosAEsquerda(util::Digitos(n.Servico.CodigoCnae), 10) +
         CampoTomador(util::Digitos(n.Tomador.IdentificacaoTomador.CpfCnpj));
}

void TVORuNFSeProviderISSDSF::GerarAssinaturaRps(TNFSe& ANFSe) {
  // The result is stored in ANFSe.Assinatura. PrepararEmitir calls this before FragmentoRps so
  // that the written RPS carries the signature.
  ANFSe.Assinatura = campos::AssinaturaRps(Owner().SSL(), TextoAssinaturaRps(ANFSe));
}

// ---- Batch ---------------------------------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararEmitir(TNFSeEmiteResponse& Response) {
  TNotasFiscais& notas = Owner().NotasFiscais();
  // An empty list adds X002. A list with more notes than Response.MaxRps adds X003 with both
  // counts. In either case no file is built.
  const int quantidade = notas.Count();
  if (quantidade == 0) Response.Erros.NovoCodigo("X002");
  else if (quantidade > Response.MaxRps)
    Response.Erros.NovoCodigo("X003", TextoRpsAcimaDoMaximo(Response.MaxRps, quantidade));
  if (Response.Erros.Count() > 0) return;
  const TConfigAssinar& a = ConfigAssinar();
  // Each RPS fragment is signed when either signing flag is on.
  const bool assinarRps = a.Rps || a.RpsGerarNFSe;
  std::string rps;
  // Zero means "not set yet", so the first note always sets inicio. Dates of D2, D1 and D3, in
  // that order, give dtInicio D1 and dtFim D3.
  TDateTime inicio = 0, fim = 0;
  double servicos = 0, deducoes = 0;
  for (int i = 0; i < quantidade; ++i) {
    TNotaFiscal& nota = notas.Items(i);
    GerarAssinaturaRps(nota.NFSe());
    rps += FragmentoRps(nota, assinarRps, ComDoisPontos(ConfigMsgDados().PrefixoTS), IdAttrAssinatura());
    const TNFSe& n = nota.NFSe();
    if (inicio == 0 || n.DataEmissao < inicio) inicio = n.DataEmissao;
    if (n.DataEmissao > fim) fim = n.DataEmissao;
    // The totals add up every item of every note. For example, two notes with items of 100.00 and
    // 50.00 give ValorTotalServicos 150.00.
    for (int j = 0; j < n.Servico.ItemServico.Count(); ++j) {
      servicos += n.Servico.ItemServico.Items(j).ValorTotal;
      deducoes += n.Servico.ItemServico.Items(j).ValorDeducoes;
    }
  }
  const auto& g = Owner().Configuracoes().Geral();
  const std::string cabecalho =
      CidadeERemetente() + ElementoTexto("RazaoSocialRemetente", RazaoSocial(g.Emitente.RazSocial)) +
      Elemento("transacao", notas.Transacao ? "true" : "false") + Elemento("dtInicio", DataISSDSF(inicio)) +
      Elemento("dtFim", DataISSDSF(fim)) + Elemento("QtdRPS", std::to_string(quantidade)) +
      Elemento("ValorTotalServicos", campos::ValorCabecalho(servicos)) +
      Elemento("ValorTotalDeducoes", campos::ValorCabecalho(deducoes)) + "<Versao>1</Versao><MetodoEnvio>WS</MetodoEnvio>";
  // The attribute name comes from the configuration ("Id"), and its value is "Lote_" followed by
  // the batch number. With batch number 7 this gives Id="Lote_7".
  const std::string lote = "<Lote " + ConfigGeral().Identificador + "=\"Lote_" + Response.NumeroLote + "\">" + rps +
                           "</Lote>";
  // The header and the batch go inside the "ReqEnvioLoteRPS" root that Pedido builds.
  Response.ArquivoEnvio = Pedido("ReqEnvioLoteRPS", "ReqEnvioLoteRPS.xsd", Elemento("Cabecalho", cabecalho) + lote);
}

void TVORuNFSeProviderISSDSF::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    // Errors are read both at the root and inside Cabecalho. When Cabecalho has no "Erros" list,
    // the root's "Erros" list is looked up instead, so the same "Erro" elements can be read twice.
    LerMensagensRetorno(raiz, Response, "Erros", "Erro");
    const dfe::TVORuXmlNode* cabecalho = Filho(raiz, "Cabecalho");
    if (cabecalho) LerMensagensRetorno(const_cast<dfe::TVORuXmlNode*>(cabecalho), Response, "Erros", "Erro");
    // The reply's batch number becomes the protocol.
    Response.Protocolo = Texto(cabecalho, "NumeroLote");
    const dfe::TVORuXmlNode* chave = campos::Caminho(raiz, {"ChavesNFSeRPS", "ChaveNFSeRPS"});
    // Without a key, only errors and the protocol are filled in. Otherwise the series and number
    // of the RPS and the number and verification code of the note come from that key.
    if (!chave) return;
    Response.SerieRps = Texto(Filho(chave, "ChaveRPS"), "SerieRPS");
    Response.NumeroRps = Texto(Filho(chave, "ChaveRPS"), "NumeroRPS");
    Response.NumeroNota = Texto(Filho(chave, "ChaveNFe"), "NumeroNFe");
    Response.CodigoVerificacao = Texto(Filho(chave, "ChaveNFe"), "CodigoVerificacao");
  });
}

// ---- Replies ---------------------------------------------------------------------------------------

template <class F>
void TVORuNFSeProviderISSDSF::LerRetorno(TNFSeWebserviceResponse& Response, const std::string& AElemento, F ALer) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    // The root is used when it has the name; otherwise its child is used. That child may be
    // nullptr, so every callback checks it.
    ALer(raiz->LocalName() == AElemento ? raiz : Filho(raiz, AElemento));
  });
}

template <class F>
void TVORuNFSeProviderISSDSF::LerNotas(TNFSeWebserviceResponse& Response, const dfe::TVORuXmlNode* AElemento,
                                       const std::string& ALista, F AAchar) {
  // A reply without the list adds nothing. A list without "Nota" items adds X203.
  const dfe::TVORuXmlNode* lista = Filho(AElemento, ALista);
  if (!lista) return;
  const auto notas = lista->Childrens().FindAllAnyNs("Nota");
  if (notas.empty()) {
    Response.Erros.NovoCodigo("X203");
    return;
  }
  // Each note gets its number, its RPS number and a one-based position.
  int posicao = 0;
  for (const dfe::TVORuXmlNode* no : notas) {
    // The numbers come from the nested keys first, then from the flat "NumeroNota" and "NumeroRPS"
    // elements.
    std::string numero = ObterNumeroNFe(no), rps = ObterNumeroRps(no);
    if (numero.empty()) numero = Texto(no, "NumeroNota");
    if (rps.empty()) rps = Texto(no, "NumeroRPS");
    LerNotaDoRetorno(Response, {numero, rps, ++posicao}, [&] {
      // AAchar finds the note this item belongs to. The item's whole XML is loaded into that note
      // and saved only when a note is returned.
      TNotaFiscal* nota = CarregarXmlNfse(AAchar(no), no->OuterXml());
      if (nota) SalvarXmlNfse(*nota);
    });
  }
}

std::string TVORuNFSeProviderISSDSF::ObterNumeroNFe(const dfe::TVORuXmlNode* ANota) {
  // This returns the note number from the "ChaveNFe" key.
  return Texto(Filho(ANota, "ChaveNFe"), "NumeroNFe");
}
std::string TVORuNFSeProviderISSDSF::ObterNumeroRps(const dfe::TVORuXmlNode* ANota) {
  // This returns the RPS number from the "ChaveRPS" key.
  return Texto(Filho(ANota, "ChaveRPS"), "NumeroRPS");
}

// ---- Batch consult ---------------------------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // The check is made on NumeroLote, while the "NumeroLote" element is filled from
  // Response.Protocolo.
  if (Response.NumeroLote.empty()) {
    Response.Erros.NovoCodigo("X111");
    return;
  }
  Response.ArquivoEnvio =
      Pedido("ReqConsultaLote", "ReqConsultaLote.xsd",
             Elemento("Cabecalho", CidadeERemetente() + "<Versao>1</Versao>" +
                                       ElementoTexto("NumeroLote", Response.Protocolo)));
}

void TVORuNFSeProviderISSDSF::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  LerRetorno(Response, "RetornoConsultaLote", [&](dfe::TVORuXmlNode* no) {
    // A reply without "RetornoConsultaLote" adds X203.
    if (!no) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    LerMensagensRetorno(no, Response, "Erros", "Erro");
    dfe::TVORuXmlNode* cabecalho = Filho(no, "Cabecalho");
    if (cabecalho) LerMensagensRetorno(cabecalho, Response, "Erros", "Erro");
    Response.Protocolo = Texto(cabecalho, "NumeroLote");
    // The send date is read as a date and time from the header's "DataEnvioLote".
    Response.Data =
        dfe::ObterConteudoDoNo(Filho(cabecalho, "DataEnvioLote"), dfe::TVORuTipoCampo::tcDatHor).AsDateTime();
    const dfe::TVORuXmlNode* lista = Filho(no, "ListaNFSe");
    // A missing list ends the reading quietly. A list without "ConsultaNFSe" items adds X203.
    if (!lista) return;
    const auto itens = lista->Childrens().FindAllAnyNs("ConsultaNFSe");
    if (itens.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    for (const dfe::TVORuXmlNode* item : itens) {
      TNFSeResumoCollectionItem& r = Response.Resumos.New();
      r.NumeroNota = Texto(item, "NumeroNFe");
      r.CodigoVerificacao = Texto(item, "CodigoVerificacao");
      r.NumeroRps = Texto(item, "NumeroRPS");
      r.SerieRps = Texto(item, "SerieRPS");
      // Escaped ampersands in the note's URL are turned back into plain "&".
      r.Link = platform::ReplaceAll(Texto(item, "URLNotaFiscal"), "&amp;", "&");
      // Each item overwrites these fields, so the Response keeps the last item's values while
      // Resumos keeps all of them.
      Response.NumeroNota = r.NumeroNota;
      Response.CodigoVerificacao = r.CodigoVerificacao;
      Response.NumeroRps = r.NumeroRps;
      Response.SerieRps = r.SerieRps;
    }
  });
}

// ---- Consult by RPS --------------------------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // Only the first missing field is reported: X102 for the number, otherwise X103 for the series.
  if (Response.NumeroRps.empty()) Response.Erros.NovoCodigo("X102");
  else if (Response.SerieRps.empty()) Response.Erros.NovoCodigo("X103");
  if (Response.Erros.Count() > 0) return;
  // The provider's municipal registration is sent as digits only.
  const std::string rps =
      Elemento("RPS", Elemento("InscricaoMunicipalPrestador",
                               util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun)) +
                          ElementoTexto("NumeroRPS", Response.NumeroRps) +
                          ElementoTexto("SeriePrestacao", Response.SerieRps));
  Response.ArquivoEnvio =
      Pedido("ReqConsultaNFSeRPS", "ReqConsultaNFSeRPS.xsd",
             Elemento("Cabecalho", CidadeERemetente() + "<transacao>false</transacao><Versao>1</Versao>") +
                 Elemento("Lote", Elemento("RPSConsulta", rps)));
}

void TVORuNFSeProviderISSDSF::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  LerRetorno(Response, "RetornoConsultaNFSeRPS", [&](dfe::TVORuXmlNode* no) {
    if (!no) return;
    LerMensagensRetorno(no, Response, "Erros", "Erro");
    LerNotas(Response, no, "NotasConsultadas", [&](const dfe::TVORuXmlNode* nota) {
      std::string rps = ObterNumeroRps(nota), numero = ObterNumeroNFe(nota);
      if (rps.empty()) rps = Texto(nota, "NumeroRPS");
      if (numero.empty()) numero = Texto(nota, "NumeroNota");
      // The note is looked up by RPS number first, then by note number with no RPS number.
      TNotaFiscal* achada = NotaDoRps(rps);
      return achada ? achada : NotaDoRps({}, numero);
    });
  });
}

// ---- Consult of notes between two dates -------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  const TInfConsultaNFSe& c = Response.InfConsultaNFSe;
  // A zero date counts as missing: X115 for the start date, otherwise X116 for the end date.
  if (c.DataInicial == 0) Response.Erros.NovoCodigo("X115");
  else if (c.DataFinal == 0) Response.Erros.NovoCodigo("X116");
  if (Response.Erros.Count() > 0) return;
  // The method is set to the consult of notes, so that row of the tables applies.
  Response.Metodo = TMetodo::tmConsultarNFSe;
  Response.ArquivoEnvio = Pedido(
      "ReqConsultaNotas", "ReqConsultaNotas.xsd",
      Elemento("Cabecalho", CidadeERemetente() +
                                Elemento("InscricaoMunicipalPrestador",
                                         util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun)) +
                                Elemento("dtInicio", DataISSDSF(c.DataInicial)) + Elemento("dtFim", DataISSDSF(c.DataFinal)) +
                                "<Versao>1</Versao>"));
}

void TVORuNFSeProviderISSDSF::TratarRetornoConsultaNFSePorNumero(TNFSeConsultaNFSeResponse& Response) {
  LerRetorno(Response, "RetornoConsultaNotas", [&](dfe::TVORuXmlNode* no) {
    if (!no) return;
    LerMensagensRetorno(no, Response, "Erros", "Erro");
    LerNotas(Response, no, "Notas", [&](const dfe::TVORuXmlNode* nota) {
      // This lookup uses the keys only, with no fallback to the flat elements, because
      // ObterNumeroRps and ObterNumeroNFe read only the keys.
      TNotaFiscal* achada = NotaDoRps(ObterNumeroRps(nota));
      return achada ? achada : NotaDoRps({}, ObterNumeroNFe(nota));
    });
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Only the first missing field is reported: X108, X117 or X110, in that order.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.CodVerificacao.empty()) Response.Erros.NovoCodigo("X117");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (Response.Erros.Count() > 0) return;
  const std::string nota = Elemento(
      "Nota", Elemento("InscricaoMunicipalPrestador", util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun)) +
                  ElementoTexto("NumeroNota", c.NumeroNFSe) + ElementoTexto("CodigoVerificacao", c.CodVerificacao) +
                  ElementoTexto("MotivoCancelamento", c.MotCancelamento));
  Response.ArquivoEnvio =
      Pedido("ReqCancelamentoNFSe", "ReqCancelamentoNFSe.xsd",
             Elemento("Cabecalho", CidadeERemetente() + "<transacao>false</transacao><Versao>1</Versao>") +
                 Elemento("Lote", nota));
}

void TVORuNFSeProviderISSDSF::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  LerRetorno(Response, "RetornoCancelamentoNFSe", [&](dfe::TVORuXmlNode* no) {
    if (!no) return;
    LerMensagensRetorno(no, Response, "Erros", "Erro");
    if (dfe::TVORuXmlNode* cabecalho = Filho(no, "Cabecalho")) LerMensagensRetorno(cabecalho, Response, "Erros", "Erro");
    TNotasFiscais& notas = Owner().NotasFiscais();
    LerNotas(Response, no, "NotasCanceladas", [&](const dfe::TVORuXmlNode* nota) {
      // An item that has "NumeroNota" is matched by note number. Any other item is matched by its
      // "NumeroRPS".
      return Filho(nota, "NumeroNota") ? notas.FindByNFSe(Texto(nota, "NumeroNota"))
                                       : notas.FindByRps(Texto(nota, "NumeroRPS"));
    });
  });
}

// ---- Last RPS number ---------------------------------------------------------------------------------

void TVORuNFSeProviderISSDSF::PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // The issuer needs both its municipal registration (X129) and its CNPJ (X130).
  if (e.InscMun.empty()) Response.Erros.NovoCodigo("X129");
  else if (e.CNPJ.empty()) Response.Erros.NovoCodigo("X130");
  if (Response.Erros.Count() > 0) return;
  std::string cidade = CidadeERemetente("CodCid");
  // The split point is just past "</CodCid>", which is 9 characters long. IMPrestador therefore
  // lands between the city and CPFCNPJRemetente.
  const auto fimCidade = cidade.find("</CodCid>") + 9;
  Response.ArquivoEnvio = Pedido(
      "ConsultaSeqRps", "ConsultaSeqRps.xsd",
      Elemento("Cabecalho", cidade.substr(0, fimCidade) + ElementoTexto("IMPrestador", e.InscMun) +
                                cidade.substr(fimCidade) + "<Versao>1</Versao>"));
}

void TVORuNFSeProviderISSDSF::TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response) {
  LerRetorno(Response, "RetornoConsultaSeqRps", [&](dfe::TVORuXmlNode* no) {
    if (!no) return;
    LerMensagensRetorno(no, Response, "Erros", "Erro");
    dfe::TVORuXmlNode* cabecalho = Filho(no, "Cabecalho");
    // Without "Cabecalho", only the root's messages are read and the sequence fields stay as they
    // were.
    if (!cabecalho) return;
    LerMensagensRetorno(cabecalho, Response, "Erros", "Erro");
    Response.CodCid = Texto(cabecalho, "CodCid");
    Response.CPFCNPJRemetente = Texto(cabecalho, "CPFCNPJRemetente");
    Response.IMPrestador = Texto(cabecalho, "IMPrestador");
    // This is the last RPS number the service reports, read as an integer.
    Response.NroUltimoRps = campos::Inteiro(cabecalho, "NroUltimoRps");
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

bool TVORuNFSeProviderISSDSF::ErroVazio(const std::string& ACodigo, const std::string& ADescricao,
                                        const std::string& ATexto) const {
  // An error is empty only when it has no code, no description and no text.
  return ACodigo.empty() && ADescricao.empty() && ATexto.empty();
}
bool TVORuNFSeProviderISSCampinas::ErroVazio(const std::string& ACodigo, const std::string& ADescricao,
                                             const std::string&) const {
  // Here an error that has only text counts as empty and is skipped.
  return ACodigo.empty() && ADescricao.empty();
}

void TVORuNFSeProviderISSDSF::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  // When the list element is missing, the messages are looked for directly under RootNode.
  const dfe::TVORuXmlNode* erros = Filho(RootNode, AListTag);
  if (!erros) erros = RootNode;
  for (const dfe::TVORuXmlNode* e : erros->Childrens().FindAllAnyNs(AMessageTag)) {
    const std::string codigo = Texto(e, "Codigo"), descricao = Texto(e, "Descricao");
    const std::string texto = platform::Trim(e->Content());
    // An error that is kept but has no description takes the element's trimmed text as its
    // description.
    if (ErroVazio(codigo, descricao, texto)) continue;
    TNFSeEventoCollectionItem& item = Response.Erros.New();
    item.Codigo = codigo;
    item.Descricao = descricao.empty() ? texto : descricao;
    // An error tied to an RPS gets "RPS " plus that RPS's number as its correction.
    if (const dfe::TVORuXmlNode* chave = Filho(e, "ChaveRPS")) item.Correcao = "RPS " + Texto(chave, "NumeroRPS");
  }
  // Alerts use the same fallback to the root. They are skipped when both code and description are
  // empty, whatever their text.
  const dfe::TVORuXmlNode* alertas = Filho(RootNode, "Alertas");
  if (!alertas) alertas = RootNode;
  for (const dfe::TVORuXmlNode* a : alertas->Childrens().FindAllAnyNs("Alerta")) {
    const std::string codigo = Texto(a, "Codigo"), descricao = Texto(a, "Descricao");
    if (codigo.empty() && descricao.empty()) continue;
    TNFSeEventoCollectionItem& item = Response.Alertas.New();
    item.Codigo = codigo;
    item.Descricao = descricao.empty() ? platform::Trim(a->Content()) : descricao;
  }
}

}  // namespace nfse
