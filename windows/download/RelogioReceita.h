#pragma once
// The time the run measures its rules by. Every reply of the national
// distribution says when the authority answered (its dhResp, with its zone);
// once one has come, "now" is that moment carried forward by a clock that
// only goes forward (the machine's steady clock), so that a change of the
// workstation's clock afterwards (by hand, a dead battery, a jump of the
// time service) moves nothing. Until a reply has come, the workstation's
// clock is all there is. A workstation clock within a few minutes of the
// authority's is taken as it is.
//
// The same clock serves every run of the window (the program's own lives as
// long as the program): a run that starts knows what the last reply said.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/DateTime.h"
#include "windows/download/ComponentesDFe.h"

namespace download {

// The workstation's clock: local wall-clock time.
using TRelogio = std::function<platform::TDateTime()>;
// Seconds of a clock that never jumps; only differences between two
// readings mean anything.
using TDecorrido = std::function<double()>;

class TRelogioReceita {
 public:
  // How far the workstation's clock may be from the authority's before the
  // authority's is taken instead (and the difference said).
  static constexpr double kToleranciaMinutos = 5;

  // Default clocks: platform::Now and the machine's steady clock.
  explicit TRelogioReceita(TRelogio estacao = {}, TDecorrido decorrido = {});

  // A reply of the authority answered at this moment (UTC); 0 says nothing.
  void HoraDaReceita(platform::TDateTime utc);

  // Now, in this computer's zone, by the authority's clock where a reply
  // has come and the workstation's disagrees with it; else the
  // workstation's.
  platform::TDateTime Agora() const;
  // The workstation's own reading.
  platform::TDateTime Estacao() const { return estacao_(); }
  // A reply has told the authority's time.
  bool Conhecida() const {
    std::lock_guard<std::mutex> l(m_);
    return conhecida_;
  }
  // Workstation minus authority, in days, when a reply has come and the two
  // are more than the tolerance apart; nullopt otherwise.
  std::optional<double> Diferenca() const;

  // What the run says of the difference: "O relógio deste computador está
  // 1 dia adiantado em relação à Receita: ...".
  static std::string TextoDiferenca(platform::TDateTime estacao, platform::TDateTime receita);

  // Called with that text the first time in a run that the difference is
  // known (at the run's start, or after a reply); once per run.
  void SetAviso(std::function<void(const std::string&)> aviso);
  // A new run starts: the difference will be said again, once.
  void NovaExecucao();

 private:
  // The authority's time now (local), when a reply has come and the
  // workstation's reading is more than the tolerance from it.
  std::optional<platform::TDateTime> Receita(platform::TDateTime estacao) const;
  void Avisa();

  TRelogio estacao_;
  TDecorrido decorrido_;
  mutable std::mutex m_;
  bool conhecida_ = false;
  platform::TDateTime receitaUTC_ = 0;  // the last reply's moment
  double decorridoNaLeitura_ = 0;       // the steady clock then
  bool dita_ = false;
  std::function<void(const std::string&)> aviso_;
};

// Puts each component behind one that hands the time of every reply (and
// of every refusal that came with a reply) to `relogio`; nothing else
// changes. A missing component stays missing.
TComponentesDFe ComRelogio(TComponentesDFe componentes, TRelogioReceita& relogio);

// The clock of the program's download window.
TRelogioReceita& RelogioDoPrograma();

}  // namespace download
