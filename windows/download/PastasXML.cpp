#include "windows/download/PastasXML.h"

#include "platform/AppFolder.h"
#include "platform/Text.h"
#include "server/CNUtils.h"

namespace download {

std::string DigitosCNPJ(const std::string& cnpjMascarado) {
  return TCNUtils::RemoveCaracter(cnpjMascarado, "./-*");
}

std::filesystem::path PastaEmpresa(const std::string& cnpjMascarado) {
  return platform::AppFolder() / DigitosCNPJ(cnpjMascarado);
}

std::string NomePastaEmitente(const std::string& razao) {
  std::string upper = platform::AnsiUpperCase(platform::ReplaceAll(razao, "/", "-"));
  std::string nome;
  for (char c : upper) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) continue;
    if (std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos) continue;
    nome += c;
  }
  while (!nome.empty() && (nome.back() == '.' || nome.back() == ' ')) nome.pop_back();
  while (!nome.empty() && nome.front() == ' ') nome.erase(nome.begin());
  return nome;
}

std::filesystem::path ArquivoFornecedor(const std::filesystem::path& raiz, const std::string& chave,
                                        const std::string& razao) {
  std::string emitente = NomePastaEmitente(razao);
  if (chave.size() < 34 || emitente.empty())
    throw std::runtime_error("chave ou emitente inválido para a pasta do fornecedor: " + chave);
  std::string mes = TCNUtils::getNomeMes(chave.substr(4, 2));
  if (mes.empty()) throw std::runtime_error("mês inválido na chave: " + chave);
  return raiz / ("20" + chave.substr(2, 2)) / mes / emitente / (chave.substr(25, 9) + ".xml");
}

}  // namespace download
