/*
 * Builds the paths the download window stores XML under, and checks documents read back from them.
 * It covers the company folder from the CNPJ digits, the supplier tree path from an access key and
 * an issuer name, key-named files, and a test of whether a path lies inside a folder. Names go
 * through the platform's safe-name functions, which raise, or give nothing, when a value cannot be
 * a name.
 */
#include "windows/download/PastasXML.h"

#include <fstream>
#include <iterator>

#include "dfe/core/XmlLibrary.h"
#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

namespace download {

std::string DigitosCNPJ(const std::string& cnpjMascarado) {
  // Only these four mask characters are removed; any other character stays in the result.
  return TCNUtils::RemoveCaracter(cnpjMascarado, "./-*");
}

std::filesystem::path PastaEmpresa(const std::string& cnpjMascarado) {
  return platform::AppFolder() / platform::ExigeNomeSeguro(DigitosCNPJ(cnpjMascarado), "CNPJ da empresa");
}

namespace {

// The issuer name as the supplier tree writes it, before the one rule.
std::string RazaoDaPasta(const std::string& razao) {
  // '/' is turned into '-' here, before the name rule sees the text, and the result is then
  // upper-cased.
  return platform::AnsiUpperCase(platform::ReplaceAll(razao, "/", "-"));
}

}  // namespace

std::string NomePastaEmitente(const std::string& razao) {
  // A name the rule refuses gives an empty string instead of raising, unlike ArquivoFornecedor.
  return platform::NomeSeguro(RazaoDaPasta(razao)).value_or("");
}

std::filesystem::path ArquivoFornecedor(const std::filesystem::path& raiz, const std::string& chave,
                                        const std::string& razao) {
  platform::ExigeChaveDeAcesso(chave, platform::kDigitosChaveDFe, "chave de acesso da nf-e");
  const std::string emitente = platform::ExigeNomeSeguro(RazaoDaPasta(razao), "razão social do emitente");
  // The key was validated first, so these substrings exist. The month comes from 0-based positions
  // 4-5, the two-digit year from 2-3 and the number from 25-33; an unknown month raises.
  const std::string mes = TCNUtils::getNomeMes(chave.substr(4, 2));
  if (mes.empty()) throw std::runtime_error("mês inválido na chave: " + chave);
  return raiz / ("20" + chave.substr(2, 2)) / mes / emitente / (chave.substr(25, 9) + ".xml");
}

std::filesystem::path ArquivoDaChave(const std::filesystem::path& pasta, const std::string& chave,
                                     std::size_t digitos, const std::string& sufixo, const std::string& oQue) {
  return pasta / (platform::ExigeChaveDeAcesso(chave, digitos, oQue) + sufixo);
}

std::optional<std::string> DocumentoGravado(const std::filesystem::path& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return std::nullopt;
  // Reads the whole file as bytes; a file holding only whitespace is treated as missing.
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad() || bytes.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
  // The bytes are parsed only to prove they are well-formed. The document is freed and the
  // original bytes are returned.
  xmlDocPtr doc = dfe::ParseXmlMemorySafely(bytes);
  if (!doc) return std::nullopt;
  xmlFreeDoc(doc);
  return bytes;
}

bool DentroDaPasta(const std::filesystem::path& arquivo, const std::filesystem::path& pasta) {
  std::filesystem::path base = pasta.lexically_normal();
  // lexically_normal leaves a trailing separator as an empty filename. Dropping it makes
  // lexically_relative compare folder with folder.
  if (!base.has_filename()) base = base.parent_path();  // a final separator
  if (base.empty()) return false;
  const std::filesystem::path relativo = arquivo.lexically_normal().lexically_relative(base);
  // An empty relative path (no common base), "." (the folder itself) or a first part ".." (outside
  // the folder) all mean the file is not inside.
  return !relativo.empty() && relativo != "." && *relativo.begin() != "..";
}

}  // namespace download
