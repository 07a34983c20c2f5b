#include "nfse/providers/Pronim.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The service namespace (prefix "tem"); every SOAP action is this URI, the
// contract and the operation.
constexpr const char* kServicoPronim = "http://tempuri.org/";

TServicoNFSe Operacao(const std::string& contrato, const std::string& op, const std::string& resultado,
                      const char* resposta) {
  return {.Acao = std::string(kServicoPronim) + contrato + "/" + op,
          .Corpo = "<tem:" + op + "><tem:xmlEnvio>{dados}</tem:xmlEnvio></tem:" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {resultado, resposta},
          .Namespaces = {"xmlns:tem=\"" + std::string(kServicoPronim) + "\""},
          .CabecalhoSoap = "{cabecalho}"};
}

TServicoNFSe Geracao(const std::string& op, const char* resposta) {
  return Operacao("INFSEGeracao", op, op + "Result", resposta);
}
TServicoNFSe Consulta(const std::string& op, const char* resposta) {
  return Operacao("INFSEConsultas", op, op + "Result", resposta);
}

TDialetoABRASFv2 DialetoPronim(const char* versao, const char* atributo) {
  using namespace limpeza;
  TServicoNFSe gerar = Geracao("GerarNfse", "GerarNfseResposta");
  gerar.CaminhoResposta.front() = "GerarNfseResponseResult";
  TServicoNFSe faixa = Consulta("ConsultarNfsePorFaixa", "ConsultarNfseFaixaResposta");
  faixa.CaminhoResposta.front() = "ConsultarNfseResult";
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = versao, .VersaoAtrib = atributo},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos =
                  {
                      {TMetodo::tmRecepcionar, Geracao("RecepcionarLoteRps", "EnviarLoteRpsResposta")},
                      {TMetodo::tmRecepcionarSincrono,
                       Geracao("EnviarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta")},
                      {TMetodo::tmGerar, gerar},
                      {TMetodo::tmConsultarLote, Consulta("ConsultarLoteRps", "ConsultarLoteRpsResposta")},
                      {TMetodo::tmConsultarNFSePorFaixa, faixa},
                      {TMetodo::tmConsultarNFSePorRps, Consulta("ConsultarNfsePorRps", "ConsultarNfseRpsResposta")},
                      {TMetodo::tmConsultarNFSeServicoPrestado,
                       Consulta("ConsultarNfseServicoPrestado", "ConsultarNfseServicoPrestadoResposta")},
                      {TMetodo::tmConsultarNFSeServicoTomado,
                       Consulta("ConsultarNfseServicoTomado", "ConsultarNfseServicoTomadoResposta")},
                      {TMetodo::tmCancelarNFSe, Geracao("CancelarNfse", "CancelarNfseResposta")},
                      {TMetodo::tmSubstituirNFSe, Geracao("SubstituirNfse", "SubstituirNfseResposta")},
                  },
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
