#pragma once
// The stand-in's answers to the paths under "/datasnap/rest/", independent of
// the HTTP layer: table access by SQL text and by record, sequences, the
// dashboard views, the last-consult value, the category clean-up and the
// update package.
#include <filesystem>
#include <functional>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "central/CentralDatabase.h"

namespace central {

struct CentralReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // A list longer than a piece: the body holds its first piece, and each
  // call appends the next one to its argument until it returns false. It
  // throws CentralError when the read fails halfway.
  std::function<bool(std::string& more)> more;
  // Called between two calls of `more` when the client stops reading for a
  // while: the list's read lets go of the database, the rest of the list
  // kept for the calls to come (HttpResponse::detach).
  std::function<void()> detach;
};

// The dashboard view classes (the path's first segment) and their SQLite
// queries; each takes the company id as its first parameter and returns one
// row with the column VALOR (the pending-download view returns the list). A
// view of the current month takes its first day and the next month's as ?2
// and ?3.
struct DashboardView {
  const char* viewClass;
  const char* sql;
  bool mes = false;
};
const DashboardView* FindDashboardView(const std::string& viewClass);
// The current month at that moment in Brasília time, the documents' zone:
// its first day and the next month's, as "yyyy-mm-dd".
std::pair<std::string, std::string> MesCorrente(std::time_t agora);

// The segments of a path between "/" (empty ones kept).
std::vector<std::string> SplitPath(const std::string& path);
// A key or company id in a path: decimal digits only, at most 18.
bool IsId(const std::string& text);

class CentralService {
 public:
  CentralService(CentralDatabase& db, std::filesystem::path dataDir);

  // `path` is the decoded text after "/datasnap/rest/". The body is taken
  // over and released once parsed, so that a large record is held once.
  CentralReply Handle(const std::string& method, const std::string& path, std::string body);

  // Text of a write that changed rows; the program looks for "Sucess:".
  static std::string SuccessText(const std::string& what);

  // Called with the table's name after every write that succeeded (on the
  // request's thread: it must not wait for anything).
  void SetWriteListener(std::function<void(const std::string& table)> listener) { onWrite_ = std::move(listener); }
  // The clock of the month views (tests); default the system's.
  void SetRelogio(std::function<std::time_t()> agora) { agora_ = std::move(agora); }

 private:
  CentralReply Table(const std::string& method, const std::string& rest, std::string& body, bool twoKeys);
  CentralReply UpdatePackage();

  std::function<std::time_t()> agora_;

  void Written(const std::string& table) const {
    if (onWrite_) onWrite_(table);
  }

  CentralDatabase& db_;
  std::filesystem::path dataDir_;
  std::function<void(const std::string&)> onWrite_;
};

}  // namespace central
