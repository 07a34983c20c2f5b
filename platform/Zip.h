#pragma once
// ZIP archives over libzip.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ZipEntry {
  std::string name;  // path inside the archive, "/" separated
  std::string data;  // bytes
};

// A file to put in an archive under the given name (empty name: the file's own name).
struct ZipSource {
  std::filesystem::path file;
  std::string name;
};

// Packing (deflate). Throws EVORuException with the reason on failure.
std::string ZipToBytes(const std::vector<ZipEntry>& entries);
void ZipToFile(const std::filesystem::path& archive, const std::vector<ZipEntry>& entries);
void ZipFiles(const std::filesystem::path& archive, const std::vector<ZipSource>& files);

// Reading every entry into memory (directory entries are skipped). Throws
// EVORuException when the archive is corrupt or truncated.
std::vector<ZipEntry> UnzipBytes(std::string_view archiveBytes);

// Reading only the first file entry (directory entries skipped) into `data`,
// bounded by maxSize: when any entry of the archive declares more than
// maxSize bytes nothing is inflated, and inflating stops as soon as the data
// pass maxSize (a size declared smaller than the data does not help). Throws
// EVORuException when the archive is corrupt or truncated.
enum class ZipFirstEntryStatus { Ok, NoEntry, TooLarge };
ZipFirstEntryStatus UnzipFirstEntry(std::string_view archiveBytes, size_t maxSize, std::string& data);

// True when an entry name may be extracted below a target folder: not empty,
// not absolute ("/x", "\x", "C:..."), and every part between the separators
// ("/" or "\") a name NomeSeguro (NomeSeguro.h) takes as it is: no ".." part,
// no NUL or other control character, no device name of Windows.
bool IsSafeZipEntryName(std::string_view name);

struct ZipExtractResult {
  bool ok = false;                     // every entry extracted
  std::vector<std::string> extracted;  // entry names written
  std::vector<std::string> refused;    // unsafe entry names: nothing written for them
  std::string error;                   // first error (corrupt archive, write failure ...)
};

// Extracts every entry below targetDir (created when missing). Entries with
// unsafe names are refused and listed; the others are written. "\" in entry
// names counts as a folder separator. Never throws.
ZipExtractResult ExtractZipFile(const std::filesystem::path& archive,
                                const std::filesystem::path& targetDir);
ZipExtractResult ExtractZipBytes(std::string_view archiveBytes,
                                 const std::filesystem::path& targetDir);

// Sizes an archive extracted whole may reach, in bytes.
struct ZipLimits {
  std::uint64_t maxEntrySize = 0;  // one file
  std::uint64_t maxTotalSize = 0;  // all files together
};

// Extracts the archive whole or not at all into targetDir, a folder that must
// not exist yet (its parent is created when missing). Every entry is checked
// before anything is written: its name is safe (IsSafeZipEntryName), it
// appears once ("\" and "/" alike, "." parts dropped, letter case ignored:
// two names differing only in case are refused), no name is both a file and a
// folder, and the sizes the archive declares are within the limits; while
// writing, the data are held to the limits whatever the sizes declared. Every
// entry becomes a regular file or a folder: no link is made or followed. On
// any failure targetDir is removed, `error` says why (Portuguese, naming the
// entry) and `refused` holds the name of the entry refused; on success
// `extracted` lists the files written, as "/" separated relative paths.
// Never throws.
ZipExtractResult ExtractWholeZipFile(const std::filesystem::path& archive,
                                     const std::filesystem::path& targetDir, const ZipLimits& limits);
ZipExtractResult ExtractWholeZipBytes(std::string_view archiveBytes,
                                      const std::filesystem::path& targetDir, const ZipLimits& limits);

}  // namespace platform
