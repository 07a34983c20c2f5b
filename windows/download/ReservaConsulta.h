#pragma once
// A company's download runs on one workstation at a time. Before it asks
// anything the run takes a reservation of the company on the central server
// (EMPRESA_CONSULTA_RESERVA, one row per company), keeps it while it runs
// and gives it back at its end; a second workstation finds it held and does
// not run. The reservation has a time limit that the run renews while it
// goes on (TManutencaoReserva), so that a workstation that lost its network
// blocks the company for that long at most; a workstation whose program
// died takes its own reservation over as soon as the program is opened
// again there (the row names the process that holds it, and the station
// sees for sure that the process has ended: one of its own machine, boot,
// process namespace and account, whose entry is gone), and a run whose
// predecessor in the same program could not give it back takes it at once.
// A holder the station cannot see (a program in another namespace, a
// container or a sandbox, or of another account behind a /proc that hides
// other accounts' processes) keeps the company until its time, as another
// station's does; so does a holder whose process the row does not name
// under its current holding (a program of an earlier release took it).
//
// It is made of the facade's own calls and decided on the server: the row
// is taken by an insert (the company's key refuses a second one) or, once
// its time has passed, it was given back or its holder is known dead, by an
// update keyed by the company and the holding's mark (CRES_IDENTIFICACAO).
// Every renewal writes a fresh mark over the one it read, so a takeover that
// read the row before a renewal matches nothing, and a renewal that comes
// after a takeover matches nothing either: of two writes that read the same
// row, one wins. The holder is read back whenever an answer does not settle
// it. Every time is the server's (GETDATE()), so the workstations' clocks
// play no part; the row keeps when the run took the company (CRES_INICIO).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/DateTime.h"

namespace download {

// Who holds a company's reservation.
struct TOcupacaoConsulta {
  std::string Estacao;
  std::string Usuario;
  platform::TDateTime Validade = 0;  // until when, by the server's clock
  platform::TDateTime Agora = 0;     // the server's clock when the row was read
};

class TReservaConsulta {
 public:
  // How long a reservation lasts without being renewed.
  static constexpr std::chrono::seconds kValidade{180};

  // `processo`: this program's process as the machine names it
  // (platform::IdentidadeDoProcesso), which the row keeps with the holding.
  TReservaConsulta(std::string empresaID, std::string usuarioID, std::string usuarioNome, std::string estacao,
                   std::chrono::seconds validade = kValidade, std::string processo = {});
  // Gives the reservation back when this run holds it.
  ~TReservaConsulta();
  TReservaConsulta(const TReservaConsulta&) = delete;
  TReservaConsulta& operator=(const TReservaConsulta&) = delete;

  // Takes the company's reservation: empty when this run holds it now,
  // else who holds it. A reservation of this station whose process has
  // surely ended (the program died and was opened again) is taken over at
  // once.
  // Raises EErroCentral when the server could not tell.
  std::optional<TOcupacaoConsulta> Reserva();
  // Renews its time: empty while this run still holds it, else who took it
  // (its time passed and another workstation reserved the company). Raises
  // EErroCentral when the server could not tell.
  std::optional<TOcupacaoConsulta> Renova();
  // Gives it back; a failure is left to its time limit.
  void Libera() noexcept;

  bool Detida() const { return detida_; }
  std::chrono::seconds Validade() const { return validade_; }

  // Runs between a read of the row and the write that follows from it
  // (tests put another workstation's step there).
  void SetAntesDeGravar(std::function<void()> passo) { antesDeGravar_ = std::move(passo); }

 private:
  struct TLida;
  TLida LeReserva() const;
  // True when the holder read is a process of this station that has ended,
  // or a run of this process that has.
  bool DetentorEncerrado(const TLida& l) const;
  bool TemMarca(const std::string& marca) const;
  // Another reservation alive in this process has that holding.
  bool MarcaDeOutraViva(const std::string& marca) const;
  // Takes the company: a new row, or over the row whose holding is
  // `anterior` (empty: a new row). True when the server confirmed.
  bool Toma(const std::string& anterior, platform::TDateTime agora) const;
  // Moves the holding from `atual` to `nova` with a new time limit. True
  // when the server confirmed.
  bool Prorroga(const std::string& atual, const std::string& nova, platform::TDateTime agora) const;
  std::string Marca() const;

  std::string empresaID_;
  std::string usuarioID_;
  std::string usuarioNome_;
  std::string estacao_;
  std::string processo_;
  std::chrono::seconds validade_;
  std::function<void()> antesDeGravar_;
  // This run's holding, and the one a renewal whose answer did not come may
  // have written; the renewal thread changes them.
  mutable std::mutex mutex_;
  std::string marca_;
  std::string pendente_;
  std::atomic<bool> detida_{false};
};

// Renews a reservation on a thread of its own while it lives, every third of
// its time; tells `aoPerder` who took it when it is no longer the run's (and
// renews no more). A renewal the server could not answer is tried again at
// the next turn.
class TManutencaoReserva {
 public:
  TManutencaoReserva(TReservaConsulta& reserva, std::function<void(const TOcupacaoConsulta&)> aoPerder);
  ~TManutencaoReserva();
  TManutencaoReserva(const TManutencaoReserva&) = delete;
  TManutencaoReserva& operator=(const TManutencaoReserva&) = delete;

 private:
  void Executa();

  TReservaConsulta& reserva_;
  std::function<void(const TOcupacaoConsulta&)> aoPerder_;
  std::mutex mutex_;
  std::condition_variable parar_;
  bool parando_ = false;
  std::thread thread_;
};

}  // namespace download
