#include "nfse/providers/abrasf2/Link3.h"

namespace nfse {

namespace {

// "<tns:op>" (lower camel case) holding the escaped message; the action the
// operation's name; the range consult answers "ConsultarNfsePorFaixaResposta".
// "tns" is the service namespace, the municipality table's "NameSpace".
TServicoNFSe OperacaoLink3(const TOperacaoABRASF& o) {
  const std::string op = OperacaoMinuscula(o);
  return {.Acao = op,
          .Corpo = "<tns:" + op + ">{dados}</tns:" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", "outputXML", RespostaPorFaixa(o)},
          .Namespaces = {"xmlns:tns=\"{NameSpace}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderLink3200::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoLink3)},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace nfse
