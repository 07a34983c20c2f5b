#pragma once
// TCTeWebService: the base of every CT-e web service. It binds the exchange
// template to the CT-e component (configuration, status, service address
// and version, through TDFeWebServiceModelo) with the CT-e SOAP elements.
#include <string>

#include "dfe/core/DFeWebServiceModelo.h"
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

// The CT-e model as TDFeWebServiceModelo sees it.
struct TModeloWebServiceCTe {
  using TConfiguracao = TConfiguracoesCTe;
  using TStatus = TStatusVORuCTe;
  using TLayout = TLayOutCTe;
  using TComponente = TComponenteCTe;
  static constexpr TStatus kParado = TStatusVORuCTe::stCTeIdle;
  static constexpr TLayout kLayoutInicial = TLayOutCTe::LayCTeStatusServico;
  static constexpr std::string_view kMsgSemConfiguracao = "O componente não tem configuração de CT-e.";
  static std::string NomeServico(TLayout layout) { return LayOutCTeToNomeServico(layout); }
  static double NumeroVersao(const TConfiguracao& c) { return VersaoCTeToNumero(c.Geral().VersaoDF()); }
};

// The version ("0.00") of a layout's service in the section of the
// configured state, looked up for the configured layout version.
std::string LerVersaoServicoCTe(TVORuDFe& componente, TLayOutCTe layout);

class TCTeWebService : public TDFeWebServiceModelo<TModeloWebServiceCTe> {
 public:
  // The owner's configuration must be a TConfiguracoesCTe.
  explicit TCTeWebService(TVORuDFe& AOwner);

 protected:
  TConfiguracoesCTe* FPConfiguracoesCTe;
};

}  // namespace dfe::cte
