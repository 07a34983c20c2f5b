#include "platform/TarefaSegundoPlano.h"

namespace platform {

bool TTarefaSegundoPlano::Inicia(std::function<void()> trabalho) {
  bool livre = false;
  if (!emExecucao_.compare_exchange_strong(livre, true)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) thread_.join();  // the previous one has ended its work
  thread_ = std::thread([this, trabalho = std::move(trabalho)] {
    try {
      trabalho();
    } catch (...) {
      // Work on a background thread ends silently.
    }
    emExecucao_ = false;
  });
  return true;
}

void TTarefaSegundoPlano::Aguarda(const std::function<void()>& processa) {
  while (emExecucao_) {
    if (processa)
      processa();
    else
      std::this_thread::yield();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
