/*
 * Builds the Campinas dialect once and hands it to the 2.03 provider. Each ABRASF 2 operation of
 * the binding is made by OperacaoISSCampinas, which wraps the message as XML in an
 * "nfse:"-prefixed element of the operation's name, bound to the ABRASF 2 service namespace.
 */
#include "nfse/providers/abrasf2/ISSCampinas.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoISSCampinas(const TOperacaoABRASF& o) {
  // The element name comes from OperacaoFaixa, so the wrapper and its closing tag always carry the
  // same name.
  const std::string op = OperacaoFaixa(o);
  // The reply is looked up by the operation's own "Resposta" alone, with no outer result element.
  return {.Acao = "",
          .Corpo = "<nfse:" + op + ">{dados}</nfse:" + op + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {o.Resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

const TDialetoABRASFv2& DialetoCampinas() {
  using namespace limpeza;
  // The signed list also includes every consult, which the other ABRASF 2 dialects here leave
  // unsigned.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03"},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(&OperacaoISSCampinas),
              .Limpezas = {&RecodificarUtf8ComDeclaracao, &RemoverDeclaracaoXml, &RetirarPrefixosPadrao}},
      .QuebradeLinha = "\\s\\n",
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe,
                  &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                  &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado,
                  &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .SemNameSpace = true,
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderISSCampinas203::Dialeto() const { return DialetoCampinas(); }

}  // namespace nfse
