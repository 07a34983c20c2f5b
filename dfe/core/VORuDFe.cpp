/*
 * Iniciar builds the configuration, copies its certificate, proxy, timeout and library settings
 * into SSL and creates the service table. Configuracoes, SSL and Servicos each run Iniciar first,
 * so a model's CriarConfiguracoes override is the one used. Service lookups load the table at most
 * once and then delegate to TServicosDFe. Schema lookup caches the .xsd names of the schema
 * folder, sorted without letter case, until that folder changes. Saved files, log lines and
 * exception texts pass through SemSegredos, and a failure becomes an exception unless OnGerarLog
 * marks it handled.
 */
#include "dfe/core/VORuDFe.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <system_error>

#include "dfe/core/DeclaracaoXml.h"
#include "dfe/core/Exceptions.h"
#include "platform/ArquivoSecreto.h"
#include "platform/Text.h"

namespace dfe {

namespace {

namespace fs = std::filesystem;

// Reads the string's bytes as UTF-8 through the char8_t constructor rather than in the narrow
// native encoding.
fs::path Caminho(const std::string& s) { return fs::path(reinterpret_cast<const char8_t*>(s.c_str())); }

std::string Texto(const fs::path& p) {
  const auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

// Position of `parte` in `s` without regard to ASCII letter case.
std::size_t PosicaoSemCaixa(std::string_view s, std::string_view parte, std::size_t desde = 0) {
  return platform::LowerCase(s).find(platform::LowerCase(parte), desde);
}

bool MenorSemCaixa(const std::string& a, const std::string& b) {
  // Ordering for the stable sort of schema names; names that differ only in case keep their
  // directory order.
  return platform::LowerCase(a) < platform::LowerCase(b);
}

}  // namespace

// Only SSL is made here, because a virtual call from a constructor would reach the base
// CriarConfiguracoes and not a model's override.
TVORuDFe::TVORuDFe() : FSSL(std::make_unique<TDFeSSL>()) {}

TVORuDFe::~TVORuDFe() {
  FSSL.reset();
  FConfiguracoes.reset();
  FPIniParams.reset();
}

// Runs at the first use of the component, when the model's overrides are in
// force: makes the configuration, copies its settings into SSL and opens the
// service table on the configured file.
void TVORuDFe::Iniciar() {
  // Set before the work, so the body runs at most once per object.
  if (FIniciado) return;
  FIniciado = true;
  FConfiguracoes = CriarConfiguracoes();
  TConfiguracoes& c = *FConfiguracoes;
  TDFeSSL& ssl = *FSSL;
  // A one-time copy taken from the configuration as it stands at first use; this method copies no
  // later changes.
  ssl.SetURLPFX(c.Certificados().URLPFX());
  ssl.SetArquivoPFX(c.Certificados().ArquivoPFX());
  ssl.SetDadosPFX(c.Certificados().DadosPFX());
  ssl.NameSpaceURI = GetNameSpaceURI();
  ssl.SetNumeroSerie(c.Certificados().NumeroSerie());
  ssl.SetSenha(c.Certificados().Senha());
  ssl.ProxyHost = c.WebServices().ProxyHost();
  ssl.ProxyPass = c.WebServices().ProxyPass();
  ssl.ProxyPort = c.WebServices().ProxyPort();
  ssl.ProxyUser = c.WebServices().ProxyUser();
  ssl.TimeOut = c.WebServices().TimeOut();
  ssl.LimiteResposta = LimiteDaResposta();
  ssl.TimeOutPorThread = c.WebServices().TimeOutPorThread();
  ssl.SSLType = c.WebServices().SSLType();
  ssl.SetSSLCryptLib(c.Geral().SSLCryptLib());
  ssl.SetSSLHttpLib(c.Geral().SSLHttpLib());
  ssl.SetSSLXmlSignLib(c.Geral().SSLXmlSignLib());

  FPIniParams = std::make_unique<TServicosDFe>(c.WebServices().ResourceName(), c.Arquivos().IniServicos());
  // The table asks this hook for a service's version: with no schema name it gets 0, otherwise the
  // version of the closest XSD file not above the one asked, or 0 when none fits.
  FPIniParams->VersaoDoSchema = [this](std::string_view nomeServico, double versao) {
    const std::string schema = NomeServicoToSchema(nomeServico);
    if (schema.empty()) return 0.0;
    LocalizarArquivoSchema(schema, versao);
    return versao;
  };
  // The table exists but is still empty; the first lookup loads it.
  FPIniParamsCarregado = false;
}

TConfiguracoes& TVORuDFe::Configuracoes() {
  Iniciar();
  return *FConfiguracoes;
}

TDFeSSL& TVORuDFe::SSL() {
  Iniciar();
  return *FSSL;
}

TServicosDFe& TVORuDFe::Servicos() {
  Iniciar();
  return *FPIniParams;
}

void TVORuDFe::Notification(const void* AComponent, bool Remocao) {
  if (!Remocao || AComponent == nullptr) return;
  if (FMAIL != nullptr && AComponent == static_cast<const void*>(FMAIL))
    FMAIL = nullptr;
  else if (FIntegrador != nullptr && AComponent == static_cast<const void*>(FIntegrador))
    FIntegrador = nullptr;
}

std::unique_ptr<TConfiguracoes> TVORuDFe::CriarConfiguracoes() { return std::make_unique<TConfiguracoes>(this); }

// --- Service table -------------------------------------------------------------

void TVORuDFe::CarregarParamsIni(bool SomenteUmaVez) {
  Iniciar();
  // With SomenteUmaVez the load happens once; with false the table is read again from the current
  // configuration.
  if (SomenteUmaVez && FPIniParamsCarregado) return;
  TWebServicesConf& ws = FConfiguracoes->WebServices();
  if (ws.Params().empty()) ws.LerParams();
  // Resource name and INI file are set again on each load, so configuration changes made after
  // Iniciar are picked up.
  FPIniParams->SetResourceName(ws.ResourceName());
  FPIniParams->SetIniServicos(FConfiguracoes->Arquivos().IniServicos());
  FPIniParams->Params = ws.Params();
  FPIniParams->CarregarParamsIni(false);
  // Set only after the load returns, so a load that throws leaves the flag false and the next
  // lookup tries again.
  FPIniParamsCarregado = true;
}

void TVORuDFe::LerServicoDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                                  std::string_view NomeServico, double& Versao, std::string& URL,
                                  std::string& Servico, std::string& SoapAction) {
  CarregarParamsIni(true);
  FPIniParams->LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, Servico, SoapAction);
}

void TVORuDFe::LerServicoDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                                  std::string_view NomeServico, double& Versao, std::string& URL) {
  std::string servico, soapAction;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, Versao, URL, servico, soapAction);
}

void TVORuDFe::LerServicoChaveDeParams(std::string_view NomeSessao, std::string_view NomeServico, double& Versao,
                                       std::string& URL) {
  CarregarParamsIni(true);
  FPIniParams->LerServicoChaveDeParams(NomeSessao, NomeServico, Versao, URL);
}

void TVORuDFe::LerDeParams(std::string_view NomeSessao, std::string_view NomeServico, double& Versao,
                           std::string& Valor) {
  CarregarParamsIni(true);
  FPIniParams->LerDeParams(NomeSessao, NomeServico, Versao, Valor);
}

double TVORuDFe::LerVersaoDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                                   std::string_view NomeServico, double VersaoBase) {
  std::string url;
  // VersaoBase is updated through the reference parameter, so the version the table gives is what
  // is returned.
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
  return VersaoBase;
}

std::string TVORuDFe::LerURLDeParams(std::string_view ModeloDFe, std::string_view UF, TpcnTipoAmbiente TipoAmbiente,
                                     std::string_view NomeServico, double VersaoBase) {
  std::string url;
  LerServicoDeParams(ModeloDFe, UF, TipoAmbiente, NomeServico, VersaoBase, url);
  return url;
}

// --- Schemas -------------------------------------------------------------------

std::string TVORuDFe::NomeServicoToSchema(std::string_view) { return {}; }
std::string TVORuDFe::GetNomeModeloDFe() { return {}; }
std::string TVORuDFe::GetNameSpaceURI() { return {}; }

std::size_t TVORuDFe::LimiteDaResposta() { return kLimiteRespostaDFe; }

std::string TVORuDFe::ObterVersaoDoArquivoSchema(std::string_view NomeArquivo) {
  // Example with "_v": "nfe_v4.00.xsd" gives "4.00"; with no ".xsd" after the separator, the rest
  // of the name is returned.
  const std::size_t p = PosicaoSemCaixa(NomeArquivo, FPSeparadorVersaoSchema);
  if (p == std::string::npos) return {};
  const std::size_t inicio = p + FPSeparadorVersaoSchema.size();
  const std::size_t fim = PosicaoSemCaixa(NomeArquivo, ".xsd", inicio);
  return std::string(NomeArquivo.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
}

std::string TVORuDFe::FormatarVersaoSchema(double Versao) {
  if (Versao <= 0) return {};
  char buf[32];
  // Example: 4 becomes "4.00" and 3.1 becomes "3.10"; to_chars always writes "." whatever the
  // locale.
  auto [fim, ec] = std::to_chars(buf, buf + sizeof buf, Versao, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, fim) : std::string();
}

double TVORuDFe::TextoToVersaoSchema(std::string_view Texto) {
  std::string s = platform::Trim(Texto);
  std::replace(s.begin(), s.end(), ',', '.');
  double v = 0;
  auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // Empty text or trailing characters, as in "4.00a", give 0, which callers read as no version.
  if (s.empty() || ec != std::errc() || fim != s.data() + s.size()) return 0;
  return v;
}

std::string TVORuDFe::LocalizarArquivoSchema(std::string_view NomeSchema, double& Versao) {
  if (NomeSchema.empty()) return {};
  // The folder is read on every call, and a different folder empties the cached list. Results are
  // built as folder text plus file name, so the folder is expected to end with a separator.
  const std::string pasta = Configuracoes().Arquivos().PathSchemas();
  if (pasta != FPathSchemas) {
    FListaDeSchemas.clear();
    FPathSchemas = pasta;
  }
  if (FListaDeSchemas.empty()) {
    std::error_code ec;
    // An error opening or walking the folder ends the scan without throwing and keeps the names
    // found so far.
    for (fs::directory_iterator it(Caminho(pasta), ec), fimIt; !ec && it != fimIt; it.increment(ec)) {
      const std::string nome = Texto(it->path().filename());
      if (platform::EndsText(".xsd", nome)) FListaDeSchemas.push_back(nome);
    }
    // An empty list is never cached, so each call scans again and throws until an XSD appears.
    if (FListaDeSchemas.empty())
      throw EVORuDFeException("Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta);
    // The order decides which of two files with the same version the search below keeps: the first
    // one wins.
    std::stable_sort(FListaDeSchemas.begin(), FListaDeSchemas.end(), MenorSemCaixa);
  }

  const std::string nome(NomeSchema);
  // Example: schema "nfe" with Versao 4 looks first for "nfe_v4.00.xsd"; with Versao 0 it looks
  // for "nfe.xsd".
  const std::string procurado =
      Versao != 0 ? nome + FPSeparadorVersaoSchema + FormatarVersaoSchema(Versao) + ".xsd" : nome + ".xsd";
  for (const auto& arquivo : FListaDeSchemas)
    if (platform::SameText(arquivo, procurado)) return pasta + arquivo;

  // With no version asked, a missing exact file means no schema, and Versao is set back to 0.
  if (Versao <= 0) {
    Versao = 0;
    return {};
  }
  const std::string prefixo = nome + FPSeparadorVersaoSchema;
  double melhor = 0;
  std::string achado;
  for (const auto& arquivo : FListaDeSchemas) {
    if (!platform::StartsText(prefixo, arquivo)) continue;
    const double v = TextoToVersaoSchema(ObterVersaoDoArquivoSchema(arquivo));
    // Keeps the highest version not above the one asked. Example: with nfe_v3.10 and nfe_v4.00
    // present, asking 4.01 gives 4.00, while asking 3.00 finds nothing and sets Versao to 0.
    if (v > melhor && v <= Versao) {
      melhor = v;
      achado = arquivo;
    }
  }
  Versao = melhor;
  return achado.empty() ? std::string() : pasta + achado;
}

// --- Mail --------------------------------------------------------------------------

void TVORuDFe::EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::string& sMensagem,
                           const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                           const std::string& StreamNFe, const std::string& NomeArq,
                           const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC) {
  // Throws before anything is cleared or set on a mail component.
  if (FMAIL == nullptr) throw EVORuDFeException("Componente VORuMail não associado");
  FMAIL->Clear();
  FMAIL->AddAddress(sPara);
  FMAIL->SetSubject(sAssunto);
  // The plain-text alternative is the message with every "<...>" span removed; an empty message
  // sets no body.
  if (!sMensagem.empty()) FMAIL->SetBody(sMensagem, std::regex_replace(sMensagem, std::regex("<[^>]*>"), ""));
  FMAIL->ClearAttachments();
  // StreamNFe holds the document's bytes, attached as NomeArq, while Anexos are file paths.
  if (!StreamNFe.empty()) FMAIL->AddAttachment(StreamNFe, NomeArq);
  for (const auto& a : Anexos) FMAIL->AddAttachmentFile(a);
  for (const auto& e : sCC) FMAIL->AddCC(e);
  for (const auto& e : sBCC) FMAIL->AddBCC(e);
  for (const auto& e : sReplyTo) FMAIL->AddReplyTo(e);
  FMAIL->Send();
}

// --- Files, log and errors ---------------------------------------------------------

void TVORuDFe::FazerLog(const std::string& Msg, bool& Tratado) {
  Tratado = false;
  // An empty message or a missing handler leaves Tratado false and calls nothing; the handler
  // receives the text after SemSegredos.
  if (!Msg.empty() && OnGerarLog) OnGerarLog(SemSegredos(Msg), Tratado);
}

void TVORuDFe::GerarException(const std::string& Msg, const std::exception* E) {
  std::string texto = Msg;
  // Example: Msg "Erro ao salvar." with E saying "disk full" gives "Erro ao salvar.\r\ndisk full".
  if (E != nullptr) texto = Msg.empty() ? std::string(E->what()) : Msg + "\r\n" + E->what();
  texto = SemSegredos(std::move(texto));
  bool tratado = false;
  FazerLog("ERRO: " + texto, tratado);
  // When the handler marks the error handled, the method returns normally, so callers must be able
  // to continue after it.
  if (!tratado) throw EVORuDFeException(texto);
}

// The file is the name part of NomeArquivo; the folder its folder part, else
// aPath, else Arquivos.PathSalvar. "<-><->" marks are removed. Content not
// flagged as UTF-8, or that declares UTF-8, goes through the UTF-8
// conversion (a text declaring UTF-8 stays as it is; any other loses its
// declaration and gets the UTF-8 one); content flagged as UTF-8 without the
// declaration only gets the declaration in front.
bool TVORuDFe::Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath,
                      bool ConteudoEhUTF8) {
  try {
    const fs::path nome = Caminho(NomeArquivo);
    const std::string arquivo = Texto(nome.filename());
    // A name that ends in a separator has no file part and is refused.
    if (arquivo.empty()) throw EVORuDFeException("Nome de arquivo não informado");
    std::string pasta = Texto(nome.parent_path());
    if (pasta.empty()) pasta = aPath;
    if (pasta.empty()) pasta = Configuracoes().Arquivos().PathSalvar();

    std::string conteudo = SemSegredos(platform::ReplaceAll(ConteudoXML, "<-><->", ""));
    // Content already in UTF-8 keeps its bytes; a declaration of its own
    // that names another encoding gives way to the UTF-8 one, so that the
    // file holds one declaration.
    if (!ConteudoEhUTF8 || XmlDeclaraUTF8(conteudo))
      conteudo = ConverterXmlParaUTF8(conteudo);
    else
      conteudo = std::string(kDeclaracaoUTF8) + SemDeclaracaoInicial(conteudo);

    // A company's documents and exchanges: readable by this account alone.
    const fs::path dir = Caminho(pasta);
    // A false result from either platform helper becomes a runtime_error, which the second handler
    // below turns into "Erro ao salvar.".
    if (!platform::CriarPastasPrivadas(dir)) throw std::runtime_error("Não foi possível criar a pasta \"" + pasta + "\"");
    if (!platform::GravarArquivoPrivado(dir / Caminho(arquivo), conteudo))
      throw std::runtime_error("Não foi possível gravar o arquivo \"" + Texto(dir / Caminho(arquivo)) + "\"");
    return true;
  } catch (const EVORuDFeException& e) {
    bool tratado = false;
    FazerLog(std::string("ERRO: ") + e.what(), tratado);
    if (!tratado) throw;
    return false;
  } catch (const std::exception& e) {
    // An EVORuDFeException thrown by GerarException here leaves the method, because sibling
    // handlers of the same try do not catch it.
    GerarException("Erro ao salvar.", &e);
    return false;
  }
}

}  // namespace dfe
