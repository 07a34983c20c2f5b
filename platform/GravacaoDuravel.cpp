/*
 * Carries out the disk steps that must survive a power cut: full writes, fsyncs, renames and
 * folder creation. Each step that succeeds is reported to one process-wide observer. The observer
 * is read under a mutex and called outside it, so it can be replaced while another thread is
 * reporting. The sync itself goes through a function pointer that can be swapped atomically and is
 * fsync by default. GuardaComoLink falls back to a whole copy under a ".parcial" name, which is
 * synced and then renamed without replacing anything.
 */
#include "platform/GravacaoDuravel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

// fsync is retried while a signal interrupts it (EINTR); any other failure returns false, with
// errno left by fsync.
bool Fsync(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Atomic so that TrocaSincronizacao can swap it while other threads sync; each sync loads it once.
std::atomic<TSincronizacao> gSincronizacao{Fsync};

std::mutex& TravaDoObservador() {
  static std::mutex m;
  return m;
}

std::shared_ptr<const TObservadorDeDisco>& ObservadorAtual() {
  static std::shared_ptr<const TObservadorDeDisco> o;
  return o;
}

// The shared_ptr is copied under the lock and called after the lock is released. A slow observer
// therefore never blocks ObservaDisco, and one replaced meanwhile stays alive until its call ends.
void Avisa(TPassoDeDisco passo, const fs::path& caminho) {
  std::shared_ptr<const TObservadorDeDisco> o;
  {
    std::lock_guard<std::mutex> lock(TravaDoObservador());
    o = ObservadorAtual();
  }
  if (o && *o) (*o)(passo, caminho);
}

// The folder a name lies in ("." for a bare name).
fs::path PastaDe(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

bool Sincroniza(const fs::path& p, int flags) {
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = gSincronizacao.load()(fd);
  ::close(fd);
  return ok;
}

// The copy gets the source's permission bits (still under umask). O_EXCL makes an existing `para`
// fail, and O_NOFOLLOW keeps a link at `para` from being followed.
bool CopiaInteira(const fs::path& de, const fs::path& para) {
  const int in = ::open(de.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  const int out = ::fstat(in, &st) == 0
                      ? ::open(para.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777)
                      : -1;
  bool ok = out >= 0;
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 is end of file and the copy succeeded; a negative read is a failure.
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = EscreveTudo(out, std::string_view(buf, static_cast<size_t>(n)));
  }
  // Synced before the close, so the content is on disk before the caller renames it into place.
  ok = ok && SincronizaDescritor(out, para);
  if (out >= 0) ok = ::close(out) == 0 && ok;
  ::close(in);
  return ok;
}

}  // namespace

// An empty function is stored as nullptr, so Avisa skips it; the replaced observer is returned by
// copy.
TObservadorDeDisco ObservaDisco(TObservadorDeDisco observador) {
  auto novo = observador ? std::make_shared<const TObservadorDeDisco>(std::move(observador)) : nullptr;
  std::lock_guard<std::mutex> lock(TravaDoObservador());
  std::shared_ptr<const TObservadorDeDisco> anterior = std::move(ObservadorAtual());
  ObservadorAtual() = std::move(novo);
  return anterior ? *anterior : TObservadorDeDisco{};
}

TSincronizacao TrocaSincronizacao(TSincronizacao sincronizacao) {
  // A null argument falls back to Fsync, so gSincronizacao is never null.
  return gSincronizacao.exchange(sincronizacao ? sincronizacao : Fsync);
}

// If a write of 10 bytes takes 4, the prefix is dropped and the loop writes the other 6. A write
// of 0 returns false instead of looping forever.
bool EscreveTudo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool SincronizaDescritor(int fd, const fs::path& arquivo) {
  if (!gSincronizacao.load()(fd)) return false;
  Avisa(TPassoDeDisco::ArquivoSincronizado, arquivo);
  return true;
}

bool SincronizaArquivo(const fs::path& arquivo) {
  if (!Sincroniza(arquivo, O_RDONLY)) return false;
  Avisa(TPassoDeDisco::ArquivoSincronizado, arquivo);
  return true;
}

bool SincronizaPasta(const fs::path& pasta) {
  if (!Sincroniza(pasta, O_RDONLY | O_DIRECTORY)) return false;
  Avisa(TPassoDeDisco::PastaSincronizada, pasta);
  return true;
}

bool Renomeia(const fs::path& de, const fs::path& para) {
  if (::rename(de.c_str(), para.c_str()) != 0) return false;
  Avisa(TPassoDeDisco::Renomeado, para);
  return true;
}

// For "a/x.tmp" to "b/x", b is synced first and then a, making the old name's removal durable too.
// For "x.tmp" to "x", both folders are "." and only one is synced. An error from equivalent counts
// as different folders.
bool RenomeiaDuravel(const fs::path& de, const fs::path& para) {
  if (!Renomeia(de, para)) return false;
  const fs::path destino = PastaDe(para), origem = PastaDe(de);
  bool ok = SincronizaPasta(destino);
  std::error_code ec;
  if (!fs::equivalent(origem, destino, ec)) ok = SincronizaPasta(origem) && ok;
  return ok;
}

bool NomeExiste(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

bool RenomeiaSemSubstituir(const fs::path& de, const fs::path& para) {
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, para.c_str(), RENAME_NOREPLACE) != 0) {
    // EINVAL or ENOSYS mean the kernel or file system cannot do RENAME_NOREPLACE. Any other errno,
    // EEXIST included, is a final failure.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Only a name surely free is taken (the look sets `ec` for a missing
    // name too: its type tells).
    std::error_code ec;
    if (fs::symlink_status(para, ec).type() != fs::file_type::not_found || ::rename(de.c_str(), para.c_str()) != 0)
      return false;
  }
  Avisa(TPassoDeDisco::Renomeado, para);
  return true;
}

bool CriaPastasDuraveis(const fs::path& pasta, unsigned modo) {
  std::error_code ec;
  if (pasta.empty()) return false;
  if (fs::is_directory(pasta, ec)) return true;
  // The missing ones, outermost first.
  std::vector<fs::path> faltam;
  // Example: for "/d/a/b" with only "/d" present, faltam becomes [/d/a/b, /d/a]. Then /d/a is made
  // and /d synced, and then /d/a/b is made and /d/a synced.
  for (fs::path p = pasta; !p.empty() && !fs::is_directory(p, ec); p = p.parent_path()) {
    faltam.push_back(p);
    // Stops at a relative first component or at the root.
    if (!p.has_parent_path() || p.parent_path() == p) break;
  }
  for (auto it = faltam.rbegin(); it != faltam.rend(); ++it) {
    if (::mkdir(it->c_str(), static_cast<mode_t>(modo)) != 0) {
      // EEXIST is accepted when the name is a folder, as when another process made it first.
      if (errno != EEXIST) return false;
      if (fs::is_directory(*it, ec)) continue;
      errno = ENOTDIR;  // a file in the way
      return false;
    }
    if (!SincronizaPasta(PastaDe(*it))) return false;
  }
  return fs::is_directory(pasta, ec);
}

bool GuardaComoLink(const fs::path& arquivo, const fs::path& guarda) {
  if (::link(arquivo.c_str(), guarda.c_str()) == 0) return true;
  // EEXIST or ENOENT are final; any other error, such as a file system without links, tries the
  // copy.
  if (errno == EEXIST || errno == ENOENT) return false;
  const fs::path parcial = guarda.string() + ".parcial";
  std::error_code ec;
  // A ".parcial" left by an earlier attempt is removed first.
  fs::remove(parcial, ec);
  if (CopiaInteira(arquivo, parcial) && RenomeiaSemSubstituir(parcial, guarda)) return true;
  fs::remove(parcial, ec);
  return false;
}

}  // namespace platform
