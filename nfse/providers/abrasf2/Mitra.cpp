#include "nfse/providers/abrasf2/Mitra.h"

namespace nfse {

namespace {

// The provider's message namespace, the municipality table's
// "XMLNameSpace": messages, header and the "ns2" operations. A section
// without it refuses the request with nothing sent.
constexpr const char* kNameSpaceMitra = "{XMLNameSpace}";

// "ns2:<op>Request" with header and message escaped, no action; the answer
// under "return" and "outputXML", the range consult's "ConsultarNfsePorFaixaResposta".
TServicoNFSe OperacaoMitra(const TOperacaoABRASF& o) {
  return ServicoCabecalhoEDados("ns2", kNameSpaceMitra, o.Operacao + "Request", "",
                                {"return", "outputXML", RespostaPorFaixa(o)});
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderMitra200::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.Schema = "rps_importacao_manual.xsd",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoMitra)},
      .XMLNameSpaceDaTabela = true,
  };
  return d;
}

}  // namespace nfse
