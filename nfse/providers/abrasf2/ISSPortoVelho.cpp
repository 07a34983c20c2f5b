/*
 * Maps the special tax regime to this service's own codes and descriptions through two fixed
 * tables, and builds the dialect. The dialect keeps the default configuration and the standard
 * ABRASF 2 binding, and it decodes XML entities in the answer before the declaration is removed.
 * Writing, reading and describing a regime each look the value up in these tables, so a code
 * changed in kRegime changes both what is sent and what is read.
 */
#include "nfse/providers/abrasf2/ISSPortoVelho.h"

#include "dfe/core/pcnConversao.h"
#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using RE = TnfseRegimeEspecialTributacao;

// Nine pairs of value and code, and no pair uses "5"; retNenhum pairs with the empty text, so
// writing it gives "" and "" reads back as retNenhum.
constexpr dfe::TTabelaCodigo<RE, 9> kRegime{{{RE::retNenhum, ""},
                                             {RE::retMovimentoMensal, "1"},
                                             {RE::retEstimativa, "2"},
                                             {RE::retSociedadeProfissionais, "3"},
                                             {RE::retCooperativa, "4"},
                                             {RE::retMicroempresarioEmpresaPP, "6"},
                                             {RE::retMicroempresarioIndividual, "7"},
                                             {RE::retISSQNAutonomos, "8"},
                                             {RE::retISSQNSociedade, "9"}}};
// Eight entries, one for each coded regime; retNenhum has no description here.
constexpr dfe::TTabelaCodigo<RE, 8> kDescricao{{
    {RE::retMovimentoMensal, "1 - Movimento Mensal"},
    {RE::retEstimativa, "2 - Estimativa"},
    {RE::retSociedadeProfissionais, "3 - Sociedade de profissionais"},
    {RE::retCooperativa, "4 - Cooperativa"},
    {RE::retMicroempresarioEmpresaPP, "6 - Microempresário e Empresa de Pequeno Porte (ME EPP)"},
    {RE::retMicroempresarioIndividual, "7 - Microempresário Individual (MEI)"},
    {RE::retISSQNAutonomos, "8 - ISSQN Profissionais Autônomos"},
    {RE::retISSQNSociedade, "9 - ISSQN de Sociedade de Profissionais PJ"},
}};

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderISSPortoVelho200::Dialeto() const {
  using namespace limpeza;
  // The empty braces leave every configuration field at its default, unlike the other providers,
  // which set their versions.
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web = WebPadraoABRASFv2({&DecodificarEntidadesXml, &RemoverDeclaracaoXml}),
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

// Looks the value up in kRegime; for example, retEstimativa gives "2" and retISSQNSociedade gives
// "9".
std::string TVORuNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoToStr(TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kRegime);
}

// Reverse lookup in kRegime, with ok set by the lookup; for example, "6" gives
// retMicroempresarioEmpresaPP.
TnfseRegimeEspecialTributacao TVORuNFSeProviderISSPortoVelho200::StrToRegimeEspecialTributacao(
    bool& ok, std::string_view s) const {
  return dfe::EnumeradoPorTexto(ok, s, kRegime);
}

// The description comes from kDescricao, not from the code table; for example, retCooperativa
// gives "4 - Cooperativa".
std::string TVORuNFSeProviderISSPortoVelho200::RegimeEspecialTributacaoDescricao(
    TnfseRegimeEspecialTributacao t) const {
  return dfe::TextoPorEnumerado(t, kDescricao);
}

}  // namespace nfse
