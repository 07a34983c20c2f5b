#pragma once
// TNFeWebService: the base of every NF-e web service. It binds the exchange
// template to the NF-e component: the typed configuration, the component's
// status while a service runs, the "versaoDados" of the SOAP header, and the
// restore, after each call, of the TLS setting and header element that a
// service may change.
#include <string>

#include "dfe/core/DFeSSLTypes.h"
#include "dfe/core/DFeWebService.h"
#include "dfe/nfe/ConfiguracoesNFe.h"
#include "dfe/nfe/pcnConversaoNFe.h"

namespace dfe::nfe {

// The namespace of the published NF-e schemas.
inline constexpr std::string_view kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";

// The schema name of an NF-e service ("NFeDistribuicaoDFe" -> "distDFeInt");
// empty for a name outside the layout table.
std::string NomeServicoToSchemaNFe(std::string_view NomeServico);

// What an NF-e web service asks of the component that owns it, besides the
// DF-e component base (model name, namespace, service lookups). The NF-e
// component implements it; a service whose owner does not shows no status
// and finds the version of a layout with LerVersaoServicoNFe.
class TComponenteNFe {
 public:
  virtual ~TComponenteNFe() = default;
  virtual void SetStatus(TStatusVORuNFe stNewStatus) = 0;
  // The service version ("0.00") the service table and schema folder
  // settle on for a layout.
  virtual std::string LerVersaoDeParams(TLayOut LayOutServico) = 0;
};

// The version of a layout's service in the section of the configured state:
// looked up for the configured layout version, written "0.00".
std::string LerVersaoServicoNFe(TVORuDFe& componente, TLayOut layout);

// A version number written with two decimals and a point ("1.01").
std::string FormatarVersaoServico(double versao);

class TNFeWebService : public TDFeWebService {
 public:
  // The owner's configuration must be a TConfiguracoesNFe.
  explicit TNFeWebService(TVORuDFe& AOwner);

  TStatusVORuNFe Status() const { return FPStatus; }
  TLayOut Layout() const { return FPLayout; }

  void Clear() override;

  // The model of an access key (55 or 65); the configured model for an empty
  // key or another model code.
  TpcnModeloDF ModeloDFPorChave(const std::string& AChave) const;

 protected:
  void IniciarServico() override;
  void DefinirURL() override;
  void EncerrarServico() override;
  std::string GerarVersaoDadosSoap() override;

  void SetStatusComponente(TStatusVORuNFe status);

  TSSLType FOldSSLType = TSSLType::LT_TLSv1_2;
  std::string FOldHeaderElement;
  TStatusVORuNFe FPStatus = TStatusVORuNFe::stIdle;
  TLayOut FPLayout = TLayOut::LayNfeStatusServico;
  TConfiguracoesNFe* FPConfiguracoesNFe;
};

}  // namespace dfe::nfe
