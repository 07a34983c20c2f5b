#pragma once
// What is left of a reply made as it goes, kept while its client does not
// read: in memory up to a megabyte, beyond that in a file that has no name
// (it goes with the process, whatever happens), in a folder of its own
// outside the data folder (the system's temporary folder by default), so
// that it never takes the room the store needs. All the replies kept aside
// together hold at most a bound of bytes on disk: a reply that would pass it
// is refused, and its client cut off, rather than the disk filled.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace central {

// Where the replies kept aside go and how much they may hold on disk
// together; shared by every reply of a server.
class SpoolBudget {
 public:
  // `folder` empty: the system's temporary folder.
  SpoolBudget(std::filesystem::path folder, std::uint64_t maxBytes);
  const std::filesystem::path& Folder() const { return folder_; }
  std::uint64_t Max() const { return max_; }
  std::uint64_t Used() const { return used_.load(); }
  // Takes `n` bytes of the bound; false (nothing taken) when they do not fit.
  bool Take(std::uint64_t n);
  void Give(std::uint64_t n) { used_ -= n; }

 private:
  std::filesystem::path folder_;
  std::uint64_t max_;
  std::atomic<std::uint64_t> used_{0};
};

// The bound by default: 256 MB, in the system's temporary folder.
inline constexpr std::uint64_t kDefaultSpoolBytes = 256ull << 20;

class ReplySpool {
 public:
  explicit ReplySpool(std::shared_ptr<SpoolBudget> budget);
  ~ReplySpool();
  ReplySpool(const ReplySpool&) = delete;
  ReplySpool& operator=(const ReplySpool&) = delete;

  // Keeps `bytes` after what it holds. Throws CentralError (507) when they
  // would pass the bound, 503 when the disk refuses them; the message says
  // why, for the log.
  void Append(const std::string& bytes);
  // Moves up to `n` of the bytes kept, in order, to the end of `out`; false
  // once none is left.
  bool Read(std::string& out, std::size_t n);

 private:
  std::shared_ptr<SpoolBudget> budget_;
  std::string memory_;
  std::size_t memoryRead_ = 0;
  int fd_ = -1;
  std::uint64_t written_ = 0, fileRead_ = 0;
};

}  // namespace central
