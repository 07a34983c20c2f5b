#pragma once
// Upload of XML files of documents the company issued into the central file
// repository (REPOSITORIO_ARQUIVOS): one row per file, marked as not yet
// integrated. A refused insert is tried again a few times, always as the
// same row (the same REP_ID), so that an attempt whose answer was lost on
// the way back leaves no second row; the result says
// which files were stored, which failed (and why) and which were skipped.
// Runs on a worker thread; progress goes through IProgressoUpload.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/MemTable.h"

namespace manager {

struct TFalhaUpload {
  std::string Arquivo;  // full path
  std::string Motivo;
};

struct TResultadoUpload {
  int Escolhidos = 0;                  // files chosen
  int Armazenados = 0;                 // rows the server stored
  std::vector<std::string> Ignorados;  // not ".xml" (full paths)
  std::vector<TFalhaUpload> Falhas;    // failed after their attempts
  bool Interrompido = false;           // the user stopped the upload
  // The answer of the upload: the last file handled was stored.
  bool UltimoArmazenado = false;
};

// What the upload shows while it runs; called on the worker thread.
class IProgressoUpload {
 public:
  virtual ~IProgressoUpload() = default;
  virtual void Rotulo(const std::string& texto) = 0;
  virtual void Avanca() = 0;  // one more file stored
};

class TRepositorioArquivos {
 public:
  // Attempts per file before it counts as failed.
  static constexpr int kTentativas = 3;

  // `pausa`: the wait before each new attempt.
  explicit TRepositorioArquivos(std::string empresaID,
                                std::chrono::milliseconds pausa = std::chrono::milliseconds(1000));

  // Uploads the files in the given order. A file whose extension is not
  // ".xml" (any letter case) is skipped; a file that cannot be read fails at
  // once; a refused insert (no "Sucess:" in the reply, or no new id from the
  // sequence) is tried again up to kTentativas times. `interromper` stops
  // the upload between attempts.
  TResultadoUpload ImportaXMLRepositorio(const std::vector<std::string>& arquivos, IProgressoUpload& progresso,
                                         const std::atomic<bool>& interromper);

  // The closing message: how many were stored, then each failed file with
  // its reason, the skipped files and whether the user stopped it.
  static std::string MensagemFinal(const TResultadoUpload& resultado);

  // The fields of a repository row.
  static void DefineCampos(platform::TMemTable& tabela);

 private:
  // The row of one file, the same in every attempt: its id (0 until the
  // sequence gave one) and time of inclusion.
  struct TEnvio {
    int id = 0;
    platform::TDateTime inclusao = 0;
  };
  // One insert; empty on success, else the reason.
  std::string Envia(const std::filesystem::path& arquivo, const std::string& conteudo, TEnvio& envio);
  bool Espera(const std::atomic<bool>& interromper) const;

  std::string empresaID_;
  std::chrono::milliseconds pausa_;
};

}  // namespace manager
