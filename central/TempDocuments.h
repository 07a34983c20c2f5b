#pragma once
// Rendered files under "Documents/Temp/" of the data folder. The program
// fetches them with the server's credentials; each is served only for a
// short time after it was written and is removed afterwards. They are
// their owner's alone on the server's machine: files 0600 in folders 0700.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "central/HttpMessage.h"

namespace central {

// `relative` below `base` as a folder its owner alone enters (0700): each
// missing part created so, each existing one narrowed. Returns the folder.
std::filesystem::path PrivateFolder(const std::filesystem::path& base, const std::filesystem::path& relative);

// A file its owner alone reads (0600).
void MakePrivate(const std::filesystem::path& file);

// The name beside `final` of the file a render writes before it takes
// `final`'s name (so that the address never serves half a file), and
// whether a name is one of those. A file being written is left alone by
// RemoveExpired however slow its render, until it is older than any render
// (the leftover of a render that died).
std::filesystem::path WritingName(const std::filesystem::path& final);
bool IsWritingName(const std::filesystem::path& file);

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

  // Narrows what an older stand-in left readable by others: every folder
  // below to 0700, every file to 0600.
  void Narrow() const;

 private:
  bool Expired(const std::filesystem::path& file) const;

  std::filesystem::path folder_;
  std::chrono::milliseconds lifetime_;
  TempBounds bounds_;
};

}  // namespace central
