/*
 * Holds a reply that a client is not reading fast enough. Up to 1 MiB stays in memory; after that,
 * bytes go to a nameless file whose size is charged to a shared SpoolBudget. Append adds at the
 * end, and Read drains memory first and then the file, in order. The destructor closes the file
 * and returns every byte charged. A budget overrun is refused with 507, and a failing file with
 * 503.
 */
#include "central/ReplySpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "central/CentralDatabase.h"
#include "platform/System.h"

namespace central {

namespace {

// Replies that never exceed this size never touch the disk.
constexpr std::size_t kInMemory = 1u << 20;

// `why` the cause, or, when null, the cause errno gives.
[[noreturn]] void Refused(const char* why = nullptr) {
  const std::string cause = why ? why : platform::TextoDaCausa(std::error_code(errno, std::generic_category()));
  throw CentralError(503, "ERRO: não foi possível guardar o resto da lista para o cliente: " + cause);
}

// A file of the folder without a name, readable by this process alone.
int NamelessFile(const std::filesystem::path& folder) {
  // O_TMPFILE creates an unlinked file in the folder, so nothing remains on disk once it is
  // closed.
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without such files: a named one, its name removed at once.
  std::string name = (folder / ".lista-XXXXXX").string();
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

}  // namespace

SpoolBudget::SpoolBudget(std::filesystem::path folder, std::uint64_t maxBytes)
    : folder_(folder.empty() ? std::filesystem::temp_directory_path() : std::move(folder)), max_(maxBytes) {}

// Reserves n bytes atomically and fails, reserving nothing, when n would push usage past max_; the
// check is written as used > max_ - n so the sum cannot overflow, and compare_exchange_weak
// reloads used on a race so the check runs again.
bool SpoolBudget::Take(std::uint64_t n) {
  std::uint64_t used = used_.load();
  do {
    if (n > max_ || used > max_ - n) return false;
  } while (!used_.compare_exchange_weak(used, used + n));
  return true;
}

ReplySpool::ReplySpool(std::shared_ptr<SpoolBudget> budget) : budget_(std::move(budget)) {}

ReplySpool::~ReplySpool() {
  if (fd_ >= 0) close(fd_);
  budget_->Give(written_);
}

void ReplySpool::Append(const std::string& bytes) {
  // Once the file is open, every later append goes to it, which keeps the bytes in order because
  // Read drains memory before the file.
  if (fd_ < 0 && memory_.size() + bytes.size() <= kInMemory) {
    memory_ += bytes;
    return;
  }
  if (!budget_->Take(bytes.size()))
    throw CentralError(507, "ERRO: a lista de um cliente que parou de ler passou do limite de " +
                                std::to_string(budget_->Max() >> 20) +
                                " MB que o servidor guarda em disco para esses clientes (--spool-max); a conexão "
                                "foi encerrada");
  // Bytes reserved but not yet written are given back when Append leaves, whether it returns or
  // throws; after a full write n is 0.
  struct Unused {
    SpoolBudget& budget;
    std::uint64_t n;
    ~Unused() { budget.Give(n); }
  } unused{*budget_, bytes.size()};
  if (fd_ < 0 && (fd_ = NamelessFile(budget_->Folder())) < 0) Refused();
  for (std::size_t done = 0; done < bytes.size();) {
    // Writes at offset written_ rather than the file position; EINTR retries, and a return of 0 is
    // reported as a full disk.
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(written_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Refused(n < 0 ? nullptr : "disco cheio");
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
    unused.n -= static_cast<std::uint64_t>(n);
  }
}

bool ReplySpool::Read(std::string& out, std::size_t n) {
  if (memoryRead_ < memory_.size()) {
    const std::size_t take = std::min(n, memory_.size() - memoryRead_);
    out.append(memory_, memoryRead_, take);
    memoryRead_ += take;
    n -= take;
    // Once drained, the memory buffer is released, so the memory part costs nothing while the file
    // is read.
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
      Refused(got < 0 ? nullptr : "arquivo truncado");
    }
    out.resize(old + static_cast<std::size_t>(got));
    fileRead_ += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  // True while unread bytes remain in memory or in the file.
  return memoryRead_ < memory_.size() || fileRead_ < written_;
}

}  // namespace central
