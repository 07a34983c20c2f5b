/*
 * Builds the SSInformatica 2.03 dialect and the UsernameToken its requests carry. Each operation
 * uses the standard ABRASF 2 service, with the request element named after the operation. Only the
 * issue answer is read through outputXML and then nfseDadosMsg. The token is rebuilt with the
 * current time on every call.
 */
#include "nfse/providers/abrasf2/SSInformatica.h"

#include "dfe/core/FusoHorario.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoSSInformatica(const TOperacaoABRASF& o) {
  TServicoNFSe s = ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  // Only tmGerar gets the wrapped path, outputXML, then nfseDadosMsg, then the operation's own
  // answer element. Every other operation keeps the standard path.
  if (o.Metodo == TMetodo::tmGerar) s.CaminhoResposta = {"outputXML", "nfseDadosMsg", o.Resposta};
  return s;
}

}  // namespace

TUsernameTokenWSS TVORuNFSeWebserviceSSInformatica203::TokenWSSecurity() {
  const TEmitenteConfNFSe& e = FPConfiguracoes->Geral().Emitente;
  const platform::TDateTime agora = platform::Now();
  // The time and the state's UTC offset both come from the same instant, agora, so they agree. The
  // UF is taken from the web-service configuration.
  return UsernameTokenComNonce(e.WSUser, e.CNPJ, agora, dfe::GetUTC(FPConfiguracoes->WebServices().UF(), agora),
                               NumeroNonce());
}

const TDialetoABRASFv2& TVORuNFSeProviderSSInformatica203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .AtribVerLote = "versao", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSSInformatica),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RetirarPrefixosPadrao}},
      .RequerLogin = true,
      .Assinar = {&TConfigAssinar::Rps},
  };
  return d;
}

}  // namespace nfse
