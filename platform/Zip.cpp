/*
 * Builds ZIP archives with libzip, in memory from buffers or on disk from files, and reads them
 * back in three ways: every entry into memory, only the first file entry under a size bound, or
 * extracted to a folder. OpenBytes and OpenFile return an owning ZipPtr, and ReadEntry streams an
 * entry in 64 KiB blocks into a sink that can stop it. Extract writes entry by entry: it skips
 * names IsSafeZipEntryName refuses and keeps going. ExtractWhole is all or nothing: PlanWhole
 * checks names, clashes and declared sizes first, WriteWhole writes into a folder it just created,
 * and any failure removes that folder.
 */
#include "platform/Zip.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>

#include "platform/Errors.h"
#include "platform/LimitedBuffer.h"
#include "platform/NomeSeguro.h"
#include "platform/Text.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

struct ZipCloser {
  void operator()(zip_t* za) const {
    // zip_discard drops the archive without writing, so any archive not finished through
    // CloseWritten leaves nothing behind.
    if (za) zip_discard(za);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* f) const {
    if (f) zip_fclose(f);
  }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct ErrorGuard {
  // Kept between zip_error_init and zip_error_fini for the guard's lifetime; libzip fills it on
  // failure.
  zip_error_t err;
  ErrorGuard() { zip_error_init(&err); }
  ~ErrorGuard() { zip_error_fini(&err); }
  std::string text() { return zip_error_strerror(&err); }
};

std::string ArchiveError(zip_t* za) { return za ? zip_strerror(za) : "arquivo ZIP inválido"; }

// Adds the entries to an open archive; the data must outlive zip_close.
void AddEntries(zip_t* za, const std::vector<ZipEntry>& entries) {
  for (const auto& e : entries) {
    // With freep 0 the buffer is neither copied nor freed, so `e.data` must stay alive until
    // zip_close reads it.
    zip_source_t* src = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    if (!src) throw EVORuException("Erro ao compactar " + e.name + ": " + ArchiveError(za));
    // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
    const zip_int64_t idx = zip_file_add(za, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      // A source that zip_file_add refused still belongs to the caller.
      zip_source_free(src);
      throw EVORuException("Erro ao compactar " + e.name + ": " + ArchiveError(za));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
  }
}

// Closes an archive that was written; throws with libzip's reason.
void CloseWritten(ZipPtr& za) {
  // When zip_close fails the archive stays open, so ZipPtr still discards it. On success zip_close
  // has already freed the handle, and release() keeps it from being freed twice.
  if (zip_close(za.get()) != 0) throw EVORuException("Erro ao gravar o arquivo ZIP: " + ArchiveError(za.get()));
  za.release();
}

// An archive with no entry: only the end-of-central-directory record.
std::string EmptyArchive() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

ZipPtr OpenBytes(std::string_view bytes, std::string& error) {
  // libzip takes empty data for an empty archive; for us it is no archive at all.
  if (bytes.empty()) {
    // Refused before libzip sees it, because libzip would open zero bytes as an archive with no
    // entries.
    error = "arquivo ZIP vazio";
    return nullptr;
  }
  ErrorGuard eg;
  // The bytes are not copied: `bytes` must outlive the returned archive, which each caller ensures
  // by keeping both in one scope.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &eg.err);
  if (!src) {
    error = eg.text();
    return nullptr;
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &eg.err);
  if (!za) {
    // zip_open_from_source takes the source only when it succeeds.
    zip_source_free(src);
    error = "arquivo ZIP inválido ou corrompido (" + eg.text() + ")";
    return nullptr;
  }
  return ZipPtr(za);
}

ZipPtr OpenFile(const fs::path& archive, std::string& error) {
  std::error_code ec;
  // Errors in the size check are ignored, so a missing file goes on to zip_open, which reports it.
  if (fs::is_regular_file(archive, ec) && fs::file_size(archive, ec) == 0) {
    error = "arquivo ZIP vazio";
    return nullptr;
  }
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!za) {
    ErrorGuard eg;
    // Turns zip_open's bare code, with errno, into a readable text.
    zip_error_set(&eg.err, code, errno);
    error = "arquivo ZIP inválido ou corrompido (" + eg.text() + ")";
    return nullptr;
  }
  return ZipPtr(za);
}

// Streams one entry to `sink`; false with a reason on a read error.
template <typename Sink>
bool ReadEntry(zip_t* za, zip_uint64_t i, Sink sink, std::string& error) {
  // The sink returns false to stop the read; ReadEntry then reports "falha ao gravar".
  ZipFilePtr f(zip_fopen_index(za, i, 0));
  if (!f) {
    error = ArchiveError(za);
    return false;
  }
  char buf[64 * 1024];
  while (true) {
    const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
    if (n < 0) {
      error = zip_file_strerror(f.get());
      return false;
    }
    if (n == 0) break;
    if (!sink(buf, static_cast<size_t>(n))) {
      error = "falha ao gravar";
      return false;
    }
  }
  return true;
}

// Example: "a\\b.txt" becomes "a/b.txt".
std::string Normalized(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c == '\\') c = '/';
  return n;
}

bool IsInside(const fs::path& path, const fs::path& root) {
  std::error_code ec;
  // weakly_canonical resolves "..", "." and links in the part of the path that already exists.
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path r = fs::weakly_canonical(root, ec);
  if (ec) return false;
  auto pi = p.begin();
  // The comparison is component by component: "/tmp/xy" is not inside "/tmp/x", although a plain
  // string-prefix test would accept it.
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // trailing separator
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

// Each entry is handled on its own: a refused name or a failed write is recorded and the loop
// continues. Only the first write error text is kept. `ok` is true only when nothing was refused
// and nothing failed.
ZipExtractResult Extract(zip_t* za, const fs::path& targetDir) {
  ZipExtractResult r;
  std::error_code ec;
  fs::create_directories(targetDir, ec);
  if (!fs::is_directory(targetDir)) {
    r.error = "não foi possível criar a pasta " + targetDir.string();
    return r;
  }
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    const std::string name = raw ? raw : "";
    if (!IsSafeZipEntryName(name)) {
      r.refused.push_back(name);
      continue;
    }
    const std::string rel = Normalized(name);
    const fs::path dest = targetDir / fs::path(rel);
    // A name ending in "/" is a folder entry. IsSafeZipEntryName already refused empty names, so
    // back() is valid here.
    if (rel.back() == '/') {
      fs::create_directories(dest, ec);
      if (!IsInside(dest, targetDir)) r.refused.push_back(name);
      continue;
    }
    fs::create_directories(dest.parent_path(), ec);
    // A folder link placed inside the target must not lead the file elsewhere.
    if (!IsInside(dest.parent_path(), targetDir) || fs::is_symlink(dest)) {
      r.refused.push_back(name);
      continue;
    }
    std::ofstream out(dest, std::ios::binary | std::ios::trunc);
    std::string error;
    const bool ok = out && ReadEntry(za, static_cast<zip_uint64_t>(i), [&](const char* d, size_t n) {
      out.write(d, static_cast<std::streamsize>(n));
      return static_cast<bool>(out);
    }, error);
    out.close();
    if (!ok || !out) {
      // Removes the partial file so that a failed entry leaves no truncated output.
      fs::remove(dest, ec);
      if (r.error.empty())
        r.error = "Erro ao extrair " + name + ": " + (error.empty() ? "falha ao gravar" : error);
      continue;
    }
    r.extracted.push_back(name);
  }
  r.ok = r.refused.empty() && r.error.empty();
  // When nothing failed to write, the error text names the first refused entry.
  if (!r.refused.empty() && r.error.empty())
    r.error = "Entrada recusada por apontar para fora da pasta de destino: " + r.refused.front();
  return r;
}

// An entry of an archive extracted whole: where it goes below the target.
struct WholeEntry {
  zip_uint64_t index;
  // Example: "a/./b\\c" is kept as "a/b/c".
  std::string path;  // "/" separated, without empty or "." parts
  bool folder;
};

// Given for an unreadable entry and for an archive that could not be opened at all.
constexpr const char* kDamagedArchive = "o arquivo ZIP está vazio, incompleto ou corrompido";

std::string SizeText(std::uint64_t bytes) {
  // Exact multiples are shown in the larger unit: 5242880 gives "5 MB", 2048 gives "2 KB", and
  // 1536 stays "1536 bytes".
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::string EntryTooLarge(const std::string& path, const ZipLimits& limits) {
  return "o arquivo \"" + path + "\" passa do tamanho permitido de " + SizeText(limits.maxEntrySize);
}

std::string TotalTooLarge(const ZipLimits& limits) {
  return "os arquivos passam juntos do tamanho permitido de " + SizeText(limits.maxTotalSize);
}

// Checks every entry before any is written; the reason of the first refusal
// (and in `refused` the name it concerns), empty when all pass.
std::string PlanWhole(zip_t* za, const ZipLimits& limits, std::vector<WholeEntry>& plan, std::string& refused) {
  struct Seen {
    bool folder;
    std::string spelling;
  };
  // Keyed by the lower-cased path, so names that differ only in letter case meet on the same key.
  // `spelling` keeps the form that came first.
  std::map<std::string, Seen> seen;  // by the path in lower case
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !st.name) {
      // Clears `refused` so that no entry name is reported for a damaged archive.
      refused.clear();
      return kDamagedArchive;
    }
    const std::string name = st.name;
    // Set before any check, so that every refusal below names this entry.
    refused = name;
    if (!IsSafeZipEntryName(name)) return "o nome \"" + name + "\" aponta para fora da pasta de destino";
    const std::string normalized = Normalized(name);
    const bool folder = normalized.back() == '/';
    std::vector<std::string> parts;
    for (auto& part : SplitString(normalized, "/"))
      if (!part.empty() && part != ".") parts.push_back(std::move(part));
    if (parts.empty()) {
      // A name made only of "." parts and "/", such as "./", is the target folder itself and needs
      // no step.
      if (folder) continue;  // "./": the target itself
      return "o nome \"" + name + "\" não é o de um arquivo";
    }
    std::string path;
    for (size_t k = 0; k < parts.size(); ++k) {
      if (k) path += '/';
      path += parts[k];
      const bool isFolder = folder || k + 1 < parts.size();
      // Every prefix is recorded, and all but the last part are folders. Example: "A/x.txt"
      // records "a" spelled "A". A later "a/y.txt" then finds "a" with another spelling and is
      // refused. Likewise "d" as a file followed by "d/e" is refused as both file and folder.
      const auto [it, added] = seen.try_emplace(AnsiLowerCase(path), Seen{isFolder, path});
      if (added) continue;
      if (it->second.spelling != path)
        return "os nomes \"" + it->second.spelling + "\" e \"" + path +
               "\" diferem só nas letras maiúsculas e minúsculas";
      if (!isFolder && !it->second.folder) return "o arquivo \"" + path + "\" aparece mais de uma vez";
      if (isFolder != it->second.folder) return "\"" + path + "\" aparece como arquivo e como pasta";
    }
    // Only declared sizes of files are checked here; WriteWhole checks the bytes actually read
    // again.
    if (!folder && (st.valid & ZIP_STAT_SIZE)) {
      if (st.size > limits.maxEntrySize) return EntryTooLarge(path, limits);
      // Written to avoid overflow. Example: with a 10 MB total limit and 8 MB already counted, 10
      // − 8 leaves 2 MB, so a 3 MB entry is refused.
      if (st.size > limits.maxTotalSize - std::min(total, limits.maxTotalSize)) return TotalTooLarge(limits);
      total += st.size;
    }
    plan.push_back({static_cast<zip_uint64_t>(i), path, folder});
  }
  refused.clear();
  return {};
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    // A write interrupted by a signal is retried, and a short write continues from where it
    // stopped. A zero return counts as failure so the loop cannot spin.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Writes the planned entries below targetDir, which this extraction made;
// the reason of the first failure, empty when every entry was written.
std::string WriteWhole(zip_t* za, const fs::path& targetDir, const ZipLimits& limits,
                       const std::vector<WholeEntry>& plan, std::vector<std::string>& extracted) {
  std::error_code ec;
  std::uint64_t total = 0;
  for (const auto& e : plan) {
    const fs::path dest = targetDir / fs::path(e.path);
    if (e.folder) {
      fs::create_directories(dest, ec);
      // symlink_status makes a link that points to a folder fail the check instead of being
      // followed.
      if (!fs::is_directory(fs::symlink_status(dest, ec)) || !IsInside(dest, targetDir))
        return "não foi possível criar a pasta \"" + e.path + "\"";
      continue;
    }
    fs::create_directories(dest.parent_path(), ec);
    // Only what this extraction made is below the target: a link met on the
    // way was put there by someone else and is not followed.
    if (!IsInside(dest.parent_path(), targetDir))
      return "o nome \"" + e.path + "\" aponta para fora da pasta de destino";
    // O_EXCL with O_NOFOLLOW fails when anything, a link included, already has this name, so no
    // existing file is ever opened for writing.
    const int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "não foi possível gravar \"" + e.path + "\"";
    std::string over, readError;
    bool writeFailed = false;
    std::uint64_t written = 0;
    const bool read = ReadEntry(za, e.index, [&](const char* d, size_t n) {
      // `written` and `total` only grow when the block fits, so they never exceed their limits and
      // these subtractions cannot wrap. The check runs before the write, so no byte past a limit
      // reaches the file.
      if (n > limits.maxEntrySize - written) over = EntryTooLarge(e.path, limits);
      else if (n > limits.maxTotalSize - total) over = TotalTooLarge(limits);
      if (!over.empty()) return false;
      written += n;
      total += n;
      writeFailed = !WriteAll(fd, d, n);
      return !writeFailed;
    }, readError);
    // The descriptor is closed before any return. A limit reason is given first, then a write or
    // close failure, then a read failure.
    const bool closed = ::close(fd) == 0;
    if (!over.empty()) return over;
    if (writeFailed || !closed) return "não foi possível gravar \"" + e.path + "\"";
    if (!read) return "os dados de \"" + e.path + "\" estão corrompidos";
    extracted.push_back(e.path);
  }
  return {};
}

// `za` null: the archive could not be opened.
ZipExtractResult ExtractWhole(zip_t* za, const fs::path& targetDir, const ZipLimits& limits) {
  ZipExtractResult r;
  // A null handle means the archive did not open; libzip's reason is not passed on.
  if (!za) {
    r.error = kDamagedArchive;
    return r;
  }
  std::vector<WholeEntry> plan;
  std::string refused;
  r.error = PlanWhole(za, limits, plan, refused);
  if (!refused.empty()) r.refused.push_back(refused);
  if (!r.error.empty()) return r;
  std::error_code ec;
  fs::create_directories(targetDir.parent_path(), ec);
  // create_directory fails on an existing folder, so everything later found below the target was
  // made by this extraction.
  if (!fs::create_directory(targetDir, ec)) {
    r.error = "a pasta " + targetDir.string() + " já existe ou não pôde ser criada";
    return r;
  }
  r.error = WriteWhole(za, targetDir, limits, plan, r.extracted);
  if (!r.error.empty()) {
    // All or nothing: the folder and everything already written into it are removed.
    fs::remove_all(targetDir, ec);
    r.extracted.clear();
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace

bool IsSafeZipEntryName(std::string_view name) {
  // Empty names, names with an embedded NUL, absolute paths and names with a drive letter such as
  // "C:x" are refused.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  size_t start = 0;
  // `<=` also visits the part after the last separator, which is empty when the name ends in "/".
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    // Every part of the path is a name the program's one rule leaves as it
    // is ("." and an empty part, of "a//b" or a folder's final "/", stay
    // where they are).
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") {
      const auto safe = NomeSeguro(part);
      // A part passes only when NomeSeguro returns it unchanged.
      if (!safe || *safe != part) return false;
    }
    start = end + 1;
  }
  return true;
}

std::string ZipToBytes(const std::vector<ZipEntry>& entries) {
  // No entries give the fixed 22-byte end record, without going through libzip.
  if (entries.empty()) return EmptyArchive();
  ErrorGuard eg;
  zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &eg.err);
  if (!mem) throw EVORuException("Erro ao compactar: " + eg.text());
  zip_t* raw = zip_open_from_source(mem, ZIP_TRUNCATE, &eg.err);
  if (!raw) {
    zip_source_free(mem);
    throw EVORuException("Erro ao compactar: " + eg.text());
  }
  // zip_close frees the source the archive holds; the extra reference keeps the buffer with the
  // written archive alive for reading below, and memGuard later drops it.
  zip_source_keep(mem);
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> memGuard(mem, zip_source_free);
  ZipPtr za(raw);
  AddEntries(za.get(), entries);
  CloseWritten(za);

  if (zip_source_open(mem) < 0) throw EVORuException("Erro ao compactar: memória");
  zip_source_seek(mem, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(mem);
  zip_source_seek(mem, 0, SEEK_SET);
  // The whole buffer is copied out; a short read throws instead of returning a cut archive.
  std::string out(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  const zip_int64_t got = zip_source_read(mem, out.data(), out.size());
  zip_source_close(mem);
  if (got != size) throw EVORuException("Erro ao compactar: memória");
  return out;
}

void ZipToFile(const fs::path& archive, const std::vector<ZipEntry>& entries) {
  // The archive is built completely in memory first, so a failure while building throws before the
  // target file is touched.
  const std::string bytes = ZipToBytes(entries);
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw EVORuException("Erro ao gravar o arquivo " + archive.string());
}

void ZipFiles(const fs::path& archive, const std::vector<ZipSource>& files) {
  int code = 0;
  zip_t* raw = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!raw) {
    ErrorGuard eg;
    zip_error_set(&eg.err, code, errno);
    throw EVORuException("Erro ao criar " + archive.string() + ": " + eg.text());
  }
  ZipPtr za(raw);
  for (const auto& f : files) {
    if (!fs::is_regular_file(f.file)) throw EVORuException("Arquivo não encontrado: " + f.file.string());
    // An empty `name` stores the file under its own file name, without folders.
    const std::string name = f.name.empty() ? f.file.filename().string() : f.name;
    zip_source_t* src = zip_source_file(za.get(), f.file.c_str(), 0, -1);
    if (!src) throw EVORuException("Erro ao compactar " + name + ": " + ArchiveError(za.get()));
    const zip_int64_t idx = zip_file_add(za.get(), name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      throw EVORuException("Erro ao compactar " + name + ": " + ArchiveError(za.get()));
    }
    zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 0);
  }
  // With no files, the libzip handle is discarded and the 22-byte empty archive is written
  // directly instead.
  if (files.empty()) {
    za.reset();
    std::ofstream out(archive, std::ios::binary | std::ios::trunc);
    const std::string empty = EmptyArchive();
    out.write(empty.data(), static_cast<std::streamsize>(empty.size()));
    if (!out) throw EVORuException("Erro ao gravar o arquivo " + archive.string());
    return;
  }
  CloseWritten(za);
}

std::vector<ZipEntry> UnzipBytes(std::string_view archiveBytes) {
  std::string error;
  ZipPtr za = OpenBytes(archiveBytes, error);
  if (!za) throw EVORuException("Erro ao descompactar: " + error);
  std::vector<ZipEntry> out;
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
    ZipEntry e{name ? name : "", {}};
    // Folder entries, with names ending in "/" or "\\", are skipped. Each file is read whole into
    // memory, with no size bound.
    if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) continue;
    if (!ReadEntry(za.get(), static_cast<zip_uint64_t>(i), [&](const char* d, size_t n) {
          e.data.append(d, n);
          return true;
        }, error))
      throw EVORuException("Erro ao descompactar " + e.name + ": " + error);
    out.push_back(std::move(e));
  }
  return out;
}

ZipFirstEntryStatus UnzipFirstEntry(std::string_view archiveBytes, size_t maxSize, std::string& data) {
  data.clear();
  std::string error;
  ZipPtr za = OpenBytes(archiveBytes, error);
  if (!za) throw EVORuException("Erro ao descompactar: " + error);
  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  zip_int64_t first = -1;
  size_t firstSize = 64 * 1024;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
      throw EVORuException("Erro ao descompactar: " + ArchiveError(za.get()));
    // An entry declared larger than maxSize makes the whole call TooLarge, even if it is not the
    // first file.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > maxSize) return ZipFirstEntryStatus::TooLarge;
    const std::string_view name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
    // The first entry whose name does not end in "/" or "\\" is chosen. When its size is not
    // declared, the first guess stays 64 KiB.
    if (first < 0 && !(!name.empty() && (name.back() == '/' || name.back() == '\\'))) {
      first = i;
      if (st.valid & ZIP_STAT_SIZE) firstSize = static_cast<size_t>(st.size);
    }
  }
  if (first < 0) return ZipFirstEntryStatus::NoEntry;

  const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(first), 0);
  ZipFilePtr f(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(first), 0));
  if (!f) throw EVORuException("Erro ao descompactar " + std::string(name ? name : "") + ": " + ArchiveError(za.get()));
  // The declared size is only the first guess: the limit holds whatever it says.
  LimitedBuffer out(firstSize + 1, maxSize, std::move(data));
  for (;;) {
    const std::span<char> room = out.Room();
    // Out of room before the end of the entry means TooLarge, whatever size was declared.
    if (room.empty()) return ZipFirstEntryStatus::TooLarge;
    const zip_int64_t n = zip_fread(f.get(), room.data(), room.size());
    if (n < 0)
      throw EVORuException("Erro ao descompactar " + std::string(name ? name : "") + ": " + zip_file_strerror(f.get()));
    if (n == 0) break;
    out.Commit(static_cast<size_t>(n));
  }
  if (out.OverLimit()) return ZipFirstEntryStatus::TooLarge;
  data = out.Take();
  return ZipFirstEntryStatus::Ok;
}

ZipExtractResult ExtractZipFile(const fs::path& archive, const fs::path& targetDir) {
  ZipExtractResult r;
  // An archive that cannot be opened gives an empty result with only libzip's reason in `error`.
  ZipPtr za = OpenFile(archive, r.error);
  if (!za) return r;
  return Extract(za.get(), targetDir);
}

ZipExtractResult ExtractZipBytes(std::string_view archiveBytes, const fs::path& targetDir) {
  ZipExtractResult r;
  ZipPtr za = OpenBytes(archiveBytes, r.error);
  if (!za) return r;
  return Extract(za.get(), targetDir);
}

// libzip's reason for an archive it cannot open stays out of the message.
ZipExtractResult ExtractWholeZipFile(const fs::path& archive, const fs::path& targetDir, const ZipLimits& limits) {
  std::string libzipError;
  // Opening failure becomes a null handle, which ExtractWhole reports as a damaged archive.
  return ExtractWhole(OpenFile(archive, libzipError).get(), targetDir, limits);
}

ZipExtractResult ExtractWholeZipBytes(std::string_view archiveBytes, const fs::path& targetDir,
                                      const ZipLimits& limits) {
  std::string libzipError;
  return ExtractWhole(OpenBytes(archiveBytes, libzipError).get(), targetDir, limits);
}

}  // namespace platform
