/*
 * Describes the SafeWeb 2.00 service: six operations, each wrapped by OperacaoSafeWeb into a
 * method element that holds a cabecalho element and a message element, both as escaped text.
 * Dialeto is static and shared by all instances. Configuracao rebuilds the header from the live
 * configuration after the base configuration has run, so a change to environment, user or
 * municipality appears the next time it is called.
 */
#include "nfse/providers/abrasf2/SafeWeb.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// Method, message element, answer element.
TServicoNFSe OperacaoSafeWeb(const std::string& AMetodo, const std::string& AMensagem, const std::string& AResposta) {
  // The placeholders {cabecalho} and {dados} are filled later. For example, CancelarNfse gives
  // <CancelarNfse
  // xmlns=...><cabecalho>{cabecalho}</cabecalho><cancelarNfseEnvio>{dados}</cancelarNfseEnvio></CancelarNfse>,
  // and its answer is read under CancelarNfseResult, then CancelarNfseResposta.
  return {.Acao = std::string(kNameSpaceServicoPadrao) + AMetodo,
          .Corpo = "<" + AMetodo + " xmlns=\"" + kNameSpaceServicoPadrao + "\"><cabecalho>{cabecalho}</cabecalho><" +
                   AMensagem + ">{dados}</" + AMensagem + "></" + AMetodo + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {AMetodo + "Result", AResposta}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSafeWeb200::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  // The four services removed from the offer are exactly those that have no operation in the
  // binding below. Batches go only in asynchronous mode.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteSincrono, &S::EnviarUnitario,
                                                        &S::ConsultarServicoPrestado, &S::ConsultarServicoTomado})},
      .Web = {.Servicos = {{tmRecepcionar, OperacaoSafeWeb("RecepcionarLoteRps", "enviarLoteRpsEnvio", "EnviarLoteRpsResposta")},
                           {tmConsultarLote,
                            OperacaoSafeWeb("ConsultarLoteRps", "consultarLoteRpsEnvio", "ConsultarLoteRpsResposta")},
                           {tmConsultarNFSePorRps,
                            OperacaoSafeWeb("ConsultarNfsePorRps", "consultarNfseRpsEnvio", "ConsultarNfseRpsResposta")},
                           {tmConsultarNFSePorFaixa,
                            OperacaoSafeWeb("ConsultarNfseFaixa", "consultarNfseFaixaEnvio", "ConsultarNfseFaixaResposta")},
                           {tmCancelarNFSe, OperacaoSafeWeb("CancelarNfse", "cancelarNfseEnvio", "CancelarNfseResposta")},
                           {tmSubstituirNFSe,
                            OperacaoSafeWeb("SubstituirNfse", "substituirNfseEnvio", "SubstituirNfseResposta")}},
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .RequerLogin = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

void TVORuNFSeProviderSafeWeb200::Configuracao() {
  // The base configuration runs first, and the header assigned after it is the one that stays.
  TVORuNFSeProviderComClasses::Configuracao();
  using mensagem::Elemento;
  const auto& c = Owner().Configuracoes();
  // Only the user is escaped; the numbers from std::to_string need no escaping. The web-service
  // user goes into Cnpj, and versaoDados is fixed at "2" whatever the dialect's data version.
  ConfigMsgDados().DadosCabecalho =
      std::string("<CabecalhoEnvio versao=\"2\" xmlns=\"") + kNameSpaceABRASFv2 + "\">" + Elemento("versaoDados", "2") +
      Elemento("TpAmb", std::to_string(c.WebServices().AmbienteCodigo())) +
      Elemento("Cnpj", mensagem::Escapar(c.Geral().Emitente.WSUser)) +
      Elemento("CodigoIbge", std::to_string(c.Geral().CodigoMunicipio())) + "</CabecalhoEnvio>";
}

}  // namespace nfse
