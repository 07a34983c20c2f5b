#pragma once
// TDFeWebService: the template of one SOAP exchange with a tax-authority web
// service. A service of a model component is a subclass that says where the
// service is (DefinirURL), which namespace and action it has
// (DefinirServicoEAction), what the message is (DefinirDadosMsg) and how the
// reply is read (TratarResposta). The base fixes the order of the steps,
// builds the SOAP envelope, saves request and reply files, sends through the
// component's TDFeSSL and turns every failure into a logged, raised
// EVORuDFeException through the component.
#include <cstdint>
#include <exception>
#include <string>

#include "dfe/core/Configuracoes.h"

namespace dfe {

class TVORuDFe;
class TGeradorOpcoes;
class TVORuXmlWriterOptions;

class TDFeWebService {
 public:
  // Sets the defaults. A subclass whose Clear sets state of its own (such as
  // the request and reply file names) calls Clear in its constructor; every
  // run starts with Clear anyway.
  explicit TDFeWebService(TVORuDFe& AOwner);
  virtual ~TDFeWebService();
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  // Runs the exchange; true when TratarResposta reported success.
  virtual bool Executar();
  // Empties the message and the reply; subclasses add their own state.
  virtual void Clear();

  // The name of the concrete class, as the messages show it.
  virtual std::string ClassName() const;

  const std::string& SoapVersion() const { return FPSoapVersion; }
  const std::string& SoapEnvelopeAtributtes() const { return FPSoapEnvelopeAtributtes; }
  const std::string& HeaderElement() const { return FPHeaderElement; }
  const std::string& BodyElement() const { return FPBodyElement; }
  const std::string& CabMsg() const { return FPCabMsg; }
  const std::string& DadosMsg() const { return FPDadosMsg; }
  const std::string& EnvelopeSoap() const { return FPEnvelopeSoap; }
  const std::string& RetornoWS() const { return FPRetornoWS; }
  const std::string& RetWS() const { return FPRetWS; }
  const std::string& Msg() const { return FPMsg; }
  const std::string& URL() const { return FPURL; }
  // The last run handed its request to the transport (whatever came of
  // it): a failure before that (no address, an expired certificate, a
  // message that could not be built) sent nothing.
  bool Transmitido() const { return FTransmitido; }
  const std::string& VersaoServico() const { return FPVersaoServico; }
  const std::string& ArqEnv() const { return FPArqEnv; }
  const std::string& ArqResp() const { return FPArqResp; }
  const std::string& Servico() const { return FPServico; }
  const std::string& SoapAction() const { return FPSoapAction; }
  const std::string& MimeType() const { return FPMimeType; }
  const std::string& AuthorizationHeader() const { return FPAuthorizationHeader; }
  bool ValidateReturnCode() const { return FPValidateReturnCode; }

 protected:
  // Passes a line to the component's log. With AExibir and Visualizar on,
  // a line the log handler did not take is also offered to the component's
  // OnExibirMensagem (never a dialog opened from here: exchanges run on
  // background threads).
  virtual void FazerLog(const std::string& Msg, bool AExibir);
  // The component's GerarException.
  virtual void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  virtual void IniciarServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void PrepararIntegrador();
  virtual void MontarEnvelopeSoap();
  virtual void GravarEnvio();
  virtual void TransmitirDados();
  virtual bool TratarResposta();
  virtual void GravarResposta();
  virtual void EncerrarServico();
  virtual void ChecarRespostaVazia();
  virtual std::string ObterUrlWsdl();
  // Signs ConteudoXML through TDFeSSL.Assinar and keeps the result in
  // FPDadosMsg; a failure is reported as MsgErro + "\r\n" + its message.
  virtual void AssinarMensagem(const std::string& ConteudoXML, const std::string& docElement,
                               const std::string& infElement, const std::string& MsgErro = {},
                               const std::string& SignatureNode = {}, const std::string& SelectionNamespaces = {},
                               const std::string& IdSignature = {});
  virtual std::string MontarMsgLog();
  virtual std::string MontarMsgErro(const std::exception& E);
  virtual std::string MontarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string MontarUFSoap();
  // The local time as "yyyymmddhhnnss"; batch services return their batch.
  virtual std::string ObterPrefixoArquivo();

  // Copy the configuration's writer options (and the time zone) into the
  // options of a string XML writer / of an XML writer.
  void CopiarOpcoesGerador(TGeradorOpcoes& Opcoes);
  void CopiarOpcoesWriter(TVORuXmlWriterOptions& Opcoes);

  std::string FPSoapVersion = "soap12";
  std::string FPSoapEnvelopeAtributtes;
  std::string FPHeaderElement = "nfeCabecMsg";
  std::string FPBodyElement = "nfeDadosMsg";
  std::string FPCabMsg;
  std::string FPDadosMsg;
  std::string FPEnvelopeSoap;
  std::string FPRetornoWS;
  std::string FPRetWS;
  std::string FPMsg;
  std::string FPURL;
  std::string FPVersaoServico;
  TConfiguracoes* FPConfiguracoes;
  TVORuDFe* FPDFeOwner;
  std::string FPArqEnv;
  std::string FPArqResp;
  std::string FPServico;
  std::string FPSoapAction;
  std::string FPMimeType;
  std::string FPAuthorizationHeader;
  bool FPValidateReturnCode = true;

 private:
  // Reports a step the subclass must provide.
  void NaoImplementado(const std::string& passo);

  bool FTransmitido = false;
};

}  // namespace dfe
