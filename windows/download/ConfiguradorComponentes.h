#pragma once
// Set-up of the NF-e, CT-e and NFS-e components from the active company's
// configuration on the central server: environment, state, schema version,
// work folders, save settings, time-outs, TLS and certificate. Every set-up
// builds the whole configuration anew, and a set-up that cannot be completed
// leaves the component as new, so nothing of another company (its
// certificate above all) can remain on a component. A kind whose set-up
// failed (the log names the company and the cause) is not set up again in
// the same run, so none of that kind's consults is made for the company;
// but a set-up that failed because a read of the central server failed
// fails alone: the next one reads again.
//
// The configuration row (with the certificate row) is read once per run, by
// the first set-up that can read it; every later set-up takes the row read.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "admin/DadosBasico.h"
#include "platform/MemTable.h"
#include "windows/download/ComponentesDFe.h"
#include "windows/download/ContextoConsulta.h"
#include "windows/download/RepositorioDownload.h"

namespace download {

// Why a set-up could not be completed.
enum class TFalhaConfiguracao {
  SemConfiguracao,     // no configuration row, or no certificate
  PastaSchema,         // the schema folder is missing
  LeituraCertificado,  // the certificate row could not be read
  SenhaCertificado,    // the stored certificate has no password
  CertificadoVencido,  // the certificate expired (by the run's clock)
  Outra,               // an unknown schema version and the like
};

// A set-up that cannot be completed; the message says why.
class EConfiguracaoDFe : public std::runtime_error {
 public:
  explicit EConfiguracaoDFe(const std::string& msg, TFalhaConfiguracao falha = TFalhaConfiguracao::Outra,
                            bool transitoria = false)
      : std::runtime_error(msg), falha_(falha), transitoria_(transitoria) {}
  TFalhaConfiguracao Falha() const { return falha_; }
  // A read of the central server failed: the set-up may well be completed
  // the next time.
  bool Transitoria() const { return transitoria_; }

 private:
  TFalhaConfiguracao falha_;
  bool transitoria_;
};

// The two windows that set the components up: the download window, and the
// management window, which sends events (event files saved, the CT-e layout
// always 4.00).
enum class TUsoComponentes { Download, Gerenciar };

// The configuration of one family (NF-e when `nfe`) from the company's loaded
// configuration row: checks the schema folder, creates the company's work
// folders and reads the stored certificate through `repositorio`. Raises
// EConfiguracaoDFe.
TConfigComponenteDFe MontaConfiguracaoDFe(platform::TMemTable& configEmpresa, const admin::TDadosBasico& dados,
                                          const TRepositorioDownload& repositorio, bool nfe,
                                          TUsoComponentes uso = TUsoComponentes::Download);

class TConfiguradorComponentes {
 public:
  explicit TConfiguradorComponentes(TContextoConsulta& ctx) : ctx_(ctx) {}

  // Configures the component from the company configuration, read first
  // when the run has not read it yet; false, with the reason logged, when it
  // cannot (at once when an NF-e set-up of this run failed before).
  bool ConfiguraComponenteNFe(IComponenteNFe& Componente);
  // Configures from the row the NF-e set-up of the run loaded (read when no
  // set-up could read it); raises EConfiguracaoDFe when it cannot.
  bool ConfiguraComponenteCTe(IComponenteCTe& Componente);

  // The issued-services NFS-e component: folders, production environment,
  // certificate, the company as issuer and its municipality, which selects
  // the provider. False, with the reason logged, when the company has no
  // municipal registration. Raises EConfiguracaoDFe when the company's
  // configuration or certificate is missing or the municipality has no
  // provider (with the component's own message). A component that is not
  // set up is replaced by a new one.
  bool ConfiguraComponenteNFSe(std::unique_ptr<nfse::TVORuNFSe>& Componente);
  // The taken-services NFS-e component, without municipality (each consult
  // chooses its own). Raises as above.
  bool ConfiguraComponenteNFSeTomados(std::unique_ptr<nfse::TVORuNFSe>& Componente);

  // "produção" or "homologação" for a configured component.
  static std::string Ambiente(const IComponenteDFe& Componente);

 private:
  // Runs the set-up of a kind: a kind that failed earlier in this run is
  // refused at once; a set-up that raises is recorded and logged as the
  // failure of its kind. Either way `limpa` empties the component and
  // EConfiguracaoDFe is raised with the cause.
  template <class Prepara, class Limpa>
  void Configura(TTipoConsulta tipo, Prepara prepara, Limpa limpa);
  // Reads the company configuration row into the run's context; raises
  // EConfiguracaoDFe (transitory) when the read fails.
  void CarregaConfiguracao();
  // What both NFS-e set-ups share; returns the base folder (empty when the
  // registration is required and missing).
  std::filesystem::path PreparaNFSe(nfse::TVORuNFSe& Componente, bool tomados, bool verificaInscricao);
  // Raises EConfiguracaoDFe (CertificadoVencido) when the set-up's
  // certificate has expired by the run's clock. A certificate that cannot be
  // read here passes: the component says why when it loads it.
  void VerificaValidade(const TConfigComponenteDFe& config);

  TContextoConsulta& ctx_;
  // The expiry of the last certificate looked at (the same one serves every
  // set-up of the run), 0 when unknown.
  std::string certificadoVisto_;
  platform::TDateTime vencimentoVisto_ = 0;
};

}  // namespace download
