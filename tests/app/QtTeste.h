#pragma once
// Helpers of the window tests: one QApplication for the test program and a
// wait on a condition that keeps the event loop running.
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <memory>

#include "support/CentralFixture.h"
#include "ui/Form.h"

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

// Runs `acao` on the window of class J that opens modally next, once it is
// shown and its work (J::Trabalhando) has ended, and closes it afterwards
// when it is still open. Call it just before what opens the window; the
// flag returned tells whether `acao` ran.
template <class J>
std::shared_ptr<bool> NaJanelaModal(std::function<void(J&)> acao) {
  auto executou = std::make_shared<bool>(false);
  QTimer::singleShot(0, [acao = std::move(acao), executou] {
    J* janela = nullptr;
    const bool aberta = EsperaAte([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* j = qobject_cast<J*>(w); j && j->isVisible()) janela = j;
      return janela && !janela->Trabalhando();
    });
    if (!aberta) return;
    QPointer<J> viva(janela);
    acao(*janela);
    *executou = true;
    EsperaAte([&] { return !viva || !viva->Trabalhando(); });
    if (viva && viva->isVisible()) {
      // What the action left typed is given up: the window closes.
      if constexpr (std::is_base_of_v<ui::TForm, J>) viva->EncerraEdicao();
      viva->close();
    }
  });
  return executou;
}

// The picture of `janela` as drawn now; with TRELVANO_CAPTURA=<prefix> it is
// also kept as <prefix>-<nome>.png.
inline QImage GuardaCaptura(QWidget& janela, const char* nome) {
  const QImage imagem = janela.grab().toImage();
  if (const QByteArray prefixo = qgetenv("TRELVANO_CAPTURA"); !prefixo.isEmpty())
    imagem.save(QString::fromLocal8Bit(prefixo) + "-" + nome + ".png", "PNG");
  return imagem;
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
