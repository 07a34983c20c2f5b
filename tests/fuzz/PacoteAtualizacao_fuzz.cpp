// The check of the update package before it replaces the program's files,
// and the extraction of ZIP archives below a folder. The first byte chooses:
//   even  the rest is the package as downloaded: reading it raises only
//         EVORuException; every entry whose name passes the safety check
//         stays, "\" a separator and the path normalised, below the folder;
//         extracting it writes nothing outside the target folder; extracted
//         whole (as the update unpacks it) it gives either every file, each
//         once and within the limits, or no folder at all;
//   odd   the rest holds entries (name 0xFF data 0xFF ...) that we pack:
//         unpacking gives them back, names and bytes.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Alvo.h"
#include "Compressao.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/Zip.h"

namespace {

namespace fs = std::filesystem;

// Where an entry lands, relative to the target folder.
fs::path CaminhoDaEntrada(std::string nome) {
  for (char& c : nome)
    if (c == '\\') c = '/';
  return fs::path(nome).lexically_normal();
}

fs::path PastaDeTrabalho() {
  static const fs::path pasta = [] {
    fs::path p = fs::temp_directory_path() / ("trelvano-fuzz-zip-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return pasta;
}

void ExigirNadaForaDoAlvo(const fs::path& raiz, const fs::path& alvo) {
  for (const auto& e : fs::directory_iterator(raiz))
    EXIGIR(e.path() == alvo, "a extração escreveu fora da pasta de destino: " + e.path().string());
}

}  // namespace

ALVO_FUZZ(PacoteAtualizacao) {
  if (dados.empty()) return;
  const bool montado = (static_cast<unsigned char>(dados[0]) & 1) != 0;
  dados.remove_prefix(1);

  if (montado) {
    std::map<std::string, std::string> esperado;
    std::vector<platform::ZipEntry> entradas;
    const auto partes = fuzz::Partes(dados);
    for (std::size_t i = 0; i + 1 < partes.size() && entradas.size() < 32; i += 2) {
      const std::string nome(partes[i]);
      if (!platform::IsSafeZipEntryName(nome) || nome.back() == '/' || nome.back() == '\\' || esperado.count(nome))
        continue;
      entradas.push_back({nome, std::string(partes[i + 1])});
      esperado[nome] = entradas.back().data;
    }
    std::string pacote;
    try {
      pacote = platform::ZipToBytes(entradas);
    } catch (const EVORuException& e) {
      // Names are stored as UTF-8 text: the packer refuses other bytes and
      // control characters.
      bool texto = true;
      for (const auto& entrada : entradas) {
        texto = texto && platform::IsValidUtf8(entrada.name);
        for (unsigned char c : entrada.name) texto = texto && (c >= 0x20 || c == '\t' || c == '\r' || c == '\n');
      }
      EXIGIR(!texto, std::string("pacote de nomes em texto recusado: ") + e.what());
      return;
    }
    std::map<std::string, std::string> lido;
    for (auto& e : platform::UnzipBytes(pacote)) lido[e.name] = std::move(e.data);
    EXIGIR(lido == esperado, "o pacote montado não volta como foi posto");
    return;
  }

  std::vector<platform::ZipEntry> entradas;
  try {
    entradas = platform::UnzipBytes(dados);
  } catch (const EVORuException&) {
    return;
  }
  for (const auto& e : entradas) {
    if (!platform::IsSafeZipEntryName(e.name)) continue;
    const fs::path p = CaminhoDaEntrada(e.name);
    EXIGIR(p.is_relative() && !p.has_root_name() && !p.has_root_directory(), "entrada aceita com caminho absoluto: " + e.name);
    EXIGIR(p.empty() || *p.begin() != "..", "entrada aceita que sai da pasta do sistema: " + e.name);
  }
  if (entradas.size() > 16) return;  // the extraction below writes files: keep it short

  const fs::path raiz = PastaDeTrabalho();
  const fs::path alvo = raiz / "alvo";
  const platform::ZipExtractResult r = platform::ExtractZipBytes(dados, alvo);
  EXIGIR(r.ok == (r.refused.empty() && r.error.empty()), "ok incoerente com as recusas e o erro");
  for (const auto& nome : r.extracted) EXIGIR(platform::IsSafeZipEntryName(nome), "entrada insegura extraída: " + nome);
  ExigirNadaForaDoAlvo(raiz, alvo);
  std::error_code ec;
  fs::remove_all(alvo, ec);

  const platform::ZipLimits limites{4096, 16384};
  const platform::ZipExtractResult inteiro = platform::ExtractWholeZipBytes(dados, alvo, limites);
  ExigirNadaForaDoAlvo(raiz, alvo);
  if (!inteiro.ok) {
    EXIGIR(!inteiro.error.empty() && inteiro.extracted.empty(), "extração inteira recusada sem motivo ou com arquivos");
    EXIGIR(!fs::exists(alvo), "extração inteira recusada deixou a pasta de destino");
    return;
  }
  std::uintmax_t total = 0;
  std::set<std::string> vistos;
  for (const auto& nome : inteiro.extracted) {
    EXIGIR(platform::IsSafeZipEntryName(nome), "entrada insegura extraída inteira: " + nome);
    EXIGIR(vistos.insert(platform::AnsiLowerCase(nome)).second, "nome extraído duas vezes: " + nome);
    const fs::path arquivo = alvo / nome;
    EXIGIR(fs::is_regular_file(fs::symlink_status(arquivo)), "arquivo da extração inteira ausente: " + nome);
    const std::uintmax_t tamanho = fs::file_size(arquivo);
    EXIGIR(tamanho <= limites.maxEntrySize, "arquivo acima do limite: " + nome);
    total += tamanho;
  }
  EXIGIR(total <= limites.maxTotalSize, "arquivos juntos acima do limite");
  fs::remove_all(alvo, ec);
}
