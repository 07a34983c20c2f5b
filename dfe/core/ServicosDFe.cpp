/*
 * Finds a service's address, namespace and SOAP action for a model, place and environment in an
 * INI table. The table's lines come from Params when lines were already placed there; otherwise
 * from a replacement file, and failing that from the embedded resource. CarregarParamsIni parses
 * the lines once into FPIniParams, which every later lookup reads. LerServicoChaveDeParams picks
 * the best version key in one section, and LerServicoDeParams applies it along the chain of "Usar"
 * redirections before letting VersaoDoSchema replace the version.
 */
#include "dfe/core/ServicosDFe.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "dfe/core/Exceptions.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace dfe {

namespace {

// Two decimals and "." whatever the process locale.
std::string VersaoComDuasCasas(double versao) {
  // Builds the key suffix, so 4.0 becomes "4.00". A conversion that fails gives an empty suffix.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, versao, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// The whole text as a number, "." or "," as decimal separator; 0 otherwise.
double TextoComoVersao(std::string_view texto) {
  // Parses a key suffix: "4,00" and " 4.00 " both give 4.0, while "4.00a", "v4" or an empty text
  // give 0. The caller's scan never picks 0, because it only takes versions above 0.
  std::string s(platform::Trim(texto));
  for (char& c : s)
    if (c == ',') c = '.';
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return 0;
  return v;
}

std::string Aspas(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

TServicosDFe::TServicosDFe(std::string resourceName, std::string iniServicos)
    : FResourceName(std::move(resourceName)), FIniServicos(std::move(iniServicos)) {}

std::string TServicosDFe::IniServicosPadrao(std::string_view resourceName) {
  return platform::AppFolderText() + std::string(resourceName) + ".ini";
}

std::string TServicosDFe::LerParamsArquivo() const {
  const std::string nome = platform::Trim(FIniServicos);
  if (nome.empty()) return {};
  // Builds the path from the name's bytes as UTF-8 rather than through the native narrow encoding.
  const std::filesystem::path caminho(reinterpret_cast<const char8_t*>(nome.c_str()));
  std::error_code ec;
  // A missing name, a folder or an error from the check gives empty text, which LerParams treats
  // as no file. An existing empty file gives the same result.
  if (!std::filesystem::is_regular_file(caminho, ec)) return {};
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string TServicosDFe::LerParamsRecurso() const {
  auto texto = resources::Find(FResourceName);
  if (!texto) throw EVORuDFeException("Recurso " + Aspas(FResourceName) + " não encontrado");
  return *texto;
}

void TServicosDFe::LerParams() {
  std::string texto = LerParamsArquivo();
  // The resource is read only when the file gave nothing. Params is cleared only afterwards, so a
  // throw from LerParamsRecurso leaves the old lines in place.
  if (texto.empty()) texto = LerParamsRecurso();
  Params.clear();
  // Split on CR LF, LF or CR.
  std::string linha;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c == '\r' || c == '\n') {
      Params.push_back(linha);
      linha.clear();
      // A CR followed by LF ends one line, not two: "a\r\nb" gives "a" and "b". In "a\n\nb" the
      // empty middle line is kept.
      if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      linha += c;
    }
  }
  // A last line with no terminator is kept, and a trailing terminator adds no empty line.
  if (!linha.empty()) Params.push_back(linha);
}

void TServicosDFe::CarregarParamsIni(bool somenteUmaVez) {
  // With true, loading happens at most once per object. With false, the lines already in Params
  // are parsed again without reading the file or the resource.
  if (somenteUmaVez && FPIniParamsCarregado) return;
  if (Params.empty()) LerParams();
  FPIniParams.SetStrings(Params);
  FPIniParamsCarregado = true;
}

void TServicosDFe::LerServicoChaveDeParams(std::string_view nomeSessao, std::string_view nomeServico,
                                           double& versao, std::string& url) {
  url.clear();
  CarregarParamsIni(true);
  if (!FPIniParams.SectionExists(nomeSessao)) return;

  // Keys are matched by an upper-cased prefix, such as "NFESTATUSSERVICO_" for "NfeStatusServico".
  // The scan below upper-cases each key as well before comparing it to this prefix.
  const std::string prefixo = platform::UpperCase(nomeServico) + "_";
  double achada = 0;
  std::string chaveAchada;
  const std::string chaveExata = prefixo + VersaoComDuasCasas(versao);
  // An exact key with a non-empty value wins at once; an empty value falls through to the scan.
  if (!FPIniParams.ReadString(nomeSessao, chaveExata).empty()) {
    achada = versao;
    chaveAchada = chaveExata;
  } else {
    for (const std::string& chave : FPIniParams.ReadSection(nomeSessao)) {
      const std::string maiuscula = platform::UpperCase(chave);
      if (maiuscula.compare(0, prefixo.size(), prefixo) != 0) continue;
      const double numero = TextoComoVersao(std::string_view(chave).substr(prefixo.size()));
      // Keeps the highest version that is not above the one asked. Asked for 3.50 with keys ending
      // _3.10 and _4.00, the scan settles on 3.10 and versao becomes 3.1.
      if (numero > achada && numero <= versao) {
        achada = numero;
        chaveAchada = chave;
      }
    }
  }
  versao = achada;
  // When no versioned key is found, versao becomes 0 and the value is read from the bare service
  // name used as the key.
  url = versao > 0 ? FPIniParams.ReadString(nomeSessao, chaveAchada) : FPIniParams.ReadString(nomeSessao, nomeServico);
}

void TServicosDFe::LerDeParams(std::string_view nomeSessao, std::string_view nomeServico, double& versao,
                               std::string& valor) {
  LerServicoChaveDeParams(nomeSessao, nomeServico, versao, valor);
}

void TServicosDFe::LerServicoDeParams(std::string_view modeloDFe, std::string_view uf,
                                      TpcnTipoAmbiente tipoAmbiente, std::string_view nomeServico, double& versao,
                                      std::string& url, std::string& servico, std::string& soapAction) {
  if (modeloDFe.empty()) throw EVORuDFeException("ModeloDFe não pode ser vazio");
  if (uf.empty()) throw EVORuDFeException("UF não pode ser vazia");

  // For example, "NFe" and "SP" in production give "NFe_SP_P"; any other environment gives the
  // "_H" suffix.
  std::string sessao = std::string(modeloDFe) + "_" + std::string(uf) + "_" +
                       (tipoAmbiente == TpcnTipoAmbiente::taProducao ? "P" : "H");
  // The lookups work on a copy, so the caller's version changes only at the end, and each
  // redirected section starts again from the version asked.
  double versaoTrabalho = versao;

  // Address, namespace and SOAP action of one section; the working version
  // follows each section that exists.
  auto lerSessao = [&](const std::string& nome) {
    LerServicoChaveDeParams(nome, nomeServico, versaoTrabalho, url);
    CarregarParamsIni(true);
    // The WSDL and SoapAction entries name other sections. Those sections are searched with the
    // same service name and with the version the address lookup left in versaoTrabalho.
    LerDeParams(FPIniParams.ReadString(nome, "WSDL"), nomeServico, versaoTrabalho, servico);
    LerDeParams(FPIniParams.ReadString(nome, "SoapAction"), nomeServico, versaoTrabalho, soapAction);
  };

  lerSessao(sessao);
  std::vector<std::string> visitadas;
  // An empty address sends the lookup to the section named by "Usar". The address is empty when
  // the section is missing, the key is missing or its value is empty.
  while (url.empty()) {
    // Suppose A redirects to B and B back to A, and neither lists the service. The second visit to
    // A is caught here and throws instead of looping.
    for (const auto& v : visitadas)
      if (platform::SameIniName(v, sessao))
        throw EVORuDFeException("Redirecionamento circular detectado: Sessão " + Aspas(sessao) + " no arquivo " +
                                Aspas(FResourceName));
    visitadas.push_back(sessao);

    // The check happens only here, after the first read, so a missing starting section also ends
    // in this error.
    if (!FPIniParams.SectionExists(sessao))
      throw EVORuDFeException("Sessão " + Aspas(sessao) + ", não encontrada no arquivo " + Aspas(FResourceName));

    const std::string usar = FPIniParams.ReadString(sessao, "Usar");
    if (usar.empty())
      throw EVORuDFeException("URL para o serviço " + Aspas(nomeServico) + " não encontrada na sessão " +
                              Aspas(sessao) + " no arquivo " + Aspas(FResourceName));

    sessao = usar;
    versaoTrabalho = versao;
    lerSessao(sessao);
  }

  if (VersaoDoSchema) {
    // The schema callback receives the version asked, not the one found, and a positive answer
    // replaces the found version.
    const double doSchema = VersaoDoSchema(nomeServico, versao);
    if (doSchema > 0) versaoTrabalho = doSchema;
  }
  // When nothing gave a version above 0, the caller's version stays as asked.
  if (versaoTrabalho > 0) versao = versaoTrabalho;
}

void TServicosDFe::LerServicoDeParams(std::string_view modeloDFe, std::string_view uf,
                                      TpcnTipoAmbiente tipoAmbiente, std::string_view nomeServico, double& versao,
                                      std::string& url) {
  std::string servico, soapAction;
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versao, url, servico, soapAction);
}

double TServicosDFe::LerVersaoDeParams(std::string_view modeloDFe, std::string_view uf,
                                       TpcnTipoAmbiente tipoAmbiente, std::string_view nomeServico,
                                       double versaoBase) {
  std::string url;
  // versaoBase is a local copy that is updated by reference to the version settled on.
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versaoBase, url);
  return versaoBase;
}

std::string TServicosDFe::LerURLDeParams(std::string_view modeloDFe, std::string_view uf,
                                         TpcnTipoAmbiente tipoAmbiente, std::string_view nomeServico,
                                         double versaoBase) {
  std::string url;
  LerServicoDeParams(modeloDFe, uf, tipoAmbiente, nomeServico, versaoBase, url);
  return url;
}

}  // namespace dfe
