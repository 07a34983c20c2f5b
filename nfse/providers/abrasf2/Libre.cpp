#include "nfse/providers/abrasf2/Libre.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/Conversao.h"

namespace nfse {

namespace {

// The provider's message namespace, on the host of the ABRASF one.
constexpr const char* kNameSpaceLibre = "http://www.abrasf.org.br/ABRASF/arquivos/nfse.xsd";

// "nfse:<op>" holding the escaped message in "xml", bound to the
// municipality's namespace; no action, the answer in "return". The
// substitution answers in "SubstutuirNfseResposta", as the service writes it.
TServicoNFSe OperacaoLibre(const TOperacaoABRASF& o) {
  return {.Acao = "",
          .Corpo = CorpoEmElemento("nfse:" + o.Operacao, "xml"),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", o.Metodo == TMetodo::tmSubstituirNFSe ? "SubstutuirNfseResposta" : o.Resposta},
          .Namespaces = {"xmlns:nfse=\"{NameSpace}\""}};
}

// The service's error answer read as a batch answer.
std::string ErroComoRespostaLote(std::string_view t) {
  return limpeza::SubstituirTexto<"ErroWebServiceResposta", "EnviarLoteRpsResposta">(t);
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderLibre204::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceLibre,
                       .AtribVerLote = "",
                       .Identificador = "",
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = ServicosABRASFv2Sem({&TVORuNFSeServicosDispobilizados::EnviarLoteSincrono,
                                                        &TVORuNFSeServicosDispobilizados::EnviarUnitario})},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoLibre, {TMetodo::tmGerar, TMetodo::tmRecepcionarSincrono}),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &ErroComoRespostaLote}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

void TVORuNFSeProviderLibre204::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  std::string& texto = Response.ArquivoRetorno;
  // The extracted answer is written again by the XML layer, which writes an
  // empty list as "<ListaMensagemRetorno/>": both forms are the empty list.
  const bool listaVazia = texto.find("<ListaMensagemRetorno></ListaMensagemRetorno>") != std::string::npos ||
                          texto.find("<ListaMensagemRetorno/>") != std::string::npos;
  if (texto.find("CodigoErro") != std::string::npos && listaVazia) {
    const std::string resposta = limpeza::ConteudoElementoOuVazio(texto, "EnviarLoteRpsResposta");
    const std::string codigo = ExtrairTagXml(resposta, "CodigoErro", false, true);
    std::string mensagem = ExtrairTagXml(resposta, "MensagemErro", false, true);
    // A code without its text is still the service's refusal: a message
    // row without text would be dropped and the batch taken as accepted.
    if (mensagem.empty() && !codigo.empty()) mensagem = "O serviço recusou o lote sem informar a mensagem do erro.";
    texto = "<EnviarLoteRpsResposta><ListaMensagemRetorno><MensagemRetorno><Codigo>" + codigo + "</Codigo><Mensagem>" +
            mensagem + "</Mensagem><Correcao></Correcao></MensagemRetorno></ListaMensagemRetorno></EnviarLoteRpsResposta>";
  }
  TVORuNFSeProviderComClasses::TratarRetornoEmitir(Response);
}

}  // namespace nfse
