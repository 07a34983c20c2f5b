/*
 * Sets up the provider's dialect once, as a static value: two operations, single issue and consult
 * by RPS, both checked against one schema and sent in a "ws" envelope with header and data, with
 * replies cleaned in four steps before they are read. ValidarSchema trims the consult-by-RPS
 * request before the shared validation runs.
 */
#include "nfse/providers/abrasf2/MegaSoft.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The provider's service namespace (prefix "ws", base of its SOAP actions),
// as its WSDLs give it, and its message namespace, the target namespace of
// its published "nfse_v01.xsd" (a host without "ws.").
constexpr const char* kServicoMegaSoft = "http://ws.megasoftarrecadanet.com.br";
constexpr const char* kNameSpaceMegaSoft = "http://megasoftarrecadanet.com.br/xsd/nfse_v01.xsd";

// The answer element is passed apart from the operation because the consult by RPS answers in
// "ConsultarNfseRpsResposta", not "<op>Resposta"; for "GerarNfse" the element is
// "GerarNfseRequest" and the action kServicoMegaSoft + "/GerarNfse".
TServicoNFSe OperacaoMegaSoft(const std::string& AOperacao, const std::string& AResposta) {
  return ServicoCabecalhoEDados("ws", kServicoMegaSoft, AOperacao + "Request",
                                std::string(kServicoMegaSoft) + "/" + AOperacao, {"outputXML", AResposta});
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderMegaSoft200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceMegaSoft,
                       .Schema = std::string(kSchemaNaoOferecido),
                       .VersaoDados = "1.00",
                       .VersaoAtrib = "1.00",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true, .ConsultarRps = true},
                       .Schemas = {{TMetodo::tmGerar, "nfse_v01.xsd"}, {TMetodo::tmConsultarNFSePorRps, "nfse_v01.xsd"}}},
      .Web = {.Servicos = {{TMetodo::tmConsultarNFSePorRps, OperacaoMegaSoft("ConsultarNfsePorRps", "ConsultarNfseRpsResposta")},
                           {TMetodo::tmGerar, OperacaoMegaSoft("GerarNfse", "GerarNfseResposta")}},
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha,
                           &RetirarEspacosEntreTags}},
      .Assinar = {&TConfigAssinar::RpsGerarNFSe},
      .ConsultaNFSe = false,
      .ImprimirOptanteSN = false,
  };
  return d;
}

void TVORuNFSeProviderMegaSoft200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  if (AMetodo == TMetodo::tmConsultarNFSePorRps) {
    std::string& envio = Response.ArquivoEnvio;
    // Cuts ArquivoEnvio itself from the first "<Serie>" up to, not including,
    // "</IdentificacaoRps>": "<Numero>5</Numero><Serie>A</Serie><Tipo>1</Tipo></IdentificacaoRps>"
    // keeps "<Numero>5</Numero></IdentificacaoRps>"; if either tag is missing nothing is cut.
    const std::size_t serie = envio.find("<Serie>");
    const std::size_t fim = serie == std::string::npos ? serie : envio.find("</IdentificacaoRps>", serie);
    if (fim != std::string::npos) envio.erase(serie, fim - serie);
  }
  // Every method, trimmed or not, still goes through the shared validation.
  TVORuNFSeProviderComClasses::ValidarSchema(Response, AMetodo);
}

}  // namespace nfse
