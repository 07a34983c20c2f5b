/*
 * Sistemas4R 2.00 provider. A static dialect table binds four procedures, each carrying the
 * escaped message in "Entrada" and reading the answer from "Resposta". The web-service client
 * swaps the "{h}" and "{H}" marks for the current environment. Configuracao renames the RPS
 * elements after the base setup.
 */
#include "nfse/providers/abrasf2/Sistemas4R.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The procedure, its element's default namespace, the action (its
// homologation twin with "H" after "A") and the answer.
TServicoNFSe OperacaoSistemas4R(const std::string& AProcedimento, const std::string& ANameSpace, const std::string& AAcao,
                      const std::string& AResposta) {
  // In homologation "{h}CancelarNfse.Execute" becomes "hCancelarNfse.Execute", and in production
  // it becomes "CancelarNfse.Execute". The same element name opens and closes the body.
  const std::string elemento = "{h}" + AProcedimento + ".Execute";
  return {.Acao = AAcao,
          .Corpo = "<" + elemento + " xmlns=\"" + ANameSpace + "\"><Entrada>{dados}</Entrada></" + elemento + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"Resposta", AResposta}};
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebservice4R200::MarcasDoCliente() const {
  // Code 1 is production. Any other environment code gives the homologation letters, so
  // "A{H}CANCELARNFSE" becomes "AHCANCELARNFSE".
  const bool producao = FPConfiguracoes->WebServices().AmbienteCodigo() == 1;
  return {{"{h}", producao ? "" : "h"}, {"{H}", producao ? "" : "H"}};
}

const TDialetoABRASFv2& TVORuNFSeProvider4R200::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  using namespace limpeza;
  // Built once, on the first call, and shared by every provider object. Only the four methods
  // listed under Web get an operation. Note texts that break lines use the escaped "<br>" set in
  // QuebradeLinha.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Servicos = ServicosABRASFv2Sem({&S::EnviarLoteAssincrono, &S::EnviarUnitario,
                                                        &S::ConsultarFaixaNfse, &S::ConsultarServicoPrestado,
                                                        &S::ConsultarServicoTomado, &S::SubstituirNfse})},
      .Web = {.Servicos =
                  {{tmRecepcionarSincrono,
                    OperacaoSistemas4R("RecepcionarLoteRpsSincrono", "Abrasf2",
                             "Abrasf2action/A{H}RECEPCIONARLOTERPSSINCRONO.Execute", "EnviarLoteRpsSincronoResposta")},
                   {tmConsultarLote, OperacaoSistemas4R("ConsultarLoteRps", "AbrasfNFSe",
                                              "AbrasfNFSeactionA{H}CONSULTARLOTERPS.Execute", "ConsultarLoteRpsResposta")},
                   {tmConsultarNFSePorRps,
                    OperacaoSistemas4R("ConsultarNfsePorRps", "Abrasf2", "Abrasf2action/A{H}CONSULTARNFSEPORRPS.Execute",
                             "ConsultarNfseRpsResposta")},
                   {tmCancelarNFSe, OperacaoSistemas4R("CancelarNfse", "Abrasf2", "Abrasf2action/A{H}CANCELARNFSE.Execute",
                                             "CancelarNfseResposta")}},
              // The answer's decoding leaves its texts at one level of
              // escaping; a bare "&" is escaped for the parser.
              .Limpezas = {&DecodificarRetirarQuebras, &EscaparEComercialSolto, &RetirarEspacosEntreTags}},
      .QuebradeLinha = "&lt;br&gt;",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      .ConsultaNFSe = false,
  };
  return d;
}

void TVORuNFSeProvider4R200::Configuracao() {
  // The base setup runs first, so the two names set after it are the ones kept.
  TVORuNFSeProviderComClasses::Configuracao();
  ConfigMsgDados().XmlRps.InfElemento = "Rps";
  ConfigMsgDados().XmlRps.DocElemento = "Rps";
}

}  // namespace nfse
