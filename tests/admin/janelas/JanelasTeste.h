#pragma once
// Shared set-up of the register window tests: the application object, the
// real central stand-in, login contexts of the demo users (CadastrosTeste.h),
// and answers to the input box and the file chooser.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "admin/CadastrosTeste.h"
#include "app/QtTeste.h"
#include "ui/Dialogs.h"
#include "ui/Entradas.h"

namespace janelasteste {

using apptest::EsperaAte;

using cadastrosteste::Contexto;

// Answers the input boxes and the file chooser from queues while it lives
// (an empty queue answers as a cancel) and remembers what was asked.
class Respostas {
 public:
  Respostas() {
    entradaAnterior_ = ui::SetGanchoEntrada([this](const ui::TPedidoEntrada& p) {
      pedidos.push_back(p);
      if (entradas.empty()) return std::optional<std::string>();
      auto r = entradas.front();
      entradas.pop_front();
      return r;
    });
    arquivoAnterior_ = ui::SetGanchoArquivo([this](const std::string&, const std::vector<ui::TFiltroArquivo>& f) {
      filtros = f;
      if (arquivos.empty()) return std::optional<std::string>();
      auto r = arquivos.front();
      arquivos.pop_front();
      return r;
    });
  }
  ~Respostas() {
    ui::SetGanchoEntrada(entradaAnterior_);
    ui::SetGanchoArquivo(arquivoAnterior_);
  }
  Respostas(const Respostas&) = delete;
  Respostas& operator=(const Respostas&) = delete;

  std::deque<std::optional<std::string>> entradas;
  std::deque<std::optional<std::string>> arquivos;
  std::vector<ui::TPedidoEntrada> pedidos;
  std::vector<ui::TFiltroArquivo> filtros;

 private:
  ui::TGanchoEntrada entradaAnterior_;
  ui::TGanchoArquivo arquivoAnterior_;
};

// The message of what `acao` raises; empty when nothing is raised.
template <class F>
std::string Erro(F acao) {
  try {
    acao();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace janelasteste
