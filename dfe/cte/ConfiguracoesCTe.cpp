/*
 * Builds the CT-e configuration tree: the base tree creates its general and file branches through
 * the two factory overrides here, and the typed accessors cast back to those CT-e types. The event
 * folder rule is the one shared with the NF-e tree.
 */
#include "dfe/cte/ConfiguracoesCTe.h"

#include "dfe/nfe/ConfiguracoesNFe.h"

namespace dfe::cte {

TGeralConfCTe::TGeralConfCTe(TConfiguracoes& AOwner) : TGeralConf(AOwner) { SetModeloDF(TModeloCTe::moCTe); }

void TGeralConfCTe::SetModeloDF(TModeloCTe value) {
  FModeloDF = value;
  // std::stoi reads the model's code text (moCTe gives 57), and a text without leading digits
  // throws std::invalid_argument.
  FModeloDFCodigo = std::stoi(ModeloCTeToTexto(value));
}

std::string TArquivosConfCTe::GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ, const std::string& IE,
                                            platform::TDateTime Data) {
  return nfe::PathEventoDFe(*this, PathEvento, tipoEvento, CNPJ, IE, Data);
}

TConfiguracoesCTe::TConfiguracoesCTe(TVORuDFe* AOwner) : TConfiguracoes(AOwner) {
  // The CT-e settings are read from and saved to the "CTe" section.
  FSessaoIni = "CTe";
  WebServices().SetResourceName("VORuCTeServicos");
}

std::unique_ptr<TGeralConf> TConfiguracoesCTe::CriarGeralConf() { return std::make_unique<TGeralConfCTe>(*this); }
std::unique_ptr<TArquivosConf> TConfiguracoesCTe::CriarArquivosConf() {
  return std::make_unique<TArquivosConfCTe>(*this);
}

// These casts hold because CriarGeralConf and CriarArquivosConf create exactly these CT-e types.
TGeralConfCTe& TConfiguracoesCTe::Geral() { return static_cast<TGeralConfCTe&>(TConfiguracoes::Geral()); }
const TGeralConfCTe& TConfiguracoesCTe::Geral() const {
  return static_cast<const TGeralConfCTe&>(TConfiguracoes::Geral());
}
TArquivosConfCTe& TConfiguracoesCTe::Arquivos() { return static_cast<TArquivosConfCTe&>(TConfiguracoes::Arquivos()); }
const TArquivosConfCTe& TConfiguracoesCTe::Arquivos() const {
  return static_cast<const TArquivosConfCTe&>(TConfiguracoes::Arquivos());
}

}  // namespace dfe::cte
