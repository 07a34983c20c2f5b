#pragma once
// What the consult run changes on screen and on the main window, behind a
// small interface so that the run works without a display. The window
// implements it by handing every call to the UI thread.
#include <string>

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
