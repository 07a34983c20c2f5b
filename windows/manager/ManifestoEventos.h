#pragma once
// The five manifest operations of the management window and their arming:
// what each operation is (event code, event type, texts, limit), the
// refusals before the check, the check that drops the ticked notes that
// already carry the event, and what the window does after the check. The
// send run is TEnvioManifesto (EnvioManifesto.h).
//
// The functions work on an in-memory table of the list's shape (NFE_ID,
// NFE_NUMERO, NFE_CHAVE, NFE_SITUACAO, NFE_SIT_NF_PELM, selecionar,
// Situacao_Temp, NFSITUACAOENVIO) whose view holds the ticked rows (the
// selection filter on); they never touch a control.
#include <optional>
#include <string>
#include <vector>

#include "dfe/core/pcnConversao.h"
#include "platform/MemTable.h"
#include "windows/manager/GerenciarDFeControle.h"

namespace gerenciar {

// A message for the user.
struct TAviso {
  enum class TTipo { ToastErro, ToastSucesso, Informacao };
  TTipo Tipo = TTipo::ToastErro;
  std::string Texto;
};

// What one operation is.
struct TDefinicaoOperacao {
  TOperacao Operacao;
  bool CTe;                   // an entry of the CT-e popup
  const char* Entrada;        // the popup entry's caption
  const char* CodigoEvento;   // the code the check looks for
  dfe::TpcnTpEvento Evento;   // what is sent (nothing for the CT-e confirmation)
  int TipoEvento;             // NFE_EVENTOS_FK_TP_EVENTO
  const char* Manifesto;      // NFEUSU_OPERACAO
  int Limite;                 // most ticked notes per run
  TAviso AvisoLimite;
  const char* RecusaCancelada;  // refusal of a cancelled note; nullptr when none
  const char* RecusaPelm;       // refusal of a note already recorded at the firm; nullptr when none
  TAviso Descartadas;           // some ticked notes already carry the event
  TAviso Cancelada;             // all of them do (or none is ticked)
  bool PesquisaAoCancelar;      // the list's search runs again after the cancelled notice
  const char* TextoOperacao;    // lblOperacao on the send page
  bool Justificativa;           // the justification box is shown and required
};

const TDefinicaoOperacao& DefinicaoOperacao(TOperacao op);

// The fields of one list row the arming reads.
struct TLinhaNota {
  int NFE_ID = 0;
  std::string NFE_NUMERO;
  std::string NFE_SITUACAO;
  std::string NFE_SIT_NF_PELM;
};
TLinhaNota LinhaAtual(const platform::TMemTable& lista);

// The refusal for the current row and for every ticked row of `marcadas`
// (a cancelled note; for the NF-e operations also a note already recorded
// at the firm); nullopt when the operation may go on.
std::optional<TAviso> RecusaArmacao(const TDefinicaoOperacao& op, const TLinhaNota& atual,
                                    const platform::TMemTable& marcadas);

// The limit message when more than the operation's limit are ticked.
std::optional<TAviso> AvisoLimite(const TDefinicaoOperacao& op, int marcadas);

// A ticked note whose recorded events could not be read.
struct TFalhaVerificacao {
  int NFE_ID = 0;
  std::string NFE_NUMERO;
  std::string Erro;
};

struct TVerificacao {
  bool Descartadas = false;  // at least one row was dropped
  std::vector<TFalhaVerificacao> Falhas;
};

// Walks the ticked rows of `lista` and drops (unticks, empty state) every
// row that already has a recorded event of `codigoEvento`; the others get
// state "0". A row whose events could not be read stays ticked with state
// "0" and is reported in Falhas: it is never dropped, and never judged on
// the answer read for another row.
TVerificacao VerificaEventoExistente(platform::TMemTable& lista, const std::string& codigoEvento);

// What the window does after the check.
struct TContinuacao {
  std::vector<TAviso> Avisos;    // shown in this order
  bool Arma = false;             // go to the send page with the remaining rows
  bool PesquisaNovamente = false;  // remove the filter and run the list's search again
};
TContinuacao ContinuaArmacao(const TDefinicaoOperacao& op, const TVerificacao& verificacao, int restantes);

// The justification of the send page: at least 15 characters after trimming.
bool JustificativaValida(const std::string& texto);
inline constexpr const char* kAvisoJustificativa = "Informe uma justificativa maior que 15 caracteres! ";
// The memo holds at most this many characters.
inline constexpr int kTamanhoJustificativa = 500;

// Row states of a run (Situacao_Temp and NFSITUACAOENVIO).
inline constexpr const char* kAguardando = "0";
inline constexpr const char* kEnviando = "1";
inline constexpr const char* kFalhou = "2";
inline constexpr const char* kConcluido = "3";

// Writes a state into both state columns of the current row.
void GravaSituacao(platform::TMemTable& lista, const std::string& situacao);

// The NFE_ID of every row of the view, first to last.
std::vector<int> IdsDaLista(const platform::TMemTable& lista);

// A private copy of the rows `origem` shows (all its fields), for a worker
// that must not touch the table a grid shows.
void CopiaLinhasVisiveis(const platform::TMemTable& origem, platform::TMemTable& destino);
// Brings the tick and both state columns of every row of `de` into the row
// of the same NFE_ID of `para` (its filter and cursor are kept).
void AplicaSituacoes(const platform::TMemTable& de, platform::TMemTable& para);

// The number of characters of a UTF-8 text.
int Caracteres(const std::string& texto);

}  // namespace gerenciar
