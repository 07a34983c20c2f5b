#include "nfse/providers/abrasf2/SmarAPD.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using namespace limpeza;

// The reply element of the provided and taken consults of the CDATA form is
// "ConsultarNfseResposta"; a reply under the standard names is renamed to it
// by the clean-up, so both are read.
constexpr const char* kRespostaConsultaNFSe = "ConsultarNfseResposta";

// "<nfse:op><xml>CDATA</xml></nfse:op>" with the operation in lower camel
// case, the answer under "return".
TServicoNFSe OperacaoCDATA(const TOperacaoABRASF& o) {
  const std::string op = OperacaoMinuscula(o);
  const bool servicos = o.Metodo == TMetodo::tmConsultarNFSeServicoPrestado ||
                        o.Metodo == TMetodo::tmConsultarNFSeServicoTomado;
  return {.Acao = "",
          .Corpo = "<nfse:" + op + "><xml>{dados}</xml></nfse:" + op + ">",
          .Embutir = TEmbutirMensagem::emCDATA,
          .CaminhoResposta = {"return", servicos ? kRespostaConsultaNFSe : o.Resposta},
          .Namespaces = {"xmlns:nfse=\"" + std::string(kServicoABRASFv2) + "\""}};
}

// The web side of the CDATA form.
TDialetoWebNFSe WebCDATA() {
  auto l = LimpezasSmarAPD();
  l.push_back(&SubstituirTexto<"ConsultarNfseServicoTomadoResposta", "ConsultarNfseResposta">);
  l.push_back(&SubstituirTexto<"ConsultarNfseServicoPrestadoResposta", "ConsultarNfseResposta">);
  return {.Transporte = TTransporteNFSe::Soap11,
          .MimeType = "text/xml",
          .UseOuterXml = true,
          .Servicos = BindingABRASFv2(&OperacaoCDATA),
          .Limpezas = std::move(l)};
}

const std::vector<bool TConfigAssinar::*> kAssinarSmarAPD = {
    &TConfigAssinar::LoteRps,      &TConfigAssinar::ConsultarLote, &TConfigAssinar::ConsultarNFSeRps,
    &TConfigAssinar::CancelarNFSe, &TConfigAssinar::RpsGerarNFSe,  &TConfigAssinar::RpsSubstituirNFSe};

// A 2.04 table: the CDATA form (sub-version 1) or the standard binding.
TDialetoABRASFv2 Dialeto204(bool formaCDATA) {
  TDialetoWebNFSe web = WebPadraoABRASFv2();
  web.Limpezas = LimpezasSmarAPD();
  return TDialetoABRASFv2{
      .Configuracao = {.VersaoDados = "2.04", .VersaoAtrib = "2.04", .CabecalhoPadrao = true},
      .Web = formaCDATA ? WebCDATA() : std::move(web),
      .Assinar = kAssinarSmarAPD,
      .GerarPrestadorLoteRps = true,
  };
}

}  // namespace

// The line breaks go after the decoding: dropped before it, the step would
// also drop the escaped "<" and ">" of the note texts ("&amp;lt;") of an
// escaped reply.
std::vector<TLimpezaRetorno> LimpezasSmarAPD() {
  return {&DecodificarEntidadesXml, &RetirarQuebrasDeLinha, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags};
}

const TDialetoABRASFv2& TVORuNFSeProviderSmarAPD203::Dialeto() const {
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "2.03", .VersaoAtrib = "2.03", .IncluirURI = false},
      .Web = WebCDATA(),
      .ConsultaPorFaixaPreencherNumNfseFinal = true,
      .Assinar = kAssinarSmarAPD,
  };
  return d;
}

const TDialetoABRASFv2& TVORuNFSeProviderSmarAPD204::Dialeto() const {
  static const TDialetoABRASFv2 padrao = Dialeto204(false);
  static const TDialetoABRASFv2 cdata = Dialeto204(true);
  return SubVersao() == 1 ? cdata : padrao;
}

void TVORuNFSeProviderSmarAPD204::Configuracao() {
  TVORuNFSeProviderDialetoSubVersao::Configuracao();
  ConfigAssinar().Rps = SubVersao() == 0;
  ConfigAssinar().IncluirURI = SubVersao() == 0;
}

}  // namespace nfse
