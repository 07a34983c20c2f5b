#include "central/StoreMaintenance.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "central/ConnectionPool.h"
#include "central/ReceivedNotes.h"
#include "platform/ArquivoSecreto.h"
#include "platform/GravacaoDuravel.h"
#include "platform/Text.h"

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
  if (!platform::SincronizaArquivo(partial) || !platform::RenomeiaDuravel(partial, copy)) {
    fs::remove(partial, ec);
    throw std::runtime_error("a cópia " + copy.string() + " não pôde ser gravada no disco");
  }
  return "cópia de segurança gravada e verificada em " + copy.string() + " (" + MegaBytes(fs::file_size(copy)) +
         " MB)";
}

// ---- Restore
//
// A restore is a few steps on the folder, each on the disk before the next
// (platform/GravacaoDuravel.h), so that a power cut anywhere leaves a store
// under the name "central.db" (the old one or the copy, never none) and the
// next start, or the next restore, takes it to its end:
//   1. the copy written whole as "central.db.restaurando" and synced;
//   2. the record "central.db.restauracao", naming where the replaced file
//      is kept and the name the copy was written under, written whole and
//      synced: from here on the restore is taken to its end;
//   3. the replaced file (and its log) kept by a second link under that
//      name, the folder synced;
//   4. the copy renamed over "central.db" in one step, the folder synced;
//   5. the log of the replaced file (kept beside it) and its shared-memory
//      index removed: the copy must not be read through them;
//   6. the record removed.
// The file restored from is only read: never removed nor written over, even
// when it lies in the folder under a name the restore itself uses. A copy
// left by a restore cut after step 1 (the start names it when the folder
// has no store) is restored from as any other: the new copy is then written
// under a second name, "central.db.restaurando-2", so that the one named
// stays as it was.

namespace {

const char kRestoreRecordHeader[] = "trelvano-restauracao 1";
// The start of the name the replaced file is kept under.
const char kKeptPrefix[] = "central.db.substituido-";
// The names the copy being restored is written under: the first, unless it
// is the very file restored from.
const char* const kIncomingNames[] = {"central.db.restaurando", "central.db.restaurando-2"};

bool IsIncomingName(const std::string& name) {
  return std::find(std::begin(kIncomingNames), std::end(kIncomingNames), name) != std::end(kIncomingNames);
}

fs::path RestoreRecord(const fs::path& dataDir) { return dataDir / "central.db.restauracao"; }

// What the record of a restore says: where the replaced file is kept
// (empty: there was none) and the name of the copy that takes its place.
struct RestorePlan {
  std::string kept;
  std::string incoming = kIncomingNames[0];
};

// Whether both names lead to one file (a link, a second link or the same
// path written otherwise); false when either is missing.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

void Step(const RestoreStep& step, const char* name) {
  if (step) step(name);
}

[[noreturn]] void RestoreFailed(const std::string& what, const fs::path& dataDir) {
  throw std::runtime_error(what + "; a restauração não terminou e será concluída ao iniciar o servidor ou na próxima "
                                  "restauração da pasta " + dataDir.string());
}

// Steps 3 to 6 of a restore whose record is there, as the record gives
// them. Returns the name the replaced file is kept under (empty when none).
std::string FinishRestore(const fs::path& dataDir, const RestorePlan& plan, const RestoreStep& step) {
  const fs::path file = dataDir / "central.db", wal = dataDir / "central.db-wal", shm = dataDir / "central.db-shm";
  const fs::path incoming = dataDir / plan.incoming;
  const std::string& kept = plan.kept;
  std::error_code ec;
  const auto syncFolder = [&] {
    if (!platform::SincronizaPasta(dataDir)) RestoreFailed("não foi possível gravar a pasta " + dataDir.string(), dataDir);
  };
  if (platform::NomeExiste(incoming)) {
    if (!kept.empty()) {
      const fs::path keptFile = dataDir / kept, keptWal = dataDir / (kept + "-wal");
      if (platform::NomeExiste(file) && !platform::NomeExiste(keptFile) && !platform::GuardaComoLink(file, keptFile))
        RestoreFailed("não foi possível guardar " + file.string() + " como " + keptFile.string(), dataDir);
      if (platform::NomeExiste(wal) && !platform::NomeExiste(keptWal) && !platform::GuardaComoLink(wal, keptWal))
        RestoreFailed("não foi possível guardar " + wal.string() + " como " + keptWal.string(), dataDir);
      syncFolder();
      Step(step, "guardado");
    }
    fs::remove(shm, ec);
    if (!platform::RenomeiaDuravel(incoming, file))
      RestoreFailed("não foi possível pôr a cópia no lugar de " + file.string(), dataDir);
    Step(step, "trocado");
  } else if (!platform::NomeExiste(file)) {
    throw std::runtime_error("a restauração registrada em " + RestoreRecord(dataDir).string() +
                             " não encontrou nem a cópia " + incoming.string() + " nem " + file.string() + ". " +
                             kRestoreHint);
  }
  // The log and index beside the copy are the replaced file's (kept by its
  // own link): read with the copy they would be taken as the copy's.
  if (!kept.empty() || platform::NomeExiste(wal)) {
    fs::remove(wal, ec);
    fs::remove(shm, ec);
    syncFolder();
    Step(step, "log");
  }
  fs::remove(RestoreRecord(dataDir), ec);
  syncFolder();
  Step(step, "fim");
  return kept;
}

// What the record says; throws when it cannot be read. A record of an
// earlier stand-in names no copy: it wrote its copy under the first name.
RestorePlan ReadRestoreRecord(const fs::path& dataDir) {
  std::ifstream in(RestoreRecord(dataDir), std::ios::binary);
  std::string header, line;
  if (in && std::getline(in, header) && header == kRestoreRecordHeader && std::getline(in, line) &&
      line.rfind("guardado ", 0) == 0) {
    RestorePlan plan;
    plan.kept = line.substr(9);
    bool known = plan.kept.empty() || (plan.kept.rfind(kKeptPrefix, 0) == 0 && plan.kept.find('/') == std::string::npos);
    if (std::getline(in, line) && !line.empty()) {
      plan.incoming = line.rfind("copia ", 0) == 0 ? line.substr(6) : std::string();
      known = known && IsIncomingName(plan.incoming);
    }
    if (known) return plan;
  }
  throw std::runtime_error("o registro de restauração " + RestoreRecord(dataDir).string() +
                           " não pôde ser lido e o servidor não foi iniciado. Confira " + (dataDir / "central.db").string() +
                           " e apague o registro, ou restaure de novo a cópia: trelvano-central --data-dir PASTA "
                           "--restore ARQUIVO");
}

std::string KeptLine(const fs::path& dataDir, const std::string& kept) {
  return kept.empty() ? std::string() : "; o arquivo substituído ficou em " + (dataDir / kept).string();
}

}  // namespace

std::string FinishInterruptedRestore(const fs::path& dataDir) {
  if (!platform::NomeExiste(RestoreRecord(dataDir))) return {};
  const std::string kept = FinishRestore(dataDir, ReadRestoreRecord(dataDir), {});
  return "a restauração interrompida de uma cópia em " + (dataDir / "central.db").string() + " foi concluída" +
         KeptLine(dataDir, kept);
}

void RefuseStoreLeftovers(const fs::path& dataDir) {
  const fs::path file = dataDir / "central.db";
  std::error_code ec;
  if (platform::NomeExiste(file) && fs::file_size(file, ec) > 0) return;
  std::vector<std::string> left;
  for (fs::directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsIncomingName(name) || name == "central.db-wal" || name.rfind(kKeptPrefix, 0) == 0)
      left.push_back(name);
  }
  if (left.empty()) return;
  std::sort(left.begin(), left.end());
  throw std::runtime_error("a pasta " + dataDir.string() + " não tem " + file.string() +
                           ", mas guarda o que uma restauração ou o banco deixam ao lado dele (" +
                           platform::JoinStrings(left, ", ") +
                           "): o servidor não cria um banco vazio em seu lugar e não foi iniciado. Restaure o banco "
                           "que deve ser servido: trelvano-central --data-dir " + dataDir.string() +
                           " --restore ARQUIVO, com a última cópia de segurança ou um dos arquivos acima (veja "
                           "\"Cópias de segurança\" no README).");
}

std::string RestoreDatabase(const fs::path& dataDir, const fs::path& copy, const RestoreStep& step) {
  std::error_code ec;
  if (!fs::is_regular_file(copy, ec)) throw std::runtime_error("a cópia " + copy.string() + " não existe");
  if (!platform::CriaPastasDuraveis(dataDir, 0777))
    throw std::runtime_error("não foi possível criar a pasta " + dataDir.string());
  DataDirLock lock(dataDir);
  // The record's name is written over at every restore and removed at its
  // end: a file under it is never restored from (whatever it holds).
  if (SameFile(copy, RestoreRecord(dataDir)))
    throw std::runtime_error("o arquivo " + copy.string() + " tem o nome do registro da restauração, que a "
                             "restauração grava e apaga, e não foi restaurado; nada foi alterado. Se ele for uma "
                             "cópia do banco, copie-o com outro nome e restaure essa cópia");
  // A restore cut short before is taken to its end first. When the file
  // named is the copy that restore wrote, finishing it is the restore asked
  // for: the copy takes the name of the store in one rename, so the store
  // holds its bytes before the name it had is gone.
  if (platform::NomeExiste(RestoreRecord(dataDir))) {
    const bool itsCopy = SameFile(copy, dataDir / ReadRestoreRecord(dataDir).incoming);
    const std::string finished = FinishInterruptedRestore(dataDir);
    if (itsCopy)
      return finished + "; a cópia " + copy.string() + " era a dessa restauração e é agora " +
             (dataDir / "central.db").string();
  }
  FileCheck c = CheckDatabaseFile(copy, true, std::chrono::milliseconds(0));
  if (c.damaged)
    throw std::runtime_error("a cópia " + copy.string() + " está danificada e não foi restaurada; use outra cópia");
  const fs::path file = dataDir / "central.db";
  // The copy is written under a name that is not the file restored from: a
  // copy a restore cut short left under that name, when it is not the file
  // named, is replaced.
  RestorePlan plan;
  const auto free = std::find_if(std::begin(kIncomingNames), std::end(kIncomingNames),
                                 [&](const char* name) { return !SameFile(copy, dataDir / name); });
  // Both names are the file restored from only when linked so by hand.
  if (free == std::end(kIncomingNames))
    throw std::runtime_error("o arquivo " + copy.string() + " está na pasta sob os dois nomes que a restauração usa "
                             "para a cópia e não foi restaurado; nada foi alterado. Copie-o com outro nome e restaure "
                             "essa cópia");
  plan.incoming = *free;
  const fs::path incoming = dataDir / plan.incoming;
  fs::remove(incoming, ec);
  {
    const mode_t before = ::umask(077);
    fs::copy_file(copy, incoming, ec);
    ::umask(before);
    if (ec || ::chmod(incoming.c_str(), 0600) != 0 || !platform::SincronizaArquivo(incoming)) {
      fs::remove(incoming, ec);
      throw std::runtime_error("não foi possível copiar " + copy.string() + " para " + dataDir.string());
    }
  }
  Step(step, "copiado");
  // The replaced file, with its log, is kept beside it: nothing the
  // administrator may still need is deleted. The name is a new one, for
  // the file and for its log alike.
  if (platform::NomeExiste(file) || platform::NomeExiste(dataDir / "central.db-wal")) {
    const std::string base = kKeptPrefix + NowText("%Y%m%d-%H%M%S");
    plan.kept = base;
    for (int n = 2; platform::NomeExiste(dataDir / plan.kept) || platform::NomeExiste(dataDir / (plan.kept + "-wal"));
         ++n)
      plan.kept = base + "-" + std::to_string(n);
  }
  try {
    platform::GravarArquivoInteiro(RestoreRecord(dataDir),
                                   std::string(kRestoreRecordHeader) + "\nguardado " + plan.kept + "\ncopia " +
                                       plan.incoming + "\n",
                                   true);
  } catch (const std::exception&) {
    fs::remove(incoming, ec);
    throw std::runtime_error("não foi possível gravar " + RestoreRecord(dataDir).string() +
                             "; nada foi restaurado");
  }
  Step(step, "registrado");
  FinishRestore(dataDir, plan, step);
  return "cópia " + copy.string() + " restaurada em " + file.string() + KeptLine(dataDir, plan.kept);
}

}  // namespace central
