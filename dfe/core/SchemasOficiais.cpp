#include "dfe/core/SchemasOficiais.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "resources/Resources.h"

namespace dfe {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPastaSchemas = "Schemas/";

// Writes through a temporary file renamed into place, so that a program
// stopped halfway never leaves a truncated schema that would later count as
// present.
bool Gravar(const fs::path& destino, const std::string& bytes, std::string& erro) {
  std::error_code ec;
  fs::create_directories(destino.parent_path(), ec);
  if (ec) {
    erro = "não foi possível criar a pasta " + destino.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::path temporario = destino;
  temporario += ".tmp";
  {
    std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      fs::remove(temporario, ec);
      erro = "não foi possível gravar o arquivo " + destino.string();
      return false;
    }
  }
  fs::rename(temporario, destino, ec);
  if (ec) {
    fs::remove(temporario, ec);
    erro = "não foi possível gravar o arquivo " + destino.string();
    return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> ArquivosSchemasOficiais() {
  std::vector<std::string> nomes;
  for (std::string& nome : resources::Names())
    if (nome.starts_with(kPastaSchemas)) nomes.push_back(std::move(nome));
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

std::vector<std::string> InstalarSchemasOficiais(const fs::path& pastaAplicacao) {
  std::vector<std::string> falhas;
  for (const std::string& nome : ArquivosSchemasOficiais()) {
    const fs::path destino = pastaAplicacao / fs::path(nome);
    std::error_code ec;
    if (fs::exists(destino, ec)) continue;
    const auto bytes = resources::Find(nome);
    std::string erro;
    if (!bytes || !Gravar(destino, *bytes, erro))
      falhas.push_back("Schema " + nome + ": " + (erro.empty() ? "não encontrado no programa" : erro));
  }
  return falhas;
}

}  // namespace dfe
