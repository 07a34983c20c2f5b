#include "central/ReplySpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "central/CentralDatabase.h"

namespace central {

namespace {

constexpr std::size_t kInMemory = 1u << 20;

[[noreturn]] void Refused(const std::string& why) {
  throw CentralError(503, "ERRO: não foi possível guardar o resto da lista para o cliente: " + why);
}

// A file of the folder without a name, readable by this process alone.
int NamelessFile(const std::filesystem::path& folder) {
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without such files: a named one, its name removed at once.
  std::string name = (folder / ".lista-XXXXXX").string();
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace

ReplySpool::ReplySpool(std::filesystem::path folder) : folder_(std::move(folder)) {}

ReplySpool::~ReplySpool() {
  if (fd_ >= 0) close(fd_);
}

void ReplySpool::Append(const std::string& bytes) {
  if (fd_ < 0 && memory_.size() + bytes.size() <= kInMemory) {
    memory_ += bytes;
    return;
  }
  if (fd_ < 0 && (fd_ = NamelessFile(folder_)) < 0) Refused(std::strerror(errno));
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(written_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Refused(n < 0 ? std::strerror(errno) : "disco cheio");
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
}

bool ReplySpool::Read(std::string& out, std::size_t n) {
  if (memoryRead_ < memory_.size()) {
    const std::size_t take = std::min(n, memory_.size() - memoryRead_);
    out.append(memory_, memoryRead_, take);
    memoryRead_ += take;
    n -= take;
    if (memoryRead_ == memory_.size()) {
      std::string().swap(memory_);
      memoryRead_ = 0;
    }
  }
  while (n > 0 && fileRead_ < written_) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, written_ - fileRead_));
    const std::size_t old = out.size();
    out.resize(old + take);
    const ssize_t got = pread(fd_, out.data() + old, take, static_cast<off_t>(fileRead_));
    if (got < 0 && errno == EINTR) {
      out.resize(old);
      continue;
    }
    if (got <= 0) {
      out.resize(old);
      Refused(got < 0 ? std::strerror(errno) : "arquivo truncado");
    }
    out.resize(old + static_cast<std::size_t>(got));
    fileRead_ += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return memoryRead_ < memory_.size() || fileRead_ < written_;
}

}  // namespace central
