#pragma once
// The central rows the management window writes for the events of a note:
// NFE_EVENTOS (the events recorded for a note), NFE_USUARIO_MANIFESTOU (who
// manifested a note, and how) and NFE_DUPLICIDADE_EVENTO (the first consult
// of a note's events in the sibling program). Each call builds and frees its
// own REST entity, so it may run on any thread. Nothing here raises: a read
// the server refuses and a write whose reply lacks "Sucess:" come back as a
// failure with the server's text.
#include <string>

#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace gerenciar {

// Outcome of a central call.
struct TResultadoCentral {
  bool Ok = false;
  std::string Erro;  // the server's reason when not Ok
};

// Event-type ids of TIPO_EVENTOS the window relies on.
inline constexpr int kTipoConfirmacao = 184;
inline constexpr int kTipoCiencia = 185;
inline constexpr int kTipoDesconhecimento = 186;
inline constexpr int kTipoNaoRealizada = 187;
inline constexpr int kTipoDesacordoCTe = 210;
inline constexpr int kTipoConfirmacaoCTe = 226;

// Reads `sql` (escaped for the address here) into `tabela`, whose rows are
// emptied first: a failed read never leaves the rows of an earlier one.
TResultadoCentral LeCentral(platform::TMemTable& tabela, const std::string& sql);

// The check of an existing event: the note has an NFE_EVENTOS row whose type
// has the code `codigoEvento` ("210200" ...). `tableChecaEvento` receives
// the rows (NFE_EVENTOS_ID, TPE_CODIGO).
TResultadoCentral ChecaEvento(platform::TMemTable& tableChecaEvento, const std::string& codigoEvento, int idNota,
                              bool& existe);

// A new NFE_EVENTOS row.
struct TNovoEvento {
  int idNota = 0;
  int tipo = 0;
  platform::TDateTime dataHora = 0;       // NFE_EVENTOS_DATA_HORA
  platform::TDateTime dataCadastro = 0;   // NFE_DATA_CADASTRO
  std::string justificativa;             // written only when not empty (trimmed by the caller)
  std::string usuario;                   // NFE_FK_USUARIO, written only when not empty
};
TResultadoCentral InsereEvento(const TNovoEvento& evento);
// The same unless the note has a row of that type already: a manifest
// recorded by another workstation, or by an earlier run that stopped
// halfway, is not recorded twice. When two workstations insert at the same
// moment, each finds the other's row afterwards and both keep the first one
// (the lowest id), so the note ends with one row. `inserido` tells whether
// the row was written here.
TResultadoCentral InsereEventoUmaVez(const TNovoEvento& evento, bool& inserido);

// Brings the note's row of that type into line with an event read from its
// signed file: the registration time, "N" as integrated flag and, when
// `justificativa` is not empty, the justification; inserts the row (new id,
// `agora` as NFE_DATA_CADASTRO, as InsereEventoUmaVez) when the note has
// none of that type.
TResultadoCentral GravaEventoDoArquivo(int idNota, int tipo, platform::TDateTime dhRegEvento,
                                       const std::string& justificativa, platform::TDateTime agora);

// The NFE_USUARIO_MANIFESTOU row of one manifest.
TResultadoCentral InsereManifesto(int idNota, const std::string& operacao, const std::string& usuario,
                                  const std::string& empresa, platform::TDateTime agora);
// The row of the manifest of an event the authority registered: one per
// note and operation, as InsereEventoUmaVez keeps one event row.
TResultadoCentral InsereManifestoUmaVez(int idNota, const std::string& operacao, const std::string& usuario,
                                        const std::string& empresa, platform::TDateTime agora, bool& inserido);

// Records the first consult of a note's events (nothing when the note
// already has its NFE_DUPLICIDADE_EVENTO row). A failed read is a failure;
// `inserido` tells whether a row was written.
TResultadoCentral RegistraConsultaEventos(int idNota, const std::string& chave, const std::string& empresa,
                                          platform::TDateTime agora, bool& inserido);

}  // namespace gerenciar
