/*
 * Builds the SilTecnologia 2.03 dialect once, in a function-local static that every provider
 * instance shares by reference. Its binding lowers the first letter of each ABRASF 2 operation and
 * wraps the message in a CDATA section of "xml" inside "nfse:<op>", the prefix bound to the
 * table's "{NameSpace}". The answer is read under "return". Configuracao keeps the base setup and
 * then turns off the URI in signatures.
 */
#include "nfse/providers/SilTecnologia.h"

#include <cctype>

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

TServicoNFSe Operacao(const std::string& op, const std::string& resposta) {
  // The path runs from "return" down to the reply element, e.g. {"return",
  // "ConsultarLoteRpsResposta"}.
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
              .Servicos = BindingABRASFv2([](const TOperacaoABRASFv2& o) {
                // Operations in lower camel case; both consults of services
                // answer in "ConsultarNfseResposta".
                std::string op = o.Operacao;
                // "GerarNfse" becomes "gerarNfse"; the cast to unsigned char keeps std::tolower
                // defined for bytes above 127.
                op[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(op[0])));
                const bool servicos = o.Metodo == TMetodo::tmConsultarNFSeServicoPrestado ||
                                      o.Metodo == TMetodo::tmConsultarNFSeServicoTomado;
                // The consults of services provided and taken share "ConsultarNfseResposta"; every
                // other method keeps the reply name the ABRASF 2 table gives.
                return Operacao(op, servicos ? "ConsultarNfseResposta" : o.Resposta);
              }),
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
  // Set after the base configuration, which would otherwise leave its own value in place.
  ConfigAssinar().IncluirURI = false;
}

}  // namespace nfse
