/*
 * Reads a provider's configuration from an INI file and maps each operation to its settings.
 * TVORuNFSeConfigParams turns a "|"-separated Params text into name=value entries, which lookups
 * later search by name without regard to case. Web service addresses are read for each environment
 * under keys prefixed "Pro" or "Hom", and every address falls back to the Recepcionar one. Three
 * switches map a TMetodo to the address, message element and schema name of that operation. Two
 * arrays list the element and schema fields so callers can visit them all.
 */
#include "nfse/framework/ConfigProvedor.h"

#include "platform/Text.h"

namespace nfse {

// ---- TVORuNFSeConfigParams ------------------------------------------------------------

void TVORuNFSeConfigParams::SetAsString(const std::string& valor) {
  // The incoming text is compared untrimmed with the stored trimmed text, so "x" after "x" is
  // skipped but " x" after "x" is parsed again.
  if (valor == FAsString) return;
  FAsString = platform::Trim(valor);
  // An empty or all-blank text adds no entries.
  if (FAsString.empty()) return;
  // Only the first ":" of an entry separates its name from its value: a
  // value may hold one of its own (an address "http://...").
  for (auto& entrada : platform::SplitString(FAsString, "|")) {
    if (const std::size_t p = entrada.find(':'); p != std::string::npos) entrada[p] = '=';
    FEntradas.push_back(std::move(entrada));
  }
}

const std::string* TVORuNFSeConfigParams::Entrada(std::string_view AParam) const {
  // The name part of each entry is the text before its first "=", compared with the trimmed name
  // without regard to case. The first match wins, so a later entry with the same name is never
  // seen.
  const std::string nome = platform::Trim(AParam);
  for (const auto& e : FEntradas) {
    const std::size_t igual = e.find('=');
    if (igual != std::string::npos && platform::SameText(std::string_view(e).substr(0, igual), nome)) return &e;
  }
  return nullptr;
}

// Separates a parameter that is present with an empty value from a missing one; ValorParametro
// gives empty text for both.
bool TVORuNFSeConfigParams::TemParametro(std::string_view AParam) const { return Entrada(AParam) != nullptr; }

std::string TVORuNFSeConfigParams::ValorParametro(std::string_view AParam) const {
  const std::string* e = Entrada(AParam);
  return e ? e->substr(e->find('=') + 1) : std::string();
}

bool TVORuNFSeConfigParams::ParamTemValor(std::string_view AParam, std::string_view AValor) const {
  // A substring test, not equality: a value "SimplesNacional" matches "nacional". An empty AValor
  // is never found.
  if (AValor.empty()) return false;
  return platform::LowerCase(ValorParametro(AParam)).find(platform::LowerCase(AValor)) != std::string::npos;
}

void TConfigGeral::LoadParams(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  // A missing Params key reads as "", which adds no entries.
  Params.SetAsString(AIni.ReadString(ASecao, "Params", ""));
}

// ---- TWebserviceInfo and TConfigWebServices ---------------------------------------------------

const std::array<TChaveEndereco, 23> kChavesEnderecos{{
    {"Recepcionar", &TWebserviceInfo::Recepcionar},
    {"ConsultarSituacao", &TWebserviceInfo::ConsultarSituacao},
    {"ConsultarLote", &TWebserviceInfo::ConsultarLote},
    {"ConsultarNFSeRps", &TWebserviceInfo::ConsultarNFSeRps},
    {"ConsultarNFSe", &TWebserviceInfo::ConsultarNFSe},
    {"ConsultarLinkNFSe", &TWebserviceInfo::ConsultarLinkNFSe},
    {"CancelarNFSe", &TWebserviceInfo::CancelarNFSe},
    {"GerarNFSe", &TWebserviceInfo::GerarNFSe},
    {"RecepcionarSincrono", &TWebserviceInfo::RecepcionarSincrono},
    {"SubstituirNFSe", &TWebserviceInfo::SubstituirNFSe},
    {"AbrirSessao", &TWebserviceInfo::AbrirSessao},
    {"FecharSessao", &TWebserviceInfo::FecharSessao},
    {"GerarToken", &TWebserviceInfo::GerarToken},
    {"EnviarEvento", &TWebserviceInfo::EnviarEvento},
    {"ConsultarEvento", &TWebserviceInfo::ConsultarEvento},
    {"ConsultarDFe", &TWebserviceInfo::ConsultarDFe},
    {"ConsultarParam", &TWebserviceInfo::ConsultarParam},
    {"ConsultarNFSePorChave", &TWebserviceInfo::ConsultarNFSePorChave},
    {"ConsultarNFSePorFaixa", &TWebserviceInfo::ConsultarNFSePorFaixa},
    {"ConsultarNFSeServicoPrestado", &TWebserviceInfo::ConsultarNFSeServicoPrestado},
    {"ConsultarNFSeServicoTomado", &TWebserviceInfo::ConsultarNFSeServicoTomado},
    {"TesteEnvio", &TWebserviceInfo::TesteEnvio},
    {"ConsultarSeqRps", &TWebserviceInfo::ConsultarSeqRps},
}};

// tmTeste maps to TesteEnvio; tmGerarLote and tmTodos have no address and give nullptr, as does
// any value outside the listed cases.
const std::string* TWebserviceInfo::Endereco(TMetodo AMetodo) const {
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return &Recepcionar;
    case TMetodo::tmConsultarSituacao: return &ConsultarSituacao;
    case TMetodo::tmConsultarLote: return &ConsultarLote;
    case TMetodo::tmConsultarNFSePorRps: return &ConsultarNFSeRps;
    case TMetodo::tmConsultarNFSe: return &ConsultarNFSe;
    case TMetodo::tmConsultarNFSePorFaixa: return &ConsultarNFSePorFaixa;
    case TMetodo::tmConsultarNFSeServicoPrestado: return &ConsultarNFSeServicoPrestado;
    case TMetodo::tmConsultarNFSeServicoTomado: return &ConsultarNFSeServicoTomado;
    case TMetodo::tmCancelarNFSe: return &CancelarNFSe;
    case TMetodo::tmGerar: return &GerarNFSe;
    case TMetodo::tmRecepcionarSincrono: return &RecepcionarSincrono;
    case TMetodo::tmSubstituirNFSe: return &SubstituirNFSe;
    case TMetodo::tmAbrirSessao: return &AbrirSessao;
    case TMetodo::tmFecharSessao: return &FecharSessao;
    case TMetodo::tmTeste: return &TesteEnvio;
    case TMetodo::tmGerarToken: return &GerarToken;
    case TMetodo::tmEnviarEvento: return &EnviarEvento;
    case TMetodo::tmConsultarEvento: return &ConsultarEvento;
    case TMetodo::tmConsultarDFe: return &ConsultarDFe;
    case TMetodo::tmConsultarParam: return &ConsultarParam;
    case TMetodo::tmConsultarSeqRps: return &ConsultarSeqRps;
    case TMetodo::tmConsultarLinkNFSe: return &ConsultarLinkNFSe;
    case TMetodo::tmConsultarNFSePorChave: return &ConsultarNFSePorChave;
    case TMetodo::tmGerarLote:
    case TMetodo::tmTodos: break;
  }
  return nullptr;
}

namespace {

// Recepcionar is read first with "" as default; each of the other 22 keys then defaults to it. For
// example, with only "ProRecepcionar=a" set, every production address is "a".
void LoadUrl(TWebserviceInfo& info, const platform::TMemIniFile& ini, std::string_view secao,
             std::string_view ambiente) {
  const std::string prefixo(ambiente);
  info.Recepcionar = ini.ReadString(secao, prefixo + "Recepcionar", "");
  // Starts at 1 because entry 0 of kChavesEnderecos is Recepcionar, already read; this depends on
  // that entry staying first.
  for (std::size_t i = 1; i < kChavesEnderecos.size(); ++i)
    info.*kChavesEnderecos[i].Campo =
        ini.ReadString(secao, prefixo + std::string(kChavesEnderecos[i].Chave), info.Recepcionar);
}

}  // namespace

void TConfigWebServices::LoadUrlProducao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  LoadUrl(Producao, AIni, ASecao, "Pro");
}
void TConfigWebServices::LoadUrlHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  LoadUrl(Homologacao, AIni, ASecao, "Hom");
}
void TConfigWebServices::LoadLinkUrlProducao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  // The link, namespace, XML namespace and SOAP action keys have no fallback; each is empty when
  // absent.
  Producao.LinkURL = AIni.ReadString(ASecao, "ProLinkURL", "");
}
void TConfigWebServices::LoadLinkUrlHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Homologacao.LinkURL = AIni.ReadString(ASecao, "HomLinkURL", "");
}
void TConfigWebServices::LoadNameSpaceProducao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Producao.NameSpace = AIni.ReadString(ASecao, "ProNameSpace", "");
}
void TConfigWebServices::LoadNameSpaceHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Homologacao.NameSpace = AIni.ReadString(ASecao, "HomNameSpace", "");
}
void TConfigWebServices::LoadXMLNameSpaceProducao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Producao.XMLNameSpace = AIni.ReadString(ASecao, "ProXMLNameSpace", "");
}
void TConfigWebServices::LoadXMLNameSpaceHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Homologacao.XMLNameSpace = AIni.ReadString(ASecao, "HomXMLNameSpace", "");
}
void TConfigWebServices::LoadSoapActionProducao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Producao.SoapAction = AIni.ReadString(ASecao, "ProSoapAction", "");
}
void TConfigWebServices::LoadSoapActionHomologacao(const platform::TMemIniFile& AIni, std::string_view ASecao) {
  Homologacao.SoapAction = AIni.ReadString(ASecao, "HomSoapAction", "");
}

// ---- TConfigMsgDados ------------------------------------------------------------------------

const TDocElement* TConfigMsgDados::Elemento(TMetodo AMetodo) const {
  // tmRecepcionar maps to LoteRps and tmRecepcionarSincrono to LoteRpsSincrono. Unlike Endereco,
  // tmTeste has no element here and gives nullptr.
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return &LoteRps;
    case TMetodo::tmConsultarSituacao: return &ConsultarSituacao;
    case TMetodo::tmConsultarLote: return &ConsultarLote;
    case TMetodo::tmConsultarNFSePorRps: return &ConsultarNFSeRps;
    case TMetodo::tmConsultarNFSe: return &ConsultarNFSe;
    case TMetodo::tmConsultarNFSePorFaixa: return &ConsultarNFSePorFaixa;
    case TMetodo::tmConsultarNFSeServicoPrestado: return &ConsultarNFSeServicoPrestado;
    case TMetodo::tmConsultarNFSeServicoTomado: return &ConsultarNFSeServicoTomado;
    case TMetodo::tmCancelarNFSe: return &CancelarNFSe;
    case TMetodo::tmGerar: return &GerarNFSe;
    case TMetodo::tmRecepcionarSincrono: return &LoteRpsSincrono;
    case TMetodo::tmSubstituirNFSe: return &SubstituirNFSe;
    case TMetodo::tmAbrirSessao: return &AbrirSessao;
    case TMetodo::tmFecharSessao: return &FecharSessao;
    case TMetodo::tmGerarToken: return &GerarToken;
    case TMetodo::tmEnviarEvento: return &EnviarEvento;
    case TMetodo::tmConsultarEvento: return &ConsultarEvento;
    case TMetodo::tmConsultarDFe: return &ConsultarDFe;
    case TMetodo::tmConsultarParam: return &ConsultarParam;
    case TMetodo::tmConsultarSeqRps: return &ConsultarSeqRps;
    case TMetodo::tmConsultarLinkNFSe: return &ConsultarLinkNFSe;
    case TMetodo::tmConsultarNFSePorChave: return &ConsultarNFSePorChave;
    case TMetodo::tmGerarLote:
    case TMetodo::tmTeste:
    case TMetodo::tmTodos: break;
  }
  return nullptr;
}

std::array<TDocElement*, 23> TConfigMsgDados::Elementos() {
  // Lists all 23 element fields, including XmlRps, which no method reaches through Elemento. The
  // order does not follow the switch above.
  return {&XmlRps,
          &LoteRps,
          &LoteRpsSincrono,
          &ConsultarSituacao,
          &ConsultarLote,
          &ConsultarNFSeRps,
          &ConsultarNFSe,
          &ConsultarNFSePorChave,
          &ConsultarNFSePorFaixa,
          &ConsultarNFSeServicoPrestado,
          &ConsultarNFSeServicoTomado,
          &ConsultarLinkNFSe,
          &CancelarNFSe,
          &GerarNFSe,
          &SubstituirNFSe,
          &AbrirSessao,
          &FecharSessao,
          &GerarToken,
          &EnviarEvento,
          &ConsultarEvento,
          &ConsultarDFe,
          &ConsultarParam,
          &ConsultarSeqRps};
}

// ---- TConfigSchemas ---------------------------------------------------------------------------

const std::string& TConfigSchemas::NomeSchema(TMetodo AMetodo) const {
  // Returns a reference to a member, valid for as long as this object lives.
  switch (AMetodo) {
    case TMetodo::tmRecepcionar: return Recepcionar;
    case TMetodo::tmConsultarSituacao: return ConsultarSituacao;
    case TMetodo::tmConsultarLote: return ConsultarLote;
    case TMetodo::tmConsultarNFSePorRps: return ConsultarNFSeRps;
    case TMetodo::tmConsultarNFSe: return ConsultarNFSe;
    case TMetodo::tmConsultarNFSePorFaixa: return ConsultarNFSePorFaixa;
    case TMetodo::tmConsultarNFSeServicoPrestado: return ConsultarNFSeServicoPrestado;
    case TMetodo::tmConsultarNFSeServicoTomado: return ConsultarNFSeServicoTomado;
    case TMetodo::tmCancelarNFSe: return CancelarNFSe;
    case TMetodo::tmGerar: return GerarNFSe;
    case TMetodo::tmRecepcionarSincrono: return RecepcionarSincrono;
    case TMetodo::tmSubstituirNFSe: return SubstituirNFSe;
    case TMetodo::tmAbrirSessao: return AbrirSessao;
    case TMetodo::tmFecharSessao: return FecharSessao;
    case TMetodo::tmGerarToken: return GerarToken;
    case TMetodo::tmEnviarEvento: return EnviarEvento;
    case TMetodo::tmConsultarEvento: return ConsultarEvento;
    case TMetodo::tmConsultarDFe: return ConsultarDFe;
    case TMetodo::tmConsultarParam: return ConsultarParam;
    case TMetodo::tmConsultarSeqRps: return ConsultarSeqRps;
    case TMetodo::tmConsultarLinkNFSe: return ConsultarLinkNFSe;
    case TMetodo::tmConsultarNFSePorChave: return ConsultarNFSePorChave;
    case TMetodo::tmGerarLote:
    case TMetodo::tmTeste:
    case TMetodo::tmTodos: break;
  }
  // tmGerarLote, tmTeste, tmTodos and any unlisted value all resolve to the Teste schema name.
  return Teste;
}

std::array<std::string*, 23> TConfigSchemas::Nomes() {
  // Includes Teste. The order differs from TConfigMsgDados::Elementos, so positions in the two
  // arrays do not correspond.
  return {&Recepcionar,
          &ConsultarSituacao,
          &ConsultarLote,
          &ConsultarNFSeRps,
          &ConsultarNFSe,
          &ConsultarNFSePorChave,
          &ConsultarNFSePorFaixa,
          &ConsultarNFSeServicoPrestado,
          &ConsultarNFSeServicoTomado,
          &CancelarNFSe,
          &GerarNFSe,
          &RecepcionarSincrono,
          &SubstituirNFSe,
          &AbrirSessao,
          &FecharSessao,
          &Teste,
          &GerarToken,
          &EnviarEvento,
          &ConsultarEvento,
          &ConsultarDFe,
          &ConsultarParam,
          &ConsultarSeqRps,
          &ConsultarLinkNFSe};
}

}  // namespace nfse
