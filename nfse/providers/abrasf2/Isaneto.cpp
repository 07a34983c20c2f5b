#include "nfse/providers/abrasf2/Isaneto.h"

#include "dfe/core/pcnSignature.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/framework/EntidadesXml.h"
#include "platform/Codepage.h"

namespace nfse {

namespace {

using limpeza::TTextoFixo;

// Each message root declares the ABRASF namespace and, as "ns2", the XML
// Signature one: the namespace value closes the first declaration and opens
// the second.
const std::string kNameSpaceIsaneto =
    std::string(kNameSpaceABRASFv2) + "\" xmlns:ns2=\"" + std::string(dfe::kXmlDsigNamespace);

// The content of the message's root of that name; empty without one.
template <TTextoFixo Raiz>
std::string ConteudoDe(std::string_view t) {
  return limpeza::ConteudoElementoOuVazio(t, Raiz.sv());
}

TLimpezaRetorno ConteudoDoEnvio(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return &ConteudoDe<"EnviarLoteRpsEnvio">;
    case TMetodo::tmConsultarLote: return &ConteudoDe<"ConsultarLoteRpsEnvio">;
    case TMetodo::tmConsultarNFSePorRps: return &ConteudoDe<"ConsultarNfseRpsEnvio">;
    case TMetodo::tmConsultarNFSePorFaixa: return &ConteudoDe<"ConsultarNfseFaixaEnvio">;
    case TMetodo::tmConsultarNFSeServicoPrestado: return &ConteudoDe<"ConsultarNfseServicoPrestadoEnvio">;
    case TMetodo::tmConsultarNFSeServicoTomado: return &ConteudoDe<"ConsultarNfseServicoTomadoEnvio">;
    case TMetodo::tmCancelarNFSe: return &ConteudoDe<"CancelarNfseEnvio">;
    case TMetodo::tmGerar: return &ConteudoDe<"GerarNfseEnvio">;
    case TMetodo::tmRecepcionarSincrono: return &ConteudoDe<"EnviarLoteRpsSincronoEnvio">;
    default: return &ConteudoDe<"SubstituirNfseEnvio">;
  }
}

// "<nfse:<op>Request>" + the root's content as XML + the closing tag; no
// action, the reply's root read whole (two empty tags). The batch's element
// declares the message namespaces itself.
TServicoNFSe OperacaoIsaneto(const TOperacaoABRASF& o) {
  const std::string request = "nfse:" + o.Operacao + "Request";
  const std::string servico = "xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\"";
  const bool lote = o.Metodo == TMetodo::tmRecepcionar;
  const std::string atributos = lote ? " xmlns=\"" + kNameSpaceIsaneto + "\"" : std::string();
  return {.Acao = "",
          .Corpo = "<" + request + atributos + ">{dados}</" + request + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {"", ""},
          .Namespaces = lote ? std::vector<std::string>{servico,
                                                        "xmlns:nfse1=\"" + std::string(kNameSpaceABRASFv2) + "\"",
                                                        "xmlns:xd=\"" + std::string(dfe::kXmlDsigNamespace) + "\""}
                             : std::vector<std::string>{servico, "xmlns=\"" + std::string(kNameSpaceABRASFv2) + "\""},
          .AjusteMensagem = ConteudoDoEnvio(o.Metodo)};
}

// Letters of Windows-1252 from 192 on as plain letters (the byte's place
// minus 192 in this table).
constexpr std::string_view kSemAcento = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

// Accents removed: every letter of Windows-1252 as its plain letter, every
// other character but backspace, line feed and carriage return outside
// printable ASCII a blank, one the code page lacks a "?". The text of a
// CDATA section stays as written.
std::string RemoverAcentos(std::string_view t) {
  return entidades::ForaDosTextosCDATAPorTrechos(t, [](std::string_view trecho) {
    std::string texto = platform::Utf8ToCp1252(trecho, '?');
    for (char& c : texto) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 192) c = kSemAcento[b - 192];
      const auto d = static_cast<unsigned char>(c);
      if (d != 8 && d != 10 && d != 13 && (d < 32 || d > 126)) c = ' ';
    }
    return texto;
  });
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderIsaneto203::Dialeto() const {
  using namespace limpeza;
  static const TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = kNameSpaceIsaneto, .VersaoDados = "2.03", .VersaoAtrib = "2.03", .AtribVerLote = "versao"},
      .Web = {.Servicos = BindingABRASFv2(&OperacaoIsaneto),
              // The line breaks go after the decoding (DecodificarRetirarQuebras),
              // so that a "<" or ">" typed in a note stays.
              .Limpezas = {&DecodificarRetirarQuebras, &RetirarEspacosEntreTags, &RemoverAcentos}},
      .Assinar = {&TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsSubstituirNFSe,
                  &TConfigAssinar::SubstituirNFSe},
  };
  return d;
}

}  // namespace nfse
