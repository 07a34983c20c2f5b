#pragma once
// The open rows of the processing queue: keys typed by the user ("F") and
// notes still waiting for their XML ("P"), with the rows of their events.
// Each row is checked against the notes already stored (a stored note's own
// row goes, the row of one of its events goes to the server complete),
// consulted at the tax authority, manifested when needed, downloaded by key
// and written back. Also the registration of a typed key from the download
// popup.
#include <string>

#include "windows/download/ConfiguradorComponentes.h"
#include "windows/download/ContextoConsulta.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/ManifestoDestinatario.h"

namespace download {

class TChavesPendentes {
 public:
  // Tries a failing row gets before it is logged and passed over.
  static constexpr int kTentativasPorLinha = 3;
  // A note authorised longer ago than this (days) can no longer be
  // downloaded: its pending row is closed.
  static constexpr double kDiasParaDownload = 90.0;

  TChavesPendentes(TContextoConsulta& ctx, TConfiguradorComponentes& configurador, TDownloadPorChave& download,
                   TManifestoDestinatario& manifesto)
      : ctx_(ctx), configurador_(configurador), download_(download), manifesto_(manifesto) {}

  void ProcessaChavesInformadas() { Processa(true); }
  void ProcessaNotasPendentes() { Processa(false); }
  // The note's situation code as text ("100", "101", "110", "656" ...);
  // empty when the consult failed.
  std::string ConsultaSituacaoNFe(const std::string& Chave);

 private:
  void Processa(bool informadas);
  void Trata(const TPendente& linha, bool informadas);
  // A row carrying an event whose note is stored: completed for the server.
  void EnviaEventoDeNotaGravada(platform::TMemTable& t, const TPendente& linha);

  TContextoConsulta& ctx_;
  TConfiguradorComponentes& configurador_;
  TDownloadPorChave& download_;
  TManifestoDestinatario& manifesto_;
  TSituacaoConsultada ultimaSituacao_;
};

// Outcome of registering a typed key.
enum class TChaveInformada { Registrada, JaIntegrada };

// Checks a typed key (44 digits, valid access key, model 55) and queues it
// as a row "F" for the company. Raises std::runtime_error with the message
// to show.
TChaveInformada RegistraChaveInformada(const TRepositorioDownload& repositorio, const std::string& edtChave,
                                       platform::TDateTime agora);

}  // namespace download
