#pragma once
// What the NF-e and CT-e consults by last NSU share: the working NSU, the
// start-date filter of a consult that starts from NSU 0, the per-document
// NSU record, the storing of the last NSU reached, and the stop at a
// document the consult cannot deal with.
//
// A document is never passed silently: one whose records cannot be written
// (or whose "already recorded?" read fails) stops the batch before it, with
// the NSU just before it stored, so that the next consult reads it again;
// from the third consecutive consult stopped there the log says which
// document and why, every time. A document the service delivered in a form
// that cannot be read stops the batch the same way, and only after three
// consecutive consults failed on it is it passed, with a row of the NSU
// record holding its NSU and the error.
#include <cstdint>
#include <string>

#include "windows/download/ContextoConsulta.h"
#include "windows/download/RetencaoNSU.h"

namespace download {

class TLeituraNSU {
 public:
  int64_t NSUAtual() const { return NSUAtual_; }

  // Consecutive consults a document that cannot be read is held before it is
  // passed; from this count on a held document is named in the log.
  static constexpr int kConsultasRetido = 3;
  // CONFIG_NSU_RETORNO of the row that records a document passed unread.
  static constexpr const char* kRetornoIlegivel = "E";

 protected:
  enum class TResultado { Avanca, Salta, Retem };

  TLeituraNSU(TContextoConsulta& ctx, TFamiliaDFe familia);

  // Reads the start date and the stored last NSU from the configuration row.
  double Inicia();
  // Records the document's NSU and key unless already recorded; false (and
  // logged, the document held) when the record could not be read or written.
  bool RegistraNSU(const TDocumentoDistribuido& doc, const std::string& chave);
  // A consult from NSU 0 skips documents dated before the start date.
  bool AntesDoInicio(platform::TDateTime data, const char* rotulo);
  // Moves the working NSU forward to a document's or reply's NSU text.
  void Avanca(const std::string& nsu);
  // Stores the working NSU; false (and logged) when it could not.
  bool GravaNSUAtual();

  // Holds the current document for this reason (already logged where it
  // happened); the batch stops before it.
  TResultado Retem(const std::string& chave, const std::string& motivo);
  // A document whose content could not be read (its Erro is set).
  TResultado DocumentoIlegivel(const TDocumentoDistribuido& doc);
  // The batch stopped at `doc`: counts the consult and, from the third one
  // in a row, logs which document and why.
  void RegistraRetencao(const TDocumentoDistribuido& doc);

  TContextoConsulta& ctx_;
  TFamiliaDFe familia_;
  int64_t NSUAtual_ = 0;
  platform::TDateTime DataInicioConsulta_ = 0;
  bool ConsultaDoInicio_ = false;

 private:
  TRetencaoNSU retencao_;
  std::string chaveRetida_;
  std::string motivoRetencao_;
};

}  // namespace download
