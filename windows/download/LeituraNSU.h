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
// record holding its NSU and the error. The stop itself (TRetencaoLeitura)
// also serves the national NFS-e consult by NSU.
#include <cstdint>
#include <functional>
#include <string>

#include "windows/download/ContextoConsulta.h"
#include "windows/download/RetencaoNSU.h"

namespace download {

// The stop of a consult by NSU at a document it cannot deal with, the same
// for every family (NF-e, CT-e, the national NFS-e): the batch stops before
// the document; a document that cannot be read is passed only once
// kConsultasRetido consecutive consults stopped at it, with a row of the
// family's NSU record holding its NSU and the error.
class TRetencaoLeitura {
 public:
  // Consecutive consults a document that cannot be read is held before it is
  // passed; from this count on a held document is named in the log.
  static constexpr int kConsultasRetido = 3;
  // Return code of the NSU record row of a document passed unread, where the
  // record has one.
  static constexpr const char* kRetornoIlegivel = "E";

  // The family's NSU record as the stop reads and writes it, and its names.
  struct TRegistroNSU {
    std::string Secao;         // section of the stop record ("NFe", "CTe", ...)
    std::string Consulta;      // the consult in the log ("nf-e", "ct-e", ...)
    std::string ErroLeitura;   // log text before the key when the record cannot be read
    std::string ErroGravacao;  // log text before the message when it cannot be written
    // True when the record holds the document's NSU (as the reply wrote it,
    // and as a number) with this key.
    std::function<bool(const std::string& nsuTexto, int64_t nsu, const std::string& chave)> Existe;
    // Records the NSU with its key and return code; raises when it cannot.
    std::function<void(int64_t nsu, const std::string& chave, const std::string& retorno)> Grava;
  };

  TRetencaoLeitura(TContextoConsulta& ctx, TRegistroNSU registro);

  // Records the document's NSU and key unless already recorded; false (and
  // logged, the document held) when the record could not be read or written.
  bool RegistraNSU(const std::string& nsuTexto, const std::string& chave);
  // Holds the current document for this reason (already logged where it
  // happened); `chave` names it in the log when known.
  void Retem(const std::string& chave, const std::string& motivo);
  // A document whose content could not be read, with the reader's error (its
  // reason after the first ": "): true when it is passed now (recorded as
  // unread, in this consult or an earlier one), false when it is held.
  // `nsu` is the number the stop is counted at (the document's own, or the
  // one after the last NSU reached when its NSU is no number).
  bool Ilegivel(const std::string& nsuTexto, int64_t nsu, const std::string& erro);
  // The batch stopped at the document `nsuTexto` (counted at `nsu`), the
  // consult standing at `nsuAtual`: counts the consult and, from the third one
  // in a row, logs which document and why.
  void RegistraRetencao(const std::string& nsuTexto, int64_t nsu, int64_t nsuAtual);
  // The consult reached `nsu`: a stop at or before it is forgotten.
  void Alcancado(int64_t nsu);

 private:
  TContextoConsulta& ctx_;
  TRegistroNSU registro_;
  TRetencaoNSU retencao_;
  std::string chaveRetida_;
  std::string motivoRetencao_;
};

class TLeituraNSU {
 public:
  int64_t NSUAtual() const { return NSUAtual_; }

  static constexpr int kConsultasRetido = TRetencaoLeitura::kConsultasRetido;
  // CONFIG_NSU_RETORNO of the row that records a document passed unread.
  static constexpr const char* kRetornoIlegivel = TRetencaoLeitura::kRetornoIlegivel;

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
  // True when the document gives a key that is not the 44 digits of an
  // access key: the log names it and the document is passed (read again,
  // the reply gives the same key), nothing of it recorded, queued or filed;
  // the batch goes on. A document without key follows its own rules.
  bool ChaveRecusada(const TDocumentoDistribuido& doc);
  // The batch stopped at `doc`: counts the consult and, from the third one
  // in a row, logs which document and why.
  void RegistraRetencao(const TDocumentoDistribuido& doc);

  TContextoConsulta& ctx_;
  TFamiliaDFe familia_;
  int64_t NSUAtual_ = 0;
  platform::TDateTime DataInicioConsulta_ = 0;
  bool ConsultaDoInicio_ = false;

 private:
  TRetencaoLeitura retencao_;
};

}  // namespace download
