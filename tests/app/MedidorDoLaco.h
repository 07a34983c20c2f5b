#pragma once
// How long the UI thread's event loop went without turning, for the tests
// and the measuring tool of big lists: while the meter lives, a precise
// timer of 2 ms notes, between its turns, the time passed and the processor
// time the thread spent (on the thread that created the meter, which must
// run an event loop). The processor time is the work the thread did before
// it turned again, whatever else the machine was running; the time passed
// is what a user waited, the machine's load included.
#include <time.h>

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace apptest {

class TMedidorDoLaco {
 public:
  TMedidorDoLaco() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 agora = relogio_.nsecsElapsed();
      const qint64 cpu = Processador();
      maior_ = std::max(maior_, agora - ultima_);
      maiorTrabalho_ = std::max(maiorTrabalho_, cpu - ultimoCpu_);
      ultima_ = agora;
      ultimoCpu_ = cpu;
      ++voltas_;
    });
    Reinicia();
  }

  // Forgets what was measured and starts again.
  void Reinicia() {
    relogio_.start();
    ultima_ = 0;
    ultimoCpu_ = Processador();
    maior_ = maiorTrabalho_ = 0;
    voltas_ = 0;
    timer_.start();
  }

  // The longest time passed between two turns (or since the start), in
  // milliseconds, an interval still open counting too.
  double MaiorIntervaloMs() const {
    return static_cast<double>(std::max(maior_, relogio_.nsecsElapsed() - ultima_)) / 1e6;
  }
  // The most processor time the thread spent between two turns, in
  // milliseconds.
  double MaiorTrabalhoMs() const {
    return static_cast<double>(std::max(maiorTrabalho_, Processador() - ultimoCpu_)) / 1e6;
  }
  long Voltas() const { return voltas_; }

 private:
  static qint64 Processador() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
  }

  QTimer timer_;
  QElapsedTimer relogio_;
  qint64 ultima_ = 0, ultimoCpu_ = 0;
  qint64 maior_ = 0, maiorTrabalho_ = 0;
  long voltas_ = 0;
};

}  // namespace apptest
