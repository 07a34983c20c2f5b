#include "nfse/providers/abrasf2/Prodata.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The provider's service namespace (prefix "ser"), base of its SOAP actions.
constexpr const char* kServicoProdata = "http://services.nfse";

// "ser:<op>Request" with the escaped header and message; the range consult
// answers in "ConsultarNfsePorFaixaResposta".
TServicoNFSe OperacaoProdata(const TOperacaoABRASF& o) {
  return ServicoCabecalhoEDados("ser", kServicoProdata, o.Operacao + "Request",
                                std::string(kServicoProdata) + "/" + o.Operacao, {"outputXML", RespostaPorFaixa(o)});
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderProdata201::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01",
                       .VersaoAtrib = "2.01",
                       .CabecalhoPadrao = true,
                       .ModoEnvio = TmodoEnvio::meLoteAssincrono},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoProdata),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarEspacosEntreTags, &RemoverDeclaracaoXml}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
