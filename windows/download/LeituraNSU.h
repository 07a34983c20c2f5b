#pragma once
// What the NF-e and CT-e consults by last NSU share: the working NSU, the
// start-date filter of a consult that starts from NSU 0, the per-document
// NSU record and the storing of the last NSU reached.
#include <cstdint>
#include <string>

#include "windows/download/ContextoConsulta.h"

namespace download {

class TLeituraNSU {
 public:
  int64_t NSUAtual() const { return NSUAtual_; }

 protected:
  TLeituraNSU(TContextoConsulta& ctx, TFamiliaDFe familia) : ctx_(ctx), familia_(familia) {}

  // Reads the start date and the stored last NSU from the configuration row.
  double Inicia();
  // Records the document's NSU and key unless already recorded; false (and
  // logged) when the record could not be written.
  bool RegistraNSU(const TDocumentoDistribuido& doc, const std::string& chave);
  // A consult from NSU 0 skips documents dated before the start date.
  bool AntesDoInicio(platform::TDateTime data, const char* rotulo);
  // Moves the working NSU forward to a document's or reply's NSU text.
  void Avanca(const std::string& nsu);
  // Stores the working NSU; false (and logged) when it could not.
  bool GravaNSUAtual();

  TContextoConsulta& ctx_;
  TFamiliaDFe familia_;
  int64_t NSUAtual_ = 0;
  platform::TDateTime DataInicioConsulta_ = 0;
  bool ConsultaDoInicio_ = false;
};

}  // namespace download
