#include "app/AtualizacaoSistema.h"

#include <algorithm>
#include <fstream>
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

// A file or folder of the unpacked package, relative to its folder.
struct TItemDoPacote {
  fs::path caminho;
  bool pasta = false;
};

fs::file_type Tipo(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type();
}

bool Existe(const fs::path& p) { return Tipo(p) != fs::file_type::not_found; }

std::string Aspas(const fs::path& p) { return "\"" + p.generic_string() + "\""; }

// Every file and folder of the unpacked package, each folder before what it
// holds.
std::vector<TItemDoPacote> ItensDoPacote(const fs::path& novo) {
  std::vector<TItemDoPacote> itens;
  for (const auto& e : fs::recursive_directory_iterator(novo))
    itens.push_back({e.path().lexically_relative(novo), Tipo(e.path()) == fs::file_type::directory});
  std::sort(itens.begin(), itens.end(), [](const auto& a, const auto& b) { return a.caminho < b.caminho; });
  return itens;
}

// Why the unpacked executable cannot be started as the program, empty when
// it can; it is made executable.
std::string ProblemaDoExecutavel(const fs::path& novo, const char* nome, bool obrigatorio) {
  const fs::path p = novo / nome;
  switch (Tipo(p)) {
    case fs::file_type::not_found:
      return obrigatorio ? std::string("não contém o programa ") + Aspas(nome) : std::string();
    case fs::file_type::regular:
      break;
    default:
      return Aspas(nome) + " não é um arquivo de programa, é uma pasta";
  }
  char inicio[4] = {};
  std::ifstream in(p, std::ios::binary);
  in.read(inicio, sizeof inicio);
  const std::string_view lido(inicio, static_cast<size_t>(in.gcount()));
  if (lido != std::string_view("\x7f" "ELF", 4) && lido.substr(0, 2) != "#!")
    return Aspas(nome) + " não é um programa executável";
  std::error_code ec;
  fs::permissions(p, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
  if (ec) return "não foi possível tornar " + Aspas(nome) + " executável";
  return {};
}

// Why an item of the package cannot take its place in the program folder f,
// empty when it can: no link on its way or in its place, no folder replaced
// by a file nor a file by a folder.
std::string ConflitoComAPasta(const fs::path& f, const TItemDoPacote& item) {
  fs::path relativo;
  for (auto it = item.caminho.begin(); it != item.caminho.end(); ++it) {
    relativo /= *it;
    const bool pasta = item.pasta || std::next(it) != item.caminho.end();
    switch (Tipo(f / relativo)) {
      case fs::file_type::not_found:
        return {};
      case fs::file_type::symlink:
        return Aspas(relativo) + " é um link na pasta do sistema, e a atualização não segue links";
      case fs::file_type::directory:
        if (!pasta) return "o pacote traz " + Aspas(relativo) + " como arquivo, e na pasta do sistema é uma pasta";
        break;
      case fs::file_type::regular:
        if (pasta) return "o pacote traz " + Aspas(relativo) + " como pasta, e na pasta do sistema é um arquivo";
        break;
      default:
        return Aspas(relativo) + " na pasta do sistema não é um arquivo comum nem uma pasta";
    }
  }
  return {};
}

// Unpacks the package into `novo` and checks it against the program folder;
// why it is refused, empty when it may be applied.
std::string AbreEConferePacote(const fs::path& f, const fs::path& novo, const platform::ZipLimits& limites,
                               std::vector<TItemDoPacote>& itens) {
  const platform::ZipExtractResult aberto = platform::ExtractWholeZipFile(ArquivoPacote(), novo, limites);
  if (!aberto.ok) return aberto.error;
  std::string motivo = ProblemaDoExecutavel(novo, NomeExecutavel, true);
  if (motivo.empty()) motivo = ProblemaDoExecutavel(novo, NomeExecutavelVestra, false);
  if (!motivo.empty()) return motivo;
  try {
    itens = ItensDoPacote(novo);
  } catch (const fs::filesystem_error&) {
    return "não foi possível ler o pacote aberto na pasta " + Aspas(fs::path(PastaDownload) / PastaPacoteAberto);
  }
  for (const auto& item : itens) {
    const std::string primeiro = item.caminho.begin()->string();
    for (const char* reservado : {PastaDownload, NomeExecutavelBackup, NomeExecutavelVestraBackup})
      if (platform::SameText(primeiro, reservado))
        return "o pacote traz " + Aspas(primeiro) + ", nome que a própria atualização usa";
    motivo = ConflitoComAPasta(f, item);
    if (!motivo.empty()) return motivo;
  }
  return {};
}

// The moves of one update, undone last first when a later one fails.
class TTrocaDeArquivos {
 public:
  bool Move(const fs::path& de, const fs::path& para) {
    std::error_code ec;
    fs::rename(de, para, ec);
    if (ec) return false;
    passos_.push_back({de, para});
    return true;
  }
  bool CriaPasta(const fs::path& pasta) {
    std::error_code ec;
    if (!fs::create_directory(pasta, ec)) return false;
    passos_.push_back({pasta, {}});
    return true;
  }
  // The paths that could not be put back.
  std::vector<std::string> Desfaz() {
    std::vector<std::string> falhas;
    for (auto it = passos_.rbegin(); it != passos_.rend(); ++it) {
      std::error_code ec;
      if (it->para.empty()) fs::remove(it->de, ec);  // a folder this update made, empty again
      else fs::rename(it->para, it->de, ec);
      if (ec) falhas.push_back(it->de.string());
    }
    passos_.clear();
    return falhas;
  }

 private:
  struct TPasso {
    fs::path de, para;  // `para` empty: the folder `de` was created
  };
  std::vector<TPasso> passos_;
};

// Moves the checked package into the program folder f; why it failed, empty
// when every file is in place. On a failure every move is undone and
// `naoRestaurados` lists what could not be put back.
std::string TrocaOsArquivos(const fs::path& f, const fs::path& novo, const fs::path& anterior,
                            const std::vector<TItemDoPacote>& itens, std::vector<std::string>& naoRestaurados) {
  std::error_code ec;
  if (!fs::create_directory(anterior, ec)) return "não foi possível criar a pasta " + Aspas(anterior);
  TTrocaDeArquivos troca;
  const auto falha = [&](const std::string& motivo) {
    naoRestaurados = troca.Desfaz();
    return motivo;
  };
  for (const char* backup : {NomeExecutavelBackup, NomeExecutavelVestraBackup})
    if (Existe(f / backup) && !troca.Move(f / backup, anterior / backup))
      return falha("não foi possível retirar o backup " + Aspas(backup));
  for (const auto& item : itens) {
    const fs::path destino = f / item.caminho;
    if (item.pasta) {
      if (!Existe(destino) && !troca.CriaPasta(destino))
        return falha("não foi possível criar a pasta " + Aspas(item.caminho));
      continue;
    }
    if (Existe(destino)) {
      fs::path guarda = anterior / item.caminho;
      if (item.caminho == NomeExecutavel) guarda = f / NomeExecutavelBackup;
      else if (item.caminho == NomeExecutavelVestra) guarda = f / NomeExecutavelVestraBackup;
      else fs::create_directories(guarda.parent_path(), ec);
      if (!troca.Move(destino, guarda))
        return falha("não foi possível retirar " + Aspas(item.caminho) + " da pasta do sistema");
    }
    if (!troca.Move(novo / item.caminho, destino))
      return falha("não foi possível pôr " + Aspas(item.caminho) + " na pasta do sistema");
  }
  return {};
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

TResultadoAtualizacao AplicaAtualizacao(std::atomic<bool>& aplicada, const platform::ZipLimits& limites) {
  const fs::path f = ObterDiretorioDoExecutavel();
  const fs::path download = f / PastaDownload;
  const fs::path novo = download / PastaPacoteAberto, anterior = download / PastaArquivosAnteriores;
  TResultadoAtualizacao resultado;
  std::error_code ec;
  if (Tipo(download) != fs::file_type::directory) {
    resultado.Erro = "A pasta " + Aspas(PastaDownload) + " do sistema não é uma pasta comum; nada foi alterado.";
    return resultado;
  }
  // Left by an attempt that did not end.
  fs::remove_all(novo, ec);
  fs::remove_all(anterior, ec);

  std::vector<TItemDoPacote> itens;
  std::string motivo = AbreEConferePacote(f, novo, limites, itens);
  if (!motivo.empty()) {
    fs::remove_all(novo, ec);
    resultado.Erro = "O pacote de atualização foi recusado: " + motivo + ". Nenhum arquivo do sistema foi alterado.";
    return resultado;
  }

  aplicada = true;
  std::vector<std::string> naoRestaurados;
  motivo = TrocaOsArquivos(f, novo, anterior, itens, naoRestaurados);
  fs::remove_all(novo, ec);
  if (motivo.empty()) {
    fs::remove_all(anterior, ec);
    resultado.Aplicada = true;
    return resultado;
  }
  aplicada = false;
  resultado.Erro = "Não foi possível instalar a atualização: " + motivo + ". ";
  if (naoRestaurados.empty()) {
    fs::remove_all(anterior, ec);
    resultado.Erro += "Os arquivos anteriores foram restaurados.";
  } else {
    resultado.Erro += "Não foi possível restaurar " + platform::JoinStrings(naoRestaurados, ", ") +
                      "; os arquivos anteriores estão na pasta " + Aspas(anterior) + ".";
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
