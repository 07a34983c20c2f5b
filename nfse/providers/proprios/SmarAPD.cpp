/*
 * Builds and reads the exchanges of a provider with four SOAP 1.1 operations in the "sil"
 * namespace: the asynchronous batch, the batch consult by receipt, cancellation, and the note's
 * public link. Request bodies come from MontarCorpo functions that receive a TPedidoHttp carrying
 * the issuer and the provider's message. Every body carries the user's CPF and a hash of the
 * password rather than the password itself. Replies are cleaned, escaped tag names first and the
 * escaped "return" content next, before LerMensagensRetorno turns "return" contents into errors.
 * TratarRetornoEmitir stores the batch's receipt code in Protocolo, and PrepararConsultaLoteRps
 * requires that code for the batch consult.
 */
#include "nfse/providers/proprios/SmarAPD.h"

#include "dfe/core/XmlReader.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/ConfiguracoesNFSe.h"
#include "nfse/framework/UtilNFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/ferramentas/CamposXml.h"
#include "nfse/providers/abrasf2/SmarAPD.h"
#include "nfse/providers/proprios/SmarAPDGerarXml.h"
#include "nfse/providers/proprios/SmarAPDLerXml.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/Hash.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using campos::Filho;
using campos::Texto;
using mensagem::Escapar;

const std::string kNsSmarAPD(kNameSpaceSmarAPD);

// The start tag of a request element, which declares "sil" itself.
std::string RaizSmarAPD(std::string_view AOperacao) {
  // Each request root declares "sil" itself, so the body does not depend on the envelope's
  // declarations.
  return "<sil:" + std::string(AOperacao) + " xmlns:sil=\"" + kNsSmarAPD + "\">";
}

// The CPF is escaped; the password goes only as HashSenhaSmarAPD's result.
std::string DadosUsuario(const TEmitenteConfNFSe& e) {
  return "<cpfUsuario>" + Escapar(e.WSUser) + "</cpfUsuario><hashSenha>" + HashSenhaSmarAPD(e.WSSenha) +
         "</hashSenha>";
}

// The batch and the cancellation: the user, then the message as text in "nfd".
template <TTextoModelo Operacao>
std::string CorpoNfd(TPedidoHttp& p) {
  // For "nfdEntrada" this gives "<sil:nfdEntrada xmlns:sil=..><cpfUsuario>..</hashSenha><nfd>"
  // followed by the message passed through EscaparTextoXml, then "</nfd></sil:nfdEntrada>".
  return RaizSmarAPD(Operacao.sv()) + DadosUsuario(p.Emitente) + "<nfd>" + EscaparTextoXml(p.Mensagem) + "</nfd></sil:" +
         std::string(Operacao.sv()) + ">";
}

// The batch consult: the user, the company's registration and the receipt.
std::string CorpoSaida(TPedidoHttp& p) {
  // Unlike the batch, this body also sends the company's municipal registration.
  return RaizSmarAPD("nfdSaida") + DadosUsuario(p.Emitente) + "<inscricaoMunicipal>" + Escapar(p.Emitente.InscMun) +
         "</inscricaoMunicipal><recibo>" + EscaparTextoXml(p.Mensagem) + "</recibo></sil:nfdSaida>";
}

// A message naming a bad tag ("tag <x>") comes with that tag escaped in a
// reply that is not: it is kept readable in brackets, and with it every
// other escaped ">" of the reply.
std::string ProtegerTagEmMensagem(std::string_view t) {
  // A reply without "tag &lt;" is returned as it is, its other escaped ">" included.
  if (t.find("tag &lt;") == std::string_view::npos) return std::string(t);
  // For example, "tag &lt;numeronf&gt; invalida" becomes "tag [numeronf] invalida".
  return platform::ReplaceAll(platform::ReplaceAll(t, "tag &lt;", "tag ["), "&gt;", "]");
}

const TDialetoWebNFSe& WebSmarAPD() {
  // Built once, on the first call, and shared afterwards; C++ guarantees that initialisation of
  // the static happens only once.
  static const TDialetoWebNFSe web = [] {
    // The tag protection runs before "return" is decoded, while the tag is still escaped. After
    // these two run the cleanups of LimpezasSmarAPD, in their own order.
    std::vector<TLimpezaRetorno> limpezas{&ProtegerTagEmMensagem, &limpeza::ConteudoEscapadoDecodificado<"return">};
    for (TLimpezaRetorno l : LimpezasSmarAPD()) limpezas.push_back(l);
    return TDialetoWebNFSe{
        .Transporte = TTransporteNFSe::Soap11,
        .MimeType = "text/xml",
        .MetodoHttp = "POST",
        .UseOuterXml = true,
        .Servicos =
            {
                {TMetodo::tmRecepcionar, {.MontarCorpo = &CorpoNfd<"nfdEntrada">}},
                {TMetodo::tmConsultarLote, {.MontarCorpo = &CorpoSaida}},
                {TMetodo::tmCancelarNFSe, {.MontarCorpo = &CorpoNfd<"nfdEntradaCancelar">}},
                {TMetodo::tmConsultarLinkNFSe, {.Corpo = RaizSmarAPD("urlNfd") + "{dados}</sil:urlNfd>"}},
            },
        .Limpezas = std::move(limpezas)};
  }();
  // The link service has a fixed body in which "{dados}" stands where the message goes.
  return web;
}

// The batch is sent asynchronously and needs both a certificate and a login. Only the batch and
// the cancellation are signed.
const TConfiguracaoDialetoNFSe kConfiguracaoSmarAPD{
    .NameSpace = kNsSmarAPD,
    .Schema = std::string(kSchemaNaoOferecido),
    .Identificador = std::string("id"),
    .ModoEnvio = TmodoEnvio::meLoteAssincrono,
    .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                .ConsultarLote = true,
                                                .CancelarNfse = true,
                                                .ConsultarLinkNfse = true},
    .Schemas = {{TMetodo::tmRecepcionar, "WSEntradaNfd.xsd"},
                {TMetodo::tmConsultarLote, "WSSaidaNfd.xsd"},
                {TMetodo::tmCancelarNFSe, "WSEntradaCancelar.xsd"},
                {TMetodo::tmConsultarLinkNFSe, "WSUtil.xsd"}},
    .DetalharServico = true,
    .Particularidades = TVORuNFSeParticularidades{.PermiteMaisDeUmServico = true, .PermiteTagOutrasInformacoes = true},
    .IncluirURI = false,
    .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true},
    .ConsultaNFSe = false,
    .ValidarSchemas = false,
    .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
    // The batch signs each "nfd" inside "tbnfd"; the cancellation signs its
    // "nfd", which carries no namespace.
    .Elementos = {{TMetodo::tmRecepcionar, {kNsSmarAPD, "nfd", "tbnfd"}},
                  {TMetodo::tmCancelarNFSe, {"", "nfdEntradaCancelar", "nfd"}}},
};

}  // namespace

// Only the ASCII letters a to z are upper-cased, so accented letters keep their case. The result
// is converted to CP1252, hashed with SHA-1, and the 20-byte digest is encoded in Base64 as 28
// characters.
std::string HashSenhaSmarAPD(const std::string& ASenha) {
  std::string senha = ASenha;
  for (char& c : senha)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return platform::EncodeBase64(platform::HashBytes(platform::HashAlgorithm::SHA1, platform::Utf8ToCp1252(senha)));
}

const TConfiguracaoDialetoNFSe* TVORuNFSeProviderSmarAPD::ConfiguracaoDialeto() const { return &kConfiguracaoSmarAPD; }
const TDialetoWebNFSe* TVORuNFSeProviderSmarAPD::DialetoWeb() const { return &WebSmarAPD(); }

// ---- Issuing ---------------------------------------------------------------------------------------

std::string TVORuNFSeProviderSmarAPD::AjustarTagRps(const std::string& AXml) {
  // Each RPS passes through campos::ElementoRefeito with "nfd", the element the batch signs.
  return campos::ElementoRefeito(AXml, "nfd");
}

void TVORuNFSeProviderSmarAPD::GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params) {
  // "tbnfd" is the parent under which the configuration signs each "nfd".
  Response.ArquivoEnvio = "<tbnfd>" + Params.Xml + "</tbnfd>";
}

void TVORuNFSeProviderSmarAPD::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, {}, {});
    // When the path "return", "nfd", "recibo" is missing, Protocolo and Data are left unchanged,
    // and only the messages tell what happened.
    if (const dfe::TVORuXmlNode* recibo = campos::Caminho(raiz, {"return", "nfd", "recibo"})) {
      Response.Protocolo = Texto(recibo, "codrecibo");
      // "datahora" is read as a tcDatVcto field and then taken as a date and time.
      Response.Data =
          dfe::ObterConteudoDoNo(Filho(recibo, "datahora"), dfe::TVORuTipoCampo::tcDatVcto).AsDateTime();
    }
  });
}

// ---- Batch consult ---------------------------------------------------------------------------------

void TVORuNFSeProviderSmarAPD::PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  // Without the receipt code from the batch send there is nothing to ask for, so "X101" is
  // reported and nothing is built.
  if (Response.Protocolo.empty()) {
    Response.Erros.NovoCodigo("X101");
    return;
  }
  Response.ArquivoEnvio = "<recibo><codrecibo>" + Escapar(Response.Protocolo) + "</codrecibo></recibo>";
}

void TVORuNFSeProviderSmarAPD::TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, {}, {});
    const dfe::TVORuXmlNode* retorno = Filho(raiz, "return");
    // A reply without "return" is treated as having no notes and gets "X203".
    const auto notas = retorno ? retorno->Childrens().FindAllAnyNs("tbnfd") : dfe::TVORuXmlNodeArray{};
    if (notas.empty()) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    int posicao = 0;
    for (const dfe::TVORuXmlNode* tbnfd : notas) {
      const dfe::TVORuXmlNode* nfdok = Filho(tbnfd, "nfdok");
      // The note sits under "nfdok" when that element is present, and otherwise directly under
      // "tbnfd".
      const dfe::TVORuXmlNode* nota = campos::Caminho(nfdok ? nfdok : tbnfd, {"NewDataSet", "NOTA_FISCAL"});
      // The count goes up before the skip, so each position matches the "tbnfd" order even when
      // one entry has no note.
      ++posicao;
      if (!nota) continue;
      LerNotaDoRetorno(Response, {Texto(nota, "NumeroNota"), Texto(nota, "NumeroRps"), posicao}, [&] {
        // Each note overwrites NumeroNota, so after the loop it holds the last one read. The note
        // is matched by its RPS number and gets the whole "tbnfd" XML.
        Response.NumeroNota = Texto(nota, "NumeroNota");
        CarregarNotaDoRps(Texto(nota, "NumeroRps"), tbnfd->OuterXml());
      });
    }
  });
}

// ---- Cancellation ------------------------------------------------------------------------------------

void TVORuNFSeProviderSmarAPD::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  const TInfCancelamento& c = Response.InfCancelamento;
  // Only the first missing field is reported: number, then reason. No series is needed here.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.MotCancelamento.empty()) Response.Erros.NovoCodigo("X110");
  if (Response.Erros.Count() > 0) return;
  // The registration is sent as digits only, and the date is today's in the form "dd/mm/yyyy",
  // unlike the dates of other requests.
  Response.ArquivoEnvio = "<nfd><inscricaomunicipalemissor>" +
                          util::Digitos(Owner().Configuracoes().Geral().Emitente.InscMun) +
                          "</inscricaomunicipalemissor><numeronf>" + Escapar(c.NumeroNFSe) +
                          "</numeronf><motivocancelamento>" + Escapar(c.MotCancelamento) +
                          "</motivocancelamento><datacancelamento>" +
                          platform::FormatDateTime("dd/mm/yyyy", platform::Now()) + "</datacancelamento></nfd>";
}

void TVORuNFSeProviderSmarAPD::TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) { LerMensagensRetorno(raiz, Response, {}, {}); });
}

// ---- The note's public link ---------------------------------------------------------------------------

void TVORuNFSeProviderSmarAPD::PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  const TInfConsultaLinkNFSe& c = Response.InfConsultaLinkNFSe;
  // The link needs both number and series; only the first one missing is reported.
  if (c.NumeroNFSe.empty()) Response.Erros.NovoCodigo("X108");
  else if (c.SerieNFSe.empty()) Response.Erros.NovoCodigo("X112");
  if (Response.Erros.Count() > 0) return;
  const auto& geral = Owner().Configuracoes().Geral();
  // The city comes from the configuration's municipality code, and the registration is sent as
  // digits only.
  Response.ArquivoEnvio = "<codigoMunicipio>" + std::to_string(geral.CodigoMunicipio()) +
                          "</codigoMunicipio><numeroNfd>" + Escapar(c.NumeroNFSe) + "</numeroNfd><serieNfd>" +
                          Escapar(c.SerieNFSe) + "</serieNfd><inscricaoMunicipal>" +
                          util::Digitos(geral.Emitente.InscMun) + "</inscricaoMunicipal>";
}

void TVORuNFSeProviderSmarAPD::TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response) {
  campos::LerRetornoXml(Response, [&](dfe::TVORuXmlNode* raiz) {
    LerMensagensRetorno(raiz, Response, {}, {});
    const dfe::TVORuXmlNode* grupo = campos::Caminho(raiz, {"return", "util"});
    if (!grupo) {
      Response.Erros.NovoCodigo("X203");
      return;
    }
    Response.Link = Texto(grupo, "urlAutenticidade");
    // Cleared first, so a link without a key leaves Protocolo empty rather than holding an older
    // value.
    Response.Protocolo.clear();
    // The note's key is the value of "chave" in the link.
    const std::size_t chave = platform::UpperCase(Response.Link).find("&CHAVE=");
    // 7 is the length of "&CHAVE=". Up to 12 characters follow it (substr stops at the end of the
    // text) and are then trimmed, so a link ending in "&chave=ABC123" gives "ABC123".
    if (chave != std::string::npos) Response.Protocolo = platform::Trim(Response.Link.substr(chave + 7, 12));
  });
}

// ---- Messages ----------------------------------------------------------------------------------------------

void TVORuNFSeProviderSmarAPD::LerMensagensRetorno(dfe::TVORuXmlNode* RootNode, TNFSeWebserviceResponse& Response,
                                                   const std::string&, const std::string&) {
  // Every "return" child of the root is checked, in order.
  for (const dfe::TVORuXmlNode* ret : RootNode->Childrens().FindAllAnyNs("return")) {
    const std::string texto = ret->Content();
    // Without "Erro:" the content is an error only when it has both a non-empty "Codigo" and a
    // non-empty "Descricao".
    if (texto.find("Erro:") == std::string::npos) {
      const std::string codigo = Texto(ret, "Codigo"), descricao = Texto(ret, "Descricao");
      if (codigo.empty() || descricao.empty()) continue;
      TNFSeEventoCollectionItem& item = Response.Erros.New();
      item.Codigo = codigo;
      item.Descricao = descricao;
      continue;
    }
    // With "Erro:", the inner "return" text is used when present, otherwise the whole trimmed
    // content. Such an error has no code.
    std::string descricao = Texto(ret, "return");
    if (descricao.empty()) descricao = platform::Trim(texto);
    Response.Erros.New().Descricao = descricao;
  }
}

}  // namespace nfse
