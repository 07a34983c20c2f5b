#pragma once
// Rendered files under "Documents/Temp/" of the data folder. The user's
// browser opens them without credentials, so each file is served only for a
// short time after it was written and is removed afterwards.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "central/HttpMessage.h"

namespace central {

// How much the folder may hold at once: past it the oldest files go first,
// young or not, so that a busy firm's renders never fill the disk.
struct TempBounds {
  std::size_t maxFiles = 2000;
  std::uintmax_t maxBytes = 1024ull * 1024 * 1024;
};

class TempDocuments {
 public:
  TempDocuments(std::filesystem::path folder, std::chrono::milliseconds lifetime, TempBounds bounds = {});

  const std::filesystem::path& Folder() const { return folder_; }
  std::chrono::milliseconds Lifetime() const { return lifetime_; }

  // The reply to a GET of `relative`, the decoded path below "/Documents/Temp/":
  // the file while it is young enough, 404 otherwise (an expired file is
  // removed on the spot). Paths that leave the folder are refused.
  HttpResponse Serve(const std::string& relative) const;

  // Removes every file whose time is over, then the oldest of the others
  // while the folder holds more than its bounds; returns how many went.
  std::size_t RemoveExpired() const;

 private:
  bool Expired(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  std::chrono::milliseconds lifetime_;
  TempBounds bounds_;
};

}  // namespace central
