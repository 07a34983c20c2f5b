/*
 * Gives the provider a static 2.04 dialect on the standard ABRASF 2 binding and replaces the
 * signature and cancellation identifiers with its own prefixed forms.
 */
#include "nfse/providers/abrasf2/PRODAUB.h"

#include "dfe/core/DFeUtil.h"

namespace nfse {

namespace {

const TDialetoABRASFv2& DialetoPRODAUB() {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.04",
                       .VersaoAtrib = "2.04",
                       .AtribVerLote = "versao",
                       .CabecalhoPadrao = true,
                       .IdSignatureValue = "ID_ASSINATURA_"},
      .Web = WebPadraoABRASFv2(),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
      .GerarPrestadorLoteRps = true,
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderPRODAUB204::Dialeto() const { return DialetoPRODAUB(); }

std::string TVORuNFSeProviderPRODAUB204::GerarIdAssinatura(const std::string& AXml, const std::string& ADocElemento,
                                                           const std::string& AIdAttr) {
  std::string id = dfe::util::ObterURI(AXml, ADocElemento, AIdAttr);
  // Keeps what follows the first '_' of the element's id and puts the configured prefix before it:
  // "RPS_123" gives ` Id="ID_ASSINATURA_123"`; an id without '_' is kept whole, and an empty
  // prefix gives no attribute.
  if (const auto p = id.find('_'); p != std::string::npos) id.erase(0, p + 1);
  const std::string& prefixo = ConfigAssinar().IdSignatureValue;
  if (prefixo.empty()) return {};
  return " Id=\"" + prefixo + id + "\"";
}

std::string TVORuNFSeProviderPRODAUB204::GerarIdCancelamento(const std::string&, const std::string&,
                                                             const std::string& ANumeroNFSe) {
  // The attribute's name is the configured Identificador, with no attribute when it is empty; with
  // "Id" and note 42 the result is ` Id="ID_PEDIDO_CANCELAMENTO_42"`.
  if (ConfigGeral().Identificador.empty()) return {};
  return " " + ConfigGeral().Identificador + "=\"ID_PEDIDO_CANCELAMENTO_" + ANumeroNFSe + "\"";
}

}  // namespace nfse
