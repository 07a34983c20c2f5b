#include "nfse/providers/Pronim.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The service namespace (prefix "tem"); every SOAP action is this URI, the
// contract and the operation.
constexpr const char* kServicoPronim = "http://tempuri.org/";

// The batch reception, issue, cancellation and substitution belong to the
// contract "INFSEGeracao", the consults to "INFSEConsultas"; the answer is
// under "<operation>Result", save two result names of the service's own.
TServicoNFSe OperacaoPronim(const TOperacaoABRASFv2& o) {
  const bool consulta = o.Metodo == TMetodo::tmConsultarLote || o.Metodo == TMetodo::tmConsultarNFSePorFaixa ||
                        o.Metodo == TMetodo::tmConsultarNFSePorRps ||
                        o.Metodo == TMetodo::tmConsultarNFSeServicoPrestado ||
                        o.Metodo == TMetodo::tmConsultarNFSeServicoTomado;
  const std::string op = o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsSincrono" : o.Operacao;
  std::string resultado = op + "Result";
  if (o.Metodo == TMetodo::tmGerar) resultado = "GerarNfseResponseResult";
  if (o.Metodo == TMetodo::tmConsultarNFSePorFaixa) resultado = "ConsultarNfseResult";
  return {.Acao = std::string(kServicoPronim) + (consulta ? "INFSEConsultas/" : "INFSEGeracao/") + op,
          .Corpo = "<tem:" + op + "><tem:xmlEnvio>{dados}</tem:xmlEnvio></tem:" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {resultado, o.Resposta},
          .Namespaces = {"xmlns:tem=\"" + std::string(kServicoPronim) + "\""},
          .CabecalhoSoap = "{cabecalho}"};
}

TDialetoABRASFv2 DialetoPronim(const char* versao, const char* atributo) {
  using namespace limpeza;
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = versao, .VersaoAtrib = atributo},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(&OperacaoPronim),
              // Line breaks go with the blanks after the decoding: removed
              // before it, they would take the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags},
          },
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::CancelarNFSe},
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderPronim202::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoPronim("2.02", "202");
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderPronim203::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoPronim("2.03", "203");
  return d;
}

void TVORuNFSeProviderPronim202::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  const TConfigWebServices& w = ConfigWebServices();
  ConfigMsgDados().DadosCabecalho = "<tem:cabecalho versao=\"" + w.VersaoAtrib + "\"><tem:versaoDados>" +
                                    w.VersaoDados + "</tem:versaoDados></tem:cabecalho>";
}

void TVORuNFSeProviderPronim202::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
  Response.ArquivoEnvio =
      platform::ReplaceAll(Response.ArquivoEnvio, " xmlns=\"" + std::string(kNameSpaceABRASFv2) + "\"", "");
}

}  // namespace nfse
