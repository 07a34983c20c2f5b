#include "nfse/providers/SilTecnologia.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe Operacao(const std::string& op, const char* resposta) {
  return {.Acao = "",
          .Corpo = "<nfse:" + op + "><xml>{dados}</xml></nfse:" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"return", resposta},
          .Namespaces = {"xmlns:nfse=\"{NameSpace}\""}};
}

const TDialetoABRASFv2& DialetoSilTecnologia203() {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03"},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos =
                  {
                      {TMetodo::tmRecepcionar, Operacao("recepcionarLoteRps", "EnviarLoteRpsResposta")},
                      {TMetodo::tmRecepcionarSincrono,
                       Operacao("recepcionarLoteRpsSincrono", "EnviarLoteRpsSincronoResposta")},
                      {TMetodo::tmGerar, Operacao("gerarNfse", "GerarNfseResposta")},
                      {TMetodo::tmConsultarLote, Operacao("consultarLoteRps", "ConsultarLoteRpsResposta")},
                      {TMetodo::tmConsultarNFSePorFaixa, Operacao("consultarNfsePorFaixa", "ConsultarNfseFaixaResposta")},
                      {TMetodo::tmConsultarNFSePorRps, Operacao("consultarNfsePorRps", "ConsultarNfseRpsResposta")},
                      // Both consults of services answer in "ConsultarNfseResposta".
                      {TMetodo::tmConsultarNFSeServicoPrestado,
                       Operacao("consultarNfseServicoPrestado", "ConsultarNfseResposta")},
                      {TMetodo::tmConsultarNFSeServicoTomado,
                       Operacao("consultarNfseServicoTomado", "ConsultarNfseResposta")},
                      {TMetodo::tmCancelarNFSe, Operacao("cancelarNfse", "CancelarNfseResposta")},
                      {TMetodo::tmSubstituirNFSe, Operacao("substituirNfse", "SubstituirNfseResposta")},
                  },
              // Line breaks go with the blanks after the decoding: removed
              // before it, they would take the "<" and ">" of a note's text.
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags},
          },
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
                  &TConfigAssinar::ConsultarNFSePorFaixa, &TConfigAssinar::ConsultarNFSeServicoPrestado,
                  &TConfigAssinar::ConsultarNFSeServicoTomado, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSilTecnologia203::Dialeto() const { return DialetoSilTecnologia203(); }

void TVORuNFSeProviderSilTecnologia203::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  ConfigAssinar().IncluirURI = false;
}

}  // namespace nfse
