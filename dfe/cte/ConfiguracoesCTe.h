#pragma once
// The configuration tree of the CT-e component: the DF-e tree with the CT-e
// general settings (document model, layout version), the CT-e file settings
// and the CT-e service table ("VORuCTeServicos").
#include <string>

#include "dfe/core/Configuracoes.h"
#include "dfe/cte/pcnConversaoCTe.h"
#include "platform/DateTime.h"

namespace dfe::cte {

class TGeralConfCTe : public TGeralConf {
 public:
  explicit TGeralConfCTe(TConfiguracoes& AOwner);

  TModeloCTe ModeloDF() const { return FModeloDF; }
  // Also sets ModeloDFCodigo (57, 64, 67; 57 for moCTeSimp).
  void SetModeloDF(TModeloCTe value);
  int ModeloDFCodigo() const { return FModeloDFCodigo; }
  TVersaoCTe VersaoDF() const { return FVersaoDF; }
  void SetVersaoDF(TVersaoCTe value) { FVersaoDF = value; }

 private:
  TModeloCTe FModeloDF = TModeloCTe::moCTe;
  int FModeloDFCodigo = 57;
  TVersaoCTe FVersaoDF = TVersaoCTe::ve400;
};

class TArquivosConfCTe : public TArquivosConf {
 public:
  explicit TArquivosConfCTe(TConfiguracoes& AOwner) : TArquivosConf(AOwner) {}

  // The folder of saved event files; the same rule as the NF-e tree's.
  std::string GetPathEvento(TpcnTpEvento tipoEvento, const std::string& CNPJ = {}, const std::string& IE = {},
                            platform::TDateTime Data = 0);

  bool EmissaoPathCTe = false;  // folders by the document's date instead of today's
  bool SalvarApenasCTeProcessados = false;
  bool NormatizarMunicipios = false;
  std::string PathCTe;
  std::string PathInu;
  std::string PathEvento;
  std::string PathArquivoMunicipios;
  bool SalvarEvento = false;
};

class TConfiguracoesCTe : public TConfiguracoes {
 public:
  explicit TConfiguracoesCTe(TVORuDFe* AOwner = nullptr);

  TGeralConfCTe& Geral();
  const TGeralConfCTe& Geral() const;
  TArquivosConfCTe& Arquivos();
  const TArquivosConfCTe& Arquivos() const;

 protected:
  std::unique_ptr<TGeralConf> CriarGeralConf() override;
  std::unique_ptr<TArquivosConf> CriarArquivosConf() override;
};

}  // namespace dfe::cte
