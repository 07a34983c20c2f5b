#pragma once
// TVORuNFSeProvider: the base of every NFS-e provider, the object that speaks
// one municipal dialect. The factory (ProviderManager.h) creates the class of
// the configured provider and version, always through CriarProvedor, which
// builds the object and runs its configuration (defaults, then the
// municipality's addresses and parameters, then the dialect's own values).
// The component (VORuNFSe.h) keeps it as IVORuNFSeProvider and runs every
// operation through it.
//
// Every public operation follows one template: clear the response, prepare
// the message (Preparar step), sign it (Assinar), validate it against its
// schema, exchange it through a client made for that operation
// (CriarServiceClient), read the reply (TratarRetorno) and report the outcome
// as rows of the response. Whatever goes wrong inside the exchange or while
// the reply is read becomes a row; only missing set-up and an operation the
// dialect does not offer at all raise.
//
// A dialect overrides the steps that differ. Steps it does not override:
// Preparar refuses the operation ("Serviço não implementado para este
// provedor.", status back to idle), GerarMsgDados and TratarRetorno do
// nothing, Assinar signs by the dialect's flags. Its web side is data
// (DialetoWeb): given it, the base creates the client of each operation
// itself.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dfe/core/VORuDFe.h"
#include "nfse/framework/ConfigProvedor.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/ConversoesProvedor.h"
#include "nfse/framework/NotasComoVieram.h"
#include "nfse/framework/NotasFiscais.h"
#include "nfse/framework/Respostas.h"
#include "nfse/framework/WebserviceNFSe.h"

namespace nfse {

class TVORuNFSe;
class TNFSeRClass;
class TNFSeWClass;

// The values of a dialect's configuration that differ from the base's, as
// data. The base applies them after its defaults and the municipality
// table, so they win over both; a dialect's own Configuracao may still
// change anything after that.
struct TConfiguracaoDialetoNFSe {
  std::string NameSpace;  // SetXmlNameSpace when set
  std::string Schema;     // SetSchema when set
  std::string VersaoDados;
  std::string VersaoAtrib;
  std::optional<std::string> AtribVerLote;  // empty text: no version attribute on the batch
  std::string Prefixo;
  std::string PrefixoTS;
  // ConfigMsgDados.DadosCabecalho := GerarCabecalho("") (the ABRASF 2 header).
  bool CabecalhoPadrao = false;
  std::optional<std::string> Identificador;
  std::optional<TmodoEnvio> ModoEnvio;
  std::optional<bool> UseCertificateHTTP;
  std::optional<bool> UseAuthorizationHeader;
  std::optional<TLayout> Layout;
  // The services the dialect offers (ConfigGeral.ServicosDisponibilizados).
  std::optional<TVORuNFSeServicosDispobilizados> Servicos;
  // Message kinds the dialect does not offer: their schema name becomes
  // "***", so the template answers them with "X001".
  std::vector<TMetodo> NaoOferecidos;
  // Schema names of single operations, set after Schema.
  std::vector<std::pair<TMetodo, std::string>> Schemas;
  // ConfigMsgDados.DadosCabecalho as a fixed text (wins over CabecalhoPadrao).
  std::string Cabecalho;
  std::optional<int> NumMaxRpsGerar;
  std::optional<bool> DetalharServico;
  std::optional<bool> CancPreencherSerieNfse;
  std::optional<TVORuNFSeParticularidades> Particularidades;
  std::optional<bool> IncluirURI;      // ConfigAssinar.IncluirURI
  std::string IdSignatureValue;        // ConfigAssinar.IdSignatureValue when set

  // ---- Further values the own layouts set ----
  // SetXmlNameSpace with the municipality table's "XMLNameSpace" of the
  // environment in use (a provider's message namespace that the table
  // gives), after NameSpace.
  bool NameSpaceMensagensDaTabela = false;
  // The same only when the table gives one: without it the messages keep
  // NameSpace (the layout namespace the provider publishes, which a
  // municipality's row may replace), and nothing is refused for it.
  bool NameSpaceMensagensDaTabelaSeHouver = false;
  std::optional<std::string> QuebradeLinha;
  // The whole record (RequerCertificado included).
  std::optional<TVORuNFSeAutenticacao> Autenticacao;
  std::optional<bool> ConsultaLote;
  std::optional<bool> ConsultaNFSe;
  std::optional<bool> ConsultaPorFaixa;
  std::optional<int> NumMaxRpsEnviar;
  std::optional<bool> UsarNumLoteConsLote;  // ConfigMsgDados.UsarNumLoteConsLote
  // ConfigSchemas.Validar, set after Schema and Schemas (false: nothing
  // validated).
  std::optional<bool> ValidarSchemas;
  // The ConfigAssinar flags turned on.
  std::vector<bool TConfigAssinar::*> Assinar;
  // Message elements replaced whole (namespace included), after NameSpace
  // and NameSpaceMensagensDaTabela.
  std::vector<std::pair<TMetodo, TDocElement>> Elementos;
  // The names alone of single message elements, their namespace kept:
  // {&TConfigMsgDados::LoteRps, "lote", "enviarLoteRpsEnvio"} (information
  // element, document element).
  struct TNomeElementoMensagem {
    TDocElement TConfigMsgDados::*Elemento;
    std::string InfElemento;
    std::string DocElemento;
  };
  std::vector<TNomeElementoMensagem> NomesElementos;
  std::optional<std::string> NameSpaceRps;  // ConfigMsgDados.XmlRps.xmlns, after NameSpace
  std::optional<bool> CancPreencherMotivo;
  // The format of the saved request, reply, envelope, receipt and note files
  // (the event file's keeps its own): JSON for a JSON service.
  std::optional<TFormatoArq> FormatoArquivos;
};

// What the component and the readers use of a provider. The conversions of
// TConversoesProvedorNFSe and the notes list's reading and writing
// (IVORuNFSeProviderNotas: LerXML, GerarXml) come with it.
class IVORuNFSeProvider : public TConversoesProvedorNFSe, public IVORuNFSeProviderNotas {
 public:
  ~IVORuNFSeProvider() override = default;

  // INI form of a note; nothing in the system uses it.
  virtual bool GerarIni(TNFSe& aNFSe, std::string& aIni) = 0;
  virtual bool LerIni(const std::string& aIni, TNFSe& aNFSe) = 0;

  virtual void GeraLote() = 0;
  virtual void Emite() = 0;
  virtual void ConsultaSituacao() = 0;
  virtual void ConsultaLoteRps() = 0;
  virtual void ConsultaNFSeporRps() = 0;
  virtual void ConsultaNFSe() = 0;
  virtual void ConsultaLinkNFSe() = 0;
  virtual void CancelaNFSe() = 0;
  virtual void SubstituiNFSe() = 0;
  virtual void GerarToken() = 0;
  virtual void EnviarEvento() = 0;
  virtual void ConsultarEvento() = 0;
  virtual void ConsultarDFe() = 0;
  virtual void ConsultarParam() = 0;
  virtual void ConsultarSeqRps() = 0;

  virtual TConfigGeral& ConfigGeral() = 0;
  virtual TConfigWebServices& ConfigWebServices() = 0;
  virtual TConfigMsgDados& ConfigMsgDados() = 0;
  virtual TConfigAssinar& ConfigAssinar() = 0;
  virtual TConfigSchemas& ConfigSchemas() = 0;

  virtual std::string GetSchemaPath() = 0;
  // The class name the factory created ("TVORuNFSeProviderBetha202").
  virtual const std::string& NomeClasse() const = 0;
};

class TVORuNFSeProvider : public IVORuNFSeProvider, public std::enable_shared_from_this<TVORuNFSeProvider> {
 public:
  // Raises EVORuDFeException "Componente VORuNFSe não informado" when AOwner
  // is not an NFS-e component. Creates the five records; the configuration
  // runs in Iniciar (CriarProvedor calls it).
  explicit TVORuNFSeProvider(dfe::TVORuDFe* AOwner);
  ~TVORuNFSeProvider() override;
  TVORuNFSeProvider(const TVORuNFSeProvider&) = delete;
  TVORuNFSeProvider& operator=(const TVORuNFSeProvider&) = delete;

  // Runs Configuracao of the most derived class, once.
  void Iniciar(std::string ANomeClasse);

  TVORuNFSe& Owner() const { return FOwner; }
  const std::string& NomeClasse() const override { return FNomeClasse; }

  TConfigGeral& ConfigGeral() override { return FConfigGeral; }
  TConfigWebServices& ConfigWebServices() override { return FConfigWebServices; }
  TConfigMsgDados& ConfigMsgDados() override { return FConfigMsgDados; }
  TConfigAssinar& ConfigAssinar() override { return FConfigAssinar; }
  TConfigSchemas& ConfigSchemas() override { return FConfigSchemas; }
  const std::string& DefaultNameSpaceURI() const { return FDefaultNameSpaceURI; }

  // The responses of the component's response holder.
  TNFSeEmiteResponse& GerarResponse();
  TNFSeEmiteResponse& EmiteResponse();
  TNFSeConsultaSituacaoResponse& ConsultaSituacaoResponse();
  TNFSeConsultaLoteRpsResponse& ConsultaLoteRpsResponse();
  TNFSeConsultaNFSeporRpsResponse& ConsultaNFSeporRpsResponse();
  TNFSeConsultaNFSeResponse& ConsultaNFSeResponse();
  TNFSeConsultaLinkNFSeResponse& ConsultaLinkNFSeResponse();
  TNFSeCancelaNFSeResponse& CancelaNFSeResponse();
  TNFSeSubstituiNFSeResponse& SubstituiNFSeResponse();
  TNFSeGerarTokenResponse& GerarTokenResponse();
  TNFSeEnviarEventoResponse& EnviarEventoResponse();
  TNFSeConsultarEventoResponse& ConsultarEventoResponse();
  TNFSeConsultarDFeResponse& ConsultarDFeResponse();
  TNFSeConsultarParamResponse& ConsultarParamResponse();
  TNFSeConsultarSeqRpsResponse& ConsultarSeqRpsResponse();

  // ---- Public operations (the operation template) ----
  bool GerarXml(TNFSe& aNFSe, std::string& aXml, std::string& aAlerts) override;
  bool LerXML(const std::string& aXML, TNFSe& aNFSe, TtpXML& ATipo, std::string& aXmlTratado) override;
  bool GerarIni(TNFSe& aNFSe, std::string& aIni) override;
  bool LerIni(const std::string& aIni, TNFSe& aNFSe) override;
  void GeraLote() override;
  void Emite() override;
  void ConsultaSituacao() override;
  void ConsultaLoteRps() override;
  void ConsultaNFSeporRps() override;
  void ConsultaNFSe() override;
  void ConsultaLinkNFSe() override;
  void CancelaNFSe() override;
  void SubstituiNFSe() override;
  void GerarToken() override;
  void EnviarEvento() override;
  void ConsultarEvento() override;
  void ConsultarDFe() override;
  void ConsultarParam() override;
  void ConsultarSeqRps() override;

  // ---- Addresses, namespaces and schemas ----
  // The schema folder: Arquivos.PathSchemas, xProvedor, the layout version.
  std::string GetSchemaPath() override;
  // The operation's address in the environment in use (homologation when
  // the environment code is 2); empty for tmGerarLote, tmTodos and an
  // operation without address.
  std::string GetWebServiceURL(TMetodo AMetodo);
  // GetWebServiceURL; an empty address raises the message that names the
  // environment
  // ("Não informado a URL de Produção/Homologação ...").
  std::string URLObrigatoria(TMetodo AMetodo);
  // The table values (SOAP action, namespaces) of the environment in use.
  const TWebserviceInfo& InfoAmbiente();
  // The environment in use is production: the one whose addresses the
  // requests go to, also when it changed after the provider was made.
  bool EmProducao() const;
  // The value of the mark "{ANome}" of the operation's path
  // (TServicoNFSe::Caminho), given by a Preparar step for the operation it
  // prepares; every operation starts without values.
  // A mark without such a value takes the issuer's setting of its name
  // (WSUser, WSSenha, WSChaveAcesso, WSChaveAutoriz, CNPJ).
  void ValorCaminho(const std::string& ANome, std::string AValor);
  // Where and how an operation goes by the dialect's table: AURL followed by
  // the operation's path (marks filled), its verb and its content type (the
  // dialect's when the operation names none).
  struct TEnderecoOperacao {
    std::string URL;
    std::string Metodo;
    std::string MimeType;
  };
  TEnderecoOperacao EnderecoOperacao(TMetodo AMetodo, const std::string& AURL);
  void SetSchema(const std::string& AName);
  void SetXmlNameSpace(const std::string& ANameSpace);
  void DefinirNameSpaceURI(TMetodo AMetodo);
  // A value of the municipality table that the dialect's messages, or their
  // header, take a namespace from (AChave "NameSpace", "XMLNameSpace" or
  // "SoapAction"): of the environment in use, or of production in both
  // environments when AProducao. Returns the value; from then on the
  // operations AMetodos (empty: every operation) need it. While the table
  // leaves it empty, the operation template refuses each of them once its
  // client is made, before anything is built for the request or sent
  // (GeraLote: before the batch is written), with the "X999" row that names
  // the missing value ("ProXMLNameSpace") and the municipality, instead of
  // sending a message without its namespace or with an empty one. No
  // namespace is put in its place.
  const std::string& NameSpaceDaTabela(std::string_view AChave, bool AProducao = false,
                                       std::vector<TMetodo> AMetodos = {});
  // The keys ("ProXMLNameSpace" ...) of the values read through
  // NameSpaceDaTabela for the operation that the table leaves empty.
  std::vector<std::string> NameSpacesDaTabelaAusentes(TMetodo AMetodo) const;

  // ---- Message builders ----
  std::string GerarCabecalho(const std::string& ANameSpace);
  std::string GerarTagCpfCnpj(const std::string& ACpfCnpj, const std::string& APrefixo);
  std::string GerarTagInscMunicipal(const std::string& AInscMun, const std::string& APrefixo);

  // ---- Notes and saved files ----
  // Loads a returned note into ANota, the note of the list the reply step
  // found for it, when it is the same note (TNotasFiscais::MesmaNota: no
  // NFS-e number, RPS number or series, or issuer of the two differs), else
  // into another note of the list that is, else as a new note at the end of
  // the list: two notes that share an RPS number are never one. A returned
  // note that names no issuer and that several notes of the list may be
  // goes into the one of the request's issuer (the component's); when that
  // tells none apart, no note changes and the alert "X214" of the response
  // being read names the note (TNotasFiscais::NotaDaDevolvida). Returns the
  // note loaded (use it, not ANota); nullptr when AXml holds no note or none
  // was loaded. The reader's failures pass through and leave the list as it
  // was. The reader reads AXml; the note keeps the note as the service sent
  // it: the element of the reply being read that AXml stands for
  // (NotasComoVieram.h), else AXml itself.
  TNotaFiscal* CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml);
  // The same with the RPS and NFS-e numbers the reply step read for the
  // note: where the dialect's reader leaves them empty, the note takes them,
  // before it is matched and in the list.
  TNotaFiscal* CarregarXmlNfse(TNotaFiscal* ANota, const std::string& AXml, const std::string& ANumeroRps,
                               const std::string& ANumeroNfse);
  void SalvarXmlNfse(TNotaFiscal& ANota);
  // What names one note of a reply that lists several, read from the reply
  // before the note is (so reading it cannot fail): its NFS-e number, else
  // its RPS number, else its place in the reply (from 1).
  struct TNotaDoRetorno {
    std::string Numero;
    std::string Rps;
    int Posicao = 0;
  };
  // Reads one note of a reply that lists several: ALer reads its fields,
  // writes its summary row and loads it into the list. What fails while it
  // is read (a date or number that cannot be read, a document the reader
  // refuses) is the error row "X999" "Erro ao ler a NFS-e 202: <the
  // failure, with the value>" (ANota names it), the summary rows ALer had
  // added are taken back, and the reply's other notes are still read: one
  // unreadable field never costs the notes after it. False when the note
  // failed.
  bool LerNotaDoRetorno(TNFSeWebserviceResponse& Response, const TNotaDoRetorno& ANota,
                        const std::function<void()>& ALer);
  // The note of the list a returned note belongs to: the one of RPS number
  // ANumeroRps when that was read, else the one of NFS-e number ANumeroNfse
  // when that was read, else none. An empty key finds nothing: it would
  // take the first note without that number (an RPS not yet numbered).
  TNotaFiscal* NotaDoRps(const std::string& ANumeroRps, const std::string& ANumeroNfse = {});
  // The other order, of the consults by RPS, whose note may already carry
  // its NFS-e number: by NFS-e number, else by RPS number; empty keys find
  // nothing.
  TNotaFiscal* NotaDaNfseOuDoRps(const std::string& ANumeroNfse, const std::string& ANumeroRps);
  // A returned note loaded into its note of the list (NotaDoRps, then the
  // same-note rule of CarregarXmlNfse, with the numbers given), or as a new
  // note when it matches none, and saved: no note of a reply is dropped.
  // nullptr when AXml holds no note.
  TNotaFiscal* CarregarNotaDoRps(const std::string& ANumeroRps, const std::string& AXml,
                                 const std::string& ANumeroNfse = {});
  void SalvarXmlRps(TNotaFiscal& ANota);
  void SalvarPDFNfse(const std::string& ANome, const std::string& AConteudo);
  void SalvarXmlEvento(const std::string& ANome, const std::string& AXml);
  void SalvarXmlCancelamento(const std::string& ANome, const std::string& AXml);

 protected:
  // ---- Configuration ----
  // The defaults of the five records, then CarregarURL, then the dialect's
  // ConfiguracaoDialeto. A dialect that overrides it calls its parent's
  // first and then changes what differs.
  virtual void Configuracao();
  virtual void CarregarURL();

  // ---- Factories ----
  // The dialect's writer and reader of a note; the base has none and raises.
  virtual std::unique_ptr<TNFSeWClass> CriarGeradorXml(TNFSe& ANFSe);
  virtual std::unique_ptr<TNFSeRClass> CriarLeitorXml(TNFSe& ANFSe);
  // The client of one operation. The base builds it from DialetoWeb() with
  // the operation's address (URLObrigatoria); without a dialect table it
  // refuses the operation.
  virtual std::unique_ptr<TVORuNFSeWebservice> CriarServiceClient(TMetodo AMetodo);
  // The web side of the dialect as data; nullptr: none.
  virtual const TDialetoWebNFSe* DialetoWeb() const { return nullptr; }
  // A client of the dialect's own class TCliente (a transport's
  // subclass) for the operation, addressed, verb and content type set by
  // EnderecoOperacao from AURL, and given the dialect's table: what a
  // dialect's CriarServiceClient returns when its client has logic of its
  // own (clean-up, headers).
  template <class TCliente>
  std::unique_ptr<TVORuNFSeWebservice> CriarClienteDialeto(TMetodo AMetodo, const std::string& AURL) {
    const TEnderecoOperacao e = EnderecoOperacao(AMetodo, AURL);
    auto cliente = std::make_unique<TCliente>(&Owner(), AMetodo, e.URL, e.Metodo, e.MimeType);
    cliente->SetDialeto(DialetoWeb(), &InfoAmbiente());
    return cliente;
  }
  // The configuration values of the dialect as data; nullptr: none.
  virtual const TConfiguracaoDialetoNFSe* ConfiguracaoDialeto() const { return nullptr; }
  // Applies a configuration table (Configuracao does, for ConfiguracaoDialeto).
  void AplicarConfiguracao(const TConfiguracaoDialetoNFSe& AConfiguracao);

  // ---- Validation and identifiers ----
  // Checks ArquivoEnvio against the method's schema: the name "***" gives the
  // error "X001", a message the schema refuses "X800"; a schema file that is
  // not there lets the message go unvalidated with the alert "X802".
  virtual void ValidarSchema(TNFSeWebserviceResponse& Response, TMetodo AMetodo);
  virtual std::string GerarIdAssinatura(const std::string& AXml, const std::string& ADocElemento,
                                        const std::string& AIdAttr);
  virtual std::string AjustarTagRps(const std::string& AXml);
  virtual std::string GerarIdLote(const std::string& ANumeroLote);
  virtual std::string GerarIdCancelamento(const std::string& ACNPJ, const std::string& AInscMun,
                                          const std::string& ANumeroNFSe);

  // ---- The steps of each operation ----
  virtual void PrepararEmitir(TNFSeEmiteResponse& Response);
  virtual void GerarMsgDadosEmitir(TNFSeEmiteResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarEmitir(TNFSeEmiteResponse& Response);
  virtual void TratarRetornoEmitir(TNFSeEmiteResponse& Response);

  virtual void PrepararConsultaSituacao(TNFSeConsultaSituacaoResponse& Response);
  virtual void GerarMsgDadosConsultaSituacao(TNFSeConsultaSituacaoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaSituacao(TNFSeConsultaSituacaoResponse& Response);
  virtual void TratarRetornoConsultaSituacao(TNFSeConsultaSituacaoResponse& Response);

  virtual void PrepararConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response);
  virtual void GerarMsgDadosConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response);
  virtual void TratarRetornoConsultaLoteRps(TNFSeConsultaLoteRpsResponse& Response);

  virtual void PrepararConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);
  virtual void GerarMsgDadosConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response,
                                               TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);
  virtual void TratarRetornoConsultaNFSeporRps(TNFSeConsultaNFSeporRpsResponse& Response);

  virtual void PrepararConsultaNFSe(TNFSeConsultaNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaNFSe(TNFSeConsultaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaNFSe(TNFSeConsultaNFSeResponse& Response);
  virtual void TratarRetornoConsultaNFSe(TNFSeConsultaNFSeResponse& Response);

  virtual void PrepararConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);
  virtual void GerarMsgDadosConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);
  virtual void TratarRetornoConsultaLinkNFSe(TNFSeConsultaLinkNFSeResponse& Response);

  virtual void PrepararCancelaNFSe(TNFSeCancelaNFSeResponse& Response);
  virtual void GerarMsgDadosCancelaNFSe(TNFSeCancelaNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarCancelaNFSe(TNFSeCancelaNFSeResponse& Response);
  virtual void TratarRetornoCancelaNFSe(TNFSeCancelaNFSeResponse& Response);

  virtual void PrepararSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response);
  virtual void GerarMsgDadosSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response);
  virtual void TratarRetornoSubstituiNFSe(TNFSeSubstituiNFSeResponse& Response);

  virtual void PrepararGerarToken(TNFSeGerarTokenResponse& Response);
  virtual void GerarMsgDadosGerarToken(TNFSeGerarTokenResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarGerarToken(TNFSeGerarTokenResponse& Response);
  virtual void TratarRetornoGerarToken(TNFSeGerarTokenResponse& Response);

  virtual void PrepararEnviarEvento(TNFSeEnviarEventoResponse& Response);
  virtual void GerarMsgDadosEnviarEvento(TNFSeEnviarEventoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarEnviarEvento(TNFSeEnviarEventoResponse& Response);
  virtual void TratarRetornoEnviarEvento(TNFSeEnviarEventoResponse& Response);

  virtual void PrepararConsultarEvento(TNFSeConsultarEventoResponse& Response);
  virtual void GerarMsgDadosConsultarEvento(TNFSeConsultarEventoResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarEvento(TNFSeConsultarEventoResponse& Response);
  virtual void TratarRetornoConsultarEvento(TNFSeConsultarEventoResponse& Response);

  virtual void PrepararConsultarDFe(TNFSeConsultarDFeResponse& Response);
  virtual void GerarMsgDadosConsultarDFe(TNFSeConsultarDFeResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarDFe(TNFSeConsultarDFeResponse& Response);
  virtual void TratarRetornoConsultarDFe(TNFSeConsultarDFeResponse& Response);

  virtual void PrepararConsultarParam(TNFSeConsultarParamResponse& Response);
  virtual void GerarMsgDadosConsultarParam(TNFSeConsultarParamResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarParam(TNFSeConsultarParamResponse& Response);
  virtual void TratarRetornoConsultarParam(TNFSeConsultarParamResponse& Response);

  virtual void PrepararConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);
  virtual void GerarMsgDadosConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response, TNFSeParamsResponse& Params);
  virtual void AssinarConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);
  virtual void TratarRetornoConsultarSeqRps(TNFSeConsultarSeqRpsResponse& Response);

  // ---- Helpers for dialects ----
  // The refusal's text of an operation whose messages need a namespace the
  // table does not give (NameSpacesDaTabelaAusentes), which also names the
  // values the operation's envelope would miss; empty when nothing is
  // missing. The operation template asks it; a dialect that exchanges
  // outside the template (a session) asks it before it sends.
  std::string RecusaNameSpacesDaTabela(TMetodo AMetodo);
  // Sets the component's status to idle and raises "Serviço não
  // implementado para este provedor." (the refusal of an operation).
  [[noreturn]] void NaoImplementado();
  // The simple signing step: signs Response.ArquivoEnvio with the names of
  // AElemento when AAssinar is set; a failure adds "X801".
  void AssinarMensagem(TNFSeWebserviceResponse& Response, bool AAssinar, const TDocElement& AElemento);
  // A reply with an HTTP status of 400 or more (a refused request, an
  // expired token): the row "X999" with the status and the reply's readable
  // start, a reply that could not be read; true. False, and nothing added,
  // for any other status.
  static bool RecusaHttp(TNFSeWebserviceResponse& Response);
  // The identifier attribute name the signature refers to.
  std::string IdAttrAssinatura() const;
  // "prefix:" or empty.
  static std::string ComDoisPontos(const std::string& APrefixo);
  // The consult's flag and element by the consult kind (AssinarConsultaNFSe).
  void ElementoDaConsulta(TtpConsulta ATipo, bool& AAssinar, const TDocElement*& AElemento);

  // ---- ABRASF batches (shared by the provider bases) ----
  // The namespace declarations and prefixes of a message element (its own
  // namespace, under ConfigMsgDados.Prefixo when set; the RPS namespace,
  // compared with AComparado's, under PrefixoTS).
  struct TNameSpacesMensagem {
    std::string NameSpace;
    std::string Prefixo;
    std::string Prefixo2;
  };
  TNameSpacesMensagem NameSpacesMensagem(const TDocElement& AElemento, const TDocElement& AComparado);
  // Generates, declares UTF-8, removes line breaks, signs (when asked) and
  // saves a note's RPS; returns the fragment that goes into the message.
  std::string FragmentoRps(TNotaFiscal& ANota, bool AAssinar, const std::string& APrefixo2, const std::string& AIdAttr);
  // The Preparar step of an RPS batch (checks "X111", "X002", "X003",
  // "X005"; the fragments of every note; GerarMsgDadosEmitir with the
  // element of the sending mode) and of a substitution ("X107", "X002",
  // "X003"; the first note's fragment; GerarMsgDadosSubstituiNFSe).
  void PrepararLoteRps(TNFSeEmiteResponse& Response);
  void PrepararSubstituicaoRps(TNFSeSubstituiNFSeResponse& Response);
  // The count of an issue's notes: "X002" without notes, "X003" above the
  // response's maximum (ADocumento: what its text calls them); false when
  // either was added.
  bool ConferirQuantidadeRps(TNFSeEmiteResponse& Response, std::string_view ADocumento = "RPS");
  // Whether the RPS of an issue in AModo are signed: ConfigAssinar.RpsGerarNFSe
  // in the unitary mode, ConfigAssinar.Rps in the batch modes and the test send.
  bool AssinarRpsDoModo(TmodoEnvio AModo);

  std::string FDefaultNameSpaceURI;
  // Kept for dialects that keep the types prefix apart from ConfigMsgDados.
  std::string FPrefixoTS;

 private:
  using TChamadaCliente = std::function<std::string(TVORuNFSeWebservice&, const std::string&, const std::string&)>;
  struct TEtapasOperacao;
  // The operation template (steps 1 to 7).
  void ExecutarOperacao(TEtapasOperacao& E);
  // Sending mode, MaxRps (and MinRps) of an emission response.
  void ResolverModoEnvio(TNFSeEmiteResponse& R, bool AComMinimo);

  TVORuNFSe& FOwner;
  std::string FNomeClasse;
  bool FIniciado = false;
  TConfigGeral FConfigGeral;
  TConfigWebServices FConfigWebServices;
  TConfigMsgDados FConfigMsgDados;
  TConfigAssinar FConfigAssinar;
  TConfigSchemas FConfigSchemas;
  std::map<std::string, std::string> FValoresCaminho;
  // The response whose reply the operation's reading step reads (rows that
  // the loading of a returned note writes); nullptr outside it.
  TNFSeWebserviceResponse* FRespostaEmLeitura = nullptr;
  // The notes of that response's reply as the service sent them, read once
  // for the reply (FNotasComoVieramDe: the response they are of).
  std::unique_ptr<TNotasComoVieram> FNotasComoVieram;
  const TNFSeWebserviceResponse* FNotasComoVieramDe = nullptr;
  // The note of the reply being read that AXml stands for, as sent; empty
  // when there is none.
  std::string NotaComoVeio(const std::string& AXml);
  // The table's values the messages take a namespace from (NameSpaceDaTabela).
  struct TNameSpaceDaTabela {
    bool Homologacao;
    std::string Chave;
    std::vector<TMetodo> Metodos;  // empty: every operation
  };
  std::vector<TNameSpaceDaTabela> FNameSpacesDaTabela;
};

// The method of an emission by its sending mode.
TMetodo MetodoDoModoEnvio(TmodoEnvio AModo);

// Creates a provider of class T for the component and runs its
// configuration. The only way providers are made.
template <class T>
std::shared_ptr<IVORuNFSeProvider> CriarProvedor(dfe::TVORuDFe* AOwner, std::string ANomeClasse) {
  auto provedor = std::make_shared<T>(AOwner);
  provedor->Iniciar(std::move(ANomeClasse));
  return provedor;
}

}  // namespace nfse
