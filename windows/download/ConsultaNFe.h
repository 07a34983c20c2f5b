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
// a document that cannot be dealt with ends the consult with the NSU just
// before it stored (see TLeituraNSU). A document already queued (a note, or
// an event of the same key, code and sequence) is not queued again when a
// range is read a second time; the event itself, delivered after its
// summary was queued, completes the row of that summary (of its own
// sequence: a note's correction letters are events of their own).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "windows/download/ContextoConsulta.h"
#include "windows/download/LeituraNSU.h"
#include "windows/download/DownloadPorChave.h"
#include "windows/download/ManifestoDestinatario.h"

namespace download {

class TConsultaNFe : public TLeituraNSU {
 public:
  TConsultaNFe(TContextoConsulta& ctx, TDownloadPorChave& download, TManifestoDestinatario& manifesto,
               std::function<void()> pausa = {});

  // Raises EAbort (already logged) for batch errors.
  void getConsultaNFe();

 private:
  TResultado Documento(const TDocumentoDistribuido& doc);
  TResultado Nota(const TDocumentoDistribuido& doc);
  TResultado ResumoEvento(const TDocumentoDistribuido& doc);
  TResultado Evento(const TDocumentoDistribuido& doc);
  TResultado Insere(const TLinhaProcessamento& linha, const std::string& erro, const std::string& repete);
  // The queued row `id` of the note takes the manifest of `linha` (and its
  // XML when the row has none).
  TResultado ManifestoNaFila(int id, const TLinhaProcessamento& linha);
  // The event's code as TIPO_EVENTOS registers it, and the event rows of
  // that key, code and sequence queued already; nullopt (logged, the
  // document held) when either read failed.
  std::optional<std::vector<TRepositorioDownload::TEventoNaFila>> EventoNaFila(const std::string& chave,
                                                                             dfe::TpcnTpEvento tpEvento,
                                                                             int nSeqEvento, std::string& codigo);
  // The full event of a key whose summary's row is queued: the row takes the
  // event's document in place of the summary's.
  TResultado CompletaResumo(int id, const TDocumentoDistribuido& doc);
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
