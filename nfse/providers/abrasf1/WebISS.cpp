/*
 * Builds the two WebISS dialects, each once on its first call as a function-local static, and
 * hands them back by reference from the providers' Dialeto overrides. Both dialects share one list
 * of reply cleanups. The 1.00 dialect derives every operation's action, body and answer path from
 * the operation's own name. The 2.02 dialect starts from the standard ABRASF 2 web settings and
 * swaps in only the cleanups.
 */
#include "nfse/providers/abrasf1/WebISS.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/ProvedorNFSe.h"

namespace nfse {

namespace {

using namespace limpeza;

// Shared by both dialects; the entities are decoded first, so the steps after it work on the
// answer's real tags and not on their escaped text.
const std::vector<TLimpezaRetorno> kLimpezasWebISS{&DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                                                    &RetirarEspacosEntreTags, &RetirarQuebrasDeLinha};

const TDialetoABRASFv1& DialetoWebISS100() {
  // Built on the first call and kept for the rest of the program, so the references returned by
  // Dialeto stay valid across calls.
  static const TDialetoABRASFv1 d{
      .Configuracao = {.NameSpace = "http://www.abrasf.org.br/nfse",
                       .Schema = std::string(kSchemaNaoOferecido),
                       .CabecalhoPadrao = true,
                       .Schemas = {{TMetodo::tmRecepcionar, "servico_enviar_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarSituacao, "servico_consultar_situacao_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarLote, "servico_consultar_lote_rps_envio.xsd"},
                                   {TMetodo::tmConsultarNFSePorRps, "servico_consultar_nfse_rps_envio.xsd"},
                                   {TMetodo::tmConsultarNFSe, "servico_consultar_nfse_envio.xsd"},
                                   {TMetodo::tmCancelarNFSe, "servico_cancelar_nfse_envio.xsd"},
                                   {TMetodo::tmGerar, "servico_gerar_nfse_envio.xsd"}},
                       .NumMaxRpsGerar = 3},
      .Web = {.Servicos = BindingABRASFv1([](const TOperacaoABRASF& o) {
                // The operation of the service's interface, in its own namespace.
                return TServicoNFSe{.Acao = std::string(kNameSpaceServicoPadrao) + "INfseServices/" + o.Operacao,
                                    .Corpo = "<" + o.Operacao + " xmlns=\"" + kNameSpaceServicoPadrao +
                                             "\"><cabec>{cabecalho}</cabec><msg>{dados}</msg></" + o.Operacao + ">",
                                    .Embutir = TEmbutirMensagem::emTexto,
                                    .CaminhoResposta = {o.Operacao + "Result", o.Resposta}};
              }),
              .Limpezas = kLimpezasWebISS},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

const TDialetoABRASFv2& DialetoWebISS202() {
  // The lambda runs once to build the static, so the cleanups can be set after the standard web
  // settings are copied in.
  static const TDialetoABRASFv2 d = [] {
    TDialetoABRASFv2 r{
        .Configuracao = {.VersaoDados = "2.02", .VersaoAtrib = "2.02", .CabecalhoPadrao = true},
        .Web = WebPadraoABRASFv2(),
        .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                    &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe,
                    &TConfigAssinar::SubstituirNFSe},
    };
    // Assignment replaces whatever cleanups the standard settings carried; it does not add to
    // them.
    r.Web.Limpezas = kLimpezasWebISS;
    return r;
  }();
  return d;
}

}  // namespace

const TDialetoABRASFv1& TVORuNFSeProviderWebISS::Dialeto() const { return DialetoWebISS100(); }

const TDialetoABRASFv2& TVORuNFSeProviderWebISS202::Dialeto() const { return DialetoWebISS202(); }

}  // namespace nfse
