#include "nfse/providers/abrasf2/Fisco.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// "nfse:<op>" (lower camel case) with the message in CDATA inside
// "nfse:xml"; the answer under "<op>Result"; the synchronous batch answers
// as the asynchronous one. The service of the environment in use is the
// municipality table's "NameSpace": the "nfse" namespace and, with a
// closing "/", the base of the SOAP actions.
TDialetoABRASFv2 DialetoFisco() {
  using namespace limpeza;
  auto operacao = [](const TOperacaoABRASF& o) {
    const std::string op = OperacaoMinuscula(o);
    return TServicoNFSe{
        .Acao = "{NameSpace}/" + op,
        .Corpo = CorpoEmElemento("nfse:" + op, "nfse:xml"),
        .Embutir = TEmbutirMensagem::emCDATA,
        .CaminhoResposta = {op + "Result",
                            o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsResposta" : o.Resposta},
        .Namespaces = {"xmlns:nfse=\"{NameSpace}\""}};
  };
  constexpr auto dma = dfe::TVORuTipoCampo::tcDatVcto;
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .AtribVerLote = "versao"},
      .Web = {.Transporte = TTransporteNFSe::Soap12,
              .MimeType = "application/soap+xml",
              .Servicos = BindingABRASFv2(operacao),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Leitor = {.DataEmissao = dma,
                 .Competencia = dma,
                 .DataEmissaoRps = dma,
                 .DataHoraCancelamento = dma,
                 .DataRecebimento = dma,
                 .DataHora = dma},
      .RetirarNameSpace = {.NameSpace = kNameSpaceABRASFv2, .Todas = true},
  };
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderFisco203::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoFisco();
  return d;
}

}  // namespace nfse
