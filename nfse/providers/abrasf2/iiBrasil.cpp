/*
 * Provides the iiBrasil 2.04 provider on the ABRASF 2 dialect table. Dialeto hands out one static
 * table holding the version, the header, the unitary send mode, the binding built by
 * OperacaoiiBrasil and the reply cleaning LimparRetornoiiBrasil. Before validation, ValidarSchema
 * closes four kinds of message with an Integridade digest made by the owner. The issue and the
 * consult by RPS read their replies through LerInformacoesNfse: first the messages, then the
 * InformacoesNfse group with its Base64 link.
 */
#include "nfse/providers/abrasf2/iiBrasil.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Base64.h"
#include "platform/Codepage.h"

namespace nfse {

namespace {

using namespace limpeza;

// A reply without "<" or ">" (a plain error line) becomes one service
// message of that text under the root "a", which the extraction hands on
// whole; any other reply is decoded once and rid of its CDATA markers, its
// declaration, its line breaks and the blanks between tags. An empty SOAP
// body stays empty.
std::string LimparRetornoiiBrasil(std::string_view t) {
  if (t.empty()) return {};
  // Both characters are tested, so a text with only one of them counts as plain; for example
  // "limite > 10" has no "<" and is wrapped as a message.
  if (t.find('<') == std::string_view::npos || t.find('>') == std::string_view::npos)
    return DecodificarEntidadesXml("<a><ListaMensagemRetorno><MensagemRetorno><Codigo></Codigo><Mensagem>" +
                                   std::string(t) +
                                   "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></a>");
  // Entities are decoded first, so an escaped inner document has already become real tags and
  // markers before the CDATA marks, the declaration, the line breaks and the inter-tag blanks are
  // stripped from it.
  return RetirarEspacosEntreTags(
      RetirarQuebrasDeLinha(RemoverDeclaracaoXml(RetirarMarcasCDATA(DecodificarEntidadesXml(t)))));
}

// The range consult answers in "ConsultarNfsePorFaixaResposta".
TServicoNFSe OperacaoiiBrasil(const TOperacaoABRASF& o) {
  // The body element is the operation name plus "Request", so "GerarNfse" gives
  // "GerarNfseRequest"; RespostaPorFaixa supplies the element the reply is read from.
  return ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", RespostaPorFaixa(o));
}

// The root of the messages that carry the integrity digest; null for the
// others.
const char* RaizComIntegridade(TMetodo AMetodo) {
  // Any other method returns nullptr, which makes ValidarSchema skip the digest and go straight to
  // the base validation.
  switch (AMetodo) {
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    case TMetodo::tmGerar: return "GerarNfseEnvio";
    case TMetodo::tmSubstituirNFSe: return "SubstituirNfseEnvio";
    default: return nullptr;
  }
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProvideriiBrasil204::Dialeto() const {
  // The function-local static is built once, on the first call, and every later call returns the
  // same table; the unitary mode set here is what sends TratarRetornoEmitir to LerInformacoesNfse.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .UseCertificateHTTP = false,
                       .CancPreencherSerieNfse = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoiiBrasil), .Limpezas = {&LimparRetornoiiBrasil}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

void TVORuNFSeProvideriiBrasil204::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  if (const char* raiz = RaizComIntegridade(AMetodo)) {
    std::string& envio = Response.ArquivoEnvio;
    const std::string fecha = "</" + std::string(raiz) + ">";
    // Only the first closing tag of the root is looked for; if it is absent the message is left
    // unchanged.
    const std::size_t p = envio.find(fecha);
    if (p != std::string::npos) {
      // The digest is taken before the insertion, so it covers the root's content without the
      // Integridade element.
      const std::string integridade = Owner().GerarIntegridade(ConteudoElementoOuVazio(envio, raiz));
      // The text is rebuilt to end at that closing tag, so the new element becomes the root's last
      // child and anything that followed the tag is not kept.
      envio = envio.substr(0, p) + "<Integridade>" + integridade + "</Integridade>" + fecha;
    }
  }
  // The base validation runs after the insertion, so it checks the message with its Integridade
  // element.
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
}

void TVORuNFSeProvideriiBrasil204::LerInformacoesNfse(TNFSeWebserviceResponse& Response,
                                                     std::string& ACodigoVerificacao) {
  using mensagem::Texto;
  try {
    dfe::TVORuXmlDocument documento;
    documento.LoadFromXml(Response.ArquivoRetorno);
    dfe::TVORuXmlNode* raiz = documento.Root();
    // Messages are read before the group check, so a plain-text reply wrapped under "a" gets its
    // message row and then also "X202".
    LerMensagensRetorno(raiz, Response, "ListaMensagemRetorno", "MensagemRetorno");
    dfe::TVORuXmlNode* info = mensagem::Filho(raiz, "InformacoesNfse");
    // Without the group, number, series, code and link keep whatever values they had before.
    if (!info) {
      Response.Erros.NovoCodigo("X202");
      return;
    }
    Response.NumeroNota = Texto(info, "NumeroNfse");
    Response.SerieNota = Texto(info, "SerieNfse");
    ACodigoVerificacao = Texto(info, "CodigoVerificacao");
    std::string link;
    // Text that does not decode as Base64 leaves Link empty; decoded bytes pass through
    // EnsureUtf8.
    Response.Link = platform::TryDecodeBase64(Texto(info, "LinkNfse"), link) ? platform::EnsureUtf8(link) : std::string();
  } catch (const std::exception& e) {
    Response.Erros.NovoCodigo("X999", e.what());
  }
}

void TVORuNFSeProvideriiBrasil204::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  // Other modes fall back to the ABRASF 2 base handling.
  if (Response.ModoEnvio != TmodoEnvio::meUnitario) {
    TVORuNFSeProviderComClasses::TratarRetornoEmitir(Response);
    return;
  }
  LerInformacoesNfse(Response, Response.CodigoVerificacao);
}

void TVORuNFSeProvideriiBrasil204::TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response) {
  // An empty reply is recorded as "X201" and never parsed.
  if (Response.ArquivoRetorno.empty()) {
    Response.Erros.NovoCodigo("X201");
    return;
  }
  LerInformacoesNfse(Response, Response.CodigoVerificacao);
}

}  // namespace nfse
