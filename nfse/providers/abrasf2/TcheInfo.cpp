/*
 * TcheInfo 2.04 provider. A static dialect table binds three procedures, and Configuracao builds
 * the header sent beside each message from the current configuration: layout version, municipality
 * code, web-service user and token. Notes go one at a time, no HTTP client certificate is used,
 * and replies are decoded and stripped of line breaks.
 */
#include "nfse/providers/abrasf2/TcheInfo.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// "nfse:NfseWebService.<PROC>" with the escaped header and message in
// "nfse:Nfsecabecmsg" / "nfse:Nfsedadosmsg".
TServicoNFSe OperacaoTcheInfo(const std::string& AProcedimento, const std::string& AResposta) {
  // "CANCELARNFSE" gives the element "nfse:NfseWebService.CANCELARNFSE" and an action ending in
  // "action/ANFSEWEBSERVICE.CANCELARNFSE". The reply is read under "Outputxml".
  const std::string op = "nfse:NfseWebService." + AProcedimento;
  return {.Acao = std::string(kNameSpaceABRASFv2) + "action/ANFSEWEBSERVICE." + AProcedimento,
          .Corpo = "<" + op + "><nfse:Nfsecabecmsg>{cabecalho}</nfse:Nfsecabecmsg><nfse:Nfsedadosmsg>{dados}"
                   "</nfse:Nfsedadosmsg></" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"Outputxml", AResposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kNameSpaceABRASFv2) + "\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderTcheInfo204::Dialeto() const {
  using enum TMetodo;
  // Built once on the first call. Only unitary sending, the RPS consult and cancellation are
  // switched on, matching the three bound methods, and the consult by note is off.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .Identificador = "",
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .UseCertificateHTTP = false,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarUnitario = true,
                                                                   .ConsultarRps = true,
                                                                   .CancelarNfse = true},
                       .IncluirURI = false},
      .Web = {.Servicos = {{tmConsultarNFSePorRps, OperacaoTcheInfo("CONSULTARNFSERPS", "ConsultarNfseRpsResposta")},
                           {tmCancelarNFSe, OperacaoTcheInfo("CANCELARNFSE", "CancelarNfseResposta")},
                           {tmGerar, OperacaoTcheInfo("GERARNFSE", "GerarNfseResposta")}},
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarQuebrasDeLinha}},
      .RequerLogin = true,
      .Assinar = {&TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
      .GerarPrestadorLoteRps = true,
      .ConsultaNFSe = false,
  };
  return d;
}

void TVORuNFSeProviderTcheInfo204::Configuracao() {
  // The base setup runs first, so the header set below is the last one written.
  TVORuNFSeProviderComClasses::Configuracao();
  using mensagem::Elemento;
  using mensagem::Escapar;
  const auto& c = Owner().Configuracoes();
  // Code 1 means production; any other code sends "9999999" instead of the municipality's code.
  const bool producao = c.WebServices().AmbienteCodigo() == 1;
  // User and token are escaped before going into elements, so a "&" or "<" in them keeps the
  // header well formed. The header is stored, so a changed user or environment takes effect only
  // when this method runs again.
  ConfigMsgDados().DadosCabecalho =
      std::string("<cabecalho versao=\"1.00\" xmlns=\"") + kNameSpaceABRASFv2 + "\">" + Elemento("versaoDados", "2.04") +
      Elemento("CodigoIBGE", producao ? std::to_string(c.Geral().CodigoMunicipio()) : "9999999") +
      Elemento("CpfCnpj", Escapar(c.Geral().Emitente.WSUser)) + Elemento("Token", Escapar(c.Geral().Emitente.WSSenha)) +
      "</cabecalho>";
}

}  // namespace nfse
