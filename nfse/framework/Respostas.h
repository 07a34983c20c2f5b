#pragma once
// Responses of the NFS-e operations: the outcome, the error and alert rows
// (the framework's own "X" codes or the codes the service returned), the
// summaries of the documents found, the fields of the answer and the texts of
// the request and reply. The component keeps one response per operation in
// TWebServices, clears it before each run, and the provider fills it. Errors
// of a remote service never raise: they become rows.
//
// Also here: the message parameters a preparation step hands to its message
// step, and the one table of the framework's error codes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/ListaObjetos.h"
#include "nfse/framework/Conversao.h"
#include "nfse/framework/ConversaoPadraoNacional.h"
#include "nfse/framework/EntradasOperacao.h"
#include "nfse/framework/NFSe.h"

namespace nfse {

// ---- Framework error codes ---------------------------------------------------------

struct TCodigoErroNFSe {
  std::string_view Codigo;
  std::string_view Descricao;
};

// X001 to X213, X800, X801, X802 and X999 (there is no X114). The texts of
// X003 and X005 are built with the counts (TextoRpsAcimaDoMaximo,
// TextoRpsAbaixoDoMinimo) and those of X800, X801 and X999 end in ": ", the
// message of the failure following them. X802 is an alert: the message went
// without validation because its schema file is missing (the file follows).
extern const std::array<TCodigoErroNFSe, 56> kCodigosErroNFSe;

// The text of a framework code; empty for a code outside the table.
std::string DescricaoCodigoErro(std::string_view codigo);
// ADocumento: what the text calls the documents ("RPS", "DPS").
std::string TextoRpsAcimaDoMaximo(int maximo, int quantidade, std::string_view ADocumento = "RPS");
std::string TextoRpsAbaixoDoMinimo(int minimo, int quantidade);

// Messages the framework raises.
inline constexpr std::string_view kNenhumProvedorSelecionado = "Nenhum provedor selecionado";
inline constexpr std::string_view kServicoNaoImplementado = "Serviço não implementado para este provedor.";
inline constexpr std::string_view kURLProducaoNaoInformada =
    "Não informado a URL de Produção, favor entrar em contato com a Prefeitura ou Provedor.";
inline constexpr std::string_view kURLHomologacaoNaoInformada =
    "Não informado a URL de Homologação, favor entrar em contato com a Prefeitura ou Provedor.";

// ---- Lists -----------------------------------------------------------------------------

// One error or alert row.
struct TNFSeEventoCollectionItem {
  std::string Codigo;
  std::string Descricao;
  std::string Correcao;
};

class TNFSeEventoCollection : public dfe::TListaObjetos<TNFSeEventoCollectionItem> {
 public:
  // A new row with a framework code and its text, `complemento` following
  // the text (the message of a failure for X800, X801 and X999, the missing
  // schema file for X802).
  TNFSeEventoCollectionItem& NovoCodigo(std::string_view codigo, std::string_view complemento = {});
};

// One summary row; a provider fills the fields its reply carries.
struct TNFSeResumoCollectionItem {
  std::string NumeroNota;
  std::string CodigoVerificacao;
  std::string NumeroRps;
  std::string SerieRps;
  std::string Situacao;
  std::string DescSituacao;
  std::string Link;
  std::string Protocolo;
  std::string SerieNota;
  TDateTime Data = 0;
  int64_t NSU = 0;
  std::string ChaveDFe;
  std::string TipoDoc;     // "NFSE" or an event
  std::string TipoEvento;  // event type of a distributed event
  std::string idNota;
  std::string idRps;
  std::string NomeArq;
};
using TNFSeResumoCollection = dfe::TListaObjetos<TNFSeResumoCollectionItem>;

struct TNotasCanceladasCollectionItem {
  std::string NumeroNota;
  std::string CodigoVerficacao;
  std::string InscricaoMunicipalPrestador;
};
using TNotasCanceladasCollection = dfe::TListaObjetos<TNotasCanceladasCollectionItem>;

// ---- Records of the answers -----------------------------------------------------------

// Return of a cancellation.
struct TRetCancelamento {
  std::string NumeroLote;
  std::string Situacao;
  TDateTime DataHora = 0;
  std::string MsgCanc;
  std::string Sucesso;  // a text, not a flag
  std::string Link;
  std::string NumeroNota;
  TPedidoCancelamento Pedido;
  TNotasCanceladasCollection NotasCanceladas;
};

// Cancellation block of a consult by RPS.
struct TNFSeCancelamento {
  TDateTime DataHora = 0;
  std::string Motivo;
  // A date and a reason that is not only blanks.
  bool Cancelada() const;
};

// Parameters of one message under construction.
struct TNFSeParamsResponse {
  std::string Xml;
  std::string TagEnvio;
  std::string Prefixo;
  std::string Prefixo2;
  std::string NameSpace;
  std::string NameSpace2;
  std::string IdAttr;
  std::string Versao;
  std::string Serie;
  std::string Motivo;
  std::string CodigoVerificacao;
  void Clear() { *this = TNFSeParamsResponse(); }
};

// ---- Responses ---------------------------------------------------------------------------

// What came of an operation's request, as the operation itself saw it: never
// read from the error rows, which a service's reply fills as well.
enum class TRespostaServico {
  // The request did not go out: the program refused it (no address, a
  // message it could not build, sign or validate, a certificate it could not
  // use), or the operation did not run.
  NaoEnviada,
  // It went out and no reply that could be read came back: no connection, no
  // answer in time, TLS refused, an HTTP error or a fault in place of the
  // reply, a reply empty or unreadable as a whole.
  SemResposta,
  // A reply was read: its error rows, when it has any, are the service's
  // answer.
  Respondida,
};

class TNFSeWebserviceResponse {
 public:
  virtual ~TNFSeWebserviceResponse() = default;
  // Empties the answer, the rows and the texts of the exchange; keeps
  // DataCanc, CodigoVerificacao and NumNotaSubstituidora.
  virtual void Clear();

  // The service did not answer the last run of the operation (see
  // TRespostaServico::SemResposta).
  bool SemResposta() const { return RespostaServico == TRespostaServico::SemResposta; }
  // The reply could not be read as a whole (empty, not a document, a fault,
  // a reading that failed): the error row of that framework code ("X201"
  // for an empty reply, "X999" followed by the cause), and the service
  // counts as not having answered.
  void RespostaIlegivel(std::string_view codigo, std::string_view complemento = {});

  std::string Situacao;
  std::string DescSituacao;
  std::string NumeroLote;
  bool Sucesso = false;  // set by the provider when no error row was added
  std::string NumeroNota;
  std::string SerieNota;
  TDateTime Data = 0;
  TDateTime DataCanc = 0;
  bool SucessoCanc = false;
  std::string idNota;
  std::string idRps;
  std::string Link;
  std::string Protocolo;
  std::string NumeroRps;
  std::string SerieRps;
  std::string CodigoVerificacao;
  std::string idEvento;
  TtpEvento tpEvento = TtpEvento::teCancelamento;
  int nSeqEvento = 0;
  std::string NumNotaSubstituidora;
  TNFSeEventoCollection Alertas;
  TNFSeEventoCollection Erros;
  TNFSeResumoCollection Resumos;
  std::string HtmlRetorno;      // the "codigo_html" block of the reply
  std::string EnvelopeEnvio;    // the request body as sent
  std::string EnvelopeRetorno;  // the raw reply
  std::string ArquivoEnvio;     // the message to send
  std::string ArquivoRetorno;   // the extracted reply
  int CodigoHttp = 0;           // the HTTP status of the reply; 0 without an exchange
  TRespostaServico RespostaServico = TRespostaServico::NaoEnviada;
  // The address of the service the request went to, without its query
  // (which may carry credentials); empty when none was chosen.
  std::string EnderecoServico;

  // Second names of ArquivoEnvio and ArquivoRetorno.
  const std::string& XmlEnvio() const { return ArquivoEnvio; }
  void SetXmlEnvio(std::string valor) { ArquivoEnvio = std::move(valor); }
  const std::string& XmlRetorno() const { return ArquivoRetorno; }
  void SetXmlRetorno(std::string valor) { ArquivoRetorno = std::move(valor); }
};

// Fields named as fields of the base are fields of their own (the base's
// stay reachable through the base).
class TNFSeEmiteResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  int MaxRps = 0;
  int MinRps = 0;
  TmodoEnvio ModoEnvio = TmodoEnvio::meAutomatico;  // meLoteAssincrono after a clear
  std::string CodigoVerificacao;
  std::string NomeArq;
};

class TNFSeConsultaSituacaoResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
};

class TNFSeConsultaLoteRpsResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaLoteRpsResponse() { TNFSeConsultaLoteRpsResponse::Clear(); }
  void Clear() override;
  std::string CodigoVerificacao;
};

class TNFSeConsultaNFSeporRpsResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string NumeroRps;
  std::string SerieRps;
  std::string TipoRps;
  std::string CodigoVerificacao;
  TNFSeCancelamento Cancelamento;
  std::string CNPJCPFTomador;
};

class TNFSeConsultaNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaNFSeResponse() { TNFSeConsultaNFSeResponse::Clear(); }
  // Also renews the input and sets the method to the NFS-e consult.
  void Clear() override;
  TMetodo Metodo = TMetodo::tmConsultarNFSe;
  TInfConsultaNFSe InfConsultaNFSe;
  // The page of the same consult that the reply says comes next (a number
  // above the page asked); 0 when the reply announces none, or its layout
  // has no paging. Each run of the consult sets it anew.
  int ProximaPagina = 0;
};

class TNFSeConsultaLinkNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeConsultaLinkNFSeResponse() { TNFSeConsultaLinkNFSeResponse::Clear(); }
  void Clear() override;
  TMetodo Metodo = TMetodo::tmConsultarLinkNFSe;
  TInfConsultaLinkNFSe InfConsultaLinkNFSe;
};

class TNFSeCancelaNFSeResponse : public TNFSeWebserviceResponse {
 public:
  TNFSeCancelaNFSeResponse() { TNFSeCancelaNFSeResponse::Clear(); }
  // Also renews the input and the cancellation return.
  void Clear() override;
  std::string CodigoVerificacao;
  TInfCancelamento InfCancelamento;
  TRetCancelamento RetCancelamento;
};

class TNFSeSubstituiNFSeResponse : public TNFSeCancelaNFSeResponse {
 public:
  std::string NumeroRps;
  std::string SerieRps;
  std::string TipoRps;
  std::string CodigoVerificacao;
  std::string PedCanc;
  std::string NumNotaSubstituida;
  std::string NumNotaSubstituidora;
};

class TNFSeGerarTokenResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string Token;
  TDateTime DataExpiracao = 0;
};

class TNFSeAbreSessaoResponse : public TNFSeWebserviceResponse {
 public:
  std::string HashIdent;
};

class TNFSeFechaSessaoResponse : public TNFSeWebserviceResponse {
 public:
  std::string HashIdent;
};

class TNFSeEnviarEventoResponse : public TNFSeWebserviceResponse {
 public:
  // Keeps InfEvento.
  void Clear() override;
  std::string Token;
  TDateTime DataExpiracao = 0;
  TInfEvento InfEvento;
};

class TNFSeConsultarEventoResponse : public TNFSeWebserviceResponse {
 public:
  // tpEvento becomes teNenhum.
  void Clear() override;
  std::string ChaveNFSe;
};

class TNFSeConsultarDFeResponse : public TNFSeWebserviceResponse {
 public:
  // NSU becomes -1.
  void Clear() override;
  int64_t NSU = 0;
  std::string ChaveNFSe;
};

class TNFSeConsultarParamResponse : public TNFSeWebserviceResponse {
 public:
  // tpParamMunic becomes pmConvenio.
  void Clear() override;
  TParamMunic tpParamMunic = TParamMunic::pmAliquota;
  int CodigoMunicipio = 0;
  std::string CodigoServico;
  TDateTime Competencia = 0;
  std::string NumeroBeneficio;
  std::vector<std::string> Parametros;
};

class TNFSeConsultarSeqRpsResponse : public TNFSeWebserviceResponse {
 public:
  void Clear() override;
  std::string CodCid;
  std::string IMPrestador;
  std::string CPFCNPJRemetente;
  int NroUltimoRps = 0;
};

// The component's response holder: one response per operation.
struct TWebServices {
  TNFSeEmiteResponse Gerar;
  TNFSeEmiteResponse Emite;
  TNFSeConsultaSituacaoResponse ConsultaSituacao;
  TNFSeConsultaLoteRpsResponse ConsultaLoteRps;
  TNFSeConsultaNFSeporRpsResponse ConsultaNFSeporRps;
  TNFSeConsultaNFSeResponse ConsultaNFSe;
  TNFSeConsultaLinkNFSeResponse ConsultaLinkNFSe;
  TNFSeCancelaNFSeResponse CancelaNFSe;
  TNFSeSubstituiNFSeResponse SubstituiNFSe;
  TNFSeGerarTokenResponse GerarToken;
  TNFSeEnviarEventoResponse EnviarEvento;
  TNFSeConsultarEventoResponse ConsultarEvento;
  TNFSeConsultarDFeResponse ConsultarDFe;
  TNFSeConsultarParamResponse ConsultarParam;
  TNFSeConsultarSeqRpsResponse ConsultarSeqRps;
};

}  // namespace nfse
