#pragma once
// Helpers of the window tests: one QApplication for the test program and a
// wait on a condition that keeps the event loop running.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

#include "support/CentralFixture.h"

namespace apptest {

inline QApplication& Aplicacao() {
  static int argc = 1;
  static char nome[] = "app_tests";
  static char* argv[] = {nome, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Runs the event loop until `condicao` holds or `ms` pass; returns the condition.
inline bool EsperaAte(const std::function<bool()>& condicao, int ms = 10000) {
  Aplicacao();
  QDeadlineTimer prazo(ms);
  while (!condicao()) {
    if (prazo.hasExpired()) return condicao();
    QEventLoop laco;
    QTimer::singleShot(10, &laco, &QEventLoop::quit);
    laco.exec();
    // Windows closed outside any event loop are freed here too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// Window tests against the suite's central stand-in.
class JanelaComServidor : public testsupport::CentralFixture {
 protected:
  static void SetUpTestSuite() {
    Aplicacao();
    CentralFixture::SetUpTestSuite();
  }
};

}  // namespace apptest
