#pragma once
// TDFeWebServiceModelo: the binding of the exchange template to the
// component of one document model (NF-e, CT-e), shared by the models' web
// service bases. It keeps the model's configuration, shows the component's
// status while a service runs, finds the service address and version of the
// service's layout, and writes the "versaoDados" of the SOAP header.
//
// TModelo describes the model:
//   TConfiguracao, TStatus, TLayout  the model's configuration, status and
//                                    layout types;
//   TComponente                      what the model's component implements:
//                                    SetStatus(TStatus) and
//                                    LerVersaoDeParams(TLayout) -> "0.00";
//   kParado                          the status of a component at rest;
//   kLayoutInicial                   the layout before a service sets one;
//   kMsgSemConfiguracao              the error for an owner without the
//                                    model's configuration;
//   NomeServico(TLayout)             the service name of a layout;
//   NumeroVersao(const TConfiguracao&)  the configured layout version.
#include <cstdio>
#include <string>
#include <string_view>

#include "dfe/core/DFeSSL.h"
#include "dfe/core/DFeWebService.h"
#include "dfe/core/Exceptions.h"
#include "dfe/core/VORuDFe.h"

namespace dfe {

// A version number written with two decimals and a point ("1.01").
inline std::string FormatarVersaoServico(double versao) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.2f", versao);
  return texto;
}

template <typename TModelo>
class TDFeWebServiceModelo : public TDFeWebService {
 public:
  using TConfiguracao = typename TModelo::TConfiguracao;
  using TStatus = typename TModelo::TStatus;
  using TLayout = typename TModelo::TLayout;
  using TComponente = typename TModelo::TComponente;

  // The owner's configuration must be the model's.
  explicit TDFeWebServiceModelo(TVORuDFe& AOwner)
      : TDFeWebService(AOwner), FPConfiguracoesModelo(&ConfiguracaoDoComponente(AOwner)) {
    TDFeWebServiceModelo::Clear();
  }

  TStatus Status() const { return FPStatus; }
  TLayout Layout() const { return FPLayout; }

  void Clear() override {
    TDFeWebService::Clear();
    FPStatus = TModelo::kParado;
    FPDFeOwner->SSL().UseCertificateHTTP = true;
  }

  // The component's configuration of the model; throws EVORuDFeException
  // when the component has another one.
  static TConfiguracao& ConfiguracaoDoComponente(TVORuDFe& componente) {
    auto* c = dynamic_cast<TConfiguracao*>(&componente.Configuracoes());
    if (c == nullptr) throw EVORuDFeException(std::string(TModelo::kMsgSemConfiguracao));
    return *c;
  }

  // The version ("0.00") of a layout's service in the section of the
  // configured state, looked up for the configured layout version.
  static std::string LerVersaoServico(TVORuDFe& componente, TLayout layout) {
    TConfiguracao& c = ConfiguracaoDoComponente(componente);
    const double v =
        componente.LerVersaoDeParams(componente.GetNomeModeloDFe(), c.WebServices().UF(), c.WebServices().Ambiente(),
                                     TModelo::NomeServico(layout), TModelo::NumeroVersao(c));
    return FormatarVersaoServico(v);
  }

  // The version of a layout's service as the model's component settles it;
  // for an owner that is no such component, LerVersaoServico.
  static std::string VersaoDoServico(TVORuDFe& componente, TLayout layout) {
    auto* modelo = dynamic_cast<TComponente*>(&componente);
    return modelo ? modelo->LerVersaoDeParams(layout) : LerVersaoServico(componente, layout);
  }

 protected:
  void IniciarServico() override {
    TDFeWebService::IniciarServico();
    SetStatusComponente(FPStatus);
  }

  void EncerrarServico() override { SetStatusComponente(TModelo::kParado); }

  // The address of the layout's service for the configured state,
  // environment and layout version.
  void DefinirURL() override {
    double versao = TModelo::NumeroVersao(*FPConfiguracoesModelo);
    FPDFeOwner->LerServicoDeParams(FPDFeOwner->GetNomeModeloDFe(), FPConfiguracoesModelo->WebServices().UF(),
                                   FPConfiguracoesModelo->WebServices().Ambiente(), TModelo::NomeServico(FPLayout),
                                   versao, FPURL);
    FPVersaoServico = FormatarVersaoServico(versao);
  }

  std::string GerarVersaoDadosSoap() override {
    if (FPVersaoServico.empty()) FPVersaoServico = VersaoDoServico(*FPDFeOwner, FPLayout);
    return "<versaoDados>" + FPVersaoServico + "</versaoDados>";
  }

  void SetStatusComponente(TStatus status) {
    if (auto* componente = dynamic_cast<TComponente*>(FPDFeOwner)) componente->SetStatus(status);
  }

  TStatus FPStatus = TModelo::kParado;
  TLayout FPLayout = TModelo::kLayoutInicial;
  TConfiguracao* FPConfiguracoesModelo;
};

}  // namespace dfe
