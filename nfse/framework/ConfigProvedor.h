#pragma once
// The five records that describe one municipal dialect inside its provider
// object: general behaviour (TConfigGeral), versions and addresses of both
// environments (TConfigWebServices), prefixes and element names of each
// message (TConfigMsgDados), which messages are signed (TConfigAssinar) and
// the schema file of each message (TConfigSchemas); and the parameter list of
// a municipality (TVORuNFSeConfigParams). The provider base fills them with
// its defaults and the municipality table, a dialect changes what differs,
// and clients, readers and writers only read them.
//
// Each record is plain data. The per-operation fields are also reachable by
// TMetodo (Endereco, NomeSchema, Elemento), so that code working on "the
// field of this operation" is written once.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/pcnConversao.h"
#include "nfse/framework/Conversao.h"
#include "platform/IniFile.h"

namespace nfse {

// ---- Flag records (the component's general configuration mirrors them) --------

struct TVORuNFSeAutenticacao {
  bool RequerCertificado = false;
  bool RequerLogin = false;
  bool RequerChaveAcesso = false;
  bool RequerChaveAutorizacao = false;
  bool RequerFraseSecreta = false;
};

struct TVORuNFSeServicosDispobilizados {
  bool EnviarLoteAssincrono = false;
  bool EnviarLoteSincrono = false;
  bool EnviarUnitario = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarRps = false;
  bool ConsultarNfse = false;
  bool ConsultarFaixaNfse = false;
  bool ConsultarServicoPrestado = false;
  bool ConsultarServicoTomado = false;
  bool CancelarNfse = false;
  bool SubstituirNfse = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool ConsultarLinkNfse = false;
  bool ConsultarNfseChave = false;
  bool TestarEnvio = false;
};

struct TVORuNFSeParticularidades {
  bool PermiteMaisDeUmServico = false;
  bool PermiteTagOutrasInformacoes = false;
  bool AtendeReformaTributaria = false;
};

// The names the component's configuration gives the same records.
using TAutenticacao = TVORuNFSeAutenticacao;
using TServicosDispobilizados = TVORuNFSeServicosDispobilizados;
using TParticularidades = TVORuNFSeParticularidades;

// ---- Municipality parameters ----------------------------------------------------

// The "Params" text of the municipality table: entries separated by "|", each
// a key, ":" and a value ("ResponseTag:outputXML"); a key with ":" and no
// value is a flag ("Dividir100:"). Queries compare key names without regard
// to letter case; the first entry of a name wins.
class TVORuNFSeConfigParams {
 public:
  const std::string& AsString() const { return FAsString; }
  // A text equal to the current one changes nothing; otherwise the trimmed
  // text is kept and its entries ("key=value") are appended to the list.
  void SetAsString(const std::string& valor);
  // The entries as "key=value" lines.
  const std::vector<std::string>& Entradas() const { return FEntradas; }

  // True when an entry is named AParam (trimmed). An entry written without
  // ":" has no name and is never found.
  bool TemParametro(std::string_view AParam) const;
  // The text after the first "=" of the entry named AParam; empty when absent.
  std::string ValorParametro(std::string_view AParam) const;
  // True when the value of AParam, in lower case, contains AValor in lower
  // case; false for an empty AValor.
  bool ParamTemValor(std::string_view AParam, std::string_view AValor) const;

 private:
  const std::string* Entrada(std::string_view AParam) const;

  std::string FAsString;
  std::vector<std::string> FEntradas;
};

// ---- General record ----------------------------------------------------------------

struct TConfigGeral {
  std::string Identificador;
  std::string QuebradeLinha;
  bool UseCertificateHTTP = false;
  bool UseAuthorizationHeader = false;
  int32_t NumMaxRpsGerar = 0;
  int32_t NumMaxRpsEnviar = 0;
  int32_t NumMinRpsEnviar = 0;
  bool TabServicosExt = false;
  TmodoEnvio ModoEnvio = TmodoEnvio::meAutomatico;
  bool ConsultaSitLote = false;
  bool ConsultaLote = false;
  bool ConsultaNFSe = false;
  bool ConsultaPorFaixa = false;
  bool CancPreencherMotivo = false;
  bool CancPreencherSerieNfse = false;
  bool CancPreencherCodVerificacao = false;
  bool ConsultaPorFaixaPreencherNumNfseFinal = false;
  TVORuNFSeConfigParams Params;
  TnfseProvedor Provedor = TnfseProvedor::proNenhum;
  TVersaoNFSe Versao = TVersaoNFSe::ve100;
  std::string xMunicipio;
  dfe::TpcnTipoAmbiente Ambiente = dfe::TpcnTipoAmbiente::taHomologacao;
  std::string CodIBGE;
  bool DetalharServico = false;
  TLayout Layout = TLayout::loABRASF;
  std::string IniTabServicos;
  TFormatoArq FormatoArqEnvio = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRetorno = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqEnvioSoap = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRetornoSoap = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqRecibo = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqNota = TFormatoArq::tfaXml;
  TFormatoArq FormatoArqEvento = TFormatoArq::tfaXml;
  bool ImprimirLocalPrestServ = false;
  TVORuNFSeAutenticacao Autenticacao;
  TVORuNFSeServicosDispobilizados ServicosDisponibilizados;
  TVORuNFSeParticularidades Particularidades;
  bool ImprimirOptanteSN = false;

  // Params := the "Params" value of the section (empty when absent).
  void LoadParams(const platform::TMemIniFile& AIni, std::string_view ASecao);
};

// ---- Addresses of one environment ------------------------------------------------

struct TWebserviceInfo {
  std::string LinkURL;
  std::string NameSpace;
  std::string XMLNameSpace;
  std::string Recepcionar;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarSituacao;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string ConsultarLinkNFSe;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string TesteEnvio;
  std::string SoapAction;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;

  // The address field of an operation; nullptr for tmGerarLote and tmTodos.
  const std::string* Endereco(TMetodo AMetodo) const;
};

// The table keys of the addresses after "Pro"/"Hom" ("Recepcionar" first)
// and the field each fills.
struct TChaveEndereco {
  std::string_view Chave;
  std::string TWebserviceInfo::*Campo;
};
extern const std::array<TChaveEndereco, 23> kChavesEnderecos;

struct TConfigWebServices {
  std::string VersaoDados;
  std::string VersaoAtrib;
  std::string AtribVerLote;
  TWebserviceInfo Producao;
  TWebserviceInfo Homologacao;

  // Recepcionar from "ProRecepcionar" (empty default), then every other
  // address from "Pro" + its key with the Recepcionar address as default.
  void LoadUrlProducao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadUrlHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadLinkUrlProducao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadLinkUrlHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadNameSpaceProducao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadNameSpaceHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadXMLNameSpaceProducao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadXMLNameSpaceHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadSoapActionProducao(const platform::TMemIniFile& AIni, std::string_view ASecao);
  void LoadSoapActionHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao);
};

// ---- Message elements -----------------------------------------------------------------

struct TDocElement {
  std::string xmlns;
  std::string InfElemento;
  std::string DocElemento;
};

struct TConfigMsgDados {
  std::string Prefixo;
  std::string PrefixoTS;
  std::string DadosCabecalho;
  TDocElement XmlRps;
  TDocElement LoteRps;
  TDocElement LoteRpsSincrono;
  TDocElement ConsultarSituacao;
  TDocElement ConsultarLote;
  TDocElement ConsultarNFSeRps;
  TDocElement ConsultarNFSe;
  TDocElement ConsultarNFSePorChave;
  TDocElement ConsultarNFSePorFaixa;
  TDocElement ConsultarNFSeServicoPrestado;
  TDocElement ConsultarNFSeServicoTomado;
  TDocElement ConsultarLinkNFSe;
  TDocElement CancelarNFSe;
  TDocElement GerarNFSe;
  TDocElement SubstituirNFSe;
  TDocElement AbrirSessao;
  TDocElement FecharSessao;
  TDocElement GerarToken;
  TDocElement EnviarEvento;
  TDocElement ConsultarEvento;
  TDocElement ConsultarDFe;
  TDocElement ConsultarParam;
  TDocElement ConsultarSeqRps;
  bool GerarNSLoteRps = false;
  bool GerarPrestadorLoteRps = false;
  bool UsarNumLoteConsLote = false;

  // The element of an operation's message; nullptr for the kinds without
  // one (tmGerarLote, tmTeste, tmTodos).
  const TDocElement* Elemento(TMetodo AMetodo) const;
  // The twenty-three message elements, in declaration order.
  std::array<TDocElement*, 23> Elementos();
};

// ---- Signing ------------------------------------------------------------------------------

struct TConfigAssinar {
  bool Rps = false;
  bool LoteRps = false;
  bool ConsultarSituacao = false;
  bool ConsultarLote = false;
  bool ConsultarNFSeRps = false;
  bool ConsultarNFSe = false;
  bool ConsultarNFSePorChave = false;
  bool ConsultarNFSePorFaixa = false;
  bool ConsultarNFSeServicoPrestado = false;
  bool ConsultarNFSeServicoTomado = false;
  bool ConsultarLinkNFSe = false;
  bool CancelarNFSe = false;
  bool RpsGerarNFSe = false;
  bool LoteGerarNFSe = false;
  bool RpsSubstituirNFSe = false;
  bool SubstituirNFSe = false;
  bool AbrirSessao = false;
  bool FecharSessao = false;
  bool GerarToken = false;
  bool EnviarEvento = false;
  bool ConsultarEvento = false;
  bool ConsultarDFe = false;
  bool ConsultarParam = false;
  bool ConsultarSeqRps = false;
  bool IncluirURI = false;
  bool AssinaturaAdicional = false;
  TAssinaturas Assinaturas = TAssinaturas::taConfigProvedor;
  std::string IdSignatureValue;
};

// ---- Schemas ------------------------------------------------------------------------------

// The name of a message kind that the dialect does not offer.
inline constexpr std::string_view kSchemaNaoOferecido = "***";

struct TConfigSchemas {
  std::string Recepcionar;
  std::string ConsultarSituacao;
  std::string ConsultarLote;
  std::string ConsultarNFSeRps;
  std::string ConsultarNFSe;
  std::string ConsultarNFSePorChave;
  std::string ConsultarNFSePorFaixa;
  std::string ConsultarNFSeServicoPrestado;
  std::string ConsultarNFSeServicoTomado;
  std::string CancelarNFSe;
  std::string GerarNFSe;
  std::string RecepcionarSincrono;
  std::string SubstituirNFSe;
  std::string AbrirSessao;
  std::string FecharSessao;
  std::string Teste;
  std::string GerarToken;
  std::string EnviarEvento;
  std::string ConsultarEvento;
  std::string ConsultarDFe;
  std::string ConsultarParam;
  std::string ConsultarSeqRps;
  std::string ConsultarLinkNFSe;
  bool Validar = false;

  // The schema name of an operation (Teste for tmGerarLote, tmTeste and tmTodos).
  const std::string& NomeSchema(TMetodo AMetodo) const;
  // The twenty-three names, in declaration order.
  std::array<std::string*, 23> Nomes();
};

}  // namespace nfse
