#include "nfse/providers/abrasf1/SilTecnologia.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;

// "<p:op><xml>CDATA</xml></p:op>" in the table's namespace bound to the prefix,
// the answer under "return" (and, when given, its answer element).
TServicoNFSe OperacaoSilTecnologia(const std::string& prefixo, const std::string& op, std::vector<std::string> resposta) {
  resposta.insert(resposta.begin(), "return");
  return {.Acao = "",
          .Corpo = "<" + prefixo + ":" + op + "><xml>{dados}</xml></" + prefixo + ":" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = std::move(resposta),
          .Namespaces = {"xmlns:" + prefixo + "=\"{NameSpace}\""}};
}

// The 1.00 names: lower camel case, two of them with "RPS" in capitals; the
// cancellation is cut at "return" alone.
TServicoNFSe Operacao100(const TOperacaoABRASF& o) {
  switch (o.Metodo) {
    case TMetodo::tmConsultarSituacao: return OperacaoSilTecnologia("ns2", "consultarSituacaoLoteRPS", {o.Resposta});
    case TMetodo::tmConsultarNFSePorRps: return OperacaoSilTecnologia("ns2", "consultarNFSePorRPS", {o.Resposta});
    case TMetodo::tmCancelarNFSe: return OperacaoSilTecnologia("ns2", OperacaoMinuscula(o), {});
    default: return OperacaoSilTecnologia("ns2", OperacaoMinuscula(o), {o.Resposta});
  }
}

const TDialetoABRASFv2& DialetoSilTecnologia203() {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .IncluirURI = false},
      .Web = {.Servicos = BindingABRASFv2([](const TOperacaoABRASF& o) {
                // Both consults of services answer in "ConsultarNfseResposta".
                const bool servicos = o.Metodo == TMetodo::tmConsultarNFSeServicoPrestado ||
                                      o.Metodo == TMetodo::tmConsultarNFSeServicoTomado;
                return OperacaoSilTecnologia("nfse", OperacaoMinuscula(o), {servicos ? "ConsultarNfseResposta" : o.Resposta});
              }),
              // Line breaks go with the blanks after the decoding: removed
              // before it, they would take the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                  &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado,
                  &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderSilTecnologia::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.UseCertificateHTTP = false, .IncluirURI = false},
      .Web = {.Servicos = BindingABRASFv1(&Operacao100), .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderSilTecnologia203::Dialeto() const { return DialetoSilTecnologia203(); }

void TVORuNFSeProviderSilTecnologia203::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  TVORuNFSeProviderComClasses::TratarRetornoEmitir(Response);
  if (Response.Erros.Count() || Response.Alertas.Count() || !Response.Protocolo.empty() || Response.Resumos.Count())
    return;
  // The reply is the "return" element itself when the service's answer
  // element is missing (the base parsed it already).
  dfe::TVORuXmlDocument documento;
  documento.LoadFromXml(Response.ArquivoRetorno);
  const dfe::TVORuXmlNode* raiz = documento.Root();
  if (!raiz || platform::LowerCase(raiz->LocalName()) != "return") return;
  const std::string texto = platform::Trim(raiz->Content());
  if (!texto.empty()) Response.Erros.New().Descricao = texto;
}

}  // namespace nfse
