#pragma once
// The service invoices' tables as the central server fills them from the
// national NFS-e queue: a note the company took goes to NFS_TOMADOS with its
// XML in NFS_TOMADOS_XML, a note it issued to SERVICOS (kind "P"), each
// found again as the download window finds them (taken: number and issuer;
// issued: number), so that a note also read from its municipality is never
// stored twice; and the cancellation of either.
#include <cstdint>
#include <string>

#include "central/CentralDatabase.h"
#include "central/QueuedXml.h"

namespace central {

class ServiceNotes {
 public:
  explicit ServiceNotes(CentralDatabase::Transaction& tx) : tx_(tx) {}

  // Where a note went.
  enum class Kind { Taken, Issued, Other };
  // Records the note for the company whose CNPJ is `companyDocument`
  // (a note of other parties, where the company is only an intermediary,
  // is not recorded); `cancelled` records it cancelled, or cancels the row
  // already there. `xml` is stored as the note's file.
  Kind Save(std::int64_t company, const std::string& companyDocument, const NationalNFSe& note, const std::string& xml,
            bool cancelled);

  // Cancels the company's note of that national key, taken or issued, when
  // it is stored; false when none is.
  bool Cancel(std::int64_t company, const std::string& key);

 private:
  void SaveTaken(std::int64_t company, const NationalNFSe& note, const std::string& xml, bool cancelled);
  void SaveIssued(std::int64_t company, const NationalNFSe& note, const std::string& xml, bool cancelled);
  std::string MunicipalityName(const NationalNFSe& note);

  CentralDatabase::Transaction& tx_;
};

}  // namespace central
