/*
 * Builds the Futurize 2.02 dialect once, on the first call, and every provider instance shares it.
 * It uses the standard ABRASF 2 binding, where each operation's request element is
 * "<operation>Request". Replies are cleaned by stripping CDATA markers and then line breaks. The
 * synchronous batch message is written with the asynchronous batch's document element,
 * "EnviarLoteRpsEnvio".
 */
#include "nfse/providers/abrasf2/Futurize.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The synchronous batch answers in the asynchronous batch's element.
TServicoNFSe OperacaoFuturize(const TOperacaoABRASF& o) {
  // The SOAP action and the body element both come from the operation name; only the request
  // element gets the "Request" suffix.
  return ServicoPadraoABRASFv2(
      o.Operacao, o.Operacao + "Request",
      o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsResposta" : o.Resposta);
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderFuturize202::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meUnitario,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoFuturize), .Limpezas = {&RetirarMarcasCDATA, &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
      .DocElementos = {{&TConfigMsgDados::LoteRpsSincrono, "EnviarLoteRpsEnvio"}},
  };
  return d;
}

}  // namespace nfse
