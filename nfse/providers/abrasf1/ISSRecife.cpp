#include "nfse/providers/abrasf1/ISSRecife.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using dfe::TVORuXmlNode;

// The direct issue's message: each ABRASF 1.00 default namespace declaration
// becomes the "ns2" declaration of it plus the municipality's data
// namespace as the default one.
std::string NameSpaceDadosRecife(std::string_view AMensagem) {
  const std::string abrasf = "\"" + std::string(TVORuNFSeProviderABRASFv1::kNameSpaceABRASFv1) + "\"";
  return platform::ReplaceAll(AMensagem, "xmlns=" + abrasf,
                              "xmlns:ns2=" + abrasf + " xmlns=\"" + TVORuNFSeProviderISSRecife::kNameSpaceDados + "\"");
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderISSRecife::Dialeto() const {
  static const TDialetoABRASFv1 d{
      .Web = {.Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) {
                    TServicoNFSe s = ServicoInputXml(kNameSpaceServico, o);
                    if (o.Metodo == TMetodo::tmGerar) s.AjusteMensagem = &NameSpaceDadosRecife;
                    return s;
                  },
                  {.Mais = {TMetodo::tmGerar}}),
              .Limpezas = {&limpeza::DecodificarEntidadesXml}},
      .QuebradeLinha = "&#xD;&#xA;",
  };
  return d;
}

}  // namespace nfse
