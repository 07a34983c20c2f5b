#include "nfse/providers/abrasf2/ISSVitoria.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

// "<op xmlns=ABRASF><mensagemXML>" + the escaped message; the range consult
// is "ConsultarNfseFaixa".
TServicoNFSe OperacaoISSVitoria(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return {.Acao = std::string(kNameSpaceABRASFv2) + "/" + op,
          .Corpo = CorpoEmElemento(op, "mensagemXML", " xmlns=\"" + std::string(kNameSpaceABRASFv2) + "\""),
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {op + "Result", o.Resposta}};
}

}  // namespace

// The line breaks go after the decoding: removed before it, the step would
// also drop the escaped "<" and ">" of the note texts ("&amp;lt;") of the
// escaped answer.
const TDialetoABRASFv2& TVORuNFSeProviderISSVitoria200::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceABRASFv2, .VersaoDados = "2.01"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoISSVitoria),
              .Limpezas = {&DecodificarEntidadesXml, &RetirarQuebrasDeLinha, &RemoverDeclaracaoXml,
                           &RetirarEspacosEntreTags}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
      .CodigoAlerta = "A31",
  };
  return d;
}

}  // namespace nfse
