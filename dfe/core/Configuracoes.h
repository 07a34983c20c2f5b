#pragma once
// The configuration tree of a DF-e component: a root TConfiguracoes with five
// sections (general, web services, certificate, files, responsible
// technician). Settings that the component's TDFeSSL also holds are forwarded
// to it as soon as they are set, so the facade always works with the values
// set here. Every section copies itself (Assign) and is kept in INI files
// (GravarIni / LerIni).
//
// The sections are made by the root's factories (CriarGeralConf ...) at the
// root's first use, so the factories a model root overrides are the ones in
// force.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dfe/core/DFeSSLTypes.h"
#include "dfe/core/SenhaEmbaralhada.h"
#include "dfe/core/TimeZoneConf.h"
#include "dfe/core/pcnConversao.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"

namespace dfe {

class TVORuDFe;
class TDFeSSL;
class TConfiguracoes;

// The pattern of the writers' alerts.
inline constexpr std::string_view kFormatoAlertaConfiguracao =
    "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// ---------------------------------------------------------------------------

class TGeralConf {
 public:
  explicit TGeralConf(TConfiguracoes& AOwner);
  virtual ~TGeralConf() = default;
  TGeralConf(const TGeralConf&) = delete;
  TGeralConf& operator=(const TGeralConf&) = delete;

  virtual void Assign(const TGeralConf& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);

  TSSLLib SSLLib() const { return FSSLLib; }
  // Applies the preset of the three libraries, then stores the value.
  void SetSSLLib(TSSLLib value);
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib value);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib value);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib value);

  TpcnTipoEmissao FormaEmissao() const { return FFormaEmissao; }
  void SetFormaEmissao(TpcnTipoEmissao value) { FFormaEmissao = value; }
  int32_t FormaEmissaoCodigo() const;

  // The stored pattern, or the default when it is empty or holds none of the
  // placeholders %TAGNIVEL% %TAG% %ID% %MSG% %DESCRICAO%.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& value) { FFormatoAlerta = value; }

  bool Salvar = true;  // save the message and reply of each exchange
  bool ExibirErroSchema = true;
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  void RecalcularSSLLib();

  TSSLLib FSSLLib = TSSLLib::libNone;
  TSSLCryptLib FSSLCryptLib = TSSLCryptLib::cryNone;
  TSSLHttpLib FSSLHttpLib = TSSLHttpLib::httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = TSSLXmlSignLib::xsNone;
  bool FRecalcularSSLLib = true;
  TpcnTipoEmissao FFormaEmissao = TpcnTipoEmissao::teNormal;
  std::string FFormatoAlerta{kFormatoAlertaConfiguracao};
};

// ---------------------------------------------------------------------------

class TWebServicesConf {
 public:
  explicit TWebServicesConf(TConfiguracoes& AOwner);
  virtual ~TWebServicesConf() = default;
  TWebServicesConf(const TWebServicesConf&) = delete;
  TWebServicesConf& operator=(const TWebServicesConf&) = delete;

  // The bytes of the file named by Arquivos.IniServicos when it exists.
  virtual std::string LerParamsArquivo() const;
  // The embedded table named ResourceName; throws EVORuDFeException when
  // there is none.
  virtual std::string LerParamsRecurso() const;
  virtual void Assign(const TWebServicesConf& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);
  // Params := the lines of LerParamsArquivo, or of LerParamsRecurso when the
  // file gives nothing.
  virtual void LerParams();

  const std::string& UF() const { return FUF; }
  // Only one of the 27 abbreviations, written exactly, is taken; any other
  // value is ignored.
  void SetUF(const std::string& value);
  int32_t UFCodigo() const { return FUFCodigo; }
  TpcnTipoAmbiente Ambiente() const { return FAmbiente; }
  void SetAmbiente(TpcnTipoAmbiente value) { FAmbiente = value; }
  int32_t AmbienteCodigo() const { return FAmbiente == TpcnTipoAmbiente::taProducao ? 1 : 2; }

  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& value);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& value);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& value);
  const std::string& ProxyPass() const { return FProxyPass; }
  void SetProxyPass(const std::string& value);
  int32_t TimeOut() const { return FTimeOut; }
  void SetTimeOut(int32_t value);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool value);
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType value);

  int32_t Tentativas() const { return FTentativas; }
  void SetTentativas(int32_t value) { FTentativas = value > 0 ? value : 5; }
  uint32_t IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(uint32_t value) { FIntervaloTentativas = value > 1000 ? value : 1000; }

  const std::vector<std::string>& Params() const { return FParams; }
  void SetParams(const std::vector<std::string>& value) { FParams = value; }
  const std::string& ResourceName() const { return FResourceName; }
  void SetResourceName(const std::string& value) { FResourceName = value; }

  TTimeZoneConf& TimeZoneConf() { return FTimeZoneConf; }
  const TTimeZoneConf& TimeZoneConf() const { return FTimeZoneConf; }

  bool Visualizar = false;  // show the exchanges' log lines to the user
  uint32_t AguardarConsultaRet = 0;
  bool AjustaAguardaConsultaRet = false;
  bool Salvar = false;  // save the SOAP envelopes of each exchange
  std::string QuebradeLinha = "|";

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  std::string FUF = "SP";
  int32_t FUFCodigo = 35;
  TpcnTipoAmbiente FAmbiente = TpcnTipoAmbiente::taHomologacao;
  std::string FProxyHost, FProxyPort, FProxyUser, FProxyPass;
  int32_t FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  TSSLType FSSLType = TSSLType::LT_TLSv1_2;
  int32_t FTentativas = 5;
  uint32_t FIntervaloTentativas = 1000;
  std::vector<std::string> FParams;
  std::string FResourceName = "VORuServicos";
  TTimeZoneConf FTimeZoneConf;
};

// ---------------------------------------------------------------------------

class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes& AOwner);
  virtual ~TCertificadosConf() = default;
  TCertificadosConf(const TCertificadosConf&) = delete;
  TCertificadosConf& operator=(const TCertificadosConf&) = delete;

  virtual void Assign(const TCertificadosConf& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);

  const std::string& NumeroSerie() const { return FNumeroSerie; }
  // Blanks removed, upper case.
  void SetNumeroSerie(const std::string& value);
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& value);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& value);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& value);
  // The password is kept scrambled; reading gives the plain text back.
  std::string Senha() const;
  void SetSenha(const std::string& value);

  bool VerificarValidade = true;  // refuse to send with an expired certificate

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  std::string FNumeroSerie, FArquivoPFX, FURLPFX, FDadosPFX;
  TSenhaEmbaralhada FSenha;
};

// ---------------------------------------------------------------------------

enum class TTagOrdenacaoPath { opNenhum, opCNPJ, opModelo, opData, opLiteral, opIE };

class TOrdenacaoPathItem {
 public:
  TTagOrdenacaoPath Item = TTagOrdenacaoPath::opNenhum;
  void Assign(const TOrdenacaoPathItem& Source) { Item = Source.Item; }
  std::string DisplayName() const;
};

class TOrdenacaoPath {
 public:
  TOrdenacaoPathItem& Add();
  TOrdenacaoPathItem& GetItem(int Index);
  const TOrdenacaoPathItem& GetItem(int Index) const;
  void SetItem(int Index, const TOrdenacaoPathItem& Value);
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TOrdenacaoPathItem>> FItems;
};

class TDownloadConf {
 public:
  std::string PathDownload;  // empty: PathSalvar, stored at first use
  bool SepararPorNome = false;
  void Assign(const TDownloadConf& Source) { *this = Source; }
};

class TArquivosConf {
 public:
  explicit TArquivosConf(TConfiguracoes& AOwner);
  virtual ~TArquivosConf() = default;
  TArquivosConf(const TArquivosConf&) = delete;
  TArquivosConf& operator=(const TArquivosConf&) = delete;

  virtual void Assign(const TArquivosConf& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);
  // The folder for a saved document: APath (or PathSalvar) followed by the
  // sub-folders of OrdenacaoPath; created when missing.
  virtual std::string GetPath(const std::string& APath, const std::string& ALiteral,
                              const std::string& CNPJ = {}, const std::string& IE = {},
                              platform::TDateTime Data = 0, const std::string& ModeloDescr = {});

  std::string GetPathDownload(const std::string& xNome = {}, const std::string& CNPJ = {},
                              const std::string& IE = {}, platform::TDateTime Data = 0);
  std::string GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome = {},
                                    const std::string& CNPJ = {}, const std::string& IE = {},
                                    platform::TDateTime Data = 0);

  // Trimmed and ending in the path separator. An empty value reads (and
  // stores) the application folder followed by "Docs" / "Schemas" when the
  // root belongs to a component.
  std::string PathSalvar() const;
  void SetPathSalvar(const std::string& value) { FPathSalvar = value; }
  std::string PathSchemas() const;
  void SetPathSchemas(const std::string& value) { FPathSchemas = value; }
  // Empty: the application folder, ResourceName and ".ini".
  std::string IniServicos() const;
  void SetIniServicos(const std::string& value) { FIniServicos = value; }

  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool value);  // off also turns SepararPorDia off
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool value);  // on also turns SepararPorMes on

  TOrdenacaoPath& OrdenacaoPath() { return FOrdenacaoPath; }
  const TOrdenacaoPath& OrdenacaoPath() const { return FOrdenacaoPath; }
  TDownloadConf& DownloadDFe() { return FDownloadDFe; }
  const TDownloadConf& DownloadDFe() const { return FDownloadDFe; }

  bool Salvar = true;
  bool AdicionarLiteral = false;
  bool SepararPorCNPJ = false;
  bool SepararPorIE = false;
  bool SepararPorModelo = false;
  bool SepararPorAno = false;

 protected:
  TConfiguracoes& fpConfiguracoes;

 private:
  std::string PathPadrao(std::string& campo, std::string_view pasta) const;
  std::string BaseDownload(const std::string& xNome);

  mutable std::string FPathSalvar, FPathSchemas, FIniServicos;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
  TOrdenacaoPath FOrdenacaoPath;
  TDownloadConf FDownloadDFe;
};

// ---------------------------------------------------------------------------

class TRespTecConf {
 public:
  explicit TRespTecConf(TConfiguracoes& AOwner);
  virtual ~TRespTecConf() = default;
  TRespTecConf(const TRespTecConf&) = delete;
  TRespTecConf& operator=(const TRespTecConf&) = delete;

  virtual void Assign(const TRespTecConf& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);

  int32_t IdCSRT = 0;
  std::string CSRT;

 protected:
  TConfiguracoes& fpConfiguracoes;
};

// ---------------------------------------------------------------------------

class TConfiguracoes {
 public:
  // AOwner: the component the settings belong to (may be null).
  explicit TConfiguracoes(TVORuDFe* AOwner = nullptr);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  TVORuDFe* Owner() const { return FOwner; }
  // The owner's TDFeSSL, or null without an owner.
  TDFeSSL* SSL() const;

  TGeralConf& Geral();
  TWebServicesConf& WebServices();
  TCertificadosConf& Certificados();
  TArquivosConf& Arquivos();
  TRespTecConf& RespTec();
  const TGeralConf& Geral() const;
  const TWebServicesConf& WebServices() const;
  const TCertificadosConf& Certificados() const;
  const TArquivosConf& Arquivos() const;
  const TRespTecConf& RespTec() const;

  // Section of the model's own settings in INI files ("NFe", "CTe", "NFSe");
  // empty in the base, which then writes none of those keys.
  const std::string& SessaoIni() const { return FSessaoIni; }
  // Key with which passwords are scrambled in INI files.
  std::string ChaveCryptINI;

  virtual void Assign(const TConfiguracoes& Source);
  virtual void GravarIni(platform::TMemIniFile& AIni) const;
  virtual void LerIni(const platform::TMemIniFile& AIni);

 protected:
  virtual std::unique_ptr<TGeralConf> CriarGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CriarWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CriarCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CriarArquivosConf();
  virtual std::unique_ptr<TRespTecConf> CriarRespTecConf();

  std::string FSessaoIni;

 private:
  void CriarSecoes() const;

  TVORuDFe* FOwner;
  mutable std::unique_ptr<TGeralConf> FGeral;
  mutable std::unique_ptr<TWebServicesConf> FWebServices;
  mutable std::unique_ptr<TCertificadosConf> FCertificados;
  mutable std::unique_ptr<TArquivosConf> FArquivos;
  mutable std::unique_ptr<TRespTecConf> FRespTec;
};

}  // namespace dfe
