/*
 * Sets up a provider whose reply has no answer path: the dialect, built once, offers the
 * asynchronous batch, single issue, batch consult, cancellation and substitution, and cleans
 * replies of spaces between tags and line breaks; the web service hands the whole cleaned text
 * back after checking it for a SOAP fault.
 */
#include "nfse/providers/abrasf2/NotaInteligente.h"

#include "dfe/core/XmlDocument.h"
#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// "<op><Body>" + the escaped message + "</Body></op>", the action the
// operation's name, no answer path: the cleaned reply is read whole.
TServicoNFSe OperacaoNotaInteligente(const TOperacaoABRASF& o) {
  return {.Acao = o.Operacao,
          .Corpo = CorpoEmElemento(o.Operacao, "Body"),
          .Embutir = TEmbutirMensagem::emTexto,
          .Namespaces = {"xmlns=\"{NameSpace}\""}};
}

}  // namespace

std::string TVORuNFSeWebserviceNotaInteligente200::ExtrairRetorno(const std::string& ARetorno,
                                                                  const std::vector<std::string>& AResponseTag) {
  const std::string texto = TVORuNFSeWebserviceSoap11::ExtrairRetorno(ARetorno, AResponseTag);
  // Text without '<' cannot hold a fault and is returned without parsing.
  if (texto.find('<') == std::string::npos) return texto;
  dfe::TVORuXmlDocument documento;
  try {
    documento.LoadFromXml(texto);
  } catch (const std::exception&) {
    return texto;  // the reading step reports a text that is not XML
  }
  // The parsed document serves only this check; when it returns, the text comes back unchanged.
  VerificarFalhaSoap(documento);
  return texto;
}

const TDialetoABRASFv2& TVORuNFSeProviderNotaInteligente200::Dialeto() const {
  using namespace limpeza;
  // The second list passed to BindingABRASFv2 names the note consults and the synchronous batch,
  // none of which the service flags below offer.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .EnviarUnitario = true,
                                                                   .ConsultarLote = true,
                                                                   .CancelarNfse = true,
                                                                   .SubstituirNfse = true}},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoNotaInteligente,
                                          {TMetodo::tmConsultarNFSePorRps, TMetodo::tmConsultarNFSePorFaixa,
                                           TMetodo::tmConsultarNFSeServicoPrestado,
                                           TMetodo::tmConsultarNFSeServicoTomado, TMetodo::tmRecepcionarSincrono}),
              .Limpezas = {&RetirarEspacosEntreTags, &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .ConsultaNFSe = false,
  };
  return d;
}

}  // namespace nfse
