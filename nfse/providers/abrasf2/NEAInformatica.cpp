#include "nfse/providers/abrasf2/NEAInformatica.h"

namespace nfse {

namespace {

// "<nfse:op><request>" + the message in CDATA + "</request></nfse:op>": the
// request element is the operation's name with "Envio" ("Recepcionar"
// becoming "Enviar"), so the range and RPS consults name it unlike their
// messages; the answer under "outputXML" and "<op>Response".
TServicoNFSe OperacaoNEAInformatica(const TOperacaoABRASF& o) {
  const std::string& op = o.Operacao;
  std::string pedido = op + "Envio";
  if (pedido.rfind("Recepcionar", 0) == 0) pedido.replace(0, 11, "Enviar");
  return {.Acao = "",
          .Corpo = CorpoEmElemento("nfse:" + op, pedido),
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"outputXML", op + "Response"},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderNEAInformatica200::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoNEAInformatica)},
      .QuebradeLinha = "|",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace nfse
