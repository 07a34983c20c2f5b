/*
 * Maps every ABRASF operation of the binding to a DeISS SOAP call, with a static dialect of
 * version 2.03 and its reply cleanups.
 */
#include "nfse/providers/abrasf2/DeISS.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe OperacaoDeISS(const TOperacaoABRASF& o) {
  // For "GerarNfse" the action is the table's "{SoapAction}" value followed by "GerarNfse" and the
  // body element is "GerarNfseRequest" with prefix "tns:". The answer is read under "outputXML".
  return {.Acao = "{SoapAction}" + o.Operacao,
          .Corpo = CorpoCabecalhoDados(o.Operacao + "Request", {.Prefixo = "tns:"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = {"xmlns:tns=\"{NameSpace}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderDeISS203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .CabecalhoPadrao = true},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoDeISS),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
