#include "ui/Synchronize.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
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
// going away discards its pending events, and the caller must not wait for
// ever). Its own mutex, not Qt's blocking call, keeps the order, so the
// thread sanitizer sees it.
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

// One call handed to the UI thread, as an event the caller builds whole
// before posting it: nothing of it is written after the hand-off (a queued
// closure of Qt's is built inside Qt's call, after any mark we could set,
// and a blocking one is freed on the caller's thread).
class ChamadaSincronizada : public QEvent {
 public:
  static QEvent::Type Tipo() {
    static const int tipo = QEvent::registerEventType();
    return static_cast<QEvent::Type>(tipo);
  }
  ChamadaSincronizada(const std::function<void()>& fn, std::shared_ptr<EsperaSincronizada> espera)
      : QEvent(Tipo()), fn_(fn), espera_(std::move(espera)) {}
  // Run or dropped, the caller goes on.
  ~ChamadaSincronizada() override { espera_->Conclui(); }
  void Executa() {
    try {
      fn_();
    } catch (...) {
      espera_->erro = std::current_exception();
    }
    espera_->Conclui();
  }

 private:
  const std::function<void()>& fn_;  // the caller's, alive while it waits
  std::shared_ptr<EsperaSincronizada> espera_;
};

// One call queued for the UI thread, closure included, built whole before
// it is posted like ChamadaSincronizada. With a context object it is
// dropped unrun when that object is gone by then.
class ChamadaEnfileirada : public QEvent {
 public:
  static QEvent::Type Tipo() {
    static const int tipo = QEvent::registerEventType();
    return static_cast<QEvent::Type>(tipo);
  }
  ChamadaEnfileirada(std::function<void()> fn, QObject* contexto)
      : QEvent(Tipo()), fn_(std::move(fn)), contexto_(contexto), comContexto_(contexto != nullptr) {}
  void Executa() {
    if (comContexto_ && !contexto_) return;
    RunReported(fn_);
  }

 private:
  std::function<void()> fn_;
  QPointer<QObject> contexto_;
  bool comContexto_;
};

// Runs the calls on the UI thread.
class ReceptorChamadas : public QObject {
 public:
  bool event(QEvent* e) override {
    // Taken over before anything of the event is read (for an event of
    // another kind the marks are simply not there).
    tsan::Recebe(this);
    tsan::Recebe(e);
    if (e->type() == ChamadaSincronizada::Tipo()) {
      static_cast<ChamadaSincronizada*>(e)->Executa();
      return true;
    }
    if (e->type() == ChamadaEnfileirada::Tipo()) {
      static_cast<ChamadaEnfileirada*>(e)->Executa();
      return true;
    }
    return QObject::event(e);
  }
};

// The receiver of the running application, made on first use and deleted
// with the application.
QObject* Receptor(QCoreApplication* app) {
  static std::mutex mutex;
  static QPointer<QObject> receptor;
  std::lock_guard<std::mutex> trava(mutex);
  if (!receptor) {
    auto* novo = new ReceptorChamadas;
    novo->moveToThread(app->thread());
    QObject::connect(app, &QObject::destroyed, [novo] { delete novo; });
    tsan::Entrega(novo);  // made here, used on the UI thread
    receptor = novo;
  }
  return receptor.data();
}

void Synchronize(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (IsMainThread()) {
    fn();
    return;
  }
  QObject* receptor = Receptor(app);
  auto espera = std::make_shared<EsperaSincronizada>();
  auto* chamada = new ChamadaSincronizada(fn, espera);
  tsan::Entrega(chamada);
  QCoreApplication::postEvent(receptor, chamada);  // Qt owns it now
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

void ForceQueue(std::function<void()> fn) { ForceQueue(nullptr, std::move(fn)); }

void ForceQueue(QObject* contexto, std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    RunReported(fn);
    return;
  }
  QObject* receptor = Receptor(app);
  auto* chamada = new ChamadaEnfileirada(std::move(fn), contexto);
  tsan::Entrega(chamada);
  QCoreApplication::postEvent(receptor, chamada);  // Qt owns it now
}

}  // namespace ui
