/*
 * Holds a DFe component's settings in five sections: general, web services, certificates, files
 * and technical responsible. TConfiguracoes creates them together on first access, and each keeps
 * a reference back to it. Setters that affect communication also pass the value to the owner's
 * TDFeSSL, when there is an owner. Each section reads and writes an INI file. Shared keys go in
 * "DFe" and "Proxy", and component keys go in the section named by SessaoIni, skipped when that
 * name is empty. Passwords are stored as Base64 of scrambled text. The files section builds the
 * save folders from ordered levels and creates them before returning.
 */
#include "dfe/core/Configuracoes.h"

#include <filesystem>
#include <system_error>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/ServicosDFe.h"
#include "dfe/core/VORuDFe.h"
#include "platform/AppFolder.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Base64.h"
#include "platform/Text.h"

namespace dfe {

namespace {

// The platform's path separator, used for every folder level built here.
constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);
constexpr std::string_view kSessaoDFe = "DFe";

// The result is trimmed and given a trailing separator; for example, " /d/Docs" becomes
// "/d/Docs/".
std::string ComSeparador(std::string_view caminho) {
  std::string s = platform::Trim(caminho);
  if (s.empty() || s.back() != kSep) s += kSep;
  return s;
}

// The char8_t cast makes the filesystem path read the text as UTF-8. Failure throws
// EVORuException, naming the folder.
void CriarPasta(const std::string& pasta) {
  // The folders of a component's files hold a company's documents: readable
  // by this account alone.
  const std::filesystem::path p(reinterpret_cast<const char8_t*>(pasta.c_str()));
  if (!platform::CriarPastasPrivadas(p)) throw EVORuException("Não foi possível criar a pasta \"" + pasta + "\"");
}

// Only ASCII digits are kept; for example, "12.345/0001-99" gives "12345000199".
std::string Digitos(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// An enumeration read from its ordinal; the current value when the number is
// outside the enumeration.
template <typename E>
E LerEnum(const platform::TMemIniFile& ini, std::string_view secao, std::string_view chave, E atual,
          E ultimo) {
  // An out-of-range value keeps the current one rather than casting it. For example, a stored 99
  // or -1 for SSLCryptLib leaves FSSLCryptLib unchanged.
  const int v = ini.ReadInteger(secao, chave, static_cast<int>(atual));
  return v >= 0 && v <= static_cast<int>(ultimo) ? static_cast<E>(v) : atual;
}

template <typename E>
void GravarEnum(platform::TMemIniFile& ini, std::string_view secao, std::string_view chave, E valor) {
  // The enumeration is stored as its ordinal, which LerEnum reads back.
  ini.WriteInteger(secao, chave, static_cast<int>(valor));
}

// A password in an INI file: Base64 of the text scrambled with the key.
std::string SenhaParaIni(std::string_view senha, std::string_view chave) {
  // Scrambled bytes can be binary, so Base64 keeps them as INI-safe text.
  return platform::EncodeBase64(EmbaralharTexto(senha, chave));
}

std::string SenhaDoIni(std::string_view texto, std::string_view chave) {
  std::string bytes;
  // Text that is not valid Base64 reads as an empty password.
  if (!platform::TryDecodeBase64(texto, bytes)) return {};
  // The same EmbaralharTexto call is used in both directions, so reading back relies on the
  // scramble undoing itself with the same key.
  return EmbaralharTexto(bytes, chave);
}

// A named SSL library choice and the crypt, HTTP and XML signing libraries that make it up.
struct PresetSSL {
  TSSLLib lib;
  TSSLCryptLib crypt;
  TSSLHttpLib http;
  TSSLXmlSignLib xmlSign;
};

// In the order in which a trio is matched back to its preset.
constexpr PresetSSL kPresets[] = {
    {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
    {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
    {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libCapicomPlatformSoap, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpIndy,
     TSSLXmlSignLib::xsMsXmlCapicom},
    {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
};

}  // namespace

// ===========================================================================
// TGeralConf

TGeralConf::TGeralConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TGeralConf::SetSSLCryptLib(TSSLCryptLib value) {
  // The TDFeSSL gets the value before it is stored, so if that call throws, the field and FSSLLib
  // stay as they were.
  if (auto* ssl = fpConfiguracoes.SSL()) ssl->SetSSLCryptLib(value);
  FSSLCryptLib = value;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib value) {
  if (auto* ssl = fpConfiguracoes.SSL()) ssl->SetSSLHttpLib(value);
  FSSLHttpLib = value;
  RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib value) {
  if (auto* ssl = fpConfiguracoes.SSL()) ssl->SetSSLXmlSignLib(value);
  FSSLXmlSignLib = value;
  RecalcularSSLLib();
}

void TGeralConf::RecalcularSSLLib() {
  // The flag is off while SetSSLLib applies a preset. Otherwise, each partial step would report a
  // mixed trio, such as the new crypt with the old HTTP library.
  if (!FRecalcularSSLLib) return;
  for (const auto& p : kPresets) {
    if (p.crypt == FSSLCryptLib && p.http == FSSLHttpLib && p.xmlSign == FSSLXmlSignLib) {
      FSSLLib = p.lib;
      return;
    }
  }
  FSSLLib = TSSLLib::libCustom;
}

void TGeralConf::SetSSLLib(TSSLLib value) {
  // A value with no preset, such as libCustom, changes none of the parts, and only FSSLLib is set.
  // If a part throws, recalculation is turned back on and the parts already applied stay.
  FRecalcularSSLLib = false;
  try {
    for (const auto& p : kPresets) {
      if (p.lib != value) continue;
      SetSSLCryptLib(p.crypt);
      SetSSLHttpLib(p.http);
      SetSSLXmlSignLib(p.xmlSign);
    }
  } catch (...) {
    FRecalcularSSLLib = true;
    throw;
  }
  FRecalcularSSLLib = true;
  FSSLLib = value;
}

int32_t TGeralConf::FormaEmissaoCodigo() const {
  const std::string codigo = TipoEmissaoToTexto(FFormaEmissao);
  // The code is the number written by TipoEmissaoToTexto; an empty text counts as 0.
  return codigo.empty() ? 0 : std::stoi(codigo);
}

std::string TGeralConf::FormatoAlerta() const {
  // A stored format is used only if it holds at least one placeholder. For example, "erro" falls
  // back to kFormatoAlertaConfiguracao.
  for (std::string_view marca : {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"})
    if (FFormatoAlerta.find(marca) != std::string::npos) return FFormatoAlerta;
  return std::string(kFormatoAlertaConfiguracao);
}

void TGeralConf::Assign(const TGeralConf& Source) {
  // The preset is applied first, then the three parts, so a custom trio from Source wins and
  // FSSLLib is recalculated from it.
  SetSSLLib(Source.SSLLib());
  SetSSLCryptLib(Source.SSLCryptLib());
  SetSSLHttpLib(Source.SSLHttpLib());
  SetSSLXmlSignLib(Source.SSLXmlSignLib());
  FFormaEmissao = Source.FFormaEmissao;
  Salvar = Source.Salvar;
  ExibirErroSchema = Source.ExibirErroSchema;
  FFormatoAlerta = Source.FFormatoAlerta;
  RetirarAcentos = Source.RetirarAcentos;
  RetirarEspacos = Source.RetirarEspacos;
  IdentarXML = Source.IdentarXML;
  ValidarDigest = Source.ValidarDigest;
}

void TGeralConf::GravarIni(platform::TMemIniFile& AIni) const {
  // The SSL libraries are shared across components in "DFe"; the rest needs the component's own
  // section.
  GravarEnum(AIni, kSessaoDFe, "SSLCryptLib", FSSLCryptLib);
  GravarEnum(AIni, kSessaoDFe, "SSLHttpLib", FSSLHttpLib);
  GravarEnum(AIni, kSessaoDFe, "SSLXmlSignLib", FSSLXmlSignLib);
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  GravarEnum(AIni, s, "FormaEmissao", FFormaEmissao);
  AIni.WriteBool(s, "SalvarGer", Salvar);
  AIni.WriteBool(s, "ExibirErroSchema", ExibirErroSchema);
  AIni.WriteString(s, "FormatoAlerta", FFormatoAlerta);
  AIni.WriteBool(s, "RetirarAcentos", RetirarAcentos);
  AIni.WriteBool(s, "RetirarEspacos", RetirarEspacos);
  AIni.WriteBool(s, "IdentarXML", IdentarXML);
  AIni.WriteBool(s, "ValidarDigest", ValidarDigest);
}

void TGeralConf::LerIni(const platform::TMemIniFile& AIni) {
  // Each library is read through its setter so the TDFeSSL gets it; the last enumerator of each
  // type bounds the accepted range.
  SetSSLCryptLib(LerEnum(AIni, kSessaoDFe, "SSLCryptLib", FSSLCryptLib, TSSLCryptLib::cryWinCrypt));
  SetSSLHttpLib(LerEnum(AIni, kSessaoDFe, "SSLHttpLib", FSSLHttpLib, TSSLHttpLib::httpIndy));
  SetSSLXmlSignLib(LerEnum(AIni, kSessaoDFe, "SSLXmlSignLib", FSSLXmlSignLib, TSSLXmlSignLib::xsLibXml2));
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  FFormaEmissao = LerEnum(AIni, s, "FormaEmissao", FFormaEmissao, TpcnTipoEmissao::teOffLine);
  Salvar = AIni.ReadBool(s, "SalvarGer", Salvar);
  ExibirErroSchema = AIni.ReadBool(s, "ExibirErroSchema", ExibirErroSchema);
  FFormatoAlerta = AIni.ReadString(s, "FormatoAlerta", FFormatoAlerta);
  RetirarAcentos = AIni.ReadBool(s, "RetirarAcentos", RetirarAcentos);
  RetirarEspacos = AIni.ReadBool(s, "RetirarEspacos", RetirarEspacos);
  IdentarXML = AIni.ReadBool(s, "IdentarXML", IdentarXML);
  ValidarDigest = AIni.ReadBool(s, "ValidarDigest", ValidarDigest);
}

// ===========================================================================
// TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TWebServicesConf::SetUF(const std::string& value) {
  // A UF the table does not know (code below 0) is ignored, and the previous UF and code stay.
  const int codigo = UFToCodigoUF(value);
  if (codigo < 0) return;
  FUF = value;
  FUFCodigo = codigo;
}

// Each forwarding setter stores and forwards only a changed value.
#define DFE_SETTER_SSL(Classe, Prop, Tipo, Campo, Encaminhar)         \
  void Classe::Set##Prop(Tipo value) {                                \
    if (value == Campo) return;                                       \
    Campo = value;                                                    \
    if (auto* ssl = fpConfiguracoes.SSL()) ssl->Encaminhar;           \
  }

// The last argument is the statement run on the TDFeSSL: an assignment for the proxy and timeout
// fields, and a setter call for the PFX fields. Without an owner the value is only stored.
DFE_SETTER_SSL(TWebServicesConf, ProxyHost, const std::string&, FProxyHost, ProxyHost = value)
DFE_SETTER_SSL(TWebServicesConf, ProxyPort, const std::string&, FProxyPort, ProxyPort = value)
DFE_SETTER_SSL(TWebServicesConf, ProxyUser, const std::string&, FProxyUser, ProxyUser = value)
DFE_SETTER_SSL(TWebServicesConf, ProxyPass, const std::string&, FProxyPass, ProxyPass = value)
DFE_SETTER_SSL(TWebServicesConf, TimeOut, int32_t, FTimeOut, TimeOut = value)
DFE_SETTER_SSL(TWebServicesConf, TimeOutPorThread, bool, FTimeOutPorThread, TimeOutPorThread = value)
DFE_SETTER_SSL(TWebServicesConf, SSLType, TSSLType, FSSLType, SSLType = value)
DFE_SETTER_SSL(TCertificadosConf, ArquivoPFX, const std::string&, FArquivoPFX, SetArquivoPFX(value))
DFE_SETTER_SSL(TCertificadosConf, URLPFX, const std::string&, FURLPFX, SetURLPFX(value))
DFE_SETTER_SSL(TCertificadosConf, DadosPFX, const std::string&, FDadosPFX, SetDadosPFX(value))
#undef DFE_SETTER_SSL

std::string TWebServicesConf::LerParamsArquivo() const {
  // Reads the service parameters from the INI file that the files section names.
  return TServicosDFe(FResourceName, fpConfiguracoes.Arquivos().IniServicos()).LerParamsArquivo();
}

std::string TWebServicesConf::LerParamsRecurso() const {
  return TServicosDFe(FResourceName).LerParamsRecurso();
}

void TWebServicesConf::LerParams() {
  // A file that is missing or blank falls back to the embedded resource.
  std::string texto = platform::Trim(LerParamsArquivo());
  if (texto.empty()) texto = LerParamsRecurso();
  // Line endings are normalised before splitting. For example, "a\r\nb\rc\n" gives "a", "b", "c",
  // with the single trailing empty entry dropped.
  texto = platform::ReplaceAll(platform::ReplaceAll(texto, "\r\n", "\n"), "\r", "\n");
  FParams = platform::SplitString(texto, "\n");
  if (!FParams.empty() && FParams.back().empty()) FParams.pop_back();
}

void TWebServicesConf::Assign(const TWebServicesConf& Source) {
  // Setters are used where the value must reach the TDFeSSL; SetUF also ignores an unknown UF from
  // Source.
  SetUF(Source.FUF);
  FAmbiente = Source.FAmbiente;
  Visualizar = Source.Visualizar;
  SetProxyHost(Source.FProxyHost);
  SetProxyPort(Source.FProxyPort);
  SetProxyUser(Source.FProxyUser);
  SetProxyPass(Source.FProxyPass);
  SetTimeOut(Source.FTimeOut);
  SetTimeOutPorThread(Source.FTimeOutPorThread);
  AguardarConsultaRet = Source.AguardarConsultaRet;
  AjustaAguardaConsultaRet = Source.AjustaAguardaConsultaRet;
  SetTentativas(Source.FTentativas);
  SetIntervaloTentativas(Source.FIntervaloTentativas);
  Salvar = Source.Salvar;
  QuebradeLinha = Source.QuebradeLinha;
  SetSSLType(Source.FSSLType);
  FResourceName = Source.FResourceName;
  FParams = Source.FParams;
  FTimeZoneConf.Assign(Source.FTimeZoneConf);
}

void TWebServicesConf::GravarIni(platform::TMemIniFile& AIni) const {
  AIni.WriteString(kSessaoDFe, "UF", FUF);
  GravarEnum(AIni, kSessaoDFe, "TimeZone.Modo", FTimeZoneConf.ModoDeteccao());
  AIni.WriteString(kSessaoDFe, "TimeZone.Str", FTimeZoneConf.TimeZone());

  AIni.WriteString("Proxy", "Servidor", FProxyHost);
  AIni.WriteString("Proxy", "Porta", FProxyPort);
  AIni.WriteString("Proxy", "Usuario", FProxyUser);
  // The proxy password's key is ChaveCryptINI, falling back to the proxy host. LerIni reads the
  // host before the password, so the same key is used.
  const std::string& chave = fpConfiguracoes.ChaveCryptINI.empty() ? FProxyHost : fpConfiguracoes.ChaveCryptINI;
  AIni.WriteString("Proxy", "Senha", SenhaParaIni(FProxyPass, chave));

  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  GravarEnum(AIni, s, "Ambiente", FAmbiente);
  AIni.WriteBool(s, "SalvarWS", Salvar);
  AIni.WriteInteger(s, "Timeout", FTimeOut);
  AIni.WriteBool(s, "TimeoutPorThread", FTimeOutPorThread);
  AIni.WriteBool(s, "Visualizar", Visualizar);
  AIni.WriteBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  AIni.WriteInteger(s, "AguardarConsultaRet", AguardarConsultaRet);
  AIni.WriteInteger(s, "IntervaloTentativas", FIntervaloTentativas);
  AIni.WriteInteger(s, "Tentativas", FTentativas);
  GravarEnum(AIni, s, "SSLType", FSSLType);
  AIni.WriteString(s, "QuebradeLinha", QuebradeLinha);
}

void TWebServicesConf::LerIni(const platform::TMemIniFile& AIni) {
  SetUF(AIni.ReadString(kSessaoDFe, "UF", FUF));
  FTimeZoneConf.SetModoDeteccao(LerEnum(AIni, kSessaoDFe, "TimeZone.Modo", FTimeZoneConf.ModoDeteccao(),
                                        TTimeZoneModoDeteccao::tzManual));
  FTimeZoneConf.SetTimeZone(AIni.ReadString(kSessaoDFe, "TimeZone.Str", FTimeZoneConf.TimeZone()));

  SetProxyHost(AIni.ReadString("Proxy", "Servidor", FProxyHost));
  SetProxyPort(AIni.ReadString("Proxy", "Porta", FProxyPort));
  SetProxyUser(AIni.ReadString("Proxy", "Usuario", FProxyUser));
  // Without a stored password the current one is kept. A value that is not Base64 sets an empty
  // password.
  if (AIni.ValueExists("Proxy", "Senha")) {
    const std::string& chave = fpConfiguracoes.ChaveCryptINI.empty() ? FProxyHost : fpConfiguracoes.ChaveCryptINI;
    SetProxyPass(SenhaDoIni(AIni.ReadString("Proxy", "Senha"), chave));
  }

  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  FAmbiente = LerEnum(AIni, s, "Ambiente", FAmbiente, TpcnTipoAmbiente::taHomologacao);
  Salvar = AIni.ReadBool(s, "SalvarWS", Salvar);
  SetTimeOut(AIni.ReadInteger(s, "Timeout", FTimeOut));
  SetTimeOutPorThread(AIni.ReadBool(s, "TimeoutPorThread", FTimeOutPorThread));
  Visualizar = AIni.ReadBool(s, "Visualizar", Visualizar);
  AjustaAguardaConsultaRet = AIni.ReadBool(s, "AjustaAguardaConsultaRet", AjustaAguardaConsultaRet);
  // Read as 64-bit, then cut to the unsigned 32-bit field.
  AguardarConsultaRet = static_cast<uint32_t>(AIni.ReadInt64(s, "AguardarConsultaRet", AguardarConsultaRet));
  SetIntervaloTentativas(static_cast<uint32_t>(AIni.ReadInt64(s, "IntervaloTentativas", FIntervaloTentativas)));
  SetTentativas(AIni.ReadInteger(s, "Tentativas", FTentativas));
  SetSSLType(LerEnum(AIni, s, "SSLType", FSSLType, TSSLType::LT_SSHv2));
  QuebradeLinha = AIni.ReadString(s, "QuebradeLinha", QuebradeLinha);
}

// ===========================================================================
// TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TCertificadosConf::SetNumeroSerie(const std::string& value) {
  // The comparison uses the raw text while the stored value is normalised. Spaces are removed and
  // letters are upper-cased, so " ab 12 cd " becomes "AB12CD".
  if (value == FNumeroSerie) return;
  std::string v;
  for (char c : value)
    if (c != ' ') v += c;
  FNumeroSerie = platform::Trim(platform::UpperCase(v));
  if (auto* ssl = fpConfiguracoes.SSL()) ssl->SetNumeroSerie(FNumeroSerie);
}

std::string TCertificadosConf::Senha() const { return FSenha.Texto(); }

void TCertificadosConf::SetSenha(const std::string& value) {
  // When FSenha.Definir returns false, nothing is forwarded.
  if (!FSenha.Definir(value)) return;
  if (auto* ssl = fpConfiguracoes.SSL()) ssl->SetSenha(value);
}

void TCertificadosConf::Assign(const TCertificadosConf& Source) {
  // Setters are used so each certificate field reaches the TDFeSSL.
  SetNumeroSerie(Source.FNumeroSerie);
  SetArquivoPFX(Source.FArquivoPFX);
  SetURLPFX(Source.FURLPFX);
  SetDadosPFX(Source.FDadosPFX);
  SetSenha(Source.Senha());
  VerificarValidade = Source.VerificarValidade;
}

void TCertificadosConf::GravarIni(platform::TMemIniFile& AIni) const {
  // Certificate data lives in the shared "DFe" section. The PFX bytes are stored as Base64, and
  // the password is scrambled with ChaveCryptINI.
  AIni.WriteString(kSessaoDFe, "URLPFX", FURLPFX);
  AIni.WriteString(kSessaoDFe, "ArquivoPFX", FArquivoPFX);
  AIni.WriteString(kSessaoDFe, "DadosPFX", platform::EncodeBase64(FDadosPFX));
  AIni.WriteString(kSessaoDFe, "Senha", SenhaParaIni(Senha(), fpConfiguracoes.ChaveCryptINI));
  AIni.WriteString(kSessaoDFe, "NumeroSerie", FNumeroSerie);
  AIni.WriteBool(kSessaoDFe, "VerificarValidade", VerificarValidade);
}

void TCertificadosConf::LerIni(const platform::TMemIniFile& AIni) {
  SetURLPFX(AIni.ReadString(kSessaoDFe, "URLPFX", FURLPFX));
  SetArquivoPFX(AIni.ReadString(kSessaoDFe, "ArquivoPFX", FArquivoPFX));
  // DadosPFX that fails to decode leaves the current data.
  if (AIni.ValueExists(kSessaoDFe, "DadosPFX")) {
    std::string dados;
    if (platform::TryDecodeBase64(AIni.ReadString(kSessaoDFe, "DadosPFX"), dados)) SetDadosPFX(dados);
  }
  if (AIni.ValueExists(kSessaoDFe, "Senha"))
    SetSenha(SenhaDoIni(AIni.ReadString(kSessaoDFe, "Senha"), fpConfiguracoes.ChaveCryptINI));
  // The serial number goes through SetNumeroSerie, so the text read is normalised before it is
  // stored.
  SetNumeroSerie(AIni.ReadString(kSessaoDFe, "NumeroSerie", FNumeroSerie));
  VerificarValidade = AIni.ReadBool(kSessaoDFe, "VerificarValidade", VerificarValidade);
}

// ===========================================================================
// Ordering of the save sub-folders

std::string TOrdenacaoPathItem::DisplayName() const {
  // The label of each ordering tag; a value outside the enumeration yields an empty text.
  switch (Item) {
    case TTagOrdenacaoPath::opNenhum: return "(nenhum)";
    case TTagOrdenacaoPath::opCNPJ: return "CNPJ";
    case TTagOrdenacaoPath::opModelo: return "Modelo";
    case TTagOrdenacaoPath::opData: return "Data";
    case TTagOrdenacaoPath::opLiteral: return "Literal";
    case TTagOrdenacaoPath::opIE: return "IE";
  }
  return {};
}

TOrdenacaoPathItem& TOrdenacaoPath::Add() {
  // Items are held by unique_ptr, so the reference returned stays valid as the vector grows.
  FItems.push_back(std::make_unique<TOrdenacaoPathItem>());
  return *FItems.back();
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned index.
TOrdenacaoPathItem& TOrdenacaoPath::GetItem(int Index) { return *FItems.at(static_cast<std::size_t>(Index)); }

const TOrdenacaoPathItem& TOrdenacaoPath::GetItem(int Index) const {
  return *FItems.at(static_cast<std::size_t>(Index));
}

// Copies Value into the existing item rather than replacing it.
void TOrdenacaoPath::SetItem(int Index, const TOrdenacaoPathItem& Value) { GetItem(Index).Assign(Value); }

// ===========================================================================
// TArquivosConf

TArquivosConf::TArquivosConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

std::string TArquivosConf::PathPadrao(std::string& campo, std::string_view pasta) const {
  // An empty field with an owner is filled once with the application folder text followed by
  // pasta. Without an owner it stays empty and the result is an empty text. A non-empty result
  // always ends in a separator.
  if (platform::Trim(campo).empty() && fpConfiguracoes.Owner() != nullptr)
    campo = platform::AppFolderText() + std::string(pasta);
  if (platform::Trim(campo).empty()) return {};
  campo = ComSeparador(campo);
  return campo;
}

std::string TArquivosConf::PathSalvar() const { return PathPadrao(FPathSalvar, "Docs"); }

std::string TArquivosConf::PathSchemas() const { return PathPadrao(FPathSchemas, "Schemas"); }

std::string TArquivosConf::IniServicos() const {
  // The default name comes from the web services resource name and is cached in the field on first
  // use.
  if (FIniServicos.empty() && fpConfiguracoes.Owner() != nullptr)
    FIniServicos = TServicosDFe::IniServicosPadrao(fpConfiguracoes.WebServices().ResourceName());
  return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool value) {
  // Turning months off also turns days off, which keeps the rule that days imply months.
  FSepararPorMes = value;
  if (!value) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool value) {
  // Turning days on forces months on.
  FSepararPorDia = value;
  if (value) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ,
                                   const std::string& IE, platform::TDateTime Data,
                                   const std::string& ModeloDescr) {
  std::string dir = APath.empty() ? PathSalvar() : APath;

  // The order is built from the flags only while the list is empty. Once built, later flag changes
  // do not alter it.
  if (FOrdenacaoPath.Count() == 0) {
    if (SepararPorCNPJ) FOrdenacaoPath.Add().Item = TTagOrdenacaoPath::opCNPJ;
    if (SepararPorIE) FOrdenacaoPath.Add().Item = TTagOrdenacaoPath::opIE;
    if (SepararPorModelo) FOrdenacaoPath.Add().Item = TTagOrdenacaoPath::opModelo;
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) FOrdenacaoPath.Add().Item = TTagOrdenacaoPath::opData;
    if (AdicionarLiteral) FOrdenacaoPath.Add().Item = TTagOrdenacaoPath::opLiteral;
  }

  // Adds one folder level, adding a separator first when needed; an empty part adds only the
  // separator.
  auto nivel = [&dir](std::string_view parte) {
    if (dir.empty() || dir.back() != kSep) dir += kSep;
    dir += parte;
  };

  for (int i = 0; i < FOrdenacaoPath.Count(); ++i) {
    switch (FOrdenacaoPath.GetItem(i).Item) {
      case TTagOrdenacaoPath::opCNPJ: {
        // Without a CNPJ the certificate's CNPJ is tried. If both are empty, the level is skipped.
        std::string doc = Digitos(CNPJ);
        if (doc.empty())
          if (auto* ssl = fpConfiguracoes.SSL()) doc = Digitos(ssl->CertCNPJ());
        if (!doc.empty()) nivel(doc);
        break;
      }
      case TTagOrdenacaoPath::opModelo: {
        std::string modelo = ModeloDescr;
        if (modelo.empty() && fpConfiguracoes.Owner() != nullptr) modelo = fpConfiguracoes.Owner()->GetNomeModeloDFe();
        nivel(modelo);
        break;
      }
      case TTagOrdenacaoPath::opData: {
        // A zero date means the current time. With a year level, months are "mm" under "yyyy";
        // without it there is one "yyyymm" level, and "dd" follows only when months are on.
        const platform::TDateTime d = Data == 0 ? platform::Now() : Data;
        if (SepararPorAno) nivel(platform::FormatDateTime("yyyy", d));
        if (FSepararPorMes) {
          nivel(platform::FormatDateTime(SepararPorAno ? "mm" : "yyyymm", d));
          if (FSepararPorDia) nivel(platform::FormatDateTime("dd", d));
        }
        break;
      }
      case TTagOrdenacaoPath::opLiteral:
        // The literal is skipped when the folder already ends with it, for example a download path
        // whose last level is "Down".
        if (!ALiteral.empty() && !platform::EndsText(ALiteral, dir)) nivel(ALiteral);
        break;
      case TTagOrdenacaoPath::opIE: {
        const std::string ie = Digitos(IE);
        if (!ie.empty()) nivel(ie);
        break;
      }
      case TTagOrdenacaoPath::opNenhum:
        break;
    }
  }
  // The whole chain is created on every call, private to this account.
  CriarPasta(dir);
  return dir;
}

std::string TArquivosConf::BaseDownload(const std::string& xNome) {
  // The download root defaults to PathSalvar on first use and stays stored.
  if (FDownloadDFe.PathDownload.empty()) FDownloadDFe.PathDownload = PathSalvar();
  std::string nome;
  // Only ASCII letters and digits of the name are kept; for example, "Empresa Ltda." gives
  // "EmpresaLtda".
  for (char c : xNome)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) nome += c;
  // The test is on the original name, so a name with no kept characters gives the root plus a
  // separator.
  if (FDownloadDFe.SepararPorNome && !xNome.empty()) {
    std::string base = FDownloadDFe.PathDownload;
    if (base.empty() || base.back() != kSep) base += kSep;
    return base + nome;
  }
  return FDownloadDFe.PathDownload;
}

std::string TArquivosConf::GetPathDownload(const std::string& xNome, const std::string& CNPJ, const std::string& IE,
                                           platform::TDateTime Data) {
  return GetPath(BaseDownload(xNome), "Down", CNPJ, IE, Data, {});
}

std::string TArquivosConf::GetPathDownloadEvento(TpcnTpEvento tipoEvento, const std::string& xNome,
                                                 const std::string& CNPJ, const std::string& IE,
                                                 platform::TDateTime Data) {
  // The event name is one more level after the literal "Evento", and that level is created
  // separately.
  std::string dir = GetPath(BaseDownload(xNome), "Evento", CNPJ, IE, Data, {});
  if (AdicionarLiteral) {
    if (dir.empty() || dir.back() != kSep) dir += kSep;
    dir += TpEventoToNome(tipoEvento);
  }
  CriarPasta(dir);
  return dir;
}

void TArquivosConf::Assign(const TArquivosConf& Source) {
  // The getters resolve Source's default paths, storing them in Source as well, so the copy holds
  // concrete folders.
  FPathSalvar = Source.PathSalvar();
  FPathSchemas = Source.PathSchemas();
  FIniServicos = Source.IniServicos();
  Salvar = Source.Salvar;
  AdicionarLiteral = Source.AdicionarLiteral;
  SepararPorCNPJ = Source.SepararPorCNPJ;
  SepararPorIE = Source.SepararPorIE;
  SepararPorModelo = Source.SepararPorModelo;
  SepararPorAno = Source.SepararPorAno;
  FSepararPorMes = Source.FSepararPorMes;
  FSepararPorDia = Source.FSepararPorDia;
  FDownloadDFe.Assign(Source.FDownloadDFe);
  // The ordering is replaced item by item, so this object owns its own copies.
  FOrdenacaoPath.Clear();
  for (int i = 0; i < Source.FOrdenacaoPath.Count(); ++i) FOrdenacaoPath.Add().Assign(Source.FOrdenacaoPath.GetItem(i));
}

void TArquivosConf::GravarIni(platform::TMemIniFile& AIni) const {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  // The resolved paths are written, so a default folder is saved as a concrete path.
  AIni.WriteString(s, "PathSalvar", PathSalvar());
  AIni.WriteString(s, "PathSchemas", PathSchemas());
  AIni.WriteString(s, "IniServicos", IniServicos());
  AIni.WriteBool(s, "SalvarArq", Salvar);
  AIni.WriteBool(s, "AdicionarLiteral", AdicionarLiteral);
  AIni.WriteBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  AIni.WriteBool(s, "SepararPorIE", SepararPorIE);
  AIni.WriteBool(s, "SepararPorModelo", SepararPorModelo);
  AIni.WriteBool(s, "SepararPorAno", SepararPorAno);
  AIni.WriteBool(s, "SepararPorMes", FSepararPorMes);
  AIni.WriteBool(s, "SepararPorDia", FSepararPorDia);
  AIni.WriteString(s, "Download.PathDownload", FDownloadDFe.PathDownload);
  AIni.WriteBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

void TArquivosConf::LerIni(const platform::TMemIniFile& AIni) {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  FPathSalvar = AIni.ReadString(s, "PathSalvar", FPathSalvar);
  FPathSchemas = AIni.ReadString(s, "PathSchemas", FPathSchemas);
  FIniServicos = AIni.ReadString(s, "IniServicos", FIniServicos);
  Salvar = AIni.ReadBool(s, "SalvarArq", Salvar);
  AdicionarLiteral = AIni.ReadBool(s, "AdicionarLiteral", AdicionarLiteral);
  SepararPorCNPJ = AIni.ReadBool(s, "SepararPorCNPJ", SepararPorCNPJ);
  SepararPorIE = AIni.ReadBool(s, "SepararPorIE", SepararPorIE);
  SepararPorModelo = AIni.ReadBool(s, "SepararPorModelo", SepararPorModelo);
  SepararPorAno = AIni.ReadBool(s, "SepararPorAno", SepararPorAno);
  // The setters keep days implying months: months read as false clear days, and days read as true
  // force months back on.
  SetSepararPorMes(AIni.ReadBool(s, "SepararPorMes", FSepararPorMes));
  SetSepararPorDia(AIni.ReadBool(s, "SepararPorDia", FSepararPorDia));
  FDownloadDFe.PathDownload = AIni.ReadString(s, "Download.PathDownload", FDownloadDFe.PathDownload);
  FDownloadDFe.SepararPorNome = AIni.ReadBool(s, "Download.SepararPorNome", FDownloadDFe.SepararPorNome);
}

// ===========================================================================
// TRespTecConf

TRespTecConf::TRespTecConf(TConfiguracoes& AOwner) : fpConfiguracoes(AOwner) {}

void TRespTecConf::Assign(const TRespTecConf& Source) {
  IdCSRT = Source.IdCSRT;
  CSRT = Source.CSRT;
}

void TRespTecConf::GravarIni(platform::TMemIniFile& AIni) const {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  AIni.WriteInteger(s, "IdCSRT", IdCSRT);
  AIni.WriteString(s, "CSRT", CSRT);
}

void TRespTecConf::LerIni(const platform::TMemIniFile& AIni) {
  const std::string& s = fpConfiguracoes.SessaoIni();
  if (s.empty()) return;
  // Like the other component keys, read only when the component has its own section.
  IdCSRT = AIni.ReadInteger(s, "IdCSRT", IdCSRT);
  CSRT = AIni.ReadString(s, "CSRT", CSRT);
}

// ===========================================================================
// TConfiguracoes

TConfiguracoes::TConfiguracoes(TVORuDFe* AOwner) : FOwner(AOwner) {}

TConfiguracoes::~TConfiguracoes() = default;

// Null without an owner; every forwarding setter checks for it.
TDFeSSL* TConfiguracoes::SSL() const { return FOwner ? &FOwner->SSL() : nullptr; }

std::unique_ptr<TGeralConf> TConfiguracoes::CriarGeralConf() { return std::make_unique<TGeralConf>(*this); }
std::unique_ptr<TWebServicesConf> TConfiguracoes::CriarWebServicesConf() {
  return std::make_unique<TWebServicesConf>(*this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CriarCertificadosConf() {
  return std::make_unique<TCertificadosConf>(*this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CriarArquivosConf() { return std::make_unique<TArquivosConf>(*this); }
std::unique_ptr<TRespTecConf> TConfiguracoes::CriarRespTecConf() { return std::make_unique<TRespTecConf>(*this); }

void TConfiguracoes::CriarSecoes() const {
  // FGeral alone guards the lazy creation because all five sections are made together. The
  // const_cast lets const accessors create them on first use.
  if (FGeral) return;
  auto* self = const_cast<TConfiguracoes*>(this);
  FGeral = self->CriarGeralConf();
  FWebServices = self->CriarWebServicesConf();
  FCertificados = self->CriarCertificadosConf();
  FArquivos = self->CriarArquivosConf();
  FRespTec = self->CriarRespTecConf();
}

// The comma operator creates the sections, then yields the one asked for.
TGeralConf& TConfiguracoes::Geral() { return CriarSecoes(), *FGeral; }
TWebServicesConf& TConfiguracoes::WebServices() { return CriarSecoes(), *FWebServices; }
TCertificadosConf& TConfiguracoes::Certificados() { return CriarSecoes(), *FCertificados; }
TArquivosConf& TConfiguracoes::Arquivos() { return CriarSecoes(), *FArquivos; }
TRespTecConf& TConfiguracoes::RespTec() { return CriarSecoes(), *FRespTec; }
const TGeralConf& TConfiguracoes::Geral() const { return CriarSecoes(), *FGeral; }
const TWebServicesConf& TConfiguracoes::WebServices() const { return CriarSecoes(), *FWebServices; }
const TCertificadosConf& TConfiguracoes::Certificados() const { return CriarSecoes(), *FCertificados; }
const TArquivosConf& TConfiguracoes::Arquivos() const { return CriarSecoes(), *FArquivos; }
const TRespTecConf& TConfiguracoes::RespTec() const { return CriarSecoes(), *FRespTec; }

void TConfiguracoes::Assign(const TConfiguracoes& Source) {
  ChaveCryptINI = Source.ChaveCryptINI;
  // Sections are copied through their own Assign, so forwarding setters reach this owner's
  // TDFeSSL.
  Geral().Assign(Source.Geral());
  WebServices().Assign(Source.WebServices());
  Certificados().Assign(Source.Certificados());
  Arquivos().Assign(Source.Arquivos());
  RespTec().Assign(Source.RespTec());
}

void TConfiguracoes::GravarIni(platform::TMemIniFile& AIni) const {
  // The sections write in a fixed order into the same INI object.
  Geral().GravarIni(AIni);
  WebServices().GravarIni(AIni);
  Certificados().GravarIni(AIni);
  Arquivos().GravarIni(AIni);
  RespTec().GravarIni(AIni);
}

void TConfiguracoes::LerIni(const platform::TMemIniFile& AIni) {
  // General settings are read first, then the other sections, each with its own rules for missing
  // or out-of-range values.
  Geral().LerIni(AIni);
  WebServices().LerIni(AIni);
  Certificados().LerIni(AIni);
  Arquivos().LerIni(AIni);
  RespTec().LerIni(AIni);
}

}  // namespace dfe
