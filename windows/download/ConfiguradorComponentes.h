#pragma once
// Set-up of the NF-e and CT-e components from the active company's
// configuration on the central server: environment, state, schema version,
// work folders, save settings, time-outs, TLS and certificate. Every set-up
// builds the whole configuration anew, so nothing of another company (its
// certificate above all) can remain on a component.
#include <stdexcept>
#include <string>

#include "windows/download/ComponentesDFe.h"
#include "windows/download/ContextoConsulta.h"

namespace download {

// A set-up that cannot be completed; the message says why.
class EConfiguracaoDFe : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TConfiguradorComponentes {
 public:
  explicit TConfiguradorComponentes(TContextoConsulta& ctx) : ctx_(ctx) {}

  // Reads the company configuration again and configures the component;
  // false, with the reason logged, when it cannot.
  bool ConfiguraComponenteNFe(IComponenteNFe& Componente);
  // Configures from the row the NF-e set-up of the run loaded; raises
  // EConfiguracaoDFe when it cannot.
  bool ConfiguraComponenteCTe(IComponenteCTe& Componente);

  // "produção" or "homologação" for a configured component.
  static std::string Ambiente(const IComponenteDFe& Componente);

 private:
  // The configuration of one family from the loaded row; raises EConfiguracaoDFe.
  TConfigComponenteDFe Monta(bool nfe);
  void Certificado(TConfigComponenteDFe& config);

  TContextoConsulta& ctx_;
};

}  // namespace download
