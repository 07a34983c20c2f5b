#pragma once
// What one consult run has read from the central server and takes again
// without asking it, the server being a network away:
// - what cannot change within the run, read once: the company's certificate
//   row (read again with the configuration row), its copy folders, the codes
//   of the event types;
// - for the documents of the batch being read, what the consult asks of each
//   of them, read at once for the whole batch (LeituraDoLote): the NSU
//   records of the batch's range, the queue rows of the notes of its keys and
//   which of its notes the server holds with their XML. The answers for a key
//   stand until the run writes something of that key; then the server is
//   asked again;
// - ids of the server's sequences, asked several at a time.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "windows/download/RepositorioDownload.h"

namespace download {

struct TDocumentoDistribuido;

class TMemoriaConsulta {
 public:
  // Read once per run.
  std::optional<std::pair<std::string, std::string>> Certificado;  // password (scrambled), PFX (Base64)
  std::map<TFamiliaDFe, std::vector<std::string>> Diretorios;
  std::map<std::string, std::string> TiposEvento;

  // What one read per batch brought.
  struct TLote {
    TFamiliaDFe Familia = TFamiliaDFe::NFe;
    int64_t NSUDe = 0, NSUAte = -1;
    std::set<std::pair<int64_t, std::string>> NSUs;  // (NSU, key in upper case) recorded
    std::set<std::string> Chaves;                    // keys the reads covered
    std::map<std::string, TNotaProcessamento> Fila;  // first queue row of a note, by key
    std::set<std::string> Gravadas;                  // notes on the server with their XML
  };
  // The answers of a batch of `documentos` documents, in place of the
  // previous batch's.
  void ConheceLote(TLote lote, int documentos);
  // Forgets the batch's answers (a write whose key is not known).
  void EsqueceLote() { lote_.reset(); }

  // The batch's answers; nothing when the server must be asked.
  std::optional<bool> NSURegistrado(TFamiliaDFe familia, const std::string& nsuTexto, const std::string& chave) const;
  std::optional<std::optional<TNotaProcessamento>> NotaNaFila(const std::string& chave) const;
  std::optional<bool> NFeGravada(const std::string& chave) const;
  // The run recorded that NSU with that key.
  void NSUGravado(TFamiliaDFe familia, int64_t nsu, const std::string& chave);
  // The run wrote a queue row of this key (whether or not the server said so).
  void Escreveu(const std::string& chave);

  // Ids of a sequence taken ahead, and how many to take at a time.
  std::deque<int>& Ids(const std::string& sequencia) { return ids_[sequencia]; }
  int IdsPorVez() const { return idsPorVez_; }

  // Most documents of a batch whose reads are taken at once.
  static constexpr int kIdsPorVez = 8;

 private:
  bool Conhecida(const std::string& chave) const;

  std::optional<TLote> lote_;
  std::set<std::string> escritas_;
  std::map<std::string, std::deque<int>> ids_;
  int idsPorVez_ = 1;
};

// Reads at once what the consult will ask of the documents of a batch of
// `familia` (their NSU records; for NF-e also the queue rows and the notes on
// the server), when the run keeps its reads, and for NF-e writes at once the
// NSU records the batch lacks (at `agora`). A read or write that fails
// leaves each document to its own.
void LeituraDoLote(const TRepositorioDownload& repositorio, TFamiliaDFe familia,
                   const std::vector<TDocumentoDistribuido>& docs, platform::TDateTime agora);

}  // namespace download
