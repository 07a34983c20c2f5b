/*
 * Implements the Thema provider. Every operation is a lower-case SOAP call with action
 * "urn:<operation>", its message escaped in "xml" and its answer under "return". The web service
 * picks the batch operation by counting the component's notes. The provider handles the
 * synchronous, direct and test sends itself: PrepararEmitir builds a batch message with the
 * synchronous element, AssinarEmitir signs the synchronous and test ones as a batch, and
 * TratarRetornoEmitir reads the notes in the reply. The asynchronous batch falls through to the
 * base in all three steps. Operation natures get provider-specific texts, and the reader takes the
 * building work from "ContrucaoCivil".
 */
#include "nfse/providers/abrasf1/Thema.h"

#include "nfse/bases/LimpezasRetorno.h"
#include "nfse/bases/TextoMensagem.h"
#include "nfse/bases/TextoXmlAbrasf.h"
#include "nfse/framework/NFSe.h"
#include "nfse/framework/VORuNFSe.h"
#include "nfse/providers/abrasf1/LeiturasComuns.h"

namespace nfse {

namespace {

using namespace limpeza;

// For "consultarNfse", the action is "urn:consultarNfse" and the body is "<consultarNfse
// xmlns=…><xml>{dados}</xml></consultarNfse>". The reply is then read under "return" and then
// resposta.
TServicoNFSe ServicoThema(const std::string& op, const std::string& resposta) {
  return {.Acao = "urn:" + op,
          .Corpo =
              "<" + op + " xmlns=\"" + TVORuNFSeProviderThema::kNameSpaceServico + "\"><xml>{dados}</xml></" + op + ">",
          .Embutir = TEmbutirMensagem::emTexto,
          .CaminhoResposta = {"return", resposta}};
}

// Built once and shared by every Thema provider. The RPS, the batch and the cancellation are
// signed with the identifying attribute "id".
const TDialetoABRASFv1& DialetoThema() {
  static const TDialetoABRASFv1 d{
      .Configuracao = {.Identificador = "id"},
      .Web = {.Servicos = BindingABRASFv1(
                  [](const TOperacaoABRASF& o) { return ServicoThema(OperacaoMinuscula(o), o.Resposta); }),
              .Limpezas = {&DecodificarEntidadesXml, &RemoverDeclaracaoXml, &RetirarEspacosEntreTags,
                           &RetirarPrefixosPadrao}},
      .Assinar = {&TConfigAssinar::Rps, &TConfigAssinar::LoteRps, &TConfigAssinar::CancelarNFSe},
      // The synchronous batch has the asynchronous batch's root.
      .Elementos = {{.Elemento = &TConfigMsgDados::LoteRpsSincrono, .DocElemento = "EnviarLoteRpsEnvio"}},
  };
  return d;
}

// Selects the sends handled by the provider's own steps. The asynchronous batch and any other mode
// return false and go to the base.
bool ModoDoLoteProprio(TmodoEnvio modo) {
  return modo == TmodoEnvio::meLoteSincrono || modo == TmodoEnvio::meUnitario || modo == TmodoEnvio::meTeste;
}

}  // namespace

// ---- Client ----------------------------------------------------------------------------------------------

namespace {
// Up to three notes go to the limited operation.
TServicoNFSe ServicoDoLote(TVORuNFSe& componente) {
  // With 3 notes the limited operation is used, and with 4 the standard one; an empty collection
  // also counts as 3 or fewer. Both the asynchronous and the synchronous batch answers are read as
  // "EnviarLoteRpsResposta".
  return ServicoThema(componente.NotasFiscais().Count() <= 3 ? "recepcionarLoteRpsLimitado" : "recepcionarLoteRps",
                      "EnviarLoteRpsResposta");
}
}  // namespace

// Only the service description differs from the base call; the header and message pass through
// unchanged.
std::string TVORuNFSeWebserviceThema::Recepcionar(const std::string& ACabecalho, const std::string& AMSG) {
  return ExecutarServico(ServicoDoLote(*FPDFeOwner), ACabecalho, AMSG);
}

std::string TVORuNFSeWebserviceThema::RecepcionarSincrono(const std::string& ACabecalho, const std::string& AMSG) {
  return ExecutarServico(ServicoDoLote(*FPDFeOwner), ACabecalho, AMSG);
}

// ---- Provider --------------------------------------------------------------------------------------------

const TDialetoABRASFv1& TVORuNFSeProviderThema::Dialeto() const { return DialetoThema(); }

// When the RPS count check fails, the method stops before building anything. ArquivoEnvio is set
// only if ParamsDoLote succeeds, so any failure leaves it as it was.
void TVORuNFSeProviderThema::PrepararEmitir(TNFSeEmiteResponse& Response) {
  if (!ModoDoLoteProprio(Response.ModoEnvio)) {
    TVORuNFSeProviderComClasses::PrepararEmitir(Response);
    return;
  }
  if (!ConferirQuantidadeRps(Response)) return;
  TNFSeParamsResponse p;
  if (ParamsDoLote(Response, ConfigMsgDados().LoteRpsSincrono, p)) Response.ArquivoEnvio = MensagemLoteRps(Response, p);
}

void TVORuNFSeProviderThema::AssinarEmitir(TNFSeEmiteResponse& Response) {
  // The synchronous and test batches are signed as a batch; the direct
  // issue is not.
  if (Response.ModoEnvio == TmodoEnvio::meLoteSincrono || Response.ModoEnvio == TmodoEnvio::meTeste)
    AssinarMensagem(Response, ConfigAssinar().LoteRps, ConfigMsgDados().LoteRpsSincrono);
  else
    TVORuNFSeProviderComClasses::AssinarEmitir(Response);
}

// In the same three modes, the reply is read together with the notes it carries.
void TVORuNFSeProviderThema::TratarRetornoEmitir(TNFSeEmiteResponse& Response) {
  if (ModoDoLoteProprio(Response.ModoEnvio))
    LerRetornoEmissaoComNotas(Response);
  else
    TVORuNFSeProviderComClasses::TratarRetornoEmitir(Response);
}

// The confirmation's date and time are read with the provider's own date-time format.
void TVORuNFSeProviderThema::LerCancelamento(const dfe::TVORuXmlNode* N, TNFSeWebserviceResponse& Response) {
  LerConfirmacaoCancelamento(N, Response, FpFormatoDataHora);
}

// The listed natures get the provider's texts, and any value without a case falls to the base's
// description.
std::string TVORuNFSeProviderThema::NaturezaOperacaoDescricao(TnfseNaturezaOperacao t) const {
  using N = TnfseNaturezaOperacao;
  switch (t) {
    case N::no50:
      return "5.0 - Prestação de Serviços no Município";
    case N::no51:
      return "5.1 - Imposto Devido no municipio, com obrigação de retenção na fonte";
    case N::no52:
      return "5.2 - Imposto devido no municipio, sem obrigação de retenção na fonte";
    case N::no53:
      return "5.3 - Imposto recolhido pelo Regime Único de Arrecadação (Simples Nacional)";
    case N::no54:
      return "5.4 - Imposto devido ao municipio, com obrigação de retenção na fonte, tributado de acordo com o Regime "
             "único Arrec.";
    case N::no55:
      return "5.5 - Isento";
    case N::no56:
      return "5.6 - Isento";
    case N::no57:
      return "5.7 - Exigibilidade suspensa por decisão judicial";
    case N::no58:
      return "5.8 - Imposto recolhido com valor fixo";
    case N::no59:
      return "5.9 - ";
    case N::no60:
      return "6.0 - Prestação de Serviços para outros municípios da federação";
    case N::no61:
      return "6.1 - Imposto devido no municipio, com obrigação de retenção na fonte";
    case N::no62:
      return "6.2 - Imposto devido no municipio, sem obrigação de retenção na fonte";
    case N::no63:
      return "6.3 - Imposto recolhido pelo Regime Único de Arrecadação (Simples Nacional)";
    case N::no64:
      return "6.4 - Imposto devido fora do municipio com obrigação de retenção";
    case N::no65:
      return "6.5 - Isento";
    case N::no66:
      return "6.6 - Imune";
    case N::no67:
      return "6.7 - Exigibilidade suspensa por decisão judicial";
    case N::no68:
      return "6.8 - Imposto recolhido com valor fixo";
    case N::no69:
      return "6.9 - Imposto devido fora do municipio sem obrigação de retenção";
    case N::no70:
      return "7.0 - Prestação de Serviços para o Exterior";
    case N::no71:
      return "7.1 - Imposto devido ao municipio";
    case N::no72:
      return "7.2 - Não tributável";
    case N::no78:
      return "7.8 - ";
    case N::no79:
      return "7.9 - ";
    default:
      return TVORuNFSeProviderComClasses::NaturezaOperacaoDescricao(t);
  }
}

// ---- Reader ----------------------------------------------------------------------------------------------

void TNFSeR_Thema::LerConstrucaoCivil(const dfe::TVORuXmlNode* ANode) {
  // The element name follows the provider's layout. When it is absent, the note's building work is
  // left as it was.
  const dfe::TVORuXmlNode* obra = mensagem::Filho(ANode, "ContrucaoCivil");
  if (!obra) return;
  NFSe().ConstrucaoCivil.CodigoObra = mensagem::Texto(obra, "CodigoObra");
  NFSe().ConstrucaoCivil.Art = mensagem::Texto(obra, "Art");
}

}  // namespace nfse
