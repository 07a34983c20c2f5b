#pragma once
// What is left of a reply made as it goes, kept while its client does not
// read: in memory up to a megabyte, beyond that in a file of the given
// folder that has no name (it goes with the process, whatever happens).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace central {

class ReplySpool {
 public:
  explicit ReplySpool(std::filesystem::path folder);
  ~ReplySpool();
  ReplySpool(const ReplySpool&) = delete;
  ReplySpool& operator=(const ReplySpool&) = delete;

  // Keeps `bytes` after what it holds. Throws CentralError (503) when the
  // disk refuses them.
  void Append(const std::string& bytes);
  // Moves up to `n` of the bytes kept, in order, to the end of `out`; false
  // once none is left.
  bool Read(std::string& out, std::size_t n);

 private:
  std::filesystem::path folder_;
  std::string memory_;
  std::size_t memoryRead_ = 0;
  int fd_ = -1;
  std::uint64_t written_ = 0, fileRead_ = 0;
};

}  // namespace central
