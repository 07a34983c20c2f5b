#pragma once
// The holder of a window the program keeps once (made on first use, kept
// until the program ends). The window is freed when the event loop quits,
// while the application still exists; a widget freed later, by the
// destruction of statics after the application is gone, would crash the
// exit. So the holder itself is never destroyed.
#include <QCoreApplication>
#include <QObject>
#include <memory>

namespace ui {

template <class TJanela>
std::unique_ptr<TJanela>& JanelaDoPrograma() {
  static auto* holder = [] {
    auto* h = new std::unique_ptr<TJanela>();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [h] { h->reset(); });
    return h;
  }();
  return *holder;
}

}  // namespace ui
