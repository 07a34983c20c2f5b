/*
 * Configures the NF-e component. TConfiguracoesNFe sets its ini section and service resource name.
 * It creates the NF-e versions of the general and files settings through its factory methods and
 * hands them out downcast. The files settings build event folders through PathEventoDFe, which
 * creates the folder before returning its path.
 */
#include "dfe/nfe/ConfiguracoesNFe.h"

#include <filesystem>
#include <system_error>

#include "dfe/core/Exceptions.h"
#include "platform/ArquivoSecreto.h"

namespace dfe::nfe {

namespace {
// Cast to char so it can be appended to a std::string; both '/' and '\\' fit.
constexpr char kSep = static_cast<char>(std::filesystem::path::preferred_separator);
}  // namespace

std::string PathEventoDFe(TArquivosConf& arquivos, const std::string& pathEvento, TpcnTpEvento tipoEvento,
                          const std::string& CNPJ, const std::string& IE, platform::TDateTime Data) {
  // Example with AdicionarLiteral set: a base of "/dados/Evento" becomes "/dados/Evento/" followed
  // by the event name. A base already ending in the separator gets no second one, and an empty
  // base becomes the separator and the name.
  std::string dir = arquivos.GetPath(pathEvento, "Evento", CNPJ, IE, Data, {});
  if (arquivos.AdicionarLiteral) {
    if (dir.empty() || dir.back() != kSep) dir += kSep;
    dir += TpEventoToNome(tipoEvento);
  }
  // The bytes of dir are treated as UTF-8 text when building the path.
  const std::filesystem::path p(reinterpret_cast<const char8_t*>(dir.c_str()));
  // A folder that cannot be created raises EVORuDFeException naming the folder.
  if (!platform::CriarPastasPrivadas(p)) throw EVORuDFeException("Não foi possível criar a pasta \"" + dir + "\"");
  return dir;
}

// Setting the model in the constructor keeps FModeloDFCodigo in step from the start.
TGeralConfNFe::TGeralConfNFe(TConfiguracoes& AOwner) : TGeralConf(AOwner) { SetModeloDF(TpcnModeloDF::moNFe); }

void TGeralConfNFe::SetModeloDF(TpcnModeloDF value) {
  FModeloDF = value;
  // The model's text code is stored as a number; std::stoi throws if that text is not numeric.
  FModeloDFCodigo = std::stoi(ModeloDFToTexto(value));
}

std::string TArquivosConfNFe::GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ, const std::string& IE,
                                            platform::TDateTime Data) {
  return PathEventoDFe(*this, PathEvento, tipoEvento, CNPJ, IE, Data);
}

TConfiguracoesNFe::TConfiguracoesNFe(TVORuDFe* AOwner) : TConfiguracoes(AOwner) {
  FSessaoIni = "NFe";
  WebServices().SetResourceName("VORuNFeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesNFe::CriarGeralConf() { return std::make_unique<TGeralConfNFe>(*this); }
std::unique_ptr<TArquivosConf> TConfiguracoesNFe::CriarArquivosConf() {
  return std::make_unique<TArquivosConfNFe>(*this);
}

// These casts hold because the factory methods above create the NF-e types.
TGeralConfNFe& TConfiguracoesNFe::Geral() { return static_cast<TGeralConfNFe&>(TConfiguracoes::Geral()); }
const TGeralConfNFe& TConfiguracoesNFe::Geral() const {
  return static_cast<const TGeralConfNFe&>(TConfiguracoes::Geral());
}
TArquivosConfNFe& TConfiguracoesNFe::Arquivos() { return static_cast<TArquivosConfNFe&>(TConfiguracoes::Arquivos()); }
const TArquivosConfNFe& TConfiguracoesNFe::Arquivos() const {
  return static_cast<const TArquivosConfNFe&>(TConfiguracoes::Arquivos());
}

}  // namespace dfe::nfe
