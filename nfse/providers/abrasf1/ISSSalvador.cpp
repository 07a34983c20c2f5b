/*
 * Sets up the ISSSalvador provider. A dialect built once, in a function-local static, gives the
 * reader, writer and SOAP 1.1 client their identifier name, signing, offered services and how each
 * operation is wrapped. The provider itself overrides only the cancellation, which stops before
 * any message is built.
 */
#include "nfse/providers/abrasf1/ISSSalvador.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The operation of each method: its name, its parameter and the interface
// that serves it.
struct TOperacaoSalvador {
  const char* Operacao;
  const char* Parametro;
  const char* Interface;
};

// Builds one method's call from its table row. For tmConsultarNFSePorRps, the action is the
// service namespace followed by "IConsultaNfseRPS/ConsultarNfseRPS". The body is
// <tem:ConsultarNfseRPS><tem:consultaxml>{dados}</tem:consultaxml></tem:ConsultarNfseRPS>, and the
// reply is sought under ConsultarNfseRPSResult, then o.Resposta.
TServicoNFSe ServicoISSSalvador(const TOperacaoABRASF& o) {
  static const std::map<TMetodo, TOperacaoSalvador> operacoes{
      {TMetodo::tmRecepcionar, {"EnviarLoteRPS", "loteXML", "IEnvioLoteRPS"}},
      {TMetodo::tmConsultarLote, {"ConsultarLoteRPS", "loteXML", "IConsultaLoteRPS"}},
      {TMetodo::tmConsultarSituacao, {"ConsultarSituacaoLoteRPS", "loteXML", "IConsultaSituacaoLoteRPS"}},
      {TMetodo::tmConsultarNFSePorRps, {"ConsultarNfseRPS", "consultaxml", "IConsultaNfseRPS"}},
      {TMetodo::tmConsultarNFSe, {"ConsultarNfse", "consultaxml", "IConsultaNfse"}},
  };
  // at throws std::out_of_range for a method with no row in the table.
  const TOperacaoSalvador& op = operacoes.at(o.Metodo);
  // Copied into std::string so that the concatenations below join text instead of adding an offset
  // to a pointer.
  const std::string operacao = op.Operacao, parametro = op.Parametro;
  return {
      .Acao = std::string(kNameSpaceServicoPadrao) + op.Interface + "/" + operacao,
      .Corpo = "<tem:" + operacao + "><tem:" + parametro + ">{dados}</tem:" + parametro + "></tem:" + operacao + ">",
      .Embutir = TEmbutirMensagem::emCDATA,
      .CaminhoResposta = {operacao + "Result", o.Resposta},
      .Namespaces = {"xmlns:tem=\"" + std::string(kNameSpaceServicoPadrao) + "\""}};
}

const TDialetoABRASFv1& DialetoISSSalvador() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id",
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .ConsultarSituacao = true,
                                                                   .ConsultarLote = true,
                                                                   .ConsultarRps = true,
                                                                   .ConsultarNfse = true}},
      .Web = {.Servicos = BindingABRASFv1(&ServicoISSSalvador, {.Fora = {TMetodo::tmCancelarNFSe}}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
      .FormatoDataRecebimento = dfe::TVORuTipoCampo::tcDatVcto,
  };
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderISSSalvador::Dialeto() const { return DialetoISSSalvador(); }

// Records X001 and puts the owner back to stNFSeIdle without generating a message.
void TVORuNFSeProviderISSSalvador::PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response) {
  Response.Erros.NovoCodigo("X001");
  Owner().SetStatus(TStatusVORuNFSe::stNFSeIdle);
}

}  // namespace nfse
