#include "app/AtualizacaoSistema.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/AppFolder.h"
#include "platform/Base64.h"
#include "platform/MemTableJson.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "platform/Zip.h"
#include "server/RestEntityTrelvano.h"

namespace app {

namespace fs = std::filesystem;

namespace {

void ApagaSeExiste(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Moves `de` to `para` when `de` exists; errors are ignored.
void MoveSeExiste(const fs::path& de, const fs::path& para) {
  std::error_code ec;
  if (fs::exists(de, ec)) fs::rename(de, para, ec);
}

// Calls `f` for the value of every member named "UPDATE" (letter case
// ignored), depth first, in document order.
template <typename F>
void ParaCadaMembroUpdate(const nlohmann::json& j, F&& f) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (platform::UpperCase(it.key()) == "UPDATE") f(it.value());
      ParaCadaMembroUpdate(it.value(), f);
    }
  } else if (j.is_array()) {
    for (const auto& item : j) ParaCadaMembroUpdate(item, f);
  }
}

std::string ComoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

void GravaArquivo(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("não foi possível gravar " + p.string());
}

std::string LeArquivo(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("não foi possível ler " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool EhExecutavel(const std::string& nome) {
  return nome == NomeExecutavel || nome == NomeExecutavelVestra;
}

// Entry name as a relative path below the program folder ("\" is a
// separator as well as "/").
fs::path CaminhoDaEntrada(std::string nome) {
  for (char& c : nome)
    if (c == '\\') c = '/';
  return fs::path(nome).lexically_normal();
}

}  // namespace

fs::path ObterDiretorioDoExecutavel() { return platform::AppFolder(); }

fs::path ObterDiretorioDoDownload() {
  fs::path p = ObterDiretorioDoExecutavel() / PastaDownload;
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

fs::path ArquivoPacote() { return ObterDiretorioDoExecutavel() / PastaDownload / NomePacote; }

void ApagaBackupsAtualizacao() {
  const fs::path f = ObterDiretorioDoExecutavel();
  ApagaSeExiste(f / NomeExecutavelBackup);
  ApagaSeExiste(f / NomeExecutavelVestraBackup);
}

void ApagaPacoteAnterior() { ApagaSeExiste(ArquivoPacote()); }

bool SalvaPacoteDaResposta(const std::string& resposta) {
  bool salvo = false;
  // The members are looked for at every depth, level by level: a reply
  // nested deeper than any the server sends is refused before it is walked.
  if (platform::AninhamentoJson(resposta) > platform::kMaiorAninhamentoJson) return false;
  try {
    const nlohmann::json j = nlohmann::json::parse(resposta);
    ParaCadaMembroUpdate(j, [&](const nlohmann::json& valor) {
      const std::string bytes = platform::DecodeBase64(ComoTexto(valor));
      ObterDiretorioDoDownload();
      GravaArquivo(ArquivoPacote(), bytes);
      std::error_code ec;
      salvo = fs::exists(ArquivoPacote(), ec);
    });
  } catch (const std::exception&) {
    // The result reached so far stands.
  }
  return salvo;
}

bool BaixaAtualizacao() {
  try {
    TRestEntityTrelvano rest(CaminhoPacoteServidor, false);
    return SalvaPacoteDaResposta(rest.getFileUpdate());
  } catch (const std::exception&) {
    return false;
  }
}

TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada) {
  const fs::path f = ObterDiretorioDoExecutavel();
  const fs::path exe = f / NomeExecutavel, exeBackup = f / NomeExecutavelBackup;
  const fs::path vestra = f / NomeExecutavelVestra, vestraBackup = f / NomeExecutavelVestraBackup;

  ApagaSeExiste(exeBackup);
  ApagaSeExiste(vestraBackup);
  MoveSeExiste(exe, exeBackup);
  MoveSeExiste(vestra, vestraBackup);

  aplicada = true;

  TResultadoAtualizacao resultado;
  std::vector<fs::path> temporarios;
  try {
    const std::vector<platform::ZipEntry> entradas = platform::UnzipBytes(LeArquivo(ArquivoPacote()));
    for (const auto& e : entradas)
      if (!platform::IsSafeZipEntryName(e.name))
        throw std::runtime_error("o pacote contém um arquivo fora da pasta do sistema: " + e.name);

    // Every entry is written beside its target first, so a failure leaves
    // the program folder as it was.
    std::vector<std::pair<fs::path, fs::path>> trocas;
    for (const auto& e : entradas) {
      const fs::path destino = f / CaminhoDaEntrada(e.name);
      fs::create_directories(destino.parent_path());
      fs::path temporario = destino;
      temporario += ".atualizacao";
      temporarios.push_back(temporario);
      GravaArquivo(temporario, e.data);
      if (EhExecutavel(CaminhoDaEntrada(e.name).generic_string()))
        fs::permissions(temporario,
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
      trocas.emplace_back(temporario, destino);
    }
    for (const auto& [de, para] : trocas) fs::rename(de, para);
    resultado.Aplicada = true;
  } catch (const std::exception& e) {
    resultado.Erro = e.what();
    for (const auto& t : temporarios) ApagaSeExiste(t);
    std::error_code ec;
    if (!fs::exists(exe, ec)) MoveSeExiste(exeBackup, exe);
    if (!fs::exists(vestra, ec)) MoveSeExiste(vestraBackup, vestra);
  }
  return resultado;
}

bool ReiniciaSistema() {
  const fs::path f = ObterDiretorioDoExecutavel();
  const fs::path exe = f / NomeExecutavel;
  std::error_code ec;
  if (!fs::exists(exe, ec)) return false;
  return platform::Shell()->StartProcess(exe.string(), {}, f.string());
}

}  // namespace app
