/*
 * Builds each ISSe operation from the ABRASF one, renaming the batch operations and the consult by
 * RPS. The dialect pairs that binding with 2.01 versions, the answer cleanups, the line-break
 * marker and the set of signed messages.
 */
#include "nfse/providers/abrasf2/ISSe.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// The service's names: the batches are "EnviarLoteRps(Sincrono)" and both
// answer "EnviarLoteRpsSincronoResposta"; the consult by RPS is
// "ConsultarNfseRps", the range consult "ConsultarNfseFaixa".
TServicoNFSe OperacaoISSe(const TOperacaoABRASF& o) {
  // The name here already accounts for the range consult, and the branches below may replace it.
  std::string op = OperacaoFaixa(o);
  std::string resposta = o.Resposta;
  // Both batch methods read one answer element; for example, tmRecepcionar sends "EnviarLoteRps"
  // but reads "EnviarLoteRpsSincronoResposta".
  if (o.Metodo == TMetodo::tmRecepcionar || o.Metodo == TMetodo::tmRecepcionarSincrono) {
    op = o.Metodo == TMetodo::tmRecepcionar ? "EnviarLoteRps" : "EnviarLoteRpsSincrono";
    resposta = "EnviarLoteRpsSincronoResposta";
  }
  // Only the operation name changes here; the answer keeps o.Resposta.
  if (o.Metodo == TMetodo::tmConsultarNFSePorRps) op = "ConsultarNfseRps";
  // The action and the "ws" namespace both use the {SoapAction} placeholder; for example, the
  // consult by RPS has the action "{SoapAction}#ConsultarNfseRps".
  return {.Acao = "{SoapAction}#" + op,
          .Corpo = CorpoEmElemento("ws:" + op, "xml"),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", resposta},
          .Namespaces = {"xmlns:ws=\"{SoapAction}\""}};
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderISSe201::Dialeto() const {
  using namespace limpeza;
  // The cleanups are listed with entity decoding first, ahead of the declaration, blank and
  // line-break removal.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.01", .VersaoAtrib = "2.01"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoISSe),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha}},
      .QuebradeLinha = "\\s\\n",
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe},
  };
  return d;
}

}  // namespace nfse
