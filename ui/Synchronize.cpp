#include "ui/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "ui/Application.h"
#include "ui/OrdemTsan.h"

namespace ui {

namespace {

void RunReported(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace

bool IsMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// The waiting side of one Synchronize: the caller sleeps on it until the
// UI thread has run the call, or has dropped it unrun (an application
// going away discards its pending calls, and the caller must not wait for
// ever). Its own mutex, not Qt's blocking call, keeps the order, so the
// thread sanitizer sees it; and the queued call's closure is destroyed on
// the UI thread, never on the caller's while the UI thread may still touch it.
struct EsperaSincronizada {
  std::mutex mutex;
  std::condition_variable condicao;
  bool concluida = false;
  std::exception_ptr erro;

  void Conclui() {
    {
      std::lock_guard<std::mutex> trava(mutex);
      concluida = true;
    }
    condicao.notify_all();
  }
};

// Concludes the wait when the queued closure goes, run or not.
struct ConclusaoSincronizada {
  std::shared_ptr<EsperaSincronizada> espera;
  ~ConclusaoSincronizada() { espera->Conclui(); }
};

void Synchronize(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (IsMainThread()) {
    fn();
    return;
  }
  auto espera = std::make_shared<EsperaSincronizada>();
  auto conclusao = std::make_shared<ConclusaoSincronizada>(espera);
  tsan::Entrega(espera.get());
  QMetaObject::invokeMethod(
      app,
      [&fn, espera, conclusao] {
        tsan::Recebe(espera.get());
        try {
          fn();
        } catch (...) {
          espera->erro = std::current_exception();
        }
        espera->Conclui();
      },
      Qt::QueuedConnection);
  conclusao.reset();
  std::unique_lock<std::mutex> trava(espera->mutex);
  espera->condicao.wait(trava, [&] { return espera->concluida; });
  if (espera->erro) std::rethrow_exception(espera->erro);
}

void Queue(std::function<void()> fn) {
  if (IsMainThread()) {
    RunReported(fn);
    return;
  }
  ForceQueue(std::move(fn));
}

void ForceQueue(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    RunReported(fn);
    return;
  }
  // The closure's mark lives as long as the closure itself.
  auto marca = std::make_shared<const char>(0);
  tsan::Entrega(marca.get());
  QMetaObject::invokeMethod(
      app,
      [fn = std::move(fn), marca] {
        tsan::Recebe(marca.get());
        RunReported(fn);
      },
      Qt::QueuedConnection);
}

}  // namespace ui
