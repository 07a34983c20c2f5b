/*
 * Fits the ABRASF 2 dialect to eReceita. One operation builder puts every element under "nfs",
 * with action and namespace markers that the service replaces by the constants of the environment
 * in use. The dialect leaves out the consults of services provided and taken, decodes the reply's
 * XML entities and removes its declaration.
 */
#include "nfse/providers/abrasf2/eReceita.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/VORuNFSe.h"

namespace nfse {

namespace {

// The namespaces and action bases of the service's published descriptions
// (production and homologation), whatever the municipality table says.
constexpr const char* kNameSpaceProducao = "http://webservice.ereceita.net.br/soap/NfseWebService";
constexpr const char* kNameSpaceHomologacao = "http://www3.ereceita.net.br/soap/NfseWebService";
constexpr const char* kAcaoProducao = "https://www.ereceita.net.br/";
constexpr const char* kAcaoHomologacao = "https://www3.ereceita.net.br/ereceita/rpp/";

// The range consult is "ConsultarNfseFaixa" in the element and the action.
TServicoNFSe OperacaoeReceita(const TOperacaoABRASF& o) {
  // The name from OperacaoFaixa serves both as the request element and as the action suffix, while
  // the answer is still looked up under o.Resposta.
  const std::string op = OperacaoFaixa(o);
  return {.Acao = "{SoapActionDoCliente}" + op,
          .Corpo = CorpoCabecalhoDados(op + "Request", {.Prefixo = "nfs:", .PrefixoFilhos = "nfs:"}),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"outputXML", o.Resposta},
          .Namespaces = {"xmlns:nfs=\"{NameSpaceDoCliente}\""}};
}

}  // namespace

std::string TVORuNFSeWebserviceeReceita202::NameSpace() const {
  // Environment code 1 selects the production pair; any other code selects homologation, here and
  // in SoapAction.
  return FPConfiguracoes->WebServices().AmbienteCodigo() == 1 ? kNameSpaceProducao : kNameSpaceHomologacao;
}

std::string TVORuNFSeWebserviceeReceita202::SoapAction() const {
  return FPConfiguracoes->WebServices().AmbienteCodigo() == 1 ? kAcaoProducao : kAcaoHomologacao;
}

std::vector<std::pair<std::string, std::string>> TVORuNFSeWebserviceeReceita202::MarcasDoCliente() const {
  return {{"{NameSpaceDoCliente}", NameSpace()}, {"{SoapActionDoCliente}", SoapAction()}};
}

const TDialetoABRASFv2& TVORuNFSeProvidereReceita202::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  // The two consults are removed both from the declared services and from the binding, so neither
  // is offered nor gets an operation built.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.02",
                       .VersaoAtrib = "2.02",
                       .CabecalhoPadrao = true,
                       .UseCertificateHTTP = false,
                       .Servicos = ServicosABRASFv2Sem({&S::ConsultarServicoPrestado, &S::ConsultarServicoTomado})},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoeReceita, {TMetodo::tmConsultarNFSeServicoPrestado,
                                                      TMetodo::tmConsultarNFSeServicoTomado}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml, &limpeza::RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace nfse
