#pragma once
// TVORuDFe: the base of the DF-e components (NF-e, CT-e, NFS-e). It owns the
// configuration tree and the certificate, signing and sending facade, holds
// the service-address table and answers lookups in it, finds the XSD file for
// a schema name and version, saves XML files, and is where DF-e code logs and
// turns failures into exceptions (FazerLog, GerarException).
//
// The model components override the virtual operations to give their model
// name, namespace, configuration class and schema names. The configuration
// is made by CriarConfiguracoes at the first use of the component, so a
// model's override is the one in force.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/Configuracoes.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/ServicosDFe.h"
#include "dfe/core/pcnConversao.h"

namespace dfe {

// The mail component a DF-e component may send its documents with.
class TVORuMail {
 public:
  virtual ~TVORuMail() = default;
  virtual void Clear() = 0;
  virtual void AddAddress(const std::string& endereco) = 0;
  virtual void AddCC(const std::string& endereco) = 0;
  virtual void AddBCC(const std::string& endereco) = 0;
  virtual void AddReplyTo(const std::string& endereco) = 0;
  virtual void SetSubject(const std::string& assunto) = 0;
  // The HTML body and its plain-text alternative.
  virtual void SetBody(const std::string& corpo, const std::string& alternativo) = 0;
  virtual void ClearAttachments() = 0;
  virtual void AddAttachment(const std::string& bytes, const std::string& nome) = 0;
  virtual void AddAttachmentFile(const std::string& arquivo) = 0;
  virtual void Send() = 0;
};

// A component that carries messages in place of the HTTP send.
class TVORuIntegrador {
 public:
  virtual ~TVORuIntegrador() = default;
  virtual void Clear() = 0;
  virtual void SetParametro(const std::string& nome, const std::string& valor) = 0;
  // Sends what the parameters hold and returns the reply.
  virtual std::string Enviar() = 0;
};

class TVORuDFe {
 public:
  using TOnTransmit = std::function<void(const std::string& Dados, const std::string& URL,
                                         const std::string& SoapAction, const std::string& MimeType,
                                         std::string& Resposta, int32_t& HTTPResultCode,
                                         int32_t& InternalErrorCode)>;
  using TOnTransmitError = std::function<void(int32_t HttpError, int32_t InternalError,
                                              const std::string& URL, const std::string& DadosEnviados,
                                              const std::string& SoapAction, bool& Retentar,
                                              bool& Tratado)>;
  using TOnGerarLog = std::function<void(const std::string& ALogLine, bool& Tratado)>;
  using TOnStatusChange = std::function<void(TVORuDFe& Sender)>;
  // Shows a message to the user. Called on the thread that runs the
  // exchange: a window that installs it hands the text to its UI thread.
  using TOnExibirMensagem = std::function<void(const std::string& Msg)>;

  TVORuDFe();
  virtual ~TVORuDFe();
  TVORuDFe(const TVORuDFe&) = delete;
  TVORuDFe& operator=(const TVORuDFe&) = delete;

  TConfiguracoes& Configuracoes();
  TDFeSSL& SSL();
  // The service-address table of the component, and whether it has been
  // loaded into memory.
  TServicosDFe& Servicos();
  bool IniParamsCarregado() const { return FPIniParamsCarregado; }

  TVORuMail* MAIL() const { return FMAIL; }
  void SetMAIL(TVORuMail* value) { FMAIL = value; }
  TVORuIntegrador* Integrador() const { return FIntegrador; }
  void SetIntegrador(TVORuIntegrador* value) { FIntegrador = value; }
  // A component the DF-e component refers to is going away: its reference
  // to it (mail or integrator) is dropped.
  virtual void Notification(const void* AComponent, bool Remocao);

  TOnTransmit OnTransmit;
  TOnTransmitError OnTransmitError;
  TOnStatusChange OnStatusChange;
  TOnGerarLog OnGerarLog;
  TOnExibirMensagem OnExibirMensagem;
  // Stored in SSL (its AntesDeAssinar).
  const TDFeSSLAntesDeAssinar& OnAntesDeAssinar() { return SSL().AntesDeAssinar; }
  void SetOnAntesDeAssinar(TDFeSSLAntesDeAssinar value) { SSL().AntesDeAssinar = std::move(value); }

  // --- Virtual operations ----------------------------------------------------
  virtual std::unique_ptr<TConfiguracoes> CriarConfiguracoes();
  // Loads the service table into memory; with SomenteUmaVez, only once.
  virtual void CarregarParamsIni(bool SomenteUmaVez = true);
  // The schema name that fixes a service's version; empty in the base.
  virtual std::string NomeServicoToSchema(std::string_view NomeServico);
  // The text after the first "_v" of a file name up to ".xsd".
  virtual std::string ObterVersaoDoArquivoSchema(std::string_view NomeArquivo);
  // "0.00" with "." as separator; empty for 0 or less.
  virtual std::string FormatarVersaoSchema(double Versao);
  // "." or "," as separator; 0 when not a number.
  virtual double TextoToVersaoSchema(std::string_view Texto);
  // Full path of the XSD file that fits the schema and version, or empty;
  // Versao becomes the version of the file found (0 when none fits).
  virtual std::string LocalizarArquivoSchema(std::string_view NomeSchema, double& Versao);
  virtual std::string GetNomeModeloDFe();
  virtual std::string GetNameSpaceURI();
  // The most bytes an answer of this kind of component's services may have
  // (SSL's LimiteResposta): kLimiteRespostaDFe here.
  virtual std::size_t LimiteDaResposta();
  virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                           const std::string& sMensagem = {}, const std::vector<std::string>& sCC = {},
                           const std::vector<std::string>& Anexos = {}, const std::string& StreamNFe = {},
                           const std::string& NomeArq = {}, const std::vector<std::string>& sReplyTo = {},
                           const std::vector<std::string>& sBCC = {});
  virtual double LerVersaoDeParams(std::string_view ModeloDFe, std::string_view UF,
                                   TpcnTipoAmbiente TipoAmbiente, std::string_view NomeServico,
                                   double VersaoBase);
  virtual std::string LerURLDeParams(std::string_view ModeloDFe, std::string_view UF,
                                     TpcnTipoAmbiente TipoAmbiente, std::string_view NomeServico,
                                     double VersaoBase);

  // --- Service lookups --------------------------------------------------------
  void LerServicoDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                          std::string_view NomeServico, double& Versao, std::string& URL,
                          std::string& Servico, std::string& SoapAction);
  void LerServicoDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                          std::string_view NomeServico, double& Versao, std::string& URL);
  void LerServicoChaveDeParams(std::string_view NomeSessao, std::string_view NomeServico, double& Versao,
                               std::string& URL);
  void LerDeParams(std::string_view NomeSessao, std::string_view NomeServico, double& Versao,
                   std::string& Valor);

  // --- Files, log and errors ----------------------------------------------------
  // Writes an XML text to a file (see the .cpp for the folder and encoding
  // rules). True when written; false only when a log handler took the
  // failure as handled.
  bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = {},
              bool ConteudoEhUTF8 = true);
  // Offers a line to OnGerarLog; Tratado tells whether the handler took it.
  void FazerLog(const std::string& Msg, bool& Tratado);
  // Logs "ERRO: " + the text and raises EVORuDFeException with the text,
  // unless the log handler takes it as handled. The text is Msg, E's message
  // when Msg is empty, or Msg + "\r\n" + E's message.
  void GerarException(const std::string& Msg, const std::exception* E = nullptr);
  // A text as it may leave the component: the content of a file it saves, a
  // log line, the message of an exception it raises. Gravar, FazerLog and
  // GerarException pass everything through it. The base gives the text as
  // it is; a component that holds secrets (the NFS-e web-service
  // credentials) masks them here.
  virtual std::string SemSegredos(std::string Texto) { return Texto; }

 protected:
  // "_v": separates a schema name from its version in XSD file names.
  std::string FPSeparadorVersaoSchema = "_v";

 private:
  void Iniciar();

  bool FIniciado = false;
  std::unique_ptr<TDFeSSL> FSSL;
  std::unique_ptr<TConfiguracoes> FConfiguracoes;
  std::unique_ptr<TServicosDFe> FPIniParams;
  bool FPIniParamsCarregado = false;
  std::vector<std::string> FListaDeSchemas;
  std::string FPathSchemas;
  TVORuMail* FMAIL = nullptr;
  TVORuIntegrador* FIntegrador = nullptr;
};

}  // namespace dfe
