#pragma once
// The longest time the UI thread's event loop went without turning, for the
// tests and the measuring tool of big lists: while the meter lives, a
// precise timer of 2 ms notes the time between its turns (on the thread
// that created the meter, which must run an event loop).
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
      maior_ = std::max(maior_, agora - ultima_);
      ultima_ = agora;
      ++voltas_;
    });
    Reinicia();
  }

  // Forgets what was measured and starts again.
  void Reinicia() {
    relogio_.start();
    ultima_ = 0;
    maior_ = 0;
    voltas_ = 0;
    timer_.start();
  }

  // The longest interval between two turns (or since the start), in
  // milliseconds, now: an interval still open counts too.
  double MaiorIntervaloMs() const {
    return static_cast<double>(std::max(maior_, relogio_.nsecsElapsed() - ultima_)) / 1e6;
  }
  long Voltas() const { return voltas_; }

 private:
  QTimer timer_;
  QElapsedTimer relogio_;
  qint64 ultima_ = 0;
  qint64 maior_ = 0;
  long voltas_ = 0;
};

}  // namespace apptest
