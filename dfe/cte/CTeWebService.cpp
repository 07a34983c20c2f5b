/*
 * Builds the CT-e service base on the shared DF-e exchange template and gives two helpers: one
 * maps a service name to its schema name, and one reads a layout's service version.
 */
#include "dfe/cte/CTeWebService.h"

namespace dfe::cte {

std::string NomeServicoToSchemaCTe(std::string_view NomeServico) {
  bool ok = false;
  const TLayOutCTe layout = NomeServicoToLayOutCTe(ok, NomeServico);
  return ok ? SchemaCTeToTexto(LayOutCTeToSchemaCTe(layout)) : std::string();
}

std::string LerVersaoServicoCTe(TVORuDFe& componente, TLayOutCTe layout) {
  return TCTeWebService::LerVersaoServico(componente, layout);
}

TCTeWebService::TCTeWebService(TVORuDFe& AOwner)
    : TDFeWebServiceModelo<TModeloWebServiceCTe>(AOwner), FPConfiguracoesCTe(FPConfiguracoesModelo) {
  FPHeaderElement = "cteCabecMsg";
  FPBodyElement = "cteDadosMsg";
}

}  // namespace dfe::cte
