#pragma once
// One background thread at a time for a controller or a window: it starts a
// piece of work, tells whether it still runs and waits for it while the
// caller keeps serving the work's hand-offs to the UI thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class TTarefaSegundoPlano {
 public:
  TTarefaSegundoPlano() = default;
  ~TTarefaSegundoPlano() { Aguarda({}); }
  TTarefaSegundoPlano(const TTarefaSegundoPlano&) = delete;
  TTarefaSegundoPlano& operator=(const TTarefaSegundoPlano&) = delete;

  // Runs `trabalho` on a new thread; false (nothing started) while the
  // previous one still runs.
  bool Inicia(std::function<void()> trabalho);
  bool EmExecucao() const { return emExecucao_; }
  // Waits for the running work; `processa` (when given) is called in the
  // meantime so the UI thread keeps answering the work's hand-offs.
  void Aguarda(const std::function<void()>& processa);

 private:
  std::atomic<bool> emExecucao_{false};
  std::thread thread_;
  std::mutex mutex_;
};

}  // namespace platform
