/*
 * Implements the NF-e base service. IniciarServico records the owner's TLS type and header element
 * before a service can change them, and EncerrarServico puts both back, so each call must pass
 * through both, in that order. The free functions resolve schema names and layout versions.
 */
#include "dfe/nfe/NFeWebService.h"

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/DFeSSL.h"
#include "dfe/core/VORuDFe.h"
#include "platform/Text.h"

namespace dfe::nfe {

std::string NomeServicoToSchemaNFe(std::string_view NomeServico) {
  bool ok = false;
  const TLayOut layout = NomeServicoToLayOut(ok, NomeServico);
  // The name passes through the layout table, then the schema table; an unknown name stops at the
  // first step.
  return ok ? SchemaNFeToTexto(LayOutToSchemaNFe(layout)) : std::string();
}

std::string LerVersaoServicoNFe(TVORuDFe& componente, TLayOut layout) {
  return TNFeWebService::LerVersaoServico(componente, layout);
}

TNFeWebService::TNFeWebService(TVORuDFe& AOwner)
    : TDFeWebServiceModelo<TModeloWebServiceNFe>(AOwner), FPConfiguracoesNFe(FPConfiguracoesModelo) {}

void TNFeWebService::IniciarServico() {
  TDFeWebService::IniciarServico();
  FOldSSLType = FPDFeOwner->SSL().SSLType;
  FOldHeaderElement = FPHeaderElement;
  // From layout version 4.00 on, the message goes without the header element; the copy saved above
  // restores it.
  if (FPConfiguracoesNFe->Geral().VersaoDF() >= TpcnVersaoDF::ve400) FPHeaderElement.clear();
  SetStatusComponente(FPStatus);
}

void TNFeWebService::EncerrarServico() {
  // Restored before the base class ends the service.
  FPDFeOwner->SSL().SSLType = FOldSSLType;
  FPHeaderElement = FOldHeaderElement;
  TDFeWebServiceModelo::EncerrarServico();
}

TpcnModeloDF TNFeWebService::ModeloDFPorChave(const std::string& AChave) const {
  const std::string chave = platform::Trim(AChave);
  if (chave.empty()) return FPConfiguracoesNFe->Geral().ModeloDF();
  bool ok = false;
  const TpcnModeloDF modelo = TextoToModeloDF(ok, util::ModeloDaChave(chave));
  return ok ? modelo : FPConfiguracoesNFe->Geral().ModeloDF();
}

}  // namespace dfe::nfe
