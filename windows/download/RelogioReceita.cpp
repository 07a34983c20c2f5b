/*
 * Keeps the moment reported by the authority's last reply and derives a current time from it by
 * adding the steady-clock seconds elapsed since. It also wraps the DFe components so that each
 * reply, and each EServicoDFe refusal, feeds that moment in. HoraDaReceita stores the UTC moment
 * and the steady reading under the mutex, then Avisa may call the warning callback once per run
 * when the workstation's clock is off by more than the tolerance. Agora and Diferenca read the
 * workstation clock and compare it with the authority's through Receita.
 */
#include "windows/download/RelogioReceita.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "windows/download/FimConsulta.h"

namespace download {
namespace {

double SegundosFirmes() {
  // Seconds since the steady clock's epoch; only differences between two readings are used.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "1 dia", "2 dias e 3 horas", "1 hora, 5 minutos"... the whole minutes of a
// duration, its zero parts left out.
std::string Duracao(double dias) {
  // Days become whole minutes, rounded, with the sign dropped. Example: 1.5 days is 2160 minutes,
  // which gives d 1, h 12, m 0, shown as "1 dia e 12 horas".
  int64_t minutos = static_cast<int64_t>(std::llround(std::fabs(dias) * platform::MinsPerDay));
  const int64_t d = minutos / (24 * 60), h = minutos / 60 % 24, m = minutos % 60;
  std::vector<std::string> partes;
  auto parte = [&](int64_t n, const char* um, const char* varios) {
    if (n > 0) partes.push_back(std::to_string(n) + " " + (n == 1 ? um : varios));
  };
  parte(d, "dia", "dias");
  parte(h, "hora", "horas");
  parte(m, "minuto", "minutos");
  // Less than half a minute rounds to 0 and gets its own text.
  if (partes.empty()) return "menos de 1 minuto";
  return Enumeracao(partes);
}

// A component that hands the time of each reply to the clock.
template <class Base>
class TComRelogioBase : public Base {
 public:
  TComRelogioBase(std::unique_ptr<Base> c, TRelogioReceita& relogio) : c_(std::move(c)), relogio_(relogio) {}

  void Configura(const TConfigComponenteDFe& config) override { c_->Configura(config); }
  const TConfigComponenteDFe& Configuracao() const override { return c_->Configuracao(); }
  void Limpa() override { c_->Limpa(); }
  void SetInterrupcao(const std::atomic<bool>* interrompe) override { c_->SetInterrupcao(interrompe); }
  TRetornoDistribuicao DistribuicaoDFePorUltNSU(int cUFAutor, const std::string& CNPJCPF,
                                                const std::string& ultNSU) override {
    return Hora([&] { return c_->DistribuicaoDFePorUltNSU(cUFAutor, CNPJCPF, ultNSU); });
  }

 protected:
  // Runs a call; its reply's time (or that of the reply a refusal carries)
  // goes to the clock before the caller sees either.
  template <class Chamada>
  auto Hora(Chamada chamada) {
    // The reply's dhRespUTC reaches the clock before the caller gets the value. A refusal of type
    // EServicoDFe is rethrown after its moment is handed over. Other exceptions pass without
    // touching the clock.
    try {
      auto r = chamada();
      relogio_.HoraDaReceita(r.dhRespUTC);
      return r;
    } catch (const EServicoDFe& e) {
      relogio_.HoraDaReceita(e.dhRespUTC());
      throw;
    }
  }

  std::unique_ptr<Base> c_;
  TRelogioReceita& relogio_;
};

class TNFeComRelogio : public TComRelogioBase<IComponenteNFe> {
 public:
  using TComRelogioBase::TComRelogioBase;
  TRetornoDistribuicao DistribuicaoDFePorChaveNFe(int cUFAutor, const std::string& CNPJCPF,
                                                  const std::string& chNFe) override {
    return Hora([&] { return c_->DistribuicaoDFePorChaveNFe(cUFAutor, CNPJCPF, chNFe); });
  }
  std::vector<TRetornoEvento> EnviarEvento(const TEventoManifesto& evento) override {
    // EnviarEvento is forwarded without Hora, so its replies give no time to the clock.
    return c_->EnviarEvento(evento);
  }
  TSituacaoConsultada ConsultaSituacao(const std::string& chNFe) override {
    return Hora([&] { return c_->ConsultaSituacao(chNFe); });
  }
};

using TCTeComRelogio = TComRelogioBase<IComponenteCTe>;

template <class Envolto, class Base>
void Envolve(std::unique_ptr<Base>& c, TRelogioReceita& relogio) {
  // An empty slot stays empty; a present component is moved into the wrapper that takes its place.
  if (c) c = std::make_unique<Envolto>(std::move(c), relogio);
}

}  // namespace

TRelogioReceita::TRelogioReceita(TRelogio estacao, TDecorrido decorrido)
    : estacao_(estacao ? std::move(estacao) : TRelogio(platform::Now)),
      decorrido_(decorrido ? std::move(decorrido) : TDecorrido(SegundosFirmes)) {}

void TRelogioReceita::HoraDaReceita(platform::TDateTime utc) {
  // A 0 moment means the reply carried no time, and the last known moment stays.
  if (utc == 0) return;
  {
    std::lock_guard<std::mutex> l(m_);
    conhecida_ = true;
    receitaUTC_ = utc;
    // The steady reading is taken together with the moment, so Receita can add the seconds elapsed
    // since.
    decorridoNaLeitura_ = decorrido_();
  }
  // Avisa takes the lock itself, so it is called after the lock is released.
  Avisa();
}

std::optional<platform::TDateTime> TRelogioReceita::Receita(platform::TDateTime estacao) const {
  platform::TDateTime receita;
  {
    std::lock_guard<std::mutex> l(m_);
    if (!conhecida_) return std::nullopt;
    // Authority's time now = the last reply's moment + steady seconds since then / SecsPerDay,
    // converted to local time. Example: a reply at UTC t followed by 90 s gives t + 90/86400 days.
    receita = platform::UTCToLocal(receitaUTC_ + (decorrido_() - decorridoNaLeitura_) / platform::SecsPerDay);
  }
  // When the workstation is within kToleranciaMinutos (5) of the authority, on either side, its
  // own reading is taken. Example: a 4-minute gap gives nullopt, while a 6-minute gap gives the
  // authority's time.
  if (std::fabs(estacao - receita) * platform::MinsPerDay <= kToleranciaMinutos) return std::nullopt;
  return receita;
}

platform::TDateTime TRelogioReceita::Agora() const {
  const platform::TDateTime estacao = estacao_();
  return Receita(estacao).value_or(estacao);
}

std::optional<double> TRelogioReceita::Diferenca() const {
  const platform::TDateTime estacao = estacao_();
  const auto receita = Receita(estacao);
  if (!receita) return std::nullopt;
  // Positive when the workstation's clock is ahead.
  return estacao - *receita;
}

std::string TRelogioReceita::TextoDiferenca(platform::TDateTime estacao, platform::TDateTime receita) {
  // The direction word comes from comparing the two readings; Duracao uses the absolute gap.
  return "O relógio deste computador está " + Duracao(estacao - receita) +
         (estacao > receita ? " adiantado" : " atrasado") + " em relação à Receita: " +
         platform::DateTimeToStr(estacao) + " neste computador, " + platform::DateTimeToStr(receita) +
         " na Receita.";
}

void TRelogioReceita::SetAviso(std::function<void(const std::string&)> aviso) {
  std::lock_guard<std::mutex> l(m_);
  aviso_ = std::move(aviso);
}

void TRelogioReceita::NovaExecucao() {
  {
    std::lock_guard<std::mutex> l(m_);
    // Clearing dita_ lets the warning be said again. Avisa runs right away, so a difference that
    // is already known is said at the start of the run.
    dita_ = false;
  }
  Avisa();
}

void TRelogioReceita::Avisa() {
  const platform::TDateTime estacao = estacao_();
  const auto receita = Receita(estacao);
  if (!receita) return;
  // The callback is copied under the lock and called outside it, so a callback that calls back
  // into this clock does not block on the non-recursive m_.
  std::function<void(const std::string&)> aviso;
  {
    std::lock_guard<std::mutex> l(m_);
    // dita_ is set before the call, so replies arriving at the same time cannot warn twice in one
    // run. With no callback set nothing is marked, and a later call may still warn.
    if (dita_ || !aviso_) return;
    dita_ = true;
    aviso = aviso_;
  }
  aviso(TextoDiferenca(estacao, *receita));
}

TComponentesDFe ComRelogio(TComponentesDFe c, TRelogioReceita& relogio) {
  Envolve<TNFeComRelogio>(c.NFeConsulta, relogio);
  Envolve<TNFeComRelogio>(c.NFeCiencia, relogio);
  Envolve<TNFeComRelogio>(c.NFeDownload, relogio);
  Envolve<TCTeComRelogio>(c.CTeConsulta, relogio);
  Envolve<TCTeComRelogio>(c.CTeDownload, relogio);
  return c;
}

TRelogioReceita& RelogioDoPrograma() {
  // A function-local static, built on the first call and shared by every run for the life of the
  // program.
  static TRelogioReceita relogio;
  return relogio;
}

}  // namespace download
