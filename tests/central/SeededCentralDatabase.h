#pragma once
// A test suite's own central database: the demo data plus the rows the suite
// adds, opened once for the whole suite.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "central/CentralDatabase.h"
#include "central/DemoSeed.h"
#include "support/TempDir.h"

namespace testcentral {

class SeededCentralDatabase {
 public:
  explicit SeededCentralDatabase(const std::string& extraSql)
      : dir_(std::make_unique<testsupport::TempDir>()),
        db_(std::make_unique<central::CentralDatabase>(dir_->path() / "central.db")) {
    central::SeedDemoData(*db_);
    if (!extraSql.empty()) db_->Execute(extraSql);
  }

  // The rows a read gives, as the service would send them.
  nlohmann::json Rows(const std::string& sql) const { return nlohmann::json::parse(db_->Read(sql).dump()); }

 private:
  std::unique_ptr<testsupport::TempDir> dir_;
  std::unique_ptr<central::CentralDatabase> db_;
};

}  // namespace testcentral
