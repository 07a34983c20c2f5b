#include "nfse/providers/abrasf1/Tiplan.h"

#include <string>
#include <string_view>

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using namespace limpeza;

// The namespace of the 1.00 service; its SOAP actions follow it with the
// operation.
constexpr const char* kServicoTiplan = "http://www.nfe.com.br/";

const TDialetoABRASFv1& DialetoTiplan100() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.IncluirURI = false},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) { return ServicoInputXml(kServicoTiplan, o); }),
              .Limpezas = {&DecodificarEntidadesXml}},
      .Assinar = {&TConfigAssinar::LoteRps},
  };
  return d;
}

// The blanks (line breaks, tabs, spaces) that stand alone between two tags
// removed; those inside a text (a line break typed in a note) stay.
std::string RetirarBrancosEntreTagsTiplan(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  std::size_t i = 0;
  while (i < texto.size()) {
    const char c = texto[i];
    r += c;
    ++i;
    if (c != '>') continue;
    const std::size_t fim = texto.find_first_not_of(" \t\r\n", i);
    if (fim != std::string_view::npos && fim > i && texto[fim] == '<') i = fim;
  }
  return r;
}

const TDialetoABRASFv2& DialetoTiplan203() {
  static const TDialetoABRASFv2 d = [] {
    TDialetoABRASFv2 r{
        .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .CabecalhoPadrao = true, .NumMaxRpsGerar = 3},
        .Web = WebPadraoABRASFv2(),
        .QuebradeLinha = "\\s\\n",
        .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
    };
    // The service's contract namespace is written with the root path.
    for (auto& [metodo, servico] : r.Web.Servicos)
      servico.Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "/\""};
    // The line breaks go after the decoding, and only where blanks between
    // tags are: removed before it, the step would also take away the "<"
    // and ">" typed in a note's text, and removed everywhere, the lines of a
    // note's text would run together.
    r.Web.Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarBrancosEntreTagsTiplan};
    return r;
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderTiplan::Dialeto() const { return DialetoTiplan100(); }

const TDialetoABRASFv2& TVORuNFSeProviderTiplan203::Dialeto() const { return DialetoTiplan203(); }

}  // namespace nfse
