#pragma once
// TCTeWebService: the base of every CT-e web service. It binds the exchange
// template to the CT-e component: the typed configuration, the component's
// status while a service runs and the "versaoDados" of the SOAP header.
#include <string>

#include "dfe/core/DFeWebService.h"
#include "dfe/cte/ConfiguracoesCTe.h"
#include "dfe/cte/pcnConversaoCTe.h"

namespace dfe::cte {

// The namespace of the published CT-e schemas.
inline constexpr std::string_view kNameSpaceCTe = "http://www.portalfiscal.inf.br/cte";

// The schema name of a CT-e service ("CTeDistribuicaoDFe" -> "distDFeInt");
// empty for a name outside the layout table.
std::string NomeServicoToSchemaCTe(std::string_view NomeServico);

// What a CT-e web service asks of the component that owns it, besides the
// DF-e component base. The CT-e component implements it; a service whose
// owner does not shows no status and finds the version of a layout with
// LerVersaoServicoCTe.
class TComponenteCTe {
 public:
  virtual ~TComponenteCTe() = default;
  virtual void SetStatus(TStatusVORuCTe stNewStatus) = 0;
  virtual std::string LerVersaoDeParams(TLayOutCTe LayOutServico) = 0;
};

// The version ("0.00") of a layout's service in the section of the
// configured state, looked up for the configured layout version.
std::string LerVersaoServicoCTe(TVORuDFe& componente, TLayOutCTe layout);

class TCTeWebService : public TDFeWebService {
 public:
  // The owner's configuration must be a TConfiguracoesCTe.
  explicit TCTeWebService(TVORuDFe& AOwner);

  TStatusVORuCTe Status() const { return FPStatus; }
  TLayOutCTe Layout() const { return FPLayout; }

  void Clear() override;

 protected:
  void IniciarServico() override;
  void DefinirURL() override;
  void EncerrarServico() override;
  std::string GerarVersaoDadosSoap() override;

  void SetStatusComponente(TStatusVORuCTe status);

  TStatusVORuCTe FPStatus = TStatusVORuCTe::stCTeIdle;
  TLayOutCTe FPLayout = TLayOutCTe::LayCTeStatusServico;
  TConfiguracoesCTe* FPConfiguracoesCTe;
};

}  // namespace dfe::cte
