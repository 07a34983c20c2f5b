#pragma once
// The stand-in's report service ("TdmReport/..."): renders the DANFE of a
// received or issued NF-e, the DACTE of a CT-e and the DANFSE of an NFS-e
// from the XML the database holds, and the simple and confirmed-notes
// reports from a select sent by the program, as PDF files under
// DIR/Documents/Temp/<MD5 of the company id>/ (served over HTTPS beside the
// REST paths) or, for Excel, as an .xlsx workbook inside the reply.
#include <filesystem>
#include <string>

#include "central/CentralDatabase.h"
#include "central/CentralService.h"

namespace central {

class ReportService {
 public:
  ReportService(CentralDatabase& db, std::filesystem::path dataDir);

  // `path` is the text after "TdmReport/". Refusals are thrown as
  // CentralError (an "ERRO: ..." reply without "Sucess:").
  CentralReply Handle(const std::string& method, const std::string& path);

  // Folder of a company's rendered files, relative to the data folder.
  static std::filesystem::path CompanyFolder(const std::string& companyId);

 private:
  enum class Kind;
  CentralReply Document(Kind kind, const std::string& id, const std::string& file);
  CentralReply ServiceNote(const nlohmann::ordered_json& row, const nlohmann::ordered_json& company,
                           const std::string& id, const std::string& file);
  CentralReply Report(bool confirmed, bool excel, const std::string& rest);

  CentralDatabase& db_;
  std::filesystem::path dataDir_;
};

}  // namespace central
