#include "admin/janelas/TrabalhoJanela.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <memory>
#include <utility>

#include "admin/GravacaoCentral.h"
#include "ui/Application.h"
#include "ui/Loading.h"
#include "ui/Synchronize.h"

namespace admin {

TTrabalhoJanela::TTrabalhoJanela(QWidget* janela) : janela_(janela) {}

TTrabalhoJanela::~TTrabalhoJanela() { Aguarda(); }

bool TTrabalhoJanela::Inicia(const std::string& aviso, std::function<void()> trabalho, std::function<void()> fim) {
  return Inicia(janela_, aviso, std::move(trabalho), std::move(fim));
}

bool TTrabalhoJanela::Inicia(QWidget* sobre, const std::string& aviso, std::function<void()> trabalho,
                             std::function<void()> fim) {
  if (emExecucao_) {
    Terminados(aoTerminar_);
    return false;
  }
  if (thread_.joinable()) {
    // The previous step may still be returning from its hand-off (when this
    // one is started from its closing step): it is joined later.
    if (anterior_.joinable()) anterior_.join();
    anterior_ = std::move(thread_);
  }
  emExecucao_ = true;
  // A step without an overlay of its own leaves alone the one another step shows.
  const bool comAviso = sobre != nullptr;
  if (comAviso) ui::TLoading::Show(sobre, aviso);
  thread_ = std::thread([this, comAviso, aoTerminar = std::exchange(aoTerminar_, {}), trabalho = std::move(trabalho),
                         fim = std::move(fim)]() mutable {
    std::exception_ptr erro;
    try {
      trabalho();
    } catch (...) {
      erro = std::current_exception();
    }
    try {
      ui::Synchronize([&] {
        // Ended as far as the window is concerned: its closing step may
        // start the next one.
        emExecucao_ = false;
        if (comAviso) ui::TLoading::Hide();
        Terminados(aoTerminar);
        if (erro)
          ui::HandleException(erro);
        else if (fim)
          fim();
      });
    } catch (...) {
      emExecucao_ = false;
      ui::HandleException(std::current_exception());
    }
  });
  return true;
}

void TTrabalhoJanela::AoTerminar(std::function<void()> passo) { aoTerminar_.push_back(std::move(passo)); }

void TTrabalhoJanela::Oculta(QWidget* w) {
  if (!w) return;
  w->hide();
  AoTerminar([g = QPointer<QWidget>(w)] {
    if (g) g->show();
  });
}

void TTrabalhoJanela::Terminados(std::vector<std::function<void()>>& passos) {
  for (auto& p : passos)
    if (p) p();
  passos.clear();
}

void TTrabalhoJanela::Aguarda() {
  while (emExecucao_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (thread_.joinable()) thread_.join();
  if (anterior_.joinable()) anterior_.join();
}

void TTrabalhoJanela::CarregaLista(QWidget* grade, platform::TMemTable& tabela,
                                   std::function<void(platform::TMemTable&)> leitura) {
  auto lido = std::make_shared<platform::TMemTable>();
  Oculta(grade);
  Inicia(
      "aguarde. carregando dados...", [lido, leitura = std::move(leitura)] { leitura(*lido); },
      [lido, &tabela] { CopiaTabela(*lido, tabela); });
}

}  // namespace admin
