#include "ui/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <memory>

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

void Synchronize(const std::function<void()>& fn) {
  if (IsMainThread()) {
    fn();
    return;
  }
  std::exception_ptr error;
  const char marca = 0;  // this hand-off's mark for the thread sanitizer
  tsan::Entrega(&marca);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&fn, &error, &marca] {
        tsan::Recebe(&marca);
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
        tsan::Entrega(&marca);
      },
      Qt::BlockingQueuedConnection);
  tsan::Recebe(&marca);
  if (error) std::rethrow_exception(error);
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
