#include "windows/manager/ExecucaoGerenciar.h"

#include "ui/Synchronize.h"

namespace gerenciar {

TExecucaoGerenciar::~TExecucaoGerenciar() {
  if (thread_.joinable()) thread_.join();
}

bool TExecucaoGerenciar::Inicia(std::function<void()> trabalho, std::function<void(std::exception_ptr)> fim) {
  bool livre = false;
  if (!emExecucao_.compare_exchange_strong(livre, true)) return false;
  if (thread_.joinable()) thread_.join();  // the previous one has delivered its end step
  thread_ = std::thread([this, trabalho = std::move(trabalho), fim = std::move(fim)]() mutable {
    std::exception_ptr erro;
    try {
      trabalho();
    } catch (...) {
      erro = std::current_exception();
    }
    // Queued to the window: a window destroyed meanwhile drops the step.
    ui::ForceQueue(janela_, [this, fim = std::move(fim), erro] {
      emExecucao_ = false;
      fim(erro);
    });
  });
  return true;
}

}  // namespace gerenciar
