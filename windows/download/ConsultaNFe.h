#pragma once
// The NF-e consult by last NSU: batch after batch of the documents the
// national distribution holds for the company, with the automatic
// acknowledgement and the download by key of the notes it received, every
// document that concerns the company queued on the central server, the last
// NSU stored after each batch and the one-hour lock after an excessive-use
// answer.
//
// The next request always starts from the last NSU whose document was dealt
// with (or from the reply's ultNSU after a whole batch, never going back);
// a document whose records cannot be written ends the consult with the NSU
// just before it stored, so that the next consult reads it again.
#include <cstdint>
#include <functional>
#include <string>

#include "windows/download/ContextoConsulta.h"
#include "windows/download/LeituraNSU.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/ManifestoDestinatario.h"

namespace download {

class TConsultaNFe : public TLeituraNSU {
 public:
  TConsultaNFe(TContextoConsulta& ctx, TDownloadPorChave& download, TManifestoDestinatario& manifesto,
               std::function<void()> pausa = {});

  // Raises EAbort (already logged) for the lock and for batch errors.
  void getConsultaNFe();

 private:
  enum class TResultado { Avanca, Salta, Retem };

  TResultado Documento(const TDocumentoDistribuido& doc);
  TResultado Nota(const TDocumentoDistribuido& doc);
  TResultado ResumoEvento(const TDocumentoDistribuido& doc);
  TResultado Evento(const TDocumentoDistribuido& doc);
  bool Insere(const TLinhaProcessamento& linha, const std::string& erro, const std::string& repete);
  bool VerificaTrava(const std::string& horaTrava, platform::TDateTime dataTrava);
  void RegistraConsumoIndevido();

  TDownloadPorChave& download_;
  TManifestoDestinatario& manifesto_;
  std::function<void()> pausa_;
};

// The situation column of a queue row: authorised 1, denied 2, cancelled 3;
// empty for any other situation.
std::optional<int> SituacaoProcessamento(dfe::TSituacaoDFe s);

}  // namespace download
