#pragma once
// The received documents' tables as the central server fills them from the
// queue: NFE (NF-e rows "N" and CT-e rows "C") with the stored document
// (NFE_XML), the items (NFE_PROD) and the notes referenced (NFE_REF); the
// events of a document (NFE_EVENTOS); and the situation and manifest state
// of a document, derived from its events whoever recorded them.
#include <cstdint>
#include <string>

#include "central/CentralDatabase.h"
#include "central/QueuedXml.h"

namespace central {

class ReceivedNotes {
 public:
  explicit ReceivedNotes(CentralDatabase::Transaction& tx) : tx_(tx) {}

  // The company's document of that key and kind ('N' NF-e, 'C' CT-e); 0 when none.
  std::int64_t Find(std::int64_t company, const std::string& key, char kind);

  struct Saved {
    std::int64_t id = 0;
    bool created = false;
  };
  // Records the document for the company: a new row, or the completion of
  // a row known only from a summary; the stored XML, items and references
  // only once. `companyDocument` is the company's CNPJ (tells whether it
  // took a CT-e); `user` the user whose consult brought it (0: none).
  Saved Save(std::int64_t company, char kind, const ReceivedDocument& d, const std::string& xml,
             const std::string& companyDocument, std::int64_t user);

  // Cancelled ('C') or denied ('D') is kept; an authorised situation never
  // replaces either.
  void RaiseSituation(std::int64_t id, char situation);

  // Records an event of the document once: one row per type and sequence
  // (each correction letter its own row); the event itself completes the
  // row its summary made. False when TIPO_EVENTOS does not know its code.
  bool AddEvent(std::int64_t id, const DocumentEvent& e);

  // The situation (cancelled by a cancellation event) and the manifest state
  // of the document from its events: NF-e: the latest of confirmation "F",
  // unknown operation "D" or operation not performed "N", else "C" after an
  // acknowledgement, else "S"; CT-e: the latest of disagreement "A" or the
  // firm's confirmation "M", else "S". False when the document is gone.
  bool DeriveFromEvents(std::int64_t id);

 private:
  bool HasStoredXml(std::int64_t id);

  CentralDatabase::Transaction& tx_;
};

// The local time now, as strftime writes it (by default "yyyy-mm-dd hh:nn:ss").
std::string NowText(const char* format = "%Y-%m-%d %H:%M:%S");

}  // namespace central
