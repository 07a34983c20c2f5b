#pragma once
// TNFeWebService: the base of every NF-e web service. It binds the exchange
// template to the NF-e component (configuration, status, service address
// and version, through TDFeWebServiceModelo) and restores, after each call,
// the TLS setting and header element that a service may change.
#include <string>

#include "dfe/core/DFeSSLTypes.h"
#include "dfe/core/DFeWebServiceModelo.h"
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

// The NF-e model as TDFeWebServiceModelo sees it.
struct TModeloWebServiceNFe {
  using TConfiguracao = TConfiguracoesNFe;
  using TStatus = TStatusVORuNFe;
  using TLayout = TLayOut;
  using TComponente = TComponenteNFe;
  static constexpr TStatus kParado = TStatusVORuNFe::stIdle;
  static constexpr TLayout kLayoutInicial = TLayOut::LayNfeStatusServico;
  static constexpr std::string_view kMsgSemConfiguracao = "O componente não tem configuração de NF-e.";
  static std::string NomeServico(TLayout layout) { return LayOutToNomeServico(layout); }
  static double NumeroVersao(const TConfiguracao& c) { return VersaoDFToNumero(c.Geral().VersaoDF()); }
};

// The version of a layout's service in the section of the configured state:
// looked up for the configured layout version, written "0.00".
std::string LerVersaoServicoNFe(TVORuDFe& componente, TLayOut layout);

class TNFeWebService : public TDFeWebServiceModelo<TModeloWebServiceNFe> {
 public:
  // The owner's configuration must be a TConfiguracoesNFe.
  explicit TNFeWebService(TVORuDFe& AOwner);

  // The model of an access key (55 or 65); the configured model for an empty
  // key or another model code.
  TpcnModeloDF ModeloDFPorChave(const std::string& AChave) const;

 protected:
  void IniciarServico() override;
  void EncerrarServico() override;

  TSSLType FOldSSLType = TSSLType::LT_TLSv1_2;
  std::string FOldHeaderElement;
  TConfiguracoesNFe* FPConfiguracoesNFe;
};

}  // namespace dfe::nfe
