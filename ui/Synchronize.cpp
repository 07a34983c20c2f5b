#include "ui/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>

#include "ui/Application.h"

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
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [&fn, &error] {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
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
  QMetaObject::invokeMethod(app, [fn = std::move(fn)] { RunReported(fn); }, Qt::QueuedConnection);
}

}  // namespace ui
