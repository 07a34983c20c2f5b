/*
 * Builds Sigep's dialect and rewrites each outgoing message before its schema check. Dialeto names
 * five operations, each wrapping the escaped message in an element named after its root, with an
 * empty SOAP action. ValidarSchema requires user and password. For roots that RaizDaMensagemSigep
 * knows, it then rebuilds the message with a "credenciais" block first and applies the consult and
 * cancellation changes through RemoverTrecho, before handing over to the base check. The RPS type
 * and status go through two pairs of parallel code tables.
 */
#include "nfse/providers/abrasf2/Sigep.h"

#include "dfe/core/XmlTipos.h"
#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/framework/VORuNFSe.h"
#include "platform/Text.h"

namespace nfse {

namespace {

// The message is escaped into an element named after its own root, inside "ws:<operation>";
// ARespostas is the two-step answer path, for example "GerarNfseRetorno" then "GerarNfseResposta".
TServicoNFSe OperacaoSigep(const std::string& AOperacao, const std::string& AElemento,
                      std::vector<std::string> ARespostas) {
  return {.Acao = "",
          .Corpo = "<ws:" + AOperacao + "><" + AElemento + ">{dados}</" + AElemento + "></ws:" + AOperacao + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = std::move(ARespostas),
          .Namespaces = {"xmlns:ws=\"{NameSpace}\""}};
}

// The root of each message the service takes.
std::string RaizDaMensagemSigep(TMetodo AMetodo) {
  switch (AMetodo) {
    case TMetodo::tmConsultarLote: return "ConsultarLoteRpsEnvio";
    case TMetodo::tmConsultarNFSePorRps: return "ConsultarNfseRpsEnvio";
    case TMetodo::tmCancelarNFSe: return "CancelarNfseEnvio";
    case TMetodo::tmGerar: return "GerarNfseEnvio";
    case TMetodo::tmRecepcionarSincrono: return "EnviarLoteRpsSincronoEnvio";
    // Other methods, the asynchronous batch among them, get no root, so ValidarSchema leaves their
    // message unchanged.
    default: return {};
  }
}

// The text from the first AInicio up to (not including) the first AFim
// after it removed; unchanged when either is missing.
std::string RemoverTrecho(const std::string& ATexto, std::string_view AInicio, std::string_view AFim) {
  const std::size_t i = ATexto.find(AInicio);
  if (i == std::string::npos) return ATexto;
  const std::size_t f = ATexto.find(AFim, i);
  if (f == std::string::npos) return ATexto;
  // Example: on "<X><Serie>1</Serie><Tipo>1</Tipo></X>" with "<Serie>" and "<Tipo>", i points at
  // "<Serie>" and f at "<Tipo>", leaving "<X><Tipo>1</Tipo></X>".
  return ATexto.substr(0, i) + ATexto.substr(f);
}

// Codes and values are matched by index, so both arrays must keep the same order and length; the
// empty code stands for trNone.
constexpr std::string_view kCodigosTipoRps[] = {"R1", "R2", "R3", ""};
constexpr TTipoRPS kTiposRps[] = {TTipoRPS::trRPS, TTipoRPS::trNFConjugada, TTipoRPS::trCupom, TTipoRPS::trNone};
constexpr std::string_view kCodigosStatusRps[] = {"CO", "CA"};
constexpr TStatusRPS kStatusRps[] = {TStatusRPS::srNormal, TStatusRPS::srCancelado};

}  // namespace

const TDialetoABRASFv2& TVORuNFSeProviderSigep200::Dialeto() const {
  using S = TVORuNFSeServicosDispobilizados;
  using enum TMetodo;
  using namespace limpeza;
  // Built once on first call and shared; messages are declared as version 1.01 with no identifier,
  // and login, password and access key are all required along with the certificate.
  static const TDialetoABRASFv2 d{
      .Configuracao = {.VersaoDados = "1.01",
                       .VersaoAtrib = "1.01",
                       .Identificador = "",
                       .Servicos = ServicosABRASFv2Sem({&S::EnviarLoteAssincrono, &S::ConsultarFaixaNfse,
                                                        &S::ConsultarServicoPrestado, &S::ConsultarServicoTomado,
                                                        &S::SubstituirNfse}),
                       .NaoOferecidos = {tmConsultarNFSePorFaixa, tmConsultarNFSeServicoPrestado,
                                         tmConsultarNFSeServicoTomado, tmSubstituirNFSe},
                       .IncluirURI = false},
      .Web = {.Servicos =
                  {{tmRecepcionarSincrono,
                    OperacaoSigep("enviarLoteRpsSincrono", "EnviarLoteRpsSincronoEnvio",
                             {"EnviarLoteRpsSincronoResposta", "EnviarLoteRpsSincronoResposta"})},
                   {tmGerar, OperacaoSigep("gerarNfse", "GerarNfseEnvio", {"GerarNfseRetorno", "GerarNfseResposta"})},
                   {tmConsultarLote, OperacaoSigep("consultarLoteRps", "ConsultarLoteRpsEnvio",
                                              {"ConsultarLoteRpsResposta", "EnviarLoteRpsSincronoResposta"})},
                   {tmConsultarNFSePorRps, OperacaoSigep("consultarNfseRps", "ConsultarNfseRpsEnvio",
                                                    {"ConsultarNfseRpsResposta", "ConsultarNfseRpsResposta"})},
                   {tmCancelarNFSe, OperacaoSigep("cancelarNfse", "CancelarNfseEnvio",
                                             {"CancelarNfseResposta", "CancelarNfseResposta"})}},
              .Limpezas = {&RestaurarMenorMaiorAspas, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarQuebrasDeLinha, &RetirarPrefixosPadrao}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe,
                  &TConfigAssinar::RpsGerarNFSe},
      .ConsultaNFSe = false,
      .CancPreencherCodVerificacao = true,
      .Autenticacao = TVORuNFSeAutenticacao{.RequerCertificado = true, .RequerLogin = true, .RequerChaveAcesso = true},
      .CancPreencherMotivo = true,
  };
  return d;
}

void TVORuNFSeProviderSigep200::ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo) {
  const TEmitenteConfNFSe& e = Owner().Configuracoes().Geral().Emitente;
  // Returning here also skips the rewrite and the base schema check.
  if (e.WSUser.empty()) {
    Response.Erros.NovoCodigo("X119");
    return;
  }
  if (e.WSSenha.empty()) {
    Response.Erros.NovoCodigo("X120");
    return;
  }
  if (const std::string raiz = RaizDaMensagemSigep(AMetodo); !raiz.empty()) {
    using mensagem::Elemento;
    using mensagem::Escapar;
    const std::string credenciais =
        Elemento("credenciais", Elemento("usuario", Escapar(e.WSUser)) + Elemento("senha", Escapar(e.WSSenha)) +
                                    Elemento("chavePrivada", Escapar(e.WSChaveAcesso)));
    const std::string abre = "<" + raiz + " xmlns=\"" + kNameSpaceABRASFv2 + "\">";
    const std::string fecha = "</" + raiz + ">";
    const std::string& envio = Response.ArquivoEnvio;
    std::string conteudo;
    // The content is what lies between the exact opening tag, with the ABRASF 2 namespace, and the
    // first closing tag after it; when either tag is not found, conteudo stays empty and the
    // message holds only the credentials.
    if (const std::size_t i = envio.find(abre); i != std::string::npos) {
      const std::size_t f = envio.find(fecha, i + abre.size());
      if (f != std::string::npos) conteudo = envio.substr(i + abre.size(), f - i - abre.size());
    }
    std::string mensagem = abre + credenciais + conteudo + fecha;
    // For the consult by RPS, everything from "<Serie>" up to "<Tipo>" is removed, that is, the
    // series element.
    if (AMetodo == TMetodo::tmConsultarNFSePorRps) mensagem = RemoverTrecho(mensagem, "<Serie>", "<Tipo>");
    if (AMetodo == TMetodo::tmCancelarNFSe)
      mensagem = RemoverTrecho(platform::ReplaceAll(mensagem, "MotivoCancelamento", "DescricaoCancelamento"),
                               "<CodigoMunicipio>", "<CodigoVerificacao>");
    Response.ArquivoEnvio = mensagem;
  }
  // Runs for every method, on the rewritten message when a root was found.
  TVORuNFSeProviderDialetoABRASFv2::ValidarSchema(Response, AMetodo);
}

std::string TVORuNFSeProviderSigep200::TipoRPSToStr(TTipoRPS t) const {
  return dfe::EnumeradoToTexto(t, kCodigosTipoRps, kTiposRps);
}
TTipoRPS TVORuNFSeProviderSigep200::StrToTipoRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosTipoRps, kTiposRps);
}
std::string TVORuNFSeProviderSigep200::StatusRPSToStr(TStatusRPS t) const {
  return dfe::EnumeradoToTexto(t, kCodigosStatusRps, kStatusRps);
}
TStatusRPS TVORuNFSeProviderSigep200::StrToStatusRPS(bool& ok, std::string_view s) const {
  return dfe::TextoToEnumerado(ok, s, kCodigosStatusRps, kStatusRps);
}

}  // namespace nfse
