/*
 * Shapes Coplan's calls. Each ABRASF operation is wrapped in a "trib:nfse_web_service.<OP>"
 * element that holds the header and message under a request element, and the reply is taken from
 * the response element's "outputXML". The "trib1" declaration is chosen by environment when the
 * call is made and inserted through the "{NamespaceDoCliente}" mark.
 */
#include "nfse/providers/abrasf2/Coplan.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// "RecepcionarLoteRps" -> "Recepcionarloterps": the generated service's
// element names.
std::string SoPrimeiraMaiuscula(const std::string& AOperacao) {
  // Lowers every character, then puts back the original first one: "ConsultarNfseRps" gives
  // "Consultarnfserps". An empty name stays empty, because the index is only written when r is not
  // empty.
  std::string r = platform::LowerCase(AOperacao);
  if (!r.empty()) r[0] = AOperacao[0];
  return r;
}

// The service's operation in upper case (the range consult as
// "CONSULTARNFSEFAIXA"), its request and response elements after the
// ABRASF name ("Consultarnfseporfaixarequest").
TServicoNFSe OperacaoCoplan(const TOperacaoABRASF& o) {
  const std::string op = platform::UpperCase(OperacaoFaixa(o));
  const std::string req = SoPrimeiraMaiuscula(o.Operacao) + "request";
  const std::string resp = SoPrimeiraMaiuscula(o.Operacao) + "response";
  // For "RecepcionarLoteRps" the action is "Tributarioaction/ANFSE_WEB_SERVICE.RECEPCIONARLOTERPS"
  // and the request element is named "Recepcionarloterpsrequest".
  return {.Acao = "Tributarioaction/ANFSE_WEB_SERVICE." + op,
          .Corpo = "<trib:nfse_web_service." + op + ">" +
                   CorpoCabecalhoDados(req, {.Prefixo = "trib:", .PrefixoFilhos = "trib1:"}) +
                   "</trib:nfse_web_service." + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {resp, "outputXML", o.Resposta},
          .Namespaces = {"xmlns:trib=\"Tributario\"", "{NamespaceDoCliente}"}};
}

}  // namespace

std::string TVORuNFSeWebserviceCoplan201::Namespace() const {
  // Environment code 1 selects the production namespace; every other code selects the other name.
  return std::string("xmlns:trib1=\"") +
         (FPConfiguracoes->WebServices().AmbienteCodigo() == 1 ? "Tributario_PRODUCAO_FULL" : "TributarioGx16New") +
         "\"";
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceCoplan201::MarcasDoCliente() const {
  // Computed on each call, so the environment in effect at call time reaches the "trib1"
  // declaration even though the dialect table is static.
  return {{"{NamespaceDoCliente}", Namespace()}};
}

const TDialetoABRASFv2& TVORuNFSeProviderCoplan201::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01", .VersaoAtrib = "2.01", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoCoplan),
              .Limpezas = {&RemoverDeclaracaoXml, &RetirarMarcasCDATA, &RetirarQuebrasDeLinha}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
