#pragma once
// A company's download runs on one workstation at a time. Before it asks
// anything the run takes a reservation of the company on the central server
// (EMPRESA_CONSULTA_RESERVA, one row per company), keeps it while it runs
// and gives it back at its end; a second workstation finds it held and does
// not run. The reservation has a time limit that the run renews while it
// goes on (TManutencaoReserva), so that a workstation that crashed or lost
// its network blocks the company for that long at most.
//
// It is made of the facade's own calls and decided on the server: the row
// is taken by an insert (the company's key refuses a second one) or, once
// its time has passed or it was given back, by an update keyed by the
// company and the holding it had (two workstations cannot both match it);
// the holder is read back whenever an answer does not settle it. Every
// time is the server's (GETDATE()), so the workstations' clocks play no part.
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
  platform::TDateTime Validade = 0;  // server time
};

class TReservaConsulta {
 public:
  // How long a reservation lasts without being renewed.
  static constexpr std::chrono::seconds kValidade{180};

  TReservaConsulta(std::string empresaID, std::string usuarioID, std::string usuarioNome, std::string estacao,
                   std::chrono::seconds validade = kValidade);
  // Gives the reservation back when this run holds it.
  ~TReservaConsulta();
  TReservaConsulta(const TReservaConsulta&) = delete;
  TReservaConsulta& operator=(const TReservaConsulta&) = delete;

  // Takes the company's reservation: empty when this run holds it now,
  // else who holds it. Raises EErroCentral when the server could not tell.
  std::optional<TOcupacaoConsulta> Reserva();
  // Renews its time: empty while this run still holds it, else who took it
  // (its time passed and another workstation reserved the company). Raises
  // EErroCentral when the server could not tell.
  std::optional<TOcupacaoConsulta> Renova();
  // Gives it back; a failure is left to its time limit.
  void Libera() noexcept;

  bool Detida() const { return detida_; }
  std::chrono::seconds Validade() const { return validade_; }

 private:
  struct TLida;
  TLida LeReserva() const;
  // Writes the reservation of this run: a new row, or over the row of the
  // holding `anterior` (empty: a new row). True when the server confirmed.
  bool Grava(const std::string& anterior, platform::TDateTime agora) const;

  std::string empresaID_;
  std::string usuarioID_;
  std::string usuarioNome_;
  std::string estacao_;
  std::string identificacao_;  // this run's holding
  std::chrono::seconds validade_;
  // Written by the renewal thread too.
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
