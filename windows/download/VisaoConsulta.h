#pragma once
// What the consult run changes on screen and on the main window, behind a
// small interface so that the run works without a display. The window
// implements it by handing every call to the UI thread.
#include <cstdint>
#include <string>

#include "windows/download/FimConsulta.h"

namespace download {

struct TEstadoBotoes {
  bool ConsultarHabilitado = true;  // btnConsultarDFe
  bool DownloadHabilitado = true;   // btnDownload
  bool InterromperVisivel = false;  // btnInterromper
  bool InterromperHabilitado = false;
};

class IVisaoConsultaDFe {
 public:
  virtual ~IVisaoConsultaDFe() = default;
  virtual void SetProgresso(int valor, int maximo) = 0;
  virtual void AvancaProgresso() = 0;
  // A batch of a consult by NSU (`etapa` names it: "NF-e", "CT-e"): the NSU
  // it asked from, the highest NSU the service holds for the company and the
  // documents it brought, each followed by AvancaProgresso. The window counts
  // over the whole consult, from the first NSU asked to the highest; by
  // default the batch alone.
  virtual void LoteNSU(const std::string& etapa, std::int64_t nsuConsultado, std::int64_t nsuMaximo, int documentos) {
    (void)etapa;
    (void)nsuConsultado;
    (void)nsuMaximo;
    SetProgresso(0, documentos);
  }
  // The run has ended, as `fim` says (its closing lines are in the log).
  virtual void FimDaConsulta(const TFimConsulta& fim) { (void)fim; }
  virtual void SetBotoes(const TEstadoBotoes& estado) = 0;
  // Brings the window to the front (end of a run).
  virtual void MostraJanela() = 0;
  // The main window's flag: a consult is running (it refuses a company change).
  virtual void SetConsultaNotas(bool emAndamento) = 0;
  // This computer's clock is not the authority's: the text says by how much
  // (the main window shows it); empty when it is found right again.
  virtual void AvisoRelogio(const std::string& /*texto*/) {}
};

}  // namespace download
