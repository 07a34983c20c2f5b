/*
 * Base of one web-service exchange: Executar runs a fixed sequence of virtual steps that concrete
 * services override. The steps are: set URL, service and action; build the message; wrap it in a
 * SOAP envelope; save the request; send; handle the reply; log and save it; finish. The steps
 * share state through members: FPDadosMsg holds the body, FPEnvelopeSoap the envelope built from
 * it, FPRetornoWS the raw reply, and FPRetWS a field the base only clears and checks for
 * emptiness. Sending goes through the owner's OnTransmit handler, else its integrador, else the
 * SSL facade, and OnTransmitError decides retries. Logging and error reporting are delegated to
 * the owner.
 */
#include "dfe/core/DFeWebService.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeSSLHttpClass.h"
#include "dfe/core/DFeUtil.h"
#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/TimeZoneConf.h"
#include "dfe/core/VORuDFe.h"
#include "dfe/core/XmlWriter.h"
#include "dfe/core/pcnGerador.h"
#include "platform/Base64.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace dfe {

TDFeWebService::TDFeWebService(TVORuDFe& AOwner)
    : FPSoapEnvelopeAtributtes("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                               "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\""),
      FPConfiguracoes(&AOwner.Configuracoes()),
      FPDFeOwner(&AOwner) {
  // The explicit base call also clears the owner's integrador when one is set, through FPDFeOwner
  // initialised above.
  TDFeWebService::Clear();
}

TDFeWebService::~TDFeWebService() = default;

std::string TDFeWebService::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, which the unique_ptr frees with std::free. If
  // demangling fails, the mangled name is used as is.
  std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && nome ? std::string(nome.get()) : std::string(mangled);
  // Only the part after the last "::" is kept: "dfe::TMeuServico" gives "TMeuServico", the name
  // used in log and error texts.
  const auto p = s.rfind("::");
  return p == std::string::npos ? s : s.substr(p + 2);
}

void TDFeWebService::Clear() {
  FPDadosMsg.clear();
  FPRetornoWS.clear();
  FPRetWS.clear();
  FPMsg.clear();
  if (TVORuIntegrador* integrador = FPDFeOwner->Integrador()) integrador->Clear();
}

// --- Log and errors ----------------------------------------------------------------

void TDFeWebService::FazerLog(const std::string& Msg, bool AExibir) {
  if (Msg.empty()) return;
  bool tratado = false;
  FPDFeOwner->FazerLog(Msg, tratado);
  // The message is shown only when the owner did not handle it, the caller asked for display,
  // Visualizar is on and a handler is assigned.
  if (!tratado && AExibir && FPConfiguracoes->WebServices().Visualizar && FPDFeOwner->OnExibirMensagem)
    FPDFeOwner->OnExibirMensagem(Msg);
}

void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
  FPDFeOwner->GerarException(Msg, E);
}

void TDFeWebService::NaoImplementado(const std::string& passo) {
  GerarException(passo + " não implementado para: " + ClassName());
}

// --- The run ---------------------------------------------------------------------------

bool TDFeWebService::Executar() {
  // FTransmitido turns true only once TransmitirDados passes its certificate check, so after a
  // failure it tells whether a send was attempted.
  FTransmitido = false;
  FazerLog("Inicio " + ClassName(), false);
  // IniciarServico runs outside the try, so EncerrarServico is not called when it fails.
  IniciarServico();

  bool resultado = false;
  try {
    DefinirDadosMsg();
    if (FPDFeOwner->Integrador() != nullptr) PrepararIntegrador();
    MontarEnvelopeSoap();
    GravarEnvio();
    // Errors from DefinirDadosMsg, MontarEnvelopeSoap or GravarEnvio skip the handlers below and
    // reach only the outer catch.
    try {
      TransmitirDados();
      try {
        resultado = TratarResposta();
      } catch (...) {
        FazerLog(MontarMsgLog(), true);
        GravarResposta();
        throw;
      }
      FazerLog(MontarMsgLog(), true);
      GravarResposta();
    } catch (const EVORuDFeException& e) {
      // A DF-e exception goes to the owner's log with the "ERRO: " prefix. If the owner marks it
      // handled, Executar returns false instead of rethrowing.
      bool tratado = false;
      FPDFeOwner->FazerLog(std::string("ERRO: ") + e.what(), tratado);
      if (!tratado) throw;
      resultado = false;
    } catch (const std::exception& e) {
      resultado = false;
      // Other exceptions are reported through GerarException with the text from MontarMsgErro,
      // which is empty in the base class.
      GerarException(MontarMsgErro(e), &e);
    }
  } catch (...) {
    // Once the try is entered, EncerrarServico runs on every path, and then the exception is
    // rethrown.
    EncerrarServico();
    throw;
  }
  EncerrarServico();
  return resultado;
}

void TDFeWebService::IniciarServico() {
  Clear();
  DefinirURL();
  if (FPURL.empty()) GerarException("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (FPServico.empty()) GerarException("Servico não definido para: " + ClassName());
  if (FPSoapAction.empty()) GerarException("SoapAction não definido para: " + ClassName());
  // "*" lets a service declare an empty SoapAction on purpose: it passes the check above and is
  // then cleared.
  if (FPSoapAction == "*") FPSoapAction.clear();
}

// The base versions of the required steps leave their outputs empty and report the step as not
// implemented, naming the runtime class.
void TDFeWebService::DefinirServicoEAction() {
  FPServico.clear();
  FPSoapAction.clear();
  NaoImplementado("DefinirServicoEAction");
}

void TDFeWebService::DefinirURL() { NaoImplementado("DefinirURL"); }

void TDFeWebService::DefinirDadosMsg() {
  FPDadosMsg.clear();
  NaoImplementado("DefinirDadosMsg");
}

bool TDFeWebService::TratarResposta() {
  NaoImplementado("TratarResposta");
  return false;
}

// Reached only through MontarCabecalhoSoap, which is called only when FPHeaderElement is set.
std::string TDFeWebService::GerarVersaoDadosSoap() {
  NaoImplementado("GerarVersaoDadosSoap");
  return {};
}

void TDFeWebService::PrepararIntegrador() {
  TVORuIntegrador* integrador = FPDFeOwner->Integrador();
  if (integrador == nullptr) return;
  integrador->Clear();
  integrador->SetParametro("versaoDados", FPVersaoServico);
  integrador->SetParametro("cUF", std::to_string(FPConfiguracoes->WebServices().UFCodigo()));
}

void TDFeWebService::EncerrarServico() {}

// With this empty text, FazerLog returns at once, so Executar logs nothing about the reply unless
// a subclass overrides this.
std::string TDFeWebService::MontarMsgLog() { return {}; }

std::string TDFeWebService::MontarMsgErro(const std::exception&) { return {}; }

// --- The envelope --------------------------------------------------------------------

std::string TDFeWebService::MontarUFSoap() {
  return "<cUF>" + std::to_string(FPConfiguracoes->WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::MontarCabecalhoSoap() {
  std::string uf = MontarUFSoap();
  return uf + GerarVersaoDadosSoap();
}

void TDFeWebService::MontarEnvelopeSoap() {
  const std::string& v = FPSoapVersion;
  // With FPSoapVersion "soap12" and no header element this yields <soap12:Envelope
  // ...><soap12:Body><B xmlns="servico">dados</B></soap12:Body></soap12:Envelope>. The prefix must
  // be declared in FPSoapEnvelopeAtributtes, whose default declares soap12.
  std::string e = "<" + v + ":Envelope " + FPSoapEnvelopeAtributtes + ">";
  if (!FPHeaderElement.empty()) {
    e += "<" + v + ":Header><" + FPHeaderElement + " xmlns=\"" + FPServico + "\">" + MontarCabecalhoSoap() + "</" +
         FPHeaderElement + "></" + v + ":Header>";
  }
  // FPDadosMsg is inserted as raw markup, without escaping.
  e += "<" + v + ":Body><" + FPBodyElement + " xmlns=\"" + FPServico + "\">" + FPDadosMsg + "</" + FPBodyElement +
       "></" + v + ":Body>";
  e += "</" + v + ":Envelope>";
  FPEnvelopeSoap = e;
}

std::string TDFeWebService::ObterUrlWsdl() { return FPDFeOwner->GetNameSpaceURI() + "/wsdl/"; }

std::string TDFeWebService::ObterPrefixoArquivo() {
  return platform::FormatDateTime("yyyymmddhhnnss", platform::Now());
}

// --- Request and reply files ---------------------------------------------------------------

void TDFeWebService::GravarEnvio() {
  if (FPArqEnv.empty()) return;
  // The prefix is computed once, so the message file and the envelope file share it; the reply
  // files get a prefix of their own.
  const std::string prefixo = ObterPrefixoArquivo();
  if (FPConfiguracoes->Geral().Salvar)
    FPDFeOwner->Gravar(prefixo + "-" + FPArqEnv + ".xml", FPDadosMsg, {}, util::XmlEstaAssinado(FPDadosMsg));
  if (FPConfiguracoes->WebServices().Salvar)
    FPDFeOwner->Gravar(prefixo + "-" + FPArqEnv + "-soap.xml", FPEnvelopeSoap, {},
                       util::XmlEstaAssinado(FPEnvelopeSoap));
}

void TDFeWebService::GravarResposta() {
  if (FPArqResp.empty()) return;
  const std::string prefixo = ObterPrefixoArquivo();
  if (FPConfiguracoes->Geral().Salvar) FPDFeOwner->Gravar(prefixo + "-" + FPArqResp + ".xml", FPRetWS, {}, true);
  if (FPConfiguracoes->WebServices().Salvar)
    FPDFeOwner->Gravar(prefixo + "-" + FPArqResp + "-soap.xml", FPRetornoWS, {}, true);
}

// --- The send -------------------------------------------------------------------------------

void TDFeWebService::TransmitirDados() {
  FPRetWS.clear();
  FPRetornoWS.clear();
  TDFeSSL& ssl = FPDFeOwner->SSL();

  const TCertificadosConf& cert = FPConfiguracoes->Certificados();
  // Expiry is checked only when a certificate source is configured and VerificarValidade is on,
  // and before anything is sent.
  if ((!cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty()) &&
      cert.VerificarValidade) {
    const platform::TDateTime vencimento = ssl.CertDataVenc();
    if (vencimento < platform::Now())
      throw EVORuDFeException("Data de Validade do Certificado já expirou: " +
                              platform::FormatDateTime("dd/mm/yyyy", vencimento));
  }

  // An XML envelope goes out as UTF-8 with its declaration; a signed one is
  // already UTF-8 and is never touched.
  if ((FPMimeType.empty() || platform::ContainsText(FPMimeType, "xml")) && !FPEnvelopeSoap.empty() &&
      !util::XmlEstaAssinado(FPEnvelopeSoap))
    FPEnvelopeSoap = ConverterXmlParaUTF8(FPEnvelopeSoap);

  bool retentar = false;
  FTransmitido = true;
  do {
    retentar = false;
    bool tratado = false;
    FPRetWS.clear();
    FPRetornoWS.clear();
    int32_t codigoHttp = 0, codigoInterno = 0;
    try {
      // Only the OnTransmit path turns a non-zero internal code into an error.
      if (FPDFeOwner->OnTransmit) {
        FPDFeOwner->OnTransmit(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPRetornoWS, codigoHttp,
                               codigoInterno);
        if (codigoInterno != 0) throw EVORuDFeException("Erro ao Transmitir");
      } else if (TVORuIntegrador* integrador = FPDFeOwner->Integrador()) {
        // The integrador gets the envelope Base64-encoded as "dados", alongside "versaoDados" and
        // "cUF" set by PrepararIntegrador.
        integrador->SetParametro("dados", platform::EncodeBase64(FPEnvelopeSoap));
        FPRetornoWS = integrador->Enviar();
      } else {
        try {
          FPRetornoWS = ssl.Enviar(FPEnvelopeSoap, FPURL, FPSoapAction, FPMimeType, FPAuthorizationHeader,
                                   FPValidateReturnCode);
        } catch (...) {
          // The codes are read on failure too, so OnTransmitError and the time-out test below see
          // them.
          codigoHttp = ssl.HTTPResultCode();
          codigoInterno = ssl.InternalErrorCode();
          throw;
        }
        codigoHttp = ssl.HTTPResultCode();
        codigoInterno = ssl.InternalErrorCode();
      }
    } catch (const std::exception&) {
      if (FPDFeOwner->OnTransmitError)
        FPDFeOwner->OnTransmitError(codigoHttp, codigoInterno, FPURL, FPEnvelopeSoap, FPSoapAction, retentar,
                                    tratado);
      // Both the request's and the socket's time-out end the exchange.
      if (TDFeSSLHttpClass::CodigoDeTimeOut(codigoInterno)) throw EVORuDFeExceptionTimeOut("Connection Time Out");
      // If neither flag is set, the original exception moves on. If the failure is handled without
      // a retry, the call returns normally with an empty FPRetornoWS.
      if (!retentar && !tratado) throw;
      if (!retentar) FPRetornoWS.clear();
    }
  } while (retentar);
}

void TDFeWebService::ChecarRespostaVazia() {
  if (!FPRetWS.empty()) return;
  // The raw reply, when there is one, is appended after CRLF so the error shows what actually came
  // back.
  std::string msg = "Erro ao obter resposta do webservice.";
  if (!FPRetornoWS.empty()) msg += "\r\n" + FPRetornoWS;
  throw EVORuDFeException(msg);
}

// --- Helpers for subclasses -----------------------------------------------------------------

void TDFeWebService::AssinarMensagem(const std::string& ConteudoXML, const std::string& docElement,
                                     const std::string& infElement, const std::string& MsgErro,
                                     const std::string& SignatureNode, const std::string& SelectionNamespaces,
                                     const std::string& IdSignature) {
  try {
    // The signed text replaces FPDadosMsg. On failure FPDadosMsg keeps its old value, and the
    // caller's MsgErro, if any, goes before the exception text.
    FPDadosMsg = FPDFeOwner->SSL().Assinar(ConteudoXML, docElement, infElement, SignatureNode,
                                           SelectionNamespaces, IdSignature, {}, {});
  } catch (const std::exception& e) {
    GerarException(MsgErro.empty() ? std::string(e.what()) : MsgErro + "\r\n" + e.what());
  }
}

namespace {

// The writer options both kinds of writer take from the configuration.
template <typename Opcoes>
void CopiarOpcoesDaConfiguracao(const TConfiguracoes& c, Opcoes& opcoes) {
  // Both option types must have these five members for the template to compile.
  opcoes.FormatoAlerta = c.Geral().FormatoAlerta();
  opcoes.RetirarAcentos = c.Geral().RetirarAcentos;
  opcoes.RetirarEspacos = c.Geral().RetirarEspacos;
  opcoes.IdentarXML = c.Geral().IdentarXML;
  opcoes.QuebraLinha = c.WebServices().QuebradeLinha;
}

}  // namespace

void TDFeWebService::CopiarOpcoesGerador(TGeradorOpcoes& Opcoes) {
  CopiarOpcoesDaConfiguracao(*FPConfiguracoes, Opcoes);
  // Only the generator path also hands the configured time zone to SetTimeZoneConfGlobal; the
  // writer path does not.
  SetTimeZoneConfGlobal(FPConfiguracoes->WebServices().TimeZoneConf());
}

void TDFeWebService::CopiarOpcoesWriter(TVORuXmlWriterOptions& Opcoes) {
  CopiarOpcoesDaConfiguracao(*FPConfiguracoes, Opcoes);
}

}  // namespace dfe
