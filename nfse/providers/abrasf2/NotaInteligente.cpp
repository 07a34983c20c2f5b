#include "nfse/providers/abrasf2/NotaInteligente.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// "<op><Body>" + the escaped message + "</Body></op>", the action the
// operation's name, no answer path: the cleaned reply is read whole.
TServicoNFSe Operacao(const TOperacaoABRASF& o) {
  return {.Acao = o.Operacao,
          .Corpo = CorpoEmElemento(o.Operacao, "Body"),
          .Embutir = TEmbutirMensagem::emTexto,
          .Namespaces = {"xmlns=\"{NameSpace}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderNotaInteligente200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.ModoEnvio = TmodoEnvio::meLoteAssincrono,
                       .Servicos = TVORuNFSeServicosDispobilizados{.EnviarLoteAssincrono = true,
                                                                   .EnviarUnitario = true,
                                                                   .ConsultarLote = true,
                                                                   .CancelarNfse = true,
                                                                   .SubstituirNfse = true}},
      .Web = {.Servicos = BindingABRASFv2(&Operacao,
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
