/*
 * Builds the Infisc dialects of ABRASF 2 (2.03 and 2.01) from one factory, each held in a
 * function-local static built on its first call. Every operation wraps the header and the message,
 * embedded as XML, in an element named after the operation, with the ABRASF 2 service namespace as
 * the default namespace and an empty SOAP action. The reply goes through a list of cleanings, two
 * of which close the consult answers. 2.03 keeps the message namespace and also signs the RPS of a
 * direct issue; 2.01 drops the namespace and writes its own header.
 */
#include "nfse/providers/Infisc.h"

#include "nfse/bases/LimpezasRetorno.h"

namespace nfse {

namespace {

using namespace limpeza;

// The operation name is the body element itself: op "GerarNfse" gives
// "<GerarNfse><nfseCabecMsg>{cabecalho}</nfseCabecMsg>...</GerarNfse>", and the answer is read at
// the element named by resposta.
TServicoNFSe Operacao(const std::string& op, const std::string& resposta) {
  return {.Acao = "",
          .Corpo = "<" + op + "><nfseCabecMsg>{cabecalho}</nfseCabecMsg><nfseDadosMsg>{dados}</nfseDadosMsg></" + op + ">",
          .Embutir = TEmbutirMensagem::emXml,
          .CaminhoResposta = {resposta},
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
// The same closing repair, for the answer of the consult of services taken.
std::string FecharRespostaTomado(std::string_view t) {
  return SubstituirTexto<"<ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>",
                         "</ConsultarNfseServicoTomadoResposta></ConsultarNfseServicoTomadoResponse>">(t);
}

// versao fills both the data version and the version attribute; comNameSpace false empties the
// namespace and sets SemNameSpace as well; assinarRpsGerar adds the RPS of a direct issue to the
// eight signed kinds.
TDialetoABRASFv2 DialetoInfisc(const char* versao, bool comNameSpace, bool assinarRpsGerar) {
  TDialetoABRASFv2 d{
      .Configuracao = {.NameSpace = comNameSpace ? kServicoABRASFv2 : "",
                       .VersaoDados = versao,
                       .VersaoAtrib = versao,
                       .CabecalhoPadrao = true},
      .Web = {.Transporte = TTransporteNFSe::Soap11,
              .MimeType = "text/xml",
              .UseOuterXml = true,
              .Servicos = BindingPorOperacao(&Operacao),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarQuebrasDeLinha,
                           &ProtegerSignatureEmTexto, &FecharRespostaFaixa, &FecharRespostaTomado}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::ConsultarLote,
                  &TConfigAssinar::ConsultarNFSeRps, &TConfigAssinar::ConsultarNFSePorFaixa,
                  &TConfigAssinar::ConsultarNFSeServicoPrestado, &TConfigAssinar::ConsultarNFSeServicoTomado,
                  &TConfigAssinar::CancelarNFSe},
      .SemNameSpace = !comNameSpace,
  };
  if (assinarRpsGerar) d.Assinar.push_back(&TConfigAssinar::RpsGerarNFSe);
  return d;
}

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderInfisc203::Dialeto() const {
  // 2.03: with namespace and with the signed direct-issue RPS.
  static const TDialetoABRASFv2 d = DialetoInfisc("2.03", true, true);
  return d;
}

void TVORuNFSeProviderInfisc203::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  // Set after the base configuration so that its defaults cannot overwrite these two flags.
  ConfigGeral().CancPreencherSerieNfse = true;
  ConfigGeral().ConsultaPorFaixaPreencherNumNfseFinal = true;
}

const TDialetoABRASFv2& TVORuNFSeProviderInfisc201::Dialeto() const {
  static const TDialetoABRASFv2 d = DialetoInfisc("2.01", false, false);
  return d;
}

void TVORuNFSeProviderInfisc201::Configuracao() {
  TVORuNFSeProviderDialetoABRASFv2::Configuracao();
  // 2.01 writes a fixed header with the literal version "2.01", replacing whatever header text the
  // base configuration left.
  ConfigMsgDados().DadosCabecalho = "<cabecalho versao=\"2.01\"><versaoDados>2.01</versaoDados></cabecalho>";
}

}  // namespace nfse
