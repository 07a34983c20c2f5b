#pragma once
// The long actions of the management window: one at a time, each on a
// thread of its own started for it. The work runs there and never touches a
// control; its end step is queued to the UI thread and dropped when the
// window is gone. The work never waits for the UI thread, so the window's
// destruction can always wait for the thread.
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

class QObject;

namespace gerenciar {

class TExecucaoGerenciar {
 public:
  explicit TExecucaoGerenciar(QObject* janela) : janela_(janela) {}
  ~TExecucaoGerenciar();
  TExecucaoGerenciar(const TExecucaoGerenciar&) = delete;
  TExecucaoGerenciar& operator=(const TExecucaoGerenciar&) = delete;

  // Starts `trabalho` on a new thread; `fim` runs on the UI thread after it,
  // with the exception the work raised (nullptr when it ended well). False,
  // and nothing started, while an earlier action has not reached its end step.
  bool Inicia(std::function<void()> trabalho, std::function<void(std::exception_ptr)> fim);
  // An action started and its end step not yet run.
  bool EmExecucao() const { return emExecucao_; }

 private:
  QObject* janela_;
  std::atomic<bool> emExecucao_{false};
  std::thread thread_;
};

}  // namespace gerenciar
