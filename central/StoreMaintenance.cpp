#include "central/StoreMaintenance.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "central/ConnectionPool.h"
#include "central/ReceivedNotes.h"

namespace central {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

struct Finalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, Finalizer>;

bool DamageCode(int rc) {
  int primary = rc & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Opens an existing database file for the administrator's work, with the
// server's text rules (the indexes are ordered by its collation).
Db OpenExisting(const fs::path& file, int& rc) {
  sqlite3* raw = nullptr;
  rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Db db(raw);
  if (rc == SQLITE_OK) {
    store::RegisterServerFunctions(raw);
    sqlite3_busy_timeout(raw, 30000);
  }
  return db;
}

std::string MegaBytes(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Flushes a file (or a folder, so that a rename in it is on the disk).
void SyncPath(const fs::path& p, bool folder) {
  int fd = ::open(p.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

const char kRestoreHint[] =
    "Restaure a última cópia de segurança: trelvano-central --data-dir PASTA --restore ARQUIVO (veja \"Cópias de "
    "segurança\" no README).";

}  // namespace

FileCheck CheckDatabaseFile(const fs::path& file, bool full, std::chrono::milliseconds limit) {
  FileCheck r;
  int rc = SQLITE_OK;
  Db db = OpenExisting(file, rc);
  if (rc != SQLITE_OK) {
    if (DamageCode(rc)) {
      r.damaged = true;
      r.problems = 1;
      return r;
    }
    throw std::runtime_error("não foi possível abrir o arquivo " + file.string() + " para verificá-lo");
  }
  const auto deadline = Clock::now() + limit;
  struct Bound {
    bool on;
    Clock::time_point deadline;
  } bound{limit.count() > 0, deadline};
  sqlite3_progress_handler(
      db.get(), 10000,
      [](void* p) -> int {
        auto* b = static_cast<Bound*>(p);
        return b->on && Clock::now() > b->deadline ? 1 : 0;
      },
      &bound);
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db.get(), full ? "PRAGMA integrity_check(100)" : "PRAGMA quick_check(100)", -1, &raw,
                          nullptr);
  Stmt st(raw);
  if (rc != SQLITE_OK) {
    if (DamageCode(rc)) {
      r.damaged = true;
      r.problems = 1;
      return r;
    }
    throw std::runtime_error("não foi possível verificar o arquivo " + file.string());
  }
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    auto text = sqlite3_column_text(st.get(), 0);
    if (!text || std::string(reinterpret_cast<const char*>(text)) != "ok") ++r.problems;
  }
  if ((rc & 0xFF) == SQLITE_INTERRUPT) {
    r.complete = false;
  } else if (DamageCode(rc)) {
    ++r.problems;
  } else if (rc != SQLITE_DONE) {
    throw std::runtime_error("não foi possível verificar o arquivo " + file.string() + " até o fim");
  }
  r.damaged = r.problems > 0;
  return r;
}

void CheckAtStart(const fs::path& dataDir, std::chrono::milliseconds limit) {
  const fs::path file = dataDir / "central.db";
  std::error_code ec;
  if (!fs::exists(file, ec) || fs::file_size(file, ec) == 0) return;
  FileCheck c = CheckDatabaseFile(file, false, limit);
  if (c.damaged)
    throw std::runtime_error("o arquivo de dados " + file.string() + " está danificado (" +
                             std::to_string(c.problems) + (c.problems == 1 ? " problema" : " problemas") +
                             " encontrados na verificação) e o servidor não foi iniciado. " + kRestoreHint);
  if (!c.complete)
    std::cerr << "trelvano-central: a verificação rápida de " << file.string() << " parou após "
              << limit.count() / 1000 << " s sem encontrar problemas; para a verificação completa: "
              << "trelvano-central --data-dir PASTA --check" << std::endl;
}

DataDirLock::DataDirLock(const fs::path& dataDir) {
  const fs::path lock = dataDir / "central.lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("não foi possível criar " + lock.string());
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error("outro servidor central está em execução com a pasta " + dataDir.string() +
                             "; pare-o antes");
  }
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string BackUpDatabase(const fs::path& dataDir, const fs::path& copy) {
  const fs::path file = dataDir / "central.db";
  std::error_code ec;
  if (!fs::exists(file, ec)) throw std::runtime_error("não há banco de dados em " + dataDir.string());
  if (fs::exists(copy, ec))
    throw std::runtime_error("o arquivo " + copy.string() + " já existe; escolha outro nome para a cópia");
  const fs::path partial = copy.string() + ".parcial";
  fs::remove(partial, ec);
  int rc = SQLITE_OK;
  Db db = OpenExisting(file, rc);
  if (rc != SQLITE_OK) throw std::runtime_error("não foi possível abrir " + file.string() + " para a cópia");
  // One read transaction copies the database as it was when it began, while
  // the stand-in's writers go on (the log keeps their changes apart); the
  // copy is compact and holds no log of its own. Created for its owner
  // alone: the file holds every company's certificate and password.
  const mode_t before = ::umask(077);
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db.get(), "VACUUM INTO ?1", -1, &raw, nullptr);
  Stmt st(raw);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st.get(), 1, partial.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(st.get());
  }
  ::umask(before);
  st.reset();
  db.reset();
  if (rc != SQLITE_DONE) {
    fs::remove(partial, ec);
    const int primary = rc & 0xFF;
    throw std::runtime_error(primary == SQLITE_FULL ? "não há espaço em disco para a cópia " + copy.string()
                                                    : "a cópia de " + file.string() + " não pôde ser gravada em " +
                                                          copy.string());
  }
  ::chmod(partial.c_str(), 0600);
  FileCheck c = CheckDatabaseFile(partial, false, std::chrono::milliseconds(0));
  if (c.damaged) {
    fs::remove(partial, ec);
    throw std::runtime_error("a cópia gravada em " + copy.string() + " não passou na verificação e foi apagada; " +
                             "verifique o disco de destino e tente de novo");
  }
  SyncPath(partial, false);
  fs::rename(partial, copy);
  SyncPath(copy.parent_path().empty() ? fs::path(".") : copy.parent_path(), true);
  return "cópia de segurança gravada e verificada em " + copy.string() + " (" + MegaBytes(fs::file_size(copy)) +
         " MB)";
}

std::string RestoreDatabase(const fs::path& dataDir, const fs::path& copy) {
  std::error_code ec;
  if (!fs::is_regular_file(copy, ec)) throw std::runtime_error("a cópia " + copy.string() + " não existe");
  fs::create_directories(dataDir, ec);
  DataDirLock lock(dataDir);
  FileCheck c = CheckDatabaseFile(copy, true, std::chrono::milliseconds(0));
  if (c.damaged)
    throw std::runtime_error("a cópia " + copy.string() + " está danificada e não foi restaurada; use outra cópia");
  const fs::path file = dataDir / "central.db";
  const fs::path incoming = dataDir / "central.db.restaurando";
  fs::remove(incoming, ec);
  {
    const mode_t before = ::umask(077);
    fs::copy_file(copy, incoming, ec);
    ::umask(before);
    if (ec) {
      fs::remove(incoming, ec);
      throw std::runtime_error("não foi possível copiar " + copy.string() + " para " + dataDir.string());
    }
  }
  ::chmod(incoming.c_str(), 0600);
  SyncPath(incoming, false);
  std::string kept;
  if (fs::exists(file, ec)) {
    // The replaced file, with its log, is kept beside it: nothing the
    // administrator may still need is deleted. Its shared-memory index
    // describes that log and goes.
    kept = (dataDir / ("central.db.substituido-" + NowText("%Y%m%d-%H%M%S"))).string();
    fs::rename(file, kept);
    if (fs::exists(dataDir / "central.db-wal", ec)) fs::rename(dataDir / "central.db-wal", kept + "-wal");
    fs::remove(dataDir / "central.db-shm", ec);
  }
  fs::rename(incoming, file);
  SyncPath(dataDir, true);
  std::string line = "cópia " + copy.string() + " restaurada em " + file.string();
  if (!kept.empty()) line += "; o arquivo substituído ficou em " + kept;
  return line;
}

}  // namespace central
