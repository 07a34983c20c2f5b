/*
 * Builds the PEM text of the authorities trusted for the tax services' HTTPS servers. The
 * ICP-Brasil roots embedded as resources are assembled once per process. Then every .pem or .crt
 * file of the installation's folder is read again on each call. Files are taken in sorted path
 * order, and each piece ends with a newline.
 */
#include "dfe/core/AutoridadesDosServicos.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "resources/Resources.h"

namespace dfe {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPastaRaizes = "AutoridadesRaiz/ICP-Brasil/";

const std::string& RaizesEmbutidas() {
  // Built on first use. A listed name whose resource is missing adds only a newline.
  static const std::string pem = [] {
    std::string texto;
    for (const std::string& nome : RaizesICPBrasil()) texto += resources::Find(nome).value_or("") + "\n";
    return texto;
  }();
  return pem;
}

}  // namespace

std::vector<std::string> RaizesICPBrasil() {
  std::vector<std::string> nomes;
  for (std::string& nome : resources::Names())
    if (nome.starts_with(kPastaRaizes) && platform::LowerCase(fs::path(nome).extension().string()) == ".pem")
      nomes.push_back(std::move(nome));
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

fs::path PastaAutoridadesDaInstalacao(const fs::path& pastaAplicacao) {
  return pastaAplicacao / "Certificados" / "Autoridades";
}

fs::path PastaAutoridadesDaInstalacao() { return PastaAutoridadesDaInstalacao(platform::AppFolder()); }

std::string AutoridadesDosServicos() {
  std::string pem = RaizesEmbutidas();
  std::error_code ec;
  std::vector<fs::path> arquivos;
  // A folder that is absent or cannot be listed stops the loop, leaving only the embedded roots.
  for (fs::directory_iterator it(PastaAutoridadesDaInstalacao(), ec), fim; !ec && it != fim; it.increment(ec)) {
    const std::string extensao = platform::LowerCase(it->path().extension().string());
    if ((extensao == ".pem" || extensao == ".crt") && it->is_regular_file(ec)) arquivos.push_back(it->path());
  }
  std::sort(arquivos.begin(), arquivos.end());
  for (const fs::path& arquivo : arquivos) {
    std::ifstream in(arquivo, std::ios::binary);
    if (in) pem.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).append("\n");
  }
  return pem;
}

}  // namespace dfe
