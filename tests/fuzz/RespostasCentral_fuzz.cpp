// The central server's JSON replies the program reads besides its tables:
// the update package (app::SalvaPacoteDaResposta), the Excel report
// (gerenciar::SalvaRelatorioExcel), the reason of a refused document or
// report (gerenciar::MotivoFalha) and a PDF sent inside JSON
// (TCNUtils::OpenPDF). Every input goes through the four, in an application
// folder of its own (TRELVANO_HOME) emptied between inputs, with a shell that
// only records what it is asked to open.
// Invariants:
// - none raises, but OpenPDF, which raises only its own error ("Erro. ...");
// - each writes nothing but its own file (the package, the report's
//   workbook, the PDF asked for), and reports success exactly when that
//   file is there;
// - the reason is never empty, and is a piece of the reply (or the fixed
//   text of an empty one) unless the reply is a JSON object carrying it in
//   RESULT;
// - OpenPDF opens only the file it was given, and only once it is written.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Alvo.h"
#include "app/AtualizacaoSistema.h"
#include "platform/Errors.h"
#include "platform/System.h"
#include "server/CNUtils.h"
#include "windows/manager/DocumentosGerenciar.h"

namespace {

namespace fs = std::filesystem;

class ShellQueAnota : public platform::IShell {
 public:
  bool OpenDocument(const std::string& caminho) override {
    abertos.push_back(caminho);
    abertosComArquivo.push_back(fs::is_regular_file(caminho));
    return true;
  }
  bool StartProcess(const std::string&, const std::vector<std::string>&, const std::string&) override { return false; }
  std::vector<std::string> abertos;
  std::vector<bool> abertosComArquivo;
};

// The application folder of the target: made once, removed at the end.
struct PastaDoPrograma {
  fs::path caminho;
  PastaDoPrograma() {
    std::string modelo = (fs::temp_directory_path() / "trelvano-fuzz-XXXXXX").string();
    if (!mkdtemp(modelo.data())) std::abort();
    caminho = modelo;
  }
  ~PastaDoPrograma() {
    std::error_code ec;
    fs::remove_all(caminho, ec);
  }
  void Esvazia() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(caminho, ec)) fs::remove_all(e.path(), ec);
  }
  // The files below it, relative.
  std::set<std::string> Arquivos() const {
    std::set<std::string> r;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(caminho, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file()) r.insert(fs::relative(it->path(), caminho).string());
    return r;
  }
};

// TRELVANO_HOME set for the scope of one input (the corpus replay runs the
// other targets in the same process).
class ProgramaEm {
 public:
  explicit ProgramaEm(const fs::path& pasta) {
    if (const char* v = std::getenv("TRELVANO_HOME")) anterior_ = v;
    setenv("TRELVANO_HOME", pasta.c_str(), 1);
  }
  ~ProgramaEm() {
    if (anterior_)
      setenv("TRELVANO_HOME", anterior_->c_str(), 1);
    else
      unsetenv("TRELVANO_HOME");
  }

 private:
  std::optional<std::string> anterior_;
};

void ExigirSo(const PastaDoPrograma& pasta, const std::set<std::string>& permitidos, const char* leitor) {
  for (const std::string& a : pasta.Arquivos())
    EXIGIR(permitidos.count(a), std::string(leitor) + " gravou um arquivo que não é o seu: " + a);
}

bool ObjetoComResult(const std::string& resposta) {
  const auto j = nlohmann::json::parse(resposta, nullptr, false);
  return j.is_object() && j.contains("RESULT") && j["RESULT"].is_string();
}

}  // namespace

ALVO_FUZZ(RespostasCentral) {
  static const PastaDoPrograma pasta;
  const std::string resposta(dados);
  ProgramaEm programa(pasta.caminho);
  pasta.Esvazia();

  try {
    const std::string pacote = fs::relative(app::ArquivoPacote(), pasta.caminho).string();
    const bool salvo = app::SalvaPacoteDaResposta(resposta);
    ExigirSo(pasta, {pacote}, "SalvaPacoteDaResposta");
    EXIGIR(salvo == fs::is_regular_file(app::ArquivoPacote()), "pacote dado como salvo sem o arquivo, ou o contrário");
    pasta.Esvazia();

    const fs::path planilha = gerenciar::ArquivoExcel("relatorio");
    const std::string resultado = gerenciar::SalvaRelatorioExcel("relatorio", resposta);
    ExigirSo(pasta, {fs::relative(planilha, pasta.caminho).string()}, "SalvaRelatorioExcel");
    EXIGIR(resultado == (fs::is_regular_file(planilha) ? "Sucess:" : ""),
           "relatório dado como feito sem a planilha, ou o contrário: [" + resultado + "]");
    pasta.Esvazia();

    const std::string motivo = gerenciar::MotivoFalha(resposta);
    EXIGIR(!motivo.empty(), "motivo vazio");
    if (!ObjetoComResult(resposta))
      EXIGIR(motivo == "o servidor não respondeu." || resposta.find(motivo) != std::string::npos,
             "motivo que não está na resposta: " + motivo);
  } catch (const fuzz::InvarianteViolada&) {
    throw;
  } catch (const std::exception& e) {
    EXIGIR(false, std::string("uma leitura levantou: ") + e.what());
  }

  auto shell = std::make_shared<ShellQueAnota>();
  platform::ScopedShell escopo(shell);
  const std::string pdf = (pasta.caminho / "documento.pdf").string();
  try {
    EXIGIR(!TCNUtils::OpenPDF(pdf, resposta), "OpenPDF deu verdadeiro");
  } catch (const EVORuException& e) {
    EXIGIR(std::string(e.what()).rfind("Erro. ", 0) == 0, std::string("erro de OpenPDF fora da forma: ") + e.what());
  }
  ExigirSo(pasta, {"documento.pdf"}, "OpenPDF");
  for (std::size_t i = 0; i < shell->abertos.size(); ++i) {
    EXIGIR(shell->abertos[i] == pdf, "OpenPDF abriu outro arquivo: " + shell->abertos[i]);
    EXIGIR(shell->abertosComArquivo[i], "OpenPDF abriu o arquivo antes de gravá-lo");
  }
  pasta.Esvazia();
}
