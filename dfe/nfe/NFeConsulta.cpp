/*
 * Consults the status of one NF-e by its access key. Clear resets the state and takes environment
 * and state from the configuration, SetNFeChave stores a validated key, and DefinirURL and
 * DefinirServicoEAction pick the endpoint from the key's state, model and emission form.
 * DefinirDadosMsg writes the request and TratarResposta reads the reply into the fields the header
 * exposes. The protocol kept is a cancellation's when the reply carries one, otherwise the
 * authorisation's.
 */
#include "dfe/nfe/NFeConsulta.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TextoFiscal.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/nfe/DistribuicaoComum.h"
#include "dfe/nfe/ExceptionsNFe.h"
#include "dfe/nfe/VORuNFe.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace dfe::nfe {

TNFeConsulta::TNFeConsulta(TVORuDFe& AOwner) : TNFeWebService(AOwner) {
  RegistrarConversoresNFe();
  // The qualified call resets this class's fields, including the three owned results, before the
  // object is used.
  TNFeConsulta::Clear();
}

void TNFeConsulta::Clear() {
  TNFeWebService::Clear();
  FPStatus = TStatusVORuNFe::stNFeConsulta;
  FPLayout = TLayOut::LayNfeConsulta;
  FPArqEnv = "ped-sit";
  FPArqResp = "sit";
  FverAplic.clear();
  FXMotivo.clear();
  FProtocolo.clear();
  Fversao.clear();
  FRetNFeDFe.clear();
  FcStat = 0;
  FDhRecbto = 0;
  FDhResposta = 0;
  FDhRespostaUTC = 0;
  // Environment and state start from the configuration; DefinirURL then takes the state from the
  // key, and TratarResposta from the reply.
  FTpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
  FcUF = FPConfiguracoesNFe->WebServices().UFCodigo();
  FprotNFe = std::make_unique<TProcNFe>();
  FretCancNFe = std::make_unique<TRetCancNFe>();
  FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
}

void TNFeConsulta::SetNFeChave(const std::string& value) {
  // The raw text is compared with the stored digits, so a key written with separators is validated
  // again even when its digits are the same.
  if (value == FNFeChave) return;
  const std::string digitos = util::SoDigitos(value);
  if (!util::ChaveAcessoValida(digitos)) throw EVORuNFeException("Chave \"" + value + "\" inválida.");
  FNFeChave = digitos;
}

void TNFeConsulta::DefinirURL() {
  FPVersaoServico.clear();
  FPURL.clear();
  FPServico.clear();
  FPSoapAction.clear();
  const std::string modelo = ModeloDFToSigla(ModeloDFPorChave(FNFeChave));
  FcUF = util::CodigoUFDaChave(FNFeChave);
  FTpAmb = FPConfiguracoesNFe->WebServices().Ambiente();
  const TpcnTipoEmissao forma = FPConfiguracoesNFe->Geral().FormaEmissao();
  // Under SVC-AN or SVC-RS contingency the request goes to that authorizer; otherwise to the state
  // of the key's issuer.
  const std::string autorizador = forma == TpcnTipoEmissao::teSVCAN   ? "SVC-AN"
                                  : forma == TpcnTipoEmissao::teSVCRS ? "SVC-RS"
                                                                      : CodigoUFToUF(FcUF);
  double versao = VersaoDFToNumero(FPConfiguracoesNFe->Geral().VersaoDF());
  FPDFeOwner->LerServicoDeParams(modelo, autorizador, FTpAmb, LayOutToNomeServico(FPLayout), versao, FPURL,
                                 FPServico, FPSoapAction);
  FPVersaoServico = FormatarVersaoServico(versao);
}

void TNFeConsulta::DefinirServicoEAction() {
  const TpcnVersaoDF versao = FPConfiguracoesNFe->Geral().VersaoDF();
  // From 4.00 the names are defaults that fill only what LerServicoDeParams left blank; before
  // 4.00 both are always overwritten.
  if (versao >= TpcnVersaoDF::ve400) {
    if (FPServico.empty()) FPServico = ObterUrlWsdl() + "NFeConsultaProtocolo4";
    if (FPSoapAction.empty()) FPSoapAction = FPServico + "/nfeConsultaNF";
    return;
  }
  // State code 29 with NF-e 3.10 in normal emission uses the service name without the trailing 2.
  const bool bahia310 = FcUF == 29 && FPConfiguracoesNFe->Geral().ModeloDF() == TpcnModeloDF::moNFe &&
                        versao == TpcnVersaoDF::ve310 &&
                        FPConfiguracoesNFe->Geral().FormaEmissao() == TpcnTipoEmissao::teNormal;
  FPServico = ObterUrlWsdl() + (bahia310 ? "NfeConsulta" : "NfeConsulta2");
  FPSoapAction = FPServico;
}

void TNFeConsulta::DefinirDadosMsg() {
  TConsSitNFe pedido;
  pedido.tpAmb = FTpAmb;
  pedido.chNFe = FNFeChave;
  pedido.Versao = FPVersaoServico;
  FPDadosMsg = pedido.GerarXML();
}

bool TNFeConsulta::TratarResposta() {
  TRetConsSitNFe retorno(FPVersaoServico);
  FPRetWS = ExtrairResultadoSoap(FPRetornoWS, {"NfeConsultaNF2Result", "NfeConsultaNFResult", "nfeResultMsg"});
  ChecarRespostaVazia();
  retorno.XmlRetorno = FPRetWS;
  retorno.LerXml();

  Fversao = retorno.versao;
  FTpAmb = retorno.tpAmb;
  FverAplic = retorno.verAplic;
  FcStat = retorno.cStat;
  FXMotivo = retorno.xMotivo;
  FcUF = retorno.cUF;
  FDhResposta = retorno.dhRecbto;
  FDhRespostaUTC = retorno.dhRecbtoUTC;
  FPMsg = FXMotivo;

  bool achouProtocolo = false;
  // A cancellation result with a status sets the protocol first; a cancellation event found below
  // overrides it.
  if (retorno.retCancNFe().cStat > 0) {
    *FretCancNFe = retorno.retCancNFe();
    FProtocolo = FretCancNFe->nProt;
    FDhRecbto = FretCancNFe->dhRecbto;
    achouProtocolo = true;
  }

  const TProcDFe& prot = retorno.protNFe();
  FprotNFe->PathNFe = prot.PathDFe;
  FprotNFe->PathRetConsReciNFe = prot.PathRetConsReciDFe;
  FprotNFe->PathRetConsSitNFe = prot.PathRetConsSitDFe;
  // Any environment other than production maps to homologation.
  FprotNFe->tpAmb = prot.tpAmb == TVORuTipoAmbiente::taProducao ? TpcnTipoAmbiente::taProducao
                                                                : TpcnTipoAmbiente::taHomologacao;
  FprotNFe->verAplic = prot.verAplic;
  FprotNFe->chNFe = prot.chDFe;
  FprotNFe->dhRecbto = prot.dhRecbto;
  FprotNFe->nProt = prot.nProt;
  FprotNFe->digVal = prot.digVal;
  FprotNFe->cStat = prot.cStat;
  FprotNFe->xMotivo = prot.xMotivo;
  FprotNFe->cMsg = prot.cMsg;
  FprotNFe->xMsg = prot.xMsg;
  FprotNFe->Versao = retorno.versao;

  TRetEventoNFeCollection& eventos = retorno.procEventoNFe();
  // With no events in the reply, the collection kept from Clear or an earlier reply stays;
  // otherwise a new one takes the events moved out of the local reply.
  if (eventos.Count() > 0) {
    FprocEventoNFe = std::make_unique<TRetEventoNFeCollection>();
    for (int i = 0; i < eventos.Count(); ++i) {
      TRetEventoNFe& evento = FprocEventoNFe->New().RetEventoNFe;
      evento = std::move(eventos.Items(i).RetEventoNFe);
      for (int j = 0; j < evento.retEvento.Count(); ++j) {
        const TRetInfEvento& r = evento.retEvento.Items(j).RetInfEvento;
        // Both cancellation kinds count, and when several are present the last one in reply order
        // wins. Example: protNFe with nProt A and a cancellation event with nProt B leave
        // Protocolo as B and FPMsg as the event's xMotivo.
        if (r.tpEvento == TpcnTpEvento::teCancelamento || r.tpEvento == TpcnTpEvento::teCancSubst) {
          FProtocolo = r.nProt;
          FDhRecbto = r.dhRegEvento;
          FPMsg = r.xMotivo;
          achouProtocolo = true;
        }
      }
    }
  }

  // The authorisation protocol is the fallback, used only when no cancellation was found.
  if (!achouProtocolo && !FprotNFe->nProt.empty()) {
    FProtocolo = FprotNFe->nProt;
    FDhRecbto = FprotNFe->dhRecbto;
    FPMsg = FprotNFe->xMotivo;
  }
  // The run succeeds for a processed or a cancelled note; other statuses return false with the
  // fields already filled.
  return TVORuNFe::CstatProcessado(FcStat) || TVORuNFe::CstatCancelada(FcStat);
}

std::string TNFeConsulta::MontarMsgLog() {
  // An unset receipt time (0) prints as an empty value.
  return "Versão Layout: " + Fversao + " \r\nIdentificador: " + FNFeChave + " \r\nAmbiente: " +
         TipoAmbienteToTexto(FTpAmb) + " \r\nVersão Aplicativo: " + FverAplic + " \r\nStatus Código: " +
         std::to_string(FcStat) + " \r\nStatus Descrição: " + FXMotivo + " \r\nUF: " + CodigoUFToUF(FcUF) +
         " \r\nChave Acesso: " + FNFeChave + " \r\nRecebimento: " +
         (FDhRecbto == 0 ? std::string() : platform::DateTimeToStr(FDhRecbto)) + " \r\nProtocolo: " + FProtocolo +
         " \r\nDigest Value: " + FprotNFe->digVal + " \r\n";
}

std::string TNFeConsulta::MontarUFSoap() { return "<cUF>" + std::to_string(FcUF) + "</cUF>"; }

// A key set through SetNFeChave holds only digits, so the trim changes nothing for it.
std::string TNFeConsulta::ObterPrefixoArquivo() { return platform::Trim(FNFeChave); }

}  // namespace dfe::nfe
