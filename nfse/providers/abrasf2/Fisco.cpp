#include "nfse/providers/abrasf2/Fisco.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The provider's service, one per environment: the "nfse" namespace and,
// with a closing "/", the base of the SOAP actions.
constexpr const char* kServicoFiscoProducao = "http://www.fisco.net.br/wsnfseabrasf/ServicosNFSEAbrasf.asmx";
constexpr const char* kServicoFiscoHomologacao =
    "http://www.fisco.net.br/wsnfseabrasf/ServicosNFSEAbrasfHomologacao.asmx";

// "nfse:<op>" (lower camel case) with the message in CDATA inside
// "nfse:xml"; the answer under "<op>Result"; the synchronous batch answers
// as the asynchronous one.
TDialetoABRASFv2 DialetoFisco(const std::string& servico) {
  using namespace limpeza;
  auto operacao = [servico](const TOperacaoABRASF& o) {
    const std::string op = OperacaoMinuscula(o);
    return TServicoNFSe{
        .Acao = servico + "/" + op,
        .Corpo = CorpoEmElemento("nfse:" + op, "nfse:xml"),
        .Embutir = TEmbutirMensagem::emCDATA,
        .CaminhoResposta = {op + "Result",
                            o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsResposta" : o.Resposta},
        .Namespaces = {"xmlns:nfse=\"" + servico + "\""}};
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

// The table of the environment in use, read again for every client.
const TDialetoABRASFv2& TVORuNFSeProviderFisco203::Dialeto() const {
  static const TDialetoABRASFv2 producao = DialetoFisco(kServicoFiscoProducao);
  static const TDialetoABRASFv2 homologacao = DialetoFisco(kServicoFiscoHomologacao);
  return Owner().Configuracoes().WebServices().AmbienteCodigo() == 1 ? producao : homologacao;
}

}  // namespace nfse
