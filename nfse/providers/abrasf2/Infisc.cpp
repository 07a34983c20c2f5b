#include "nfse/providers/abrasf2/Infisc.h"

#include <string>
#include <string_view>
#include <utility>

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Text.h"

namespace nfse {

namespace {

using namespace limpeza;

TServicoNFSe OperacaoInfisc(const TOperacaoABRASF& o) {
  const std::string op = OperacaoFaixa(o);
  return {.Acao = "",
          .Corpo = "<" + op + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></" + op + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {o.Resposta},
          .Namespaces = {"xmlns=\"" + std::string(kServicoABRASFv2) + "\""}};
}

// The answers the service closes with their opening tag, each with the
// element of the SOAP body around it.
constexpr std::pair<std::string_view, std::string_view> kRespostasFechadasInfisc[] = {
    {"ConsultarNfseFaixaResposta", "ConsultarNfseFaixaResponse"},
    {"ConsultarNfseServicoTomadoResposta", "ConsultarNfseServicoTomadoResponse"},
};

// The opening tag (as markup or escaped) of an answer right before the end
// of the body's element, blanks and line breaks between them, becomes the
// answer's end tag.
std::string FecharRespostaInfisc(std::string texto, std::string_view AResposta, std::string_view AElemento,
                           bool AEscapada) {
  const std::string abre = AEscapada ? "&lt;" + std::string(AResposta) + "&gt;" : "<" + std::string(AResposta) + ">";
  const std::string fecha = AEscapada ? "&lt;/" + std::string(AResposta) + "&gt;" : "</" + std::string(AResposta) + ">";
  const std::string fimDoElemento = "</" + std::string(AElemento) + ">";
  for (std::size_t p = texto.find(abre); p != std::string::npos; p = texto.find(abre, p + 1)) {
    const std::size_t depois = texto.find_first_not_of(" \t\r\n", p + abre.size());
    if (depois != std::string::npos && texto.compare(depois, fimDoElemento.size(), fimDoElemento) == 0)
      texto.replace(p, depois - p, fecha);
  }
  return texto;
}

// The service's broken answers, as markup and as it escapes them, made
// readable before the decoding (which leaves a broken escaped answer as
// text): an answer closed by its opening tag gets its end tag, and
// "<Signature>)" in a message text, which would break the reading, becomes
// "[Signature])".
std::string RepararRespostaInfisc(std::string_view t) {
  return entidades::ForaDosTextosCDATA(t, [](std::string_view resposta) {
    std::string texto(resposta);
    for (const auto& [r, elemento] : kRespostasFechadasInfisc)
      for (bool escapada : {false, true}) texto = FecharRespostaInfisc(texto, r, elemento, escapada);
    for (const char* fragmento : {"<Signature>)", "&lt;Signature&gt;)"})
      texto = platform::ReplaceAll(texto, fragmento, "[Signature])");
    return texto;
  });
}

// 2.03 (comNameSpace) writes its messages and header in the ABRASF service
// namespace, signs the RPS of a direct issue, always sends the final number
// of a range and the series of a cancelled note; 2.01 writes them without a
// namespace, under a fixed 2.01 header.
TDialetoABRASFv2 DialetoInfisc(const char* versao, bool comNameSpace) {
  TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = comNameSpace ? kServicoABRASFv2 : "",
                       .VersaoDados = versao,
                       .VersaoAtrib = versao,
                       .CabecalhoPadrao = true,
                       .Cabecalho = comNameSpace ? "" : "<cabecalho versao=\"2.01\"><versaoDados>2.01</versaoDados></cabecalho>",
                       .CancPreencherSerieNfse = comNameSpace ? std::optional<bool>(true) : std::nullopt},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(&OperacaoInfisc),
              .Limpezas = {&RepararRespostaInfisc, &DecodificarEntidadesXml, &RemoverDeclaracaoXml,
                           &RetirarQuebrasDeLinha}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSePorFaixa,
                  &TConfigAssinar::ConsultarNFSeServicoPrestado, &TConfigAssinar::ConsultarNFSeServicoTomado,
                  &TConfigAssinar::CancelarNFSe},
      .SemNameSpace = !comNameSpace,
  };
  if (comNameSpace) {
    d.ConsultaPorFaixaPreencherNumNfseFinal = true;
    d.Assinar.push_back(&TConfigAssinar::RpsGerarNFSe);
  }
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderInfisc203::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoInfisc("2.03", true);
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderInfisc201::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoInfisc("2.01", false);
  return d;
}

}  // namespace nfse
