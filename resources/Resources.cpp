/*
 * Looks up embedded files by name, first in a table of plain entries that ends at an entry with a
 * null name, then in one deflated ZIP pack that libzip reads from memory. Find returns the first
 * match in table order, then in pack order; Names lists the table names followed by the pack's
 * file names. Each call opens its own archive over the embedded bytes and discards it on return.
 */
#include "resources/Resources.h"

#include <zip.h>

#include <cctype>
#include <cstddef>
#include <memory>

namespace resources::detail {
struct Entry { const char* name; const unsigned char* data; std::size_t size; };
extern const Entry kEntries[];
// The files that travel deflated: one ZIP archive (no data when there is none).
extern const Entry kPacote;
}  // namespace resources::detail

namespace resources {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view Stem(std::string_view n) {
  auto dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(0, dot);
}

// Compares the whole name, or the name without its last extension, ignoring ASCII case: "Logo.PNG"
// matches both "logo" and "logo.png".
bool Matches(std::string_view n, std::string_view name) { return SameNoCase(n, name) || SameNoCase(Stem(n), name); }

// The pack opened for one call: libzip reads the embedded bytes in place,
// and an archive of its own per call keeps the lookups free of shared state.
struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

ZipPtr AbrirPacote() {
  const detail::Entry& p = detail::kPacote;
  // With no pack bytes the callers fall back to the table alone.
  if (!p.data || p.size == 0) return nullptr;
  zip_error_t erro;
  zip_error_init(&erro);
  // The flag 0 keeps libzip from freeing the embedded bytes.
  zip_source_t* fonte = zip_source_buffer_create(p.data, p.size, 0, &erro);
  zip_t* z = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr;
  // When the open fails the source still belongs to the caller; once it succeeds the archive owns
  // it and zip_discard releases both.
  if (fonte && !z) zip_source_free(fonte);
  zip_error_fini(&erro);
  return ZipPtr(z);
}

// The file entries of the pack (folders left out), by index.
template <class F>
void ParaCadaArquivo(zip_t* z, F&& f) {
  const zip_int64_t n = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    // Names ending in "/" are folder entries and are skipped.
    if (!nome || !*nome || std::string_view(nome).back() == '/') continue;
    // The callback returns false to stop the walk.
    if (!f(static_cast<zip_uint64_t>(i), std::string_view(nome))) return;
  }
}

std::optional<std::string> LerDoPacote(zip_t* z, zip_uint64_t i) {
  zip_stat_t st;
  zip_stat_init(&st);
  // The declared size presizes the buffer, so an entry without one cannot be read.
  if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(z, i, 0));
  if (!f) return std::nullopt;
  std::string dados(static_cast<std::size_t>(st.size), '\0');
  std::size_t lidos = 0;
  while (lidos < dados.size()) {
    const zip_int64_t r = zip_fread(f.get(), dados.data() + lidos, dados.size() - lidos);
    // A read that returns zero or less before the buffer is full fails the whole read.
    if (r <= 0) return std::nullopt;
    lidos += static_cast<std::size_t>(r);
  }
  return dados;
}

}  // namespace

std::optional<std::string> Find(std::string_view name) {
  for (auto* e = detail::kEntries; e->name; ++e) {
    std::string_view n(e->name);
    // A table entry wins over a pack entry of the same name.
    if (Matches(n, name)) return std::string(reinterpret_cast<const char*>(e->data), e->size);
  }
  ZipPtr z = AbrirPacote();
  if (!z) return std::nullopt;
  std::optional<std::string> r;
  ParaCadaArquivo(z.get(), [&](zip_uint64_t i, std::string_view n) {
    if (!Matches(n, name)) return true;
    // Only the first matching pack file is tried: if reading it fails, the result stays nullopt.
    r = LerDoPacote(z.get(), i);
    return false;
  });
  return r;
}

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (auto* e = detail::kEntries; e->name; ++e) out.emplace_back(e->name);
  // Names are not merged, so a name present in both the table and the pack is listed twice.
  if (ZipPtr z = AbrirPacote())
    ParaCadaArquivo(z.get(), [&](zip_uint64_t, std::string_view n) {
      out.emplace_back(n);
      return true;
    });
  return out;
}

}  // namespace resources
