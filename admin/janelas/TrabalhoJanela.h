#pragma once
// One background step of a register window at a time: the wait overlay is
// shown over the window, the step runs on a thread of its own, and then,
// on the UI thread, the overlay goes away and the window's closing step
// runs. A step that fails is reported through the application's error
// handler (the overlay goes away too, and the window stays as it was: a
// list read that failed, EFalhaLeitura, leaves the list's rows alone).
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MemTable.h"

class QWidget;

namespace admin {

class TTrabalhoJanela {
 public:
  explicit TTrabalhoJanela(QWidget* janela);
  // Waits for a running step, serving its hand-offs to the UI thread.
  ~TTrabalhoJanela();
  TTrabalhoJanela(const TTrabalhoJanela&) = delete;
  TTrabalhoJanela& operator=(const TTrabalhoJanela&) = delete;

  // Starts `trabalho` (background) and then `fim` (UI thread). Call on the
  // UI thread; false, with nothing started, while a step is running.
  bool Inicia(const std::string& aviso, std::function<void()> trabalho, std::function<void()> fim);
  // The same with the overlay over `sobre` (one panel of the window) instead
  // of the whole window; with `sobre` null the step runs without an overlay
  // and leaves alone any overlay shown meanwhile.
  bool Inicia(QWidget* sobre, const std::string& aviso, std::function<void()> trabalho, std::function<void()> fim);
  bool EmExecucao() const { return emExecucao_; }
  // Serves the UI thread until the running step has ended.
  void Aguarda();

  // `passo` runs on the UI thread when the next step has ended, whatever its
  // outcome: before the step's closing step, or before its failure is
  // reported, or at once when the step cannot start. For what the window
  // took away for the step (a grid hidden, buttons disabled).
  void AoTerminar(std::function<void()> passo);
  // Hides `w` until the next step has ended (AoTerminar).
  void Oculta(QWidget* w);

  // A list read on the worker (the grid hidden meanwhile, the overlay
  // showing "aguarde. carregando dados...") whose rows replace those of the
  // grid's table on the UI thread. A read that fails (EFalhaLeitura) keeps
  // the rows the grid showed and is reported.
  void CarregaLista(QWidget* grade, platform::TMemTable& tabela,
                    std::function<void(platform::TMemTable&)> leitura);

 private:
  static void Terminados(std::vector<std::function<void()>>& passos);

  QPointer<QWidget> janela_;
  std::vector<std::function<void()>> aoTerminar_;
  std::thread thread_;
  std::thread anterior_;
  std::atomic<bool> emExecucao_{false};
};

}  // namespace admin
