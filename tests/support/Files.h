#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// Whole file as bytes (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& file);
// Writes the bytes, replacing the file.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

// The permission bits of a file or folder (its mode & 07777); 0 when it
// cannot be read.
unsigned ModoDoArquivo(const std::filesystem::path& p);

// The process's umask while it lives (the processes started meanwhile
// inherit it).
class TUmask {
 public:
  explicit TUmask(unsigned mascara);
  ~TUmask();
  TUmask(const TUmask&) = delete;
  TUmask& operator=(const TUmask&) = delete;

 private:
  unsigned anterior_;
};

}  // namespace testsupport
