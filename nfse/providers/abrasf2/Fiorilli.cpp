#include "nfse/providers/abrasf2/Fiorilli.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Text.h"
#include "platform/Inteiros.h"

namespace nfse {

namespace {

// The provider's service namespace (prefix "ws").
constexpr const char* kServicoFiorilli = "http://ws.issweb.fiorilli.com.br/";
// The text that stands for a line break inside the service's note texts.
constexpr const char* kQuebra = "\\s\\n";

// "ws:<op>" in lower camel case: the message as XML, then the user and the
// password, as XML text (a "&" or "<" typed in them keeps the request XML).
TServicoNFSe OperacaoFiorilli(const TOperacaoABRASF& o) {
  return ServicoXmlDireto("ws", OperacaoMinuscula(o),
                          "<username>{WSUserTexto}</username><password>{WSSenhaTexto}</password>", o.Resposta,
                          {"xmlns:ws=\"" + std::string(kServicoFiorilli) + "\""});
}

// Line feeds and carriage returns ("&#xd;") of the reply become the marker;
// a CR LF pair becomes one marker, not two. The text of a CDATA section
// keeps its line feeds, as written (the step runs after the decoding, so
// that a section of an escaped answer is one by then).
std::string QuebrasComoMarcador(std::string_view texto) {
  return entidades::ForaDosTextosCDATA(texto, [](std::string_view fora) {
    std::string t = platform::ReplaceAll(fora, "\n", kQuebra);
    t = platform::ReplaceAll(t, std::string("&#xd;") + kQuebra, kQuebra);
    return platform::ReplaceAll(t, "&#xd;", kQuebra);
  });
}

const TDialetoABRASFv2& DialetoFiorilli() {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {},
      .Web =
          {
              .Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingABRASFv2(&OperacaoFiorilli),
              .Limpezas = {&RecodificarUtf8ComDeclaracao, &RemoverDeclaracaoXml, &DecodificarEntidadesXml,
                           &QuebrasComoMarcador, &RetirarPrefixosPadrao, &RetirarQuebrasDeLinha,
                           &EscaparEComercialSolto},
          },
      .QuebradeLinha = kQuebra,
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .RequerLogin = true,
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe, &TConfigAssinar::RpsSubstituirNFSe, &TConfigAssinar::SubstituirNFSe},
      .CondicaoAssinar = TCondicaoAssinatura::ConfigProvedorSalvoNaoAssinar,
      .Leitor = {},
  };
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderFiorilli200::Dialeto() const { return DialetoFiorilli(); }

void TVORuNFSeProviderFiorilli200::PrepararEmitir(TNFSeEmiteResponse& Response) {
  Response.NumeroLote = std::to_string(platform::StrToIntDef(platform::Trim(Response.NumeroLote), 0));
  TVORuNFSeProviderDialetoABRASFv2::PrepararEmitir(Response);
}

}  // namespace nfse
