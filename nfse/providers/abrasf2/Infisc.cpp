#include "nfse/providers/abrasf2/Infisc.h"

#include "nfse/bases/LimpezasRetorno.h"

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

// "<Signature>)" inside a message text would break the reading.
std::string ProtegerSignatureEmTexto(std::string_view t) {
  return SubstituirTexto<"<Signature>)", "[Signature])">(t);
}
// The service closes the answer of these consults with an opening tag.
std::string FecharRespostaFaixa(std::string_view t) {
  return SubstituirTexto<"<ConsultarNfseFaixaResposta></ConsultarNfseFaixaResponse>",
                         "</ConsultarNfseFaixaResposta></ConsultarNfseFaixaResponse>">(t);
}
std::string FecharRespostaTomado(std::string_view t) {
  return SubstituirTexto<"<ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>",
                         "</ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>">(t);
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
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha,
                           &ProtegerSignatureEmTexto, &FecharRespostaFaixa, &FecharRespostaTomado}},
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
