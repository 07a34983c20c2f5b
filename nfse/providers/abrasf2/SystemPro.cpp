/*
 * SystemPro 2.01 provider. A static dialect table binds its ABRASF 2 operations through
 * OperacaoSystemPro. That function picks each body's element name and whether header and message
 * travel as CDATA or escaped text, with the namespace taken from the municipality table.
 */
#include "nfse/providers/abrasf2/SystemPro.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The sending operations carry header and message in CDATA, the others
// escaped; the synchronous batch is "EnviarLoteRpsSincrono".
TServicoNFSe OperacaoSystemPro(const TOperacaoABRASF& o) {
  // Issue, synchronous batch and substitution travel in CDATA. Every other bound method is sent
  // escaped.
  const bool envio = o.Metodo == TMetodo::tmGerar || o.Metodo == TMetodo::tmRecepcionarSincrono ||
                     o.Metodo == TMetodo::tmSubstituirNFSe;
  // Only the synchronous batch gets a fixed name; every other method takes the name OperacaoFaixa
  // gives it.
  const std::string op = o.Metodo == TMetodo::tmRecepcionarSincrono ? "EnviarLoteRpsSincrono" : OperacaoFaixa(o);
  return {.Acao = "",
          .Corpo = CorpoCabecalhoDados(op, {.Prefixo = "ns2:"}),
          .Embutir = envio ? TEmbutirMensagem::emCDATA : TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", o.Resposta},
          .Namespaces = {"xmlns:ns2=\"{NameSpace}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSystemPro201::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  // Built once on the first call. The five methods left out of the binding pair one to one with
  // the five services switched off in Configuracao, so no switched-off service gets an operation.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01",
                       .VersaoAtrib = "2.01",
                       .CabecalhoPadrao = true,
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteAssincrono, &S::ConsultarLote, &S::ConsultarRps,
                                                        &S::ConsultarServicoPrestado, &S::ConsultarServicoTomado})},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoSystemPro, {tmRecepcionar, tmConsultarLote, tmConsultarNFSePorRps,
                                                      tmConsultarNFSeServicoPrestado, tmConsultarNFSeServicoTomado}),
              .Limpezas = {&limpeza::DecodificarRetirarQuebras, &limpeza::RemoverDeclaracaoXml}},
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,
                  &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
