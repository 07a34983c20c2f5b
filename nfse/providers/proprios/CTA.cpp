/*
 * Provider for an own XML layout posted as multipart. It offers asynchronous batch issue and
 * cancellation only, with both consults off, no certificate and an access key required. Issue
 * builds "RpsNfse" and cancellation builds "CancelaNfse", and both open with the header from
 * Autenticacao, which leaves "Prestador" open. The issue path adds the provider's registrations
 * before closing that group, while cancellation closes it at once. Every reply first passes
 * through LimparRetornoCTA; its messages are read from "a"/"mensagem", and each returned note is
 * matched to a loaded RPS by number.
 */
#include "nfse/providers/proprios/CTA.h"

#include "dfe/core/XmlReader.h"
#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using enum dfe::TVORuTipoCampo;

// Only issuing and cancelling have service entries. The issue reply is looked for under
// "Informacoes" and the cancellation reply under "GerarNfseResposta".
const TDialetoWebNFSe kWebCTA{
    .Transporte = TTransporteNFSe::Multi2,
    .MimeType = "text/xml",
    .MetodoHttp = "POST",
    .UseOuterXml = true,
    // The batch goes as the provider built it, with its UTF-8 declaration.
    .Servicos = {{TMetodo::tmRecepcionar, {.CaminhoResposta = {"Informacoes"}, .MontarCorpo = &CorpoMensagem}},
                 {TMetodo::tmCancelarNFSe, {.CaminhoResposta = {"GerarNfseResposta"}}}},
    .Limpezas = {&LimparRetornoCTA},
};

const TConfiguracaoDialetoNFSe kConfiguracaoCTA{
    .VersaoDados = "2.00",
    .VersaoAtrib = "2.00",
    .AtribVerLote = std::string("versao"),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .UseCertificateHTTP = false,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true, .CancelarNfse = true},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
};

// Every value of the table in code order; a value without code is left out.
constexpr std::string_view kTextosTributacaoCTA[] = {"0", "1", "2", "2", "2", "2", "3", "3", "4", "5"};
// Paired by index with kTextosTributacaoCTA, so several values share a code; e.g. the four values
// at indices 2 to 5 (exempt and immune, inside or outside) all write "2".
constexpr TTipoTributacaoRPS kValoresTributacaoCTA[] = {
    TTipoTributacaoRPS::ttTribnoMun,         TTipoTributacaoRPS::ttTribforaMun,
    TTipoTributacaoRPS::ttTribnoMunIsento,   TTipoTributacaoRPS::ttTribforaMunIsento,
    TTipoTributacaoRPS::ttTribnoMunImune,    TTipoTributacaoRPS::ttTribforaMunImune,
    TTipoTributacaoRPS::ttTribnoMunSuspensa, TTipoTributacaoRPS::ttTribforaMunSuspensa,
    TTipoTributacaoRPS::ttSimplesNacional,   TTipoTributacaoRPS::ttRetidonoMun};
// A code read back gives its first value.
constexpr std::string_view kCodigosLidosCTA[] = {"0", "1", "2", "3", "4", "5"};
// Paired by index with kCodigosLidosCTA. "2" reads back as ttTribnoMunIsento, so a note written as
// ttTribforaMunImune returns as ttTribnoMunIsento.
constexpr TTipoTributacaoRPS kValoresLidos[] = {
    TTipoTributacaoRPS::ttTribnoMun,         TTipoTributacaoRPS::ttTribforaMun,     TTipoTributacaoRPS::ttTribnoMunIsento,
    TTipoTributacaoRPS::ttTribnoMunSuspensa, TTipoTributacaoRPS::ttSimplesNacional, TTipoTributacaoRPS::ttRetidonoMun};

std::string TextoXml(const std::string& AValor) { return EscaparTextoXml(AValor); }

// "yyyy-mm-ddThh:nn:ss" of the moment.
std::string DataEmissao() { return platform::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", platform::Now()); }

}  // namespace

// A reply without any closing tag is taken as plain text. Its angle brackets and loose ampersands
// are escaped, and it is wrapped as the "Mensagem" of one "mensagem" under "a", the shape the
// message reader is called with, so a bare error text still becomes an error.
std::string LimparRetornoCTA(std::string_view ARetorno) {
  std::string texto(ARetorno);
  if (texto.find("</") == std::string::npos) {
    texto = platform::ReplaceAll(platform::ReplaceAll(texto, "<", "&lt;"), ">", "&gt;");
    texto = "<a><mensagem><codigo></codigo><Mensagem>" + limpeza::EscaparEComercialSolto(texto) +
            "</Mensagem><Correcao></Correcao></mensagem></a>";
  }
  // Every reply is then recoded to UTF-8 with a declaration, has its entities decoded and its
  // declaration removed, and loses spaces between tags and line breaks.
  texto = limpeza::RecodificarUtf8ComDeclaracao(texto);
  texto = limpeza::RemoverDeclaracaoXml(limpeza::DecodificarEntidadesXml(texto));
  return limpeza::RetirarQuebrasDeLinha(limpeza::RetirarEspacosEntreTags(texto));
}

std::string ChaveSegurancaEmissaoCTA(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                     const std::string& ADataEmissao) {
  // CNPJ, access key and date are joined without separators and converted to Windows-1252 before
  // hashing; the key is the Base64 of the text Sha256Hex returns.
  return platform::EncodeBase64(platform::Sha256Hex(platform::Utf8ToCp1252(ACNPJ + AChaveAcesso + ADataEmissao)));
}

std::string ChaveSegurancaCancelamentoCTA(const std::string& ACNPJ, const std::string& AChaveAcesso,
                                          const std::string& ADataEmissao) {
  // Same input as the issue key, but digested with SHA-1 through HashBytes, so a key built for one
  // message does not match the other.
  return platform::EncodeBase64(
      platform::HashBytes(platform::HashAlgorithm::SHA1, platform::Utf8ToCp1252(ACNPJ + AChaveAcesso + ADataEmissao)));
}

// ---- Provider -----------------------------------------------------------------------------------------

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderCTA200::ConfiguracaoDialeto() const { return &kConfiguracaoCTA; }
const TDialetoWebNFSe* TVORuNFSeProviderCTA200::DialetoWeb() const { return &kWebCTA; }

void TVORuNFSeProviderCTA200::Configuracao() {
  // The base configuration runs first, so the overrides below win.
  TVORuNFSeProviderProprio::Configuracao();
  TConfigGeral& g = ConfigGeral();
  // Batch and note consults are switched off; requests carry no namespace and are not checked
  // against schemas.
  g.ConsultaLote = g.ConsultaNFSe = false;
  g.Autenticacao.RequerCertificado = false;
  g.Autenticacao.RequerChaveAcesso = true;
  SetXmlNameSpace("");
  ConfigSchemas().Validar = false;
}

std::string TVORuNFSeProviderCTA200::TipoTributacaoRPSToStr(TTipoTributacaoRPS t) const {
  // Maps by index; e.g. ttRetidonoMun, the tenth value, writes "5".
  return dfe::EnumeradoToTexto(t, kTextosTributacaoCTA, kValoresTributacaoCTA);
}
TTipoTributacaoRPS TVORuNFSeProviderCTA200::StrToTipoTributacaoRPS(bool& ok, std::string_view s) const {
  // Only the six codes "0" to "5" are in the table.
  return dfe::TextoToEnumerado(ok, s, kCodigosLidosCTA, kValoresLidos);
}

std::string TVORuNFSeProviderCTA200::AjustarTagRps(const std::string& AXml) {
  // The RPS keeps only its inner content under a bare "Rps" tag, without the original element's
  // attributes.
  return "<Rps>" + limpeza::ExtrairConteudoElemento(AXml, "Rps") + "</Rps>";
}

std::string TVORuNFSeProviderCTA200::GerarIdLote(const std::string& ANumeroLote) {
  const std::string& id = ConfigGeral().Identificador;
  // With no identifier configured nothing is added; with identifier "Id" and batch "15" the result
  // is ` Id="15"`, whose leading space lets it follow an element name.
  return id.empty() ? std::string() : " " + id + "=\"" + ANumeroLote + "\"";
}

void TVORuNFSeProviderCTA200::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                  const std::string& AListTag, const std::string& AMessageTag) {
  // A null root adds nothing.
  if (!RootNode) return;
  const dfe::TVORuXmlNode* lista = Filho(RootNode, AListTag);
  // The list is looked for at the given tag, then at "Rps", then the root itself is used. Within
  // it the message-tag children are taken, or the "ListadeErros" children when there are none.
  if (!lista) lista = Filho(RootNode, "Rps");
  if (!lista) lista = RootNode;
  dfe::TVORuXmlNodeArray itens = lista->Childrens().FindAllAnyNs(AMessageTag);
  if (itens.empty()) itens = lista->Childrens().FindAllAnyNs("ListadeErros");
  for (const dfe::TVORuXmlNode* item : itens) {
    const std::string texto = platform::Trim(item->Content());
    // Blank items are skipped; every other item becomes an error with its trimmed text as
    // description and no code.
    if (!texto.empty()) Response.Erros.New().Descricao = texto;
  }
}

std::string TVORuNFSeProviderCTA200::Autenticacao(std::string (*AChave)(const std::string&, const std::string&,
                                                                        const std::string&)) {
  const TGeralConfNFSe& g = Owner().Configuracoes().Geral();
  // The moment is taken once, so the key and the "DataEmissao" element carry the same text; two
  // calls could fall in different seconds.
  const std::string data = DataEmissao();
  // "2" in production, "1" otherwise.
  const std::string producao = EmProducao() ? "2" : "1";
  // "Prestador" is left open: each caller must add its remaining fields and close it.
  return "<ChaveSeguranca>" + AChave(g.Emitente.CNPJ, g.Emitente.WSChaveAcesso, data) + "</ChaveSeguranca><Producao>" +
         producao + "</Producao><Prestador><DataEmissao>" + data + "</DataEmissao><Cnpj>" + TextoXml(g.Emitente.CNPJ) +
         "</Cnpj>";
}

// ---- Issue --------------------------------------------------------------------------------------------

void TVORuNFSeProviderCTA200::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // Needs at least one loaded note. The state registration and the Simples and incentive flags of
  // the whole batch come from the first note, while the municipal registration comes from the
  // configured issuer.
  const TNFSe& primeira = Owner().NotasFiscais().Items(0).NFSe();
  const std::string& im = Owner().Configuracoes().Geral().Emitente.InscMun;
  // The RPS list from Params.Xml goes inside "ListaRps", and Params.IdAttr follows the version
  // attribute.
  Response.ArquivoEnvio =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RpsNfse versao=\"" + ConfigWebServices().VersaoAtrib + "\"" +
      Params.IdAttr + ">" + Autenticacao(&ChaveSegurancaEmissaoCTA) + "<InscricaoEstadual>" +
      TextoXml(primeira.Prestador.IdentificacaoPrestador.InscricaoEstadual) + "</InscricaoEstadual><InscricaoMunicipal>" +
      TextoXml(im) + "</InscricaoMunicipal><OptanteSimplesNacional>" + SimNaoToStr(primeira.OptanteSimplesNacional) +
      "</OptanteSimplesNacional><IncentivoFiscalImunidade>" + SimNaoToStr(primeira.IncentivadorCultural) +
      "</IncentivoFiscalImunidade></Prestador><ListaRps>" + Params.Xml + "</ListaRps></RpsNfse>";
}

void TVORuNFSeProviderCTA200::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    dfe::TVORuXmlDocument doc;
    // The reply is parsed and its messages read from "a"/"mensagem" before any note is looked for.
    dfe::TVORuXmlNode* raiz = campos::RaizComMensagens(
        doc, Response, [&](dfe::TVORuXmlNode* r) { LerMensagensRetorno(r, Response, "a", "mensagem"); });
    const dfe::TVORuXmlNodeArray notas = raiz ? raiz->Childrens().FindAllAnyNs("Nfse") : dfe::TVORuXmlNodeArray{};
    // A reply marked successful but holding no "Nfse" gets "X203"; a failed reply just keeps its
    // messages.
    if (notas.empty() && Response.Sucesso) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      const std::string rps = Texto(Filho(no, "IdentificacaoRps"), "Numero");
      // Positions count from 1 in reply order. The callback overwrites the response's own fields,
      // so after several notes they hold the last note's values, while each note also gets its own
      // summary.
      LerNotaDoRetorno(Response, {Texto(no, "NumeroNFSe"), rps, ++posicao}, [&] {
        Response.NumeroNota = Texto(no, "NumeroNFSe");
        Response.Data = dfe::ObterConteudoDoTexto(Texto(no, "DataEmissaoNFSe"), tcDat).AsFloat();
        // The link arrives with "&amp;" still in it, which is turned back into "&".
        Response.Link = platform::ReplaceAll(Texto(no, "LinkNFSe"), "&amp;", "&");
        Response.CodigoVerificacao = Texto(no, "CodigoVerificacao");
        TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
        resumo.NumeroNota = Response.NumeroNota;
        resumo.Data = Response.Data;
        resumo.Link = Response.Link;
        resumo.CodigoVerificacao = Response.CodigoVerificacao;
        // The file name is recorded only when CarregarNotaDoRps returns a note.
        if (TNotaFiscal* nota = CarregarNotaDoRps(rps, no->OuterXml(), Response.NumeroNota))
          resumo.NomeArq = nota->NomeArq;
      });
    }
    const dfe::TVORuXmlNode* rps = Filho(raiz, "Rps");
    // A failed reply may still echo the RPS; when it does, its number and state become one more
    // summary.
    if (Response.Sucesso || !rps) return;
    Response.NumeroRps = Texto(rps, "NumeroRPS");
    Response.DescSituacao = Texto(rps, "EstadoDoRPS");
    TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
    resumo.NumeroRps = Response.NumeroRps;
    resumo.DescSituacao = Response.DescSituacao;
  });
}

// ---- Cancel -------------------------------------------------------------------------------------------

void TVORuNFSeProviderCTA200::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // The note number is checked before the reason. At the first missing one an error is added and
  // nothing is built.
  if (c.NumeroNFSe.empty()) {
    Response.Erros.NovoCodigo("X108");
    return;
  }
  if (c.MotCancelamento.empty()) {
    Response.Erros.NovoCodigo("X110");
    return;
  }
  const TConfigWebServices& ws = ConfigWebServices();
  const std::string numero = TextoXml(c.NumeroNFSe);
  // The escaped note number serves both as the "Id" attribute and as "Numero". "</Prestador>"
  // closes the group Autenticacao opened, so cancellation sends only the date and CNPJ there.
  Response.ArquivoEnvio = "<CancelaNfse " + ws.AtribVerLote + "=\"" + ws.VersaoDados + "\" Id=\"" + numero + "\">" +
                          Autenticacao(&ChaveSegurancaCancelamentoCTA) + "</Prestador><Nfse><IdentificacaoNfse><Numero>" +
                          numero + "</Numero></IdentificacaoNfse><Justificativa>" + TextoXml(c.MotCancelamento) +
                          "</Justificativa></Nfse></CancelaNfse>";
}

void TVORuNFSeProviderCTA200::LerNotaCancelada(const dfe::TVORuXmlNode* ANo, TNFSeWebserviceResponse& Response) {
  Response.NumeroNota = Texto(ANo, "numero_nfse");
  Response.SerieNota = Texto(ANo, "serie_nfse");
  // Date and time are added as a day count and a day fraction; e.g. a date of value 10 plus a time
  // of 0.5 gives 10.5, noon of that day.
  Response.Data = dfe::ObterConteudoDoTexto(Texto(ANo, "data_nfse"), tcDatVcto).AsFloat() +
                  dfe::ObterConteudoDoTexto(Texto(ANo, "hora_nfse"), tcHor).AsFloat();
  Response.Link = platform::ReplaceAll(Texto(ANo, "link_nfse"), "&amp;", "&");
  Response.Protocolo = Texto(ANo, "cod_verificador_autenticidade");
  Response.Situacao = Texto(ANo, "situacao_codigo_nfse");
  Response.DescSituacao = Texto(ANo, "situacao_descricao_nfse");
  // Every field read is copied into a new summary, so each call adds exactly one.
  TNFSeResumoCollectionItem& resumo = Response.Resumos.New();
  resumo.NumeroNota = Response.NumeroNota;
  resumo.SerieNota = Response.SerieNota;
  resumo.Data = Response.Data;
  resumo.Link = Response.Link;
  resumo.Protocolo = Response.Protocolo;
  resumo.Situacao = Response.Situacao;
  resumo.DescSituacao = Response.DescSituacao;
}

void TVORuNFSeProviderCTA200::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoComGuarda(Response, [&] {
    // Decided on the raw reply text before parsing: only the exact lower-case tag "<nfse>" without
    // attributes counts. Without it, the root itself is read as one cancelled note.
    const bool comNotas = Response.ArquivoRetorno.find("<nfse>") != std::string::npos;
    dfe::TVORuXmlDocument doc;
    dfe::TVORuXmlNode* raiz = campos::RaizComMensagens(
        doc, Response, [&](dfe::TVORuXmlNode* r) { LerMensagensRetorno(r, Response, "a", "mensagem"); });
    if (!raiz) return;
    if (!comNotas) {
      LerNotaCancelada(raiz, Response);
      return;
    }
    const dfe::TVORuXmlNodeArray notas = raiz->Childrens().FindAllAnyNs("nfse");
    // As on issue, a successful reply without notes gets "X203".
    if (notas.empty() && Response.Sucesso) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* no : notas) {
      // The RPS number lies under "rps"/"nro_recibo_provisorio" and the note under "nf"; unlike
      // issuing, no file name is kept in the summary.
      const std::string rps = Texto(Filho(no, "rps"), "nro_recibo_provisorio");
      LerNotaDoRetorno(Response, {Texto(Filho(no, "nf"), "numero_nfse"), rps, ++posicao}, [&] {
        LerNotaCancelada(Filho(no, "nf"), Response);
        CarregarNotaDoRps(rps, no->OuterXml(), Response.NumeroNota);
      });
    }
  });
}

// ---- Reader -------------------------------------------------------------------------------------------

bool TNFSeR_CTA200::LerXmlNfse(const dfe::TVORuXmlNode*) {
  // The node is not read; only the link field is taken, by LerCampoLink.
  LerCampoLink();
  return true;
}

}  // namespace nfse
