#pragma once
// A download window that shows nothing: for tests that run the consult and
// read only its log and what it stored.
#include "windows/download/ConsultaDFeControle.h"

namespace downloadtest {

struct VisaoMuda : download::IVisaoConsultaDFe {
  void SetProgresso(int, int) override {}
  void AvancaProgresso() override {}
  void SetBotoes(const download::TEstadoBotoes&) override {}
  void MostraJanela() override {}
  void SetConsultaNotas(bool) override {}
};

}  // namespace downloadtest
