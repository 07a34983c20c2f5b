#include "nfse/providers/Tiplan.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

const TDialetoABRASFv2& DialetoTiplan203() {
  static const TDialetoABRASFv2 d = [] {
    using namespace limpeza;
    TDialetoABRASFv2 r{
        .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .CabecalhoPadrao = true},
        .Web = WebPadraoABRASFv2(),
        .QuebradeLinha = "\\s\\n",
        .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
    };
    // The service's contract namespace is written with the root path.
    for (auto& [metodo, servico] : r.Web.Servicos)
      servico.Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "/\""};
    // Line breaks go after the decoding: removed before it, the step would
    // also take away the "<" and ">" typed in a note's text.
    r.Web.Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags};
    return r;
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderTiplan203::Dialeto() const { return DialetoTiplan203(); }

void TVORuNFSeProviderTiplan203::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  ConfigGeral().NumMaxRpsGerar = 3;
}

}  // namespace nfse
