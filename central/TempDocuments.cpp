/*
 * Serves and prunes rendered files kept below one folder for a limited time. The free functions
 * give folders mode 0700 and files mode 0600, and name the hidden ".name.<random>.tmp" file a
 * render writes before it takes its final name. Serve walks a request path one part at a time,
 * refusing links and dot parts, and removes an expired file when it is asked for. RemoveExpired
 * sweeps the tree by last write time, then trims the oldest survivors until the folder is within
 * TempBounds. Narrow tightens modes that were left wider.
 */
#include "central/TempDocuments.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace central {
namespace {

namespace fs = std::filesystem;

// Compares the extension without regard to case and maps it to a MIME type: "Report.PDF" gives
// "application/pdf", while an unknown or missing extension gives "application/octet-stream".
std::string ContentTypeOf(const fs::path& file) {
  auto ext = file.extension().string();
  // Each char is passed through unsigned char so that std::tolower stays defined for bytes above
  // 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> types[] = {
      {".pdf", "application/pdf"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {".xml", "application/xml"},
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".csv", "text/csv; charset=utf-8"},
      {".zip", "application/zip"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
  };
  // A linear search in which the first equal extension wins.
  for (const auto& [e, type] : types)
    if (ext == e) return type;
  return "application/octet-stream";
}

// Longer than any render takes: a file still being written after this
// long (past the folder's lifetime) was left by a render that died.
constexpr std::chrono::minutes kLongestRender{15};

// Every refusal in Serve returns this same reply, so a bad path, a link and an expired file cannot
// be told apart.
HttpResponse NotFound(const std::string& relative) {
  return TextResponse(404, "ERRO: arquivo inexistente ou expirado: " + relative);
}

}  // namespace

// Appends and creates each part of `relative` in turn; create_directory leaves an existing folder
// as it is, and the mode is replaced with 0700 either way. Base "/d" with "Documents/Temp" yields
// /d/Documents and then /d/Documents/Temp. `base` itself is not touched, and errors throw
// filesystem_error.
fs::path PrivateFolder(const fs::path& base, const fs::path& relative) {
  fs::path folder = base;
  for (const auto& part : relative) {
    folder /= part;
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  }
  return folder;
}

// The generator is thread_local and seeded once per thread, so concurrent renders never share its
// state. "/t/a.pdf" becomes "/t/.a.pdf.<number>.tmp": the leading dot and the ".tmp" suffix are
// exactly what IsWritingName tests.
fs::path WritingName(const fs::path& final) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return final.parent_path() / ("." + final.filename().string() + "." + std::to_string(rng()) + ".tmp");
}

bool IsWritingName(const fs::path& file) {
  const std::string name = file.filename().string();
  // The length must be above 5, so at least one character lies between the leading dot and ".tmp":
  // ".tmp" and "..tmp" are not writing names, while ".x.tmp" is.
  return name.size() > 5 && name.front() == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

void MakePrivate(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

TempDocuments::TempDocuments(fs::path folder, std::chrono::milliseconds lifetime, TempBounds bounds)
    : folder_(std::move(folder)), lifetime_(lifetime), bounds_(bounds) {}

// When the time cannot be read, the file counts as not expired and Serve goes on to open it. An
// age exactly equal to lifetime_ already counts as expired.
bool TempDocuments::Expired(const fs::path& file) const {
  std::error_code ec;
  auto written = fs::last_write_time(file, ec);
  if (ec) return false;
  return fs::file_time_type::clock::now() - written >= lifetime_;
}

HttpResponse TempDocuments::Serve(const std::string& relative) const {
  // Plain names below the folder only: no "..", no absolute path, no links.
  fs::path rel(relative);
  // An absolute path is refused before joining, because appending an absolute path to folder_
  // would replace folder_ entirely.
  if (relative.empty() || relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos ||
      rel.is_absolute())
    return NotFound(relative);
  for (const auto& part : rel)
    if (part == ".." || part == ".") return NotFound(relative);
  fs::path file = folder_;
  std::error_code ec;
  // Every prefix below folder_ is checked, not only the last part, so a link used as a middle
  // folder is refused too. A failed status is simply not a link; in that case the test at the next
  // line fails.
  for (const auto& part : rel) {
    file /= part;
    if (fs::is_symlink(fs::symlink_status(file, ec))) return NotFound(relative);
  }
  // symlink_status makes the last part itself a regular file; an entry that cannot be read has no
  // regular status and gets 404.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return NotFound(relative);
  if (Expired(file)) {
    // The removal error is ignored: the reply is 404 either way, and RemoveExpired retries later.
    fs::remove(file, ec);
    return NotFound(relative);
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return NotFound(relative);
  HttpResponse r;
  r.contentType = ContentTypeOf(file);
  // Reads the whole file into the body in one pass.
  r.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Keeps clients from holding a copy past the file's lifetime.
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

// The iterator does not visit folder_ itself, only what lies below it. Links are skipped, so
// nothing outside the tree has its mode changed. A failed entry is passed over, and an iterator
// error ends the walk.
void TempDocuments::Narrow() const {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code e2;
    const auto status = it->symlink_status(e2);
    if (e2 || fs::is_symlink(status)) continue;
    const auto modo = fs::is_directory(status) ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write;
    // Only the nine permission bits are compared, and a mode is written only when they differ: a
    // file at 0644 becomes 0600, while a folder already at 0700 is left alone.
    if ((status.permissions() & fs::perms::all) != modo) fs::permissions(it->path(), modo, fs::perm_options::replace, e2);
  }
}

std::size_t TempDocuments::RemoveExpired() const {
  // Folders stay: a render may be about to write into one that is empty now.
  std::error_code ec;
  std::size_t removed = 0;
  struct Kept {
    fs::file_time_type written;
    std::uintmax_t bytes;
    fs::path path;
  };
  std::vector<Kept> kept;
  std::uintmax_t bytes = 0;
  // An iteration error stops the sweep, and the removals made so far are still counted.
  for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const auto& entry = *it;
    std::error_code e2;
    if (entry.is_directory(e2)) continue;
    const auto written = fs::last_write_time(entry.path(), e2);
    if (e2) continue;
    const auto age = fs::file_time_type::clock::now() - written;
    if (IsWritingName(entry.path())) {
      // Being written: never cut short, unless a render that died left it.
      if (age >= lifetime_ + kLongestRender && fs::remove(entry.path(), e2)) ++removed;
      continue;
    }
    if (age >= lifetime_) {
      if (fs::remove(entry.path(), e2)) ++removed;
      continue;
    }
    // A file whose size cannot be read is kept but left out of both the totals and the trimming.
    Kept k{written, entry.file_size(e2), entry.path()};
    if (e2) continue;
    bytes += k.bytes;
    kept.push_back(std::move(k));
  }
  // Within both bounds nothing young is touched.
  if (kept.size() <= bounds_.maxFiles && bytes <= bounds_.maxBytes) return removed;
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
  std::size_t files = kept.size();
  // Entries go oldest first until both bounds hold. With maxFiles 2000, 2003 kept files and bytes
  // under the bound, the three oldest go. The counts drop for each entry tried, while `removed`
  // counts only the removals that succeeded.
  for (const auto& k : kept) {
    if (files <= bounds_.maxFiles && bytes <= bounds_.maxBytes) break;
    std::error_code e2;
    if (fs::remove(k.path, e2)) ++removed;
    --files;
    bytes -= k.bytes;
  }
  return removed;
}

}  // namespace central
