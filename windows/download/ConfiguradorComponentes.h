#pragma once
// Set-up of the NF-e and CT-e components from the active company's
// configuration on the central server: environment, state, schema version,
// work folders, save settings, time-outs, TLS and certificate. Every set-up
// builds the whole configuration anew, so nothing of another company (its
// certificate above all) can remain on a component.
#include <filesystem>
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

  // The issued-services NFS-e component: folders, production environment,
  // certificate, the company as issuer and its municipality, which selects
  // the provider. False, with the reason logged, when the company has no
  // municipal registration. Raises EConfiguracaoDFe when the company's
  // configuration or certificate is missing, and the component's own error
  // when the municipality has no provider.
  bool ConfiguraComponenteNFSe(nfse::TVORuNFSe& Componente);
  // The taken-services NFS-e component, without municipality (each consult
  // chooses its own). Raises as above.
  bool ConfiguraComponenteNFSeTomados(nfse::TVORuNFSe& Componente);

  // "produção" or "homologação" for a configured component.
  static std::string Ambiente(const IComponenteDFe& Componente);

 private:
  // The configuration of one family from the loaded row; raises EConfiguracaoDFe.
  TConfigComponenteDFe Monta(bool nfe);
  void Certificado(TConfigComponenteDFe& config);
  // What both NFS-e set-ups share; returns the base folder.
  std::filesystem::path PreparaNFSe(nfse::TVORuNFSe& Componente, bool tomados, bool verificaInscricao);

  TContextoConsulta& ctx_;
};

}  // namespace download
