#include "nfse/providers/abrasf2/Virtual.h"

#include "platform/Text.h"

namespace nfse {

namespace {

// The action in capitals after the service's base ("CONSULTARNFSEFAIXA" for
// the range consult, which answers in "ConsultarNfsePorFaixaResposta").
TServicoNFSe OperacaoVirtual(const TOperacaoABRASF& o) {
  TServicoNFSe s = ServicoPadraoABRASFv2(o.Operacao, o.Operacao + "Request", o.Resposta);
  s.Acao = std::string(kServicoABRASFv2) + "action/awsnfsebarradogarcas." + platform::UpperCase(OperacaoFaixa(o));
  s.CaminhoResposta = {"return", "outputXML", RespostaPorFaixa(o)};
  return s;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderVirtual202::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .CabecalhoPadrao = true, .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoVirtual)},
  };
  return d;
}

}  // namespace nfse
